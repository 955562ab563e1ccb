/*
 * Checks how entered inputs turn into the list of numbers that a sweep may vary. Most tests pair
 * hand-built specs with an input list, matched by symbol, and pass both to collect_candidates with
 * a third number that can shorten the result. They then read the returned records by position, so
 * the order of the inputs matters as much as their values. Splitting a text into number and unit,
 * finding the node names of an edge list and deriving specs from a model are each tested directly.
 */
#include "tal/figures/candidates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"

namespace {

using tal::InputSpec;
using tal::InputValue;
using tal::SweepCandidate;

// The meaning is built as "the " plus the symbol, and the labels expected further down start with
// it: symbol "v" leads to "the v, entry 6". Limits and choices keep their defaults, so a test that
// needs a minimum sets it afterwards.
InputSpec spec(const char* symbol, const char* type, const char* unit = "") {
    InputSpec s;
    s.symbol = symbol;
    s.meaning = std::string("the ") + symbol;
    s.type = type;
    s.unit = unit;
    s.pack_input = fixtures::input(symbol, type, "number", s.meaning.c_str());
    return s;
}

InputValue text(std::string s) { return InputValue::text(std::move(s)); }

TEST(SplitNumberUnit, LeadingNumberAndUnitText) {
    struct Case {
        const char* text;
        // No value means that the text is not a number with an optional unit; an empty string in
        // the pair means a number without a unit.
        std::optional<std::pair<double, std::string>> expected;
    };
    // An exponent counts only with digits after it, so "1e" is the number 1 with the unit "e". A
    // number too large for a double is refused instead of becoming infinity, with or without a
    // unit behind it. The Unicode minus sign works like the ASCII one.
    const Case cases[] = {
        {"12.5 mM", std::pair{12.5, std::string("mM")}},
        {"\u22123", std::pair{-3.0, std::string()}},
        {"  +4 ", std::pair{4.0, std::string()}},
        {"2*x", std::nullopt},
        {"3 (approx)", std::nullopt},
        {"1e3 g", std::pair{1000.0, std::string("g")}},
        {"1e", std::pair{1.0, std::string("e")}},
        {"1e999", std::nullopt},
        {"1e999 m", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"m 3", std::nullopt},
        {".5", std::pair{0.5, std::string()}},
    };
    for (const Case& c : cases) EXPECT_EQ(tal::split_number_unit(c.text), c.expected) << c.text;
}

TEST(Candidates, NumbersIntegersAndTheirUnits) {
    std::vector<InputSpec> specs = {spec("c", "number", "M"), spec("n", "integer"), spec("k", "integer"),
                                    spec("q", "integer")};
    specs[0].has_minimum = true;
    // Five inputs go in and three come out. "7.0" passes as an integer because its value is whole,
    // "7 items" does not pass for an integer input, and "unknown" has no spec to match.
    auto list = tal::collect_candidates({{"c", text("2.5 mM")},
                                         {"n", text("7.0")},
                                         {"k", text("7 items")},
                                         {"q", InputValue::integer(3)},
                                         {"unknown", InputValue::number(1)}},
                                        specs, 400);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "c");
    EXPECT_EQ(list[0].value, 2.5);
    EXPECT_EQ(list[0].unit_text, "mM");
    // The unit typed by the user wins over the spec's "M", and the value stays 2.5 in that typed
    // unit instead of being converted.
    EXPECT_EQ(list[0].display_unit, "mM");
    EXPECT_TRUE(list[0].has_minimum);
    EXPECT_EQ(list[0].label, "the c");
    EXPECT_FALSE(list[0].integer);
    EXPECT_EQ(list[1].name, "n");
    EXPECT_TRUE(list[1].integer);
    EXPECT_EQ(list[1].value, 7.0);
    EXPECT_EQ(list[2].name, "q");
    // A bare number has no typed unit, so the spec's unit is shown.
    auto plain = tal::collect_candidates({{"c", InputValue::number(2)}}, specs, 400);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].display_unit, "M");
}

// Writes "1, 2, ..., n", so the entry at zero-based index i has the value i + 1; an index mixed up
// with a value shows at once.
std::string numbers_text(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? ", " : "") + std::to_string(i);
    return s;
}

TEST(Candidates, VectorEntries) {
    std::vector<InputSpec> specs = {spec("v", "vector", "m")};
    EXPECT_TRUE(tal::collect_candidates({{"v", text(numbers_text(65))}}, specs, 400).empty());
    auto ten = tal::collect_candidates({{"v", text(numbers_text(10))}}, specs, 400);
    // Only the first six of the ten entries become candidates. The last one has index 5, value 6
    // and the label "entry 6", since labels count from one.
    ASSERT_EQ(ten.size(), 6u);
    EXPECT_EQ(ten[5].location, tal::CandidateLocation::Element);
    EXPECT_EQ(ten[5].index, 5u);
    EXPECT_EQ(ten[5].value, 6.0);
    EXPECT_EQ(ten[5].label, "the v, entry 6");
    EXPECT_EQ(ten[5].display_unit, "m");
    // A candidate for one entry still carries the whole vector, including the four entries that
    // are not offered themselves.
    EXPECT_EQ(ten[5].values.size(), 10u);
}

TEST(Candidates, MergingAndCaps) {
    std::vector<InputSpec> specs;
    tal::InputList inputs;
    for (int i = 0; i < 12; ++i) {
        std::string name = "p" + std::to_string(i);
        // The symbol is replaced after the spec is built, so the meaning stays "the " without a
        // name. This test therefore compares names and indexes, not labels.
        specs.push_back(spec("", "number"));
        specs.back().symbol = name;
        inputs.emplace_back(name, InputValue::integer(i + 1));
    }
    specs.push_back(spec("v", "vector"));
    tal::InputList twelve = inputs;
    twelve.emplace_back("v", text("1, 2, 3, 4, 5"));
    // Single numbers fill the list in input order up to ten: p0 to p9 are kept, while p10, p11 and
    // every entry of v drop out.
    auto capped = tal::collect_candidates(twelve, specs, 400);
    ASSERT_EQ(capped.size(), 10u);
    EXPECT_EQ(capped[9].name, "p9");

    // Nine single numbers leave one free place, which goes to the first entry of v; its other four
    // entries are cut.
    tal::InputList nine(inputs.begin(), inputs.begin() + 9);
    nine.emplace_back("v", text("1, 2, 3, 4, 5"));
    auto merged = tal::collect_candidates(nine, specs, 400);
    ASSERT_EQ(merged.size(), 10u);
    EXPECT_EQ(merged[9].name, "v");
    EXPECT_EQ(merged[9].index, 0u);

    // A smaller third argument shortens the list below ten, but one candidate remains even at 0.
    EXPECT_EQ(tal::collect_candidates(twelve, specs, 25).size(), 2u);
    EXPECT_EQ(tal::collect_candidates(twelve, specs, 9).size(), 1u);
    EXPECT_EQ(tal::collect_candidates(twelve, specs, 0).size(), 1u);
}

TEST(Candidates, MatrixCellsOnlyWithoutOtherCandidates) {
    std::vector<InputSpec> specs = {spec("M", "matrix"), spec("x", "number")};
    auto cells = tal::collect_candidates({{"M", text("1 2 3; 4 5 6; 7 8 9")}}, specs, 400);
    // Cells are taken row by row, and four of the nine are offered. Index 3 is row 2 column 1,
    // because 3 = 1 * 3 + 0 with three columns.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].label, "the M, row 1 column 1");
    EXPECT_EQ(cells[2].label, "the M, row 1 column 3");
    EXPECT_EQ(cells[3].label, "the M, row 2 column 1");
    EXPECT_EQ(cells[3].index, 3u);
    EXPECT_TRUE(cells[3].matrix);
    EXPECT_EQ(cells[3].columns, 3u);
    EXPECT_EQ(cells[3].values.size(), 9u);
    // A single number among the inputs is enough to keep all matrix cells out of the list.
    auto with_number = tal::collect_candidates({{"M", text("1 2; 3 4")}, {"x", InputValue::integer(2)}}, specs, 400);
    ASSERT_EQ(with_number.size(), 1u);
    EXPECT_EQ(with_number[0].name, "x");
}

TEST(Candidates, WholeNumbersInsideTexts) {
    std::vector<InputSpec> specs = {spec("seq", "text")};
    auto list = tal::collect_candidates({{"seq", text("seq 3.5 and 12 and 7 and 4")}}, specs, 400);
    // The text holds three whole numbers, 12, 7 and 4, and only the first two are offered. The
    // digits of 3.5 do not count as whole numbers.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].value, 12);
    EXPECT_EQ(list[1].value, 7);
    ASSERT_TRUE(list[0].text_number);
    // Offsets count from zero and the end is exclusive: "seq 3.5 and " is 12 characters long, so
    // the two digits of 12 occupy [12, 14).
    EXPECT_EQ(list[0].text_number->start, 12u);
    EXPECT_EQ(list[0].text_number->end, 14u);
    EXPECT_EQ(list[0].label, "the number 12 in seq (seq 3.5 and 12 and 7...)");
    EXPECT_TRUE(list[0].integer);
    // The spec sets no minimum; a number found inside a text gets one anyway.
    EXPECT_TRUE(list[0].has_minimum);
    EXPECT_TRUE(tal::collect_candidates({{"seq", text("id 1234567 only")}}, specs, 400).empty());
    EXPECT_TRUE(tal::collect_candidates({{"seq", text(std::string(401, '1'))}}, specs, 400).empty());
}

TEST(Candidates, NumbersNamedLikeEdgeNodesAreNotVaried) {
    std::vector<InputSpec> specs = {spec("net", "edges"), spec("start", "number"), spec("w", "number")};
    auto list = tal::collect_candidates(
        {{"net", text("1-2, 2-3")}, {"start", InputValue::integer(3)}, {"w", InputValue::number(2.5)}}, specs, 400);
    // The value 3 of "start" is also the name of a node in "1-2, 2-3", so it is taken as pointing
    // at a node and not as a quantity to vary. The value 2.5 names no node and stays.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "w");
    EXPECT_EQ(tal::edge_node_names({{"net", text("1-2, 2-3")}}, specs), (std::vector<std::string>{"1", "2", "3"}));
    // This candidate's value equals a node name too, but no spec has its name, and then it is
    // kept.
    SweepCandidate unknown;
    unknown.name = "other";
    unknown.value = 3;
    EXPECT_TRUE(tal::keeps_candidate_with_nodes({"3"}, specs, unknown));
}

TEST(InputSpecs, ProceduresAndRelations) {
    tal::Model model = figfix::demo_model();
    auto specs = tal::input_specs(model, "bio_demo");
    ASSERT_EQ(specs.size(), 7u);
    EXPECT_EQ(specs[0].unit, "m");
    EXPECT_TRUE(specs[0].has_minimum);
    EXPECT_EQ(specs[1].unit, "");
    EXPECT_EQ(specs[5].choices, (std::vector<std::string>{"A", "B"}));
    // Specs made from a procedure refer to its pack input; those made from a relation, further
    // down, leave it empty.
    EXPECT_TRUE(specs[0].pack_input);
    auto relation = tal::input_specs(model, "rel_speed");
    ASSERT_EQ(relation.size(), 2u);
    EXPECT_TRUE(relation[0].has_minimum);
    EXPECT_EQ(relation[0].minimum, 0);
    EXPECT_FALSE(relation[1].has_minimum);
    EXPECT_EQ(relation[0].unit, "m/s");
    EXPECT_FALSE(relation[0].pack_input);
    EXPECT_EQ(relation[0].type, "number");
    // An unknown id gives an empty list, not an error.
    EXPECT_TRUE(tal::input_specs(model, "none").empty());
}

}  // namespace
