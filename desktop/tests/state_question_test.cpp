// Questions about the values on screen, planned against the program's own reports of this model's
// pages: a value is named by its symbol, by its meaning as a whole phrase, or by the word that heads
// its name, never by a word its meaning merely holds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "case_names.hpp"
#include "intent/plan.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using tal::json::Value;

// The report of a capability's page at its worked example, or with one input changed
// ("{key}?{symbol}={value}"), made once per page.
const Value& page(const std::string& name) {
    static std::map<std::string, Value> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::string key = name;
    std::vector<std::pair<std::string, std::string>> values;
    if (const size_t q = key.find('?'); q != std::string::npos) {
        const std::string change = key.substr(q + 1);
        key.resize(q);
        const size_t eq = change.find('=');
        values.emplace_back(change.substr(0, eq), change.substr(eq + 1));
    }
    return made.emplace(name, talvio::planner_test::ReportedApp().open(key, values).report()).first->second;
}

using talvio::planner_test::outcome;

struct ValueCase {
    const char* name;
    const char* key;
    const char* sentence;
    const char* expected;
};

class ValueQuestion : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueQuestion, NamesTheValueWholeOrNone) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(outcome(c.sentence, page(c.key)), c.expected) << c.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Named, ValueQuestion,
    ::testing::Values(
        ValueCase{"whole_name", "bio_hardy_weinberg_test", "what is the chi-square statistic",
                  " say: Chi-square statistic chi2 is 0.22149."},
        ValueCase{"run_of_the_name", "bio_shannon_diversity", "what is the effective number",
                  " say: Effective number of species exp(H') (Hill number of order 1) effective_number is 4."},
        ValueCase{"head_word", "bio_coalescent_times", "what is the time",
                  " say: Expected time to the most recent common ancestor, in generations t_mrca is 36000."},
        ValueCase{"head_word_before_a_formula", "bio_shannon_diversity", "what is the evenness",
                  " say: Pielou's evenness J' = H'/ln S evenness is 1."},
        ValueCase{"head_word_of_several", "bio_hardy_weinberg_test", "what is the heterozygosity",
                  " say: Which one: observed heterozygosity (Ho), expected heterozygosity 2pq (He)?"},
        ValueCase{"first_words_name_one_of_two", "bio_hardy_weinberg_test", "what is the chi-square",
                  " say: Chi-square statistic chi2 is 0.22149."},
        ValueCase{"refused_answer_whole_name", "bio_hardy_weinberg_test?n_AA=-1", "what is the observed heterozygosity",
                  " say: There is no observed heterozygosity for these inputs: n_AA: must be at least 0, got -1."},
        ValueCase{"symbol", "bio_hardy_weinberg_test", "what is Ho", " say: Observed heterozygosity Ho is 0.489."}),
    [](const auto& info) { return std::string(info.param.name); });

// Words a value's meaning holds past its name, or inside it without heading it: each once answered
// with that value.
INSTANTIATE_TEST_SUITE_P(
    Strays, ValueQuestion,
    ::testing::Values(
        ValueCase{"a_word_after_the_head", "bio_shannon_diversity", "what is the species", "ask what is the species"},
        ValueCase{"a_word_in_brackets", "bio_shannon_diversity", "what is the order", "ask what is the order"},
        ValueCase{"a_phrase_in_brackets", "bio_hardy_weinberg_test", "what is the degree of freedom",
                  "ask what is the degree of freedom"},
        ValueCase{"one_word_in_brackets", "bio_hardy_weinberg_test", "what is the freedom", "ask what is the freedom"},
        ValueCase{"the_end_of_a_long_name", "bio_coalescent_times", "what is the ancestor", "ask what is the ancestor"},
        ValueCase{"a_word_after_a_comma", "bio_neighbor_joining", "what is the taxon", "ask what is the taxon"},
        ValueCase{"a_bracket_of_units", "bio_jukes_cantor_distance", "what are the substitutions",
                  "ask what are the substitutions"},
        ValueCase{"refused_answer_a_word_in_brackets", "bio_hardy_weinberg_test?n_AA=-1", "what is the freedom",
                  "ask what is the freedom"},
        ValueCase{"what_offspring_are_counted_by", "bio_leslie_growth_rate", "what is the offspring",
                  "ask what is the offspring"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
