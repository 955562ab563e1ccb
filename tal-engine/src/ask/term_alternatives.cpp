#include "tal/ask/term_alternatives.hpp"

#include <algorithm>

#include "tal/text.hpp"

namespace tal::ask {

namespace {

// Only this many characters of either word take part in a near match.
constexpr size_t near_match_chars = 40;

std::u32string first_chars(std::string_view word, size_t limit) {
    std::u32string out;
    for (char32_t c : text::code_points(word)) {
        if (out.size() == limit) break;
        out += c;
    }
    return out;
}

size_t edit_distance(std::u32string_view a, std::u32string_view b, size_t limit) {
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t row_min = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            row_min = std::min(row_min, current[j]);
        }
        // Every later row is at least this row's smallest entry.
        if (row_min > limit) return limit + 1;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], limit + 1);
}

}  // namespace

size_t bounded_edit_distance(std::string_view a, std::string_view b, size_t limit) {
    return edit_distance(first_chars(a, near_match_chars), first_chars(b, near_match_chars), limit);
}

QueryTerm term_alternatives(const std::vector<std::string>& vocabulary, std::string_view word, bool unfinished) {
    QueryTerm term;
    if (vocabulary.empty()) return term;
    const size_t n = text::char_count(word);
    const float prefix = unfinished ? unfinished_prefix_weight : prefix_weight;
    const size_t limit = n >= 7 ? 2 : 1;
    std::u32string query;
    if (n >= 4) query = first_chars(word, near_match_chars);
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
        const size_t v_chars = std::min(text::char_count(v), near_match_chars);
        const size_t longer = std::max(v_chars, query.size());
        const size_t shorter = std::min(v_chars, query.size());
        if (longer - shorter > limit) continue;
        size_t distance = edit_distance(query, first_chars(v, near_match_chars), limit);
        if (distance <= 1)
            term.push_back({v, near_weight});
        else if (distance <= limit)
            term.push_back({v, distant_weight});
    }
    // The vocabulary is in byte order, so a stable sort by weight keeps equal weights in byte order.
    std::stable_sort(term.begin(), term.end(),
                     [](const TermAlternative& a, const TermAlternative& b) { return a.weight > b.weight; });
    if (term.size() > max_term_alternatives) term.resize(max_term_alternatives);
    return term;
}

}  // namespace tal::ask
