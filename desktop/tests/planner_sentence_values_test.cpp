// Values, units and inputs read from sentences as the word cutter gives them, against pages of this
// program with inputs shown in units: the relative-change reader first, then the set reader, as the
// planner tries them, with each planned set shown to the next clause.
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "intent/change.hpp"
#include "intent/set.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using talvio::planner_test::outcome_text;
using talvio::planner_test::Page;
using talvio::planner_test::page_view;

ClauseOutcome read_clause(const std::vector<Word>& words, const PlannerView& view) {
    ClauseOutcome outcome = plan_relative_change(words, view);
    if (std::holds_alternative<NotRead>(outcome)) outcome = plan_set(words, view);
    return outcome;
}

// Clauses split at "and", each read against the view that the earlier clauses' sets left.
std::string read_clauses(std::string_view sentence, PlannerView view) {
    std::vector<Word> all = sentence_words(sentence);
    std::vector<std::vector<Word>> clauses(1);
    for (Word& word : all) {
        if (word.lower == "and") clauses.emplace_back();
        else clauses.back().push_back(std::move(word));
    }
    std::string text;
    for (const auto& clause : clauses) {
        ClauseOutcome outcome = read_clause(clause, view);
        if (!text.empty()) text += " | ";
        text += outcome_text(outcome);
        if (auto* piece = std::get_if<PlanPiece>(&outcome))
            for (const auto& action : piece->actions) apply_to_view(view, action);
    }
    return text;
}

using SentenceCase = talvio::planner_test::PageCase;

class PageSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(PageSentence, PlansTheSetOrRefuses) {
    EXPECT_EQ(read_clauses(GetParam().clause, page_view(GetParam().page)), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Report, PageSentence,
    ::testing::Values(
        SentenceCase{"cut_in_half", Page::Progress, "cut t in half", "set t 2.5"},
        SentenceCase{"little_bit_bigger", Page::Progress, "make t a little bit bigger", "set t 5.5"},
        SentenceCase{"percent_written_together", Page::Progress, "increase t to 1000%", "set t 50"},
        SentenceCase{"percent_by_written_together", Page::Progress, "increase t by 10%", "set t 5.5"},
        SentenceCase{"milliseconds_to_a_pure_number", Page::Progress, "increase t by 2 ms",
                     "message: t: 'ms' is a unit, but t is a pure number: write it without a unit"},
        SentenceCase{"negative_integer_halved", Page::TreesNegative, "halve n", "set n -3"},
        SentenceCase{"unit_written_together", Page::Progress, "set t to 470ms",
                     "message: t: 'ms' is a unit, but t is a pure number: write it without a unit"},
        SentenceCase{"bare_prefix_together", Page::Chemostat, "Set D=4.7k",
                     "message: D: 'k' after 4.7 is not read; write the number whole, as 4700 or 4.7e3"},
        // The sentence's words drop the thousands separator: the reader reads 1000 and the unit after it.
        SentenceCase{"thousands_comma", Page::Progress, "set t to 1,000 ms",
                     "message: t: 'ms' is a unit, but t is a pure number: write it without a unit"},
        SentenceCase{
            "bare_mega", Page::Chemostat, "set D to 2 M",
            "message: D: 'M' after 2 is not read; write only the value of D (dilution rate (1/time, same unit as mu_max))"},
        SentenceCase{"other_quantity", Page::Progress, "set t to 5 V",
                     "message: t: 'V' is a unit, but t is a pure number: write it without a unit"},
        SentenceCase{"unknown_for", Page::Progress, "use 5 s for foo",
                     "message: the open capability has no input \"foo\": its inputs are S0, Vmax, Km, t"},
        SentenceCase{"part_of_a_choice", Page::Chao1, "set form to bias",
                     "message: form: one of bias_corrected, classic; got 'bias'"},
        SentenceCase{"pronoun_first", Page::Progress, "set it to 5",
                     "message: which input? The inputs are S0, Vmax, Km, t"},
        SentenceCase{"set_then_double_it", Page::Progress, "set t to 100 and double it", "set t 100 | set t 200"},
        SentenceCase{"set_then_double_by_name", Page::Progress, "set t to 5 and double t", "set t 5 | set t 10"},
        SentenceCase{"set_then_make_it", Page::Progress, "set t to 5 and make it 7", "set t 5 | set t 7"},
        SentenceCase{"weather", Page::Progress, "double the weather", "not read"}));

TEST(PetersenSentence, SetThenDoubleIt) {
    EXPECT_EQ(read_clauses("set R to 100 and double it", talvio::planner_test::petersen_view()),
              "set R 100 | set R 200");
    EXPECT_EQ(read_clauses("increase R by 50%", talvio::planner_test::petersen_view()), "set R 18");
    // A share of a whole number that leaves a fraction takes the whole number nearest it.
    EXPECT_EQ(read_clauses("increase R by 10%", talvio::planner_test::petersen_view()), "set R 13");
    EXPECT_EQ(read_clauses("increase R by 25%", talvio::planner_test::petersen_view()), "set R 15");
}

}  // namespace
