#include "tal/ask/lists_units.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tal/engine/value_text.hpp"

namespace {

using tal::ask::read_unit_after;
using tal::ask::tokenize_question;

struct UnitCase {
    std::string text;  // a number first
    std::optional<std::string> unit;
    size_t tokens = 0;
};

TEST(ReadUnitAfter, ReadsTheLongestUnitWrittenTogether) {
    const UnitCase cases[] = {
        {"37 °C", "°C", 2},        {"5 mmol/L", "mmol/L", 3},  {"5 m s^-1", "m", 1},         {"5 m/s^-1", "m/s^-1", 6},
        {"5 kg m", "kg", 1},       {"5 m/", "m", 1},           {"2 min", "min", 1},          {"50 %", "%", 1},
        {"3 4", std::nullopt, 0},  {"2 [1]", std::nullopt, 0}, {"2 xyzzy", std::nullopt, 0}, {"2", std::nullopt, 0},
        {"2 /s", std::nullopt, 0},
    };
    for (const UnitCase& c : cases) {
        auto tokens = tokenize_question(c.text);
        auto unit = read_unit_after(tokens, 0);
        ASSERT_EQ(unit.has_value(), c.unit.has_value()) << c.text;
        if (!unit) continue;
        EXPECT_EQ(unit->text, *c.unit) << c.text;
        EXPECT_EQ(unit->tokens, c.tokens) << c.text;
    }
    // The door learns where the unit ends and what it measures; its scale and offset stay the reader's.
    const std::string celsius = read_unit_after(tokenize_question("37 °C"), 0).value().text;
    EXPECT_TRUE(tal::literal_in_unit_stands_for("37", celsius, 310.15, 1e-12));
    const std::string minutes = read_unit_after(tokenize_question("2 min"), 0).value().text;
    EXPECT_TRUE(tal::literal_in_unit_stands_for("2", minutes, 120.0, 1e-12));
}

// What a door may ask of a unit gives no number back: its kind, and whether a literal written with
// it stands for a number in SI, converted as a solve converts it.
TEST(UnitQuestions, AnswerWithoutGivingTheNumber) {
    struct Case {
        const char* literal;
        const char* unit;
        double si;
        bool with_offset;
        bool stands;
    };
    const Case cases[] = {
        {"37", "°C", 310.15, true, true}, {"37", "°C", 37.0, false, true},  {"37", "°C", 37.0, true, false},
        {"2", "min", 120.0, true, true},  {"2", "min", 2.0, true, false},   {"5", "mmol/L", 5.0, true, true},
        {"1.5", "h", 5400.0, true, true}, {"2", "xyzzy", 2.0, true, false}, {"two", "min", 120.0, true, false},
        {"2", "", 2.0, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tal::literal_in_unit_stands_for(c.literal, c.unit, c.si, 1e-9, c.with_offset), c.stands)
            << c.literal << " " << c.unit << " " << c.si;
    ASSERT_TRUE(tal::unit_kind_named_by("mmol/L"));
    EXPECT_EQ(*tal::unit_kind_named_by("mmol/L"), *tal::unit_kind_named_by("mol/m^3"));
    EXPECT_NE(*tal::unit_kind_named_by("min"), *tal::unit_kind_named_by("mmol/L"));
    EXPECT_FALSE(tal::unit_kind_named_by("xyzzy"));
    EXPECT_FALSE(tal::unit_kind_named_by(""));
}

// Every door asks the one list, in any case: a magnitude one door missed would pass there unread.
TEST(MagnitudeWords, OneListInAnyCase) {
    for (const char* word : {"thousand", "Thousands", "MILLION", "billions", "hundred", "k", "lakh", "dozen", "tens"})
        EXPECT_TRUE(tal::is_magnitude_word(word)) << word;
    for (const char* word : {"ten", "thousandth", "kg", "", "dozens of"})
        EXPECT_FALSE(tal::is_magnitude_word(word)) << word;
}

TEST(ParseNumberList, ReadsStrictAndLenientLists) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"[1, 2, 3]", "[1,2,3]"},
        // A final comma leaves an empty item, which every door refuses.
        {"[1,2,3,]", std::nullopt},
        {" (3, 4) ", "[3,4]"},
        {"(1, 2)", "[1,2]"},
        {"( )", "[]"},
        {"[[1, 0], [0, 1]]", "[[1,0],[0,1]]"},
        {"[[[1]]]", "[[[1]]]"},
        {"[1.5e-3]", "[1.5e-3]"},
        {"[1e400]", "[1e400]"},
        {"[.5, 1.]", "[0.5,1.0]"},
        {"[.5, 1.,]", std::nullopt},
        {"[1 2]", std::nullopt},
        {"[1,,2]", std::nullopt},
        {"[a, b]", std::nullopt},
        {"[1, 2", std::nullopt},
        {"[[[[1]]]]", std::nullopt},
        {"[1e400,]", std::nullopt},
        {"[\"1\"]", std::nullopt},
        {"{\"a\": 1}", std::nullopt},
        {"5", std::nullopt},
        {"[1] x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, json] : cases) {
        const auto shape = tal::number_list_shape(text);
        ASSERT_EQ(shape.has_value(), json.has_value()) << text;
        // A number no double holds has no numbers to compare; its shape says so.
        if (!shape) continue;
        if (shape->finite) {
            EXPECT_TRUE(tal::write_same_numbers(text, *json, 0.0)) << text;
        } else {
            EXPECT_EQ(*json, "[1e400]") << text;
        }
    }
}

TEST(ParseNumberList, LimitsItemsPerArray) {
    auto list_of = [](int n, const char* tail) {
        std::string text = "[";
        for (int i = 0; i < n; ++i) text += "1,";
        return text + tail;
    };
    EXPECT_EQ(tal::number_list_shape(list_of(1999, "1]"))->items, 2000u);
    EXPECT_FALSE(tal::number_list_shape(list_of(2000, "1]")));
    // A final comma leaves an empty item, which every door refuses.
    EXPECT_FALSE(tal::number_list_shape(list_of(2000, "]")));
    EXPECT_FALSE(tal::number_list_shape(list_of(2001, "]")));
}

}  // namespace
