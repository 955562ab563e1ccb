// Relative changes: a new value from the one on screen, by a factor, a step, an amount in the
// input's unit or a percentage, and the refusals when no number can come of it.
#include "intent/change.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using namespace talvio::planner_test;

enum class Page { Circuit, CircuitAfterSetR1, CircuitEnlarged, CircuitOdd, NoInputs, Petersen, GcContent, Huge };

PlannerView page_view(Page page) {
    switch (page) {
    case Page::Circuit: return circuit_view();
    case Page::CircuitAfterSetR1: {
        auto view = circuit_view();
        view.fields[0].value = "100";
        view.last_set_symbol = "R1";
        return view;
    }
    case Page::CircuitEnlarged: {
        auto view = circuit_view();
        view.enlarged_figure = 1;
        return view;
    }
    case Page::CircuitOdd: {
        auto view = circuit_view();
        view.fields[0].value = "abc";
        view.fields[4].value = "-5";
        return view;
    }
    case Page::NoInputs: return PlannerView{};
    case Page::Petersen: return petersen_view();
    case Page::GcContent: return gc_content_view();
    case Page::Huge: {
        auto view = circuit_view();
        view.fields[0].value = "1e308";
        view.fields[4].value = "9223372036854775807";
        return view;
    }
    }
    return {};
}

struct ChangeCase {
    const char* name;
    Page page;
    const char* clause;
    const char* outcome;
};

class PlanRelativeChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PlanRelativeChange, PlansTheNewValue) {
    EXPECT_EQ(outcome_text(plan_relative_change(words(GetParam().clause), page_view(GetParam().page))),
              GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, PlanRelativeChange,
    ::testing::Values(ChangeCase{"double", Page::Circuit, "double R1", "set R1 240 kohm"},
                      ChangeCase{"halve", Page::Circuit, "halve R1", "set R1 60 kohm"},
                      ChangeCase{"cut_in_half", Page::Circuit, "cut R1 in half", "set R1 60 kohm"},
                      ChangeCase{"triple_by_meaning", Page::Circuit, "triple the base resistor", "set R1 360 kohm"},
                      ChangeCase{"multiply_by", Page::Circuit, "multiply R1 by 3", "set R1 360 kohm"},
                      ChangeCase{"divide_by", Page::Circuit, "divide R1 by 4", "set R1 30 kohm"},
                      ChangeCase{"divide_by_zero", Page::Circuit, "divide R1 by zero",
                                 "message: dividing by zero is not a value"},
                      ChangeCase{"result_in_six_digits", Page::Circuit, "divide R1 by 7", "set R1 17.1429 kohm"}));

INSTANTIATE_TEST_SUITE_P(
    Steps, PlanRelativeChange,
    ::testing::Values(ChangeCase{"bigger", Page::Circuit, "make R1 bigger", "set R1 240 kohm"},
                      ChangeCase{"a_lot_bigger", Page::Circuit, "make R1 a lot bigger", "set R1 1200 kohm"},
                      ChangeCase{"a_bit_bigger", Page::Circuit, "make R1 a bit bigger", "set R1 132 kohm"},
                      ChangeCase{"small_step_wins", Page::Circuit, "make R1 a little bit bigger", "set R1 132 kohm"},
                      ChangeCase{"smaller", Page::Circuit, "make R1 smaller", "set R1 60 kohm"},
                      ChangeCase{"a_lot_smaller", Page::Circuit, "make R1 a lot smaller", "set R1 12 kohm"},
                      ChangeCase{"both_directions", Page::Circuit, "make R1 bigger or smaller", "not read"},
                      ChangeCase{"no_change_word", Page::Circuit, "set R1 to 5", "not read"},
                      ChangeCase{"only_plus_no_amount", Page::Circuit, "add R1", "not read"}));

INSTANTIATE_TEST_SUITE_P(
    Amounts, PlanRelativeChange,
    ::testing::Values(ChangeCase{"percent_up", Page::Circuit, "increase VCC by 10 %", "set VCC 13.2 V"},
                      ChangeCase{"percent_down", Page::Circuit, "decrease VCC by 10 %", "set VCC 10.8 V"},
                      ChangeCase{"percent_is_never_outright", Page::Circuit, "increase VCC to 10 %", "set VCC 13.2 V"},
                      ChangeCase{"increase_to_value", Page::Circuit, "increase R1 to 5 kohm", "set R1 5 kohm"},
                      ChangeCase{"increase_to_other_quantity", Page::Circuit, "increase R1 to 5 V",
                                 "message: R1 (base resistor) is in kohm; 5 V is another quantity"},
                      ChangeCase{"amount_converted", Page::Circuit, "increase R1 by 2 ohm", "set R1 120.002 kohm"},
                      ChangeCase{"amount_other_quantity", Page::Circuit, "increase R1 by 2 V",
                                 "message: R1 is in kohm; V is another quantity"},
                      ChangeCase{"take_from", Page::Circuit, "take 2 from R1", "set R1 118 kohm"},
                      ChangeCase{"plus", Page::Circuit, "R1 plus 3", "set R1 123 kohm"},
                      ChangeCase{"decrease_by", Page::Circuit, "decrease R1 by 20", "set R1 100 kohm"}));

INSTANTIATE_TEST_SUITE_P(Integers, PlanRelativeChange,
                         ::testing::Values(ChangeCase{"halve_odd", Page::Circuit, "halve n", "set n 3"},
                                           ChangeCase{"halve_negative_odd", Page::CircuitOdd, "halve n", "set n -3"},
                                           ChangeCase{"triple", Page::Circuit, "triple n", "set n 15"},
                                           ChangeCase{"slightly_smaller", Page::Circuit, "make n slightly smaller",
                                                      "set n 5"}));

INSTANTIATE_TEST_SUITE_P(
    Inputs, PlanRelativeChange,
    ::testing::Values(
        ChangeCase{"it_after_set", Page::CircuitAfterSetR1, "double it", "set R1 200 kohm"},
        ChangeCase{"alone_after_set", Page::CircuitAfterSetR1, "double", "set R1 200 kohm"},
        ChangeCase{"double_it", Page::Circuit, "double it",
                   "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"},
        ChangeCase{"double_alone", Page::Circuit, "double",
                   "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"},
        ChangeCase{"smaller_it", Page::Circuit, "make it smaller",
                   "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"},
        ChangeCase{"smaller_it_figure_enlarged", Page::CircuitEnlarged, "make it smaller", "close"},
        ChangeCase{"double_it_no_inputs", Page::NoInputs, "double it", "not read"},
        ChangeCase{"smaller_it_no_inputs", Page::NoInputs, "make it smaller", "not read"},
        ChangeCase{
            "unknown_symbol", Page::Circuit, "double R9",
            "message: the open capability has no input \"R9\": its inputs are R1, R2, VCC, f, n, mode, log, seq"},
        ChangeCase{"long_unknown_word", Page::Circuit, "double the weather", "not read"},
        ChangeCase{"fits_several", Page::Circuit, "double the resistor",
                   "message: \"resistor\" fits more than one input: R1 (base resistor), R2 (collector resistor); name "
                   "it by its symbol"},
        ChangeCase{"not_a_number", Page::CircuitOdd, "double R1",
                   "message: R1 is \"abc\" now: only a number can be made larger or smaller"},
        ChangeCase{"overflow_refused", Page::Huge, "double R1", "message: the new value of R1 is not a finite number"},
        ChangeCase{"infinite_amount_refused", Page::Circuit, "multiply R1 by 1e999",
                   "message: the new value of R1 is not a finite number"},
        ChangeCase{"integer_beyond_range_refused", Page::Huge, "double n",
                   "message: the new value of n is beyond the whole numbers it takes"}));

INSTANTIATE_TEST_SUITE_P(
    LivePages, PlanRelativeChange,
    ::testing::Values(
        ChangeCase{"count_a_bit_smaller", Page::Petersen, "make R a bit smaller", "set R 11"},
        ChangeCase{"count_by_percent", Page::Petersen, "increase R by 10 %", "set R 13"},
        ChangeCase{"count_by_zero", Page::Petersen, "divide R by zero", "message: dividing by zero is not a value"},
        ChangeCase{"count_which_input", Page::Petersen, "double it", "message: which input? The inputs are M, C, R"},
        ChangeCase{"sequence_is_no_number", Page::GcContent, "double seq",
                   "message: seq is \"ATGCGCGA\" now: only a number can be made larger or smaller"}));

}  // namespace
