// Running patterns: match, search and fullmatch with Python's positions, match data, the successive
// matches of a text, findall and split.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pyre/engine.hpp"
#include "tal/pyre.hpp"

namespace tal::pyre {

namespace detail {

std::size_t char_to_byte(std::string_view text, int64_t pos) {
    if (pos <= 0) return 0;
    return text::byte_offset_of_char(text, static_cast<std::size_t>(pos)).value_or(text.size());
}

namespace {

// One match data block per thread, large enough for the pattern at hand. A run nested inside
// another operation (a replacement function calling re) may replace it, so it is fetched anew for
// every run and never held across one.
pcre2_match_data* thread_match_data(uint32_t pairs) {
    struct Cache {
        pcre2_match_data* data = nullptr;
        uint32_t pairs = 0;
        ~Cache() { pcre2_match_data_free(data); }
    };
    thread_local Cache t_cache;
    if (t_cache.data == nullptr || t_cache.pairs < pairs) {
        pcre2_match_data_free(t_cache.data);
        t_cache.pairs = 0;
        t_cache.data = pcre2_match_data_create(std::max<uint32_t>(pairs, 16), nullptr);
        if (t_cache.data != nullptr) t_cache.pairs = pcre2_get_ovector_count(t_cache.data);
    }
    return t_cache.data;
}

}  // namespace

Result<std::optional<MatchData>> Runner::run(Program program, std::size_t start, bool anchored) {
    std::size_t groups = m_pattern->group_count() + 1;
    pcre2_match_data* match_data = groups > UINT32_MAX ? nullptr : thread_match_data(static_cast<uint32_t>(groups));
    if (match_data == nullptr) return engine_error(PCRE2_ERROR_NOMEMORY);
    uint32_t options = anchored ? PCRE2_ANCHORED : 0;
    if (m_checked) options |= PCRE2_NO_UTF_CHECK;
    // PCRE2 refuses a null subject even when it is empty.
    PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(m_text.data() != nullptr ? m_text.data() : "");
    int rc = pcre2_match(m_pattern->program(program), subject, m_text.size(), start, options, match_data, nullptr);
    m_checked = true;
    if (rc == PCRE2_ERROR_NOMATCH) return std::optional<MatchData>{};
    if (rc < 0) return engine_error(rc);

    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
    uint32_t pairs = pcre2_get_ovector_count(match_data);
    MatchData match{m_pattern, {}};
    match.groups.reserve(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        // Groups beyond the highest one that took part are left unset by PCRE2 (rc counts up to it).
        if (g >= pairs || static_cast<int>(g) >= rc || ovector[2 * g] == PCRE2_UNSET) {
            match.groups.emplace_back();
            continue;
        }
        match.groups.push_back(ByteSpan{ovector[2 * g], ovector[2 * g + 1]});
    }
    if (anchored && match.groups[0]->start != start) return std::optional<MatchData>{};
    return std::optional<MatchData>(std::move(match));
}

}  // namespace detail

using detail::char_to_byte;
using detail::next_char_offset;
using detail::span_text;

int64_t byte_to_char(std::string_view text, std::size_t byte_offset) {
    return static_cast<int64_t>(text::char_offset_of_byte(text, byte_offset));
}

ByteSpan char_range_to_bytes(std::string_view text, int64_t pos, std::optional<int64_t> endpos) {
    std::size_t start = char_to_byte(text, pos);
    std::size_t end = endpos ? char_to_byte(text, *endpos) : text.size();
    return ByteSpan{start, end};
}

Result<std::optional<MatchData>> regex_match(const PatternRef& pattern, MatchMode mode, std::string_view s, int64_t pos,
                                             std::optional<int64_t> endpos) {
    return regex_match_bytes(pattern, mode, s, char_range_to_bytes(s, pos, endpos), TextCheck::Check);
}

Result<std::optional<MatchData>> regex_match_bytes(const PatternRef& pattern, MatchMode mode, std::string_view s,
                                                   ByteSpan range, TextCheck check) {
    if (range.end < range.start) return std::optional<MatchData>{};
    // The engine sees the text up to endpos only, so `$` and `\z` match there. A valid text cut at
    // a character boundary stays valid.
    detail::Runner runner(pattern, s.substr(0, range.end), check);
    if (range.start == 0) {
        Program program = mode == MatchMode::Match    ? Program::Match
                          : mode == MatchMode::Search ? Program::Search
                                                      : Program::Fullmatch;
        return runner.run(program, 0, false);
    }
    // From a later position the text before it stays visible to look-behind, \b and ^. match and
    // fullmatch must begin exactly at pos: an anchored run finds the same match that a search would
    // find there, without scanning (and perhaps failing on) the rest of the text.
    switch (mode) {
    case MatchMode::Search: return runner.run(Program::Search, range.start, false);
    case MatchMode::Match: return runner.run(Program::Search, range.start, true);
    case MatchMode::Fullmatch: return runner.run(Program::Tail, range.start, true);
    }
    return std::optional<MatchData>{};
}

PyError group_index_error(int64_t carried) { return PyError{ErrorKind::Index, std::to_string(carried)}; }

Result<std::size_t> match_group_index(const MatchData& m, const GroupKey& key) {
    if (const auto* name = std::get_if<std::string>(&key)) {
        if (auto index = m.pattern->group_index(*name)) return *index;
        return group_index_error(-1);
    }
    int64_t index = std::get<int64_t>(key);
    if (index < 0 || static_cast<uint64_t>(index) > m.pattern->group_count()) return group_index_error(index);
    return static_cast<std::size_t>(index);
}

Result<std::optional<std::string>> match_group_value(const MatchData& m, std::string_view s, const GroupKey& key) {
    std::size_t index = TRY(match_group_index(m, key));
    const auto& span = m.groups[index];
    if (!span) return std::optional<std::string>{};
    return std::optional<std::string>(std::string(span_text(s, *span)));
}

Result<CharSpan> match_span(const MatchData& m, std::string_view s, const GroupKey& key) {
    std::size_t index = TRY(match_group_index(m, key));
    const auto& span = m.groups[index];
    if (!span) return CharSpan{-1, -1};
    return CharSpan{byte_to_char(s, span->start), byte_to_char(s, span->end)};
}

std::vector<std::optional<std::string>> match_groups(const MatchData& m, std::string_view s) {
    std::vector<std::optional<std::string>> texts;
    texts.reserve(m.groups.size());
    for (std::size_t g = 1; g < m.groups.size(); ++g) {
        if (m.groups[g]) texts.emplace_back(std::string(span_text(s, *m.groups[g])));
        else texts.emplace_back();
    }
    return texts;
}

std::vector<std::pair<std::string, std::optional<std::string>>> match_groupdict(const MatchData& m,
                                                                                std::string_view s) {
    std::vector<std::pair<std::string, std::optional<std::string>>> entries;
    for (const NamedGroup& group : m.pattern->named_groups()) {
        const auto& span = m.groups[group.index];
        entries.emplace_back(group.name, span ? std::optional<std::string>(std::string(span_text(s, *span)))
                                              : std::optional<std::string>{});
    }
    return entries;
}

std::string group_text(const MatchData& m, std::string_view s, std::size_t group) {
    if (group >= m.groups.size() || !m.groups[group]) return {};
    return std::string(span_text(s, *m.groups[group]));
}

Result<std::vector<MatchData>> collect_matches(const PatternRef& pattern, std::string_view text) {
    std::vector<MatchData> matches;
    detail::Runner runner(pattern, text);
    std::size_t start = 0;
    std::optional<std::size_t> previous_end;
    while (true) {
        auto found = TRY(runner.run(Program::Search, start, false));
        if (!found) break;
        ByteSpan whole = *found->groups[0];
        bool empty = whole.end <= whole.start;
        // NOTE: an empty match touching the end of the previous match is dropped, and the search
        // moves on one character, so 'x*' over "axb" gives '', 'x', '' (not the four matches of
        // Python 3.7 and later).
        if (!(empty && previous_end == whole.end)) {
            previous_end = whole.end;
            matches.push_back(std::move(*found));
        }
        if (!empty) start = whole.end;
        else if (whole.end >= text.size()) break;
        else start = next_char_offset(text, whole.end);
    }
    return matches;
}

namespace {

// findall with pos or endpos: a plain loop over the text cut at the end position, where an empty
// match directly after the previous match counts too.
Result<std::vector<MatchData>> collect_in_range(const PatternRef& pattern, std::string_view text, std::size_t start,
                                                std::size_t end) {
    std::vector<MatchData> matches;
    detail::Runner runner(pattern, text.substr(0, end));
    while (true) {
        auto found = TRY(runner.run(Program::Search, start, false));
        if (!found) break;
        ByteSpan whole = *found->groups[0];
        matches.push_back(std::move(*found));
        if (whole.end > whole.start) start = whole.end;
        else if (whole.end >= end) break;
        else start = next_char_offset(text.substr(0, end), whole.end);
        if (start > end) break;
    }
    return matches;
}

}  // namespace

Result<std::vector<std::vector<std::string>>> re_findall(const PatternRef& pattern, std::string_view text, int64_t pos,
                                                         std::optional<int64_t> endpos) {
    ByteSpan range = char_range_to_bytes(text, pos, endpos);
    std::vector<MatchData> matches;
    if (range.start == 0 && range.end == text.size()) {
        matches = TRY(collect_matches(pattern, text));
    } else {
        if (range.end < range.start) range.end = range.start;
        matches = TRY(collect_in_range(pattern, text, range.start, range.end));
    }
    std::size_t n = pattern->group_count();
    std::vector<std::vector<std::string>> items;
    items.reserve(matches.size());
    for (const MatchData& m : matches) {
        std::vector<std::string> item;
        if (n < 2) {
            item.push_back(group_text(m, text, n));
        } else {
            item.reserve(n);
            for (std::size_t g = 1; g <= n; ++g) item.push_back(group_text(m, text, g));
        }
        items.push_back(std::move(item));
    }
    return items;
}

Result<std::vector<std::optional<std::string>>> re_split(const PatternRef& pattern, std::string_view s,
                                                         int64_t maxsplit) {
    std::vector<MatchData> matches = TRY(collect_matches(pattern, s));
    std::vector<std::optional<std::string>> pieces;
    std::size_t last = 0;
    int64_t used = 0;
    for (const MatchData& m : matches) {
        if (maxsplit > 0 && used == maxsplit) break;
        ++used;
        ByteSpan whole = *m.groups[0];
        pieces.emplace_back(std::string(span_text(s, ByteSpan{last, whole.start})));
        for (std::size_t g = 1; g < m.groups.size(); ++g) {
            if (m.groups[g]) pieces.emplace_back(std::string(span_text(s, *m.groups[g])));
            else pieces.emplace_back();
        }
        last = whole.end;
    }
    pieces.emplace_back(std::string(span_text(s, ByteSpan{last, s.size()})));
    return pieces;
}

}  // namespace tal::pyre
