#pragma once
// figure_input: the letters of a sequence input as the sequence figures draw them.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/typed_input.hpp"

namespace bio {

// The letters of a text input in order: ASCII letters (a to z upper-cased) and every character
// from U+00AA up with the Unicode Alphabetic property, unchanged; everything else is skipped.
// Nothing when there is no input, it is not text, no letter is kept, or more than max_letters
// are (a long text is never cut short).
std::optional<std::vector<char32_t>> read_text_letters(const std::optional<tal::TypedInput>& input, size_t max_letters);

// The letters of the answer's input of this name, read by its pack type (nothing when the
// capability has no such input, the request lacks it, or it does not read).
std::optional<std::vector<char32_t>> read_text_input(const tal::FigureContext& context, std::string_view name,
                                                     size_t max_letters);

}  // namespace bio
