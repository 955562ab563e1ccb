#pragma once
// pystr: the methods of the runtime's str values, below the level of the dynamic value.
//
// Twenty-six methods shaped after Python's str methods, with their own deliberate differences
// (ASCII-only isdigit, blank-separated title words, splitlines at line feeds only, no maxsplit or
// replace count, an empty separator allowed, ...). Every position, length and width is counted in
// characters (Unicode scalar values of the UTF-8 text), never in bytes. Whitespace is the Unicode
// White_Space set; letters, lowercase and uppercase are the Alphabetic, Lowercase and Uppercase
// properties; case mappings are the full ones (ß upper-cases to SS). Characters are those of
// tal/text.hpp: an ill-formed UTF-8 sequence is one character with no properties, copied unchanged,
// and a search never matches part of a character.
//
// Two layers: typed functions for C++ callers, and `str_method`, which reads positional arguments
// of any kind (`StrArg`) by the methods' own rules and reports their errors. All functions are pure.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tal/result.hpp"

namespace tal::pystr {

//-----------------------------------------------------------------------------
// Method call by name
//-----------------------------------------------------------------------------

// A positional argument as the str methods see it. Texts are borrowed for the duration of the call.
struct StrArg {
    enum class Kind : uint8_t {
        None,
        Bool,      // integer is 0 or 1
        Int,       // integer
        BigInt,    // an integer beyond 64 bits; its value is never read
        Str,       // text
        Tuple,     // items: the tuple's items
        Iterable,  // a List, Set or Dict; items: what iterating it gives (Dict keys, Set items in stored order)
        Other,     // every other kind (Float, Fraction, Function, ...)
    };
    Kind kind = Kind::None;
    int64_t integer = 0;
    std::string_view text;
    // Items are read only for their Str texts: an item of any other kind may be given as Other.
    // Only join reads the items of an Iterable; every other method looks at its kind alone.
    std::vector<StrArg> items;

    static StrArg none() { return {}; }
    static StrArg boolean(bool value) { return {Kind::Bool, value ? 1 : 0, {}, {}}; }
    static StrArg int64(int64_t value) { return {Kind::Int, value, {}, {}}; }
    static StrArg bigint() { return {Kind::BigInt, 0, {}, {}}; }
    static StrArg str(std::string_view value) { return {Kind::Str, 0, value, {}}; }
    template <class = void>
    static StrArg str(std::string&&) = delete;  // the view would outlive the text
    static StrArg tuple(std::vector<StrArg> values) { return {Kind::Tuple, 0, {}, std::move(values)}; }
    static StrArg iterable(std::vector<StrArg> values) { return {Kind::Iterable, 0, {}, std::move(values)}; }
    static StrArg other() { return {Kind::Other, 0, {}, {}}; }
};

// What a str method gives: a Bool, an Int, a new Str, or a new List of new Str values.
using StrMethodResult = std::variant<bool, int64_t, std::string, std::vector<std::string>>;

// s.name(args). Arguments beyond those a method reads are ignored. An unknown name gives
// Unsupported "str.{name}".
Result<StrMethodResult> str_method(std::string_view text, std::string_view name, std::span<const StrArg> args);

//-----------------------------------------------------------------------------
// Character bounds (counting and slicing characters is tal/text.hpp's)
//-----------------------------------------------------------------------------

// A part of a text chosen by character bounds: its byte range and the character index where it starts.
struct CharPart {
    size_t begin = 0;  // byte offsets into the text
    size_t end = 0;
    int64_t start_char = 0;
};

// s[start:end] in characters, for find, index, count, startswith and endswith. A missing start is 0
// and a missing end the length n; a negative bound counts from the end and stops at 0; a start is
// capped at n + 1 and an end at n. Nothing when end < start.
std::optional<CharPart> char_bounds(std::string_view text, std::optional<int64_t> start, std::optional<int64_t> end);

//-----------------------------------------------------------------------------
// The methods on plain values
//-----------------------------------------------------------------------------

// Case.
std::string str_upper(std::string_view text);
std::string str_lower(std::string_view text);
std::string str_capitalize(std::string_view text);  // first character upper-cased, the rest lower-cased
std::string str_title(std::string_view text);       // each blank-separated word capitalized

// Trimming: whitespace, or the characters of a set (an empty set removes nothing).
enum class StripSide : uint8_t { Both, Left, Right };
std::string str_strip(std::string_view text, StripSide side);
std::string str_strip(std::string_view text, std::string_view chars, StripSide side);

// Splitting and joining.
std::vector<std::string> str_split(std::string_view text);                        // runs of whitespace
std::vector<std::string> str_split(std::string_view text, std::string_view sep);  // sep may be empty
std::vector<std::string> str_splitlines(std::string_view text);                   // at line feeds only
Result<std::string> str_join(std::string_view separator, std::span<const std::string_view> items);
Result<std::string> str_replace(std::string_view text, std::string_view old_text, std::string_view new_text);

// Searching within s[start:end] (see char_bounds). find gives -1 when there is no occurrence;
// index gives Value "substring not found" instead.
int64_t str_find(std::string_view text, std::string_view sub, std::optional<int64_t> start = {},
                 std::optional<int64_t> end = {});
Result<int64_t> str_index(std::string_view text, std::string_view sub, std::optional<int64_t> start = {},
                          std::optional<int64_t> end = {});
int64_t str_count(std::string_view text, std::string_view sub, std::optional<int64_t> start = {},
                  std::optional<int64_t> end = {});
// True when one of the candidates begins (ends) s[start:end].
bool str_startswith(std::string_view text, std::span<const std::string_view> prefixes,
                    std::optional<int64_t> start = {}, std::optional<int64_t> end = {});
bool str_endswith(std::string_view text, std::span<const std::string_view> suffixes, std::optional<int64_t> start = {},
                  std::optional<int64_t> end = {});

// Padding to a width in characters; a width not above the text's length returns the text. The fill
// is the first character of fill, or a blank when fill is empty. A result beyond kMaxStrResultBytes
// fails with Other "MemoryError".
Result<std::string> str_center(std::string_view text, int64_t width, std::string_view fill = " ");
Result<std::string> str_ljust(std::string_view text, int64_t width, std::string_view fill = " ");
Result<std::string> str_rjust(std::string_view text, int64_t width, std::string_view fill = " ");
Result<std::string> str_zfill(std::string_view text, int64_t width);  // zeros go after a leading + or -

// Tests of every character.
bool str_isdigit(std::string_view text);  // non-empty, 0 to 9 only
bool str_isascii(std::string_view text);  // true for ''
bool str_isalpha(std::string_view text);  // non-empty, Alphabetic only
bool str_isupper(std::string_view text);  // a letter and no Lowercase character
bool str_islower(std::string_view text);  // a letter and no Uppercase character
bool str_isspace(std::string_view text);  // non-empty, White_Space only

// The text as Python's repr writes a str: in single quotes, or double quotes when it holds a single
// quote and no double one; tab, line feed, carriage return, backslash and other control bytes
// escaped, everything else copied byte for byte.
std::string quote_text(std::string_view text);

// Methods whose result can grow past their inputs (padding, replace, join) refuse a result larger
// than this with Other "MemoryError" instead of exhausting memory.
inline constexpr size_t kMaxStrResultBytes = size_t{1} << 30;

}  // namespace tal::pystr
