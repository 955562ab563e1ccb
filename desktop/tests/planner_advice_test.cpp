// A refusal that proposes what to say instead proposes sentences the planner plans, on the same page,
// as what the refused sentence meant: following the advice never repeats the refusal or does
// something else.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::outcome;

constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";

struct Advice {
    const char* name;
    const char* page;
    const char* sentence;
    // What the sentence meant, as planner_reports.hpp writes a plan: every proposal plans one of
    // these, and each of them is proposed.
    std::vector<std::string> meant;
};

// The sentences a message proposes: the quoted texts after its "say " ("say \"a\" or \"b\"").
std::vector<std::string> proposals(const std::string& message) {
    std::vector<std::string> said;
    for (size_t at = message.find("say \""); at != std::string::npos; at = message.find("say \"", at + 1)) {
        size_t open = at + 4;
        while (open < message.size() && message[open] == '"') {
            const size_t close = message.find('"', open + 1);
            if (close == std::string::npos) break;
            said.push_back(message.substr(open + 1, close - open - 1));
            // The next quoted sentence follows ", " or " or ".
            size_t next = close + 1;
            if (message.compare(next, 2, ", ") == 0) next += 2;
            else if (message.compare(next, 4, " or ") == 0) next += 4;
            else break;
            open = next;
        }
    }
    return said;
}

// The chi-square figures of the Hardy-Weinberg page are titled alike but for "aa" and "Aa".
const Advice advised[] = {
    {"tie_of_chi_square_figures", hardy_weinberg, "enlarge the chi-square plot for Aa", {"enlarge 3", "enlarge 4"}},
    {"tie_in_a_screenshot", hardy_weinberg, "take a screenshot of the chi-square plot for aa",
     {"screenshot screenshot-figure-3.png figure:3", "screenshot screenshot-figure-4.png figure:4"}},
    {"tie_shown_as_the_chi_square_plot", hardy_weinberg, "show the chi-square plot for aa",
     {"enlarge 3", "enlarge 4"}},
    {"tie_of_every_chi_square_figure", hardy_weinberg, "zoom in on the chi-square plot", {"enlarge 3", "enlarge 4"}},
};

class RefusalAdvice : public ::testing::TestWithParam<Advice> {};

TEST_P(RefusalAdvice, PlansWhatWasMeant) {
    const Advice& row = GetParam();
    const std::string refused = outcome(row.sentence, row.page);
    ASSERT_TRUE(refused.starts_with("error: ")) << row.sentence << " -> " << refused;
    const std::vector<std::string> said = proposals(refused);
    ASSERT_FALSE(said.empty()) << "proposes nothing: " << refused;
    std::vector<std::string> planned;
    for (const std::string& sentence : said) {
        const std::string got = outcome(sentence, row.page);
        EXPECT_NE(std::find(row.meant.begin(), row.meant.end(), got), row.meant.end())
            << "\"" << sentence << "\" (proposed by: " << refused << ") plans " << got;
        planned.push_back(got);
    }
    for (const std::string& meant : row.meant)
        EXPECT_NE(std::find(planned.begin(), planned.end(), meant), planned.end())
            << "no proposal plans " << meant << ": " << refused;
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalAdvice, ::testing::ValuesIn(advised));

TEST(RefusalAdvice, ProposalsAreReadFromTheMessage) {
    EXPECT_EQ(proposals("x fits (say \"enlarge figure 3\" or \"enlarge figure 4\")"),
              (std::vector<std::string>{"enlarge figure 3", "enlarge figure 4"}));
    EXPECT_EQ(proposals("a, b (say \"one\", \"two\" or \"three\")"),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(proposals("no advice here").empty());
}

}  // namespace
