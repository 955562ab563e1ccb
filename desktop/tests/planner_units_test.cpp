// Unit words after a number, the quantity behind each unit text, and a value moved into the unit of
// an input on screen.
#include "intent/units.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using talvio::planner_test::field;
using talvio::planner_test::words;

struct UnitCase {
    const char* name;
    const char* sentence;  // the unit is read at the second word
    const char* unit;      // "" for none
    size_t words = 0;
};

class ReadUnitWord : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ReadUnitWord, GivesTheShortUnitText) {
    auto unit = read_unit_word(words(GetParam().sentence), 1);
    EXPECT_EQ(unit ? unit->unit : "", GetParam().unit);
    if (unit) {
        EXPECT_EQ(unit->words, GetParam().words);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ReadUnitWord,
    ::testing::Values(UnitCase{"kilo_ohms", "4.7 kilo ohms", "kohm", 2}, UnitCase{"k_ohm", "4.7 k ohm", "kohm", 2},
                      UnitCase{"bare_k", "4.7 k", "k", 1}, UnitCase{"bare_capital_m", "2 M", "M", 1},
                      UnitCase{"small_m_is_metre", "2 m", "m", 1}, UnitCase{"capital_m_ohm", "2 M ohm", "Mohm", 2},
                      UnitCase{"per_cent", "10 per cent", "%", 2}, UnitCase{"percent", "10 percent", "%", 1},
                      UnitCase{"percent_sign", "10 %", "%", 1}, UnitCase{"capital_mv_is_millivolt", "5 MV", "mV", 1},
                      UnitCase{"small_mohm", "5 mohm", "mohm", 1}, UnitCase{"capital_mohm", "5 Mohm", "Mohm", 1},
                      UnitCase{"milli_omega_is_no_unit", "5 mΩ", "", 0}, UnitCase{"mega_omega", "5 MΩ", "Mohm", 1},
                      UnitCase{"kilo_omega", "5 kΩ", "kohm", 1}, UnitCase{"small_a_no_unit", "5 a", "", 0},
                      UnitCase{"small_h_no_unit", "5 h", "", 0}, UnitCase{"capital_a", "5 A", "A", 1},
                      UnitCase{"capital_h", "5 H", "H", 1}, UnitCase{"kpa_as_typed", "3 KPA", "KPA", 1},
                      UnitCase{"khz_any_case", "3 KHZ", "kHz", 1}, UnitCase{"micro_sign", "3 µs", "us", 1},
                      UnitCase{"greek_mu_no_unit", "3 μs", "", 0}, UnitCase{"volts", "5 volts", "V", 1},
                      UnitCase{"hour_no_unit", "5 hour", "", 0}, UnitCase{"nano_amp_written", "5 nA", "nA", 1},
                      UnitCase{"na_small_no_unit", "5 na", "", 0}, UnitCase{"milliwatt_written", "5 mW", "mW", 1},
                      UnitCase{"mw_small_no_unit", "5 mw", "", 0}, UnitCase{"kilogram_as_typed", "5 kg", "kg", 1},
                      UnitCase{"long_word_no_unit", "5 millihenries_x", "", 0}, UnitCase{"past_the_end", "5", "", 0}));

TEST(DivisionMessage, IsTheFixedText) { EXPECT_EQ(division_message, "dividing by zero is not a value"); }

}  // namespace
