#pragma once
// value_reading: what the parts of the value reader share (value_text.cpp is its front, one call per
// value; value_cells, value_words, value_number, value_lists, value_units, value_advice and
// value_literals each read one kind of thing). How a refusal is made, which inputs take a number,
// and the sign and blanks of text as the reader quotes it.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"
#include "tal/text.hpp"

namespace tal {

inline ValueRefusal refusal(RefusalKind kind, std::string reason) { return ValueRefusal{kind, std::move(reason)}; }

inline bool is_number_input(const ProcedureInput& input) {
    return input.type.empty() || input.type == "number" || input.type == "integer";
}

// A minus written as U+2212 or an en dash, as typeset text writes one, is the sign "-".
std::string with_ascii_sign(std::string_view t);

// Every run of blanks as one " ", as a refusal quotes a text.
std::string blanks_as_one(std::string_view t);

// A piece of a text between the characters that part it, with where it begins and ends.
struct TextPiece {
    std::string_view text;
    size_t at = 0;
    size_t end = 0;
};

// The pieces of `t` between the characters for which `parts` is true, in order: the words between
// blanks, the names of a tree, the numbers of a matrix. Two such characters side by side part no
// piece.
template <class Parts>
std::vector<TextPiece> pieces_between(std::string_view t, Parts parts) {
    std::vector<TextPiece> pieces;
    // Where no ASCII letter or digit parts pieces (blanks, marks, brackets), a run of them is passed
    // over at once.
    bool letters_part = false;
    for (char32_t c = 0; c < 0x80 && !letters_part; ++c)
        if (text::is_ascii_letter(c) || text::is_digit(c)) letters_part = parts(c);
    size_t start = 0;
    for (size_t at = 0; at <= t.size();) {
        if (!letters_part) at = text::ascii_alphanumerics_end(t, at);
        const text::Decoded d = at < t.size() ? text::decode_at(t, at) : text::Decoded{U' ', 1};
        if (at == t.size() || parts(d.code_point)) {
            if (at > start) pieces.push_back(TextPiece{t.substr(start, at - start), start, at});
            start = at + d.length;
        }
        at += d.length;
    }
    return pieces;
}
template <class S, class Parts, class = std::enable_if_t<std::is_same_v<S, std::string>>>
std::vector<TextPiece> pieces_between(S&&, Parts) = delete;  // the pieces would outlive the text

}  // namespace tal
