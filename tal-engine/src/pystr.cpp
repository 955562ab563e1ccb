// pystr: the methods of the runtime's str values.
//
// [SECTION] Messages
// [SECTION] Characters of UTF-8 text
// [SECTION] Character bounds and searching
// [SECTION] Case methods
// [SECTION] Trimming, splitting, joining and replacing
// [SECTION] Searching methods
// [SECTION] Padding
// [SECTION] Character tests
// [SECTION] Arguments and the method table
#include "tal/pystr.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tal/text.hpp"

namespace tal::pystr {

//-----------------------------------------------------------------------------
// [SECTION] Messages
//-----------------------------------------------------------------------------

namespace msg {
constexpr std::string_view str_required = "a str is required";
constexpr std::string_view missing_argument = "missing argument";
constexpr std::string_view integer_required = "an integer is required";
constexpr std::string_view integer_beyond_64_bits = "an integer beyond 64 bits";
constexpr std::string_view substring_not_found = "substring not found";
constexpr std::string_view join_without_argument = "join";
constexpr std::string_view width_without_argument = "width";
constexpr std::string_view zfill_without_argument = "zfill";
// A format string: str_method fills in the name that was asked for.
constexpr std::string_view unknown_method = "str.{}";
constexpr std::string_view not_iterable = "object is not iterable";
constexpr std::string_view memory_error = "MemoryError";
}  // namespace msg

namespace {

PyError type_error(std::string_view text) { return PyError{ErrorKind::Type, std::string(text)}; }
// Reports a result that would be too large. It is returned before the result is built, so the
// check costs no allocation of that size.
PyError memory_error() { return PyError{ErrorKind::Other, std::string(msg::memory_error)}; }

//-----------------------------------------------------------------------------
// [SECTION] Characters of UTF-8 text
//-----------------------------------------------------------------------------

using text::decode_at;

// Needs a character at pos; callers rule out empty text first.
size_t char_length(std::string_view text, size_t pos) { return decode_at(text, pos).length; }

// Continuation bytes have the bit pattern 10xxxxxx. 0xA9 & 0xC0 is 0x80, so it is one; 0xC3 & 0xC0
// is 0xC0, so it starts a character.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// True when a character starts at pos (or pos is the end). Only a continuation byte can lie inside
// a character, and then only within three bytes of the byte that starts it.
bool is_boundary(std::string_view text, size_t pos) {
    // The range test comes before text[pos] is read, which also lets callers pass a pos beyond the
    // end.
    if (pos == 0 || pos >= text.size() || !is_continuation(text[pos])) return true;
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        size_t lead = pos - back;
        // Compares the length of the nearest character start with the distance walked back. In "é"
        // (C3 A9) pos 1 is one byte from a two-byte start, so it lies inside. A stray continuation
        // byte after "a" is one byte from a one-byte start, so it is a boundary.
        if (!is_continuation(text[lead])) return decode_at(text, lead).length <= back;
    }
    // No start byte is near enough for its character to reach pos.
    return true;
}

// Calls visit(code point, first byte, byte after) for each character.
template <typename Visit>
void for_each_char(std::string_view text, Visit visit) {
    for (size_t pos = 0; pos < text.size();) {
        text::Decoded d = decode_at(text, pos);
        visit(d.code_point, pos, pos + d.length);
        pos += d.length;
    }
}

// Stops at the first character that fails, which for_each_char cannot do. True for empty text, so
// callers that want false there test for it themselves.
template <typename Test>
bool all_chars(std::string_view text, Test test) {
    for (size_t pos = 0; pos < text.size();) {
        text::Decoded d = decode_at(text, pos);
        if (!test(d.code_point)) return false;
        pos += d.length;
    }
    return true;
}

// Some character passes exactly when not all of them fail. This keeps the early stop of all_chars
// and gives false for empty text.
template <typename Test>
bool any_char(std::string_view text, Test test) {
    return !all_chars(text, [&](char32_t c) { return !test(c); });
}

// Byte offset of the character count characters after the one at from (or the end).
size_t advance_chars(std::string_view text, size_t from, int64_t count) {
    // The test keeps a negative count from turning into a huge size_t in the cast.
    return count <= 0 ? from : text::byte_offset_after_chars(text, from, static_cast<size_t>(count));
}

// Signed, because the result is mixed with bounds and widths that may be negative.
int64_t count_chars(std::string_view text) { return static_cast<int64_t>(text::char_count(text)); }

//-----------------------------------------------------------------------------
// [SECTION] Character bounds and searching
//-----------------------------------------------------------------------------

// The byte offset of the first occurrence of sub in text at or after from, starting and ending on
// character boundaries; npos when there is none.
size_t find_from(std::string_view text, std::string_view sub, size_t from) {
    // An ASCII byte never lies inside a character, nor does the one after it, so every place an
    // ASCII sub is found starts and ends on boundaries.
    if (text::is_ascii(sub)) return text.find(sub, from);
    // After a find that cuts through a character the search resumes one byte later, since a proper
    // occurrence may overlap the rejected one. A sub holding just the byte A9 is thus not found
    // within "é".
    for (size_t pos = text.find(sub, from); pos != std::string_view::npos; pos = text.find(sub, pos + 1))
        if (is_boundary(text, pos) && is_boundary(text, pos + sub.size())) return pos;
    return std::string_view::npos;
}

// Computes a + b * times and fails if either step overflows or the sum exceeds kMaxStrResultBytes.
// Callers run it before reserving memory.
Result<size_t> checked_size(size_t a, size_t b, size_t times = 1) {
    size_t product = 0, sum = 0;
    if (__builtin_mul_overflow(b, times, &product) || __builtin_add_overflow(a, product, &sum) ||
        sum > kMaxStrResultBytes)
        return memory_error();
    return sum;
}

// First character upper-cased, the rest lower-cased. Lower-casing the whole word and dropping the
// first character's share keeps the context of a final sigma (ΑΣ gives Ας): the first character's
// own lower case never depends on what follows it.
void append_capitalized(std::string& out, std::string_view word) {
    // char_length needs a character to decode. str_title passes empty words when blanks stand side
    // by side.
    if (word.empty()) return;
    std::string_view first = word.substr(0, char_length(word, 0));
    out += text::to_upper(first);
    // For "hELLO" the whole word lowers to "hello", the share of "h" is one byte, and "ello" is
    // appended to "H". The share is measured on the lowered first character, whose byte length may
    // differ from the original. The temporary string lives until the statement ends, so the view
    // into it is valid while it is copied.
    out += std::string_view(text::to_lower(word)).substr(text::to_lower(first).size());
}

}  // namespace

// Turns character bounds in Python's slice style into byte offsets. For "héllo" with start -3 and
// no end, first is 2 and last is 5, giving bytes 3 to 6 because é takes two. Nothing is returned
// when the start lies behind the end, which callers must keep apart from an empty part.
std::optional<CharPart> char_bounds(std::string_view text, std::optional<int64_t> start, std::optional<int64_t> end) {
    int64_t n = count_chars(text);
    // Negative bounds count from the end and stop at 0: with five characters, -2 becomes 3 and -9
    // becomes 0.
    auto from_end = [n](int64_t bound) { return bound < 0 ? std::max<int64_t>(bound + n, 0) : bound; };
    // Clamped to n + 1, not n, so that a start beyond the end stays behind last. In "abc" start 3
    // gives an empty part, where an empty sub is still found, while start 4 gives no part at all.
    int64_t first = start ? std::min(from_end(*start), n + 1) : 0;
    int64_t last = end ? std::min(from_end(*end), n) : n;
    if (last < first) return std::nullopt;
    // The end is reached by walking on from begin, so the characters before the part are passed
    // over once.
    size_t begin = advance_chars(text, 0, first);
    return CharPart{begin, advance_chars(text, begin, last - first), first};
}

//-----------------------------------------------------------------------------
// [SECTION] Case methods
//-----------------------------------------------------------------------------

std::string str_upper(std::string_view text) { return text::to_upper(text); }
std::string str_lower(std::string_view text) { return text::to_lower(text); }

std::string str_capitalize(std::string_view text) {
    std::string out;
    append_capitalized(out, text);
    return out;
}

std::string str_title(std::string_view text) {
    // NOTE: only a blank starts a word, so the blanks of the text stay exactly where they were and
    // 'hello-world' keeps its lower-case w.
    std::string out;
    out.reserve(text.size());
    for (size_t from = 0;;) {
        size_t blank = text.find(' ', from);
        // Without a further blank, blank - from is larger than what is left, and substr cuts it to
        // the rest of the text.
        append_capitalized(out, text.substr(from, blank - from));
        if (blank == std::string_view::npos) return out;
        out += ' ';
        from = blank + 1;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Trimming, splitting, joining and replacing
//-----------------------------------------------------------------------------

namespace {

// in_set(code point, the character's bytes) says which characters are removed.
template <typename InSet>
std::string strip_where(std::string_view text, StripSide side, InSet in_set) {
    // The two start crossed over, so they stay that way unless some character is kept.
    size_t begin = text.size(), end = 0;  // of the part that stays
    // Each kept character may lower begin and moves end up, so removable characters between kept
    // ones survive. For "  ab " begin becomes 2 and end 4.
    for_each_char(text, [&](char32_t c, size_t at, size_t after) {
        if (in_set(c, text.substr(at, after - at))) return;
        begin = std::min(begin, at);
        end = after;
    });
    if (begin >= end) return std::string();  // every character is in the set
    // The side that is not stripped gets its original edge back: "  ab " stripped on the left runs
    // from 2 to 5 and keeps its last blank.
    if (side == StripSide::Left) end = text.size();
    if (side == StripSide::Right) begin = 0;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string str_strip(std::string_view text, StripSide side) {
    return strip_where(text, side, [](char32_t c, std::string_view) { return text::is_white_space(c); });
}

std::string str_strip(std::string_view text, std::string_view chars, StripSide side) {
    // An empty set removes nothing, not even white space; the other overload does that.
    if (chars.empty()) return std::string(text);
    // Characters are compared by their bytes, so an ill-formed byte matches only itself.
    std::vector<std::string_view> set;
    for_each_char(chars, [&](char32_t, size_t at, size_t after) { set.push_back(chars.substr(at, after - at)); });
    // binary_search needs sorted input. Duplicates in chars do no harm.
    std::sort(set.begin(), set.end());
    return strip_where(text, side, [&](char32_t, std::string_view bytes) {
        return std::binary_search(set.begin(), set.end(), bytes);
    });
}

// A run of white space separates only once and the edges produce nothing, so no word is ever
// empty. Empty or blank text gives an empty list.
std::vector<std::string> str_split(std::string_view text) {
    std::vector<std::string> words;
    // The byte where the current word began; npos while between words.
    size_t word = std::string_view::npos;
    for_each_char(text, [&](char32_t c, size_t at, size_t) {
        if (!text::is_white_space(c)) {
            if (word == std::string_view::npos) word = at;
        } else if (word != std::string_view::npos) {
            words.emplace_back(text.substr(word, at - word));
            word = std::string_view::npos;
        }
    });
    // A word that reaches the end of the text has no white space behind it to close it in the
    // loop.
    if (word != std::string_view::npos) words.emplace_back(text.substr(word));
    return words;
}

// Gives one piece more than there are separators: "a,,b" split at "," is "a", "", "b", and an
// empty text gives one empty piece.
std::vector<std::string> str_split(std::string_view text, std::string_view sep) {
    std::vector<std::string> pieces;
    // Handled apart, because a search for an empty separator would never move on. "ab" gives "",
    // "a", "b", "".
    if (sep.empty()) {
        // The empty separator occurs before every character and at the end.
        pieces.emplace_back();
        for_each_char(text,
                      [&](char32_t, size_t at, size_t after) { pieces.emplace_back(text.substr(at, after - at)); });
        pieces.emplace_back();
        return pieces;
    }
    size_t from = 0;
    for (size_t at = find_from(text, sep, 0); at != std::string_view::npos; at = find_from(text, sep, from)) {
        pieces.emplace_back(text.substr(from, at - from));
        // The search resumes behind the separator, so occurrences do not overlap: "aaa" split at
        // "aa" gives "" and "a".
        from = at + sep.size();
    }
    pieces.emplace_back(text.substr(from));
    return pieces;
}

std::vector<std::string> str_splitlines(std::string_view text) {
    // NOTE: only a line feed ends a line; a lone carriage return, form feed or line separator
    // stays inside its line.
    std::vector<std::string> lines;
    size_t from = 0;
    // The loop ends when a line feed was the last byte, so "a\n" is one line with no empty line
    // after it.
    while (from < text.size()) {
        size_t feed = text.find('\n', from);
        if (feed == std::string_view::npos) {
            lines.emplace_back(text.substr(from));
            break;
        }
        // A carriage return directly before the feed belongs to the line ending. The test feed >
        // from makes sure that the byte looked at is part of this line, and at the start of the
        // text it prevents reading before it.
        size_t end = feed > from && text[feed - 1] == '\r' ? feed - 1 : feed;
        lines.emplace_back(text.substr(from, end - from));
        from = feed + 1;
    }
    return lines;
}

// Adds up the exact size first and copies afterwards, so an oversized result fails before anything
// is built.
Result<std::string> str_join(std::string_view separator, std::span<const std::string_view> items) {
    // Must come before items.size() - 1 below, which would wrap round for an empty list.
    if (items.empty()) return std::string();
    size_t total = 0;
    for (std::string_view item : items) total = TRY(checked_size(total, item.size()));
    // One separator fewer than items: "ab" and "c" joined by ", " take 3 + 2 * 1 = 5 bytes.
    total = TRY(checked_size(total, separator.size(), items.size() - 1));
    std::string out;
    out.reserve(total);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

Result<std::string> str_replace(std::string_view text, std::string_view old_text, std::string_view new_text) {
    std::string out;
    // Replacing nothing in "ab" by "-" gives "-a-b-", the two original bytes plus three
    // insertions. The general loop below could not advance on an empty old_text.
    if (old_text.empty()) {
        // The empty text occurs before every character and at the end.
        size_t total = TRY(checked_size(text.size(), new_text.size(), static_cast<size_t>(count_chars(text)) + 1));
        out.reserve(total);
        out += new_text;
        for_each_char(text, [&](char32_t, size_t at, size_t after) {
            out += text.substr(at, after - at);
            out += new_text;
        });
        return out;
    }
    // A first pass counts the occurrences so that the size can be checked before building. It must
    // step exactly like the copying loop below, or the count would not fit the result.
    size_t occurrences = 0;
    for (size_t at = find_from(text, old_text, 0); at != std::string_view::npos;
         at = find_from(text, old_text, at + old_text.size()))
        ++occurrences;
    // Only a longer new_text can make the result grow. Replacing "." by "--" in "a.b.c" gives 5 +
    // 1 * 2 = 7 bytes.
    if (new_text.size() > old_text.size())
        TRY(checked_size(text.size(), new_text.size() - old_text.size(), occurrences));
    // An upper bound, because the bytes of the replaced occurrences are not subtracted.
    out.reserve(text.size() + occurrences * new_text.size());
    size_t from = 0;
    for (size_t at = find_from(text, old_text, 0); at != std::string_view::npos; at = find_from(text, old_text, from)) {
        out += text.substr(from, at - from);
        out += new_text;
        // from counts in the source text, so inserted text is never searched: "aa" with "a"
        // replaced by "aa" gives "aaaa" and stops.
        from = at + old_text.size();
    }
    out += text.substr(from);
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Searching methods
//-----------------------------------------------------------------------------

int64_t str_find(std::string_view text, std::string_view sub, std::optional<int64_t> start,
                 std::optional<int64_t> end) {
    std::optional<CharPart> part = char_bounds(text, start, end);
    // There is no part when start lies behind the end, and then even an empty sub is not found.
    if (!part) return -1;
    std::string_view within = text.substr(part->begin, part->end - part->begin);
    size_t at = find_from(within, sub, 0);
    if (at == std::string_view::npos) return -1;
    // Turns the byte offset back into a character index of the whole text. Looking for "l" in
    // "héllo" from 1 finds byte 2 of "éllo"; one character stands before it, so the result is 1 +
    // 1 = 2.
    return part->start_char + count_chars(within.substr(0, at));
}

Result<int64_t> str_index(std::string_view text, std::string_view sub, std::optional<int64_t> start,
                          std::optional<int64_t> end) {
    int64_t at = str_find(text, sub, start, end);
    // Every real position is zero or more, so a negative result can only mean not found.
    if (at < 0) return PyError{ErrorKind::Value, std::string(msg::substring_not_found)};
    return at;
}

int64_t str_count(std::string_view text, std::string_view sub, std::optional<int64_t> start,
                  std::optional<int64_t> end) {
    std::optional<CharPart> part = char_bounds(text, start, end);
    if (!part) return 0;
    std::string_view within = text.substr(part->begin, part->end - part->begin);
    // An empty sub counts once before each character and once at the end: 4 for "abc", 1 for an
    // empty part.
    if (sub.empty()) return count_chars(within) + 1;
    // One ASCII byte is found wherever it stands (see find_from), and its finds cannot overlap.
    if (sub.size() == 1 && text::is_ascii(sub)) return static_cast<int64_t>(text::count_byte(within, sub[0]));
    // Occurrences are counted without overlap, so "aaaa" holds "aa" twice.
    int64_t count = 0;
    for (size_t at = find_from(within, sub, 0); at != std::string_view::npos;
         at = find_from(within, sub, at + sub.size()))
        ++count;
    return count;
}

namespace {

// substr shortens itself when prefix is longer than part, and the comparison then fails. The
// boundary test rejects a prefix that ends inside a character, such as the byte C3 alone against
// "é".
bool part_begins_with(std::string_view part, std::string_view prefix) {
    return part.substr(0, prefix.size()) == prefix && is_boundary(part, prefix.size());
}

bool part_ends_with(std::string_view part, std::string_view suffix) {
    // The size test must come first, since the subtraction would otherwise wrap round.
    return part.size() >= suffix.size() && part.substr(part.size() - suffix.size()) == suffix &&
           is_boundary(part, part.size() - suffix.size());
}

std::optional<std::string_view> part_of(std::string_view text, std::optional<int64_t> start,
                                        std::optional<int64_t> end) {
    // Without bounds the text is used as it is, which saves counting its characters.
    if (!start && !end) return text;
    std::optional<CharPart> part = char_bounds(text, start, end);
    if (!part) return std::nullopt;
    return text.substr(part->begin, part->end - part->begin);
}
// The returned view would dangle if it pointed into a temporary string, so such a call does not
// compile. Being a template, this overload yields to the one above when the conversions tie, as
// for a string literal.
template <class = void>
std::optional<std::string_view> part_of(std::string&&, std::optional<int64_t>, std::optional<int64_t>) = delete;

}  // namespace

bool str_startswith(std::string_view text, std::span<const std::string_view> prefixes, std::optional<int64_t> start,
                    std::optional<int64_t> end) {
    std::optional<std::string_view> part = part_of(text, start, end);
    // Without a part the answer is false even for an empty prefix, which any existing part begins
    // with. An empty list of prefixes gives false too.
    return part && std::any_of(prefixes.begin(), prefixes.end(),
                               [&](std::string_view prefix) { return part_begins_with(*part, prefix); });
}

bool str_endswith(std::string_view text, std::span<const std::string_view> suffixes, std::optional<int64_t> start,
                  std::optional<int64_t> end) {
    std::optional<std::string_view> part = part_of(text, start, end);
    return part && std::any_of(suffixes.begin(), suffixes.end(),
                               [&](std::string_view suffix) { return part_ends_with(*part, suffix); });
}

//-----------------------------------------------------------------------------
// [SECTION] Padding
//-----------------------------------------------------------------------------

namespace {

// Pads text with left and right copies of the first character of fill (a blank when fill is empty).
Result<std::string> pad_sides(std::string_view text, std::string_view fill, uint64_t left, uint64_t right) {
    std::string_view fill_char = fill.empty() ? std::string_view(" ") : fill.substr(0, char_length(fill, 0));
    uint64_t pad = left + right;
    // Bounds pad before it is narrowed to size_t and before the loops below run that many times.
    if (pad > kMaxStrResultBytes) return memory_error();
    // pad counts characters while the limit is in bytes: three copies of a two-byte fill character
    // add six.
    size_t total = TRY(checked_size(text.size(), fill_char.size(), static_cast<size_t>(pad)));
    std::string out;
    out.reserve(total);
    for (uint64_t i = 0; i < left; ++i) out += fill_char;
    out += text;
    for (uint64_t i = 0; i < right; ++i) out += fill_char;
    return out;
}

// width - n when the text must grow, else nothing.
std::optional<uint64_t> padding_needed(std::string_view text, int64_t width) {
    // Widths count characters, not bytes. A zero or negative width never exceeds n, so the text
    // comes back as it is.
    int64_t n = count_chars(text);
    if (width <= n) return std::nullopt;
    return static_cast<uint64_t>(width - n);
}

}  // namespace

Result<std::string> str_center(std::string_view text, int64_t width, std::string_view fill) {
    // "ab" to width 5 has padding 3, and 3 & 5 & 1 is 1, so 2 go left and 1 right. "a" to width 4
    // also has padding 3, but 3 & 4 & 1 is 0, so 1 goes left and 2 right.
    std::optional<uint64_t> pad = padding_needed(text, width);
    if (!pad) return std::string(text);
    // Python's rule: the extra fill character goes left when both the padding and the width are odd.
    uint64_t left = *pad / 2 + (*pad & static_cast<uint64_t>(width) & 1);
    return pad_sides(text, fill, left, *pad - left);
}

Result<std::string> str_ljust(std::string_view text, int64_t width, std::string_view fill) {
    std::optional<uint64_t> pad = padding_needed(text, width);
    if (!pad) return std::string(text);
    return pad_sides(text, fill, 0, *pad);
}

Result<std::string> str_rjust(std::string_view text, int64_t width, std::string_view fill) {
    std::optional<uint64_t> pad = padding_needed(text, width);
    if (!pad) return std::string(text);
    return pad_sides(text, fill, *pad, 0);
}

Result<std::string> str_zfill(std::string_view text, int64_t width) {
    // Measured on the whole text with its sign, so the sign counts towards the width.
    std::optional<uint64_t> pad = padding_needed(text, width);
    if (!pad) return std::string(text);
    bool signed_text = !text.empty() && (text[0] == '+' || text[0] == '-');
    std::string_view sign = text.substr(0, signed_text ? 1 : 0);
    // The zeros go between sign and rest: "-7" to width 5 needs three, "7" becomes "0007" and the
    // result is "-0007". The rest need not be digits.
    std::string digits = TRY(pad_sides(text.substr(sign.size()), "0", *pad, 0));
    return std::string(sign) + digits;
}

//-----------------------------------------------------------------------------
// [SECTION] Character tests
//-----------------------------------------------------------------------------

bool str_isdigit(std::string_view text) {
    // Works on bytes: only ASCII 0 to 9 count, and any byte of a longer character makes the answer
    // false. Empty text is false.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool str_isascii(std::string_view text) {
    // Unlike most of the other tests this one is true for empty text.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// all_chars accepts empty text, hence the separate test.
bool str_isalpha(std::string_view text) { return !text.empty() && all_chars(text, text::is_alphabetic); }
bool str_isupper(std::string_view text) {
    // At least one letter is needed and no lower-case one may occur; other characters do not
    // matter. "AB1" passes, "12" and "Ab" do not.
    return any_char(text, text::is_alphabetic) && !any_char(text, text::is_lowercase);
}
bool str_islower(std::string_view text) {
    return any_char(text, text::is_alphabetic) && !any_char(text, text::is_uppercase);
}
bool str_isspace(std::string_view text) { return !text.empty() && all_chars(text, text::is_white_space); }

//-----------------------------------------------------------------------------
// [SECTION] Arguments and the method table
//-----------------------------------------------------------------------------

namespace {

using Args = std::span<const StrArg>;
using Method = Result<StrMethodResult> (*)(std::string_view text, Args args);

// The index is tested before the argument is read, so table methods may ask for an argument
// without checking the count first.
Result<std::string_view> string_argument(Args args, size_t i) {
    if (i >= args.size()) return type_error(msg::missing_argument);
    if (args[i].kind != StrArg::Kind::Str) return type_error(msg::str_required);
    return args[i].text;
}

Result<int64_t> integer_argument(const StrArg& arg) {
    // Booleans carry their value in the same field as integers and are accepted wherever an
    // integer is. An integer too large for the field is reported as unsupported, not as a wrong
    // type.
    switch (arg.kind) {
    case StrArg::Kind::Bool:
    case StrArg::Kind::Int: return arg.integer;
    case StrArg::Kind::BigInt: return PyError{ErrorKind::Unsupported, std::string(msg::integer_beyond_64_bits)};
    default: return type_error(msg::integer_required);
    }
}

// A start or end bound: None is absent.
Result<std::optional<int64_t>> bound_argument(Args args, size_t i) {
    // A missing argument and None are treated alike, so a call with only a start needs no special
    // case. None has to be caught here because integer_argument rejects it.
    if (i >= args.size() || args[i].kind == StrArg::Kind::None) return std::optional<int64_t>();
    int64_t bound = TRY(integer_argument(args[i]));
    return std::optional<int64_t>(bound);
}

// An empty member leaves that side of the text unbounded.
struct Bounds {
    std::optional<int64_t> start, end;
};

// Arguments 1 and 2; with fewer than two arguments the whole text is the part.
Result<Bounds> bounds_arguments(Args args) {
    Bounds bounds;
    if (args.size() < 2) return bounds;
    // Start is read before end, so when both are bad the error is about start.
    bounds.start = TRY(bound_argument(args, 1));
    bounds.end = TRY(bound_argument(args, 2));
    return bounds;
}

// Turns a plain text function into the common Method signature at compile time. Arguments that
// were passed are ignored.
template <std::string (*F)(std::string_view)>
Result<StrMethodResult> no_argument(std::string_view text, Args) {
    return StrMethodResult(F(text));
}

// NOTE: g++ 12 with the sanitizers warns that the variant moved into the result may be
// uninitialised when it holds a bool; it is not, so that one warning is silenced here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <bool (*F)(std::string_view)>
Result<StrMethodResult> test_method(std::string_view text, Args) {
    return StrMethodResult(F(text));
}
#pragma GCC diagnostic pop

// The side is a template parameter, which lets strip, lstrip and rstrip share this code as three
// table rows.
template <StripSide Side>
Result<StrMethodResult> strip_method(std::string_view text, Args args) {
    if (args.empty()) return StrMethodResult(str_strip(text, Side));
    std::string_view chars = TRY(string_argument(args, 0));
    return StrMethodResult(str_strip(text, chars, Side));
}

Result<StrMethodResult> split_method(std::string_view text, Args args) {
    // No argument means splitting at runs of white space, which drops empty pieces; an explicit
    // separator keeps them.
    if (args.empty()) return StrMethodResult(str_split(text));
    std::string_view sep = TRY(string_argument(args, 0));
    return StrMethodResult(str_split(text, sep));
}

Result<StrMethodResult> splitlines_method(std::string_view text, Args) { return StrMethodResult(str_splitlines(text)); }

Result<StrMethodResult> join_method(std::string_view text, Args args) {
    if (args.empty()) return type_error(msg::join_without_argument);
    const StrArg& iterable = args[0];
    std::vector<std::string_view> items;
    // A str is iterated by character, so ", " joining "abc" gives "a, b, c".
    if (iterable.kind == StrArg::Kind::Str) {
        for_each_char(iterable.text, [&](char32_t, size_t at, size_t after) {
            items.push_back(iterable.text.substr(at, after - at));
        });
    } else if (iterable.kind == StrArg::Kind::Tuple || iterable.kind == StrArg::Kind::Iterable) {
        items.reserve(iterable.items.size());
        for (const StrArg& item : iterable.items) {
            // The first item that is not a str ends the call before any text is joined.
            if (item.kind != StrArg::Kind::Str) return type_error(msg::str_required);
            items.push_back(item.text);
        }
    } else {
        return type_error(msg::not_iterable);
    }
    std::string joined = TRY(str_join(text, items));
    return StrMethodResult(std::move(joined));
}

Result<StrMethodResult> replace_method(std::string_view text, Args args) {
    std::string_view old_text = TRY(string_argument(args, 0));
    std::string_view new_text = TRY(string_argument(args, 1));
    std::string replaced = TRY(str_replace(text, old_text, new_text));
    return StrMethodResult(std::move(replaced));
}

Result<StrMethodResult> find_method(std::string_view text, Args args) {
    // The sought text is read before the bounds, so its error wins when both are wrong.
    std::string_view sub = TRY(string_argument(args, 0));
    Bounds bounds = TRY(bounds_arguments(args));
    return StrMethodResult(str_find(text, sub, bounds.start, bounds.end));
}

Result<StrMethodResult> index_method(std::string_view text, Args args) {
    std::string_view sub = TRY(string_argument(args, 0));
    Bounds bounds = TRY(bounds_arguments(args));
    int64_t at = TRY(str_index(text, sub, bounds.start, bounds.end));
    return StrMethodResult(at);
}

Result<StrMethodResult> count_method(std::string_view text, Args args) {
    std::string_view sub = TRY(string_argument(args, 0));
    Bounds bounds = TRY(bounds_arguments(args));
    return StrMethodResult(str_count(text, sub, bounds.start, bounds.end));
}

using AffixTest = bool (*)(std::string_view, std::span<const std::string_view>, std::optional<int64_t>,
                           std::optional<int64_t>);

// Cuts the part out once and then calls Test without bounds, so characters are not counted again
// for each candidate of a tuple.
template <AffixTest Test>
Result<StrMethodResult> affix_method(std::string_view text, Args args) {
    if (args.empty()) return type_error(msg::missing_argument);
    const StrArg& candidates = args[0];
    // Wraps the text as a list of one for Test; it is used only after the kind has proved to be
    // Str.
    std::string_view single_text[1] = {candidates.text};
    std::span<const std::string_view> single(single_text);
    // The common call without bounds needs no part. A tuple goes on to the code below.
    if (args.size() < 2) {
        if (candidates.kind == StrArg::Kind::Str) return StrMethodResult(Test(text, single, {}, {}));
        if (candidates.kind != StrArg::Kind::Tuple) return type_error(msg::str_required);
    }
    Bounds bounds = TRY(bounds_arguments(args));
    std::optional<std::string_view> part = part_of(text, bounds.start, bounds.end);
    // Decided before the candidates are looked at, because no affix fits a part that does not
    // exist.
    if (!part) return StrMethodResult(false);
    if (candidates.kind == StrArg::Kind::Str) return StrMethodResult(Test(*part, single, {}, {}));
    if (candidates.kind != StrArg::Kind::Tuple) return type_error(msg::str_required);
    // Items are read one by one, so a bad item after the first match is never looked at.
    for (const StrArg& item : candidates.items) {
        if (item.kind != StrArg::Kind::Str) return type_error(msg::str_required);
        std::string_view item_text[1] = {item.text};
        // The first fitting item settles the answer. An empty tuple never gets here and ends as
        // false.
        if (Test(*part, std::span<const std::string_view>(item_text), {}, {})) return StrMethodResult(true);
    }
    return StrMethodResult(false);
}

using Padding = Result<std::string> (*)(std::string_view, int64_t, std::string_view);

// Serves center, ljust and rjust. Width is read before fill, so a bad width is reported first, and
// fill may be left out.
template <Padding F>
Result<StrMethodResult> padding_method(std::string_view text, Args args) {
    if (args.empty()) return type_error(msg::width_without_argument);
    int64_t width = TRY(integer_argument(args[0]));
    std::string_view fill = " ";
    if (args.size() > 1) fill = TRY(string_argument(args, 1));
    std::string padded = TRY(F(text, width, fill));
    return StrMethodResult(std::move(padded));
}

// Separate from padding_method because the fill is always "0" and the sign needs its own
// treatment.
Result<StrMethodResult> zfill_method(std::string_view text, Args args) {
    if (args.empty()) return type_error(msg::zfill_without_argument);
    int64_t width = TRY(integer_argument(args[0]));
    std::string padded = TRY(str_zfill(text, width));
    return StrMethodResult(std::move(padded));
}

struct MethodEntry {
    std::string_view name;
    Method method;
};

// The array size has to match the number of rows: extra rows do not compile, while missing ones
// would leave entries with an empty name and a null function pointer.
constexpr std::array<MethodEntry, 26> kMethods = {{
    {"upper", no_argument<str_upper>},
    {"lower", no_argument<str_lower>},
    {"capitalize", no_argument<str_capitalize>},
    {"title", no_argument<str_title>},
    {"strip", strip_method<StripSide::Both>},
    {"lstrip", strip_method<StripSide::Left>},
    {"rstrip", strip_method<StripSide::Right>},
    {"split", split_method},
    {"splitlines", splitlines_method},
    {"join", join_method},
    {"replace", replace_method},
    {"find", find_method},
    {"index", index_method},
    {"count", count_method},
    {"startswith", affix_method<str_startswith>},
    {"endswith", affix_method<str_endswith>},
    {"center", padding_method<str_center>},
    {"ljust", padding_method<str_ljust>},
    {"rjust", padding_method<str_rjust>},
    {"zfill", zfill_method},
    {"isdigit", test_method<str_isdigit>},
    {"isascii", test_method<str_isascii>},
    {"isalpha", test_method<str_isalpha>},
    {"isupper", test_method<str_isupper>},
    {"islower", test_method<str_islower>},
    {"isspace", test_method<str_isspace>},
}};

}  // namespace

// Compares names exactly, in table order. An unknown name such as "foo" gives an unsupported error
// that reads "str.foo".
Result<StrMethodResult> str_method(std::string_view text, std::string_view name, std::span<const StrArg> args) {
    for (const MethodEntry& entry : kMethods)
        if (entry.name == name) return entry.method(text, args);
    return PyError{ErrorKind::Unsupported, fmt::format(msg::unknown_method, name)};
}

std::string quote_text(std::string_view text) {
    bool has_single = text.find('\'') != std::string_view::npos;
    bool has_double = text.find('"') != std::string_view::npos;
    // Single quotes are the default; double quotes are taken only if that avoids escaping. it's
    // becomes "it's", but a text with both kinds gets single quotes and its own single quotes are
    // escaped.
    char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char ch : text) {
        // Where char is signed, bytes from 128 up would be negative and pass the c < 32 test
        // below; the cast prevents that.
        auto c = static_cast<unsigned char>(ch);
        // The named escapes are tested before the general control case, which would otherwise
        // write a tab as \x09. Byte 7 has no name here and becomes \x07.
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else if (ch == quote) {
            out += '\\';
            out += quote;
        } else if (c < 32 || c == 127) out += fmt::format("\\x{:02x}", c);
        else out += ch;  // bytes of characters at or above 128 are copied unchanged
    }
    out += quote;
    return out;
}

}  // namespace tal::pystr
