// Setting inputs: a value and its unit checked against the input a clause names, choices and
// switches, words as text values, and the refusals for clauses that mean to set but cannot.
#include "intent/set.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using namespace talvio::planner_test;

enum class Page { Circuit, CircuitAfterSetR1, CircuitWithLastSetGone, Nothing, Petersen, GcContent, Shannon, Tree };

PlannerView page_view(Page page) {
    switch (page) {
    case Page::Circuit: return circuit_view();
    case Page::CircuitAfterSetR1: {
        auto view = circuit_view();
        view.last_set_symbol = "R1";
        return view;
    }
    case Page::CircuitWithLastSetGone: {
        auto view = circuit_view();
        view.last_set_symbol = "R7";
        return view;
    }
    case Page::Nothing: return PlannerView{};
    case Page::Petersen: return petersen_view();
    case Page::GcContent: return gc_content_view();
    case Page::Shannon: return shannon_view();
    case Page::Tree: {
        auto view = shannon_view();
        view.fields.push_back(field("rooted", "tree kind", "rooted", "", "choice", {"rooted", "unrooted"}));
        return view;
    }
    }
    return {};
}

struct SetCase {
    const char* name;
    Page page;
    const char* clause;
    const char* outcome;
};

class PlanSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(PlanSet, PlansOneSetOrRefuses) {
    EXPECT_EQ(outcome_text(plan_set(words(GetParam().clause), page_view(GetParam().page))), GetParam().outcome);
}

constexpr const char* all_inputs = "R1, R2, VCC, f, n, mode, log, seq";

INSTANTIATE_TEST_SUITE_P(
    Numbers, PlanSet,
    ::testing::Values(
        SetCase{"unit_as_said", Page::Circuit, "set R1 to 120 ohm", "set R1 120 ohm"},
        SetCase{"equals_takes_input_unit", Page::Circuit, "R1 = 120", "set R1 120 kohm"},
        SetCase{"is", Page::Circuit, "R1 is 120", "set R1 120 kohm"},
        SetCase{"no_connector", Page::Circuit, "R1 120", "set R1 120 kohm"},
        SetCase{"to", Page::Circuit, "R1 to 5", "set R1 5 kohm"},
        SetCase{"of", Page::Circuit, "R1 of 5", "set R1 5 kohm"},
        SetCase{"with", Page::Circuit, "R1 with 5", "set R1 5 kohm"},
        SetCase{"bare_k_completed", Page::Circuit, "set R1 to 4.7 k", "set R1 4.7 kohm"},
        SetCase{"kilo_omega", Page::Circuit, "set R1 to 4.7 kΩ", "set R1 4.7 kohm"},
        SetCase{"bare_m_completed", Page::Circuit, "set f to 2 M", "set f 2 MHz"},
        SetCase{"bare_k_volts", Page::Circuit, "set VCC to 5 k", "set VCC 5 kV"},
        SetCase{"bare_m_volts_no_unit", Page::Circuit, "set VCC to 5 M", "message: MV is not a unit"},
        SetCase{"bare_k_without_unit", Page::Circuit, "set n to 5 k",
                "message: n has no unit to put \"k\" in front of"},
        SetCase{"spelt_value", Page::Circuit, "change the supply voltage to nine volts", "set VCC 9 V"},
        SetCase{"for_form", Page::Circuit, "use 5 V for VCC", "set VCC 5 V"},
        SetCase{"for_form_without_verb", Page::Circuit, "5 V for VCC", "set VCC 5 V"},
        SetCase{"for_form_meaning", Page::Circuit, "use 5 V for the supply voltage", "set VCC 5 V"},
        SetCase{"for_form_unknown", Page::Circuit, "use 5 V for foo",
                "message: the open capability has no input \"foo\": its inputs are R1, R2, VCC, f, n, mode, log, seq"},
        SetCase{"for_form_unknown_without_verb", Page::Circuit, "5 V for foo", "not read"},
        SetCase{"for_form_wins", Page::Circuit, "set R1 to 5 ohm for R2", "set R2 5 ohm"},
        SetCase{"other_quantity", Page::Circuit, "set R1 to 5 V",
                "message: R1 (base resistor) is in kohm; 5 V is another quantity"},
        SetCase{"unit_without_family_kept", Page::Circuit, "set VCC to 5 kg", "set VCC 5 kg"},
        SetCase{"pure_number", Page::Circuit, "set n to 5 V", "message: n is a pure number: it takes no unit (V)"},
        SetCase{"percentage", Page::Circuit, "set R1 to 10 %",
                "message: R1 takes a value, not a percentage (say \"increase R1 by 10%\")"},
        SetCase{"percent_word", Page::Circuit, "set R1 to 10 percent",
                "message: R1 takes a value, not a percentage (say \"increase R1 by 10%\")"},
        SetCase{"fits_several", Page::Circuit, "set resistor to 5 ohm",
                "message: \"resistor\" fits more than one input: R1 (base resistor), R2 (collector resistor); name it "
                "by its symbol"},
        SetCase{"closing_words", Page::Circuit, "set R1 to 5 please now", "set R1 5 kohm"},
        SetCase{"closing_mark", Page::Circuit, "set R1 to 5 ohm !", "set R1 5 ohm"},
        SetCase{"words_after_value", Page::Circuit, "set R1 to 5 ohm and 6", "not read"},
        SetCase{"ok_after_value", Page::Circuit, "set VCC to 5 V ok", "not read"},
        SetCase{"two_names", Page::Circuit, "set R1 and R2 to 5", "not read"},
        SetCase{"question_what", Page::Circuit, "what is R1", "not read"},
        SetCase{"question_how", Page::Circuit, "how big is R1", "not read"},
        SetCase{"compute", Page::Circuit, "compute R1", "not read"},
        SetCase{"article_first", Page::Circuit, "an R1 of 5", "not read"},
        SetCase{"plain_unknown_name", Page::Circuit, "set x to 5", "not read"},
        SetCase{"word_unknown_name", Page::Circuit, "set foo to 5", "not read"},
        SetCase{"symbol_unknown", Page::Circuit, "set R9 to 5",
                "message: the open capability has no input \"R9\": its inputs are R1, R2, VCC, f, n, mode, log, seq"},
        SetCase{"symbol_unknown_equals", Page::Circuit, "R9 = 5",
                "message: the open capability has no input \"R9\": its inputs are R1, R2, VCC, f, n, mode, log, seq"},
        SetCase{"nothing_open", Page::Nothing, "set R1 to 5",
                "message: no capability is open, so there is no input \"R1\" (open one first)"}));

INSTANTIATE_TEST_SUITE_P(
    LastSet, PlanSet,
    ::testing::Values(SetCase{"set_it", Page::CircuitAfterSetR1, "set it to 5", "set R1 5 kohm"},
                      SetCase{"make_it", Page::CircuitAfterSetR1, "make it 5", "set R1 5 kohm"},
                      SetCase{"it_equals", Page::CircuitAfterSetR1, "it = 5", "set R1 5 kohm"},
                      SetCase{"set_to", Page::CircuitAfterSetR1, "set to 5", "set R1 5 kohm"},
                      SetCase{"to_alone", Page::CircuitAfterSetR1, "to 5", "not read"},
                      SetCase{"number_alone", Page::CircuitAfterSetR1, "5", "not read"},
                      SetCase{"no_last_set", Page::Circuit, "set it to 5",
                              "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"},
                      SetCase{"no_last_set_no_name", Page::Circuit, "set to 5", "not read"},
                      SetCase{"last_set_gone", Page::CircuitWithLastSetGone, "set it to 5",
                              "message: which input? The inputs are R1, R2, VCC, f, n, mode, log, seq"}));

INSTANTIATE_TEST_SUITE_P(
    Choices, PlanSet,
    ::testing::Values(
        SetCase{"choice_with_blank", Page::Circuit, "set mode to dc coupled", "set mode dc coupled"},
        SetCase{"switch_verb", Page::Circuit, "switch mode to dc coupled", "set mode dc coupled"},
        SetCase{"choice_alone_with_verb", Page::Circuit, "set ground", "set mode ground"},
        SetCase{"use_choice", Page::Circuit, "use dc coupled", "set mode dc coupled"},
        SetCase{"choice_alone", Page::Circuit, "ground", "not read"},
        SetCase{"part_of_choice", Page::Circuit, "set mode to dc", "message: mode is one of: ac, dc coupled, ground"},
        SetCase{"number_for_choice", Page::Circuit, "set mode to 5", "message: mode is one of: ac, dc coupled, ground"},
        SetCase{"switch_on", Page::Circuit, "set log to on", "set log true"},
        SetCase{"switch_yes", Page::Circuit, "set log to yes", "set log true"},
        SetCase{"switch_off", Page::Circuit, "set log to off", "set log false"},
        SetCase{"number_for_switch", Page::Circuit, "set log to 5", "message: log is one of: true, false"},
        SetCase{"maybe_for_switch", Page::Circuit, "set log to maybe", "message: log is one of: true, false"},
        SetCase{"on_is_a_connector", Page::Circuit, "log on", "message: log is one of: true, false"},
        SetCase{"set_on_is_a_connector", Page::Circuit, "set log on", "message: log is one of: true, false"},
        SetCase{"number_for_choice_base", Page::Shannon, "set base to 2", "message: base is one of: e, 2, 10"},
        SetCase{"spelt_for_choice_base", Page::Shannon, "set base to ten", "message: base is one of: e, 2, 10"},
        SetCase{"letter_choice", Page::Shannon, "set base to e", "set base e"},
        SetCase{"for_form_takes_any_type", Page::Shannon, "use 2 for base", "set base 2"},
        SetCase{"longest_choice_first", Page::Tree, "set rooted to unrooted", "set rooted unrooted"},
        SetCase{"choice_in_two_inputs", Page::Tree, "use unrooted", "not read"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, PlanSet,
    ::testing::Values(SetCase{"text_value", Page::Circuit, "set seq to ACGT", "set seq ACGT"},
                      SetCase{"text_words_as_typed", Page::Circuit, "set seq to ACGT TTGA", "set seq ACGT TTGA"},
                      SetCase{"text_after_equals", Page::Circuit, "seq = atg", "set seq atg"},
                      SetCase{"nothing_after_connector", Page::Circuit, "set seq to", "not read"},
                      SetCase{"no_connector", Page::Circuit, "set seq", "not read"},
                      SetCase{"words_for_number", Page::Circuit, "set n to many", "not read"},
                      SetCase{"vector_words", Page::Shannon, "set counts to [1, 2, 3]", "set counts [1, 2, 3]"}));

INSTANTIATE_TEST_SUITE_P(
    LivePages, PlanSet,
    ::testing::Values(SetCase{"unknown_symbol_on_gc_content", Page::GcContent, "set R9 to 5",
                              "message: the open capability has no input \"R9\": its inputs are seq"},
                      SetCase{"gc_sequence", Page::GcContent, "set seq to ATGC", "set seq ATGC"},
                      SetCase{"unit_for_a_count", Page::Petersen, "set R to 5 V",
                              "message: R is a pure number: it takes no unit (V)"},
                      SetCase{"count", Page::Petersen, "set R to 100", "set R 100"}));

TEST(ValueForInput, KeepsTheTextAndNeverConverts) {
    auto r1 = circuit_view().fields[0];
    auto result = value_for_input(SentenceValue{"470", std::string("ohm"), 470, 2}, r1);
    ASSERT_TRUE(std::holds_alternative<SetValue>(result));
    EXPECT_EQ(std::get<SetValue>(result).text, "470");
    EXPECT_EQ(std::get<SetValue>(result).unit.value_or(""), "ohm");
    auto seq = circuit_view().fields[7];
    auto text = value_for_input(SentenceValue{"5", std::string("V"), 5, 2}, seq);
    ASSERT_TRUE(std::holds_alternative<SetValue>(text));
    EXPECT_EQ(std::get<SetValue>(text).unit.value_or(""), "V");
    auto plain = value_for_input(SentenceValue{"5", std::nullopt, 5, 1}, seq);
    EXPECT_FALSE(std::get<SetValue>(plain).unit);
}

TEST(ChoiceFromWords, TrueWinsWhereverItStands) {
    auto log = circuit_view().fields[6];
    EXPECT_EQ(choice_from_words(log, words("off or on")).value_or(""), "true");
    EXPECT_EQ(choice_from_words(log, words("no")).value_or(""), "false");
    EXPECT_FALSE(choice_from_words(log, words("maybe")));
}

TEST(ChoiceFromWords, IgnoresBlanksDashesAndCase) {
    auto mode = circuit_view().fields[5];
    EXPECT_EQ(choice_from_words(mode, words("to DC Coupled")).value_or(""), "dc coupled");
    auto filter = field("kind", "filter kind", "", "", "choice", {"Low-Pass", "band_stop"});
    EXPECT_EQ(choice_from_words(filter, words("low pass")).value_or(""), "Low-Pass");
    EXPECT_EQ(choice_from_words(filter, words("bandstop")).value_or(""), "band_stop");
    // The words themselves are only joined: a dash typed between them stays.
    EXPECT_FALSE(choice_from_words(mode, words("dc-coupled")));
    EXPECT_FALSE(choice_from_words(circuit_view().fields[0], words("ac")));
    auto odd = field("k", "kind", "", "", "choice", {"", "x"});
    EXPECT_FALSE(choice_from_words(odd, words("y")));
}

}  // namespace
