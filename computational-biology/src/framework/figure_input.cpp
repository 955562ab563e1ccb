/*
 * Turns a text input into the upper-case letters a figure draws, one code point at a time, and
 * gives up once there are too many.
 */
#include "framework/figure_input.hpp"

#include "tal/text.hpp"

namespace bio {

std::optional<std::vector<char32_t>> read_text_letters(const std::optional<tal::TypedInput>& input,
                                                       size_t max_letters) {
    // The kind is tested first because std::get throws on any other alternative.
    if (!input || input->kind() != tal::TypedInput::Kind::Text) return std::nullopt;
    const std::string& text = std::get<std::string>(input->value);
    std::vector<char32_t> letters;
    for (char32_t c : tal::text::code_points(text)) {
        if (tal::text::is_ascii_lower(c)) {
            letters.push_back(tal::text::ascii_upper(c));
        } else if (tal::text::is_ascii_upper(c) || (c >= 0xAA && tal::text::is_alphabetic(c))) {
            letters.push_back(c);
        }
        // Tested inside the loop so that a huge text ends early: with a limit of 3, ACGT stops at
        // T.
        if (letters.size() > max_letters) return std::nullopt;
    }
    if (letters.empty()) return std::nullopt;
    return letters;
}

std::optional<std::vector<char32_t>> read_text_input(const tal::FigureContext& context, std::string_view name,
                                                     size_t max_letters) {
    return read_text_letters(tal::typed_input(context, name), max_letters);
}

}  // namespace bio
