/*
 * Turns a JSON table of written and spoken forms into a sorted list, then rewrites narration text
 * with it. The reader fails on the first bad entry, drops empty written forms and sorts the rest.
 * The rewriter walks the text once, left to right, and takes the first entry that fits at each
 * position, so it depends on both the order and the non-empty forms that the reader sets up.
 */
#include "record/pronunciations.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view entry_pair = "each entry is [\"written\", \"spoken\"]";
constexpr std::string_view spoken_is_text = "\"{}\": the spoken form is text";
constexpr std::string_view not_a_list = "a pronunciation list is an object {\"written\": \"spoken\"}";
}  // namespace msg

namespace {

bool is_word_char(char32_t c) { return tal::text::is_alphanumeric(c); }

}  // namespace

tal::Result<Pronunciations> read_pronunciations(const tal::json::Value& table) {
    Pronunciations list;
    if (table.is_array()) {
        for (const tal::json::Value& entry : table.items()) {
            if (!entry.is_array() || entry.items().size() != 2 || !entry.items()[0].is_string() ||
                !entry.items()[1].is_string())
                return tal::other_error(std::string(msg::entry_pair));
            list.emplace_back(entry.items()[0].text(), entry.items()[1].text());
        }
    } else if (table.is_object()) {
        for (const auto& [key, value] : table.members()) {
            // Skipped before the type check, so such a key may hold a value of any type.
            if (key.starts_with('_')) continue;
            if (!value.is_string()) return tal::other_error(fmt::format(msg::spoken_is_text, key));
            list.emplace_back(key, value.text());
        }
    } else {
        return tal::other_error(std::string(msg::not_a_list));
    }
    // An empty written form would match without advancing, and the loop in apply_pronunciations
    // could then run for ever.
    std::erase_if(list, [](const auto& p) { return p.first.empty(); });
    // Positions are sorted instead of the strings, so each length is counted once. Longest first
    // matters where a short form also ends at a boundary: in "GC-MS", "GC" would win if it came
    // before "GC-MS".
    std::vector<std::pair<size_t, size_t>> keyed;  // (characters, position)
    keyed.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(tal::text::char_count(list[i].first), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return list[a.second].first < list[b.second].first;
    });
    Pronunciations sorted;
    sorted.reserve(list.size());
    for (const auto& k : keyed) sorted.push_back(std::move(list[k.second]));
    return sorted;
}

std::string apply_pronunciations(const Pronunciations& list, std::string_view text) {
    if (list.empty()) return std::string(text);
    struct Char {
        char32_t c;
        size_t at;
    };
    std::vector<Char> chars;
    chars.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        tal::text::Decoded d = tal::text::decode_at(text, i);
        chars.push_back({d.code_point, i});
        i += d.length;
    }
    // Maps a byte offset to an index in chars. The end of the text maps to chars.size(); an offset
    // inside a character maps to nothing, which rejects a match ending there.
    auto index_at_byte = [&](size_t byte) -> std::optional<size_t> {
        auto it = std::lower_bound(chars.begin(), chars.end(), byte,
                                   [](const Char& ch, size_t b) { return ch.at < b; });
        if (it == chars.end()) return byte == text.size() ? std::optional<size_t>(chars.size()) : std::nullopt;
        if (it->at != byte) return std::nullopt;
        return size_t(it - chars.begin());
    };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < chars.size()) {
        const size_t at = chars[i].at;
        const size_t next_at = i + 1 < chars.size() ? chars[i + 1].at : text.size();
        const bool has_prev = i > 0;
        const char32_t prev = has_prev ? chars[i - 1].c : 0;
        const bool prev_digit = has_prev && tal::text::is_digit(prev);
        // After a digit a unit may start, but not another digit: "mV" matches in "5mV", while a
        // listed "5" leaves "15" alone.
        bool may_start = !(has_prev && is_word_char(prev) && !prev_digit) &&
                         !(prev_digit && tal::text::is_digit(chars[i].c));
        if (may_start) {
            bool replaced = false;
            for (const auto& [written, spoken] : list) {
                if (text.compare(at, written.size(), written) != 0 || text.size() - at < written.size()) continue;
                auto end = index_at_byte(at + written.size());
                if (!end) continue;
                if (*end < chars.size() && is_word_char(chars[*end].c)) continue;
                // Keeps the number and the spoken form apart: "5mV" becomes "5 millivolts", not
                // "5millivolts".
                if (prev_digit) out += ' ';
                out += spoken;
                i = *end;
                replaced = true;
                break;
            }
            if (replaced) continue;
        }
        out.append(text.substr(at, next_at - at));
        ++i;
    }
    return out;
}

}  // namespace talvio::record
