/*
 * Returns valid UTF-8 as an unchanged copy, and otherwise rebuilds the text one code point at a
 * time, stepping by each decoded length.
 */
#include "base/lossy_text.hpp"

#include "tal/text.hpp"

namespace talvio {

std::string lossy_utf8(std::string_view bytes) {
    if (tal::text::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        const tal::text::Decoded d = tal::text::decode_at(bytes, i);
        tal::text::append_utf8(out, d.code_point);
        i += d.length;
    }
    return out;
}

}  // namespace talvio
