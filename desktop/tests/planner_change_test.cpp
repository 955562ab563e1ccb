// Relative changes: a new value from the one on screen, by a factor, a step, an amount in the
// input's unit or a percentage, and the refusals when no number can come of it.
#include "intent/change.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "case_names.hpp"
#include "planner_fixture.hpp"
#include "planner_reports.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using namespace talvio::planner_test;
using talvio::planner_test::program_page;

using ChangeCase = PageCase;

// Carries no state of its own: the suites below instantiate it with different pages and clauses,
// and the one TEST_P body judges them all. gtest needs a distinct prefix (Factors, Steps, Amounts
// and so on) for each instantiation of the same fixture.
class PlanRelativeChange : public ::testing::TestWithParam<ChangeCase> {};

// The whole contract of the reader is tested as text. A clause is split into words, planned
// against the page's view, and the result is written as "set <symbol> <value>", "message:
// <refusal>", "not read" or "close". The wording of a refusal is therefore part of what is tested:
// a reworded message fails here even when the decision behind it is unchanged.
TEST_P(PlanRelativeChange, PlansTheNewValue) {
    // The view is built anew for each case, so a page's values cannot leak from one case into the
    // next.
    EXPECT_EQ(outcome_text(plan_relative_change(words(GetParam().clause), page_view(GetParam().page))),
              GetParam().outcome);
}

// The progress page shows t as 5 and S0 as 10, and the expected values follow from these: 5 * 2 =
// 10, 5 / 2 = 2.5, 5 / 4 = 1.25. "divide t by 7" gives 0.7142857..., which is planned with six
// significant digits as 0.714286. "the elapsed time" reaches t by its meaning instead of its
// symbol. Dividing by zero is refused before there is a result to judge, with a message of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Factors, PlanRelativeChange,
    ::testing::Values(ChangeCase{"double", Page::Progress, "double t", "set t 10"},
                      ChangeCase{"halve", Page::Progress, "halve t", "set t 2.5"},
                      ChangeCase{"cut_in_half", Page::Progress, "cut t in half", "set t 2.5"},
                      ChangeCase{"triple_by_meaning", Page::Progress, "triple the elapsed time", "set t 15"},
                      ChangeCase{"multiply_by", Page::Progress, "multiply t by 3", "set t 15"},
                      ChangeCase{"divide_by", Page::Progress, "divide t by 4", "set t 1.25"},
                      ChangeCase{"divide_by_zero", Page::Progress, "divide t by zero",
                                 "message: dividing by zero is not a value"},
                      ChangeCase{"result_in_six_digits", Page::Progress, "divide t by 7", "set t 0.714286"},
                      ChangeCase{"input_without_unit", Page::Progress, "double S0", "set S0 20"}));

// A word of size with no number picks a fixed step. From t = 5, "bigger" doubles to 10, "a lot
// bigger" multiplies by ten to 50, and "a bit bigger" adds a tenth to make 5.5; going down,
// "smaller" halves to 2.5 and "a lot smaller" divides by ten to 0.5. Words that pull both ways, a
// clause with no change word, and "add" without an amount are "not read", which is no refusal: no
// message is given.
INSTANTIATE_TEST_SUITE_P(
    Steps, PlanRelativeChange,
    ::testing::Values(ChangeCase{"bigger", Page::Progress, "make t bigger", "set t 10"},
                      ChangeCase{"a_lot_bigger", Page::Progress, "make t a lot bigger", "set t 50"},
                      ChangeCase{"a_bit_bigger", Page::Progress, "make t a bit bigger", "set t 5.5"},
                      ChangeCase{"small_step_wins", Page::Progress, "make t a little bit bigger", "set t 5.5"},
                      ChangeCase{"smaller", Page::Progress, "make t smaller", "set t 2.5"},
                      ChangeCase{"a_lot_smaller", Page::Progress, "make t a lot smaller", "set t 0.5"},
                      ChangeCase{"both_directions", Page::Progress, "make t bigger or smaller", "not read"},
                      ChangeCase{"no_change_word", Page::Progress, "set t to 5", "not read"},
                      ChangeCase{"only_plus_no_amount", Page::Progress, "add t", "not read"}));

// "by" and "to" make different sums of the same percentage. From t = 5, "by 10 %" moves it by a
// tenth to 5.5 or 4.5, while "to 10 percent" leaves a tenth of it, 0.5, and "to 150 %" gives 7.5.
// A "to" share must agree with its verb, so "increase t to 10 %" is refused. Without a percent
// sign "to 20" is the new value itself. A unit on a pure number is refused, both after "to" and
// after "by".
INSTANTIATE_TEST_SUITE_P(
    Amounts, PlanRelativeChange,
    ::testing::Values(ChangeCase{"percent_up", Page::Progress, "increase t by 10 %", "set t 5.5"},
                      ChangeCase{"percent_down", Page::Progress, "decrease t by 10 %", "set t 4.5"},
                      ChangeCase{"share_against_the_verb", Page::Progress, "increase t to 10 %",
                                 "message: 10% of t would make it smaller, which \"increase\" does not ask for: "
                                 "write the value you want instead"},
                      ChangeCase{"share_up", Page::Progress, "increase t to 150 %", "set t 7.5"},
                      ChangeCase{"share_down", Page::Progress, "reduce t to 10 percent", "set t 0.5"},
                      ChangeCase{"percent_of_a_rate", Page::Chemostat, "increase D by 10 %", "set D 0.55"},
                      ChangeCase{"increase_to_value", Page::Progress, "increase t to 20", "set t 20"},
                      ChangeCase{"increase_to_a_unit", Page::Progress, "increase t to 5 V",
                                 "message: t: 'V' is a unit, but t is a pure number: write it without a unit"},
                      ChangeCase{"amount_with_a_unit_it_does_not_take", Page::Progress, "increase t by 2 ms",
                                 "message: t: 'ms' is a unit, but t is a pure number: write it without a unit"},
                      ChangeCase{"amount_in_a_unit", Page::Progress, "increase t by 2 V",
                                 "message: t: 'V' is a unit, but t is a pure number: write it without a unit"},
                      ChangeCase{"take_from", Page::Progress, "take 2 from t", "set t 3"},
                      ChangeCase{"plus", Page::Progress, "t plus 3", "set t 8"},
                      ChangeCase{"decrease_by", Page::Progress, "decrease t by 1", "set t 4"}));

// An integer input takes the result rounded to a whole number, with halves going away from zero: 5
// / 2 = 2.5 becomes 3, -5 / 2 = -2.5 becomes -3, and 5 * 0.9 = 4.5 becomes 5 again. Rounding comes
// before the test for passing zero, so 5 - 5.4 = -0.4 is planned as 0 while 5 - 5.6 = -0.6 rounds
// to -1 and is refused. "double" and "halve" have no word of direction and scale a negative value
// with its sign kept, but "bigger" on -5 is refused with both readings.
INSTANTIATE_TEST_SUITE_P(Integers, PlanRelativeChange,
                         ::testing::Values(ChangeCase{"halve_odd", Page::Trees, "halve n", "set n 3"},
                                           ChangeCase{"halve_below_the_least", Page::TreesNegative, "halve n",
                                                      "set n -3"},
                                           ChangeCase{"double_below_the_least", Page::TreesNegative, "double n",
                                                      "set n -10"},
                                           ChangeCase{"triple", Page::Trees, "triple n", "set n 15"},
                                           ChangeCase{"slightly_smaller", Page::Trees, "make n slightly smaller",
                                                      "set n 5"},
                                           // Past zero is judged on the whole number the input takes.
                                           ChangeCase{"rounds_to_zero", Page::Trees, "decrease n by 5.4", "set n 0"},
                                           ChangeCase{"rounds_past_zero", Page::Trees, "decrease n by 5.6",
                                                      "message: n is 5 now, and this change would make it -1: "
                                                      "write the value you want instead"},
                                           ChangeCase{"slightly_bigger_below_zero", Page::TreesNegative,
                                                      "make n slightly bigger",
                                                      "message: \"bigger\" has two readings on a value below zero: n "
                                                      "-6, larger in size, or n -5, larger in value: write the value "
                                                      "you want instead"}));

// Which input is meant is settled before the arithmetic. "it", or no name at all, stands for the
// input set last, here t at 4, which doubles to 8; with nothing set before, the message lists the
// inputs to choose from. "make it smaller" closes the figure when one is enlarged. A page without
// inputs leaves the clause unread. The last cases are about the value: text that is no number, a
// result that is not finite, and an integer too large for its input are refused, not clamped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PlanRelativeChange,
    ::testing::Values(
        ChangeCase{"it_after_set", Page::ProgressAfterSetT, "double it", "set t 8"},
        ChangeCase{"alone_after_set", Page::ProgressAfterSetT, "double", "set t 8"},
        ChangeCase{"double_it", Page::Progress, "double it", "message: which input? The inputs are S0, Vmax, Km, t"},
        ChangeCase{"double_alone", Page::Progress, "double", "message: which input? The inputs are S0, Vmax, Km, t"},
        ChangeCase{"smaller_it", Page::Progress, "make it smaller",
                   "message: which input? The inputs are S0, Vmax, Km, t"},
        ChangeCase{"smaller_it_figure_enlarged", Page::ProgressEnlarged, "make it smaller", "close"},
        ChangeCase{"double_it_no_inputs", Page::Nothing, "double it", "not read"},
        ChangeCase{"smaller_it_no_inputs", Page::Nothing, "make it smaller", "not read"},
        ChangeCase{"unknown_symbol", Page::Progress, "double S9",
                   "message: the open capability has no input \"S9\": its inputs are S0, Vmax, Km, t"},
        ChangeCase{"long_unknown_word", Page::Progress, "double the weather", "not read"},
        ChangeCase{"fits_several", Page::Chemostat, "double the rate",
                   "message: \"rate\" fits more than one input: mu_max (maximum specific growth rate (1/time)), D "
                   "(dilution rate (1/time, same unit as mu_max)); name it by its symbol"},
        ChangeCase{"not_a_number", Page::ProgressOdd, "double t",
                   "message: t is \"abc\" now: only a number can be made larger or smaller"},
        ChangeCase{"overflow_refused", Page::ProgressHuge, "double t",
                   "message: the new value of t is not a finite number"},
        ChangeCase{"infinite_amount_refused", Page::Progress, "multiply t by 1e999",
                   "message: the new value of t is not a finite number"},
        ChangeCase{"integer_beyond_range_refused", Page::TreesHuge, "double n",
                   "message: the new value of n is beyond the whole numbers it takes"}));

// R is a whole count of 12 on this page: a tenth less is 10.8, which rounds to 11, and 50 % more
// is 18. A sequence input is refused by its text, since there is no number in it to scale.
INSTANTIATE_TEST_SUITE_P(
    LivePages, PlanRelativeChange,
    ::testing::Values(
        ChangeCase{"count_a_bit_smaller", Page::Petersen, "make R a bit smaller", "set R 11"},
        ChangeCase{"count_by_percent", Page::Petersen, "increase R by 50 %", "set R 18"},
        ChangeCase{"count_by_zero", Page::Petersen, "divide R by zero", "message: dividing by zero is not a value"},
        ChangeCase{"count_which_input", Page::Petersen, "double it", "message: which input? The inputs are M, C, R"},
        ChangeCase{"sequence_is_no_number", Page::GcContent, "double seq",
                   "message: seq is \"ATGCGCGA\" now: only a number can be made larger or smaller"}));

// Factors written with their number multiply with an increase word and divide with a decrease word;
// a relative change in words never takes a value past zero. On the Michaelis-Menten time page: Km 2,
// Vmax 1 and X, the fraction converted, 0.5.
struct FactorCase {
    const char* name;
    const char* clause;
    // In the text form of outcome_text: "set" with symbol and value, "message: " with the refusal,
    // or "not read".
    const char* outcome;
};

class WrittenFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(WrittenFactors, PlanTheFactorMeant) {
    // The page is built from the program's own capability of this name, so the symbols and
    // starting values come from there. If its defaults change, the numbers in the table below have
    // to be worked out again.
    const PlannerView page = program_page("bio_michaelis_menten_time");
    EXPECT_EQ(outcome_text(plan_relative_change(words(GetParam().clause), page)), GetParam().outcome);
}

// The number is the factor and the word of direction picks the operation: "10 x smaller" gives 2 /
// 10 = 0.2, "3 times smaller" 2 / 3 = 0.666667, and "times 3" with no direction multiplies to 6.
// "twice" is a factor of 2 in the same way, so Km becomes 4 alone and 1 with "smaller". A factor
// in words must be above zero, though "multiply Km by 0" is plain arithmetic and gives 0. Two
// factors, or a factor with an amount, leave the clause unread. X names an input, while the "x" in
// "10 x" is a times sign.
INSTANTIATE_TEST_SUITE_P(
    MichaelisMenten, WrittenFactors,
    ::testing::Values(
        FactorCase{"x_smaller", "make Km 10 x smaller", "set Km 0.2"},
        FactorCase{"x_bigger", "make Vmax 3 x bigger", "set Vmax 3"},
        FactorCase{"factor_of_down", "decrease Km by a factor of 2", "set Km 1"},
        FactorCase{"factor_of_up", "increase Vmax by a factor of 3", "set Vmax 3"},
        FactorCase{"factor_of_multiply", "multiply Km by a factor of 3", "set Km 6"},
        FactorCase{"factor_of_divide", "divide Km by a factor of 4", "set Km 0.5"},
        FactorCase{"times_smaller", "make Km 3 times smaller", "set Km 0.666667"},
        FactorCase{"times_after", "decrease Km 10 times", "set Km 0.2"},
        FactorCase{"by_times", "reduce Vmax by 2 times", "set Vmax 0.5"},
        FactorCase{"times_less", "make Km ten times less", "set Km 0.2"},
        FactorCase{"times_alone_multiplies", "Km times 3", "set Km 6"},
        FactorCase{"fold_word", "increase Vmax 10-fold", "set Vmax 10"},
        FactorCase{"fold_joined", "cut Km twofold", "set Km 1"},
        FactorCase{"fold_apart", "lower Km 4 fold", "set Km 0.5"},
        FactorCase{"twice_smaller", "make Km twice smaller", "set Km 1"},
        FactorCase{"twice_alone", "make Km twice", "set Km 4"},
        FactorCase{"factor_zero", "decrease Km by a factor of 0", "message: a factor must be more than zero, not 0"},
        FactorCase{"factor_negative", "make Km -2 times bigger", "message: a factor must be more than zero, not -2"},
        FactorCase{"two_factors", "make Km 2 times 3 x smaller", "not read"},
        FactorCase{"factor_and_amount", "decrease Km 10 times by 5 %", "not read"},
        FactorCase{"to_percentage", "lower Vmax to 80 %", "set Vmax 0.8"},
        FactorCase{"to_percentage_up", "increase Vmax to 110 %", "set Vmax 1.1"},
        FactorCase{"to_percentage_of_a_fraction", "lower X to 50 %",
                   "message: \"to 50%\" may be the value of X or 50% of its value now: write the value you want "
                   "itself"},
        FactorCase{"to_whole_percentage", "lower Vmax to 100 %",
                   "message: 100% of Vmax would make it larger, which \"lower\" does not ask for: write the value "
                   "you want instead"},
        FactorCase{"by_percentage", "lower Vmax by 80 %", "set Vmax 0.2"},
        // The reader plans what the words ask; whether Km takes it is the sentence's to judge with the
        // capability's check (the described sentences refuse "take 2 from Km").
        FactorCase{"amount_to_zero_is_asked", "decrease Km by 2", "set Km 0"},
        // Past zero by the least a written number can: refused all the same.
        FactorCase{"amount_just_past_zero", "decrease Km by 2.0000001",
                   "message: Km is 2 now, and this change would make it -1e-7: write the value you want instead"},
        FactorCase{"amount_past_zero", "decrease Km by 3",
                   "message: Km is 2 now, and this change would make it -1: write the value you want instead"},
        // A negative amount with "increase" may mean either way: both readings are named, also past zero.
        FactorCase{"negative_increase_past_zero", "increase Km by -5",
                   "message: -5 with \"increase\" has two readings: Km -3, which is smaller, or Km 7, by 5 without its "
                   "sign: write the value you want instead"},
        FactorCase{"percentage_past_zero", "decrease Vmax by 150 %",
                   "message: Vmax is 1 now, and this change would make it -0.5: write the value you want instead"},
        FactorCase{"arithmetic_past_zero_is_checked", "subtract 3 from Km",
                   "message: Km is 2 now, and this change would make it -1: write the value you want instead"},
        FactorCase{"arithmetic_as_written", "subtract 1 from Km", "set Km 1"},
        FactorCase{"multiply_by_zero_as_written", "multiply Km by 0", "set Km 0"},
        FactorCase{"filler_symbol_named", "double X", "set X 1"},
        FactorCase{"filler_symbol_smaller", "make X a bit smaller", "set X 0.45"},
        FactorCase{"filler_in_lower_case_is_a_factor", "make Km 10 x smaller", "set Km 0.2"}));

// A listed choice after "to" or "=" is the value the set reader sets, though it is a change word.
INSTANTIATE_TEST_SUITE_P(
    ListedChoices, PlanRelativeChange,
    ::testing::Values(ChangeCase{"choice_double_after_to", Page::NucleicAcidMass, "set strands to double", "not read"},
                      ChangeCase{"choice_double_after_equals", Page::NucleicAcidMass, "strands = double", "not read"},
                      ChangeCase{"factor_of_a_choice_input", Page::NucleicAcidMass, "double strands",
                                 "message: strands is \"single\" now: only a number can be made larger or smaller"},
                      ChangeCase{"unlisted_word_after_to", Page::NucleicAcidMass, "set strands to triple", "not read"},
                      ChangeCase{"unlisted_word_after_to_unused", Page::NucleicAcidMass, "triple strands",
                                 "message: strands is \"single\" now: only a number can be made larger or smaller"}));

}  // namespace

namespace {

// The value on screen is read by the one reader of an input's text, as a question, a solve and the
// form read it: what the reader refuses in it is no number to change, and the reader says why.
struct ShownValueCase {
    const char* name;
    const char* shown;  // t's text on the Michaelis-Menten progress page
    const char* clause;
    // The refusals quote the shown text as it stands, so this string has to repeat the characters
    // of the row's own text, blanks and commas included.
    const char* outcome;
};

// Varies the text in the field where the suites above vary the page, so that what is tested is how
// the starting value is read, not which change is asked for.
class ShownValue : public ::testing::TestWithParam<ShownValueCase> {};

TEST_P(ShownValue, IsReadByTheReader) {
    // A view of its own for each case, as the next line overwrites t in it.
    PlannerView view = progress_view();
    // input_of gives access to the field inside the view, so the assignment changes what the
    // planner sees. The other inputs keep their values, and only the reading of t can make a case
    // differ.
    input_of(view, "t").value = GetParam().shown;
    EXPECT_EQ(outcome_text(plan_relative_change(words(GetParam().clause), view)), GetParam().outcome);
}

// Text that reads as a number is scaled as usual: blanks and a line break around it are dropped,
// U+2212 counts as a minus sign, and "2e1" is 20, which halves to 10. Refusals come in two kinds.
// An empty field or a word such as "ten" gets the short message that only a number can be changed;
// text that starts like a number but is ambiguous or has more in it also gets the reader's reason.
// "1e-400" is refused instead of being taken as 0, which would double to 0 without a word. The
// last two cases show that percentages read the value the same way.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownValue,
    ::testing::Values(
        ShownValueCase{"plain", "4", "double t", "set t 8"},
        ShownValueCase{"blanks_around", " 4\n", "double t", "set t 8"},
        ShownValueCase{"minus_sign", "\u22124", "halve t", "set t -2"},
        ShownValueCase{"exponent", "2e1", "halve t", "set t 10"},
        ShownValueCase{"empty", "", "double t", "message: t is \"\" now: only a number can be made larger or smaller"},
        ShownValueCase{"word", "ten", "double t",
                       "message: t is \"ten\" now: only a number can be made larger or smaller"},
        ShownValueCase{
            "comma", "1,5", "double t",
            "message: t is \"1,5\" now, which is no number to change: '1,5' has a comma between digits, which may be a "
            "thousands separator or a decimal comma: write 1.5"},
        ShownValueCase{
            "mark", "~2", "double t",
            "message: t is \"~2\" now, which is no number to change: '~' between t and 2 is not read: write the value "
            "of t itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        ShownValueCase{
            "blank_inside", "5 6", "double t",
            "message: t is \"5 6\" now, which is no number to change: '5 6' has a blank inside one number: write 56, "
            "or give one value"},
        ShownValueCase{
            "rounds_to_zero", "1e-400", "double t",
            "message: t is \"1e-400\" now, which is no number to change: '1e-400' is not zero, but nearer zero than "
            "the smallest number this program holds (about 1e-308): write it in another unit, or write 0"},
        ShownValueCase{
            "text_after", "4 seconds", "increase t by 10 %",
            "message: t is \"4 seconds\" now, which is no number to change: 'seconds' after 4 is not read; write "
            "only the value of t (elapsed time (time unit of Vmax))"},
        ShownValueCase{
            "share_of_it", "1,5", "reduce t to 10 percent",
            "message: t is \"1,5\" now, which is no number to change: '1,5' has a comma between digits, which may be a "
            "thousands separator or a decimal comma: write 1.5"}));

// A field of no capability of this model is read by the same reader, as a number of its type.
TEST(ShownValue, OfNoCapabilityIsReadByTheReader) {
    // Built by hand with a single field and no capability, so the type set on the field is what
    // tells the reader to expect a number. With "2" in it the change is planned as on any page.
    PlannerView view;
    ViewField x;
    x.symbol = "x";
    x.value = "2";
    x.type = "number";
    // push_back stores a copy, so later changes must go through view.fields.front(); writing to x
    // from here on would not reach the planner.
    view.fields.push_back(x);
    EXPECT_EQ(outcome_text(plan_relative_change(words("double x"), view)), "set x 4");
    // The same text as the "comma" case above, and the same reason in the message: the refusal
    // does not depend on a capability standing behind the field.
    view.fields.front().value = "1,5";
    EXPECT_EQ(outcome_text(plan_relative_change(words("double x"), view)),
              "message: x is \"1,5\" now, which is no number to change: '1,5' has a comma between digits, which may "
              "be a thousands separator or a decimal comma: write 1.5");
    // Too small to be held as a number other than zero. It has to be refused by name here too, not
    // doubled as 0.
    view.fields.front().value = "1e-400";
    // Only the start of the message is checked. The prefix "message: " is 9 characters long, so
    // finding the phrase at index 9 means it opens the message itself. If the phrase were missing,
    // find would return npos and the comparison would fail.
    EXPECT_EQ(outcome_text(plan_relative_change(words("double x"), view))
                  .find("x is \"1e-400\" now, which is no "
                        "number to change: '1e-400' is not zero"),
              9u);
}

}  // namespace

// Changes planned whole on this program's pages and carried out: a change moves the value the way
// its words say, or is refused naming both readings in their values; "by a half" after a word of
// direction may mean 0.5 or 50% and is refused naming both; a change that leaves the value as it
// was (an integer rounded back, a factor of 1) still sets it; the forms of one reading keep it.
// Each row in lower case, in capitals and with a first capital.
namespace {

// The rows below are worked out by hand from the values noted beside these names. A changed
// default on one of these pages makes its rows fail without any fault in the planner, so the notes
// and the rows must be updated together.
constexpr const char* kinetics = "bio_michaelis_menten_time";  // S0 10, Vmax 1, Km 2, X 0.5
constexpr const char* moran = "bio_moran_fixation";            // N 10, an integer
constexpr const char* coalescent = "bio_coalescent_times";     // Ne 10000
constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";
constexpr const char* melting = "bio_tm_nearest_neighbor";  // Na 50 (mM)
constexpr const char* net_charge = "bio_protein_net_charge";  // pH 7
constexpr const char* alignment = "bio_global_alignment_score";  // match 1, mismatch -1, gap -1
// The part after "?" sets an input of the page before the sentence is planned. With mismatch at
// -3, a change of 10 % gives -2.7 and -3.3, two values that are easy to tell apart.
constexpr const char* alignment_mismatch_3 = "bio_global_alignment_score?mismatch=-3";
constexpr const char* affine = "bio_global_alignment_affine";     // open -5
constexpr const char* blosum62 = "bio_protein_global_blosum62";   // open -10
constexpr const char* balance = "bio_mutation_selection_balance";  // h 0

// One row feeds both tests of ChangeWays: the first compares the plan's text, the second carries
// the plan out and looks at the computed answer. A row must therefore hold for a page that can be
// computed.
struct WayCase {
    // Becomes part of the gtest test name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    const char* page;
    // A whole sentence, not a single clause as in the suites above: it can hold several changes,
    // end in "and compute" or say "please". It must not be empty, since forms() replaces its first
    // character.
    const char* sentence;
    // The plan as planner_reports.hpp writes it, or "error: " and the message.
    const char* planned;
};

// These macros join string literals at compile time, so each argument must itself be a literal;
// numbers are passed as text, already in the form the message prints. Here a factor below 1 goes
// with a word of increase. For Ne at 10000 and a factor of 0.5, times is 10000 * 0.5 = 5000,
// percent is 0.5 * 100 = 50, and larger is 10000 * 1.5 = 15000. The verb is quoted in the message,
// so it has to be the one used in the row's sentence.
#define TWO_FACTORS_UP(factor, verb, symbol, times, percent, larger)                                          \
    "error: a factor of " factor " with \"" verb "\" has two readings: " symbol " " factor " times as large, " \
    times ", which is smaller, or " symbol " " percent "% larger, " larger ": write the value you want instead"
// The mirror case, a factor below 1 with a word of decrease. For Km at 2 and a factor of 0.5,
// divided is 2 / 0.5 = 4, which grows against the word, and times is 2 * 0.5 = 1. The order of the
// last two arguments matters, as the message names the division first.
#define TWO_FACTORS_DOWN(factor, verb, symbol, divided, times)                                                  \
    "error: a factor of " factor " with \"" verb "\" has two readings: " symbol " divided by " factor ", " divided \
    ", which is larger, or " symbol " " factor " times as large, " times ": write the value you want instead"
// Used for crossings in both directions: match going from 1 to -1, gap from -1 to 1, and h from 0
// to -0.1. Landing on zero exactly is no crossing, so those rows expect a plain "set".
#define PAST_ZERO(symbol, now, after) \
    "error: " symbol " is " now " now, and this change would make it " after ": write the value you want instead"
// For a value below zero, where growing in size and growing in value go opposite ways. With gap at
// -1 and "increase gap by 50%", sized is -1 - 0.5 = -1.5 and valued is -1 + 0.5 = -0.5. Both ways
// carry the word's own direction, "larger" here for each, because each reading does what was asked
// in its own sense. The argument what is put in unquoted, so a caller that quotes a word must
// bring the escaped quotes along.
#define SIZE_OR_VALUE(what, symbol, sized, size_way, valued, value_way)                                          \
    "error: " what " has two readings on a value below zero: " symbol " " sized ", " size_way " in size, or " symbol \
    " " valued ", " value_way " in value: write the value you want instead"
// by_half takes the half as an amount and by_50 as a share of the value: with Km at 2, "increase"
// gives 2 + 0.5 = 2.5 or 2 + 1 = 3. At a value of 1 the two agree on 1.5, and then a plan is
// expected in place of this message. The phrase is quoted as typed, so "by a half" and "by one
// half" are passed separately.
#define TWO_HALVES(phrase, verb, symbol, by_half, by_50)                                                      \
    "error: \"" phrase "\" with \"" verb "\" has two readings: " symbol " " by_half ", by 0.5, or " symbol " " \
    by_50 ", by 50%: write the value you want instead"

// A plan of several actions is written with " | " between them, and one refused clause makes the
// whole sentence an error. Later clauses start from the value that earlier ones leave: "set Km to
// 3 and increase it 0.5-fold" names 1.5 and 4.5, worked out from 3 and not from the page's 2.
// Integer results are rounded in the same way as in the Integers suite, so "decrease N by a half"
// from 10 names 9.5 as 10, beside 5 for the share.
const WayCase ways[] = {
    // A factor below 1 against its word.
    {"fold_up", coalescent, "increase Ne 0.5-fold", TWO_FACTORS_UP("0.5", "increase", "Ne", "5000", "50", "15000")},
    {"times_bigger_please", moran, "make N 0.5 times bigger please",
     TWO_FACTORS_UP("0.5", "bigger", "N", "5", "50", "15")},
    {"factor_of_up", kinetics, "increase Km by a factor of 0.5", TWO_FACTORS_UP("0.5", "increase", "Km", "1", "50", "3")},
    {"factor_of_down", kinetics, "decrease Km by a factor of 0.5", TWO_FACTORS_DOWN("0.5", "decrease", "Km", "4", "1")},
    {"factor_of_lower_integer", hardy_weinberg, "lower n_AA by a factor of 0.5",
     TWO_FACTORS_DOWN("0.5", "lower", "n_AA", "596", "149")},
    {"fold_down_and_compute", melting, "reduce Na 0.8-fold and compute",
     TWO_FACTORS_DOWN("0.8", "reduce", "Na", "62.5", "40")},
    {"x_smaller", kinetics, "make Km 0.5x smaller", TWO_FACTORS_DOWN("0.5", "smaller", "Km", "4", "1")},
    {"times_bigger", kinetics, "make Vmax 0.8 times bigger", TWO_FACTORS_UP("0.8", "bigger", "Vmax", "0.8", "80", "1.8")},
    {"after_a_set", kinetics, "set Km to 3 and increase it 0.5-fold",
     TWO_FACTORS_UP("0.5", "increase", "Km", "1.5", "50", "4.5")},
    {"after_a_change", kinetics, "double Km, then make it 0.5 times smaller",
     TWO_FACTORS_DOWN("0.5", "smaller", "Km", "8", "2")},
    {"times_larger", kinetics, "make Km 0.5 times larger", TWO_FACTORS_UP("0.5", "larger", "Km", "1", "50", "3")},
    {"up_after_the_name", kinetics, "bump Km up 0.5-fold", TWO_FACTORS_UP("0.5", "bump", "Km", "1", "50", "3")},
    {"factor_in_words", kinetics, "increase Km by a factor of one half",
     TWO_FACTORS_UP("0.5", "increase", "Km", "1", "50", "3")},
    // A negative share or amount against its word.
    {"negative_amount_up", kinetics, "increase Km by -1",
     "error: -1 with \"increase\" has two readings: Km 1, which is smaller, or Km 3, by 1 without its sign: write "
     "the value you want instead"},
    {"negative_amount_down", kinetics, "decrease Km by minus 1",
     "error: -1 with \"decrease\" has two readings: Km 3, which is larger, or Km 1, by 1 without its sign: write "
     "the value you want instead"},
    {"negative_amount_past_zero", kinetics, "increase Km by -5",
     "error: -5 with \"increase\" has two readings: Km -3, which is smaller, or Km 7, by 5 without its sign: write "
     "the value you want instead"},
    {"negative_share_up", kinetics, "increase Vmax by -10%",
     "error: -10% with \"increase\" has two readings: Vmax 0.9, which is smaller, or Vmax 1.1, by 10% without its "
     "sign: write the value you want instead"},
    {"negative_amount_in_a_unit", melting, "raise Na by -10 mM",
     "error: -10 mM with \"raise\" has two readings: Na 40, which is smaller, or Na 60, by 10 mM without its sign: "
     "write the value you want instead"},
    // "by a half" after a word of direction.
    {"by_a_half_up", kinetics, "increase Km by a half", TWO_HALVES("by a half", "increase", "Km", "2.5", "3")},
    {"by_one_half_down", kinetics, "decrease Km by one half", TWO_HALVES("by one half", "decrease", "Km", "1.5", "1")},
    {"by_a_half_integer", moran, "decrease N by a half", TWO_HALVES("by a half", "decrease", "N", "10", "5")},
    // Where both readings of "by a half" give one value there is nothing to ask.
    {"by_a_half_and_compute", kinetics, "raise Vmax by a half and compute", "set Vmax 1.5 | compute"},
    {"by_a_half_of_a_ph", net_charge, "increase pH by a half", TWO_HALVES("by a half", "increase", "pH", "7.5", "10.5")},
    {"by_a_half_please", kinetics, "reduce Km by a half please", TWO_HALVES("by a half", "reduce", "Km", "1.5", "1")},
    {"negative_amount_down_past_zero", kinetics, "decrease Km by minus 3",
     "error: -3 with \"decrease\" has two readings: Km 5, which is larger, or Km -1, by 3 without its sign: write "
     "the value you want instead"},
    // A change that leaves the value as it was sets the value shown, with nothing said.
    {"rounds_back", moran, "increase N by 0.4", "set N 10"},
    {"rounds_back_a_step", moran, "make i a bit bigger", "set i 1"},
    {"factor_of_one", kinetics, "multiply Km by 1", "set Km 2"},
    {"one_fold", kinetics, "increase Km 1-fold", "set Km 2"},
    {"one_time_smaller", kinetics, "make Km 1 times smaller", "set Km 2"},
    {"by_nothing", kinetics, "increase Km by 0", "set Km 2"},
    {"same_then_compute", kinetics, "decrease Km by a factor of 1 and compute", "set Km 2 | compute"},
    // One reading: the value moves as today.
    {"times_smaller", kinetics, "make Km 2 times smaller", "set Km 1"},
    {"factor_of_two_down", kinetics, "decrease Km by a factor of 2", "set Km 1"},
    {"fold_and_a_half_up", kinetics, "increase Km 1.5-fold", "set Km 3"},
    {"multiply_by_a_half_factor", kinetics, "multiply Km by 0.5", "set Km 1"},
    {"by_half_up", kinetics, "increase Km by half", "set Km 3"},
    {"by_half_down", moran, "decrease N by half", "set N 5"},
    {"in_half", kinetics, "cut Km in half", "set Km 1"},
    {"halve", kinetics, "halve Km", "set Km 1"},
    {"multiply_by_a_half", kinetics, "multiply Km by a half", "set Km 1"},
    {"add_a_half", kinetics, "add a half to Km", "set Km 2.5"},
    {"a_share_up", kinetics, "increase Vmax by 10%", "set Vmax 1.1"},
    {"an_amount_down", kinetics, "decrease Km by 1", "set Km 1"},
    {"by_one_and_a_half", kinetics, "increase Km by one and a half", "set Km 3.5"},
    {"rounds_to_another", moran, "increase N by 0.6", "set N 11"},
    {"by_half_of_a_ph", net_charge, "increase pH by half", "set pH 10.5"},
    {"by_an_amount_of_a_ph", net_charge, "raise pH by 0.5", "set pH 7.5"},
    {"no_word_of_direction_adds", kinetics, "add -1 to Km", "set Km 1"},
    {"plus_a_negative_amount", kinetics, "Km plus -1", "set Km 1"},
    // No change in words takes a value past zero, whatever its verb, nor a value at zero below it.
    {"take_past_zero", alignment, "take 2 from match", PAST_ZERO("match", "1", "-1")},
    {"subtract_past_zero", alignment, "subtract 2 from match", PAST_ZERO("match", "1", "-1")},
    {"minus_past_zero", alignment, "match minus 2", PAST_ZERO("match", "1", "-1")},
    {"decrease_past_zero", alignment, "decrease match by 2", PAST_ZERO("match", "1", "-1")},
    {"lessen_past_zero", alignment, "lessen match by 2", PAST_ZERO("match", "1", "-1")},
    {"cut_past_zero", alignment, "cut match by 2", PAST_ZERO("match", "1", "-1")},
    {"plus_a_negative_past_zero", alignment, "match plus -2", PAST_ZERO("match", "1", "-1")},
    {"add_a_negative_past_zero", alignment, "add -2 to match", PAST_ZERO("match", "1", "-1")},
    {"share_past_zero", alignment, "reduce match by 200%", PAST_ZERO("match", "1", "-1")},
    {"increase_past_zero_from_below", alignment, "increase gap by 2", PAST_ZERO("gap", "-1", "1")},
    {"add_past_zero_from_below", alignment, "add 2 to gap", PAST_ZERO("gap", "-1", "1")},
    {"plus_past_zero_from_below", alignment, "gap plus 2", PAST_ZERO("gap", "-1", "1")},
    {"share_past_zero_from_below", alignment, "reduce gap by 200%", PAST_ZERO("gap", "-1", "1")},
    {"decrease_from_zero", balance, "decrease h by 0.1", PAST_ZERO("h", "0", "-0.1")},
    {"take_from_zero", balance, "take 0.1 from h", PAST_ZERO("h", "0", "-0.1")},
    {"minus_from_zero", balance, "h minus 0.1", PAST_ZERO("h", "0", "-0.1")},
    // To zero, away from it, and a factor written with its own sign keep their one reading.
    {"take_to_zero", alignment, "take 1 from match", "set match 0"},
    {"increase_to_zero_from_below", alignment, "increase gap by 1", "set gap 0"},
    {"increase_from_zero", balance, "increase h by 0.1", "set h 0.1"},
    {"smaller_at_zero", balance, "make h smaller", "set h 0"},
    {"share_at_zero", balance, "decrease h by 10%", "set h 0"},
    {"less_as_a_factor", alignment, "make match less", "set match 0.5"},
    {"factor_with_its_sign", alignment, "multiply match by -1", "set match -1"},
    {"times_with_its_sign", alignment, "mismatch times -1", "set mismatch 1"},
    // On a value below zero a share, a factor, "bigger" or "smaller" with a word of direction moves
    // the size or the value: both are named.
    {"share_up_below_zero", alignment, "increase gap by 50%",
     SIZE_OR_VALUE("50% with \"increase\"", "gap", "-1.5", "larger", "-0.5", "larger")},
    {"whole_share_up_below_zero", alignment, "raise gap by 100%",
     SIZE_OR_VALUE("100% with \"raise\"", "gap", "-2", "larger", "0", "larger")},
    {"share_down_below_zero", alignment_mismatch_3, "lower mismatch by 10%",
     SIZE_OR_VALUE("10% with \"lower\"", "mismatch", "-2.7", "smaller", "-3.3", "smaller")},
    {"cut_share_below_zero", alignment, "cut gap by 50%",
     SIZE_OR_VALUE("50% with \"cut\"", "gap", "-0.5", "smaller", "-1.5", "smaller")},
    {"share_past_zero_in_value", alignment, "raise gap by 150%",
     SIZE_OR_VALUE("150% with \"raise\"", "gap", "-2.5", "larger", "0.5", "larger")},
    {"bigger_below_zero", affine, "make open bigger",
     SIZE_OR_VALUE("\"bigger\"", "open", "-10", "larger", "-2.5", "larger")},
    {"slightly_bigger_below_zero", alignment, "make gap slightly bigger",
     SIZE_OR_VALUE("\"bigger\"", "gap", "-1.1", "larger", "-0.9", "larger")},
    {"a_lot_smaller_below_zero", alignment, "make gap a lot smaller",
     SIZE_OR_VALUE("\"smaller\"", "gap", "-0.1", "smaller", "-10", "smaller")},
    {"factor_up_below_zero", blosum62, "increase open by a factor of 2",
     SIZE_OR_VALUE("a factor of 2 with \"increase\"", "open", "-20", "larger", "-5", "larger")},
    {"factor_down_below_zero", affine, "decrease open by a factor of 2",
     SIZE_OR_VALUE("a factor of 2 with \"decrease\"", "open", "-2.5", "smaller", "-10", "smaller")},
    {"times_smaller_below_zero", affine, "make open 2 times smaller",
     SIZE_OR_VALUE("a factor of 2 with \"smaller\"", "open", "-2.5", "smaller", "-10", "smaller")},
    {"by_half_below_zero", alignment, "increase gap by half",
     SIZE_OR_VALUE("\"increase\"", "gap", "-1.5", "larger", "-0.5", "larger")},
    {"share_to_below_zero", alignment, "lower gap to 80%",
     "error: 80% of gap would make it -0.8, smaller in size and larger in value, and \"lower\" on a value below "
     "zero may mean either: write the value you want instead"},
    // An amount, a factor with no word of direction, and a change that leaves the value as it was keep
    // their one reading below zero.
    {"amount_up_below_zero", alignment, "increase gap by 0.5", "set gap -0.5"},
    {"amount_down_below_zero", alignment, "decrease gap by 1", "set gap -2"},
    {"double_below_zero", alignment, "double gap", "set gap -2"},
    {"halve_below_zero", alignment, "halve gap", "set gap -0.5"},
    {"multiply_below_zero", alignment, "multiply gap by 2", "set gap -2"},
    {"multiply_open_below_zero", blosum62, "multiply open by 2", "set open -20"},
    {"in_half_below_zero", affine, "cut open in half", "set open -2.5"},
    {"one_fold_below_zero", alignment, "increase gap 1-fold", "set gap -1"},
    {"no_share_below_zero", alignment, "increase gap by 0%", "set gap -1"},
    // "by a half" where both readings give one value plans it.
    {"by_a_half_down_agrees", alignment, "decrease match by a half", "set match 0.5"},
    {"by_a_half_up_agrees", alignment, "increase match by a half", "set match 1.5"},
    {"by_one_half_agrees", kinetics, "reduce Vmax by one half", "set Vmax 0.5"},
    {"by_a_half_below_zero", alignment, "decrease gap by a half", TWO_HALVES("by a half", "decrease", "gap", "-1.5", "-0.5")},
    // "the same" after a make clause, as after a set clause.
    {"make_the_same", kinetics, "make Km 3 and Vmax the same", "set Km 3 | set Vmax 3"},
    {"make_same", kinetics, "make Km 3 and Vmax same", "set Km 3 | set Vmax 3"},
    {"make_that", kinetics, "make Km 3 and Vmax that", "set Km 3 | set Vmax 3"},
    {"set_and_the_same", kinetics, "set Km to 3 and Vmax the same", "set Km 3 | set Vmax 3"},
    {"set_and_to_the_same", kinetics, "set Km to 3 and Vmax to the same", "set Km 3 | set Vmax 3"},
};

// The sentence in capitals, but for the words written with one (symbols and units, whose case tells
// n_AA from n_aa and mM from MM).
std::string in_capitals(std::string_view sentence) {
    std::string text;
    // Splitting at blanks means the words are joined again with exactly one blank, whatever stood
    // between them.
    for (const std::string& word : talvio::planner_test::blank_words(sentence)) {
        std::string capital = word;
        // One capital letter anywhere keeps the word as it is, so "Km", "n_AA", "pH" and "mM"
        // survive. Symbols in lower case do not: "gap" becomes "GAP" and "h" becomes "H", and the
        // planner has to find the input all the same. In "0.5x" the mark becomes "0.5X", which
        // must still be read as a factor on a page that has an input X. The casts to unsigned char
        // are needed because toupper and isupper are undefined for negative char values.
        if (std::none_of(word.begin(), word.end(), [](unsigned char c) { return std::isupper(c); }))
            for (char& c : capital) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The blank goes before each word but the first, so the text neither starts nor ends with
        // one.
        text += (text.empty() ? "" : " ") + capital;
    }
    return text;
}

// The row's sentence as typed, in capitals, and with a first capital.
std::vector<std::string> forms(const WayCase& row) {
    std::string first = row.sentence;
    // Where the sentence opens with the input's name, this changes the symbol itself: "match minus
    // 2" becomes "Match minus 2" and "h minus 0.1" becomes "H minus 0.1". The plan must still find
    // the input.
    first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    // The typed form comes first, followed by the two that differ from it only in case.
    return {row.sentence, in_capitals(row.sentence), first};
}

// Two tests run on this fixture, one on the text of the plan and one on what happens when it is
// carried out, so a new row in the table is judged by both.
class ChangeWays : public ::testing::TestWithParam<WayCase> {};

// In capitals the plan is the same, and a message quotes the words as typed.
TEST_P(ChangeWays, PlanOneReadingOrRefuseNamingBoth) {
    const WayCase& row = GetParam();
    // The exact comparison, with case, is made only for the sentence as typed, where the quoted
    // words are known to match the row.
    EXPECT_EQ(talvio::planner_test::outcome(row.sentence, row.page), row.planned) << row.sentence;
    // A refusal quotes the user's own words, so "INCREASE" appears in the message where the row
    // has "increase". Lowering both sides removes that difference and leaves numbers, symbols and
    // wording to be compared. It also hides a wrong case in a symbol, which is why the exact check
    // above is needed as well.
    for (const std::string& sentence : forms(row))
        EXPECT_EQ(tal::text::to_lower(talvio::planner_test::outcome(sentence, row.page)),
                  tal::text::to_lower(row.planned))
            << sentence;
}

// Whether each value the plan sets is the one the page's form already holds, in its unit.
bool sets_only_values_shown(const talvio::Plan& plan, const std::string& page) {
    // A separate app, opened only to read what its form shows. The plan is not carried out on it,
    // so each action is compared with the values at opening and not with those an earlier action
    // would leave.
    talvio::planner_test::ReportedApp reported;
    // The name of the capability ends at "?", while page_values gets the full text to take the
    // input values from. Without a "?" find returns npos, and substr then keeps the whole string.
    reported.open(page.substr(0, page.find('?')), talvio::planner_test::page_values(page));
    for (const talvio::Action& action : plan.actions) {
        const auto* set = std::get_if<talvio::act::Set>(&action);
        // Other actions, such as compute, change no value. A plan without a single Set therefore
        // counts as setting only what is shown.
        if (set == nullptr) continue;
        const auto& inputs = reported.app.page()->data.inputs;
        const auto input = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const talvio::FormInput& i) { return i.symbol == set->input; });
        // A symbol that is not on the form cannot be holding the value shown.
        if (input == inputs.end()) return false;
        const std::optional<double> shown = tal::parse_decimal_literal(input->value_text);
        // Both texts are compared as numbers, so two spellings of one value count as the same. The
        // comparison is exact, with no tolerance. A field that is no number gives false, and so
        // does a planned value that is none, because an empty optional differs from one that holds
        // a number.
        if (!shown || tal::parse_decimal_literal(set->value) != shown) return false;
        // An action without a unit leaves the form's unit in place and passes. One that names a
        // unit must name the form's, as the same number in another unit is another value.
        if (set->unit && *set->unit != input->unit_text) return false;
    }
    return true;
}

// Carried out, a refused change computes nothing; one that sets the value shown computes the page's
// own answer; one reading computes from the value it sets.
TEST_P(ChangeWays, CarriedOutComputeOnlyWhatWasMeant) {
    const WayCase& row = GetParam();
    // An empty plan changes nothing, so computing with it gives the page's own answer, the measure
    // for rows such as "multiply Km by 1".
    const talvio::Plan nothing;
    const std::optional<tal::json::Value> own = talvio::planner_test::answer_when_computed(nothing, row.page);
    // A page that cannot be computed untouched would make the comparison below meaningless, so the
    // test stops here and names the page.
    ASSERT_TRUE(own) << row.page;
    for (const std::string& sentence : forms(row)) {
        // Planned from a page state made anew for each form, so the sentence in capitals does not
        // start from what the typed one changed.
        const talvio::PlanResult result = talvio::plan_sentence(sentence, talvio::planner_test::page_state(row.page));
        const auto* plan = std::get_if<talvio::Plan>(&result);
        // Checks both directions at once: a row that expects an error must yield no plan, and a
        // row that expects a plan must yield one. The three forms must agree on this.
        ASSERT_EQ(plan == nullptr, std::string_view(row.planned).starts_with("error: ")) << sentence;
        // A refusal holds no plan, so there is nothing to carry out and no answer to look at for
        // this form.
        if (plan == nullptr) continue;
        const std::optional<tal::json::Value> answer = talvio::planner_test::answer_when_computed(*plan, row.page);
        // Must stop the test, not just note a failure, since the lines after it look inside the
        // answer as an object.
        ASSERT_TRUE(answer && answer->is_object()) << sentence;
        // Setting a value to what it was must not disturb the result: the whole answer, written as
        // JSON, has to match the untouched page's. For "increase N by 0.4", 10.4 rounds back to 10
        // and the answers must be equal. Plans that set something new skip this comparison and are
        // held only to the outcome check below.
        if (sets_only_values_shown(*plan, row.page)) {
            EXPECT_EQ(tal::json::write(*answer), tal::json::write(*own)) << sentence;
        }
        // find gives a null pointer when the key is absent, so the assertion comes before the
        // pointer is used. The full answer is added to the failure text, because the outcome word
        // alone would not say what went wrong.
        const tal::json::Value* outcome = answer->find("outcome");
        ASSERT_NE(outcome, nullptr) << sentence << ": " << tal::json::write(*answer);
        EXPECT_EQ(outcome->text(), "SOLVED") << sentence << ": " << tal::json::write(*answer);
    }
}

// The last argument names each test after its row, so a failure shows which sentence broke and a
// single row can be picked with a test filter. Without it gtest would number the rows, and
// inserting one would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(RealPages, ChangeWays, ::testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
