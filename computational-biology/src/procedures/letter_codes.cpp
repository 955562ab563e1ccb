#include "procedures/letter_codes.hpp"

#include <algorithm>

#include "tal/py/objects.hpp"

namespace bio {

std::vector<uint32_t> LetterCodes::encode(const tal::py::ValueVector& letters) {
    std::vector<uint32_t> codes;
    codes.reserve(letters.size());
    for (const tal::py::PyValue& letter : letters) {
        const std::string& text = letter.as<tal::py::PyStr>().text;
        int32_t* slot = text.size() == 1 ? &m_byte_code[static_cast<uint8_t>(text[0])] : nullptr;
        if (slot != nullptr && *slot >= 0) {
            codes.push_back(static_cast<uint32_t>(*slot));
            continue;
        }
        // A letter beyond one byte, or one seen first: the few distinct texts are searched in turn.
        auto found = std::find(m_texts.begin(), m_texts.end(), text);
        auto code = static_cast<uint32_t>(found - m_texts.begin());
        if (found == m_texts.end()) m_texts.push_back(text);
        if (slot != nullptr) *slot = static_cast<int32_t>(code);
        codes.push_back(code);
    }
    return codes;
}

bool all_strs(const tal::py::ValueVector& letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [](const tal::py::PyValue& v) { return v.is(tal::py::Kind::Str); });
}

}  // namespace bio
