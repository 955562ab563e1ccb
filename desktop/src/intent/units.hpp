#pragma once
// units: the words after a number that tell a wait's length ("2 seconds", "3 minutes") and the
// percentage of a relative change ("by 10 percent"). What a unit means for an input's value is the
// engine's reader of a value's text to say, never the planner's.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

struct UnitReading {
    std::string unit;  // "s", "ms", "min" or "%"
    size_t words = 0;  // 1 or 2
};

// What relative changes say when a sentence divides by zero.
inline constexpr std::string_view division_message = "dividing by zero is not a value";

std::optional<UnitReading> read_unit_word(const std::vector<Word>& words, size_t position);

}  // namespace talvio::intent
