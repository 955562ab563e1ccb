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

TEST(UnitFamilyOf, GivesBaseAndFactorByExactText) {
    auto kohm = unit_family("kohm");
    ASSERT_TRUE(kohm);
    EXPECT_EQ(kohm->base, "ohm");
    EXPECT_DOUBLE_EQ(kohm->factor, 1000);
    auto mhz = unit_family("MHz");
    ASSERT_TRUE(mhz);
    EXPECT_EQ(mhz->base, "Hz");
    EXPECT_DOUBLE_EQ(mhz->factor, 1e6);
    for (const char* none : {"ohms", "%", "k", "M", "kg", "rad/s", "mhz"}) EXPECT_FALSE(unit_family(none)) << none;
    EXPECT_NE(unit_family("deg")->base, unit_family("rad")->base);
}

struct ConvertCase {
    const char* name;
    const char* field_unit;
    const char* value_unit;  // "" for none
    double value;
    double converted;
    const char* message = "";
};

class ConvertToInputUnit : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertToInputUnit, ConvertsOrSaysWhyNot) {
    const ConvertCase& c = GetParam();
    auto input = field("x", "a quantity", "120", c.field_unit, "number");
    SentenceValue value{"", std::nullopt, c.value, 1};
    if (*c.value_unit) value.unit = c.value_unit;
    auto result = convert_to_input_unit(input, value);
    if (*c.message) {
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.message);
    } else {
        ASSERT_TRUE(std::holds_alternative<double>(result));
        EXPECT_DOUBLE_EQ(std::get<double>(result), c.converted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quantities, ConvertToInputUnit,
    ::testing::Values(ConvertCase{"ohm_into_kohm", "kohm", "ohm", 470, 0.47},
                      ConvertCase{"mhz_into_khz", "kHz", "MHz", 2, 2000},
                      ConvertCase{"no_unit_unchanged", "kohm", "", 5, 5},
                      ConvertCase{"unit_without_family", "kohm", "kg", 5, 0, "\"kg\" is not a unit for x"},
                      ConvertCase{"input_without_family", "mol", "V", 5, 0, "x has no unit to compare V with"},
                      ConvertCase{"other_quantity", "kohm", "V", 5, 0, "x is in kohm; V is another quantity"}));

TEST(DivisionMessage, IsTheFixedText) { EXPECT_EQ(division_message, "dividing by zero is not a value"); }

}  // namespace
