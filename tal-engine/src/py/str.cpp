// The str object: its hash and the facts about its text that are learned once and kept.
#include "tal/py/objects.hpp"

#include <algorithm>

#include "tal/text.hpp"

namespace tal::py {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void PyStr::compute_hash() const {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    // Spread the bits: slots are chosen by the high bits.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    m_hash = h;
    m_flags |= hashed_flag;
}

void PyStr::measure() const {
    bool ascii = text::is_ascii(text);
    uint8_t flags = measured_flag;
    if (ascii) {
        flags |= ascii_flag | valid_flag;
    } else {
        // Characters are counted as their lead bytes, so a damaged text still has a length.
        auto wide = std::make_unique<WideIndex>();
        for (char c : text) wide->char_count += !is_continuation(static_cast<unsigned char>(c));
        if (text::is_valid_utf8(text)) flags |= valid_flag;
        m_wide = std::move(wide);
    }
    m_flags |= flags;
}

const PyStr::WideIndex& PyStr::wide_index() const {
    WideIndex& w = *m_wide;
    if (w.starts.empty() && w.char_count > 0) {
        w.starts.reserve(w.char_count / WideIndex::stride + 1);
        size_t seen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
            if (seen++ % WideIndex::stride == 0) w.starts.push_back(i);
        }
    }
    return w;
}

size_t PyStr::byte_offset(size_t index) const {
    if (is_ascii()) return std::min(index, text.size());
    const WideIndex& w = wide_index();
    if (index >= w.char_count) return text.size();
    size_t i = w.starts[index / WideIndex::stride];
    for (size_t left = index % WideIndex::stride; left > 0;) {
        ++i;
        if (!is_continuation(static_cast<unsigned char>(text[i]))) --left;
    }
    return i;
}

size_t PyStr::char_index(size_t offset) const {
    offset = std::min(offset, text.size());
    if (is_ascii()) return offset;
    const WideIndex& w = wide_index();
    auto after = std::upper_bound(w.starts.begin(), w.starts.end(), offset);
    if (after == w.starts.begin()) return 0;  // only continuation bytes before the first character
    auto k = static_cast<size_t>(after - w.starts.begin()) - 1;
    size_t count = k * WideIndex::stride;
    for (size_t i = w.starts[k]; i < offset; ++i) count += !is_continuation(static_cast<unsigned char>(text[i]));
    return count;
}

}  // namespace tal::py
