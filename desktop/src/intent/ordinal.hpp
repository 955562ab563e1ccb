#pragma once
// ordinal: which item of a list a clause points to ("the second", "the last one", "#2").
#include <cstdint>
#include <optional>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

// A position counted from 1, unchecked against the list; `last` answers "last" and "bottom".
std::optional<uint64_t> find_ordinal(const std::vector<Word>& words, uint64_t last);

}  // namespace talvio::intent
