/*
 * Tests the tal::pystr string methods with fixed rows of calls, with direct checks of character
 * bounds, result size and whitespace, and by replaying a file of recorded CPython outcomes.
 * Outcomes of calls by name are turned into one line of text, where an error starts with "!", so a
 * wrong type, value or error shows up as a plain string mismatch. The row tables build their
 * expectations with small helpers that write the same notation as display(). The replay decodes
 * each file row into a receiver, a method name and arguments, calls str_method and compares error
 * classes without messages. Rows that disagree with CPython must appear in differences(), and each
 * entry there must in turn be met in the file.
 */
#include "tal/pystr.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tal::ErrorKind;
using tal::PyError;
using tal::Result;
using namespace tal::pystr;

//-----------------------------------------------------------------------------
// Outcomes as text, so a failing row shows both sides readably
//-----------------------------------------------------------------------------

std::string utf8(uint32_t c) {
    // Builds the UTF-8 bytes by value range: the lead byte carries the high bits and each
    // following byte six more. U+00E9 takes the second branch: 0xC0 | 3 gives C3, then 0x80 | 0x29
    // gives A9. Surrogates and values above 0x10FFFF are not rejected here, so the caller has to
    // keep them out.
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes hold 4 + 6 + 6 bits. U+3000 gives E3 80 80, since its top four bits are 3
        // and the other twelve are zero.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Adds the quotes without escaping the content, so ill-formed bytes pass through unchanged and are
// compared byte for byte. The quotes also keep the string '1' apart from the integer 1.
std::string quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// Tries the variant's alternatives one by one. The final std::get takes whatever is left to be the
// list of strings and would throw for another alternative, so a new result type needs its own
// branch before it.
std::string display(const Result<StrMethodResult>& result) {
    // The leading "!" keeps an error apart from the value forms, which start with a quote, a
    // bracket, a digit, a minus sign or the T or F of a bool.
    if (!result) return "!" + std::string(tal::error_kind_name(result.error().kind)) + ": " + result.error().message;
    const StrMethodResult& value = result.value();
    if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
    if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&value)) return quote(*s);
    // The opening bracket doubles as the comma test: a size above 1 means an item has been
    // written. This holds for empty items too, because their quotes take two characters, so "" and
    // "a" come out as ['', 'a'].
    std::string out = "[";
    for (const std::string& item : std::get<std::vector<std::string>>(value))
        out += (out.size() > 1 ? ", " : "") + quote(item);
    return out + "]";
}

// Expected outcomes in the same text.
std::string text(std::string_view s) { return quote(s); }
// The helpers from here to error() must keep the exact spelling of display(). A change of
// separator, quote or prefix on one side alone makes rows fail although the methods have not
// changed.
std::string integer(int64_t i) { return std::to_string(i); }
std::string boolean(bool b) { return b ? "True" : "False"; }
std::string list(std::initializer_list<std::string_view> items) {
    std::string out = "[";
    for (std::string_view item : items) out += (out.size() > 1 ? ", " : "") + quote(item);
    return out + "]";
}
// Takes the kind's name from the same error_kind_name() as display(), so a row pins both the kind
// and the full message.
std::string error(ErrorKind kind, std::string_view message) {
    return "!" + std::string(tal::error_kind_name(kind)) + ": " + std::string(message);
}

// One-letter builders keep the rows short. The argument refers to its text through a string_view,
// so the text must outlive it: string literals do, while decoded file texts need an ArgStore.
StrArg s(std::string_view v) { return StrArg::str(v); }
StrArg i(int64_t v) { return StrArg::int64(v); }
StrArg b(bool v) { return StrArg::boolean(v); }
StrArg none() { return StrArg::none(); }
// Carries no value, because the methods are expected to refuse such an integer whatever its size.
StrArg big() { return StrArg::bigint(); }
StrArg other() { return StrArg::other(); }
// Kept apart from seq() because the methods treat them differently: startswith takes a tuple of
// candidates but answers a TypeError-kind error for the same items as a plain iterable. join
// accepts both.
StrArg tuple(std::vector<StrArg> items) { return StrArg::tuple(std::move(items)); }
StrArg seq(std::vector<StrArg> items) { return StrArg::iterable(std::move(items)); }

const std::string kStrRequired = "a str is required";
// Expected where find, startswith or replace lacks an argument. The padding methods, zfill and
// join use other words for the same case, which their rows spell out as "width", "zfill" and
// "join".
const std::string kMissing = "missing argument";
const std::string kIntegerRequired = "an integer is required";
const std::string kBeyond64 = "an integer beyond 64 bits";
const std::string kNotFound = "substring not found";

//-----------------------------------------------------------------------------
// Method calls by name: the edge cases and argument rules
//-----------------------------------------------------------------------------

struct CallCase {
    // Becomes part of the test's name, so it must be unique within its suite and use letters,
    // digits and underscores, as GoogleTest requires of parameter names.
    const char* name;
    std::string text;
    std::string method;
    std::vector<StrArg> args;
    // The outcome in display() form, built with text(), integer(), boolean(), list() or error().
    std::string expected;
};

// Has no state of its own. It exists so that the groups of rows below can share one test body,
// each under its own prefix.
class StrMethodCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(StrMethodCall, GivesTheExpectedOutcome) {
    const CallCase& c = GetParam();
    EXPECT_EQ(display(str_method(c.text, c.method, c.args)), c.expected);
}

// Replaces GoogleTest's default numeric suffix, so a failure names the row and inserting a row
// does not rename the others.
std::string case_name(const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Searching, StrMethodCall,
    ::testing::Values(
        CallCase{"find_empty", "abc", "find", {s("")}, integer(0)},
        CallCase{"find_empty_at_end", "abc", "find", {s(""), i(3)}, integer(3)},
        CallCase{"find_empty_past_end", "abc", "find", {s(""), i(4)}, integer(-1)},
        CallCase{"count_empty", "abc", "count", {s("")}, integer(4)},
        CallCase{"count_empty_past_end", "abc", "count", {s(""), i(4)}, integer(0)},
        CallCase{"count_non_overlapping", "aaaa", "count", {s("aa")}, integer(2)},
        CallCase{"find_negative_start", "hello", "find", {s("l"), i(-2)}, integer(3)},
        CallCase{"index_missing", "hello", "index", {s("z")}, error(ErrorKind::Value, kNotFound)},
        CallCase{"index_no_part", "hello", "index", {s(""), i(9)}, error(ErrorKind::Value, kNotFound)},
        CallCase{"find_counts_characters", "h\u00e9llo", "find", {s("l")}, integer(2)},
        CallCase{"find_in_part_counts_characters", "\u00e9\u00e9a\u00e9a", "find", {s("a"), i(3)}, integer(4)},
        CallCase{"count_in_part", "\u00e9a\u00e9a\u00e9a", "count", {s("\u00e9a"), i(1), i(-1)}, integer(1)},
        CallCase{"find_float_start", "abc", "find", {s("b"), other()}, error(ErrorKind::Type, kIntegerRequired)},
        CallCase{"find_none_start", "abc", "find", {s("b"), none(), i(2)}, integer(1)},
        CallCase{"find_none_end", "abc", "find", {s("c"), i(1), none()}, integer(2)},
        CallCase{"find_bool_bounds", "abc", "find", {s("a"), b(true)}, integer(-1)},
        CallCase{"find_bigint_start", "abc", "find", {s("b"), big()}, error(ErrorKind::Unsupported, kBeyond64)},
        CallCase{"find_start_tested_first",
                 "abc",
                 "find",
                 {s("b"), other(), big()},
                 error(ErrorKind::Type, kIntegerRequired)},
        CallCase{"find_bigint_end", "abc", "find", {s("b"), i(0), big()}, error(ErrorKind::Unsupported, kBeyond64)},
        CallCase{"find_sub_tested_before_bounds", "abc", "find", {i(1), other()}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"find_no_argument", "abc", "find", {}, error(ErrorKind::Type, kMissing)},
        CallCase{"count_none_sub", "abc", "count", {none()}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"find_end_before_start", "abcabc", "find", {s("a"), i(4), i(2)}, integer(-1)},
        CallCase{"find_extreme_bounds", "abc", "find", {s("c"), i(INT64_MIN), i(INT64_MAX)}, integer(2)},
        CallCase{"count_extreme_start", "abc", "count", {s(""), i(INT64_MAX)}, integer(0)},
        CallCase{"startswith_tuple", "abc", "startswith", {tuple({s("x"), s("a")})}, boolean(true)},
        CallCase{"startswith_empty_tuple", "abc", "startswith", {tuple({})}, boolean(false)},
        CallCase{"endswith_bounded", "abc", "endswith", {s("c"), i(0), i(2)}, boolean(false)},
        CallCase{"endswith_bounded_hit", "abc", "endswith", {s("b"), i(0), i(2)}, boolean(true)},
        CallCase{"startswith_int", "abc", "startswith", {i(1)}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"startswith_list", "abc", "startswith", {seq({s("a")})}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"startswith_no_argument", "abc", "startswith", {}, error(ErrorKind::Type, kMissing)},
        CallCase{
            "startswith_bad_item", "abc", "startswith", {tuple({s("x"), i(1)})}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"startswith_item_after_match_unread", "abc", "startswith", {tuple({s("a"), i(1)})}, boolean(true)},
        CallCase{"startswith_bounded_int", "abc", "startswith", {i(1), i(0)}, error(ErrorKind::Type, kStrRequired)},
        // The part is taken before the candidates are read: no part is False at once.
        CallCase{"startswith_no_part_before_candidates", "abc", "startswith", {i(1), i(5)}, boolean(false)},
        CallCase{
            "startswith_bound_error", "abc", "startswith", {s("a"), other()}, error(ErrorKind::Type, kIntegerRequired)},
        CallCase{"startswith_empty_past_end", "abc", "startswith", {s(""), i(4)}, boolean(false)},
        CallCase{"startswith_empty_at_end", "abc", "startswith", {s(""), i(3)}, boolean(true)},
        CallCase{"endswith_characters", "h\u00e9llo", "endswith", {s("\u00e9"), i(0), i(2)}, boolean(true)},
        CallCase{"startswith_characters", "h\u00e9llo", "startswith", {s("l"), i(2)}, boolean(true)}),
    case_name);

// When center has an odd number of fill characters, the width decides which side gets the extra
// one: "ab" in 5 has three, two of them on the left, while "abc" in 6 has one on the left and two
// on the right. zfill puts its zeros after a sign, so "-42" in 5 becomes "-0042". The size limit
// goes by bytes: the last row asks for 2^29 two-byte fills plus one byte, 2^30 + 1 in total, and
// expects a MemoryError.
INSTANTIATE_TEST_SUITE_P(
    Padding, StrMethodCall,
    ::testing::Values(
        CallCase{"center_odd_width", "ab", "center", {i(5)}, text("  ab ")},
        CallCase{"center_even_width", "ab", "center", {i(6), s("*")}, text("**ab**")},
        CallCase{"center_odd_pad_even_width", "abc", "center", {i(6)}, text(" abc  ")},
        CallCase{"center_empty_fill", "ab", "center", {i(5), s("")}, text("  ab ")},
        CallCase{"center_long_fill_first_char", "ab", "center", {i(4), s("\u00e9x")}, text("\u00e9ab\u00e9")},
        CallCase{"ljust_negative", "ab", "ljust", {i(-1)}, text("ab")},
        CallCase{"ljust_fill", "ab", "ljust", {i(4), s("-")}, text("ab--")},
        CallCase{"rjust_counts_characters", "\u00e9", "rjust", {i(3)}, text("  \u00e9")},
        CallCase{"rjust_bool_width", "", "rjust", {b(true)}, text(" ")},
        CallCase{"center_no_argument", "ab", "center", {}, error(ErrorKind::Type, "width")},
        CallCase{"ljust_no_argument", "ab", "ljust", {}, error(ErrorKind::Type, "width")},
        CallCase{"rjust_no_argument", "ab", "rjust", {}, error(ErrorKind::Type, "width")},
        CallCase{"center_float_width", "ab", "center", {other()}, error(ErrorKind::Type, kIntegerRequired)},
        CallCase{"center_bigint_width", "ab", "center", {big()}, error(ErrorKind::Unsupported, kBeyond64)},
        CallCase{"center_none_fill", "ab", "center", {i(5), none()}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"zfill", "7", "zfill", {i(3)}, text("007")},
        CallCase{"zfill_minus", "-7", "zfill", {i(3)}, text("-07")},
        CallCase{"zfill_sign_only", "+", "zfill", {i(3)}, text("+00")},
        CallCase{"zfill_narrow", "+7", "zfill", {i(1)}, text("+7")},
        CallCase{"zfill_negative", "7", "zfill", {i(-5)}, text("7")},
        CallCase{"zfill_worked_example", "-42", "zfill", {i(5)}, text("-0042")},
        CallCase{"zfill_no_argument", "7", "zfill", {}, error(ErrorKind::Type, "zfill")},
        CallCase{"zfill_str_width", "7", "zfill", {s("5")}, error(ErrorKind::Type, kIntegerRequired)},
        CallCase{"center_huge_width", "a", "center", {i(INT64_MAX)}, error(ErrorKind::Other, "MemoryError")},
        CallCase{"zfill_huge_width", "a", "zfill", {i(int64_t{1} << 40)}, error(ErrorKind::Other, "MemoryError")},
        CallCase{"rjust_wide_fill_over_limit",
                 "a",
                 "rjust",
                 {i((int64_t{1} << 29) + 1), s("\u00e9")},
                 error(ErrorKind::Other, "MemoryError")}),
    case_name);

// Case mapping may change the length, as sharp s becomes SS. A capital sigma turns into the final
// form at the end of a word with a letter before it, and into the ordinary small form when alone
// or before another letter. For capitalize that earlier letter may be the first character, which
// is itself upper-cased. Uncased Hebrew letters pass both isupper and islower, while "123" fails
// isupper. On empty text isascii is true and the other tests listed here are false.
INSTANTIATE_TEST_SUITE_P(
    CaseAndTests, StrMethodCall,
    ::testing::Values(
        CallCase{"title_words", "hello world", "title", {}, text("Hello World")},
        CallCase{"title_keeps_blanks", "hELLO  wORLD", "title", {}, text("Hello  World")},
        CallCase{"title_hyphen_is_not_a_break", "hello-world", "title", {}, text("Hello-world")},
        CallCase{"title_tab_is_not_a_break", "a\tb", "title", {}, text("A\tb")},
        CallCase{"title_edge_blanks", " a ", "title", {}, text(" A ")},
        CallCase{"capitalize_sharp_s", "\u00dfa", "capitalize", {}, text("SSa")},
        CallCase{"capitalize_upper_not_title", "\u01c6emal", "capitalize", {}, text("\u01c4emal")},
        CallCase{"capitalize_empty", "", "capitalize", {}, text("")},
        CallCase{"upper_full_mapping", "stra\u00dfe \ufb01", "upper", {}, text("STRASSE FI")},
        CallCase{"upper_ignores_arguments", "abc", "upper", {i(1)}, text("ABC")},
        CallCase{"lower_dotted_capital_i", "\u0130", "lower", {}, text("i\u0307")},
        CallCase{"lower_final_sigma",
                 "\u039f\u0394\u039f\u03a3 \u039f\u0394\u039f\u03a3.",
                 "lower",
                 {},
                 text("\u03bf\u03b4\u03bf\u03c2 \u03bf\u03b4\u03bf\u03c2.")},
        CallCase{"lower_lone_sigma", "\u03a3", "lower", {}, text("\u03c3")},
        CallCase{"lower_sigma_inside_word", "\u03a3\u0391", "lower", {}, text("\u03c3\u03b1")},
        CallCase{"capitalize_final_sigma_sees_first", "\u0391\u03a3", "capitalize", {}, text("\u0391\u03c2")},
        CallCase{"title_final_sigma_per_word", "\u03b1\u03a3 \u03a3", "title", {}, text("\u0391\u03c2 \u03a3")},
        CallCase{"isdigit_empty", "", "isdigit", {}, boolean(false)},
        CallCase{"isalpha_empty", "", "isalpha", {}, boolean(false)},
        CallCase{"isspace_empty", "", "isspace", {}, boolean(false)},
        CallCase{"isupper_empty", "", "isupper", {}, boolean(false)},
        CallCase{"isascii_empty", "", "isascii", {}, boolean(true)},
        CallCase{"isascii_non_ascii", "a\u00e9", "isascii", {}, boolean(false)},
        CallCase{"isdigit_superscript", "\u00b2", "isdigit", {}, boolean(false)},
        CallCase{"isdigit_arabic_indic", "\u0663", "isdigit", {}, boolean(false)},
        CallCase{"isdigit_ascii", "0123456789", "isdigit", {}, boolean(true)},
        CallCase{"isupper_with_digit", "ABC1", "isupper", {}, boolean(true)},
        CallCase{"isupper_without_letter", "123", "isupper", {}, boolean(false)},
        CallCase{"isupper_uncased_letters", "\u05d0\u05d1", "isupper", {}, boolean(true)},
        CallCase{"islower_uncased_letters", "\u05d0\u05d1", "islower", {}, boolean(true)},
        CallCase{"islower_with_upper", "abC", "islower", {}, boolean(false)},
        CallCase{"isalpha_vowel_sign", "\u0915\u093f", "isalpha", {}, boolean(true)},
        CallCase{"isalpha_digit", "ab1", "isalpha", {}, boolean(false)},
        CallCase{"isspace_white_space", "\t\u0085\u00a0\u3000", "isspace", {}, boolean(true)},
        CallCase{"isspace_information_separator", "\x1c", "isspace", {}, boolean(false)},
        CallCase{"isspace_zero_width_space", "\u200b", "isspace", {}, boolean(false)}),
    case_name);

// Leaving out the separator splits on runs of whitespace and drops empty pieces, while a given
// separator keeps them; None is an error and does not mean "left out". An empty separator gives
// two pieces more than there are characters, so "abc" yields five. Replacing an empty string
// inserts at each boundary: "ab" gets three dashes. The characters given to strip act as a set, so
// "ba" removes both letters from each end of "abcba".
INSTANTIATE_TEST_SUITE_P(
    SplitStripJoinReplace, StrMethodCall,
    ::testing::Values(
        CallCase{"split_whitespace", "a b", "split", {}, list({"a", "b"})},
        CallCase{"split_whitespace_ends", "  a b ", "split", {}, list({"a", "b"})},
        CallCase{"split_whitespace_empty", "", "split", {}, list({})},
        CallCase{"split_unicode_whitespace", "a\u3000b\u0085c", "split", {}, list({"a", "b", "c"})},
        CallCase{"split_keeps_separator_controls",
                 "a\x1c"
                 "b",
                 "split",
                 {},
                 list({"a\x1c"
                       "b"})},
        CallCase{"split_blank", "a  b", "split", {s(" ")}, list({"a", "", "b"})},
        CallCase{"split_empty_pieces", "a,,b,", "split", {s(",")}, list({"a", "", "b", ""})},
        CallCase{"split_empty_sep", "abc", "split", {s("")}, list({"", "a", "b", "c", ""})},
        CallCase{"split_empty_sep_characters", "\u00e9a", "split", {s("")}, list({"", "\u00e9", "a", ""})},
        CallCase{"split_empty_text_empty_sep", "", "split", {s("")}, list({"", ""})},
        CallCase{"split_ignores_maxsplit", "a,b,c", "split", {s(","), i(1)}, list({"a", "b", "c"})},
        CallCase{"split_none_sep", "a b", "split", {none()}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"splitlines_carriage_return", "x\ry", "splitlines", {}, list({"x\ry"})},
        CallCase{"splitlines_crlf_and_final_feed", "a\r\nb\n", "splitlines", {}, list({"a", "b"})},
        CallCase{"splitlines_empty_lines", "\n\na", "splitlines", {}, list({"", "", "a"})},
        CallCase{"splitlines_empty", "", "splitlines", {}, list({})},
        CallCase{"splitlines_other_breaks",
                 "a\u2028b\u0085c\x0b"
                 "d\x0c"
                 "e",
                 "splitlines",
                 {},
                 list({"a\u2028b\u0085c\x0b"
                       "d\x0c"
                       "e"})},
        CallCase{"strip_white_space", "\u3000\t a \u00a0", "strip", {}, text("a")},
        CallCase{"strip_keeps_zero_width_space", "\u200ba", "strip", {}, text("\u200ba")},
        CallCase{"lstrip_chars", "xxaxx", "lstrip", {s("x")}, text("axx")},
        CallCase{"rstrip_chars", "xxaxx", "rstrip", {s("x")}, text("xxa")},
        CallCase{"strip_chars_set", "abcba", "strip", {s("ba")}, text("c")},
        CallCase{"strip_multibyte_chars", "\u00e9a\u00e9", "strip", {s("\u00e9")}, text("a")},
        CallCase{"strip_everything", "aaa", "strip", {s("a")}, text("")},
        CallCase{"strip_empty_chars", "  a  ", "strip", {s("")}, text("  a  ")},
        CallCase{"strip_none", "  a  ", "strip", {none()}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"join_list", ",", "join", {seq({s("a"), s("b")})}, text("a,b")},
        CallCase{"join_str_characters", "-", "join", {s("abc")}, text("a-b-c")},
        CallCase{"join_str_multibyte", "-", "join", {s("\u00e9\u00e9")}, text("\u00e9-\u00e9")},
        CallCase{"join_empty", "", "join", {seq({})}, text("")},
        CallCase{"join_tuple", ", ", "join", {tuple({s("x"), s("y")})}, text("x, y")},
        CallCase{"join_non_str_item", ",", "join", {seq({s("a"), i(1)})}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"join_not_iterable", ",", "join", {i(5)}, error(ErrorKind::Type, "object is not iterable")},
        CallCase{"join_none", ",", "join", {none()}, error(ErrorKind::Type, "object is not iterable")},
        CallCase{"join_no_argument", ",", "join", {}, error(ErrorKind::Type, "join")},
        CallCase{"replace_all", "aaa", "replace", {s("a"), s("b")}, text("bbb")},
        CallCase{"replace_ignores_count", "aaa", "replace", {s("a"), s("b"), i(1)}, text("bbb")},
        CallCase{"replace_non_overlapping", "aaaa", "replace", {s("aa"), s("b")}, text("bb")},
        CallCase{"replace_empty_old", "ab", "replace", {s(""), s("-")}, text("-a-b-")},
        CallCase{"replace_empty_old_characters", "\u00e9", "replace", {s(""), s("-")}, text("-\u00e9-")},
        CallCase{"replace_missing_new", "ab", "replace", {s("a")}, error(ErrorKind::Type, kMissing)},
        CallCase{"replace_old_tested_first", "ab", "replace", {i(1), i(2)}, error(ErrorKind::Type, kStrRequired)},
        CallCase{"replace_bad_new", "ab", "replace", {s("a"), i(2)}, error(ErrorKind::Type, kStrRequired)}),
    case_name);

// Names must match exactly, including case. An unknown one, even the empty name, gives the
// Unsupported kind with "str." and the name as its message, and does not fall back to a similar
// method.
INSTANTIATE_TEST_SUITE_P(
    Names, StrMethodCall,
    ::testing::Values(CallCase{"unknown_method", "abc", "swapcase", {}, error(ErrorKind::Unsupported, "str.swapcase")},
                      CallCase{"unknown_method_empty_name", "abc", "", {}, error(ErrorKind::Unsupported, "str.")},
                      CallCase{
                          "names_are_case_sensitive", "abc", "Upper", {}, error(ErrorKind::Unsupported, "str.Upper")}),
    case_name);

// An ill-formed sequence (its longest ill-formed prefix, at least one byte) is one character,
// copied as it is, and a search never matches inside a character.
INSTANTIATE_TEST_SUITE_P(
    IllFormedText, StrMethodCall,
    ::testing::Values(CallCase{"find_after_stray_byte",
                               "\xff"
                               "ab",
                               "find",
                               {s("b")},
                               integer(2)},
                      CallCase{"find_inside_character", "\u00e9", "find", {s("\xa9")}, integer(-1)},
                      CallCase{"count_inside_character", "\u00e9\u00e9", "count", {s("\xa9")}, integer(0)},
                      CallCase{"split_inside_character", "\u00e9", "split", {s("\xa9")}, list({"\u00e9"})},
                      CallCase{"upper_keeps_stray_byte",
                               "a\xff"
                               "b",
                               "upper",
                               {},
                               text("A\xff"
                                    "B")},
                      CallCase{"lower_keeps_truncated_sequence", "A\xe2\x82", "lower", {}, text("a\xe2\x82")},
                      CallCase{"center_counts_stray_byte", "\xff", "center", {i(3)}, text(" \xff ")},
                      CallCase{"stray_continuation_is_found",
                               "a\x80"
                               "b",
                               "find",
                               {s("\x80")},
                               integer(1)},
                      CallCase{"isascii_stray_byte", "\xff", "isascii", {}, boolean(false)},
                      CallCase{"isalpha_surrogate_bytes", "\xed\xa0\x80", "isalpha", {}, boolean(false)},
                      CallCase{"truncated_sequence_is_one_character", "x\xe2\x82y", "find", {s("y")}, integer(2)},
                      CallCase{"find_inside_truncated_sequence", "x\xe2\x82y", "find", {s("\x82")}, integer(-1)},
                      CallCase{"strip_truncated_sequence",
                               "\xe2\x82"
                               "a\xe2",
                               "strip",
                               {s("\xe2\x82")},
                               text("a\xe2")}),
    case_name);

//-----------------------------------------------------------------------------
// Character bounds and sizes
//-----------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    std::string text;
    // An empty optional means the bound was left out, which is different from passing 0. Negative
    // values count from the end, as in Python.
    std::optional<int64_t> start, end;
    // std::nullopt means there is no part at all. That differs from an empty part: on "abc" a
    // start of 3 gives an empty part at the end, a start of 4 gives none.
    std::optional<CharPart> expected;
};

class CharBounds : public ::testing::TestWithParam<BoundsCase> {};

// Calls char_bounds directly, so an offset mistake shows here instead of as a wrong find or count
// further up.
TEST_P(CharBounds, PicksThePart) {
    const BoundsCase& c = GetParam();
    std::optional<CharPart> part = char_bounds(c.text, c.start, c.end);
    // Has to be an ASSERT: it leaves the test when just one side has a part, so the comparisons
    // below never dereference an empty optional.
    ASSERT_EQ(part.has_value(), c.expected.has_value());
    // Both sides agree by now, so an empty part here is the expected outcome and there are no
    // fields to compare.
    if (!part) return;
    EXPECT_EQ(part->begin, c.expected->begin);
    EXPECT_EQ(part->end, c.expected->end);
    EXPECT_EQ(part->start_char, c.expected->start_char);
}

// A negative bound has the length added and then stops at zero: -2 on five characters gives 3,
// which is byte 4, and -10 on three gives 0. An end past the text is cut back, but a start past it
// gives no part. The INT64_MIN and INT64_MAX rows make sure the bound arithmetic copes with the
// extreme values.
INSTANTIATE_TEST_SUITE_P(Clamping, CharBounds,
                         ::testing::Values(BoundsCase{"whole", "h\u00e9llo", {}, {}, CharPart{0, 6, 0}},
                                           BoundsCase{"from_second_character", "h\u00e9llo", 1, {}, CharPart{1, 6, 1}},
                                           BoundsCase{"after_two_byte_character", "h\u00e9llo", 2, 4,
                                                      CharPart{3, 5, 2}},
                                           BoundsCase{"negative_from_end", "h\u00e9llo", -2, {}, CharPart{4, 6, 3}},
                                           BoundsCase{"negative_stops_at_zero", "abc", -10, -10, CharPart{0, 0, 0}},
                                           BoundsCase{"start_at_end", "abc", 3, {}, CharPart{3, 3, 3}},
                                           BoundsCase{"start_past_end", "abc", 4, {}, std::nullopt},
                                           BoundsCase{"start_far_past_end", "abc", INT64_MAX, INT64_MAX, std::nullopt},
                                           BoundsCase{"end_before_start", "abc", 2, 1, std::nullopt},
                                           BoundsCase{"empty_text", "", {}, {}, CharPart{0, 0, 0}},
                                           BoundsCase{"most_negative", "abc", INT64_MIN, INT64_MIN, CharPart{0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The inputs stay small, a thousand bytes and 2 MiB, while the results asked for would take
// gigabytes. That keeps the test cheap as long as the size is worked out before the result is
// built.
TEST(StrResultLimit, ReplaceAndJoinRefuseResultsPastTheLimit) {
    std::string thousand(1000, 'a');
    std::string big_new(size_t{1} << 21, 'x');
    // An empty old string inserts at 1001 boundaries, so the result would need 1001 * 2^21 + 1000
    // bytes, about 2.1 GB.
    Result<std::string> replaced = str_replace(thousand, "", big_new);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), (PyError{ErrorKind::Other, "MemoryError"}));
    // A non-empty old string is checked as well: a thousand matches of one byte, each replaced by
    // 2^21 bytes, come to 2,097,152,000 bytes.
    replaced = str_replace(thousand, "a", big_new);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), (PyError{ErrorKind::Other, "MemoryError"}));

    // The views share one literal, so the items cost almost nothing. The size comes from the 1999
    // separators of 2^21 bytes between them, about 4.2 GB.
    std::vector<std::string_view> items(2000, "a");
    Result<std::string> joined = str_join(big_new, items);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error(), (PyError{ErrorKind::Other, "MemoryError"}));
}

// Whitespace is exactly this set of 25 characters; isspace, strip and split all read it.
TEST(StrWhiteSpace, IsTheWhiteSpaceSet) {
    // Written out by hand instead of asking the library, so that the test has an independent list
    // to compare with. U+001C to U+001F and U+200B are absent on purpose; other rows in this suite
    // check them too.
    auto listed = [](uint32_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    };
    int count = 0;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form. utf8() would encode them as ill-formed bytes, which
        // would test something other than the whitespace set.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string one = utf8(c);
        // ASSERT stops at the first wrong character; with EXPECT a broken table could report a
        // failure for each of more than a million code points.
        ASSERT_EQ(str_isspace(one), listed(c)) << "U+" << std::hex << c;
        // strip is tried on the listed characters alone, at the end of the text. The x in front
        // has to survive, which shows that stripping stops at the first character outside the set.
        if (listed(c)) {
            ++count;
            ASSERT_EQ(str_strip("x" + one, StripSide::Both), "x") << "U+" << std::hex << c;
        }
    }
    // Counts the hand-written list itself: 5 + 11 from the two ranges and 9 single characters. If
    // the list and the library were changed in the same way, the comparisons above would still
    // agree, but this would fail.
    EXPECT_EQ(count, 25);
}

//-----------------------------------------------------------------------------
// Frozen CPython 3.11 results, with the differences the methods keep on purpose
//-----------------------------------------------------------------------------

// Decodes the tokens of tests/data/pystr_cpython.txt (its generator describes them).
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        // compare() shortens the range at the end of the text, so a backslash among the last bytes
        // is simply unequal and nothing is read past the end.
        if (text.compare(pos, 3, "\\u{") != 0) {
            out += text[pos];
            continue;
        }
        // Relies on a closing brace after each opener; the hex digits between the two are what
        // from_chars reads.
        size_t close = text.find('}', pos);
        uint32_t c = 0;
        std::from_chars(text.data() + pos + 3, text.data() + close, c, 16);
        out += utf8(c);
        // Leaves pos on the brace, and the loop's increment then steps past it.
        pos = close;
    }
    return out;
}

// Owns the decoded texts of one row, so that the arguments' string_views stay valid.
struct ArgStore {
    // Each string sits behind its own pointer because the vector may reallocate. Short strings
    // commonly keep their characters inside the object, so storing them directly would move the
    // bytes and leave earlier views dangling.
    std::vector<std::unique_ptr<std::string>> texts;
    // The returned view is valid for as long as the store lives, so the store must outlast the
    // arguments built from it.
    std::string_view keep(std::string text) {
        texts.push_back(std::make_unique<std::string>(std::move(text)));
        return *texts.back();
    }
};

// The first character gives the type and the rest is the payload, so a token must not be empty.
// "B1" is true, "I5" is 5 and "Sab" is the string ab. Strings are placed in the store, since the
// returned argument just views them.
StrArg decode_token(std::string_view token, ArgStore& store) {
    switch (token[0]) {
    case 'N': return none();
    case 'B': return b(token[1] == '1');
    case 'I': {
        int64_t value = 0;
        auto [end, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), value);
        // A number outside int64 makes from_chars report an error, so I1180591620717411303424,
        // which is 2 to the 70th, becomes big(). Characters left over after the number lead to the
        // same result.
        if (ec != std::errc() || end != token.data() + token.size()) return big();
        return i(value);
    }
    case 'S': return s(store.keep(unescape(token.substr(1))));
    case 'T':
    case 'L':
    // T, L and D share one layout: the letter, an opening character, items separated by bars and a
    // closing character. T keeps its identity as a tuple; L and D both become plain iterables.
    case 'D': {
        std::vector<StrArg> items;
        // Drops the letter and the opening character in front and the closing one at the back,
        // three in total. The two enclosing characters are not checked.
        std::string_view inner = token.substr(2, token.size() - 3);
        // An empty container must skip the loop, which would otherwise decode an empty token and
        // read its missing first character.
        if (!inner.empty()) {
            for (size_t from = 0;;) {
                // The split happens before unescaping, so a bar inside a string has to be written
                // as an escape. The first bar ends the item at whatever depth, so an inner
                // container cannot hold several items.
                size_t bar = inner.find('|', from);
                // For the last item bar is npos, which makes the length huge; substr cuts it back
                // to the end of the text.
                items.push_back(decode_token(inner.substr(from, bar - from), store));
                if (bar == std::string_view::npos) break;
                from = bar + 1;
            }
        }
        return token[0] == 'T' ? tuple(std::move(items)) : seq(std::move(items));
    }
    // Every remaining letter stands for a value that is none of the kinds above, such as the one
    // passed where an integer is required.
    default: return other();
    }
}

// The frozen outcome as display() writes ours; an error as its class alone.
std::string decode_outcome(std::string_view outcome, ArgStore& store) {
    // Cuts "!ValueError: some message" down to "!ValueError". Without a colon find() returns npos
    // and the whole outcome is kept.
    if (outcome[0] == '!') return std::string(outcome.substr(0, outcome.find(':')));
    // The first character marks the outcome as a value; the token begins after it and is decoded
    // like an argument.
    StrArg value = decode_token(outcome.substr(1), store);
    switch (value.kind) {
    // StrArg keeps a bool in its integer field, hence the comparison with zero.
    case StrArg::Kind::Bool: return boolean(value.integer != 0);
    case StrArg::Kind::Int: return integer(value.integer);
    case StrArg::Kind::Str: return text(value.text);
    // Meant for a list of strings, the remaining result type: it reads just the text of each item
    // and writes the same brackets and commas as display().
    default: {
        std::string out = "[";
        for (const StrArg& item : value.items) out += (out.size() > 1 ? ", " : "") + quote(item.text);
        return out + "]";
    }
    }
}

// Our outcome in the same form: errors by the Python class they stand for.
std::string python_view(const Result<StrMethodResult>& result) {
    if (result) return display(result);
    // Messages are left out because the wording differs from Python's. For the Other kind the
    // message is itself the class name, so a refused size becomes "!MemoryError". Unsupported has
    // no Python class and keeps its own name, which therefore never equals a CPython outcome and
    // has to be listed as a difference.
    switch (result.error().kind) {
    case ErrorKind::Type: return "!TypeError";
    case ErrorKind::Value: return "!ValueError";
    case ErrorKind::Other: return "!" + result.error().message;
    default: return "!" + std::string(tal::error_kind_name(result.error().kind));
    }
}

// Pairs a call with the outcome expected from the tested methods, not with CPython's, which comes
// from the file.
struct Difference {
    const char* key;       // the call as Python source, as the table writes it
    std::string expected;  // our outcome, in python_view form
};

// Where the methods differ from Python on purpose. Each entry is checked both ways: we give the
// expected outcome, and CPython's frozen outcome is something else.
const std::vector<Difference>& differences() {
    // The keys are raw strings, so \x1c in a key is four characters of Python source, just as the
    // file writes it, while in an expected value it is the real byte. A key must match the first
    // field of its row exactly, including the choice of quotes and spaces. The table is built
    // once, on the first call.
    static const std::vector<Difference> table = {
        // The first character of a word is upper-cased, not title-cased: ß gives SS, ﬁ gives FI, ǆ gives Ǆ.
        {R"k('ßa'.capitalize())k", text("SSa")},
        {R"k('ﬁre'.capitalize())k", text("FIre")},
        {R"k('ǆemal'.capitalize())k", text("Ǆemal")},
        {R"k('ǅ'.capitalize())k", text("Ǆ")},
        {R"k('ßa'.title())k", text("SSa")},
        {R"k('ﬁre'.title())k", text("FIre")},
        {R"k('ǆemal'.title())k", text("Ǆemal")},
        {R"k('ǅ'.title())k", text("Ǆ")},
        // Only a blank starts a new title word.
        {R"k('a,,b,'.title())k", text("A,,b,")},
        {R"k('x\ry'.title())k", text("X\ry")},
        {R"k('a\r\nb\n'.title())k", text("A\r\nb\n")},
        {R"k('one\ntwo\n\nthree'.title())k", text("One\ntwo\n\nthree")},
        {R"k('\x1ca\x1c'.title())k", text("\x1c"
                                          "a\x1c")},
        {R"k('\x85a\xa0\u3000'.title())k", text("\u0085a\u00a0\u3000")},
        {R"k('\u200bz\u200b'.title())k", text("\u200bz\u200b")},
        {R"k('hello-world'.title())k", text("Hello-world")},
        {R"k("it's".title())k", text("It's")},
        {R"k('a\tb'.title())k", text("A\tb")},
        {R"k('a\u2028b\u2029c'.title())k", text("A\u2028b\u2029c")},
        {R"k('x\x1dy'.title())k", text("X\x1d"
                                       "y")},
        // Whitespace is White_Space: the information separators U+001C to U+001F are not.
        {R"k('\x1ca\x1c'.strip())k", text("\x1c"
                                          "a\x1c")},
        {R"k('\x1ca\x1c'.lstrip())k", text("\x1c"
                                           "a\x1c")},
        {R"k('\x1ca\x1c'.rstrip())k", text("\x1c"
                                           "a\x1c")},
        {R"k('\x1ca\x1c'.split())k", list({"\x1c"
                                           "a\x1c"})},
        {R"k('x\x1dy'.split())k", list({"x\x1d"
                                        "y"})},
        // Only a line feed (with a carriage return before it) ends a line.
        {R"k('x\ry'.splitlines())k", list({"x\ry"})},
        {R"k('\t tab\x0b\x0c'.splitlines())k", list({"\t tab\x0b"
                                                     "\x0c"})},
        {R"k('\x1ca\x1c'.splitlines())k", list({"\x1c"
                                                "a\x1c"})},
        {R"k('\x85a\xa0\u3000'.splitlines())k", list({"\u0085a\u00a0\u3000"})},
        {R"k('a\u2028b\u2029c'.splitlines())k", list({"a\u2028b\u2029c"})},
        {R"k('x\x1dy'.splitlines())k", list({"x\x1d"
                                             "y"})},
        // isdigit is 0 to 9 only; letters are Alphabetic and need not be cased.
        {R"k('²³'.isdigit())k", boolean(false)},
        {R"k('٣4'.isdigit())k", boolean(false)},
        {R"k('कि'.isalpha())k", boolean(true)},
        {R"k('Ⅻ'.isalpha())k", boolean(true)},
        {R"k('ǅ'.isupper())k", boolean(true)},
        {R"k('אב'.isupper())k", boolean(true)},
        {R"k('कि'.isupper())k", boolean(true)},
        {R"k('ǅ'.islower())k", boolean(true)},
        {R"k('אב'.islower())k", boolean(true)},
        {R"k('कि'.islower())k", boolean(true)},
        // An empty separator splits around every character.
        {R"k(''.split(''))k", list({"", ""})},
        {R"k('a'.split(''))k", list({"", "a", ""})},
        {R"k('abc'.split(''))k", list({"", "a", "b", "c", ""})},
        {R"k('hello world'.split(''))k", list({"", "h", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d", ""})},
        {R"k('a,,b,'.split(''))k", list({"", "a", ",", ",", "b", ",", ""})},
        {R"k('aaaa'.split(''))k", list({"", "a", "a", "a", "a", ""})},
        {R"k('héllo'.split(''))k", list({"", "h", "é", "l", "l", "o", ""})},
        {R"k('a  b'.split(''))k", list({"", "a", " ", " ", "b", ""})},
        {R"k('one\ntwo'.split(''))k", list({"", "o", "n", "e", "\n", "t", "w", "o", ""})},
        {R"k(',a,'.split(''))k", list({"", ",", "a", ",", ""})},
        // Other argument rules: whole-number bounds only within 64 bits, the first character of a longer
        // fill, no None for chars or sep, maxsplit and count ignored, no swapcase, extra arguments ignored.
        {R"k('abc'.find('b', 1180591620717411303424))k", "!Unsupported"},
        {R"k('abc'.find('b', 0, -1180591620717411303424))k", "!Unsupported"},
        {R"k('abc'.center(5, 'ab'))k", text("aabca")},
        {R"k('ab'.center(5, ''))k", text("  ab ")},
        {R"k('abc'.strip(None))k", "!TypeError"},
        {R"k('abc'.split(None))k", "!TypeError"},
        {R"k('a b'.split(None))k", "!TypeError"},
        {R"k('a,b,c'.split(',', 1))k", list({"a", "b", "c"})},
        {R"k('aaa'.replace('a', 'b', 1))k", text("bbb")},
        {R"k('abc'.swapcase())k", "!Unsupported"},
        {R"k('abc'.upper(1))k", text("ABC")},
    };
    return table;
}

// Keeps empty fields: two tabs in a row give an empty string between them, and an empty line gives
// one empty field. This matters because the fields are identified by position.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
        size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

// The fields of a row are the call as Python source, CPython's outcome, the receiver token, the
// method name and then one token per argument.
TEST(StrMethodsAgainstCPython, FrozenTableAgreesExceptForTheListedDifferences) {
    // Indexes the differences by call, so that each row needs a single lookup.
    std::map<std::string, std::string> expected_differences;
    for (const Difference& d : differences()) expected_differences.emplace(d.key, d.expected);
    // Collects the listed calls met in the file, for the check after the loop.
    std::set<std::string> seen;

    // TAL_TEST_DATA must be defined by the build as a string literal, since it is joined to the
    // file name at compile time.
    std::ifstream in(TAL_TEST_DATA "/pystr_cpython.txt");
    ASSERT_TRUE(in) << "missing tests/data/pystr_cpython.txt";
    std::string line;
    int rows = 0;
    // number counts every line, comments and blanks included, so a message points at the right
    // place in the file; rows counts just the lines that hold a call.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = split_tabs(line);
        // Must stop the test, because fields up to index 3 are read without a further check. A
        // call without arguments has exactly four fields.
        ASSERT_GE(fields.size(), 4u) << "line " << number;
        ++rows;
        // Declared before args and created anew for each row, so the texts outlive the arguments
        // that view them and are released at the end of the row.
        ArgStore store;
        // Drops the leading type letter; the receiver is always a string, so there is no need to
        // go through decode_token.
        std::string receiver = unescape(std::string_view(fields[2]).substr(1));
        std::vector<StrArg> args;
        for (size_t k = 4; k < fields.size(); ++k) args.push_back(decode_token(fields[k], store));
        std::string ours = python_view(str_method(receiver, fields[3], args));
        std::string cpython = decode_outcome(fields[1], store);
        auto difference = expected_differences.find(fields[0]);
        // A call that is not listed must agree with CPython, so a new deviation fails until it is
        // either corrected or added to differences().
        if (difference == expected_differences.end()) {
            EXPECT_EQ(ours, cpython) << fields[0];
            continue;
        }
        // Noted before the comparisons, so a listed call with a wrong outcome is reported once and
        // not also as absent from the table.
        seen.insert(fields[0]);
        EXPECT_EQ(ours, difference->second) << fields[0];
        // Keeps the list honest: once both outcomes are the same the entry no longer describes a
        // difference and has to be removed.
        EXPECT_NE(cpython, difference->second) << fields[0] << " is listed as a difference but CPython agrees";
    }
    // A file with nothing but comments would otherwise pass without testing a single call.
    EXPECT_GT(rows, 0);
    // Catches a misspelt key, or one whose row has gone from the file; such an entry would
    // otherwise sit in the list without being checked.
    for (const Difference& d : differences()) EXPECT_TRUE(seen.count(d.key)) << d.key << " is not in the table";
}

}  // namespace
