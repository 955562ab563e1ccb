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

constexpr const char* home = "";
constexpr const char* leslie = "bio_leslie_projection";              // S's meaning holds "next" and "one"
constexpr const char* recombination = "bio_recombination_fraction";  // d_cM "map distance ...", map a choice
constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";    // n_AA, n_Aa, n_aa
constexpr const char* kinetics = "bio_michaelis_menten_time";        // S0 10, Vmax 1, Km 2, X 0.5

struct Meant {
    const char* name;
    const char* page;
    const char* sentence;
    // The plan as planner_reports.hpp writes it, or "error: " and the message; "{help}" stands for
    // the help text.
    const char* planned;
};

std::string with_help(std::string text) {
    if (const size_t at = text.find("{help}"); at != std::string::npos)
        text.replace(at, 6, talvio::intent::help_text());
    return text;
}

class MeantSentence : public ::testing::TestWithParam<Meant> {};

TEST_P(MeantSentence, PlansWhatWasMeant) {
    const Meant& row = GetParam();
    EXPECT_EQ(outcome(row.sentence, row.page), with_help(row.planned)) << row.sentence;
}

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

INSTANTIATE_TEST_SUITE_P(
    NamedByMeaning, MeantSentence,
    ::testing::Values(
        Meant{"map_distance", recombination, "set the map distance to 50", "set d_cM 50"},
        Meant{"map_distance_in_cm", recombination, "set the map distance to 50 cM", "set d_cM 50"},
        Meant{"map_distance_with_a_verb_of_change", recombination, "change the map distance to 20", "set d_cM 20"},
        Meant{"map_by_symbol", recombination, "set map to kosambi", "set map kosambi"},
        Meant{"map_function_by_meaning", recombination, "set the map function to kosambi", "set map kosambi"},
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

INSTANTIATE_TEST_SUITE_P(
    WordsWithoutMeaning, MeantSentence,
    ::testing::Values(Meant{"search_now", home, "search for diversity now", "search diversity"},
                      Meant{"search_just_now", home, "search for genetic drift just now", "search genetic drift"},
                      Meant{"search_the_now", home, "search for the diversity now please", "search diversity"},
                      Meant{"search_keeps_inner_words", home, "search for the rate of a reaction now",
                            "search rate of a reaction"},
                      Meant{"figure_now", leslie, "show the second plot now", "enlarge 2"},
                      Meant{"wait_now", home, "wait 2 seconds now", "wait 2000"}));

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

// A thanks at the end, with a mark before or after it, asks nothing: the sentence plans as it does
// without the thanks.
struct SameAs {
    const char* name;
    const char* page;
    const char* sentence;
    const char* plain;
};

class PlainWithoutThanks : public ::testing::TestWithParam<SameAs> {};

TEST_P(PlainWithoutThanks, PlansAsThePlainSentence) {
    const SameAs& row = GetParam();
    const std::string plain = outcome(row.plain, row.page);
    ASSERT_FALSE(plain.starts_with("ask ")) << plain;
    EXPECT_EQ(outcome(row.sentence, row.page), plain) << row.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Thanks, PlainWithoutThanks,
    ::testing::Values(SameAs{"comma_thanks_question", kinetics, "can you copy the answer, thanks?", "copy the answer"},
                      SameAs{"question_then_thanks", kinetics, "copy the answer? thanks", "copy the answer"},
                      SameAs{"bang_then_thanks", kinetics, "copy the answer! thanks", "copy the answer"},
                      SameAs{"comma_thank_you_bang", kinetics, "copy the answer, thank you!", "copy the answer"},
                      SameAs{"version_thanks_question", home, "which version is this, thanks?",
                             "which version is this"},
                      SameAs{"please_question", home, "go home, please?", "go home"}));

// A question stays a question when its thanks goes.
TEST(PlainWithoutThanks, AQuestionStaysAsked) {
    EXPECT_EQ(outcome("what is the gc content of ATGC, thanks?", home), "ask what is the gc content of ATGC, thanks?");
    EXPECT_EQ(outcome("is Km 2? thanks", kinetics), outcome("is Km 2?", kinetics));
}

}  // namespace
