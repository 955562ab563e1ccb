// str methods called on Str values through the method dispatch: arguments of every kind reach the
// str-method core, and its results come back as values.
#include "py_test_util.hpp"

#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/pyfmt.hpp"

namespace tal::py::test {
namespace {

// Runs str methods from a table of named cases: each row holds a lambda that goes through call(),
// which builds the receiver text, copies the arguments into a ValueVector and hands both to
// call_method with the method's name. The test body runs the lambda and passes the outcome to
// check(), which compares kind and repr, or error kind and message. Expected texts are reprs, so a
// str result carries its quotes. A separate test at the end pins how a truncated UTF-8 sequence is
// counted and used as a fill.
ValueResult call(const char* text, const char* name, std::initializer_list<PyValue> args) {
    return call_method(S(text), name, ValueVector(args));
}
// A default-constructed PyValue is the runtime's None.
PyValue None() { return PyValue(); }

class StrValues : public ::testing::TestWithParam<OpCase> {};
// The lambda builds its values here, while the test runs, and not when the table is registered.
TEST_P(StrValues, Result) { check(GetParam().run(), GetParam().expect); }
// The expected results are this runtime's own and not always CPython's: split with an empty
// separator gives a list with empty ends instead of an error, splitlines keeps a carriage return,
// and upper accepts a spare argument. Take care not to "correct" a row from Python's behaviour
// alone.
INSTANTIATE_TEST_SUITE_P(
    Methods, StrValues,
    ::testing::Values(
        OpCase{"find_empty_at_end",
               [] {
                   // An empty needle matches at each position up to and including the length, so
                   // start 3 in a three-character text gives 3.
                   return call("abc", "find", {S(""), I(3)});
               },
               Val(Kind::Int, "3")},
        OpCase{"find_empty_past_end",
               [] {
                   // Start 4 lies past the length 3 and is not clamped back to it, so even the
                   // empty needle is missed.
                   return call("abc", "find", {S(""), I(4)});
               },
               Val(Kind::Int, "-1")},
        OpCase{"count_empty", [] { return call("abc", "count", {S("")}); }, Val(Kind::Int, "4")},
        OpCase{"count_empty_past_end",
               [] {
                   // Without a start the count is 4, one for each gap around three characters; a
                   // start past the end leaves no gap to count.
                   return call("abc", "count", {S(""), I(4)});
               },
               Val(Kind::Int, "0")},
        OpCase{"count_non_overlapping", [] { return call("aaaa", "count", {S("aa")}); }, Val(Kind::Int, "2")},
        OpCase{"find_in_characters", [] { return call("héllo", "find", {S("l")}); }, Val(Kind::Int, "2")},
        OpCase{"find_float_start",
               [] {
                   // A float is refused as a position even when it is whole.
                   return call("abc", "find", {S("b"), F(1.0)});
               },
               Err(ErrorKind::Type, "an integer is required")},
        OpCase{"find_big_start",
               [] {
                   // 2**70 gives an error rather than the -1 of a start that is merely past the
                   // end.
                   return call("abc", "find", {S("b"), Pow(2, 70)});
               },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"find_none_start",
               [] {
                   // None leaves that bound open, so the search covers characters 0 and 1 and
                   // finds b at 1.
                   return call("abc", "find", {S("b"), None(), I(2)});
               },
               Val(Kind::Int, "1")},
        OpCase{"find_bool_start",
               [] {
                   // True counts as the integer 1, so the search starts at b and misses the a at
                   // 0.
                   return call("abc", "find", {S("a"), B(true)});
               },
               Val(Kind::Int, "-1")},
        OpCase{"index_missing", [] { return call("hello", "index", {S("z")}); },
               Err(ErrorKind::Value, "substring not found")},
        OpCase{"center_odd", [] { return call("ab", "center", {I(5)}); }, Val(Kind::Str, "'  ab '")},
        OpCase{"center_empty_fill",
               [] {
                   // An empty fill acts like the default blank. Width 5 leaves three blanks to
                   // place around two characters, and the odd one goes to the left.
                   return call("ab", "center", {I(5), S("")});
               },
               Val(Kind::Str, "'  ab '")},
        OpCase{"center_no_width", [] { return call("ab", "center", {}); }, Err(ErrorKind::Type, "width")},
        OpCase{"zfill_sign", [] { return call("-7", "zfill", {I(3)}); }, Val(Kind::Str, "'-07'")},
        OpCase{"zfill_lone_plus", [] { return call("+", "zfill", {I(3)}); }, Val(Kind::Str, "'+00'")},
        OpCase{"title_keeps_blanks", [] { return call("hELLO  wORLD", "title", {}); },
               Val(Kind::Str, "'Hello  World'")},
        OpCase{"title_blank_words_only", [] { return call("hello-world", "title", {}); },
               Val(Kind::Str, "'Hello-world'")},
        OpCase{"capitalize_full_mapping", [] { return call("ßa", "capitalize", {}); }, Val(Kind::Str, "'SSa'")},
        OpCase{"split_empty_sep", [] { return call("abc", "split", {S("")}); },
               Val(Kind::List, "['', 'a', 'b', 'c', '']")},
        OpCase{"split_whitespace", [] { return call("  a b ", "split", {}); }, Val(Kind::List, "['a', 'b']")},
        OpCase{"splitlines_carriage_return_stays", [] { return call("x\ry", "splitlines", {}); },
               Val(Kind::List, "['x\\ry']")},
        OpCase{"isdigit_superscript", [] { return call("²", "isdigit", {}); }, Val(Kind::Bool, "False")},
        OpCase{"isupper_no_letter", [] { return call("123", "isupper", {}); }, Val(Kind::Bool, "False")},
        OpCase{"swapcase_unknown", [] { return call("abc", "swapcase", {}); },
               Err(ErrorKind::Unsupported, "str.swapcase")},
        OpCase{"join_non_str",
               [] {
                   // One item that is not a str fails the whole join; the integer is not turned
                   // into text.
                   return call(",", "join", {L({S("a"), I(1)})});
               },
               Err(ErrorKind::Type, "a str is required")},
        OpCase{"join_str", [] { return call("-", "join", {S("abc")}); }, Val(Kind::Str, "'a-b-c'")},
        OpCase{"join_dict_keys", [] { return call("+", "join", {D({{S("a"), I(1)}, {S("b"), I(2)}})}); },
               Val(Kind::Str, "'a+b'")},
        OpCase{"join_set", [] { return call("", "join", {St({S("x"), S("y")})}); }, Val(Kind::Str, "'xy'")},
        OpCase{"join_tuple", [] { return call(" ", "join", {T({S("p"), S("q")})}); }, Val(Kind::Str, "'p q'")},
        OpCase{"join_int", [] { return call(",", "join", {I(5)}); }, Err(ErrorKind::Type, "object is not iterable")},
        OpCase{"join_nested_list", [] { return call(",", "join", {L({L({S("a")})})}); },
               Err(ErrorKind::Type, "a str is required")},
        OpCase{"startswith_tuple", [] { return call("abc", "startswith", {T({S("x"), S("a")})}); },
               Val(Kind::Bool, "True")},
        OpCase{"startswith_int", [] { return call("abc", "startswith", {I(1)}); },
               Err(ErrorKind::Type, "a str is required")},
        OpCase{"endswith_bounds", [] { return call("abc", "endswith", {S("c"), I(0), I(2)}); },
               Val(Kind::Bool, "False")},
        OpCase{"strip_none", [] { return call(" a ", "strip", {None()}); }, Err(ErrorKind::Type, "a str is required")},
        OpCase{"replace_empty_old", [] { return call("ab", "replace", {S(""), S("-")}); }, Val(Kind::Str, "'-a-b-'")},
        OpCase{"upper_ignores_argument", [] { return call("abc", "upper", {I(1)}); }, Val(Kind::Str, "'ABC'")}),
    case_name);

// A cut-short sequence is one character for len and indexing, for the str methods and for a format fill.
TEST(StrDamaged, CutShortSequenceIsOneCharacterEverywhere) {
    // E2 82 begins a three-byte sequence whose last byte is absent, so the text has four bytes: a
    // at 0, the cut pair at 1 and 2, z at 3.
    PyValue damaged = S("a\xe2\x82z");
    EXPECT_EQ(damaged.as<PyStr>().char_count(), 3u);
    // Character 2 is z, which starts at byte 1 + 2 = 3; char_index on the next line is the inverse
    // mapping.
    EXPECT_EQ(damaged.as<PyStr>().byte_offset(2), 3u);
    EXPECT_EQ(damaged.as<PyStr>().char_index(3), 2u);
    // find answers in characters, so z is at 2 although its byte offset is 3.
    EXPECT_EQ(repr_value(MUST(call("a\xe2\x82z", "find", {S("z")}))), "2");
    // The cut pair must be read as a single fill character before the align sign; width 3 less one
    // digit then leaves two fills.
    auto padded = pyfmt::format_int(7, "\xe2\x82>3");
    ASSERT_TRUE(padded.has_value());
    // The literal is split because 7 is a hex digit and would otherwise be read as part of the
    // \x82 escape.
    EXPECT_EQ(*padded,
              "\xe2\x82\xe2\x82"
              "7");
}

}  // namespace
}  // namespace tal::py::test
