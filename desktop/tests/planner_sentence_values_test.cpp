// Values, units and inputs read from sentences as the word cutter gives them, against a page of
// inputs with units (no input of this model has one): the relative-change reader first, then the
// set reader, as the planner tries them, with each planned set shown to the next clause.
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

// Its number of stages below zero, so that a halving rounds away from zero.
PlannerView circuit_report() {
    PlannerView view = talvio::planner_test::circuit_view();
    for (ViewField& field : view.fields)
        if (field.symbol == "n") field.value = "-5";
    return view;
}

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

struct SentenceCase {
    const char* name;
    const char* sentence;
    const char* outcome;
};

class CircuitSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(CircuitSentence, PlansTheSetOrRefuses) {
    EXPECT_EQ(read_clauses(GetParam().sentence, circuit_report()), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Report, CircuitSentence,
    ::testing::Values(
        SentenceCase{"cut_in_half", "cut R1 in half", "set R1 60 kohm"},
        SentenceCase{"little_bit_bigger", "make R1 a little bit bigger", "set R1 132 kohm"},
        SentenceCase{"percent_written_together", "increase VCC to 10%", "set VCC 13.2 V"},
        SentenceCase{"ohms_into_kilo_ohms", "increase R1 by 2 ohm", "set R1 120.002 kohm"},
        SentenceCase{"negative_integer_halved", "halve n", "set n -3"},
        SentenceCase{"unit_written_together", "set R1 to 470Ω", "set R1 470 ohm"},
        SentenceCase{"bare_prefix_together", "Set R1=4.7k", "set R1 4.7 kohm"},
        SentenceCase{"thousands_comma", "set R1 to 1,000 ohm", "set R1 1000 ohm"},
        SentenceCase{"bare_mega", "set f to 2 M", "set f 2 MHz"},
        SentenceCase{"other_quantity", "set R1 to 5 V",
                     "message: R1 (base resistor) is in kohm; 5 V is another quantity"},
        SentenceCase{"unknown_for", "use 5 V for foo",
                     "message: the open capability has no input \"foo\": its inputs are R1, R2, VCC, f, n, mode, log, "
                     "seq"},
        SentenceCase{"part_of_a_choice", "set mode to dc", "message: mode is one of: ac, dc coupled, ground"},
        SentenceCase{"pronoun_first", "set it to 5",
                     "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"},
        SentenceCase{"set_then_double_it", "set R1 to 100 and double it", "set R1 100 kohm | set R1 200 kohm"},
        SentenceCase{"set_then_double_by_name", "set R1 to 5 and double R1", "set R1 5 kohm | set R1 10 kohm"},
        SentenceCase{"set_then_make_it", "set R1 to 5 and make it 7", "set R1 5 kohm | set R1 7 kohm"},
        SentenceCase{"weather", "double the weather", "not read"}));

TEST(PetersenSentence, SetThenDoubleIt) {
    EXPECT_EQ(read_clauses("set R to 100 and double it", talvio::planner_test::petersen_view()),
              "set R 100 | set R 200");
    EXPECT_EQ(read_clauses("increase R by 10%", talvio::planner_test::petersen_view()), "set R 13");
}

}  // namespace
