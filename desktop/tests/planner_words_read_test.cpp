// Every word of a clause is read by the reader that plans it. Sentences that each reader plans today
// are given strays (a noun no reader knows, "not", "skip", another choice after "instead of", a
// trailing word) before, inside and after their words: each stray sentence plans nothing, or exactly
// what it planned without the stray when the stray is a filler. And the sentences in which a reader
// found one word it knew among others it did not read plan nothing they did not ask.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using tal::json::Value;

using talvio::planner_test::blank_words;
using talvio::planner_test::outcome;
using talvio::planner_test::page_state;

// Nothing planned: a refusal, or the sentence asked whole as a science question, which the question
// reader answers as written or refuses.
bool plans_nothing(const std::string& got, std::string_view sentence) {
    return got.starts_with("error: ") || got == "ask " + std::string(sentence);
}

// A sentence a reader plans today, the page it is planned on, what it plans, and another choice of
// the same kind for "instead of".
struct Planned {
    const char* name;
    const char* page;
    const char* sentence;
    const char* plan;  // a reply is given by its beginning, up to " say:"
    const char* other;
    bool value_last;  // it ends in a value typed as words, which takes in the words written after it
};

constexpr const char* gc = "bio_gc_content";
constexpr const char* mm_time = "bio_michaelis_menten_time";
constexpr const char* moran = "bio_moran_fixation";
constexpr const char* shannon = "bio_shannon_diversity";

const Planned planned_today[] = {
    {"home", "", "go home", "home", "start", false},
    {"navigation_hide", "", "hide the navigation", "nav hide", "menu", false},
    {"navigation_show", "", "show the sidebar", "nav show", "menu", false},
    {"navigation_toggle", "", "toggle the menu", "nav toggle", "sidebar", false},
    {"theme_light", "", "switch to light mode", "theme light", "dark mode", false},
    {"theme_dark", "", "dark mode", "theme dark", "light mode", false},
    {"theme_toggle", "", "toggle the theme", "theme toggle", "menu", false},
    {"version", "", "which version is this", " say:", "help", false},
    {"screenshot_region", gc, "take a screenshot of the figures", "screenshot screenshot-figures.png figures",
     "the answer", false},
    {"screenshot_file", "", "save a picture as shot.png", "screenshot shot.png", "other.png", false},
    {"copy", gc, "copy the answer", "copy answer", "a screenshot", false},
    {"compute", gc, "compute", "compute", "reset", false},
    {"reset", gc, "reset to the worked example", "reset", "compute", false},
    {"tab", gc, "show the inputs", "tab inputs", "the figures", false},
    {"choose", "search:genetics", "choose the second result", "choose 2", "the first", false},
    {"change_factor", moran, "double N", "set N 20", "triple", false},
    {"change_smaller", mm_time, "make Km smaller", "set Km 1", "Vmax", false},
    {"change_percent", mm_time, "increase Vmax by 10%", "set Vmax 1.1", "20%", false},
    {"set_text", gc, "set seq to GATTACA", "set seq GATTACA", "ATGC", true},
    {"set_choice_number", shannon, "set base to 2", "set base 2", "10", false},
    {"set_choice_words", "bio_chao1", "set form to bias corrected", "set form bias_corrected", "classic", false},
    {"set_list", shannon, "set counts to [5, 10, 20]", "set counts [5, 10, 20]", "[1, 2]", true},
    {"set_number", "bio_petersen_estimate", "set R to 10", "set R 10", "50", false},
    {"figure_enlarge", gc, "show me figure 2 bigger", "enlarge 2", "figure 3", false},
    {"figure_next", gc, "next figure", "next figure", "previous figure", false},
    {"scroll_down", gc, "scroll down", "scroll inputs 300", "up", false},
    {"scroll_region", gc, "scroll the inputs to the bottom", "scroll inputs bottom", "the answer", false},
    {"resize", "", "resize the window to 1600x1000", "resize 1600x1000", "800x600", false},
    {"wait", "", "wait 2 seconds", "wait 2000", "3 seconds", false},
    {"open", "", "open GC content", "open computational_biology/bio_gc_content", "Shannon diversity", false},
    {"state_question", mm_time, "what is Km", " say: Km (Michaelis constant (concentration)) is set to 2.", "Vmax",
     false},
};

// The sentence with the stray put before its word `at` (its end when `at` is the word count).
std::string with_stray(std::string_view sentence, size_t at, std::string_view stray) {
    std::vector<std::string> words = blank_words(sentence);
    words.insert(words.begin() + std::ptrdiff_t(at), std::string(stray));
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

bool same_plan(const std::string& got, const Planned& c) {
    const std::string plan = c.plan;
    return plan.ends_with(" say:") ? got.starts_with(plan) : got == plan;
}

class Strays : public ::testing::TestWithParam<Planned> {};

TEST_P(Strays, PlanNothingOrTheSamePlanForAFiller) {
    const Planned& c = GetParam();
    ASSERT_TRUE(same_plan(outcome(c.sentence, c.page), c)) << c.sentence << ": " << outcome(c.sentence, c.page);
    const size_t count = blank_words(c.sentence).size();
    const std::string instead = std::string("instead of ") + c.other;
    const std::string rather = std::string("rather than ") + c.other;
    for (size_t at : {size_t(0), size_t(1), count}) {
        const bool after = at == count;
        for (std::string_view stray : {std::string_view("zebra"), std::string_view("not"), std::string_view("skip"),
                                       std::string_view(instead), std::string_view(rather)}) {
            // A value typed as words is every word written after it ("set seq to ACGT TTGA").
            if (after && c.value_last && stray == "zebra") continue;
            const std::string sentence = with_stray(c.sentence, at, stray);
            const std::string got = outcome(sentence, c.page);
            EXPECT_TRUE(plans_nothing(got, sentence)) << sentence << ": " << got;
        }
        if (after && c.value_last) continue;
        // Fillers ask for nothing: the same plan, or a reader that takes its words exactly refuses it.
        for (std::string_view filler : {"the", "please"}) {
            const std::string sentence = with_stray(c.sentence, at, filler);
            const std::string got = outcome(sentence, c.page);
            EXPECT_TRUE(got.starts_with("error: ") || same_plan(got, c)) << sentence << ": " << got;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, Strays, ::testing::ValuesIn(planned_today),
                         [](const auto& info) { return std::string(info.param.name); });

// A sentence on a page, and what it plans: "refused" for any message, a text ending in "..." for its
// beginning.
struct SentenceCase {
    const char* name;
    const char* page;
    std::string sentence;
    const char* expected;
};

class Meant : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(Meant, PlansWhatWasMeantOrIsRefused) {
    const SentenceCase& c = GetParam();
    const std::string got = outcome(c.sentence, c.page);
    const std::string expected = c.expected;
    if (expected == "refused") EXPECT_TRUE(got.starts_with("error: ")) << c.sentence << ": " << got;
    else if (expected.ends_with("...")) EXPECT_TRUE(got.starts_with(expected.substr(0, expected.size() - 3))) << got;
    else EXPECT_EQ(got, expected) << c.sentence;
}

// Ways of saying "not" by their form, whatever apostrophe or mark they are written with, and the
// verbs that decline: none plans the request it declines.
INSTANTIATE_TEST_SUITE_P(
    Negations, Meant,
    ::testing::Values(
        SentenceCase{"neednt", "", "you needn't show the navigation", "refused"},
        SentenceCase{"isnt_after_the_request", "", "dark mode isn't wanted", "refused"},
        SentenceCase{"arent", "", "screenshots aren't needed", "refused"},
        SentenceCase{"havent", "", "I haven't asked for dark mode", "refused"},
        SentenceCase{"wasnt", "", "dark mode wasn't what I meant", "refused"},
        SentenceCase{"reversed_comma", "", "don\u201Bt show the navigation", "refused"},
        SentenceCase{"modifier_prime", "", "don\u02B9t show the navigation", "refused"},
        SentenceCase{"turned_comma", "", "don\u02BBt show the navigation", "refused"},
        SentenceCase{"reversed_comma_modifier", "", "don\u02BDt show the navigation", "refused"},
        SentenceCase{"armenian_apostrophe", "", "don\u055At show the navigation", "refused"},
        SentenceCase{"saltillo", "", "don\uA78Ct show the navigation", "refused"},
        SentenceCase{"geresh", "", "don\u05F3t show the navigation", "refused"},
        SentenceCase{"psili", "", "don\u1FBFt show the navigation", "refused"},
        SentenceCase{"zero_width_blank_in_no", "", "n\u200Bo dark mode", "refused"},
        SentenceCase{"right_to_left_mark_in_no", "", "n\u200Fo dark mode", "refused"},
        SentenceCase{"colon_after_dont", "", "don't: show the navigation", "refused"},
        SentenceCase{"colon_after_never", "", "never: show the navigation", "refused"},
        SentenceCase{"dots_after_no", "", "no... dark mode", "refused"},
        SentenceCase{"colon_after_not", "", "not: dark mode", "refused"},
        SentenceCase{"ellipsis_after_no", "", "no\u2026 dark mode", "refused"},
        SentenceCase{"nor", "", "nor dark mode", "refused"},
        SentenceCase{"neither", "", "neither the sidebar nor the menu", "refused"},
        SentenceCase{"skip", "", "skip the dark mode", "refused"},
        SentenceCase{"refrain", "", "refrain from switching to dark mode", "refused"},
        SentenceCase{"forget", "", "forget dark mode", "refused"},
        SentenceCase{"anything_but", "", "anything but dark mode", "refused"},
        SentenceCase{"get_rid_of", "", "get rid of dark mode", "refused"},
        SentenceCase{"stop_using", "", "stop using dark mode", "refused"},
        SentenceCase{"cancel", "", "cancel dark mode", "refused"},
        SentenceCase{"hold_off", "", "hold off on dark mode", "refused"},
        SentenceCase{"no_thanks_after_a_dash", "", "dark mode \u2014 no thanks", "refused"},
        SentenceCase{"nah_after_a_question", "", "dark mode? nah", "refused"},
        SentenceCase{"skip_the_screenshot", gc, "skip the screenshot", "refused"},
        SentenceCase{"stop_taking_screenshots", gc, "stop taking screenshots", "refused"},
        SentenceCase{"screenshots_no_thanks", gc, "screenshots? no thanks", "refused"},
        SentenceCase{"menu_no_thanks", "", "show the menu? no thanks", "refused"},
        SentenceCase{"navigation_no", "", "hide navigation? no", "refused"},
        SentenceCase{"skip_one_figure_show_another", gc, "skip figure 1 and show figure 2", "refused"},
        SentenceCase{"skip_after_a_request", gc, "compute and skip the screenshot", "refused"},
        SentenceCase{"never_forget_reads_as_no_negation", gc, "never forget to compute",
                     "error: Not understood: \"never forget to compute\"..."},
        SentenceCase{"hold_for_is_a_wait", "", "hold for 2 seconds", "wait 2000"},
        SentenceCase{"stop_inside_a_search", "", "search for stop codons", "search stop codons"}));

// Another choice named after "instead of", "rather than", "from", "anything but" or "except"; two
// requests in one clause; "on" and "off"; words after a value; a bracket left open.
INSTANTIATE_TEST_SUITE_P(
    OtherChoices, Meant,
    ::testing::Values(
        SentenceCase{"map_instead", "bio_map_distance", "set map to kosambi instead of haldane", "refused"},
        SentenceCase{"map_as_meant", "bio_map_distance", "set map to kosambi", "set map kosambi"},
        SentenceCase{"map_from_to", "bio_map_distance", "change the map from haldane to kosambi", "refused"},
        SentenceCase{"map_rather_than", "bio_recombination_fraction", "set map to haldane rather than kosambi",
                     "refused"},
        SentenceCase{"molecule_instead", "bio_nucleic_acid_mass", "use RNA instead of DNA", "refused"},
        SentenceCase{"molecule_rather_than", "bio_nucleic_acid_mass", "set molecule to RNA rather than DNA",
                     "refused"},
        SentenceCase{"molecule_as_meant", "bio_nucleic_acid_mass", "use RNA", "set molecule RNA"},
        SentenceCase{"enzyme_anything_except", "bio_restriction_sites", "set enzyme to anything except EcoRI",
                     "refused"},
        SentenceCase{"enzyme_anything_but", "bio_restriction_sites", "set enzyme to anything but EcoRI", "refused"},
        SentenceCase{"change_from_to", mm_time, "increase Km from 2 to 5", "refused"},
        SentenceCase{"change_by_instead", mm_time, "increase Vmax by 10% instead of 20%", "refused"},
        SentenceCase{"scroll_down_instead_of_up", gc, "scroll down instead of up", "refused"},
        SentenceCase{"scroll_answer_instead_of_inputs", gc, "scroll the answer instead of the inputs", "refused"},
        SentenceCase{"previous_instead_of_next", gc, "go to the previous figure instead of the next one", "refused"},
        SentenceCase{"copy_rather_than_screenshot", gc, "copy the answer rather than a screenshot", "refused"},
        SentenceCase{"dark_but_show_navigation", "", "switch to dark mode but show the navigation", "refused"},
        SentenceCase{"navigation_but_dark", "", "show the navigation but switch to dark mode", "refused"},
        SentenceCase{"dark_though_show_navigation", "", "switch to dark mode though show the navigation",
                     "refused"},
        SentenceCase{"open_bracket", shannon, "set counts to [5, 10, 20, go home, dark mode", "refused"},
        SentenceCase{"open_bracket_alone", shannon, "set counts to [5, 10, 20", "refused"},
        SentenceCase{"switch_off_the_sidebar", "", "switch off the sidebar", "nav hide"},
        SentenceCase{"switch_the_sidebar_on", "", "switch the sidebar on", "nav show"},
        SentenceCase{"leave_it_in_dark_mode", "", "leave it in dark mode", "refused"},
        SentenceCase{"turn_on_dark_mode", "", "turn on dark mode", "theme dark"},
        SentenceCase{"turn_dark_mode_off", "", "turn dark mode off", "theme light"},
        SentenceCase{"five_less", "bio_hardy_weinberg_test", "set n_aa to 5 less", "refused"},
        SentenceCase{"five_more", "bio_hardy_weinberg_test", "set n_aa to 5 more", "refused"},
        SentenceCase{"text_then_now", gc, "set seq to GATTACA now", "set seq GATTACA"},
        SentenceCase{"text_instead_of_another", gc, "set seq to ATGC instead of GATTACA", "refused"},
        SentenceCase{"text_then_instead", gc, "set seq to ATGC instead", "set seq ATGC"},
        SentenceCase{"name_then_connector_for", "bio_chemostat_steady_state", "set D to 5 for mu_max",
                     "error: \"set D to 5 for mu_max\" names two inputs, D and mu_max: say which one to set"},
        SentenceCase{"stray_before_the_for_value", "bio_chemostat_steady_state", "use zebra 5 for mu_max",
                     "refused"},
        SentenceCase{"state_question_with_a_stray", mm_time, "what is Km zebra", "ask what is Km zebra"},
        SentenceCase{"open_with_a_stray", "", "open GC content zebra", "refused"},
        SentenceCase{"figure_with_a_stray", gc, "show me figure 2 zebra bigger", "refused"},
        SentenceCase{"screenshot_with_a_stray", gc, "take a screenshot of the figures zebra", "refused"}));

// Words that each reader reads as its own, so the sentences that name them plan as they did.
INSTANTIATE_TEST_SUITE_P(
    OwnWords, Meant,
    ::testing::Values(SentenceCase{"theme_of_it", "", "make it dark", "theme dark"},
                      SentenceCase{"theme_of_the_figures", "", "make the figure dark", "theme dark"},
                      SentenceCase{"bring_up_the_menu", "", "bring up the menu", "nav show"},
                      SentenceCase{"choose_from_the_list", "search:genetics", "choose the second result from the list",
                                   "choose 2"},
                      SentenceCase{"version_running", "", "what version is running", " say: This is TALVIO ..."},
                      SentenceCase{"scroll_a_bit", gc, "scroll down a bit", "scroll inputs 300"},
                      SentenceCase{"scroll_all_the_way_is_not_one_step", gc, "scroll all the way down", "refused"},
                      SentenceCase{"set_for_names_two_inputs", "bio_petersen_estimate", "set R to 5 for M",
                                   "error: \"set R to 5 for M\" names two inputs, R and M: say which one to set"},
                      SentenceCase{"closing_words_after_a_number", mm_time, "set Km to 5 now please", "set Km 5"},
                      // A clause of the program's own words alone closes the clause before it: it
                      // never turns a set into a question, nor makes the sentence not understood.
                      SentenceCase{"closing_clause_after_a_list", shannon, "counts = [12, 7, 3, 1], cheers mate!",
                                   "set counts [12, 7, 3, 1]"},
                      SentenceCase{"closing_clause_after_a_matrix", "bio_upgma",
                                   "D = [[0, 3, 5], [3, 0, 5], [5, 5, 0]], right away!",
                                   "set D [[0, 3, 5], [3, 0, 5], [5, 5, 0]]"},
                      SentenceCase{"closing_clause_after_a_number", mm_time, "set X to 0.25, cheers mate!",
                                   "set X 0.25"},
                      SentenceCase{"closing_clause_after_a_sequence", gc, "set seq to GATTACA, many thanks!",
                                   "set seq GATTACA"},
                      SentenceCase{"closing_clause_after_a_semicolon", gc, "set seq to GATTACA; right away",
                                   "set seq GATTACA"},
                      SentenceCase{"closing_clause_after_a_request", gc, "go home, cheers", "home"},
                      SentenceCase{"closing_clause_between_requests", gc, "set seq to GATTACA, ok, compute",
                                   "set seq GATTACA | compute"},
                      // After a comma the word closes the clause even where the value might
                      // hold it (no sequence holds a comma); without one it reads two ways.
                      SentenceCase{"closing_clause_after_any_letters", "bio_edit_distance",
                                   "set seq1 to KITTEN, cheers", "set seq1 KITTEN"},
                      SentenceCase{"closing_words_after_any_letters", "bio_edit_distance",
                                   "set seq1 to KITTEN cheers", "refused"},
                      // A choice holds no word of a sentence, in any case: one outcome at every door.
                      SentenceCase{"sign_off_in_capitals_after_a_choice", "bio_map_distance", "map = kosambi MATE",
                                   "set map kosambi"},
                      SentenceCase{"open_with_interface_nouns", "", "open the gc content tool please",
                                   "open computational_biology/bio_gc_content"}));

}  // namespace
