// sub() and Python's replacement templates.
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pyre/engine.hpp"
#include "tal/text.hpp"
#include "tal/pyre.hpp"

namespace tal::pyre {

namespace {

using tal::text::is_ascii_letter;
using tal::text::is_digit;

// A template read once: literal text, or a group whose text is inserted.
struct TemplatePiece {
    // Read by append_expansion only while group is empty.
    std::string literal;
    // Index into MatchData::groups, range-checked before it is stored; 0 stands for the whole
    // match.
    std::optional<std::size_t> group;
};

// Collects the pieces in template order and joins neighbouring literals, so `a\nb` ends up as one
// piece although parse_template adds it in three steps.
class TemplateBuilder {
public:
    void add_literal(std::string_view text) {
        if (m_pieces.empty() || m_pieces.back().group) m_pieces.push_back(TemplatePiece{});
        m_pieces.back().literal.append(text);
    }
    void add_group(std::size_t group) { m_pieces.push_back(TemplatePiece{{}, group}); }
    std::vector<TemplatePiece> take() { return std::move(m_pieces); }

private:
    std::vector<TemplatePiece> m_pieces;
};

// Accepts 0 up to group_count(). A match holds group_count() + 1 entries, so append_expansion can
// index the groups with the result without a further check.
Result<std::size_t> checked_group_number(const CompiledPattern& pattern, uint64_t number) {
    if (number > pattern.group_count())
        return PyError{ErrorKind::Other, fmt::format(msg::invalid_group_reference, number)};
    return static_cast<std::size_t>(number);
}

// The group number a \g<...> name stands for: ASCII digits after at most one '+', within 64 bits.
std::optional<uint64_t> group_number_of_name(std::string_view name) {
    // A name that is only `+` becomes empty here and is no number.
    if (!name.empty() && name[0] == '+') name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : name) {
        if (!is_digit(c)) return std::nullopt;
        // The builtins return true on overflow, so a very long run of digits is reported as no
        // number instead of wrapping round to a small group.
        if (__builtin_mul_overflow(value, 10u, &value) ||
            __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))
            return std::nullopt;
    }
    if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return value;
}

// Each round copies the text up to the next backslash, handles one escape and leaves i just behind
// it. Every group number stored has been checked against the pattern, so expansion itself cannot
// fail.
Result<std::vector<TemplatePiece>> parse_template(const CompiledPattern& pattern, std::string_view templ) {
    TemplateBuilder out;
    std::size_t i = 0;
    while (i < templ.size()) {
        std::size_t escape = templ.find('\\', i);
        if (escape == std::string_view::npos) {
            out.add_literal(templ.substr(i));
            break;
        }
        out.add_literal(templ.substr(i, escape - i));
        i = escape;
        if (i + 1 == templ.size()) {  // a lone backslash at the end stays itself
            out.add_literal("\\");
            break;
        }
        char c = templ[i + 1];
        if (is_digit(c)) {
            uint64_t number = static_cast<uint64_t>(c - '0');
            std::size_t length = 2;
            // At most two digits belong to the reference: `\12` is group 12, not group 1 followed
            // by a 2, and it is an error when the pattern has fewer than 12 groups.
            if (i + 2 < templ.size() && is_digit(templ[i + 2])) {
                number = number * 10 + static_cast<uint64_t>(templ[i + 2] - '0');
                length = 3;
            }
            out.add_group(TRY(checked_group_number(pattern, number)));
            i += length;
            continue;
        }
        // A `continue` here goes on with the while loop; only the default case reaches the code
        // below the switch.
        switch (c) {
        case '\\':
            out.add_literal("\\");
            i += 2;
            continue;
        case 'a':
            out.add_literal("\a");
            i += 2;
            continue;
        case 'f':
            out.add_literal("\f");
            i += 2;
            continue;
        case 'n':
            out.add_literal("\n");
            i += 2;
            continue;
        case 'r':
            out.add_literal("\r");
            i += 2;
            continue;
        case 't':
            out.add_literal("\t");
            i += 2;
            continue;
        case 'v':
            out.add_literal("\v");
            i += 2;
            continue;
        default: break;
        }
        if (c == 'g') {
            std::size_t close = templ.find('>', i);
            if (close == std::string_view::npos) return PyError{ErrorKind::Other, std::string(msg::missing_gt)};
            // The character after \g stands where '<' belongs and is not looked at.
            if (close == i + 2) return PyError{ErrorKind::Other, std::string(msg::missing_lt)};
            // Steps over one whole character, which may be several bytes long, so the name starts
            // on a character boundary.
            std::size_t name_start = detail::next_char_offset(templ, i + 2);
            std::string_view name = close > name_start ? templ.substr(name_start, close - name_start) : "";
            std::optional<std::size_t> group;
            if (name != "+" && name != "-") {
                // A numeric name is settled here: `\g<7>` with three groups fails as an invalid
                // reference and is never looked up as a name.
                if (auto number = group_number_of_name(name)) group = TRY(checked_group_number(pattern, *number));
            }
            // Names that are no number, including those with too many digits, are looked up among
            // the named groups.
            if (!group) {
                group = pattern.group_index(name);
                if (!group) return PyError{ErrorKind::Other, fmt::format(msg::unknown_group_name, name)};
            }
            out.add_group(*group);
            i = close + 1;
            continue;
        }
        // The letters with a meaning were all handled above, so a letter that gets here is an
        // error.
        if (is_ascii_letter(c)) return PyError{ErrorKind::Other, fmt::format(msg::bad_escape, c)};
        // Any other escaped character is kept with its backslash; the character itself follows as
        // ordinary text.
        out.add_literal("\\");
        // Passes the backslash only. The next search starts at the character after it, which is no
        // backslash, so `\.` comes out as `\.`.
        i += 1;
    }
    return out.take();
}

// A group that took no part in the match adds nothing.
void append_expansion(std::string& out, const std::vector<TemplatePiece>& pieces, const MatchData& m,
                      std::string_view s) {
    for (const TemplatePiece& piece : pieces) {
        if (!piece.group) out += piece.literal;
        else if (const auto& span = m.groups[*piece.group]) out += detail::span_text(s, *span);
    }
}

}  // namespace

// Parses the template anew on each call, against the pattern that produced the match.
Result<std::string> expand_template(const MatchData& m, std::string_view s, std::string_view templ) {
    std::vector<TemplatePiece> pieces = TRY(parse_template(*m.pattern, templ));
    std::string out;
    append_expansion(out, pieces, m, s);
    return out;
}

Result<std::string> re_sub(const PatternRef& pattern, const SubRepl& repl, std::string_view s, int64_t count) {
    // All matches are found before any replacement runs, so a replacement function that runs
    // patterns itself cannot disturb the search.
    std::vector<MatchData> matches = TRY(collect_matches(pattern, s));
    std::string out;
    std::size_t last = 0;
    int64_t replaced = 0;
    // The template is read at the first match, so a text without matches never looks at it.
    std::optional<std::vector<TemplatePiece>> pieces;
    for (const MatchData& m : matches) {
        // A count of zero or less means no limit. Replacing digits in "a1b2" by "#" with count 1
        // stops before the second match and gives "a#b2".
        if (count > 0 && replaced == count) break;
        ++replaced;
        ByteSpan whole = *m.groups[0];
        out += detail::span_text(s, ByteSpan{last, whole.start});
        // The kind of repl is examined per match, so an unusable one raises its type error only if
        // something matched.
        if (const auto* templ = std::get_if<std::string_view>(&repl)) {
            if (!pieces) pieces = TRY(parse_template(*pattern, *templ));
            append_expansion(out, *pieces, m, s);
        } else if (const auto* function = std::get_if<ReplaceFunction>(&repl)) {
            // An error from the function ends the whole substitution, and the text built so far is
            // dropped.
            out += TRY((*function)(m));
        } else {
            return PyError{ErrorKind::Type, std::string(msg::repl_type)};
        }
        last = whole.end;
    }
    // The text behind the last replaced match, or all of s when nothing was replaced.
    out += detail::span_text(s, ByteSpan{last, s.size()});
    return out;
}

}  // namespace tal::pyre
