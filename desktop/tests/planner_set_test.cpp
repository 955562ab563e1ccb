// Setting inputs: a value and its unit checked against the input a clause names, choices and
// switches, words as text values, and the refusals for clauses that mean to set but cannot.
#include "intent/set.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

// Tables pair a page and a clause with the exact text the outcome must print, and one
// parameterized body runs plan_set on them. The printed text has three shapes: "set" with a symbol
// and value, "message:" with a refusal, and "not read" where the step leaves the clause alone. Two
// inner steps are also called directly: read_set_text with a number already parted from the words
// after it, and choice_in_words through a small helper. Expected strings are compared whole, so
// rewording a refusal, or an input's description quoted in one, breaks the cases that spell it
// out.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using namespace talvio::planner_test;

using SetCase = PageCase;

// The choice the words name, as listed.
std::optional<std::string> choice_named(const ViewField& field, const std::vector<Word>& words) {
    // The text compared is the choice as the field lists it, not the words typed: "bias corrected"
    // comes back as "bias_corrected".
    if (auto found = choice_in_words(field, words)) return found->text;
    return std::nullopt;
}

// The fixture holds no state. It is instantiated several times below, and the prefix of each
// instantiation parts the tables, so "no_connector" can stand in both Numbers and Texts. A new
// table needs a prefix of its own.
class PlanSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(PlanSet, PlansOneSetOrRefuses) {
    // The set step runs alone here, without the relative-change reader, and the clause is not
    // split at "and". That is how "set t to 5 ms and 6" reaches it whole and is refused for its
    // second value.
    EXPECT_EQ(outcome_text(plan_set(words(GetParam().clause), page_view(GetParam().page))), GetParam().outcome);
}

// These cases fix the line between a refusal and "not read". A name shaped like a symbol is
// refused with the list of inputs (S9), while a plain word or a lone letter is left unread (foo,
// x). The verb matters too: "use 5 s for foo" is refused, but "5 s for foo" is not read. Refusals
// that offer a rewrite must carry the right figure: 4.7 k gives 4700 or 4.7e3, 5 k gives 5000 or
// 5e3, and 10 % gives a factor of 0.1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlanSet,
    ::testing::Values(
        SetCase{"unit_of_a_pure_number", Page::Progress, "set t to 120 ms",
                "message: t: 'ms' is a unit, but t is a pure number: write it without a unit"},
        SetCase{"equals_takes_input_unit", Page::Progress, "t = 120", "set t 120"},
        SetCase{"is", Page::Progress, "t is 120", "set t 120"},
        SetCase{"no_connector", Page::Progress, "t 120", "set t 120"},
        SetCase{"to", Page::Progress, "t to 5", "set t 5"}, SetCase{"of", Page::Progress, "t of 5", "set t 5"},
        SetCase{"with", Page::Progress, "t with 5", "set t 5"},
        SetCase{"no_unit_on_input_or_value", Page::Progress, "set S0 to 5", "set S0 5"},
        // A magnitude after a number is no unit of any input here: the value is not a number.
        SetCase{"bare_k", Page::Chemostat, "set D to 4.7 k",
                "message: D: 'k' after 4.7 is not read; write the number whole, as 4700 or 4.7e3"},
        SetCase{"kilo_omega", Page::Progress, "set t to 4.7 kΩ",
                "message: t: 'k\xCE\xA9' is a unit, but t is a pure number: write it without a unit"},
        SetCase{
            "bare_m", Page::Chemostat, "set mu_max to 2 M",
            "message: mu_max: 'M' after 2 is not read; write only the value of mu_max (maximum specific growth rate (1/time))"},
        SetCase{"bare_k_on_an_integer", Page::Trees, "set n to 5 k",
                "message: n: 'k' after 5 is not read; write the number whole, as 5000 or 5e3"},
        SetCase{"spelt_value", Page::Progress, "change the elapsed time to nine", "set t 9"},
        SetCase{
            "spelt_value_with_a_word_after", Page::Progress, "change the elapsed time to nine seconds",
            "message: t: 'seconds' after 9 is not read; write only the value of t (elapsed time (time unit of Vmax))"},
        SetCase{"for_form", Page::Progress, "use 5 for t", "set t 5"},
        SetCase{"for_form_without_verb", Page::Progress, "5 for t", "set t 5"},
        SetCase{"for_form_with_a_unit", Page::Progress, "use 5 s for t",
                "message: t: 's' is a unit, but t is a pure number: write it without a unit"},
        SetCase{"for_form_meaning", Page::Chemostat, "use 0.2 for the dilution rate", "set D 0.2"},
        SetCase{"for_form_unknown", Page::Progress, "use 5 s for foo",
                "message: the open capability has no input \"foo\": its inputs are S0, Vmax, Km, t"},
        SetCase{"for_form_unknown_without_verb", Page::Progress, "5 s for foo", "not read"},
        SetCase{"for_form_wins", Page::Chemostat, "use 5 for D", "set D 5"},
        SetCase{"for_names_a_second_input", Page::Chemostat, "set mu_max to 5 Hz for D",
                "message: \"set mu_max to 5 Hz for D\" names two inputs, mu_max and D: say which one to set"},
        SetCase{"other_quantity", Page::Progress, "set t to 5 V",
                "message: t: 'V' is a unit, but t is a pure number: write it without a unit"},
        SetCase{"unit_of_mass", Page::Progress, "set t to 5 kg",
                "message: t: 'kg' is a unit, but t is a pure number: write it without a unit"},
        SetCase{"pure_number", Page::Progress, "set S0 to 5 V",
                "message: S0: 'V' is a unit, but S0 is a pure number: write it without a unit"},
        SetCase{"pure_number_integer", Page::Trees, "set n to 5 V",
                "message: n: 'V' is a unit, but n is a pure number: write it without a unit"},
        SetCase{
            "percentage", Page::Progress, "set t to 10 %",
            "message: t: '10 %' is a percentage, but t (elapsed time (time unit of Vmax)) is no fraction: write its value without '%' (say \"multiply t by 0.1\")"},
        SetCase{
            "percent_word", Page::Progress, "set t to 10 percent",
            "message: t: '10 percent' is a percentage, but t (elapsed time (time unit of Vmax)) is no fraction: write its value without '%' (say \"multiply t by 0.1\")"},
        SetCase{"fits_several", Page::Chemostat, "set rate to 5 Hz",
                "message: \"rate\" fits more than one input: mu_max (maximum specific growth rate (1/time)), D "
                "(dilution rate (1/time, same unit as mu_max)); name it by its symbol"},
        SetCase{"closing_words", Page::Progress, "set t to 5 please now", "set t 5"},
        SetCase{"closing_mark", Page::Progress, "set t to 5 !", "set t 5"},
        SetCase{"words_after_value", Page::Progress, "set t to 5 ms and 6",
                "message: t: 'ms and 6' after 5 is not read; one value is needed for t"},
        SetCase{"ok_after_value", Page::Progress, "set t to 5 s ok",
                "message: t: 's ok' after 5 is not read; write only the value of t (elapsed time (time unit of Vmax))"},
        SetCase{"two_names", Page::Progress, "set S0 and Km to 5", "not read"},
        SetCase{"question_what", Page::Progress, "what is Km", "not read"},
        SetCase{"question_how", Page::Progress, "how big is Km", "not read"},
        SetCase{"compute", Page::Progress, "compute Km", "not read"},
        SetCase{"article_first", Page::Progress, "an S0 of 5", "not read"},
        SetCase{"plain_unknown_name", Page::Progress, "set x to 5", "not read"},
        SetCase{"word_unknown_name", Page::Progress, "set foo to 5", "not read"},
        SetCase{"symbol_unknown", Page::Progress, "set S9 to 5",
                "message: the open capability has no input \"S9\": its inputs are S0, Vmax, Km, t"},
        SetCase{"symbol_unknown_equals", Page::Progress, "S9 = 5",
                "message: the open capability has no input \"S9\": its inputs are S0, Vmax, Km, t"},
        SetCase{"nothing_open", Page::Nothing, "set S0 to 5",
                "message: no capability is open, so there is no input \"S0\" (open one first)"}));

// "it", or no name at all, stands for the input set last, here t, provided the clause has a verb
// or "=": "set to 5" and "it = 5" set t, while "to 5" and "5" are not read. Without a last set,
// "set it to 5" asks which input is meant, but "set to 5" is not read. A last set that is gone
// from the page counts as none.
INSTANTIATE_TEST_SUITE_P(LastSet, PlanSet,
                         ::testing::Values(SetCase{"set_it", Page::ProgressAfterSetT, "set it to 5", "set t 5"},
                                           SetCase{"make_it", Page::ProgressAfterSetT, "make it 5", "set t 5"},
                                           SetCase{"it_equals", Page::ProgressAfterSetT, "it = 5", "set t 5"},
                                           SetCase{"set_to", Page::ProgressAfterSetT, "set to 5", "set t 5"},
                                           SetCase{"to_alone", Page::ProgressAfterSetT, "to 5", "not read"},
                                           SetCase{"number_alone", Page::ProgressAfterSetT, "5", "not read"},
                                           SetCase{"no_last_set", Page::Progress, "set it to 5",
                                                   "message: which input? The inputs are S0, Vmax, Km, t"},
                                           SetCase{"no_last_set_no_name", Page::Progress, "set to 5", "not read"},
                                           SetCase{"last_set_gone", Page::ProgressLastSetGone, "set it to 5",
                                                   "message: which input? The inputs are S0, Vmax, Km, t"}));

// A choice is matched by its listed text, not by its numeric value: for base, "2" is taken while
// "2.0", "+2" and "ten" are refused. A choice can also find its input when a verb is there, as
// "set classic" finds form, but words that name choices of two inputs are not read. For a switch,
// "on" directly after the name is taken as the connector, so "rooted on" has no value left and is
// refused, whereas "rooted to on" gives true.
INSTANTIATE_TEST_SUITE_P(
    Choices, PlanSet,
    ::testing::Values(
        SetCase{"choice_with_blank", Page::Chao1, "set form to bias corrected", "set form bias_corrected"},
        SetCase{"switch_verb", Page::Chao1, "switch form to bias corrected", "set form bias_corrected"},
        SetCase{"choice_alone_with_verb", Page::Chao1, "set classic", "set form classic"},
        SetCase{"use_choice", Page::Chao1, "use bias corrected", "set form bias_corrected"},
        SetCase{"choice_alone", Page::Chao1, "classic", "not read"},
        SetCase{"part_of_choice", Page::Chao1, "set form to bias",
                "message: form: one of bias_corrected, classic; got 'bias'"},
        SetCase{"number_for_choice", Page::Chao1, "set form to 5",
                "message: form: one of bias_corrected, classic; got '5'"},
        SetCase{"switch_on", Page::TreesSwitch, "set rooted to on", "set rooted true"},
        SetCase{"switch_yes", Page::TreesSwitch, "set rooted to yes", "set rooted true"},
        SetCase{"switch_off", Page::TreesSwitch, "set rooted to off", "set rooted false"},
        SetCase{"number_for_switch", Page::TreesSwitch, "set rooted to 5", "message: rooted is one of: true, false"},
        SetCase{"maybe_for_switch", Page::TreesSwitch, "set rooted to maybe", "message: rooted is one of: true, false"},
        SetCase{"on_is_a_connector", Page::TreesSwitch, "rooted on", "message: rooted is one of: true, false"},
        SetCase{"set_on_is_a_connector", Page::TreesSwitch, "set rooted on", "message: rooted is one of: true, false"},
        SetCase{"listed_number_for_choice", Page::Shannon, "set base to 2", "set base 2"},
        SetCase{"listed_two_digit_number_for_choice", Page::Shannon, "set base to 10 please", "set base 10"},
        SetCase{"unlisted_number_for_choice", Page::Shannon, "set base to 5",
                "message: base: one of e, 2, 10; got '5'"},
        SetCase{"listed_number_written_otherwise", Page::Shannon, "set base to 2.0",
                "message: base: one of e, 2, 10; got '2.0'"},
        SetCase{"listed_number_with_sign", Page::Shannon, "set base to +2", "message: base: one of e, 2, 10; got '+2'"},
        SetCase{"listed_number_with_unit", Page::Shannon, "set base to 2 V",
                "message: base: one of e, 2, 10; got '2 V'"},
        SetCase{"spelt_for_choice_base", Page::Shannon, "set base to ten", "message: base: one of e, 2, 10; got 'ten'"},
        SetCase{"letter_choice", Page::Shannon, "set base to e", "set base e"},
        SetCase{"for_form_takes_any_type", Page::Shannon, "use 2 for base", "set base 2"},
        SetCase{"for_form_tests_the_choices", Page::Shannon, "use 3 for base",
                "message: base: one of e, 2, 10; got '3'"},
        SetCase{"no_choice_inside_a_word", Page::Shannon, "make sure you compute", "not read"},
        SetCase{"negated_choice", Page::Trees, "set rooted to not rooted",
                "message: rooted: one of rooted, unrooted; got 'not rooted'"},
        SetCase{"choice_as_listed", Page::Chao1, "set form to bias_corrected", "set form bias_corrected"},
        SetCase{"longest_choice_first", Page::Trees, "set rooted to unrooted", "set rooted unrooted"},
        SetCase{"one_choice_of_two_inputs", Page::NucleicAcidMass, "use RNA", "set molecule RNA"},
        SetCase{"choices_in_two_inputs", Page::NucleicAcidMass, "use single stranded DNA", "not read"}));

// A text input takes the words as typed, keeping case, blanks and brackets, so "atg" is not raised
// to capitals and "[1, 2, 3]" stays one value. With no words after the connector there is nothing
// to set and the clause is not read. A number input given a word is refused instead.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlanSet,
    ::testing::Values(SetCase{"text_value", Page::Kmers, "set seq to ACGT", "set seq ACGT"},
                      // The words as typed; the capability refuses them when the sentence is judged whole
                      // (the described sentences refuse "use A GATTACA for seq").
                      SetCase{"text_words_as_typed", Page::Kmers, "set seq to ACGT TTGA", "set seq ACGT TTGA"},
                      SetCase{"text_after_equals", Page::Kmers, "seq = atg", "set seq atg"},
                      SetCase{"nothing_after_connector", Page::Kmers, "set seq to", "not read"},
                      SetCase{"no_connector", Page::Kmers, "set seq", "not read"},
                      SetCase{"words_for_number", Page::Kmers, "set k to many",
                              "message: k: 'many' is not a number; write only the value of k (k-mer length)"},
                      SetCase{"vector_words", Page::Shannon, "set counts to [1, 2, 3]", "set counts [1, 2, 3]"}));

// A refusal lists the inputs of the page at hand, so the page with a single input names just seq.
// R shows both sides of one rule: 100 is set as it stands, while 5 with a unit is refused because
// R is a pure number.
INSTANTIATE_TEST_SUITE_P(
    LivePages, PlanSet,
    ::testing::Values(SetCase{"unknown_symbol_on_gc_content", Page::GcContent, "set R9 to 5",
                              "message: the open capability has no input \"R9\": its inputs are seq"},
                      SetCase{"gc_sequence", Page::GcContent, "set seq to ATGC", "set seq ATGC"},
                      SetCase{"unit_for_a_count", Page::Petersen, "set R to 5 V",
                              "message: R: 'V' is a unit, but R is a pure number: write it without a unit"},
                      SetCase{"count", Page::Petersen, "set R to 100", "set R 100"}));

// The number and the words after it are read whole by the engine's reader of a value's text: the
// set step has no number, unit or "%" reading of its own.
struct SetTextCase {
    const char* name;
    // Key of the capability whose page supplies the field, as program_page takes it.
    const char* key;
    const char* symbol;
    // Must be a single word, since the test body tells the reader that the number spans one word.
    const char* number;
    // Everything that follows the number, cut into words by the test; "" means nothing follows.
    const char* after;
    const char* set;  // the text set, or "message: ..."
};

// These cases skip the search for a name and a connector in a clause: the input is picked by
// symbol and the number is handed over ready, so a failure here points at the reading of the
// value.
class ReadSetText : public ::testing::TestWithParam<SetTextCase> {};

TEST_P(ReadSetText, IsTheReadersReading) {
    const SetTextCase& c = GetParam();
    // The view is kept in a local because the field is taken from it and the reader is given both.
    PlannerView page = program_page(c.key);
    const ViewField& field = input_of(page, c.symbol);
    SentenceValue value;
    value.text = c.number;
    // Counts the words of the number itself. The words after it go in as a separate argument and
    // are not part of this count.
    value.number_words = 1;
    auto read = read_set_text(field, value, words(c.after), page);
    // The "message: " prefix is added here so that one expected column can hold either a refusal
    // or a set text; a case that expects a value fails with the refusal's wording shown. For a
    // value, its text is what is compared.
    if (auto* message = std::get_if<std::string>(&read)) EXPECT_EQ("message: " + *message, c.set);
    else EXPECT_EQ(std::get<SetValue>(read).text, c.set);
}

// A number stays as written: 1e3 is not turned into 1000. A percentage is divided by 100 where the
// input is a fraction, so 25 % becomes 0.25. The input's own unit, as a symbol or spelt out, is
// accepted and dropped from the text. Another unit is refused rather than converted: 0.05 M equals
// 50 mM, yet the message asks for the value in mM. Two figures with a blank between them are
// refused, never joined, though the message offers 56.
INSTANTIATE_TEST_SUITE_P(
    Doors, ReadSetText,
    ::testing::Values(SetTextCase{"plain_number_as_written", "bio_michaelis_menten_time", "Km", "1e3", "", "1e3"},
                      SetTextCase{"percent_of_a_fraction", "bio_michaelis_menten_time", "X", "25", "%", "0.25"},
                      SetTextCase{"percent_word_of_a_fraction", "bio_michaelis_menten_time", "X", "35", "percent",
                                  "0.35"},
                      SetTextCase{"own_unit", "bio_tm_nearest_neighbor", "Na", "50", "mM", "50"},
                      SetTextCase{"own_unit_spelt", "bio_recombination_fraction", "d_cM", "35", "centimorgans", "35"},
                      SetTextCase{"another_unit_of_an_input_with_one", "bio_tm_nearest_neighbor", "Na", "0.05", "M",
                                  "message: Na: 'M' after 0.05 is not read; write the value in mM, the unit of Na"},
                      SetTextCase{"unit_of_a_pure_number", "bio_petersen_estimate", "R", "5", "kg",
                                  "message: R: 'kg' is a unit, but R is a pure number: write it without a unit"},
                      SetTextCase{"figures_apart", "bio_michaelis_menten_time", "Km", "5", "6",
                                  "message: Km: '5 6' has a blank inside one number: write 56, or give one value"}));

// A switch accepts several words for its two values, so a clause can hold words for both; the
// result must not depend on which comes first.
TEST(ChoiceFromWords, TrueWinsWhereverItStands) {
    // Field 1 of this view is the switch. It is copied out, so it does not depend on how long the
    // view lives.
    auto rooted = page_view(Page::TreesSwitch).fields[1];
    // The word for false comes first here, so a reader that stopped at the first match would give
    // "false".
    EXPECT_EQ(choice_named(rooted, words("off or on")).value_or(""), "true");
    EXPECT_EQ(choice_named(rooted, words("no")).value_or(""), "false");
    // A word for neither value gives no choice at all rather than falling back to false.
    EXPECT_FALSE(choice_named(rooted, words("maybe")));
}

struct WholeWordsCase {
    const char* name;
    Page page;
    // A position among the view's fields, not a symbol: reordering the inputs of a page would
    // silently point its cases at another field.
    size_t input;
    const char* words;
    const char* choice;  // "" for none
};

// Calls the matcher on one field directly, so no verb, connector or input name is needed in the
// words.
class ChoiceWords : public ::testing::TestWithParam<WholeWordsCase> {};

TEST_P(ChoiceWords, MatchWholeWordsOnly) {
    const WholeWordsCase& c = GetParam();
    // No match is turned into "" to fit the expected column, so these cases cannot tell "none"
    // from a listed choice whose text is empty.
    EXPECT_EQ(choice_named(page_view(c.page).fields[c.input], words(c.words)).value_or(""), c.choice);
}

// A choice counts when it covers whole words: "e" is not found in "make sure you compute", nor "2"
// in "20", nor "rooted" in "rootedness" or "unrooted". It must also be complete, so "bias" does
// not stand for bias_corrected. A "not" or "never" before the choice cancels it, which keeps "not
// rooted" from being read as rooted; it does not select the opposite choice either.
INSTANTIATE_TEST_SUITE_P(
    ChoiceFromWords, ChoiceWords,
    ::testing::Values(WholeWordsCase{"letter_inside_a_word", Page::Shannon, 1, "make sure you compute", ""},
                      WholeWordsCase{"letter_as_a_word", Page::Shannon, 1, "use e please", "e"},
                      WholeWordsCase{"digit_inside_a_number", Page::Shannon, 1, "to 20", ""},
                      WholeWordsCase{"shorter_choice_inside_a_longer_word", Page::Trees, 1, "rootedness", ""},
                      WholeWordsCase{"longer_choice", Page::Trees, 1, "to unrooted", "unrooted"},
                      WholeWordsCase{"negated", Page::Trees, 1, "to not rooted", ""},
                      WholeWordsCase{"negated_longer", Page::Trees, 1, "never unrooted", ""},
                      WholeWordsCase{"two_words_for_one_choice", Page::Chao1, 1, "the bias corrected form",
                                     "bias_corrected"},
                      WholeWordsCase{"part_of_a_choice", Page::Chao1, 1, "bias", ""},
                      WholeWordsCase{"factor_word_listed", Page::NucleicAcidMass, 2, "to double", "double"}));

// Both sides are compared with blanks, dashes, underscores and case set aside, but the answer
// keeps the spelling of the list.
TEST(ChoiceFromWords, IgnoresBlanksDashesAndCase) {
    auto form = page_view(Page::Chao1).fields[1];
    EXPECT_EQ(choice_named(form, words("to Bias Corrected")).value_or(""), "bias_corrected");
    // A field made by hand, so that the list itself has capitals, a dash and an underscore in it.
    auto strands = field("strands", "single or double strands", "", "", "choice",
                         {"Double-Stranded", "single_stranded"});
    // The capitals and the dash must come back although the words had neither, since the listed
    // spelling is what gets set.
    EXPECT_EQ(choice_named(strands, words("double stranded")).value_or(""), "Double-Stranded");
    // The words may also run together: one typed word covers a choice listed in two parts.
    EXPECT_EQ(choice_named(strands, words("singlestranded")).value_or(""), "single_stranded");
    // Blanks, dashes and underscores go from the words as from the choice.
    EXPECT_EQ(choice_named(form, words("bias-corrected")).value_or(""), "bias_corrected");
    EXPECT_EQ(choice_named(form, words("to bias_corrected")).value_or(""), "bias_corrected");
    // The first input of this view takes a number and lists no choices, so there is nothing for
    // the words to match.
    EXPECT_FALSE(choice_named(progress_view().fields[0], words("classic")));
    // An empty entry in the list is the edge case: compared as plain text, an empty choice would
    // be found in whatever words are given.
    auto odd = field("k", "kind", "", "", "choice", {"", "x"});
    // Tests the optional itself. Going through value_or("") as above would hide a match of the
    // empty choice, because both would read as "".
    EXPECT_FALSE(choice_named(odd, words("y")));
}

}  // namespace
