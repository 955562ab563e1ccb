// The unit words the planner reads after a number: a wait's, and a change's percentage.
#include "intent/units.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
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

// Only the units of a wait and the percentage of a change: a unit of an input is the engine's reader's.
INSTANTIATE_TEST_SUITE_P(
    Words, ReadUnitWord,
    ::testing::Values(UnitCase{"seconds", "2 seconds", "s", 1}, UnitCase{"sec", "2 sec", "s", 1},
                      UnitCase{"milliseconds", "2 ms", "ms", 1}, UnitCase{"minutes", "2 minutes", "min", 1},
                      UnitCase{"minute", "1 minute", "min", 1}, UnitCase{"min", "2 min", "min", 1},
                      UnitCase{"minutes_any_case", "2 Minutes", "min", 1}, UnitCase{"per_cent", "10 per cent", "%", 2},
                      UnitCase{"percent", "10 percent", "%", 1}, UnitCase{"percent_sign", "10 %", "%", 1},
                      UnitCase{"per_alone_no_unit", "10 per", "", 0}, UnitCase{"hour_no_unit", "5 hour", "", 0},
                      UnitCase{"volts_no_unit", "5 volts", "", 0}, UnitCase{"kohm_no_unit", "5 kohm", "", 0},
                      UnitCase{"millimolar_no_unit", "5 mM", "", 0}, UnitCase{"centimorgans_no_unit", "5 cM", "", 0},
                      UnitCase{"kilogram_no_unit", "5 kg", "", 0}, UnitCase{"past_the_end", "5", "", 0}));

TEST(DivisionMessage, IsTheFixedText) { EXPECT_EQ(division_message, "dividing by zero is not a value"); }

}  // namespace
