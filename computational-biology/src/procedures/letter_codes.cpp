/*
 * Turns letters into small codes by giving each distinct text its position in m_texts. Both
 * encoders send every letter through code_of, which appends a text it has not met and remembers
 * one-byte texts in m_byte_code. That state lasts as long as the object, so codes from two
 * sequences compare only when the same object made both.
 */
#include "procedures/letter_codes.hpp"

#include <algorithm>

#include "tal/py/objects.hpp"
#include "tal/text.hpp"

namespace bio {

uint32_t LetterCodes::code_of(std::string_view letter) {
    int32_t* slot = letter.size() == 1 ? &m_byte_code[static_cast<uint8_t>(letter[0])] : nullptr;
    // With a new object "ABA" gives 0, 1, 0: the second "A" is answered here without a search.
    if (slot != nullptr && *slot >= 0) return static_cast<uint32_t>(*slot);
    // A letter beyond one byte, or one seen first: the few distinct texts are searched in turn.
    auto found = std::find(m_texts.begin(), m_texts.end(), letter);
    auto code = static_cast<uint32_t>(found - m_texts.begin());
    if (found == m_texts.end()) m_texts.emplace_back(letter);
    if (slot != nullptr) *slot = static_cast<int32_t>(code);
    return code;
}

std::vector<uint32_t> LetterCodes::encode(const tal::py::ValueVector& letters) {
    std::vector<uint32_t> codes;
    codes.reserve(letters.size());
    for (const tal::py::PyValue& letter : letters) codes.push_back(code_of(letter.as<tal::py::PyStr>().text));
    return codes;
}

std::vector<uint32_t> LetterCodes::encode_text(std::string_view text) {
    std::vector<uint32_t> codes;
    codes.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = tal::text::decode_at(text, at).length;
        codes.push_back(code_of(text.substr(at, length)));
        at += length;
    }
    return codes;
}

bool all_strs(const tal::py::ValueVector& letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [](const tal::py::PyValue& v) { return v.is(tal::py::Kind::Str); });
}

}  // namespace bio
