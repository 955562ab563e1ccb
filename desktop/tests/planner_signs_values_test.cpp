// Whole sentences through the planner, on pages of this program: a sign, a half or a mixed number is
// part of the one number written, and a value is planned only when its input would take it, refused
// with the input's own message otherwise.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "case_names.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::page_state;

// The plan's actions, or "error: " and the message.
std::string planned(const std::string& sentence, const std::string& page) {
    talvio::PlanResult result = talvio::plan_sentence(sentence, page_state(page));
    if (auto* message = std::get_if<std::string>(&result)) return "error: " + *message;
    std::string text;
    for (const talvio::Action& action : std::get<talvio::Plan>(result).actions)
        text += (text.empty() ? "" : " | ") + talvio::describe_action(action);
    return text;
}

constexpr const char* kinetics = "bio_michaelis_menten_time";  // Km 2, Vmax 1
constexpr const char* alignment = "bio_global_alignment_score";  // match 1, gap -1
constexpr const char* gc = "bio_gc_content";
constexpr const char* diversity = "bio_shannon_diversity";

struct SentenceCase {
    const char* name;
    const char* page;
    const char* sentence;
    const char* plan;  // the plan, or the start of the refusal ("error: ...")
};

void expect_plan(const SentenceCase& c) {
    const std::string got = planned(c.sentence, c.page);
    const std::string want = c.plan;
    if (want.starts_with("error: ")) EXPECT_TRUE(got.starts_with(want)) << c.sentence << " -> " << got;
    else EXPECT_EQ(got, want) << c.sentence;
}

class SignsHalvesMixed : public ::testing::TestWithParam<SentenceCase> {};
TEST_P(SignsHalvesMixed, AreOneNumber) { expect_plan(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Sentences, SignsHalvesMixed,
    ::testing::Values(
        SentenceCase{"minus_word", alignment, "set gap to minus 2", "set gap -2"},
        SentenceCase{"minus_spelt", alignment, "set gap to minus two", "set gap -2"},
        SentenceCase{"negative_word", kinetics, "set Km to negative 2", "set Km -2"},
        SentenceCase{"plus_word", alignment, "set match to plus two", "set match 2"},
        SentenceCase{"en_dash_joined", kinetics, "set Km to \u20132", "set Km -2"},
        SentenceCase{"em_dash_joined", alignment, "set gap to \u20142", "set gap -2"},
        SentenceCase{"dash_standing_alone", kinetics, "set Km to \u2013 2", "set Km -2"},
        SentenceCase{"two_signs", kinetics, "set Km to minus minus 5", "error: Not understood"},
        SentenceCase{"sign_then_dash", kinetics, "set Km to minus \u2013 5", "error: Not understood"},
        SentenceCase{"dash_before_no_number", kinetics, "set \u2013 Km to 5", "error: Not understood"},
        SentenceCase{"increase_by_half", kinetics, "increase Km by half", "set Km 3"},
        SentenceCase{"raise_by_half", kinetics, "raise Vmax by half", "set Vmax 1.5"},
        SentenceCase{"decrease_by_half", kinetics, "decrease Km by half", "set Km 1"},
        SentenceCase{"one_and_a_half_times", kinetics, "make Km one and a half times bigger", "set Km 3"},
        SentenceCase{"two_and_a_half_times", kinetics, "make Km two and a half times bigger", "set Km 5"},
        SentenceCase{"mixed_number_set", kinetics, "set Km to five and a half", "set Km 5.5"},
        SentenceCase{"mixed_figures", kinetics, "set Km to 1 1/2", "error: Not understood"},
        SentenceCase{"mixed_figures_change", kinetics, "increase Km by 1 1/2", "error: Not understood"},
        SentenceCase{"and_a_quarter", kinetics, "set Km to two and a quarter", "error: Not understood"}));

class ValuesCheckedAtPlanning : public ::testing::TestWithParam<SentenceCase> {};
TEST_P(ValuesCheckedAtPlanning, OnlyWhenTheInputTakesThem) { expect_plan(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Sentences, ValuesCheckedAtPlanning,
    ::testing::Values(
        SentenceCase{"sequence", gc, "set seq to GATTACA", "set seq GATTACA"},
        SentenceCase{"words_after_a_sequence", gc, "set seq to ATGC lol", "error: "},
        SentenceCase{"for_now_after_a_sequence", gc, "set seq to ATGC for now", "error: "},
        SentenceCase{"another_input_named_as_text", alignment, "set seq2 to seq1", "error: "},
        SentenceCase{"should_be", gc, "the sequence should be GATTACA", "error: "},
        SentenceCase{"comma_in_a_number", kinetics, "set Km to 0,500", "error: "},
        SentenceCase{"brackets_that_do_not_pair", diversity, "set counts to [5, 10, 20)",
                     "error: counts: the ')' at the end of '[5, 10, 20)' closes no open bracket"},
        SentenceCase{"thousands_comma_in_a_list", diversity, "set counts to [1,200, 850]", "error: "},
        SentenceCase{"unit_of_the_input", "bio_recombination_fraction", "set d_cM to 50 cM", "set d_cM 50"},
        SentenceCase{"molar_unit_of_the_input", "bio_tm_nearest_neighbor", "set Na to 100 mM", "set Na 100"},
        SentenceCase{"molar_unit_it_does_not_take", "bio_tm_nearest_neighbor", "set Na to 0.1 M",
                     "error: Na is a pure number: it takes no unit (M)"},
        SentenceCase{"two_inputs", kinetics, "set Km to 5 for Vmax",
                     "error: \"set Km to 5 for Vmax\" names two inputs, Km and Vmax: say which one to set"},
        SentenceCase{"for_with_nothing_after", kinetics, "set Km to 5 for", "error: "},
        SentenceCase{"connector_twice", kinetics, "set Km to to 5", "error: Not understood"},
        SentenceCase{"connector_before_the_name", kinetics, "set to Km to 5", "error: Not understood"},
        SentenceCase{"value_of", kinetics, "set the value of Km to 5", "set Km 5"},
        SentenceCase{"should_be_a_number", kinetics, "Km should be 5", "set Km 5"}));

}  // namespace
