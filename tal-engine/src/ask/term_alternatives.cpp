#include "tal/ask/term_alternatives.hpp"

#include <algorithm>
#include <array>

#include "tal/text.hpp"

namespace tal::ask {

namespace {

// Only this many characters of either word take part in a near match.
constexpr size_t near_match_chars = 40;

// Words reach here as the tokenizer wrote them, always well-formed UTF-8, so characters are the
// bytes that do not continue a sequence.
size_t chars_in(std::string_view word) {
    size_t n = 0;
    for (char c : word) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool is_ascii(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u32string first_chars(std::string_view word, size_t limit) {
    std::u32string out;
    for (char32_t c : text::code_points(word)) {
        if (out.size() == limit) break;
        out += c;
    }
    return out;
}

// Two rows over the characters of b, each only over the band of cells within `limit` of the
// diagonal: a path that leaves the band already costs more than the limit. Stops as soon as a whole
// row exceeds the limit, since every later row is at least that row's smallest entry. Distances
// above the limit come back as limit + 1.
template <typename Text>
size_t edit_distance(const Text& a, const Text& b, size_t limit) {
    const size_t beyond = limit + 1;
    const size_t m = std::min<size_t>(a.size(), near_match_chars);
    const size_t n = std::min<size_t>(b.size(), near_match_chars);
    if ((m > n ? m - n : n - m) > limit) return beyond;
    std::array<size_t, near_match_chars + 2> previous;
    std::array<size_t, near_match_chars + 2> current;
    previous.fill(beyond);
    current.fill(beyond);
    for (size_t j = 0; j <= std::min(n, limit); ++j) previous[j] = j;
    for (size_t i = 1; i <= m; ++i) {
        const size_t low = i > limit ? i - limit : 0;
        const size_t high = std::min(n, i + limit);
        size_t row_min = beyond;
        if (low == 0) {
            current[0] = i;
            row_min = i;
        } else {
            current[low - 1] = beyond;
        }
        for (size_t j = std::max<size_t>(low, 1); j <= high; ++j) {
            size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            size_t cell = std::min({previous[j] + 1, current[j - 1] + 1, substitution, beyond});
            current[j] = cell;
            row_min = std::min(row_min, cell);
        }
        current[high + 1] = beyond;
        if (row_min > limit) return beyond;
        std::swap(previous, current);
    }
    return std::min(previous[n], beyond);
}

}  // namespace

size_t bounded_edit_distance(std::string_view a, std::string_view b, size_t limit) {
    if (is_ascii(a) && is_ascii(b)) return edit_distance(a, b, limit);
    return edit_distance(first_chars(a, near_match_chars), first_chars(b, near_match_chars), limit);
}

QueryTerm term_alternatives(const std::vector<std::string>& vocabulary, std::string_view word, bool unfinished) {
    QueryTerm term;
    if (vocabulary.empty()) return term;
    const size_t n = chars_in(word);
    const float prefix = unfinished ? unfinished_prefix_weight : prefix_weight;
    const size_t limit = n >= 7 ? 2 : 1;
    const size_t query_chars = std::min(n, near_match_chars);
    for (const std::string& v : vocabulary) {
        if (v == word) {
            term.push_back({v, exact_weight});
            continue;
        }
        if (n <= 1) continue;
        const bool extends = v.size() > word.size() && v.starts_with(word);
        if (n == 2 || n == 3) {
            if (extends && (n == 3 || unfinished)) term.push_back({v, prefix});
            continue;
        }
        if (extends) {
            term.push_back({v, prefix});
            continue;
        }
        // Lengths further apart than the allowed distance cannot come within it.
        const size_t v_chars = std::min(chars_in(v), near_match_chars);
        const size_t longer = std::max(v_chars, query_chars);
        const size_t shorter = std::min(v_chars, query_chars);
        if (longer - shorter > limit) continue;
        size_t distance = bounded_edit_distance(word, v, limit);
        if (distance <= 1) term.push_back({v, near_weight});
        else if (distance <= limit) term.push_back({v, distant_weight});
    }
    // The vocabulary is in byte order, so a stable sort by weight keeps equal weights in byte order.
    std::stable_sort(term.begin(), term.end(),
                     [](const TermAlternative& a, const TermAlternative& b) { return a.weight > b.weight; });
    if (term.size() > max_term_alternatives) term.resize(max_term_alternatives);
    return term;
}

}  // namespace tal::ask
