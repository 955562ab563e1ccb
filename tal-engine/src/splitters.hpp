#pragma once
// splitters: where the engine's cutters of typed text (the lexicon's phrase lookups, the reader of a
// value's text) make a lexicon word of the characters they cut. Only the engine's own sources see
// this header, so no other code makes a `Written` of a string of its own: a word lowered or joined
// for a call never reaches a list as if it had been typed.
#include <cstddef>
#include <string_view>

#include "tal/lexicon.hpp"

namespace tal::lexicon {

struct Splitters {
    // The characters [at, at + length) of a text as the person typed it.
    static constexpr Written cut_from(std::string_view typed, size_t at = 0, size_t length = std::string_view::npos) {
        return Written::as_typed(typed.substr(at, length));
    }
};

}  // namespace tal::lexicon
