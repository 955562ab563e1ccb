#pragma once
// lists_units: what follows a number in a question read as a unit ("2 min", "37 °C", "5 mmol/L"),
// and a bracketed list's text read as a JSON array of numbers ("[1, 1, 2]", "[[1, 0], [0, 1]]",
// "(3, 4)"). Pure functions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/units.hpp"

namespace tal::ask {

// The symbol characters a unit may contain.
inline constexpr std::string_view UNIT_SYMBOLS = "/^*()°%-";

struct UnitReading {
    std::string text;   // the token texts joined without separators
    size_t tokens = 0;  // how many tokens after the number it spans (1 to 7)
    ParsedUnit unit;
};

// The longest run of at most 7 tokens after the Number token at `position` that parses as a unit.
std::optional<UnitReading> read_unit_after(const std::vector<QuestionToken>& tokens, size_t position);

// Most items in one array of a number list, and most array levels.
inline constexpr size_t max_list_items = 2000;
inline constexpr size_t max_list_depth = 3;

// A JSON array of numbers or of such arrays (three levels at most), read strictly as JSON first and
// by a lenient bracket grammar ("[1,2,3,]") second; a "(...)" text is read as "[...]". A list with
// commas of two kinds ("[1,200, 850]", see list_comma_text) is none.
std::optional<json::Value> parse_number_list(std::string_view text);

// Every number of a number list reads as a finite double ("[1e400]" does not): a list that holds
// another is never placed, so no value beyond a double's range reaches the answer as a number.
bool all_numbers_finite(const json::Value& list);

// A matrix written in rows, as the pack documents one: rows cut at ";", the numbers of a row
// separated by blanks or commas ("1 -1 0; 0 1 -1"). Nothing unless every piece is a finite number.
std::optional<json::Value> parse_number_rows(std::string_view text);

// What a bracketed list holds between its outer brackets, trimmed: "[P-S, Q-S]" gives "P-S, Q-S".
// A text shorter than two characters gives "".
std::string_view list_inner_text(std::string_view list);

// The lenient grammar: reads a "[...]" list starting at text[position], moving position past it.
std::optional<json::Value> read_bracket_list(std::string_view text, size_t& position, size_t depth);

bool is_number_list_item(const json::Value& item, size_t depth);

// How deep a list is nested, along first items: a flat (or empty) list 1, a list of lists 2; a
// value that is no list 0.
size_t list_depth(const json::Value& list);

// The nesting an input of this type takes: a flat list for a "vector", a list of lists for a
// "matrix" or "edges"; no list for any other type.
bool takes_list_depth(std::string_view type, size_t depth);

// Same shape and every pair of numbers finite and within a relative 1e-9.
bool number_lists_equal(const json::Value& a, const json::Value& b);

// Within a relative tolerance: |a - b| <= max(|a|, |b|, 1e-300) * tolerance, both finite.
bool numbers_close(double a, double b, double tolerance);

bool same_dimension(const Dimension& a, const Dimension& b);
bool is_dimensionless(const Dimension& d);

}  // namespace tal::ask
