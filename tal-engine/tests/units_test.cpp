/*
 * Table-driven checks of unit parsing, exact fraction parsing, text replacement and conversion to
 * SI. Each table row carries a name, an input and the expected outcome, and one parameterised body
 * per table runs the call and compares. Unit rows are built by ok and fails, and the body tells
 * them apart by whether the dimension is null; expected dimensions are spelled as short specs that
 * dim turns into exponents. The conversion cases feed the result of parse_unit into
 * quantity_to_si, so they depend on parsing as well.
 */
#include "tal/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using tal::BaseDim;
using tal::Dimension;
using tal::ErrorKind;
using tal::ParsedUnit;
using tal::Rational64;

// A dimension written as blank-separated "<base><num>[/<den>]" items, bases M L T I K N J A
// (mass, length, time, current, temperature, amount, luminous intensity, angle): "M1 L2 T-2".
Dimension dim(const std::string& spec) {
    // Bases that the spec does not mention keep the exponent a default Dimension gives them, so a
    // spec with no items yields that default unchanged.
    Dimension d;
    std::istringstream in(spec);
    std::string item;
    // The position of a letter here is the index into Dimension::exp, so this order has to match
    // the order of that array. For "L1/2" the letter gives index 1 and the rest gives 1 over 2.
    const std::string bases = "MLTIKNJA";
    while (in >> item) {
        size_t base = bases.find(item[0]);
        EXPECT_NE(base, std::string::npos) << item;
        std::string value = item.substr(1);
        size_t slash = value.find('/');
        // Without a slash, slash is npos and substr takes the whole value, so "T-2" gives the
        // numerator -2 and the next line supplies the denominator 1.
        int64_t num = std::stoll(value.substr(0, slash));
        int64_t den = slash == std::string::npos ? 1 : std::stoll(value.substr(slash + 1));
        d.exp[base] = Rational64{num, den};
    }
    return d;
}

struct UnitCase {
    const char* name;
    // An owning string, unlike the other text fields, because the length cases build their input
    // by concatenation and a pointer into such a temporary would dangle.
    std::string text;
    const char* dimension;  // nullptr for a failure
    double scale;
    double offset;
    const char* message;  // the failure text
};

class ParseUnit : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ParseUnit, ReadsDimensionScaleAndOffset) {
    const auto& c = GetParam();
    auto result = tal::parse_unit(c.text);
    // A null dimension selects the refusal path, where scale and offset are not looked at. The
    // exact message is compared, so rewording an error in the parser means updating the table too.
    if (c.dimension == nullptr) {
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_EQ(result.error().kind, ErrorKind::Value);
        EXPECT_EQ(result.error().message, c.message);
        return;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->dimension, dim(c.dimension));
    // Scales may be products of several factors, so this allows a few units in the last place,
    // while the offset below must match exactly.
    EXPECT_DOUBLE_EQ(result->scale, c.scale);
    EXPECT_EQ(result->offset, c.offset);
}

// The offset defaults to zero since only the Celsius spellings need one.
UnitCase ok(const char* name, std::string text, const char* dimension, double scale, double offset = 0.0) {
    return {name, std::move(text), dimension, scale, offset, ""};
}
UnitCase fails(const char* name, std::string text, const char* message) {
    return {name, std::move(text), nullptr, 0.0, 0.0, message};
}

// Several rows pin down how a symbol is split. A prefix binds before a power, so cm³ is (0.01)^3 =
// 1e-6, and mmol/L is 0.001 / 0.001 = 1. The kilogram has scale 1, which makes g 0.001 and mg
// 1e-6. Whole symbols win over a prefix reading, as in min and cd, and case matters: Nm is a
// newton metre, nm a nanometre. The sixty-character row is 1 + 28 + 1 + 29 + 1, the longest input
// accepted. The lambda uses the row name as the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reads, ParseUnit,
    ::testing::Values(
        ok("superscript_two", "m²", "L2", 1.0), ok("middle_dot", "N·m", "M1 L2 T-2", 1.0),
        ok("dot_operator", "N⋅m", "M1 L2 T-2", 1.0), ok("double_star", "m**2", "L2", 1.0),
        ok("superscript_three", "cm³", "L3", 1e-6), ok("minus_sign", "s^−1", "T-1", 1.0),
        ok("negative_power", "s^-1", "T-1", 1.0), ok("one_over", "1/s", "T-1", 1.0),
        ok("half_power_fraction", "m^(1/2)", "L1/2", 1.0), ok("half_power_decimal", "m^0.5", "L1/2", 1.0),
        ok("paren_power_blanks", "m^( 3 )", "L3", 1.0), ok("paren_power_negative_fraction", "s^(-1/2)", "T-1/2", 1.0),
        ok("reducible_power", "m^(4/2)", "L2", 1.0), ok("force", "kg*m/s^2", "M1 L1 T-2", 1.0),
        ok("concentration", "mmol/L", "N1 L-3", 1.0), ok("micro_sign", "µm", "L1", 1e-6),
        ok("greek_mu", "μL", "L3", 1e-9), ok("u_prefix", "umol", "N1", 1e-6),
        ok("kilogram_whole_symbol", "kg", "M1", 1.0), ok("gram", "g", "M1", 0.001), ok("milligram", "mg", "M1", 1e-6),
        ok("minute", "min", "T1", 60.0), ok("mile", "mi", "L1", 1609.344), ok("candela", "cd", "J1", 1.0),
        ok("newton_metre", "Nm", "M1 L2 T-2", 1.0), ok("nanometre", "nm", "L1", 1e-9),
        ok("mmhg", "mmHg", "M1 L-1 T-2", 133.322387415), ok("kilowatt_hour", "kWh", "M1 L2 T-2", 3.6e6),
        ok("kiloohm", "kΩ", "M1 L2 T-3 I-2", 1000.0), ok("ohm_word", "ohm", "M1 L2 T-3 I-2", 1.0),
        ok("celsius", "°C", "K1", 1.0, 273.15), ok("deg_c", "degC", "K1", 1.0, 273.15), ok("kelvin", "K", "K1", 1.0),
        ok("degree_sign", "°", "A1", 0.017453292519943295), ok("deg", "deg", "A1", 0.017453292519943295),
        ok("radian", "rad", "A1", 1.0), ok("revolution", "rev", "A1", 6.283185307179586),
        ok("rpm", "rpm", "T-1 A1", 2 * M_PI / 60), ok("percent", "%", "", 0.01),
        ok("parenthesised", "(m/s)^2", "L2 T-2", 1.0), ok("trimmed", "  m/s \t", "L1 T-1", 1.0),
        ok("sixty_characters", "m" + std::string(28, ' ') + "/" + std::string(29, ' ') + "s", "L1 T-1", 1.0),
        ok("one_alone", "1", "", 1.0)),
    [](const auto& info) { return std::string(info.param.name); });

// An offset unit stands alone: even the power 1 is refused. Parentheses after a caret take an
// integer or a fraction but no decimal, and blanks may sit inside them but not right after the
// caret. The only bare number that reads is 1, so 2m and 1.5 fail. The escaped U+2126 is a
// different code point from the omega accepted in kΩ. The last row has 1 + 28 + 1 + 28 + 1 + 1 =
// 60 characters as written, but 61 once ² becomes ^2, so the limit applies to the normalised text.
INSTANTIATE_TEST_SUITE_P(
    Refuses, ParseUnit,
    ::testing::Values(
        fails("blank_inside_celsius", "° C", "not a unit: ° C"),
        fails("celsius_power", "°C^2", "an offset unit cannot be raised to a power"),
        fails("celsius_power_one", "degC^1", "an offset unit cannot be raised to a power"),
        fails("celsius_paren_power", "(°C)^2", "an offset unit cannot be raised to a power"),
        fails("celsius_times", "°C*m", "an offset unit cannot be combined with another unit"),
        fails("celsius_per_second", "°C/s", "an offset unit cannot be combined with another unit"),
        fails("one_over_celsius", "1/°C", "an offset unit cannot be combined with another unit"),
        fails("kilo_gram_prefix", "mkg", "unknown unit: mkg"), fails("molar", "M", "unknown unit: M"),
        fails("decilitre", "dL", "unknown unit: dL"), fails("hectopascal", "hPa", "unknown unit: hPa"),
        fails("kilo_calorie", "kCal", "unknown unit: kCal"), fails("unbalanced", "(m/s", "unbalanced parenthesis"),
        fails("stray_close", "m)", "not a unit: m)"), fails("two_symbols", "kg m", "not a unit: kg m"),
        fails("trailing_operator", "m/", "not a unit: m/"), fails("leading_operator", "*m", "not a unit: *m"),
        fails("double_power", "m^2^3", "not a unit: m^2^3"),
        fails("zero_denominator_power", "m^(2/0)", "not a unit: m^(2/0)"),
        fails("blank_after_caret", "m^ 2", "not a unit: m^ 2"), fails("point_power", "m^.5", "not a unit: m^.5"),
        fails("decimal_in_parens", "m^(1.5)", "not a unit: m^(1.5)"),
        fails("number_before", "10 m", "not a unit: 10 m"), fails("digit_glued", "2m", "not a unit: 2m"),
        fails("digit_after", "m2", "not a unit: m2"), fails("decimal", "1.5", "not a unit: 1.5"),
        fails("exponent_number", "1e3", "not a unit: 1e3"), fails("ohm_sign", "k\u2126", "not a unit: k\u2126"),
        fails("empty", "", "empty or oversized unit"), fails("blank", "   ", "empty or oversized unit"),
        fails("sixty_one_characters", "m" + std::string(29, ' ') + "/" + std::string(29, ' ') + "s",
              "empty or oversized unit"),
        fails("superscript_counts_after_normalising", "m" + std::string(28, ' ') + "/" + std::string(28, ' ') + "s²",
              "empty or oversized unit")),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, so it runs once under its own suite name, apart from the prefixed Reads and
// Refuses instances. It compares parsed results with each other instead of with a table.
TEST(ParseUnit, EquivalentSpellingsGiveTheSameUnit) {
    auto a = tal::parse_unit("s^-1");
    auto b = tal::parse_unit("1/s");
    auto c = tal::parse_unit("Hz");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->dimension, b->dimension);
    EXPECT_EQ(a->dimension, c->dimension);
    EXPECT_EQ(a->scale, b->scale);
    auto rpm = tal::parse_unit("rpm");
    ASSERT_TRUE(rpm);
    // Exact equality, stricter than the tolerant comparison the table makes for the same unit:
    // 2π/60 must come out as this very double.
    EXPECT_EQ(rpm->scale, 0.10471975511965977);
}

struct RationalCase {
    const char* name;
    const char* text;
    // When false, num and den are placeholders that the test does not compare.
    bool reads;
    int64_t num;
    int64_t den;
};

class ParseRational : public ::testing::TestWithParam<RationalCase> {};

TEST_P(ParseRational, ReadsExactFractions) {
    const auto& c = GetParam();
    auto r = tal::parse_rational(c.text);
    if (!c.reads) {
        // The streamed part is evaluated only if the expectation fails, which is when r holds a
        // value, so the dereference does not touch an empty result.
        EXPECT_FALSE(r.has_value()) << r->num << "/" << r->den;
        return;
    }
    ASSERT_TRUE(r.has_value());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(*r, (Rational64{c.num, c.den}));
}

// Expected pairs are in lowest terms with the sign on the numerator, so 3/-6 is -1 over 2. The
// limits follow from int64_t: eighteen decimals need the denominator 10^18, which fits, while
// nineteen need 10^19, which does not. Likewise -9223372036854775808/-1 would be 2^63, one above
// INT64_MAX. A decimal reads only by itself, not as part of a fraction, so 1.5/2 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRational,
    ::testing::Values(RationalCase{"reduces", "2/4", true, 1, 2},
                      RationalCase{"negative_numerator", "-6/4", true, -3, 2},
                      RationalCase{"negative_denominator", "3/-6", true, -1, 2},
                      RationalCase{"blanks_around_parts", " 1 / 3 ", true, 1, 3},
                      RationalCase{"integer", "7", true, 7, 1}, RationalCase{"plus_integer", "+7", true, 7, 1},
                      RationalCase{"zero", "0", true, 0, 1}, RationalCase{"zero_fraction", "0/5", true, 0, 1},
                      RationalCase{"half", "0.5", true, 1, 2}, RationalCase{"negative_decimal", "-1.5", true, -3, 2},
                      RationalCase{"leading_point", ".25", true, 1, 4},
                      RationalCase{"trailing_point", "5.", true, 5, 1},
                      RationalCase{"eighteen_decimals", "0.000000000000000001", true, 1, 1000000000000000000},
                      RationalCase{"nineteen_decimals", "0.0000000000000000001", false, 0, 0},
                      RationalCase{"largest", "9223372036854775807", true, INT64_MAX, 1},
                      RationalCase{"overflow", "9223372036854775808", false, 0, 0},
                      RationalCase{"unrepresentable_quotient", "-9223372036854775808/-1", false, 0, 0},
                      RationalCase{"letter", "x", false, 0, 0}, RationalCase{"zero_denominator", "1/0", false, 0, 0},
                      RationalCase{"decimal_over_integer", "1.5/2", false, 0, 0},
                      RationalCase{"empty", "", false, 0, 0}, RationalCase{"point_alone", ".", false, 0, 0},
                      RationalCase{"two_points", "1.2.3", false, 0, 0}, RationalCase{"exponent", "1e3", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplaceCase {
    const char* name;
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, ReplacesFromTheLeftWithoutOverlap) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::replace_all(c.text, c.pattern, c.replacement), c.expected);
}

// In "***" the leftmost two stars become ^ and the third has no partner left, giving "^*". The
// growing row shows that inserted text is not searched again: each a of "aa" turns into "aa" once,
// where rescanning would never end. An empty pattern leaves the text as it was instead of matching
// at every position.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll,
                         ::testing::Values(ReplaceCase{"two_powers", "a**b**c", "**", "^", "a^b^c"},
                                           ReplaceCase{"three_stars", "***", "**", "^", "^*"},
                                           ReplaceCase{"absent", "abc", "x", "y", "abc"},
                                           ReplaceCase{"empty_pattern", "abc", "", "y", "abc"},
                                           ReplaceCase{"growing", "aa", "a", "aa", "aaaa"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuantityCase {
    const char* name;
    double number;
    const char* unit;
    // True for a span between two readings, where the unit's offset must not be added.
    bool difference;
    double si;
};

class QuantityToSi : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityToSi, AppliesScaleAndOffset) {
    const auto& c = GetParam();
    // The unit comes from the parser instead of being built by hand, so a wrong scale or offset
    // there fails these cases too.
    auto unit = tal::parse_unit(c.unit);
    ASSERT_TRUE(unit);
    EXPECT_DOUBLE_EQ(tal::quantity_to_si(c.number, *unit, c.difference), c.si);
}

// The two Celsius rows differ only in the flag: 25 * 1 + 273.15 = 298.15 as a temperature, but 25
// as a difference. Units without an offset just scale, so 2.5 km is 2.5 * 1000 = 2500.
INSTANTIATE_TEST_SUITE_P(Cases, QuantityToSi,
                         ::testing::Values(QuantityCase{"celsius_temperature", 25, "°C", false, 298.15},
                                           QuantityCase{"celsius_difference", 25, "°C", true, 25},
                                           QuantityCase{"kilometres", 2.5, "km", false, 2500},
                                           QuantityCase{"millimolar", 3, "mmol/L", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
