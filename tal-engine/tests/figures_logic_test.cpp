// The readers of truth assignment lists and logic formulas, and how they keep the numbers inside
// such texts out of the sweep candidates.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/candidates.hpp"
#include "tal/figures/logic.hpp"

namespace {

using tal::Assignment;

struct AssignmentCase {
    std::string text;
    std::optional<std::vector<std::string>> entries;  // "name=word" per entry, or nothing
};

// Cuts each value out of the text by its byte range instead of trusting a stored word, so a wrong
// offset shows up as a wrong entry. A refused text stays distinct from an empty list.
std::optional<std::vector<std::string>> read_entries(const std::string& text) {
    auto list = tal::read_assignments(text);
    if (!list) return std::nullopt;
    std::vector<std::string> entries;
    for (const Assignment& a : *list)
        entries.push_back(a.name + "=" + text.substr(a.value_start, a.value_end - a.value_start));
    return entries;
}

// Each entry ends in a comma and a space, the last one too, so the lists built here also show that
// a trailing separator is accepted. Six entries are read and seven are refused.
std::string entries_text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "v" + std::to_string(i) + "=1, ";
    return s;
}

TEST(ReadAssignments, ListsAndNonLists) {
    using V = std::vector<std::string>;
    // 3 bytes and 397 spaces make 400, the longest text accepted; the last case adds one space and
    // is refused.
    std::string long_list = "A=1" + std::string(397, ' ');
    // Names differ by case, so "A=1 a=0" holds two entries, while a repeated "A" refuses the whole
    // text. A value has to be a complete truth word: "A=10" and "A=1B=0" fail although they begin
    // with a good one. Spaces alone can separate entries, but a vertical tab can't.
    const std::vector<AssignmentCase> cases = {
        {"A = 1, B = 0", V{"A=1", "B=0"}},
        {"a=TRUE; b=False", V{"a=TRUE", "b=False"}},
        {"x_1 = T, y = f", V{"x_1=T", "y=f"}},
        {"A=1;B=0", V{"A=1", "B=0"}},
        {"A: true  B: false", V{"A=true", "B=false"}},
        {"A=1 a=0", V{"A=1", "a=0"}},
        {"A =  true", V{"A=true"}},
        {entries_text(6), V{"v0=1", "v1=1", "v2=1", "v3=1", "v4=1", "v5=1"}},
        {long_list, V{"A=1"}},
        {"A=1, A=0", std::nullopt},
        {"A=yes", std::nullopt},
        {"A=10", std::nullopt},
        {"A=1B=0", std::nullopt},
        {"A 1", std::nullopt},
        {"  , ; ", std::nullopt},
        {"", std::nullopt},
        {"1=A", std::nullopt},
        {"A=", std::nullopt},
        {"A=1\vB=0", std::nullopt},
        {"A=_1", std::nullopt},
        {entries_text(7), std::nullopt},
        {long_list + " ", std::nullopt},
    };
    for (const AssignmentCase& c : cases) EXPECT_EQ(read_entries(c.text), c.entries) << '"' << c.text << '"';
}

TEST(ReadAssignments, ValueRangeCoversTheWord) {
    auto list = tal::read_assignments("A =  true");
    ASSERT_TRUE(list);
    // In "A =  true" the equals sign is at byte 2 and two spaces follow, so the word runs from 5
    // up to, not including, 9.
    EXPECT_EQ((*list)[0], (Assignment{"A", 5, 9}));
    EXPECT_TRUE(tal::assignment_word_is_true("T"));
    EXPECT_TRUE(tal::assignment_word_is_true("TRUE"));
    EXPECT_FALSE(tal::assignment_word_is_true("f"));
    EXPECT_FALSE(tal::assignment_word_is_true("0"));
}

// When no variables are expected the text must be refused, and the tokens are not compared.
struct FormulaCase {
    std::string text;
    std::optional<std::vector<std::string>> variables;
    std::vector<std::string> tokens;  // names in text order, when accepted
};

TEST(ScanLogicFormula, FormulasAndNonFormulas) {
    using V = std::vector<std::string>;
    // Variables come back once each in byte order, so "b | a | b" gives a, b, and A10 stands
    // before A2; tokens keep the text's order and repeats. Acceptance needs an operator and at
    // least one variable, but not sound grammar: "(A or B" and "and A B" pass, while "A B" and "1
    // and 0" don't. The only numbers allowed are the constants 0 and 1, and a seventh variable
    // refuses the text.
    const std::vector<FormulaCase> cases = {
        {"A and not B", V{"A", "B"}, {"A", "B"}},
        {"b | a | b", V{"a", "b"}, {"b", "a", "b"}},
        {"X -> Y", V{"X", "Y"}, {"X", "Y"}},
        {"X => Y", V{"X", "Y"}, {"X", "Y"}},
        {"X <-> Y", V{"X", "Y"}, {"X", "Y"}},
        {"X <=> Y", V{"X", "Y"}, {"X", "Y"}},
        {"A AND B", V{"A", "B"}, {"A", "B"}},
        {"And A", V{"A"}, {"A"}},
        {"a ∧ ¬b", V{"a", "b"}, {"a", "b"}},
        {"p → q ⊕ r", V{"p", "q", "r"}, {"p", "q", "r"}},
        {"A1 ^ A2", V{"A1", "A2"}, {"A1", "A2"}},
        {"A10 | A2 | B | a", V{"A10", "A2", "B", "a"}, {"A10", "A2", "B", "a"}},
        {"A ^ B ^ C ^ D ^ E ^ F", V{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D", "E", "F"}},
        {"(A or B", V{"A", "B"}, {"A", "B"}},
        {"true and A", V{"A"}, {"A"}},
        {"A && B || 0", V{"A", "B"}, {"A", "B"}},
        {"A\u00a0or\u3000B", V{"A", "B"}, {"A", "B"}},
        {"A or a", V{"A", "a"}, {"A", "a"}},
        {"and A B", V{"A", "B"}, {"A", "B"}},
        {"X - Y", std::nullopt, {}},
        {"X = Y", std::nullopt, {}},
        {"X == Y", std::nullopt, {}},
        {"X < Y", std::nullopt, {}},
        {"X -", std::nullopt, {}},
        {"(A)", std::nullopt, {}},
        {"A B", std::nullopt, {}},
        {"A", std::nullopt, {}},
        {"1 and 0", std::nullopt, {}},
        {"A and 2", std::nullopt, {}},
        {"A and 10", std::nullopt, {}},
        {"A and 1.5", std::nullopt, {}},
        {"A and 1a", std::nullopt, {}},
        {"A + B or C", std::nullopt, {}},
        {"A or é", std::nullopt, {}},
        {"A ^ B ^ C ^ D ^ E ^ F ^ G", std::nullopt, {}},
        {"A or " + std::string(396, ' '), std::nullopt, {}},
    };
    for (const FormulaCase& c : cases) {
        auto formula = tal::scan_logic_formula(c.text);
        // This has to be an ASSERT: the lines below dereference the expected variables, which are
        // empty for a refused case.
        ASSERT_EQ(formula.has_value(), c.variables.has_value()) << '"' << c.text << '"';
        if (!formula) continue;
        EXPECT_EQ(formula->variables, *c.variables) << c.text;
        std::vector<std::string> names;
        for (const tal::FormulaToken& t : formula->tokens) {
            names.push_back(t.name);
            // Token ranges are half-open byte offsets into the original text, so cutting one out
            // must give back its name.
            EXPECT_EQ(c.text.substr(t.start, t.end - t.start), t.name) << c.text;
        }
        EXPECT_EQ(names, c.tokens) << c.text;
    }
}

TEST(ScanLogicFormula, AFourHundredByteFormulaIsRead) {
    // 6 bytes and 394 spaces make exactly 400, the same limit as for assignment lists.
    std::string text = "A or B" + std::string(394, ' ');
    EXPECT_TRUE(tal::scan_logic_formula(text));
    EXPECT_FALSE(tal::scan_logic_formula(text + " "));
}

// A text input that reads as an assignment list or a formula offers no number to vary.
TEST(Candidates, NoNumbersFromAssignmentsOrFormulas) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    // Digits inside a name do count once the text is neither a list nor a formula: "A1 plus B"
    // offers 1. "x1 = 1, x2 = 2" is no assignment list because 2 is no truth word, so its numbers
    // are offered again, here as two 1s.
    const std::vector<Case> cases = {
        {"A1 and B", {}},           {"A1 plus B", {1}}, {"x1 = 1, x2 = 0", {}},
        {"x1 = 1, x2 = 2", {1, 1}}, {"A10 -> B20", {}}, {"seq 12 and 7", {12, 7}},  // "12" is no constant of a formula
    };
    std::vector<tal::InputSpec> specs = {figfix::pack_spec("s", "text")};
    for (const Case& c : cases) {
        std::vector<double> values;
        for (const tal::SweepCandidate& candidate :
             tal::collect_candidates({{"s", tal::InputValue::text(c.text)}}, specs, 400))
            values.push_back(candidate.value);
        // Compares order as well as values, so candidates must come in the order the numbers stand
        // in the text, 12 before 7.
        EXPECT_EQ(values, c.values) << c.text;
    }
}

}  // namespace
