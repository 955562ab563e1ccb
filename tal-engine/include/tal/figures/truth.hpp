#pragma once
// figures/truth: the answer for every assignment of true and false to the variables of a text
// input, as a truth table (up to 4 variables) or a Karnaugh map (5 or 6). The variables come from
// an assignment list the user wrote, or from the logic formulas of up to three text inputs; every
// cell is the capability's own answer, solved again under the figure budget.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/builder.hpp"
#include "tal/figures/logic.hpp"

namespace tal {

struct TruthCell {
    bool filled = false;
    double value = 0.0;
};

struct TruthColumn {
    std::string heading;
    std::vector<TruthCell> cells;  // one per row, row r giving variable i the bit (r >> (n - 1 - i)) & 1
};

// The texts written into formulas for true and false.
struct TruthWords {
    std::string true_word;
    std::string false_word;
};

// i XOR (i >> 1).
size_t gray_code(size_t i);
// The k lowest bits of v, most significant first.
std::string bit_string(size_t v, size_t k);

// The assignment text with row r's values written in the style of the user's own words.
std::string rewrite_assignment(std::string_view text, const std::vector<Assignment>& assignments, size_t row);
// The formula text with every variable replaced by the word of its bit in row r.
std::string substitute_variables(std::string_view text, const std::vector<FormulaToken>& tokens,
                                 const std::vector<std::string>& variables, size_t row, const TruthWords& words);

// The table body; ringed_row is drawn when given.
std::string truth_table_svg(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                            std::optional<size_t> ringed_row, std::string_view header);
std::string karnaugh_map_svg(const std::vector<std::string>& variables, const TruthColumn& column,
                             std::optional<size_t> ringed_row, std::string_view header);

std::optional<DrawnFigure> truth_table_figure(const EngineFigureContext& context, FigureBudget& budget);

}  // namespace tal
