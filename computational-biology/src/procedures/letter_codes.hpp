// Small whole-number codes for the one-letter texts of a sequence, so that a cell loop compares or
// looks up two codes instead of two texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tal/py/value.hpp"

namespace bio {

// Numbers distinct texts in order of first appearance: equal texts get equal codes and unequal
// texts unequal ones, so two codes are equal exactly when the runtime finds the two strs equal.
class LetterCodes {
public:
    LetterCodes() { m_byte_code.fill(-1); }

    // The codes of `letters`; every letter must be a Str (`all_strs`).
    std::vector<uint32_t> encode(const tal::py::ValueVector& letters);
    // The codes of the characters of `text`, split as iterating the str splits it, without
    // making a str of each.
    std::vector<uint32_t> encode_text(std::string_view text);

    size_t size() const { return m_texts.size(); }
    const std::string& text(uint32_t code) const { return m_texts[code]; }

private:
    uint32_t code_of(std::string_view letter);

    std::array<int32_t, 256> m_byte_code;  // the code of each one-byte text, -1 before it is seen
    std::vector<std::string> m_texts;
};

// True when every value is a Str, as `LetterCodes::encode` needs.
bool all_strs(const tal::py::ValueVector& letters);

}  // namespace bio
