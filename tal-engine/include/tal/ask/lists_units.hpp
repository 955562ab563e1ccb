#pragma once
// lists_units: where a unit written after a number in a question ends ("2 min", "37 °C", "5 mmol/L"),
// and the shape of lists of numbers. The numbers and units themselves are the reader's
// (engine/value_text.hpp). Pure functions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/json.hpp"
#include "tal/units.hpp"

namespace tal::ask {

// The symbol characters a unit may contain.
inline constexpr std::string_view UNIT_SYMBOLS = "/^*()°%-";

struct UnitReading {
    std::string text;   // the token texts joined without separators
    size_t tokens = 0;  // how many tokens after the number it spans (1 to 7)
    Dimension dimension;  // the kind of quantity the unit measures
};

// The longest run of at most 7 tokens after the Number token at `position` that parses as a unit.
std::optional<UnitReading> read_unit_after(const std::vector<QuestionToken>& tokens, size_t position);

// What a bracketed list holds between its outer brackets, trimmed: "[P-S, Q-S]" gives "P-S, Q-S".
// A text shorter than two characters gives "".
std::string_view list_inner_text(std::string_view list);
template <class = void>
std::string_view list_inner_text(std::string&&) = delete;

// The nesting an input of this type takes: a flat list for a "vector", a list of lists for a
// "matrix" or "edges"; no list for any other type.
bool takes_list_depth(std::string_view type, size_t depth);

bool same_dimension(const Dimension& a, const Dimension& b);
bool is_dimensionless(const Dimension& d);

}  // namespace tal::ask
