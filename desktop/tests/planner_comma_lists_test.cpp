// A comma list through the planner, as the user types it: a comma before three digits drops out only
// in a word that is one number for an input that takes one number; a list or a matrix goes to the
// reader with its commas, which refuses one that may be read two ways, as solving does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "case_names.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

constexpr const char* shannon = "bio_shannon_diversity";
constexpr const char* fluctuating = "bio_ne_fluctuating_size";
constexpr const char* upgma = "bio_upgma";
constexpr const char* moran = "bio_moran_fixation";

constexpr const char* two_ways =
    "' may be read two ways: a comma before three digits may part two numbers or group thousands; write ";
constexpr const char* blanks_and_comma =
    "' while its numbers are separated by ';' or blanks: it may be one number, written with a thousands separator "
    "or a decimal comma, or two numbers; write each number without a comma";

struct CommaCase {
    const char* name;
    const char* page;
    const char* sentence;  // as a user writes it; in capitals and with a first capital too
    std::string plan;      // the plan, or "error: " and the refusal
};

std::string capitals(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string first_capital(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

class PlannerCommaLists : public ::testing::TestWithParam<CommaCase> {};

// The verb and the symbol are compared without case, and the list holds no letters: every case of a
// sentence plans alike.
TEST_P(PlannerCommaLists, PlanAsEveryDoorReads) {
    const CommaCase& c = GetParam();
    for (const std::string& sentence : {std::string(c.sentence), capitals(c.sentence), first_capital(c.sentence)})
        EXPECT_EQ(talvio::planner_test::outcome(sentence, c.page), c.plan) << sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, PlannerCommaLists,
    ::testing::Values(
        CommaCase{"hundreds", shannon, "set counts to [100,200,300]",
                  std::string("error: counts: '[100,200,300]") + two_ways +
                      "[100, 200, 300], or 100200300 without commas"},
        CommaCase{"thousands_and_items", shannon, "set counts to [1,000,2,500]",
                  std::string("error: counts: '[1,000,2,500]") + two_ways +
                      "[1, 000, 2, 500], or [1000, 2500] without the thousands commas"},
        CommaCase{"sizes_after_equals", fluctuating, "sizes = [1,200,850,400]",
                  std::string("error: sizes: '[1,200,850,400]") + two_ways +
                      "[1, 200, 850, 400], or 1200850400 without commas"},
        CommaCase{"without_brackets", shannon, "set counts to 1,200,300",
                  std::string("error: counts: '1,200,300") + two_ways + "[1, 200, 300], or 1200300 without commas"},
        CommaCase{"rows_of_a_matrix", upgma, "set d to [[0,1,000],[1,000,0]]",
                  std::string("error: D: '[[0,1,000],[1,000,0]]") + two_ways +
                      "[[0, 1, 000], [1, 000, 0]], or [[0, 1000], [1000, 0]] without the thousands commas"},
        CommaCase{"thousands_between_semicolons", shannon, "set counts to 40,500; 35,500; 25,500",
                  std::string("error: counts: '40,500; 35,500; 25,500' has a comma between digits in '40,500") +
                      blanks_and_comma},
        CommaCase{"thousands_among_blanks", fluctuating, "set sizes to 2 20 200 2,000",
                  std::string("error: sizes: '2 20 200 2,000' has a comma between digits in '2,000") +
                      blanks_and_comma},
        CommaCase{"thousands_first_among_blanks", fluctuating, "set sizes to 2,500 40 1,800",
                  std::string("error: sizes: '2,500 40 1,800' has a comma between digits in '2,500") +
                      blanks_and_comma},
        CommaCase{"one_group_after_four_digits", fluctuating, "set sizes to [1200,850,400]",
                  std::string("error: sizes: '[1200,850,400]") + two_ways +
                      "[1200, 850, 400], or [1200, 850400] without the thousands commas"},
        CommaCase{"sizes_of_four_digits", fluctuating, "sizes = [2400,1100,650,3000]",
                  "set sizes [2400,1100,650,3000]"},
        CommaCase{"after_four_digits", fluctuating, "set sizes to [1100,650]", "set sizes [1100,650]"},
        CommaCase{"small_numbers", shannon, "set counts to [1,2,3]", "set counts [1,2,3]"},
        CommaCase{"four_digits_after", shannon, "set counts to [10,20,3000]", "set counts [10,20,3000]"},
        CommaCase{"decimals", "bio_species_area", "set A to [0.5,0.25,1.5,2]", "set A [0.5,0.25,1.5,2]"},
        CommaCase{"one_number", moran, "set n to 1,000", "set N 1000"},
        CommaCase{"after_opening_the_page", "search:", "open shannon diversity and set counts to [100,200,300]",
                  std::string("error: counts: '[100,200,300]") + two_ways +
                      "[100, 200, 300], or 100200300 without commas"}),
    [](const auto& info) { return std::string(info.param.name); });

// Carried out, a sentence whose list may be read two ways computes nothing, and one whose list is
// read one way computes its answer from that list.
TEST_P(PlannerCommaLists, CarriedOutComputeOnlyFromOneReading) {
    const CommaCase& c = GetParam();
    const bool refused = c.plan.starts_with("error: ");
    for (const std::string& sentence : {std::string(c.sentence), capitals(c.sentence), first_capital(c.sentence)}) {
        const talvio::PlanResult result = talvio::plan_sentence(sentence, talvio::planner_test::page_state(c.page));
        const auto* plan = std::get_if<talvio::Plan>(&result);
        ASSERT_EQ(plan == nullptr, refused) << sentence;
        if (plan == nullptr) continue;
        const std::optional<tal::json::Value> answer = talvio::planner_test::answer_when_computed(*plan, c.page);
        const tal::json::Value* outcome = answer ? answer->find("outcome") : nullptr;
        ASSERT_NE(outcome, nullptr) << sentence;
        EXPECT_EQ(outcome->text(), "SOLVED") << sentence << ": " << tal::json::write(*answer);
    }
}

}  // namespace
