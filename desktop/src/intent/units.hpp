#pragma once
// units: the unit words after a number, the quantity each unit text measures, and a value moved
// into the unit of an input on screen.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/numbers.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

struct UnitReading {
    std::string unit;  // "kohm", "V", "%", or a known word as typed ("kg")
    size_t words = 0;  // 1 or 2
};

struct UnitFamily {
    std::string base;   // "ohm", "V", "Hz" ...
    double factor = 1;  // from the unit to the base
};

// What relative changes say when a sentence divides by zero.
inline constexpr std::string_view division_message = "dividing by zero is not a value";

std::optional<UnitReading> read_unit_word(const std::vector<Word>& words, size_t position);
std::optional<UnitFamily> unit_family(std::string_view unit_text);
// The value in the field's unit, or why it cannot be compared with it.
std::variant<double, std::string> convert_to_input_unit(const ViewField& field, const SentenceValue& value);

}  // namespace talvio::intent
