// A refusal that proposes what to say instead proposes sentences the planner plans, on the same page,
// as what the refused sentence meant: following the advice never repeats the refusal or does
// something else.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <cmath>
#include <fmt/format.h>

#include "base/identity.hpp"
#include "case_names.hpp"
#include "intent/view.hpp"
#include "planner_reports.hpp"
#include "tal/num.hpp"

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
    {"tie_in_a_screenshot",
     hardy_weinberg,
     "take a screenshot of the chi-square plot for aa",
     {"screenshot screenshot-figure-3.png figure:3", "screenshot screenshot-figure-4.png figure:4"}},
    {"tie_shown_as_the_chi_square_plot", hardy_weinberg, "show the chi-square plot for aa", {"enlarge 3", "enlarge 4"}},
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

// A percentage written for a number input, in each wording that sets an input or changes it to a
// share of its value, on every page of the model. What each sentence means is a value of the input:
// the share of the value on screen ("set Km to 250%" where Km is no fraction, "lower Vmax to 80%"),
// or the percentage itself where the input is a fraction ("set X to 50%" is 0.5). A sentence planned
// outright plans that value; a refusal proposes only sentences that plan it, or none.
struct PercentWording {
    const char* pattern;  // {0} the symbol, {1} the percentage's number
    bool changes;         // a change to a share of the value, never the percentage as a value
};

constexpr PercentWording percent_wordings[] = {
    {"set {0} to {1}%", false},          {"set {0} to {1} percent", false},
    {"change {0} to {1}%", false},       {"{0} = {1}%", false},
    {"use {1}% for {0}", false},         {"set {0}: {1}%", false},
    {"lower {0} to {1}%", true},         {"increase {0} to {1}%", true},
    {"reduce {0} to {1} percent", true}, {"raise {0} to {1} per cent", true},
};
constexpr const char* percentages[] = {"250", "80", "110", "10", "0.5", "12.5"};

// The value a "set" plan gives the input, or none for any other outcome.
std::optional<double> set_value(const std::string& planned, const std::string& symbol) {
    const std::string head = "set " + symbol + " ";
    if (!planned.starts_with(head) || planned.find(" | ") != std::string::npos) return std::nullopt;
    return tal::parse_decimal_literal(std::string_view(planned).substr(head.size()));
}

bool same_value(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

TEST(RefusalAdvice, APercentageProposesOnlyWhatPlansItsMeaning) {
    size_t tried = 0, away = 0, planned_outright = 0;
    for (const tal::Procedure& procedure : talvio::model_registrations().front().entry().procedures) {
        const std::string page = procedure.key;
        const talvio::intent::PlannerView view = talvio::intent::read_planner_view(
            talvio::planner_test::page_state(page));
        for (const talvio::intent::ViewField& field : view.fields) {
            if (field.type != "number" && field.type != "integer") continue;
            const std::optional<double> shown = tal::parse_decimal_literal(field.value);
            if (!shown || !std::isfinite(*shown)) continue;
            for (const PercentWording& wording : percent_wordings)
                for (const char* percent : percentages) {
                    const std::string sentence = fmt::format(fmt::runtime(wording.pattern), field.symbol, percent);
                    const double share = *tal::parse_decimal_literal(percent) / 100;
                    const std::string got = outcome(sentence, page);
                    if (const auto value = set_value(got, field.symbol)) {
                        ++planned_outright;
                        const bool meant = same_value(*value, share * *shown) ||
                                           (!wording.changes && same_value(*value, share));
                        EXPECT_TRUE(meant) << page << ": \"" << sentence << "\" plans " << got;
                        continue;
                    }
                    for (const std::string& proposal : proposals(got)) {
                        ++tried;
                        const std::string followed = outcome(proposal, page);
                        const auto value = set_value(followed, field.symbol);
                        const bool meant = value && same_value(*value, share * *shown);
                        if (!meant) ++away;
                        EXPECT_TRUE(meant) << page << ": \"" << sentence << "\" proposes \"" << proposal
                                           << "\", which plans " << followed << " where " << field.symbol << " "
                                           << tal::format_float_repr(share * *shown) << " was meant";
                    }
                }
        }
    }
    std::cout << "proposals tried: " << tried << ", leading away from the meaning: " << away
              << ", sentences planned outright: " << planned_outright << "\n";
    EXPECT_GT(tried, 0u);
    EXPECT_GT(planned_outright, 0u);
}

TEST(RefusalAdvice, ProposalsAreReadFromTheMessage) {
    EXPECT_EQ(proposals("x fits (say \"enlarge figure 3\" or \"enlarge figure 4\")"),
              (std::vector<std::string>{"enlarge figure 3", "enlarge figure 4"}));
    EXPECT_EQ(proposals("a, b (say \"one\", \"two\" or \"three\")"), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(proposals("no advice here").empty());
}

}  // namespace
