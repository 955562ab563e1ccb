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
                        // A change of a whole number takes the whole number nearest the share,
                        // halves away from zero.
                        const double changed = field.type == "integer" && wording.changes
                                                   ? std::round(share * *shown)
                                                   : share * *shown;
                        const bool meant = same_value(*value, changed) ||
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

// "%" on an input that is no fraction: on a quantity measured in a unit it can only be a share of the
// value, and the proposal plans that share; on a plain number (a coefficient, a fitness, a score) or
// a count where the percentage is a whole number, the value itself may have been meant, and nothing
// is proposed. Every refusal gives the reader's reason.
struct PercentAdvice {
    const char* name;
    const char* page;
    const char* sentence;
    const char* symbol;
    double percent;
    bool proposes;
};

class PercentOnNoFraction : public ::testing::TestWithParam<PercentAdvice> {};

TEST_P(PercentOnNoFraction, ProposesOnlyACertainShare) {
    const PercentAdvice& row = GetParam();
    const std::string refused = outcome(row.sentence, row.page);
    ASSERT_TRUE(refused.starts_with("error: ")) << row.sentence << " -> " << refused;
    EXPECT_NE(refused.find("write its value without '%'"), std::string::npos) << refused;
    const std::vector<std::string> said = proposals(refused);
    if (!row.proposes) {
        EXPECT_TRUE(said.empty()) << refused;
        return;
    }
    ASSERT_EQ(said.size(), 1u) << refused;
    const talvio::intent::PlannerView view = talvio::intent::read_planner_view(
        talvio::planner_test::page_state(row.page));
    std::optional<double> shown;
    for (const talvio::intent::ViewField& input : view.fields)
        if (input.symbol == row.symbol) shown = tal::parse_decimal_literal(input.value);
    ASSERT_TRUE(shown) << row.symbol;
    const std::string followed = outcome(said.front(), row.page);
    const std::optional<double> value = set_value(followed, row.symbol);
    ASSERT_TRUE(value) << "\"" << said.front() << "\" plans " << followed;
    EXPECT_TRUE(same_value(*value, *shown * row.percent / 100))
        << "\"" << said.front() << "\" plans " << followed << " where " << row.symbol << " "
        << tal::format_float_repr(*shown * row.percent / 100) << " was meant";
}

constexpr const char* progress = "bio_michaelis_menten_progress";
constexpr const char* chemostat = "bio_chemostat_steady_state";
constexpr const char* balance = "bio_mutation_selection_balance";
constexpr const char* haploid = "bio_haploid_selection";

const PercentAdvice percent_advice[] = {
    // Quantities measured in a unit: a concentration, a rate per time, a time.
    {"km_share", progress, "set Km to 250%", "Km", 250, true},
    {"km_share_by_meaning", progress, "set the Michaelis constant to 250%", "Km", 250, true},
    {"time_share", progress, "set t to 10%", "t", 10, true},
    {"concentration_share_in_words", progress, "use 12.5 percent for S0", "S0", 12.5, true},
    {"dilution_rate_share_by_exponent", chemostat, "set D to 1e2%", "D", 100, true},
    // The chemostat takes no dilution rate of 0: a share it would refuse is not proposed.
    {"nothing_left_the_capability_refuses", chemostat, "set D to 0%", "D", 0, false},
    {"negative_share_is_no_value", chemostat, "set D to -10%", "D", -10, false},
    // Plain numbers: the value may have been meant.
    {"selection_coefficient", haploid, "set the selection coefficient to 10%", "s", 10, false},
    {"selection_coefficient_by_symbol", balance, "set s to 10%", "s", 10, false},
    {"negative_coefficient", balance, "set s to -10%", "s", -10, false},
    {"zero_coefficient", balance, "set s to 0%", "s", 0, false},
    {"coefficient_by_exponent", balance, "set s to 1e2%", "s", 100, false},
    {"dominance", balance, "set h to 50%", "h", 50, false},
    {"fitness", "bio_heterozygote_advantage", "set w_AA to 90%", "w_AA", 90, false},
    {"relative_fitness", "bio_moran_fixation", "set r to 110%", "r", 110, false},
    {"yield", chemostat, "set Y to 50%", "Y", 50, false},
    {"score", "bio_global_alignment_score", "set match to 200%", "match", 200, false},
    {"ph", "bio_protein_net_charge", "set pH to 50%", "pH", 50, false},
    {"effective_size", "bio_coalescent_times", "set Ne to 50%", "Ne", 50, false},
    // A count: a share only where the percentage is no whole number, which no count takes.
    {"count_at_a_whole_percentage", haploid, "set t to 200%", "t", 200, false},
    {"count_at_half", "bio_petersen_estimate", "set M to 50%", "M", 50, true},
};

INSTANTIATE_TEST_SUITE_P(Percentages, PercentOnNoFraction, ::testing::ValuesIn(percent_advice));

TEST(RefusalAdvice, ProposalsAreReadFromTheMessage) {
    EXPECT_EQ(proposals("x fits (say \"enlarge figure 3\" or \"enlarge figure 4\")"),
              (std::vector<std::string>{"enlarge figure 3", "enlarge figure 4"}));
    EXPECT_EQ(proposals("a, b (say \"one\", \"two\" or \"three\")"), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(proposals("no advice here").empty());
}

}  // namespace
