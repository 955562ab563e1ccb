// Whole sentences through the planner, on pages of this program: a sign, a half or a mixed number is
// part of the one number written, and a value is planned only when the one reader reads it for its
// input, refused with the reader's message otherwise; the capability's own checks judge it when the
// page computes.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "case_names.hpp"
#include "intent/help.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::page_state;

// The plan's actions and reply, or "error: " and the message.
std::string planned(const std::string& sentence, const std::string& page) {
    // The helper takes the sentence first and the page second, while a row of the tables below
    // names the page first. Both are strings, so swapping them would still compile. In the text it
    // returns, actions are parted by " | " as in "set Km 5 | set Vmax 6", and a reply alone reads
    // " say: ..." with its leading blank.
    return talvio::planner_test::outcome(sentence, page);
}

// The starting values matter as much as the id: the expected results of relative changes are
// worked out from Km 2 and Vmax 1, so another default on this page would move every "increase",
// "multiply" and "plus" row that uses it. X on this page is a fraction, which is why "35 %" is
// planned there as 0.35 and refused for Km.
constexpr const char* kinetics = "bio_michaelis_menten_time";    // Km 2, Vmax 1
// The input gap takes values of zero or less, so its rows set negative numbers. The inputs seq1
// and seq2 take a word such as "that" as text, which makes the reference words ambiguous here.
constexpr const char* alignment = "bio_global_alignment_score";  // match 1, gap -1
// The value of seq is read as text at planning, and its letters are judged as DNA or RNA when the
// page computes.
constexpr const char* gc = "bio_gc_content";
// Its counts input is a list, so blanks and commas may part items there. Its base is a choice
// among e, 2 and 10, not a number input.
constexpr const char* diversity = "bio_shannon_diversity";
// N is a whole number of at least 2 and r is a positive number that may have decimals. The pair
// lets the rows show on one page how the same text, such as "1,5", is treated for a count and for
// a decimal.
constexpr const char* moran = "bio_moran_fixation";                  // N 10
// Relative changes are worked from 50, and a unit is accepted only when it is mM: 0.1 M is refused
// and not converted to 100.
constexpr const char* melting = "bio_tm_nearest_neighbor";           // Na 50, its meaning in mM
constexpr const char* protein = "bio_protein_mass";                  // seq, a protein's letters
// The text of states is planned as typed; its name:SEQUENCE form is checked only when the page
// computes.
constexpr const char* parsimony = "bio_fitch_parsimony";             // tree, states
// The input A is a list and is also spelt like the English article, so "set A to ..." has to find
// the input.
constexpr const char* species_area = "bio_species_area";             // A, S
constexpr const char* recombination = "bio_recombination_fraction";  // d_cM, in centimorgans
// The choice values of form are matched from loose wording: "Bias Corrected" is planned as
// bias_corrected.
constexpr const char* chao1 = "bio_chao1";                           // counts, form bias_corrected or classic
constexpr const char* affine = "bio_global_alignment_affine";        // open, extend
constexpr const char* edit_distance = "bio_edit_distance";              // seq1, seq2: any letters
constexpr const char* protein_alignment = "bio_protein_global_blosum62";  // seq1, seq2: a protein's letters
// A taxa value may be a leaf name taken from the tree set earlier in the same sentence, which is
// how "same" becomes ambiguous there.
constexpr const char* faith = "bio_faith_pd";                            // tree, taxa

struct SentenceCase {
    // Not read by expect_plan, which identifies a failure by its sentence; the name labels the row
    // for whoever reads the table.
    const char* name;
    // The id of the page the sentence is spoken on. It decides which inputs exist, what kind each
    // is and which values the relative changes start from.
    const char* page;
    // Passed on exactly as typed. Blanks, capitals and the final mark are part of the case: "set r
    // to 0. 15" is refused where "set r to 0.15" would be another case altogether.
    const char* sentence;
    // Compared in full, so a refusal's wording is part of the expectation and a reworded message
    // has to be changed in each row that quotes it.
    const char* plan;  // the plan, or "error: " and the whole refusal
};

// The whole plan or the whole refusal: a refusal is checked word for word, "{help}" standing for
// the help text that ends some.
void expect_plan(const SentenceCase& c) {
    // Planned once per case. The two C strings become std::string for the call, so neither may be
    // null.
    const std::string got = planned(c.sentence, c.page);
    // A copy is needed because the placeholder is replaced in place and the row's literal cannot
    // be changed.
    std::string want = c.plan;
    // Taking the help from help_text() keeps the rows valid when that text is reworded. The 6 is
    // the length of "{help}" and must change with it. Only the first occurrence is replaced, so a
    // second one in the same expectation would stay as written and fail the comparison.
    if (const size_t help = want.find("{help}"); help != std::string::npos)
        want.replace(help, 6, talvio::intent::help_text());
    // The failure is reported at this line for every table, so the sentence is streamed to tell
    // which row failed. The check is EXPECT and not ASSERT: it lets a caller go on after a
    // mismatch, as CheckedValues does when it goes on to compute the page.
    EXPECT_EQ(got, want) << c.sentence;
}

// The fixture holds no state. Each table has a class of its own because GoogleTest runs every
// TEST_P of a suite with every value instantiated for it, so two tables sharing one class would be
// mixed into one.
class SignsHalvesMixed : public ::testing::TestWithParam<SentenceCase> {};
// The sign has to be joined to its number before the reader sees the text: "minus two" reaches the
// plan as -2. When the words around a number do not form one, the refusal quotes all of them, as
// in 'minus minus 5', and does not plan the part that could be read.
TEST_P(SignsHalvesMixed, AreOneNumber) { expect_plan(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Sentences, SignsHalvesMixed,
    ::testing::Values(
        SentenceCase{"minus_word", alignment, "set gap to minus 2", "set gap -2"},
        SentenceCase{"minus_spelt", alignment, "set gap to minus two", "set gap -2"},
        SentenceCase{"negative_word", alignment, "set gap to negative 2", "set gap -2"},
        SentenceCase{"plus_word", alignment, "set match to plus two", "set match 2"},
        SentenceCase{"en_dash_joined", alignment, "set gap to \u20132", "set gap -2"},
        SentenceCase{"em_dash_joined", alignment, "set gap to \u20142",
                     "error: gap: '\xE2\x80\x94"
                     "2' is not a number; write only the value of gap (score of each gap position (<= 0))"},
        SentenceCase{
            "dash_standing_alone", kinetics, "set Km to \u2013 2",
            "error: Km: '\xE2\x80\x93' between Km and 2 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "two_signs", kinetics, "set Km to minus minus 5",
            "error: Km: 'minus minus 5' is not a number; write only the value of Km (Michaelis constant (concentration))"},
        SentenceCase{"sign_then_dash", kinetics, "set Km to minus \u2013 5",
                     "error: Km: 'minus \xE2\x80\x93 5' is not a number; one value is needed for Km"},
        SentenceCase{"dash_before_no_number", kinetics, "set \u2013 Km to 5",
                     "error: Not understood: \"set \u2013 Km to 5\". {help}"},
        SentenceCase{"increase_by_half", kinetics, "increase Km by half", "set Km 3"},
        SentenceCase{"raise_by_half", kinetics, "raise Vmax by half", "set Vmax 1.5"},
        SentenceCase{"decrease_by_half", kinetics, "decrease Km by half", "set Km 1"},
        SentenceCase{"one_and_a_half_times", kinetics, "make Km one and a half times bigger", "set Km 3"},
        SentenceCase{"two_and_a_half_times", kinetics, "make Km two and a half times bigger", "set Km 5"},
        SentenceCase{"mixed_number_set", kinetics, "set Km to five and a half", "set Km 5.5"},
        SentenceCase{"mixed_figures", kinetics, "set Km to 1 1/2",
                     "error: Km: '1 1' has a blank inside one number: write 11, or give one value"},
        SentenceCase{"mixed_figures_change", kinetics, "increase Km by 1 1/2",
                     "error: Not understood: \"increase Km by 1 1/2\". {help}"},
        SentenceCase{"and_a_quarter", kinetics, "set Km to two and a quarter",
                     "error: Not understood: \"set Km to two and a quarter\". {help}"}));

// Two kinds of judgement are kept apart here. The planner refuses text that cannot be read as the
// kind of value the input takes; a readable value that the capability would reject is still
// planned. So seq2 is set to the text "seq1" in this table, and the rejection of that same
// sentence is tested in CheckedValues.
class ValuesCheckedAtPlanning : public ::testing::TestWithParam<SentenceCase> {};
// A row passes either with the value in its plain form, "1,500" becoming 1500 and "50 cM" becoming
// 50, or with a refusal that says how to write it. Nothing is planned beside a refusal: "set r to
// 2 and N to 12,5" gives only the error for N, though its first half could be read.
TEST_P(ValuesCheckedAtPlanning, OnlyWhenTheInputTakesThem) { expect_plan(GetParam()); }

// The comma rows turn on the input's kind. For the whole number N, "1,500" can only be thousands
// and gives 1500, while "1,5" fits neither reading. For r and Km the comma is ambiguous, so the
// message proposes the point: 1.5 or 0.500. In "[1,200, 850]" the comma inside 1,200 has no blank
// after it and the next one has, hence the two kinds. Some rows spell out the page id that the
// constants recombination and melting also hold; a renamed id must be changed in both places.
INSTANTIATE_TEST_SUITE_P(
    Sentences, ValuesCheckedAtPlanning,
    ::testing::Values(
        SentenceCase{"sequence", gc, "set seq to GATTACA", "set seq GATTACA"},
        SentenceCase{"words_after_a_sequence", gc, "set seq to ATGC lol", "set seq ATGC"},
        SentenceCase{"for_now_after_a_sequence", gc, "set seq to ATGC for now", "set seq ATGC"},
        // A closing "for" is the sentence's wording, gone before any reader sees the value.
        SentenceCase{"for_after_a_sequence", gc, "set seq to ATGC for", "set seq ATGC"},
        SentenceCase{"another_input_named_as_text", alignment, "set seq2 to seq1", "set seq2 seq1"},
        SentenceCase{"should_be", gc, "the sequence should be GATTACA", "set seq GATTACA"},
        SentenceCase{"comma_in_a_number", kinetics, "set Km to 0,500",
                     "error: Km: '0,500' has a comma between digits, which may be a thousands separator or a decimal "
                     "comma: write 0.500"},
        // A whole number is never proposed a decimal it cannot take; a thousands comma there is dropped.
        SentenceCase{"decimal_comma_in_a_count", moran, "set N to 1,5",
                     "error: N: '1,5' has a comma between digits, and no reading of it is a whole number: write the "
                     "whole number meant, without commas"},
        SentenceCase{"decimal_comma_in_a_count_beside_another", moran, "set r to 2 and N to 12,5",
                     "error: N: '12,5' has a comma between digits, and no reading of it is a whole number: write the "
                     "whole number meant, without commas"},
        SentenceCase{"thousands_comma_in_a_count", moran, "set N to 1,500", "set N 1500"},
        SentenceCase{"decimal_comma_in_a_number_beside_a_count", moran, "set r to 1,5",
                     "error: r: '1,5' has a comma between digits, which may be a thousands separator or a decimal "
                     "comma: write 1.5"},
        SentenceCase{"brackets_that_do_not_pair", diversity, "set counts to [5, 10, 20)",
                     "error: counts: the ')' at the end of '[5, 10, 20)' closes no open bracket"},
        SentenceCase{"thousands_comma_in_a_list", diversity, "set counts to [1,200, 850]",
                     "error: counts: '[1,200, 850]' has commas of two kinds: '1,200' may be one number, written with a "
                     "thousands separator or a decimal comma, or two numbers; write each number without a comma and "
                     "put ', ' between the numbers"},
        SentenceCase{"unit_of_the_input", "bio_recombination_fraction", "set d_cM to 50 cM", "set d_cM 50"},
        SentenceCase{"molar_unit_of_the_input", "bio_tm_nearest_neighbor", "set Na to 100 mM", "set Na 100"},
        SentenceCase{"molar_unit_it_does_not_take", "bio_tm_nearest_neighbor", "set Na to 0.1 M",
                     "error: Na: 'M' after 0.1 is not read; write the value in mM, the unit of Na"},
        SentenceCase{"two_inputs", kinetics, "set Km to 5 for Vmax",
                     "error: \"set Km to 5 for Vmax\" names two inputs, Km and Vmax: say which one to set"},
        SentenceCase{"for_with_nothing_after", kinetics, "set Km to 5 for", "set Km 5"},
        SentenceCase{
            "connector_twice", kinetics, "set Km to to 5",
            "error: Km: 'to 5' is not a number; write only the value of Km (Michaelis constant (concentration))"},
        SentenceCase{"connector_before_the_name", kinetics, "set to Km to 5",
                     "error: Not understood: \"set to Km to 5\". {help}"},
        SentenceCase{"value_of", kinetics, "set the value of Km to 5", "set Km 5"},
        SentenceCase{"should_be_a_number", kinetics, "Km should be 5", "set Km 5"}));

// A word of comparison is never passed over: the clause is refused with the sign named, or, asked as
// a question, answered with the value on screen.
class Comparisons : public ::testing::TestWithParam<SentenceCase> {};
TEST_P(Comparisons, AreRefusedOrAnswered) { expect_plan(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Sentences, Comparisons,
    ::testing::Values(
        SentenceCase{
            "greater", kinetics, "Km > 5",
            "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "greater_or_equal", kinetics, "Km >= 5",
            "error: \">=\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "greater_or_equal_sign", kinetics, "Km \u2265 5",
            "error: \"\u2265\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "less_or_equal", kinetics, "Km <= 5",
            "error: \"<=\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "less_or_equal_sign", kinetics, "Km \u2264 5",
            "error: \"\u2264\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "not_equal", kinetics, "Km != 5",
            "error: \"!=\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "not_equal_sign", kinetics, "Km \u2260 5",
            "error: \"\u2260\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "less_or_greater", kinetics, "Km <> 5",
            "error: \"<>\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "after_a_verb", kinetics, "set Km > 5",
            "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "before_politeness", kinetics, "Km > 5 please",
            "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "in_a_first_clause", kinetics, "Km < 1 and Vmax > 2",
            "error: \"<\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "arrow_spelling", kinetics, "Km => 5",
            "error: \"=>\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "reversed_spelling", kinetics, "Km =< 5",
            "error: \"=<\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "slanted_sign", kinetics, "Km \u2a7d 5",
            "error: \"\u2a7d\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{
            "in_a_search", kinetics, "search for Km > 5",
            "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        SentenceCase{"question_greater", kinetics, "is Km > 5?",
                     " say: Km (Michaelis constant (concentration)) is set to 2."},
        SentenceCase{"question_mark_only", kinetics, "Km < 5?",
                     " say: Km (Michaelis constant (concentration)) is set to 2."},
        SentenceCase{"question_at_least", kinetics, "is Km \u2265 1",
                     " say: Km (Michaelis constant (concentration)) is set to 2."},
        SentenceCase{"not_equal_in_words", kinetics, "Km not equal 5",
                     "error: Not understood: \"Km not equal 5\". {help}"}));

// A factor with "%" or "percent" is a fraction; with any other unit it is no factor. An amount added
// with a unit of the input's own meaning is read as a question reads it.
class FactorsAndAmounts : public ::testing::TestWithParam<SentenceCase> {};
// A percentage is divided by 100 before it is used as the factor, whether written "%", "percent"
// or "per cent". These refusals carry no input name in front, unlike those of the value reader,
// which begin with "Km:" or "Na:". A bare "k" counts as a unit and is refused, not read as a
// thousand.
TEST_P(FactorsAndAmounts, ReadTheirUnits) { expect_plan(GetParam()); }

// From Km 2, times 50% is 2 * 0.5 = 1, divided by 50% is 2 / 0.5 = 4, and a factor of 150 per cent
// is 2 * 1.5 = 3. From Na 50, times 10% is 5. Division by 0% has to be caught while planning,
// since there is no quotient to put in the plan. An amount that is added may carry the input's
// unit, so 10 mM more makes 60 and 10 mM less makes 40, though the same mM on a factor is refused.
INSTANTIATE_TEST_SUITE_P(
    Sentences, FactorsAndAmounts,
    ::testing::Values(
        SentenceCase{"multiply_by_percent", kinetics, "multiply Km by 50%", "set Km 1"},
        SentenceCase{"multiply_by_percent_word", kinetics, "multiply Vmax by 50 percent", "set Vmax 0.5"},
        SentenceCase{"divide_by_percent", kinetics, "divide Km by 50%", "set Km 4"},
        SentenceCase{"factor_of_percent", kinetics, "multiply Km by a factor of 150 per cent", "set Km 3"},
        SentenceCase{"percent_on_a_molar_input", melting, "multiply Na by 10%", "set Na 5"},
        SentenceCase{"divide_by_zero_percent", kinetics, "divide Km by 0%", "error: dividing by zero is not a value"},
        SentenceCase{"factor_in_mM", kinetics, "multiply Km by 2 mM", "error: a factor has no unit: 'mM'"},
        SentenceCase{"factor_in_seconds", kinetics, "multiply Km by 3 seconds",
                     "error: a factor has no unit: 'seconds'"},
        SentenceCase{"factor_in_kg", kinetics, "divide Km by 2 kg", "error: a factor has no unit: 'kg'"},
        SentenceCase{"factor_with_a_prefix", kinetics, "multiply Km by 2 k", "error: a factor has no unit: 'k'"},
        SentenceCase{"add_in_its_own_unit", melting, "increase Na by 10 mM", "set Na 60"},
        SentenceCase{"take_in_its_own_unit", melting, "decrease Na by 10 mM", "set Na 40"}));

// Figures parted by a blank alone are one number or two: refused as every reader of a value's text
// refuses them. Where a list is asked, blanks part its items and the message says nothing of it.
class BlankBetweenFigures : public ::testing::TestWithParam<SentenceCase> {};
// The message proposes the figures joined, 56 for "5 6", and leaves the other reading to the user
// as "give one value". Picking either one silently would set a number the user may not have meant.
TEST_P(BlankBetweenFigures, IsRefusedAsOneNumberOrTwo) { expect_plan(GetParam()); }

// "10 000" is refused although it looks like grouped thousands, because the rule looks only at the
// blank. In a change the refusal comes without the input's name: "increase Km by 1 0" begins with
// '1 0' and not with "Km:". The last two rows mark the limits of the rule: figures parted by "and"
// with another input between them are two settings, and counts keeps its blanks as typed.
INSTANTIATE_TEST_SUITE_P(
    Sentences, BlankBetweenFigures,
    ::testing::Values(SentenceCase{"set_to_two_figures", kinetics, "set Km to 5 6",
                                   "error: Km: '5 6' has a blank inside one number: write 56, or give one value"},
                      SentenceCase{"grouped_thousands", kinetics, "set Km to 10 000",
                                   "error: Km: '10 000' has a blank inside one number: write 10000, or give one value"},
                      SentenceCase{"change_by_two_figures", kinetics, "increase Km by 1 0",
                                   "error: '1 0' has a blank inside one number: write 10, or give one value"},
                      SentenceCase{"two_inputs_set_apart", kinetics, "set Km to 5 and Vmax to 6",
                                   "set Km 5 | set Vmax 6"},
                      SentenceCase{"a_list_input", diversity, "set counts to 1 2 3", "set counts 1 2 3"}));

// "plus" and "minus" right after an input's name change it; where a value begins they are its sign.
class PlusAndMinus : public ::testing::TestWithParam<SentenceCase> {};
// The position decides, not the word. After "to", "=" or "by" a value is expected, so the word is
// its sign; directly after the name there is no value yet, so it is an operation on the current
// one. "set gap to minus 1" therefore gives -1, while "set Km minus 1" takes 1 from 2.
TEST_P(PlusAndMinus, ChangeAfterANameSignAValue) { expect_plan(GetParam()); }

// A percentage added this way is a share of the current value: Km 2 plus 10% is 2 + 0.2 = 2.2, not
// 2.1. "Km = plus 1" gives 1 and not 3, because the equals sign makes it a setting. "increase Km
// by plus 1" gives 3: the sign belongs to the 1, and the verb then adds it.
INSTANTIATE_TEST_SUITE_P(
    Sentences, PlusAndMinus,
    ::testing::Values(SentenceCase{"set_plus", kinetics, "set Km plus 1", "set Km 3"},
                      SentenceCase{"set_minus", kinetics, "set Km minus 1", "set Km 1"},
                      SentenceCase{"make_plus", kinetics, "make Km plus 1", "set Km 3"},
                      SentenceCase{"set_minus_a_fraction", kinetics, "set Vmax minus 0.5", "set Vmax 0.5"},
                      SentenceCase{"set_plus_percent", kinetics, "set Km plus 10%", "set Km 2.2"},
                      SentenceCase{"sign_after_to", alignment, "set gap to minus 1", "set gap -1"},
                      SentenceCase{"sign_after_equals", kinetics, "Km = plus 1", "set Km 1"},
                      SentenceCase{"sign_after_by", kinetics, "increase Km by plus 1", "set Km 3"}));

// Number words are read only as English writes a number; words that form none are refused.
class SpeltNumbers : public ::testing::TestWithParam<SentenceCase> {};
// The refusal quotes the run of number words whole and asks for figures. It does not guess a sum
// or a row of digits, so "five five" is set neither to 10 nor to 55.
TEST_P(SpeltNumbers, FormANumberOrAreRefused) { expect_plan(GetParam()); }

// The accepted rows show how the words add up: "two hundred twenty five" is 2 * 100 + 20 + 5 =
// 225, "twenty five hundred" is 25 * 100 = 2500, and "one million two hundred thousand" is 1000000
// + 200 * 1000 = 1200000. A larger scale may not follow a smaller one, so "one thousand million"
// is refused. After "point" the words are read digit by digit, giving 3.14. The decimal row uses
// Km because N takes whole numbers only.
INSTANTIATE_TEST_SUITE_P(
    Sentences, SpeltNumbers,
    ::testing::Values(
        SentenceCase{"units_twice", moran, "set N to five five",
                     "error: \"five five\" is no number as English writes it: write the number in figures"},
        SentenceCase{"three_units", moran, "set N to nine eight seven",
                     "error: \"nine eight seven\" is no number as English writes it: write the number in figures"},
        SentenceCase{"tens_twice", moran, "set N to twenty twenty",
                     "error: \"twenty twenty\" is no number as English writes it: write the number in figures"},
        SentenceCase{"hundred_twice", moran, "set N to one hundred hundred",
                     "error: \"one hundred hundred\" is no number as English writes it: write the number in figures"},
        SentenceCase{"thousand_twice", moran, "set N to two thousand thousand",
                     "error: \"two thousand thousand\" is no number as English writes it: write the number in figures"},
        SentenceCase{"units_before_tens", moran, "set N to five twenty",
                     "error: \"five twenty\" is no number as English writes it: write the number in figures"},
        SentenceCase{"counting", moran, "set N to one two three",
                     "error: \"one two three\" is no number as English writes it: write the number in figures"},
        SentenceCase{"zero_before_units", moran, "set N to zero five",
                     "error: \"zero five\" is no number as English writes it: write the number in figures"},
        SentenceCase{"teens_twice", moran, "set N to ten eleven",
                     "error: \"ten eleven\" is no number as English writes it: write the number in figures"},
        SentenceCase{"million_after_thousand", moran, "set N to one thousand million",
                     "error: \"one thousand million\" is no number as English writes it: write the number in figures"},
        SentenceCase{"tens_and_units", moran, "set N to twenty five", "set N 25"},
        SentenceCase{"hundreds_tens_units", moran, "set N to two hundred twenty five", "set N 225"},
        SentenceCase{"tens_hundred", moran, "set N to twenty five hundred", "set N 2500"},
        SentenceCase{"million_then_thousand", kinetics, "set Km to one million two hundred thousand",
                     "set Km 1200000"},
        SentenceCase{"decimal_digits", kinetics, "set Km to three point one four", "set Km 3.14"}));

// A text value that is only a word of reference or of change is never set as text: a reference takes
// a value set before it in the sentence, and is refused without one.
class ReferencesAsText : public ::testing::TestWithParam<SentenceCase> {};
// The outcome depends first on whether the input could hold the word as its own text. If it could,
// the sentence is refused as ambiguous, whether or not a value was set earlier. If it could not,
// the word is a reference: it takes the value set before it, or is refused when there is none.
// Only the exact reference words count, so "again" and "sameness" are ordinary text.
TEST_P(ReferencesAsText, AreNeverTheText) { expect_plan(GetParam()); }

// The ambiguous refusals have two endings. With an earlier value they speak of "the value set
// before it" and ask for the value itself; without one they speak of "a value set before it ...
// where none was set" and explain how to get each reading. The word is quoted in the user's
// capitals, as "SAME" shows. For Vmax, "same" cannot be a number, so it takes the 3 just given to
// Km. "that" holds an H, which is no DNA letter, so on the GC page it repeats ATGC. "twice",
// "half" and "double" are refused for seq as words of change.
INSTANTIATE_TEST_SUITE_P(
    Sentences, ReferencesAsText,
    ::testing::Values(
        // A protein holds the letters of "it", "that", "this" and "same": with no value before them,
        // the refusal names both readings and how to write each.
        SentenceCase{"reference_it", protein, "set seq to it",
                     "error: \"it\" may be read two ways, as letters of a protein for seq or as a value set "
                     "before it in this sentence, where none was set: to set seq to it as written, type it in the box of seq; to give seq "
                     "another input's value, set that input earlier in the sentence"},
        SentenceCase{"reference_that", protein, "set seq to that",
                     "error: \"that\" may be read two ways, as letters of a protein for seq or as a value set "
                     "before it in this sentence, where none was set: to set seq to that as written, type it in the box of seq; to give seq "
                     "another input's value, set that input earlier in the sentence"},
        SentenceCase{"reference_this", protein, "set seq to this",
                     "error: \"this\" may be read two ways, as letters of a protein for seq or as a value set "
                     "before it in this sentence, where none was set: to set seq to this as written, type it in the box of seq; to give seq "
                     "another input's value, set that input earlier in the sentence"},
        SentenceCase{"reference_same", protein, "set seq to same",
                     "error: \"same\" may be read two ways, as letters of a protein for seq or as a value set "
                     "before it in this sentence, where none was set: to set seq to same as written, type it in the box of seq; to give seq "
                     "another input's value, set that input earlier in the sentence"},
        // "again" is no reference: alone it is the value as typed, a protein of those letters.
        SentenceCase{"again_is_no_reference", protein, "set seq to again", "set seq again"},
        SentenceCase{"the_same", protein, "set seq to the same",
                     "error: \"the same\" may be read two ways, as letters of a protein for seq or as a value set "
                     "before it in this sentence, where none was set: to set seq to the same as written, type it in the box of seq; to give seq "
                     "another input's value, set that input earlier in the sentence"},
        // An input that cannot hold the word: a number takes the value set before, or has none.
        SentenceCase{"that_refers_to_nothing", kinetics, "set Km to that",
                     "error: \"that\" refers to no value written before it in this sentence: write the value of Km itself"},
        SentenceCase{"same_refers_to_nothing", kinetics, "set Km to same",
                     "error: \"same\" refers to no value written before it in this sentence: write the value of Km itself"},
        SentenceCase{"same_after_a_number", kinetics, "set Km to 3 and Vmax to same", "set Km 3 | set Vmax 3"},
        SentenceCase{"change_word_twice", protein, "set seq to twice",
                     "error: \"twice\" is no value of seq: write the value itself"},
        SentenceCase{"change_word_half", protein, "set seq to half",
                     "error: \"half\" is no value of seq: write the value itself"},
        SentenceCase{"change_word_double", protein, "set seq to double",
                     "error: \"double\" is no value of seq: write the value itself"},
        // The alignment's sequences take any letters, which "that" and "same" are too: two readings.
        SentenceCase{"that_after_a_value", alignment, "set seq1 to ACGT and seq2 to that",
                     "error: \"that\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"the_same_after_a_value", alignment, "set seq1 to ACGT and set seq2 to the same",
                     "error: \"the same\" may be read two ways, as letters for seq2 or as the value set before it in "
                     "this sentence: write the value of seq2 itself"},
        SentenceCase{"same_after_a_protein", alignment, "set seq1 to HEAGAWGHEE and seq2 to same",
                     "error: \"same\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"same_after_now", alignment, "set seq1 to ACGT and now seq2 to same",
                     "error: \"same\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        // The edit distance's second sequence takes any letters: every reference word, in any case,
        // names both readings, as a question of the same words does.
        SentenceCase{"edit_distance_same", edit_distance, "set seq1 to KITTEN and seq2 to same",
                     "error: \"same\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"edit_distance_that", edit_distance, "set seq1 to KITTEN and seq2 to that",
                     "error: \"that\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"edit_distance_the_same", edit_distance, "set seq1 to KITTEN and seq2 to the same",
                     "error: \"the same\" may be read two ways, as letters for seq2 or as the value set before it in "
                     "this sentence: write the value of seq2 itself"},
        SentenceCase{"edit_distance_it", edit_distance, "set seq1 to KITTEN and seq2 to it",
                     "error: \"it\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"edit_distance_same_in_capitals", edit_distance, "set seq1 to KITTEN and seq2 to SAME",
                     "error: \"SAME\" may be read two ways, as letters for seq2 or as the value set before it in this "
                     "sentence: write the value of seq2 itself"},
        SentenceCase{"edit_distance_the_same_in_capitals", edit_distance, "seq2 = THE SAME",
                     "error: \"THE SAME\" may be read two ways, as letters for seq2 or as a value set before it in "
                     "this sentence, where none was set: to set seq2 to THE SAME as written, type it in the box of "
                     "seq2; to give seq2 another input's value, set that input earlier in the sentence"},
        SentenceCase{"edit_distance_sameness", edit_distance, "set seq2 to sameness", "set seq2 sameness"},
        SentenceCase{"protein_alignment_this", protein_alignment, "set seq1 to HEAGAWGHEE and seq2 to this",
                     "error: \"this\" may be read two ways, as letters of a protein for seq2 or as the value set "
                     "before it in this sentence: write the value of seq2 itself"},
        // A leaf of the tree named so: the name, or the tree set before it.
        SentenceCase{"leaf_named_same", faith, "set tree to ((same:1,B:2):3,(C:4,D:5):6) and taxa to same",
                     "error: \"same\" may be read two ways, as the name 'same' written for another input for taxa or "
                     "as the value set before it in this sentence: write the value of taxa itself"},
        // A DNA sequence cannot hold "that": it is the sequence set before.
        SentenceCase{"that_after_dna", gc, "set seq to ATGC and seq to that", "set seq ATGC | set seq ATGC"}));

// Between an input's name and its value only "=", ":" and the set step's connectors carry the value:
// a comparison, an estimate, "\u00b1" or an operator is refused, quoting it; the change forms are read
// only in words ("plus 5", "times 3"), and a sign where the value begins is the value's own.
class MarksBeforeAValue : public ::testing::TestWithParam<SentenceCase> {};
// The message quotes exactly what stands between the name and the value, "+=" or "at most" as a
// whole, and then lists the accepted connectors. That list is written out in full in rows of this
// table, of SignsHalvesMixed and of ValueWhole, so adding or removing a connector means changing
// the rows in all three.
TEST_P(MarksBeforeAValue, AreRefusedOrCarryIt) { expect_plan(GetParam()); }

// A connector already accepted is left out of the quotation: "set N is about 20" names only
// 'about', and "set Km to around 3" only 'around'. A minus is read by its spacing: in "N - 5" it
// stands apart and is refused, being neither a subtraction nor a sign, while in "gap = -0.5" it is
// joined to the figure and is its sign. The word forms do change the value, from N 10 to 10 + 5 =
// 15 and 10 * 3 = 30.
INSTANTIATE_TEST_SUITE_P(
    Sentences, MarksBeforeAValue,
    ::testing::Values(
        SentenceCase{
            "plus_apart", moran, "N + 5",
            "error: '+' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "times_star", moran, "N * 3",
            "error: '*' between N and 3 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "divided_slash", moran, "N / 2",
            "error: '/' between N and 2 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "division_sign", moran, "N \u00f7 2",
            "error: '\u00f7' between N and 2 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "add_to", moran, "N += 5",
            "error: '+=' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "tilde", moran, "r ~ 2",
            "error: '~' between r and 2 is not read: write the value of r itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "approximately", moran, "r \u2248 2",
            "error: '\u2248' between r and 2 is not read: write the value of r itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "minus_apart", moran, "N - 5",
            "error: '-' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "times_sign", moran, "N \u00d7 3",
            "error: '\u00d7' between N and 3 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "take_from", moran, "N -= 5",
            "error: '-=' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "at_most_words", moran, "N at most 5",
            "error: 'at most' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "congruent_sign", moran, "r \u2245 2",
            "error: '\u2245' between r and 2 is not read: write the value of r itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "about_after_is", moran, "set N is about 20",
            "error: 'about' between N and 20 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{
            "around_after_to", kinetics, "set Km to around 3",
            "error: 'around' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{"increase_in_words", moran, "increase N by 5", "set N 15"},
        SentenceCase{"plus_in_words", moran, "N plus 5", "set N 15"},
        SentenceCase{"times_in_words", moran, "N times 3", "set N 30"},
        SentenceCase{"sign_after_equals", alignment, "gap = -0.5", "set gap -0.5"},
        SentenceCase{"sign_after_to", alignment, "set gap to -0.5", "set gap -0.5"},
        SentenceCase{"sign_of_a_score", alignment, "mismatch = -1", "set mismatch -1"},
        SentenceCase{"sign_set_in_words", alignment, "set mismatch to -1", "set mismatch -1"}));

// The value's words are read whole by the engine's reader of a value's text, as at every door.
class ReadWhole : public ::testing::TestWithParam<SentenceCase> {};
// What follows the number is part of what is read. A unit is dropped when it is the input's own, a
// percentage is converted only for a fraction, and anything else is refused with its reason, never
// cut off in silence: losing the M of "0.05 M" would set Na to 0.05 mM.
TEST_P(ReadWhole, AsEveryDoorReadsThem) { expect_plan(GetParam()); }

// The input may be named by its meaning, as "the fraction of substrate converted" is for X, and
// 25% is then 0.25. Where the input is no fraction the hint turns the percentage into a factor:
// 250 / 100 = 2.5. A blank after the decimal point counts as a blank inside the number, so "0. 15"
// is not cut to 0 and the message proposes 0.15, keeping the sign in -1.5. The point closing "set
// r to 2." is the sentence's own and is dropped. A list keeps its brackets and commas as typed.
INSTANTIATE_TEST_SUITE_P(
    Sentences, ReadWhole,
    ::testing::Values(
        SentenceCase{"unit_of_another_size", melting, "set Na to 0.05 M",
                     "error: Na: 'M' after 0.05 is not read; write the value in mM, the unit of Na"},
        SentenceCase{"own_unit_spelt_out", recombination, "d_cM = 35 centimorgans", "set d_cM 35"},
        SentenceCase{"percent_of_a_fraction", kinetics, "X = 35 %", "set X 0.35"},
        SentenceCase{"percent_by_meaning", kinetics, "set the fraction of substrate converted to 25%", "set X 0.25"},
        SentenceCase{"percent_word", kinetics, "set X to 90 percent", "set X 0.9"},
        SentenceCase{
            "percent_of_no_fraction", kinetics, "set Km to 250 %",
            "error: Km: '250 %' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value without '%' (say \"multiply Km by 2.5\")"},
        SentenceCase{"point_apart_from_its_digits", moran, "set r to 0. 15",
                     "error: r: '0. 15' has a blank inside one number: write 0.15, or give one value"},
        SentenceCase{"signed_point_apart", moran, "set r to -1. 5",
                     "error: r: '-1. 5' has a blank inside one number: write -1.5, or give one value"},
        SentenceCase{"input_named_a", species_area, "set A to [2, 20, 200, 2000]", "set A [2, 20, 200, 2000]"},
        SentenceCase{"point_ending_the_sentence", moran, "set r to 2.", "set r 2"}));

// Once a set clause has named its input, the value's text as typed goes whole to the one reader of a
// value's text, which a question, a solve and the form use too: its value is set, or its reason is the
// message. Pieces after a "," or ";" that are only value text are more of the value; number words are
// written in figures first, for a number input only.
class ValueWhole : public ::testing::TestWithParam<SentenceCase> {};
// The hard part is deciding where the value ends. A piece after a comma starts a new step when it
// names an input with a value of its own, opens a page or asks for a change; otherwise it stays
// with the value. Whether a longer value is acceptable is then the reader's question, so "1, 10,
// 100, 1000" is a list for A while ", 6" is refused for N.
TEST_P(ValueWhole, GoesToTheOneReader) { expect_plan(GetParam()); }

// In "set N to 20, then double it" the change works on the value planned just before it, so it
// gives 40 and not twice the page's 10. The refusal quoting '50 percent' for "fifty percent" shows
// that words become figures before the reader runs. The base input is a choice, so "TEN" is left
// as typed and refused although 10 is offered. "set Km to <= 3" is refused as a mark between name
// and value, with another message than "Km <= 5" gets in Comparisons. A bound after the figure, "1
// or less", is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Sentences, ValueWhole,
    ::testing::Values(
        SentenceCase{"list_after_commas", species_area, "set A to 1, 10, 100, 1000", "set A 1, 10, 100, 1000"},
        SentenceCase{"list_after_semicolons_then_compute", chao1, "set counts to 4;5;6 and compute",
                     "set counts 4;5;6 | compute"},
        SentenceCase{"two_numbers_after_a_comma", moran, "set N to 5, 6",
                     "error: N: ', 6' after 5 is not read; one value is needed for N"},
        SentenceCase{"another_set_after_a_comma", kinetics, "set S0 to 10, Vmax = 2", "set S0 10 | set Vmax 2"},
        SentenceCase{"another_request_after_a_comma", gc, "set seq to ATGC, open GC content",
                     "set seq ATGC | open computational_biology/bio_gc_content"},
        SentenceCase{"letters_after_a_comma", gc, "set seq to ATGC, GGCC", "set seq ATGC, GGCC"},
        SentenceCase{"change_after_a_comma", moran, "set N to 20, then double it", "set N 20 | set N 40"},
        SentenceCase{"plus_or_minus", moran, "set r to 2 \u00b1 1",
                     "error: r: '\u00b1 1' after 2 is not read; one value is needed for r"},
        SentenceCase{"per_cent_of_no_fraction", kinetics, "set Km to 5 per cent",
                     "error: Km: '5 per cent' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: "
                     "write its value without '%' (say \"multiply Km by 0.05\")"},
        SentenceCase{"per_cent_of_a_fraction", kinetics, "set X to 5 per cent", "set X 0.05"},
        SentenceCase{"percent_after_number_words", kinetics, "set X to fifty percent", "set X 0.5"},
        SentenceCase{"choice_in_capitals", chao1, "set form to Bias Corrected", "set form bias_corrected"},
        SentenceCase{"choice_number_in_words", diversity, "set base to TEN", "error: base: one of e, 2, 10; got 'TEN'"},
        SentenceCase{// The apostrophes at a word's ends are the sentence's marks, gone before the value is read.
                     "number_in_quotes", alignment, "set mismatch to '-1'", "set mismatch -1"},
        SentenceCase{"dash_apart_from_its_number", affine, "set open to - 5",
                     "error: open: '-' between open and 5 is not read: write the value of open itself, with only "
                     "\"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{"letters", moran, "set N to abc",
                     "error: N: 'abc' is not a number; write only the value of N (population size)"},
        SentenceCase{"infinity", moran, "set N to inf",
                     "error: N: 'inf' is not a number; write only the value of N (population size)"},
        SentenceCase{"blank_in_an_exponent", moran, "set N to 1e- 5",
                     "error: N: '1e- 5' has a blank inside one number: write 1e-5, or give one value"},
        SentenceCase{"bound_after_the_number", moran, "set N to 1 or less",
                     "error: N: 'or less' after 1 is not read; write only the value of N (population size)"},
        SentenceCase{"marks_only", moran, "set N to !+percent-",
                     "error: N: '!+percent-' is not a number; write only the value of N (population size)"},
        SentenceCase{"list_in_angle_brackets", chao1, "set counts to <1, 2, 3>",
                     "error: '<' between counts and 1, 2, 3> is not read: write the value of counts itself, with "
                     "only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{"comparison_beginning_the_value", kinetics, "set Km to <= 3",
                     "error: '<=' between Km and 3 is not read: write the value of Km itself, with only "
                     "\"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{"comparison_beginning_a_list", chao1, "set counts to < 1, 2, 3 >",
                     "error: '<' between counts and 1, 2, 3 > is not read: write the value of counts itself, with "
                     "only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        SentenceCase{"number_in_words", moran, "set N to twelve", "set N 12"},
        SentenceCase{"percent_after_number_words_for_a_fraction", kinetics, "use fifty percent for X", "set X 0.5"},
        SentenceCase{"percent_after_number_words_for_no_fraction", kinetics, "use fifty percent for Km",
                     "error: Km: '50 percent' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: "
                     "write its value without '%' (say \"multiply Km by 0.5\")"},
        SentenceCase{"own_unit", melting, "set Na to 50 mM", "set Na 50"}));

// A value is planned as it is read, a change of it as it is reached; whether the capability takes it
// (its bounds, its own reading of a text, the inputs together) is its check's to say when the page
// computes, with its message.
struct ComputedCase {
    // The first four fields match SentenceCase in order and meaning, which lets the test build one
    // from them by position.
    const char* name;
    const char* page;
    const char* sentence;
    // Always a plan in these rows, never a refusal: the planner has to accept the sentence before
    // the page can refuse the value.
    const char* plan;
    // A null pointer stands for a page that answers. An empty string would not mean the same: it
    // would expect a refusal with no text.
    const char* refusal;  // what the page answers when it computes, or none where it answers
};

// A parameter type of its own carries the second expectation, so a row states both halves: what is
// planned and what the page says of it.
class CheckedValues : public ::testing::TestWithParam<ComputedCase> {};
// Both halves are checked for each row. The plan alone would not show that an out-of-range value
// is stopped, and the refusal alone would not show that it came from the page and not from the
// planner.
TEST_P(CheckedValues, AreRefusedWhenThePageComputes) {
    const ComputedCase& c = GetParam();
    // The initialiser is positional, so a new or moved field in either struct has to be followed
    // here. All the fields are C strings and a wrong order would compile.
    expect_plan(SentenceCase{c.name, c.page, c.sentence, c.plan});
    // The sentence is handed over again, not the plan just compared, so this result does not
    // depend on the check above having passed. No value means that the page answered.
    const std::optional<std::string> refused = talvio::planner_test::refused_when_computed(c.sentence, c.page);
    // The null case is taken first because a null pointer cannot be compared as text. In the other
    // branch "(answered)" replaces a missing refusal, so a page that answers unexpectedly fails
    // with a readable difference. The unbraced else is sound, since GoogleTest writes its
    // assertion macros to work inside an if.
    if (c.refusal == nullptr) EXPECT_EQ(refused, std::nullopt) << c.sentence;
    else EXPECT_EQ(refused.value_or("(answered)"), c.refusal) << c.sentence;
}

// The planned numbers come from the page's values: N 10 * -1 = -10 and 10 / 10 = 1, both under the
// least of 2; r 1 * -2 = -2; Km 2 * -1 = -2. N 10 * 0.45 is 4.5, planned as 5 because N is a whole
// number. Refusals of a bound begin with the input's name, while those of the capability's own
// reading begin with its title. "ATGC from" keeps its last word, unlike "ATGC for" in
// ValuesCheckedAtPlanning, and so fails as a sequence. The text rows show that the planner passes
// odd text on unchanged to inputs that take text.
INSTANTIATE_TEST_SUITE_P(
    Sentences, CheckedValues,
    ::testing::Values(
        ComputedCase{"factor_below_the_least", moran, "multiply N by -1", "set N -10", "N: must be at least 2, got -10."},
        ComputedCase{"halved_below_the_least", moran, "divide N by 10", "set N 1", "N: must be at least 2, got 1."},
        ComputedCase{"factor_turning_a_fitness", moran, "multiply r by -2", "set r -2",
                     "Fixation probability in the Moran process: r must be a positive number."},
        ComputedCase{"factor_turning_a_constant", kinetics, "multiply Km by -1", "set Km -2",
                     "Time to reach a conversion in a Michaelis-Menten reaction: Km must be a positive number."},
        ComputedCase{"factor_kept_in_range", moran, "multiply N by 3", "set N 30", nullptr},
        ComputedCase{"rounded_in_range", moran, "multiply N by 0.45", "set N 5", nullptr},
        ComputedCase{"infinity_as_states", parsimony, "set states to \u221e", "set states \u221e",
                     "Parsimony score of a tree (Fitch): cannot read '\u221e': write name:SEQUENCE."},
        ComputedCase{"empty_list_as_states", parsimony, "set states to [[]]", "set states [[]]",
                     "Parsimony score of a tree (Fitch): cannot read '[[]]': write name:SEQUENCE."},
        ComputedCase{"half_sign_as_states", parsimony, "set states to \u00bd", "set states \u00bd",
                     "Parsimony score of a tree (Fitch): cannot read '\u00bd': write name:SEQUENCE."},
        ComputedCase{"a_word_after_a_sequence", gc, "set seq to ATGC from", "set seq ATGC from",
                     "GC content of a nucleic acid: seq: 'ATGC from' must be a DNA (A, C, G, T) or RNA (A, C, G, U) "
                     "sequence, not a mixture."},
        ComputedCase{"letters_after_a_comma", gc, "set seq to ATGC, GGCC", "set seq ATGC, GGCC",
                     "GC content of a nucleic acid: seq: 'ATGC, GGCC' must be a DNA (A, C, G, T) or RNA (A, C, G, U) "
                     "sequence, not a mixture."},
        ComputedCase{"another_input_named_as_text", alignment, "set seq2 to seq1", "set seq2 seq1",
                     "Global alignment score (Needleman-Wunsch, linear gaps): seq2: 'seq1' must be letters only."}));

}  // namespace
