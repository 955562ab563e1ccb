#pragma once
// pyre: Python's regular expressions on PCRE2 (8-bit, UTF and UCP), below the runtime's values.
// Texts are UTF-8. Positions that callers pass in (pos, endpos) or read back (start, end, span)
// count characters; the spans stored in a `MatchData` are byte offsets into the searched text.
// Failures are values: Other errors whose text begins with "re.error: ", an Index error for a
// group key that names no group, a Type error for a sub replacement that is neither str nor function.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tal/result.hpp"

struct pcre2_real_code_8;  // PCRE2's compiled program (pcre2_code with 8-bit code units)

namespace tal::pyre {

// Message texts. The ones with {} are fmt templates.
namespace msg {
inline constexpr std::string_view error_template = "re.error: {}";
inline constexpr std::string_view bad_escape_end = "re.error: bad escape (end of pattern)";
inline constexpr std::string_view bad_escape = "re.error: bad escape \\{}";
inline constexpr std::string_view invalid_group_reference = "re.error: invalid group reference {}";
inline constexpr std::string_view unknown_group_name = "re.error: unknown group name '{}'";
inline constexpr std::string_view missing_gt = "re.error: missing >";
inline constexpr std::string_view missing_lt = "re.error: missing <";
inline constexpr std::string_view repl_type = "repl must be a str or a function";
inline constexpr std::string_view match_method = "Match.{}";  // Unsupported, for an unknown method
}  // namespace msg

struct NamedGroup {
    std::string name;
    std::size_t index = 0;
    bool operator==(const NamedGroup&) const = default;
};

// The four programs made from the translated text T.
enum class Program : uint8_t {
    Search,     // T
    Match,      // \A(?:T)
    Fullmatch,  // \A(?:T)\z
    Tail,       // (?:T)\z
};

// A compiled Python pattern: immutable once built, shared by every holder.
class CompiledPattern {
public:
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern();

    const std::string& text() const { return m_text; }                              // exactly as given
    std::size_t group_count() const { return m_group_count; }                       // group 0 not counted
    const std::vector<NamedGroup>& named_groups() const { return m_named_groups; }  // by index
    std::optional<std::size_t> group_index(std::string_view name) const;
    const pcre2_real_code_8* program(Program which) const { return m_programs[static_cast<int>(which)]; }

    // Translates and compiles without looking at the cache (compile_pattern is the cached entry).
    static Result<std::shared_ptr<const CompiledPattern>> compile(std::string_view text);

private:
    CompiledPattern() = default;
    std::string m_text;
    std::size_t m_group_count = 0;
    std::vector<NamedGroup> m_named_groups;
    pcre2_real_code_8* m_programs[4] = {nullptr, nullptr, nullptr, nullptr};
};

// NOTE: a std::shared_ptr for now; the runtime's Pattern kind may move to an intrusive count.
using PatternRef = std::shared_ptr<const CompiledPattern>;

// Python pattern text to PCRE2 pattern text: `{,m}` becomes `{0,m}`, braces that do not form a
// repetition count become literal, `$` becomes "end of text or before a final newline", `\Z`
// becomes `\z`, and `[` and a leading `]` inside a class become literal. Everything else, group
// syntax and inline flags included, passes unchanged.
Result<std::string> translate_pattern(std::string_view text);

// The per-thread cached compile: the same text on one thread gives the same object.
// A text that fails to compile gives Other "re.error: ..." and is not stored.
Result<PatternRef> compile_pattern(std::string_view text);

struct ByteSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteSpan&) const = default;
};

struct CharSpan {
    int64_t start = -1;
    int64_t end = -1;
    bool operator==(const CharSpan&) const = default;
};

// One match: the spans of groups 0..n (nothing for a group that did not take part) and the pattern,
// which carries the named groups. The searched text is not held here: every reader takes it again.
struct MatchData {
    PatternRef pattern;
    std::vector<std::optional<ByteSpan>> groups;
};

// Character positions to byte offsets: a negative position counts as 0, one beyond the text as its
// end, and no endpos is the end. The end may lie before the start; callers decide what that means.
ByteSpan char_range_to_bytes(std::string_view text, int64_t pos, std::optional<int64_t> endpos);
int64_t byte_to_char(std::string_view text, std::size_t byte_offset);

enum class MatchMode : uint8_t { Match, Search, Fullmatch };

// Whether the engine must check a text's UTF-8 before it runs. A caller that already knows the
// text is valid UTF-8 (a runtime str measures itself once) saves a pass over the text per call.
enum class TextCheck : uint8_t { Check, KnownValid };

// match, search or fullmatch of s with Python's pos and endpos (characters). Nothing when there is
// no match; an engine failure (such as the backtracking limit) is Other "re.error: ...".
Result<std::optional<MatchData>> regex_match(const PatternRef& pattern, MatchMode mode, std::string_view s, int64_t pos,
                                             std::optional<int64_t> endpos);
// The same with the positions already turned into byte offsets (character boundaries, as
// char_range_to_bytes gives them).
Result<std::optional<MatchData>> regex_match_bytes(const PatternRef& pattern, MatchMode mode, std::string_view s,
                                                   ByteSpan range, TextCheck check);

// A group key of m[k], group(), start(), end() and span(). A key of any other kind (a bool too) is
// the caller's Index error: group_index_error(-1).
using GroupKey = std::variant<int64_t, std::string>;

// The group a key selects: a name by exact text, an index in 0..n. Index error otherwise.
Result<std::size_t> match_group_index(const MatchData& m, const GroupKey& key);
// The Index error for a key that selects no group. It carries the index as its decimal text: the
// key itself for an integer key, -1 for a name or a key of another kind.
PyError group_index_error(int64_t carried);

// The group's text, or nothing when it did not take part.
Result<std::optional<std::string>> match_group_value(const MatchData& m, std::string_view s, const GroupKey& key);
// Character span of the group; (-1, -1) when it did not take part. start() and end() are its halves.
Result<CharSpan> match_span(const MatchData& m, std::string_view s, const GroupKey& key);
// groups(): texts of groups 1..n in order, nothing where a group did not take part (the default).
std::vector<std::optional<std::string>> match_groups(const MatchData& m, std::string_view s);
// groupdict(): (name, text) in increasing group index, nothing where the group did not take part.
std::vector<std::pair<std::string, std::optional<std::string>>> match_groupdict(const MatchData& m, std::string_view s);
// The group's text, or '' when it did not take part (findall's rule).
std::string group_text(const MatchData& m, std::string_view s, std::size_t group);

// Every successive match over the whole text: after a non-empty match the next search starts at its
// end, after an empty match one character later, and an empty match that ends where the previous
// match ended is skipped.
Result<std::vector<MatchData>> collect_matches(const PatternRef& pattern, std::string_view text);

// findall's items, one per match: a single text (the whole match for a pattern without groups,
// group 1 for a pattern with one) or, for two or more groups, the texts of groups 1..n; a group
// that did not take part gives ''. The runtime makes a Str of each item when the pattern has fewer
// than two groups and a Tuple otherwise.
Result<std::vector<std::vector<std::string>>> re_findall(const PatternRef& pattern, std::string_view text, int64_t pos,
                                                         std::optional<int64_t> endpos);

// split(): the pieces between matches, each followed by the texts of groups 1..n (nothing where a
// group did not take part). maxsplit <= 0 puts no limit.
Result<std::vector<std::optional<std::string>>> re_split(const PatternRef& pattern, std::string_view s,
                                                         int64_t maxsplit);

// The replacement of sub(): a template text, a function given each match (its value already turned
// into its str form), or a value of any other kind, refused at the first match.
using ReplaceFunction = std::function<Result<std::string>(const MatchData&)>;
struct InvalidRepl {};
using SubRepl = std::variant<std::string_view, ReplaceFunction, InvalidRepl>;

// sub(): count <= 0 replaces every match.
Result<std::string> re_sub(const PatternRef& pattern, const SubRepl& repl, std::string_view s, int64_t count);

// A replacement template (\1, \g<name>, \g<0>, \n ...) expanded against one match.
Result<std::string> expand_template(const MatchData& m, std::string_view s, std::string_view templ);

}  // namespace tal::pyre
