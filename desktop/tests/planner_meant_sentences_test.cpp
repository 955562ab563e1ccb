// Sentences a teacher types while preparing a lesson, each planned on a page of this program as it
// was meant: figure phrases before an input's meaning, an input named by its meaning's phrase,
// words without meaning in every kind of clause, a thanks after a mark, and waits in minutes.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <string>

#include "case_names.hpp"
#include "intent/help.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::outcome;

// Rows on this page hold sentences that need no input of a page already open: searches, waits,
// opening a page, asking for the version. "next one" is refused here because no figure is on
// screen, which shows that the figure phrase is still recognised as one and not answered with the
// help text.
constexpr const char* home = "";
// This page shows five figures, so "the ninth one" is refused with the count while "the second
// one" becomes "enlarge 2". Because the words of S's meaning overlap the figure phrases, a planner
// that tried input names first could take "next one" for S; the rows on this page pin the order.
constexpr const char* leslie = "bio_leslie_projection";              // S's meaning holds "next" and "one"
// The symbol of one input is also a word in the meaning of the other. "set map to kosambi" must
// reach the choice, while "set the map distance to 50" must reach d_cM, so the longer phrase has
// to win over the bare symbol inside it.
constexpr const char* recombination = "bio_recombination_fraction";  // d_cM "map distance ...", map a choice
// The three symbols, and the meanings behind them, differ in letter case alone. Folding a sentence
// to lower case before naming would make "aa", "Aa" and "AA" the same word and lose the one thing
// that tells these inputs apart.
constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";    // n_AA, n_Aa, n_aa
constexpr const char* kinetics = "bio_michaelis_menten_time";        // S0 10, Vmax 1, Km 2, X 0.5

// One row of a table: a sentence, the page it is typed on and the outcome expected. Rows are
// filled by position and the four members share one type, so two swapped strings still compile and
// show up as a failing case at best. The instantiations pass no name generator, so googletest
// numbers the cases by their place in the table; a row inserted in the middle shifts the numbers
// after it.
struct Meant {
    // A label for the person reading a result; the test body does not use it. Some labels differ
    // in case alone, such as "aa_in_its_case" and "AA_in_its_case", so they should not be compared
    // without case.
    const char* name;
    // Stands before the sentence here but is the second argument of outcome(). Both are strings,
    // so the compiler would not notice them exchanged.
    const char* page;
    const char* sentence;
    // The plan as planner_reports.hpp writes it, or "error: " and the message; "{help}" stands for
    // the help text.
    const char* planned;
};

// Puts the real help text into an expected outcome, so a change in the wording of the help does
// not touch the tables. The text is taken by value, which lets the function edit its own copy of
// the row's literal. The first marker alone is replaced, and text without a marker comes back as
// it was, so the test can pass all its rows through here.
std::string with_help(std::string text) {
    // The check against npos comes first because replace() throws std::out_of_range for a position
    // past the end, and most expected plans hold no marker. The 6 below is the length of "{help}"
    // and has to change together with the marker.
    if (const size_t at = text.find("{help}"); at != std::string::npos)
        text.replace(at, 6, talvio::intent::help_text());
    return text;
}

// An empty fixture that carries the row type. The tables of Meant rows are instantiations of it
// under different prefixes, so one test body serves them all; a new table needs a prefix of its
// own, because the prefix is what separates its cases from those of the other tables.
class MeantSentence : public ::testing::TestWithParam<Meant> {};

// Compares the whole outcome as text, so the order of the steps, the " | " between them and the
// way a number is written all count. For example, "set the number marked and released to 100 and
// compute" must give "set M 100 | compute": a missing step, an extra one or "100.0" would fail the
// row.
TEST_P(MeantSentence, PlansWhatWasMeant) {
    const Meant& row = GetParam();
    // The marker is expanded on the expected side alone, so what the planner returned is compared
    // untouched. The sentence is added to the failure message because the two plans by themselves
    // do not say what was typed.
    EXPECT_EQ(outcome(row.sentence, row.page), with_help(row.planned)) << row.sentence;
}

// After a plot has been named, "one" stands for a plot: "then the second one" is "enlarge 2". A
// clause that cannot be planned refuses the whole sentence, so "show the first plot, then the
// ninth one" expects the error alone and no "enlarge 1" before it. The last two rows guard the
// other side: giving figure phrases precedence must not stop S from being named.
INSTANTIATE_TEST_SUITE_P(
    FigurePhrases, MeantSentence,
    ::testing::Values(
        Meant{"next_one", leslie, "next one", "next figure"},
        Meant{"the_next_one", leslie, "the next one", "next figure"},
        Meant{"the_next_one_please", leslie, "the next one please", "next figure"},
        Meant{"previous_one", leslie, "previous one", "previous figure"},
        Meant{"the_following_one_now", leslie, "the following one now", "next figure"},
        Meant{"a_plot_then_the_next_one", leslie, "show the second plot, then the next one", "enlarge 2 | next figure"},
        Meant{"a_plot_then_the_second_one", leslie, "show the first plot, then the second one",
              "enlarge 1 | enlarge 2"},
        Meant{"a_plot_then_one_too_many", leslie, "show the first plot, then the ninth one",
              "error: there are 5 figures, not 9"},
        Meant{"next_one_on_a_page_without_figures", home, "next one", "error: there is no figure on screen"},
        // S is still named by its symbol, and by its meaning's own phrase.
        Meant{"s_by_symbol", leslie, "set S to [0.4, 0.7]", "set S [0.4, 0.7]"},
        Meant{"s_by_meaning", leslie, "set the survival to [0.4, 0.7]", "set S [0.4, 0.7]"}));

// The rows fall into three outcomes. A phrase that fits one input sets it, and a unit after the
// value is dropped: "50 cM" becomes 50. A phrase that fits none, such as "dilution" without "rate"
// or "map zebra", gets the general refusal with the help. One that fits several gets a message
// listing them, as "rate" does for mu_max and D. In the last row "AA" and "aa" contradict each
// other, so the case decides nothing and all three inputs are listed.
INSTANTIATE_TEST_SUITE_P(
    NamedByMeaning, MeantSentence,
    ::testing::Values(
        Meant{"map_distance", recombination, "set the map distance to 50", "set d_cM 50"},
        Meant{"map_distance_in_cm", recombination, "set the map distance to 50 cM", "set d_cM 50"},
        Meant{"map_distance_with_a_verb_of_change", recombination, "change the map distance to 20", "set d_cM 20"},
        Meant{"map_by_symbol", recombination, "set map to kosambi", "set map kosambi"},
        Meant{"map_function_by_meaning", recombination, "set the map function to kosambi", "set map kosambi"},
        Meant{"distance_heads_its_meaning", recombination, "set the distance to 50", "set d_cM 50"},
        // One word the meaning merely holds names no input; one that several hold says which.
        Meant{"next_of_survival", leslie, "set the next to [0.4, 0.7]",
              "error: Not understood: \"set the next to [0.4, 0.7]\". {help}"},
        Meant{"conversion_shares_only_a_stem", kinetics, "set the conversion to 25%",
              "error: Not understood: \"set the conversion to 25%\". {help}"},
        Meant{"qualifier_of_a_rate", "bio_chemostat_steady_state", "double the dilution",
              "error: Not understood: \"double the dilution\". {help}"},
        Meant{"rate_of_two", "bio_chemostat_steady_state", "set the rate to 0.3",
              "error: \"rate\" fits more than one input: mu_max (maximum specific growth rate (1/time)), D (dilution "
              "rate (1/time, same unit as mu_max)); name it by its symbol"},
        Meant{"map_with_a_stray_word", recombination, "set the map zebra to 50",
              "error: Not understood: \"set the map zebra to 50\". {help}"},
        Meant{"aa_in_its_case", hardy_weinberg, "change the number of aa individuals to 200", "set n_aa 200"},
        Meant{"AA_in_its_case", hardy_weinberg, "change the number of AA individuals to 200", "set n_AA 200"},
        Meant{"Aa_in_its_case", hardy_weinberg, "set the number of Aa individuals to 30", "set n_Aa 30"},
        Meant{"no_case_to_tell", hardy_weinberg, "change the number of individuals to 200",
              "error: \"number of individuals\" fits more than one input: n_AA (number of AA individuals), n_Aa "
              "(number of Aa individuals), n_aa (number of aa individuals); name it by its symbol"},
        Meant{"two_cases_tell_none", hardy_weinberg, "change the number of AA aa individuals to 200",
              "error: \"number of AA aa individuals\" fits more than one input: n_AA (number of AA individuals), n_Aa "
              "(number of Aa individuals), n_aa (number of aa individuals); name it by its symbol"}));

// "and" in M's meaning is also the word that separates clauses. "set M to 50 and R to 5" has to
// split into two steps, while "number marked and released" has to stay in one piece, even when a
// second "and" follows it. Cut short to "number marked", the phrase also fits R, whose meaning
// speaks of marked animals, so the planner asks for the symbol.
constexpr const char* petersen = "bio_petersen_estimate";  // M "number marked and released"
// "of" in p0's meaning is also a word that carries a value. "the initial frequency of 0.5" sets
// 0.5, yet in "the initial frequency of A" the letter belongs to the name, so the sentence has no
// value and is refused instead of setting p0 to "A". The allele keeps its case too: "of a" does
// not name p0.
constexpr const char* haploid = "bio_haploid_selection";   // p0 "initial frequency of A"

// An input's whole meaning names it, though it holds a joiner ("and"), a carrier ("of") or an
// allele's one letter; part of it, or another allele, names nothing new.
INSTANTIATE_TEST_SUITE_P(
    WholeMeaning, MeantSentence,
    ::testing::Values(
        Meant{"meaning_holds_and", petersen, "set the number marked and released to 100", "set M 100"},
        Meant{"meaning_holds_and_then_compute", petersen, "set the number marked and released to 100 and compute",
              "set M 100 | compute"},
        Meant{"meaning_holds_and_then_another_input", petersen,
              "set the number marked and released to 100 and R to 5", "set M 100 | set R 5"},
        Meant{"open_then_meaning_holds_and", home,
              "open the Petersen estimate and set the number marked and released to 100",
              "open computational_biology/bio_petersen_estimate | set M 100"},
        Meant{"two_symbols_stay_two_clauses", petersen, "set M to 50 and R to 5", "set M 50 | set R 5"},
        Meant{"part_of_the_meaning_fits_two", petersen, "set the number marked to 100",
              "error: \"number marked\" fits more than one input: M (number marked and released), R (number of "
              "marked animals recaptured); name it by its symbol"},
        Meant{"and_before_another_symbol_joins_nothing", petersen, "set the number marked and R to 5",
              "error: Not understood: \"set the number marked and R to 5\". {help}"},
        Meant{"meaning_holds_of_and_an_allele", haploid, "set the initial frequency of A to 0.5", "set p0 0.5"},
        Meant{"meaning_without_its_allele", haploid, "set the initial frequency to 0.5", "set p0 0.5"},
        Meant{"of_still_carries_a_value", haploid, "set the initial frequency of 0.5", "set p0 0.5"},
        Meant{"the_other_allele", haploid, "set the initial frequency of a to 0.5",
              "error: Not understood: \"set the initial frequency of a to 0.5\". {help}"},
        Meant{"an_allele_the_page_lacks", haploid, "set the initial frequency of B to 0.5",
              "error: Not understood: \"set the initial frequency of B to 0.5\". {help}"},
        Meant{"the_allele_is_no_value", haploid, "set the initial frequency of A",
              "error: Not understood: \"set the initial frequency of A\". {help}"}));

// In a search, filler is cut at the edges of the query and kept inside it: "search for the rate of
// a reaction now" loses "the" and "now" but keeps "of a". Cutting such words everywhere would
// change what is searched for. The last two rows check that the same "now" does not disturb a
// figure or a wait, which is planned in milliseconds: 2 seconds are 2000.
INSTANTIATE_TEST_SUITE_P(
    WordsWithoutMeaning, MeantSentence,
    ::testing::Values(Meant{"search_now", home, "search for diversity now", "search diversity"},
                      Meant{"search_just_now", home, "search for genetic drift just now", "search genetic drift"},
                      Meant{"search_the_now", home, "search for the diversity now please", "search diversity"},
                      Meant{"search_keeps_inner_words", home, "search for the rate of a reaction now",
                            "search rate of a reaction"},
                      Meant{"figure_now", leslie, "show the second plot now", "enlarge 2"},
                      Meant{"wait_now", home, "wait 2 seconds now", "wait 2000"}));

// Waits are planned in milliseconds, so 2 minutes are 2 * 60 * 1000 = 120000 and 1.5 minutes are
// 90000. The upper limit is inclusive: 10 minutes pass as 600000 and 11 are refused. A negative
// wait gets a message about the lower limit, which shows that its number and unit were read,
// whereas "hours" is not a known unit and ends in the general refusal.
INSTANTIATE_TEST_SUITE_P(
    Minutes, MeantSentence,
    ::testing::Values(Meant{"two_minutes", home, "wait 2 minutes", "wait 120000"},
                      Meant{"two_min", home, "wait 2 min", "wait 120000"},
                      Meant{"one_minute", home, "wait one minute", "wait 60000"},
                      Meant{"half_a_minute", home, "wait half a minute", "wait 30000"},
                      Meant{"ten_minutes", home, "wait 10 minutes", "wait 600000"},
                      Meant{"pause_for_minutes", home, "pause for 1.5 minutes", "wait 90000"},
                      Meant{"eleven_minutes", home, "wait 11 minutes", "error: a wait is at most 10 minutes"},
                      Meant{"minus_a_minute", home, "wait -1 minutes", "error: a wait is at least 0 seconds"},
                      Meant{"hours_stay_unread", home, "wait 2 hours",
                            "error: Not understood: \"wait 2 hours\". {help}"}));

// Supplies a list and a choice to the tables below. A list goes into the plan with the separators
// that were typed, so "14;9;5;2" keeps its semicolons. "14;;9;5;2" is refused because dropping the
// empty item would move 9, 5 and 2 each one place forward, against the wrong entries.
constexpr const char* shannon = "bio_shannon_diversity";  // counts 10, 10, 10, 10 and base a choice
// Its input seq takes text, for the row "make seq ATGC". "make" can start a set or a relative
// change ("make Km bigger"), so it is tried with a text, a choice, a list and a number as the
// value.
constexpr const char* gc = "bio_gc_content";

// A value's text goes whole to the engine's one reader, and only the carriers of its one table stand
// between a name and its value: any other mark is refused as typed.
INSTANTIATE_TEST_SUITE_P(
    OneWayIn, MeantSentence,
    ::testing::Values(
        Meant{"colon_carries", kinetics, "set Km: 3", "set Km 3"},
        Meant{"colon_without_verb", kinetics, "Km: 3", "set Km 3"},
        Meant{
            "colon_equals_refused", kinetics, "set Km := 3",
            "error: ':=' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "arrow_refused", kinetics, "set Km -> 3",
            "error: '->' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"approximately_equal_refused", kinetics, "Km \u2252 2",
              "error: '\u2252' between Km and 2 is not read: write the value of Km itself, with only "
              "\"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"double_equals_refused", kinetics, "set Km == 3",
              "error: '==' between Km and 3 is not read: write the value of Km itself, with only "
              "\"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"empty_item_left_to_the_reader", shannon, "set counts to 14;;9;5;2",
              "error: counts: '14;;9;5;2' has an empty item: a missing value cannot be left out, as every later value "
              "would move; write the number that stands there, or remove the extra separator"},
        Meant{"items_after_semicolons", shannon, "set counts to 14;9;5;2", "set counts 14;9;5;2"},
        Meant{"make_a_text", gc, "make seq ATGC", "set seq ATGC"},
        Meant{"make_a_choice", recombination, "make map kosambi", "set map kosambi"},
        Meant{"make_a_list", shannon, "make counts [1, 2, 3]", "set counts [1, 2, 3]"},
        Meant{"make_a_number", kinetics, "make Km 3", "set Km 3"},
        Meant{"make_by_meaning", recombination, "make the map distance 20", "set d_cM 20"},
        Meant{
            "soft_hyphen_is_the_readers", kinetics, "set Km to 1\u00ad20",
            "error: Km: '1\u00ad20' has an invisible character (a soft hyphen) inside it: write the value without it"},
        Meant{"zero_width_space_is_the_readers", kinetics, "set Km to 1\u200b20",
              "error: Km: '1\u200b20' has an invisible character (a zero-width space) inside it: write the value "
              "without it"},
        Meant{"invisible_outside_a_value_passes", kinetics, "set K\u200bm to 120", "set Km 120"}));

// Every wording of a set hands the same span to the reader: after the connector, between the verb and
// "for", after the name of "make". A mark where the value begins is the one the reader quotes; a
// comparison between a name and a number with no carrier compares ("Km > 5").
INSTANTIATE_TEST_SUITE_P(
    EveryWording, MeantSentence,
    ::testing::Values(
        Meant{"for_form_reads_a_number", kinetics, "use 3 for Km", "set Km 3"},
        Meant{"for_form_words_to_the_reader", kinetics, "use abc for Km",
              "error: Km: 'abc' is not a number; write only the value of Km (Michaelis constant (concentration))"},
        Meant{
            "for_form_carrier_then_estimate", kinetics, "use at around 2 for Km",
            "error: 'at around' between Km and 2 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "for_form_colon_equals", kinetics, "use := 3 for Km",
            "error: ':=' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "for_form_comparison_begins_the_value", kinetics, "use > 5 for Km",
            "error: '>' between Km and 5 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "for_form_invisible_after_a_choice", shannon, "use 2\u00ad for base",
            "error: base: '2\u00ad' has an invisible character (a soft hyphen) inside it: write the value without it"},
        Meant{
            "make_an_arrow", kinetics, "make Km -> 3",
            "error: '->' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"make_words_to_the_reader", kinetics, "make Km abc",
              "error: Km: 'abc' is not a number; write only the value of Km (Michaelis constant (concentration))"},
        Meant{"make_a_range", kinetics, "make Km 3 to 20",
              "error: Km: 'to 20' after 3 is not read; one value is needed for Km"},
        Meant{"make_a_change_stays_a_change", kinetics, "make Km bigger", "set Km 4"},
        Meant{
            "make_a_comparison_compares", kinetics, "make Km > 5",
            "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value itself"},
        Meant{
            "make_a_choice_after_a_mark", recombination, "make map := kosambi",
            "error: ':=' between map and kosambi is not read: write the value of map itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"make_names_by_the_symbol_alone", "bio_faith_pd", "make taxa A C", "set taxa A C"},
        Meant{"number_after_a_symbol_begins_the_value", kinetics, "set Km 3 to 20",
              "error: Km: 'to 20' after 3 is not read; one value is needed for Km"},
        Meant{
            "equals_then_a_glued_mark", kinetics, "Km = =~ 3",
            "error: '=~' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "equals_then_a_carrier_and_an_estimate", kinetics, "Km = at around 3",
            "error: 'at around' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{
            "colon_then_a_mark", kinetics, "set Km: \u2252 2",
            "error: '\u2252' between Km and 2 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
        Meant{"invisible_after_the_last_value", kinetics, "set Km to 3\u200b",
              "error: Km: '3\u200b' has an invisible character (a zero-width space) inside it: write the value without "
              "it"},
        Meant{"input_named_a", "bio_species_area", "A = [1, 10, 100, 1000]", "set A [1, 10, 100, 1000]"},
        // The note goes to the reader whole, and the capability's own check of the tree refuses it
        // when the page computes (the table of refusals when computing).
        Meant{"note_after_a_tree_goes_to_the_reader", "bio_robinson_foulds",
              "set tree1 to ((A,B),(C,D),(E,F)); // best tree", "set tree1 ((A,B),(C,D),(E,F)); // best tree"}));

// A percentage: the proposal carries the user's own number and plans what was meant; a share after
// "to" plans it outright.
INSTANTIATE_TEST_SUITE_P(
    Percentages, MeantSentence,
    ::testing::Values(
        Meant{"km_to_250_percent", kinetics, "set Km to 250%",
              "error: Km: '250%' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write "
              "its value without '%' (say \"multiply Km by 2.5\")"},
        Meant{"its_proposal", kinetics, "multiply Km by 2.5", "set Km 5"},
        Meant{"km_to_12_5_percent", kinetics, "use 12.5% for Km",
              "error: Km: '12.5%' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write "
              "its value without '%' (say \"multiply Km by 0.125\")"},
        Meant{"lower_to_80_percent", kinetics, "lower Vmax to 80%", "set Vmax 0.8"},
        Meant{"increase_to_110_percent", kinetics, "increase Vmax to 110%", "set Vmax 1.1"},
        Meant{"fraction_is_a_value", kinetics, "set X to 50%", "set X 0.5"},
        Meant{"share_of_a_fraction_may_be_either", kinetics, "lower X to 50%",
              "error: \"to 50%\" may be the value of X or 50% of its value now: write the value you want itself"}));

// A thanks at the end, with a mark before or after it, asks nothing: the sentence plans as it does
// without the thanks.
struct SameAs {
    // A label like the one in Meant; the test body does not read it.
    const char* name;
    // Both sentences of a row are planned on this one page, so a difference between the outcomes
    // can come from the wording alone.
    const char* page;
    // The wording under test, with its thanks, politeness, capitals or closing mark.
    const char* sentence;
    // The same request without the additions. Its outcome is computed and not written down, so a
    // row proves that two wordings agree, not that the shared plan is right. That second part
    // rests on the Meant tables, where several of these plain sentences stand with their plans,
    // such as "search for diversity now" and "wait 2 minutes".
    const char* plain;
};

// A fixture apart from MeantSentence because its rows have another type. Its instantiated cases
// run under a prefix, as in "Thanks/PlainWithoutThanks", so the ordinary TEST of the same name at
// the end forms a suite of its own and does not clash with them.
class PlainWithoutThanks : public ::testing::TestWithParam<SameAs> {};

TEST_P(PlainWithoutThanks, PlansAsThePlainSentence) {
    const SameAs& row = GetParam();
    // Planned first and kept, since the check below must pass before the comparison says anything
    // about a command.
    const std::string plain = outcome(row.plain, row.page);
    // The plain sentence has to be something the planner handles itself. Were it passed on as a
    // question, the row would no longer test a command, so ASSERT ends the case here instead of
    // going on to compare. An outcome starting with "error: " does get through: both wordings must
    // then be refused with the same message.
    ASSERT_FALSE(plain.starts_with("ask ")) << plain;
    EXPECT_EQ(outcome(row.sentence, row.page), plain) << row.sentence;
}

// The thanks stands before the closing mark in some rows and after it in others, and the mark may
// be a question mark. "can you copy the answer, thanks?" must still be a command, so neither the
// "?" nor the "can you" may turn it into a question. The last row puts "please" in the place of
// the thanks.
INSTANTIATE_TEST_SUITE_P(
    Thanks, PlainWithoutThanks,
    ::testing::Values(SameAs{"comma_thanks_question", kinetics, "can you copy the answer, thanks?", "copy the answer"},
                      SameAs{"question_then_thanks", kinetics, "copy the answer? thanks", "copy the answer"},
                      SameAs{"bang_then_thanks", kinetics, "copy the answer! thanks", "copy the answer"},
                      SameAs{"comma_thank_you_bang", kinetics, "copy the answer, thank you!", "copy the answer"},
                      SameAs{"version_thanks_question", home, "which version is this, thanks?",
                             "which version is this"},
                      SameAs{"please_question", home, "go home, please?", "go home"}));

// Has Km, Vmax and the one-letter input t. Since SameAs rows compare two outcomes on the same
// page, its starting values need not be known here. "please use 5 for t." checks that the closing
// full stop does not stick to the symbol, where "t." would name no input.
constexpr const char* progress = "bio_michaelis_menten_progress";

// The sentences above with two words changed as people type them: politeness before or after,
// "please" after the verb, capitals, a closing mark, "per cent". Each plans as its plain sentence.
INSTANTIATE_TEST_SUITE_P(
    StrayWordings, PlainWithoutThanks,
    ::testing::Values(
        SameAs{"please_after_search", home, "search please for diversity now", "search for diversity now"},
        SameAs{"please_after_search_capitalised", home, "Search please for diversity now.", "search for diversity now"},
        SameAs{"please_inside_the_query", home, "search for please diversity!", "search for diversity"},
        SameAs{"please_comma_search", home, "please, search for diversity now!", "search for diversity now"},
        SameAs{"could_you_set_please", recombination, "could you set the map distance to 50 cM, please",
               "set the map distance to 50 cM"},
        SameAs{"kindly_change_bang", hardy_weinberg, "kindly change the number of aa individuals to 200!",
               "change the number of aa individuals to 200"},
        SameAs{"next_one_bang", leslie, "Next one!", "next one"},
        SameAs{"the_next_one_comma_please", leslie, "the next one, please", "next one"},
        SameAs{"figure_then_next_politely", leslie, "please, show the second plot, then the next one.",
               "show the second plot, then the next one"},
        SameAs{"wait_capitals_thank_you", home, "WAIT 2 minutes, thank you", "wait 2 minutes"},
        SameAs{"lower_to_a_share_politely", progress, "Please lower Vmax to 80%.", "lower Vmax to 80%"},
        SameAs{"per_cent_politely", progress, "please set Km to 250 per cent", "set Km to 250 per cent"},
        SameAs{"coefficient_bang", haploid, "Set the selection coefficient to 10%!",
               "set the selection coefficient to 10%"},
        SameAs{"use_for_period", progress, "please use 5 for t.", "use 5 for t"},
        SameAs{"choice_comma_please", recombination, "Set map to kosambi, please", "set map to kosambi"}));

// A question stays a question when its thanks goes.
TEST(PlainWithoutThanks, AQuestionStaysAsked) {
    // The expected outcome is written out because the parameterised test rejects a plain sentence
    // that is asked. The question is passed on as typed, thanks included, so it would not equal
    // the outcome of the same question without it.
    EXPECT_EQ(outcome("what is the gc content of ATGC, thanks?", home), "ask what is the gc content of ATGC, thanks?");
    // Here the thanks follows the question mark and leaves no trace: both sentences must give the
    // identical outcome, unlike the line above, where a thanks before the mark stays in the text
    // that is asked.
    EXPECT_EQ(outcome("is Km 2? thanks", kinetics), outcome("is Km 2?", kinetics));
}

}  // namespace
