#pragma once
// units: the unit words a sentence writes after a number ("2 seconds", "10 percent"), which tell a
// wait's length and a stated quantity. What a unit means for an input's value is the engine's reader
// of a value's text to say, never the planner's.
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

// What relative changes say when a sentence divides by zero.
inline constexpr std::string_view division_message = "dividing by zero is not a value";

std::optional<UnitReading> read_unit_word(const std::vector<Word>& words, size_t position);

}  // namespace talvio::intent
