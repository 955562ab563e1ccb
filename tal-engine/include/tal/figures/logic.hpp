#pragma once
// figures/logic: two readers that recognise the text of a truth assignment list ("A = 1, B = 0")
// and of a logic formula ("(A and not B) -> C"). They evaluate nothing: they find the variables and
// where each written value or variable stands, so that a figure can write other values into the
// same text and let the capability compute again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

inline constexpr size_t max_logic_text = 400;
inline constexpr size_t max_logic_variables = 6;

// One entry of an assignment list: the name as written and the byte range of its value word.
struct Assignment {
    std::string name;
    size_t value_start = 0;
    size_t value_end = 0;
    bool operator==(const Assignment&) const = default;
};

// One occurrence of a variable in a formula: its byte range and its name as written.
struct FormulaToken {
    size_t start = 0;
    size_t end = 0;
    std::string name;
    bool operator==(const FormulaToken&) const = default;
};

struct LogicFormula {
    std::vector<std::string> variables;  // distinct, sorted byte-wise
    std::vector<FormulaToken> tokens;    // in text order
};

// 1 to 6 entries with different names, or nothing.
std::optional<std::vector<Assignment>> read_assignments(std::string_view text);

// At least one operator and 1 to 6 distinct variables, or nothing.
std::optional<LogicFormula> scan_logic_formula(std::string_view text);

// A value word of an assignment: "true", "1" or "t" in any case.
bool assignment_word_is_true(std::string_view word);

}  // namespace tal
