#include "procedures/window_tally.hpp"

#include <bit>
#include <cstring>

#include "tal/result.hpp"

namespace bio {

namespace {

// Windows are found by a rolling hash modulo the prime 2^61 - 1 and always compared letter by
// letter before two are taken as one, so a collision costs a comparison, never a wrong count.
constexpr uint64_t prime = (uint64_t{1} << 61) - 1;
constexpr uint64_t base = 0x1F3D5B79A2C4E6F1ULL % prime;

uint64_t mul_mod(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    // 2^61 is 1 modulo the prime: the high part folds onto the low one, and the residue is kept
    // below the prime, so equal windows always have equal hashes.
    uint64_t folded = static_cast<uint64_t>(product & prime) + static_cast<uint64_t>(product >> 61);
    while (folded >= prime) folded -= prime;
    return folded;
}

uint64_t add_mod(uint64_t a, uint64_t b) {
    const uint64_t sum = a + b;
    return sum >= prime ? sum - prime : sum;
}

uint64_t sub_mod(uint64_t a, uint64_t b) { return a >= b ? a - b : a + prime - b; }

}  // namespace

WindowTally::WindowTally(std::string_view text, size_t k) : m_text(text), m_k(k) {
    TAL_VERIFY(k >= 1 && k <= text.size() && text.size() < (size_t{1} << 31));
    const size_t n = windows();
    const auto letter = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at])) + 1; };
    // base^(k-1), which the letter leaving a window carries.
    uint64_t leaving_weight = 1;
    for (size_t i = 1; i < k; ++i) leaving_weight = mul_mod(leaving_weight, base);
    uint64_t hash = 0;
    for (size_t i = 0; i < k; ++i) hash = add_mod(mul_mod(hash, base), letter(i));

    // Open addressing over at least twice as many slots as windows; a slot holds a distinct
    // window's number plus one, or zero.
    const size_t slots = std::bit_ceil(2 * n);
    std::vector<uint32_t> slot(slots, 0);
    std::vector<uint64_t> hash_of;
    for (size_t i = 0;; ++i) {
        size_t at = static_cast<size_t>(hash * 0x9E3779B97F4A7C15ULL) & (slots - 1);
        while (true) {
            const uint32_t held = slot[at];
            if (held == 0) {
                slot[at] = static_cast<uint32_t>(m_first.size() + 1);
                m_first.push_back(static_cast<uint32_t>(i));
                m_count.push_back(1);
                hash_of.push_back(hash);
                break;
            }
            const size_t window = held - 1;
            if (hash_of[window] == hash && std::memcmp(text.data() + m_first[window], text.data() + i, k) == 0) {
                ++m_count[window];
                break;
            }
            at = (at + 1) & (slots - 1);
        }
        if (i + 1 == n) break;
        hash = sub_mod(hash, mul_mod(letter(i), leaving_weight));
        hash = add_mod(mul_mod(hash, base), letter(i + k));
    }
}

}  // namespace bio
