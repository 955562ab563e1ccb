/*
 * Checks how JSON values become engine inputs and Python literal text, and what a blank outcome
 * holds. Two tables feed a row's JSON text through the real parser and then the conversion,
 * comparing the result with the expected one. json_of is the shared way from text to value; it
 * dereferences the parse result unchecked, so it must be given valid JSON.
 */
#include "tal/engine/outcome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using tal::InputValue;

struct InputCase {
    const char* name;
    const char* json;
    InputValue expected;
};

class JsonToInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(JsonToInput, KeepsIntegersExactAndOtherValuesAsJson) {
    const auto& c = GetParam();
    auto parsed = tal::json::parse(c.json);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(tal::json_to_input(*parsed.value), c.expected);
}

tal::json::Value json_of(const char* text) { return *tal::json::parse(text).value; }

// The spelling decides the kind: 3 stays an integer, while 3.0 and 1e3 become floats.
// 9223372036854775808 is INT64_MAX plus one, so it falls to a float, and -0 is plain 0 because
// integers have no negative zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonToInput,
    ::testing::Values(InputCase{"integer", "3", InputValue::integer(3)},
                      InputCase{"point_zero", "3.0", InputValue::number(3.0)},
                      InputCase{"minus_zero", "-0", InputValue::integer(0)},
                      InputCase{"smallest", "-9223372036854775808", InputValue::integer(INT64_MIN)},
                      InputCase{"one_past_largest", "9223372036854775808", InputValue::number(9223372036854775808.0)},
                      InputCase{"exponent", "1e3", InputValue::number(1000.0)},
                      InputCase{"string", "\"2.5 km\"", InputValue::text("2.5 km")},
                      InputCase{"null", "null", InputValue::from_json(tal::json::Value())},
                      InputCase{"list", "[1, \"a\"]", InputValue::from_json(json_of("[1, \"a\"]"))},
                      InputCase{"object", "{\"k\": 2.50}", InputValue::from_json(json_of("{\"k\": 2.50}"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonToInput, NonFiniteNumbersBecomeNaN) {
    // 1e400 is beyond the double range and is expected as NaN, not infinity. NaN differs from
    // itself, so the test asks for the kind and isnan instead of comparing inputs.
    InputValue v = tal::json_to_input(json_of("1e400"));
    ASSERT_EQ(v.kind(), InputValue::Kind::Float);
    EXPECT_TRUE(std::isnan(std::get<double>(v.value)));
}

TEST(BlankOutcome, HasOnlyCodeAndMessage) {
    tal::SolveOutcome o = tal::blank_outcome(tal::OutcomeCode::InvalidInput, "unknown capability 'Foo'");
    EXPECT_EQ(tal::outcome_code_text(o.outcome), "INVALID_INPUT");
    EXPECT_EQ(o.message, "unknown capability 'Foo'");
    EXPECT_FALSE(o.value || o.unit || o.solved_for || o.target);
    EXPECT_TRUE(o.si.empty() && o.values.empty() && o.assumptions.empty() && o.outputs.empty());
    EXPECT_TRUE(o.phrase.empty() && o.name.empty() && o.equation.empty());
}

struct LiteralCase {
    const char* name;
    const char* json;
    const char* expected;
};

class JsonLiteralText : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(JsonLiteralText, WritesPythonLiterals) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::json_literal_text(json_of(c.json)), c.expected);
}

// The expected texts follow Python's repr: single quotes unless the string itself holds one, a
// two-digit exponent in 1e-05, and .0 kept on whole floats.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonLiteralText,
    ::testing::Values(LiteralCase{"mixed_list", R"([1,"a",null,{"k":2.5}])", "[1, 'a', None, {'k': 2.5}]"},
                      LiteralCase{"single_quote_inside", R"("it's")", "\"it's\""},
                      LiteralCase{"booleans", "[true, false]", "[True, False]"},
                      LiteralCase{"minus_zero_integer", "-0", "0"}, LiteralCase{"float_repr", "1e-5", "1e-05"},
                      LiteralCase{"whole_float", "3.0", "3.0"},
                      LiteralCase{"beyond_64_bits", "9223372036854775808", "9.223372036854776e+18"},
                      LiteralCase{"overflow", "1e400", "nan"}, LiteralCase{"empty_object", "{}", "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
