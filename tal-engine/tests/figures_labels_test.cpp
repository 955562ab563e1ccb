/*
 * Checks how a chosen number is written back into a list of inputs as text, and how outputs and
 * inputs are worded for figure labels. A SweepCandidate decides the form written: one element of a
 * matrix or vector, a whole number, a number inside a sentence, or a plain value with its unit.
 * The first test edits and copies its candidates between checks, so the order of its statements
 * matters. The label tests compare exact strings, non-ASCII letters included.
 */
#include "tal/figures/labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"

namespace {

using tal::AnswerOutput;
using tal::InputValue;
using tal::SweepCandidate;

// Returns the first entry of that name, so a duplicate further on goes unseen here; std::get
// throws if the value isn't held as a string.
std::string changed(const tal::InputList& inputs, const std::string& name) {
    for (const auto& [n, v] : inputs)
        if (n == name) return std::get<std::string>(v.value);
    return "(absent)";
}

TEST(InputsWithNumber, WrittenAsTheUserWouldTypeThem) {
    SweepCandidate matrix;
    matrix.location = tal::CandidateLocation::Element;
    matrix.matrix = true;
    matrix.columns = 3;
    // The index counts from zero along the rows: 4 with 3 columns is row 1, column 1, so the 5
    // becomes 7.
    matrix.index = 4;
    matrix.name = "M";
    matrix.values = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(changed(tal::inputs_with_number({{"M", InputValue::text("x")}}, matrix, 7), "M"),
              "1.0 2.0 3.0; 4.0 7.0 6.0");

    // The copy keeps columns = 3, yet with matrix off the values are joined by commas and no
    // semicolon appears.
    SweepCandidate vector = matrix;
    vector.matrix = false;
    vector.index = 1;
    vector.values = {1, 2.5, 3};
    EXPECT_EQ(changed(tal::inputs_with_number({{"M", InputValue::text("x")}}, vector, 0.1), "M"), "1.0, 0.1, 3.0");

    SweepCandidate integer;
    integer.name = "n";
    integer.integer = true;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
    // give 2 and -2.
    EXPECT_EQ(changed(tal::inputs_with_number({{"n", InputValue::integer(1)}}, integer, 2.5), "n"), "3");
    EXPECT_EQ(changed(tal::inputs_with_number({{"n", InputValue::integer(1)}}, integer, -2.5), "n"), "-3");
    // A number too large for a signed 64-bit integer stops at the largest one.
    EXPECT_EQ(changed(tal::inputs_with_number({{"n", InputValue::integer(1)}}, integer, 1e300), "n"),
              "9223372036854775807");

    SweepCandidate in_text;
    in_text.name = "label";
    // The range is half open in bytes: "sample " fills 0 to 6, so 7 to 9 covers "12". Only that
    // range is replaced, with 15.4 written as 15 and no unit added.
    in_text.text_number = tal::TextNumber{"sample 12 of batch B", 7, 9};
    in_text.unit_text = "ignored";
    EXPECT_EQ(changed(tal::inputs_with_number({{"label", InputValue::text("x")}}, in_text, 15.4), "label"),
              "sample 15 of batch B");

    SweepCandidate plain;
    plain.name = "c";
    plain.unit_text = "mM";
    // The repeated name shows that both "c" entries are rewritten while "d" between them keeps its
    // value and place.
    tal::InputList twice = {{"c", InputValue::number(1)}, {"d", InputValue::integer(4)}, {"c", InputValue::number(2)}};
    tal::InputList out = tal::inputs_with_number(twice, plain, 2.5);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].second, InputValue::text("2.5 mM"));
    EXPECT_EQ(out[1].second, InputValue::integer(4));
    EXPECT_EQ(out[2].second, InputValue::text("2.5 mM"));
    plain.unit_text.clear();
    EXPECT_EQ(changed(tal::inputs_with_number(twice, plain, 2), "c"), "2.0");
    // The replacement is a text value even though "d" held an integer and "7" reads as one.
    EXPECT_EQ(tal::inputs_with_text(twice, "d", "7")[1].second, InputValue::text("7"));
}

TEST(Labels, QuantityAndAxisLabels) {
    std::vector<AnswerOutput> outputs = {
        {"rate", "mM/s", "Reaction rate", tal::json::Value::number(1.0)},
        {"ratio", "1", "", tal::json::Value::number(1.0)},
        {"long", "", std::string(60, 'a'), tal::json::Value::number(1.0)},
    };
    // Entry numbers in labels count from one, so index 1 reads "entry 2".
    EXPECT_EQ(tal::quantity_label(outputs, {"rate", 1}), "Reaction rate, entry 2 (mM/s)");
    EXPECT_EQ(tal::quantity_label(outputs, {"ratio", std::nullopt}), "Ratio");
    // The 60 letters are cut to 45, the capital and 44 more, before the dots and the entry are
    // added.
    EXPECT_EQ(tal::quantity_label(outputs, {"long", 0}), "A" + std::string(44, 'a') + "..., entry 1");
    EXPECT_EQ(tal::quantity_label(outputs, {"missing", std::nullopt}), "Missing");
    EXPECT_EQ(tal::meaning_or_name(outputs, "ratio"), "ratio");
    EXPECT_EQ(tal::meaning_or_name(outputs, "rate"), "Reaction rate");
    EXPECT_EQ(tal::meaning_or_name(outputs, "zz"), "zz");

    SweepCandidate c;
    c.label = "substrate concentration";
    c.display_unit = "mM";
    EXPECT_EQ(tal::input_axis_label(c), "Substrate concentration (mM)");
    // A unit of "1" is left out of the label, as for "ratio" above.
    c.display_unit = "1";
    EXPECT_EQ(tal::input_axis_label(c), "Substrate concentration");
}

TEST(Labels, TextTransforms) {
    // A capital may take more bytes or letters than its original: ß becomes SS, and the micro sign
    // becomes the Greek capital mu.
    const std::pair<const char*, const char*> capitalized[] = {{"ßx", "SSx"}, {"abc", "Abc"}, {"", ""},
                                                               {"1a", "1a"},  {"éa", "Éa"},   {"µm", "\u039Cm"}};
    for (const auto& [in, out] : capitalized) EXPECT_EQ(tal::capitalize_first(in), out) << in;

    // The tail goes only when a space stands before its bracket and the text ends with it. The cut
    // falls at the last such bracket, hence "a (b" from the nested case.
    const std::pair<const char*, const char*> tails[] = {{"Growth rate (per day)", "Growth rate"},
                                                         {"f(x)", "f(x)"},
                                                         {" (all)", ""},
                                                         {"a (b) c", "a (b) c"},
                                                         {"a (b (c))", "a (b"}};
    for (const auto& [in, out] : tails) EXPECT_EQ(tal::drop_parenthesized_tail(in), out) << in;

    // Words such as "DNA", "Km2" and the lone "A" keep their capitals, but "Km" followed by a
    // space is lowered like an ordinary word.
    const std::pair<const char*, const char*> words[] = {{"Substrate concentration", "substrate concentration"},
                                                         {"DNA length", "DNA length"},
                                                         {"A", "A"},
                                                         {"Km2", "Km2"},
                                                         {"pH", "pH"},
                                                         {"Km value", "km value"},
                                                         {"  Rate", "  rate"},
                                                         {"   ", "   "},
                                                         {"Élan vital", "élan vital"}};
    for (const auto& [in, out] : words) EXPECT_EQ(tal::lowercase_first_word(in), out) << in;
}

}  // namespace
