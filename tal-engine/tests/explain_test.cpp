/*
 * Checks how placeholders in an explanation text are filled from a JSON record of inputs and
 * outputs, and how single JSON values are rendered for display. Two tables drive the parameterized
 * tests; their rows pass JSON as text through one shared parse helper and name either the exact
 * string wanted or nullopt for a refusal. The last tests call the placeholder parser and the
 * number reader directly, without a record.
 */
#include "tal/explain.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tal::json::Value;

// Bad JSON is recorded as a non-fatal failure and a default Value is returned, so a failed parse
// is not dereferenced and the calling test runs on.
Value json(std::string_view text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : Value();
}

struct FillCase {
    const char* name;
    const char* text;
    const char* data;
    // nullopt means the whole fill is refused. A text with no valid placeholder is not a refusal:
    // it is expected back unchanged.
    std::optional<std::string> want;
};

class FillExplanation : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillExplanation, FillsEveryPlaceholderOrNothing) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::fill_explanation(c.text, json(c.data)), c.want);
}

// The unit "1" is left out after the value, and asking for it with {unit:H} gives nothing.
const char* const h_plain = R"({"outputs": {"H": {"value": 1.5, "unit": "1"}}})";
// The two sides hold different numbers, so the result tells which one was read: 4 from outputs, 3
// from inputs.
const char* const both_n = R"({"inputs": {"n": {"value": 3, "unit": ""}}, "outputs": {"n": {"value": 4}}})";

// One placeholder that cannot be resolved voids the whole text: "{out:H} and {out:G}" gives
// nullopt although H alone would resolve.
INSTANTIATE_TEST_SUITE_P(
    Explain, FillExplanation,
    ::testing::Values(
        FillCase{"unit_one_dropped", "H = {out:H}", h_plain, "H = 1.5"},
        FillCase{"unit_written", "H = {out:H}", R"({"outputs": {"H": {"value": 1.5, "unit": "bits"}}})",
                 "H = 1.5 bits"},
        FillCase{"unit_of_one", "{unit:H}", h_plain, std::nullopt},
        FillCase{"unit_null", "{unit:H}", R"({"outputs": {"H": {"value": 1.5, "unit": null}}})", std::nullopt},
        FillCase{"unit_missing", "{unit:H}", R"({"outputs": {"H": {"value": 1.5}}})", std::nullopt},
        FillCase{"unit_number_as_json", "{unit:H}", R"({"outputs": {"H": {"value": 1, "unit": 2}}})", "2"},
        FillCase{"val_takes_output_first", "{val:n}", both_n, "4"}, FillCase{"in_takes_input", "{in:n}", both_n, "3"},
        FillCase{"unit_falls_back_to_input", "{unit:m}", R"({"inputs": {"m": {"value": 3, "unit": "kg"}}})", "kg"},
        FillCase{"no_valid_placeholder", "Use {x} and {in:} and {in:9a} and {foo:bar}", "{}",
                 "Use {x} and {in:} and {in:9a} and {foo:bar}"},
        FillCase{"doubled_braces", "{{out:H}}", h_plain, "{1.5}"}, FillCase{"lone_brace_at_end", "a {", "{}", "a {"},
        FillCase{"unknown_symbol", "{out:H} and {out:G}", h_plain, std::nullopt},
        FillCase{"entry_not_object", "{out:H}", R"({"outputs": {"H": 1.5}})", std::nullopt},
        FillCase{"null_value", "{out:H}", R"({"outputs": {"H": {"value": null}}})", std::nullopt},
        FillCase{"list_with_null", "{out:H}", R"({"outputs": {"H": {"value": [1, null]}}})", std::nullopt},
        FillCase{"list_value", "{out:H}", R"({"outputs": {"H": {"value": [1, 2.50, true]}}})", "[1, 2.5, yes]"},
        FillCase{"outputs_not_object", "{out:H}", R"({"outputs": [1]})", std::nullopt},
        FillCase{"text_without_braces", "plain", "null", "plain"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RenderCase {
    const char* name;
    const char* value;
    std::optional<std::string> want;
};

class RenderValue : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderValue, RendersForDisplay) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::render_value(json(c.value)), c.want);
}

// Whole and float literals differ: 123456789 keeps its digits, 123456789.0 is cut to six
// significant ones. A null inside a list or object voids the whole result. An object with just re
// and im reads as a complex number and keeps the sign of a zero imaginary part, while a third
// member makes it an ordinary object.
INSTANTIATE_TEST_SUITE_P(
    Explain, RenderValue,
    ::testing::Values(RenderCase{"whole", "42", "42"}, RenderCase{"minus_zero", "-0", "0"},
                      RenderCase{"trailing_zeros", "0.1000", "0.1"}, RenderCase{"small", "1e-7", "1e-07"},
                      RenderCase{"long_whole", "123456789", "123456789"},
                      RenderCase{"long_float", "123456789.0", "1.23457e+08"}, RenderCase{"null", "null", std::nullopt},
                      RenderCase{"false", "false", "no"}, RenderCase{"string", R"("a \"b\"")", "a \"b\""},
                      RenderCase{"list", "[1, 2.50, true]", "[1, 2.5, yes]"},
                      RenderCase{"list_with_null", "[1, null]", std::nullopt},
                      RenderCase{"complex", R"({"re": 1, "im": -2})", "1 - 2i"},
                      RenderCase{"complex_zero_im", R"({"re": 0.5, "im": 0})", "0.5 + 0i"},
                      RenderCase{"complex_minus_zero", R"({"re": 1, "im": -0.0})", "1 - 0i"},
                      RenderCase{"complex_bad_im", R"({"re": 1, "im": "x"})", std::nullopt},
                      RenderCase{"three_members", R"({"re": 1, "im": 2, "k": 3})", "{re: 1, im: 2, k: 3}"},
                      RenderCase{"object_with_null", R"({"a": null})", std::nullopt},
                      RenderCase{"empty_list", "[]", "[]"}, RenderCase{"empty_object", "{}", "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parsed text starts after the opening brace, and the length includes the closing one: "unit:"
// is 5, "H_2" is 3 and "}" is 1, which makes 9.
TEST(Explain, ParsePlaceholderGivesPrefixNameAndLength) {
    auto p = tal::parse_placeholder("unit:H_2} rest");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->prefix, tal::PlaceholderPrefix::Unit);
    EXPECT_EQ(p->name, "H_2");
    EXPECT_EQ(p->length, 9u);
    // The refused texts cover an empty name, a name starting with a digit, an unknown prefix, no
    // closing brace, no colon and a blank in the name.
    for (const char* bad : {"in:", "in:}", "in:9a}", "foo:bar}", "out:H", "outH}", "out:a b}"})
        EXPECT_FALSE(tal::parse_placeholder(bad).has_value()) << bad;
}

// A number written as a JSON string is not converted.
TEST(Explain, NumberValueReadsOnlyNumbers) {
    EXPECT_EQ(tal::number_value(json("2.5")), 2.5);
    EXPECT_FALSE(tal::number_value(json("\"2.5\"")).has_value());
    EXPECT_FALSE(tal::number_value(json("null")).has_value());
}

}  // namespace
