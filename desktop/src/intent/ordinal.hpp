#pragma once
// ordinal: which item of a list a clause points to ("the second", "the last one", "#2").
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

// The number of an ordinal written with digits and its English ending ("1st", "22nd", "13th"), or none.
std::optional<uint64_t> digit_ordinal(std::string_view word);

// A position counted from 1, unchecked against the list; `last` answers "last" and "bottom".
std::optional<uint64_t> find_ordinal(const std::vector<Word>& words, uint64_t last);
// The same, with where it is written: its first word and how many words it takes ("#2" one, "number
// 2" two).
struct OrdinalAt {
    uint64_t position = 0;
    size_t at = 0;
    size_t words = 1;
};
std::optional<OrdinalAt> find_ordinal_at(const std::vector<Word>& words, uint64_t last);

}  // namespace talvio::intent
