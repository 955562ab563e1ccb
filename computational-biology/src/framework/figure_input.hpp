#pragma once
// figure_input: the letters of a sequence input as the sequence figures draw them.
#include <cstddef>
#include <optional>
#include <vector>

#include "tal/typed_input.hpp"

namespace bio {

// The letters of a text input in order: ASCII letters (a to z upper-cased) and every character
// from U+00AA up with the Unicode Alphabetic property, unchanged; everything else is skipped.
// Nothing when there is no input, it is not text, no letter is kept, or more than max_letters
// are (a long text is never cut short).
// FIXME: the figure builders will call this through the figure context once the engine's figure
// services give a capability's typed input by name.
std::optional<std::vector<char32_t>> read_text_letters(const std::optional<tal::TypedInput>& input,
                                                       size_t max_letters);

}  // namespace bio
