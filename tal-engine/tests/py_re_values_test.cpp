// Pattern and Match values: the module-level re calls, pattern methods with their argument rules,
// findall with its empty-match rule, match objects and their methods, and int_argument.
#include "py_test_util.hpp"

#include "tal/py/builtins.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/re_values.hpp"

namespace tal::py::test {
namespace {

// The pattern travels apart from the other arguments, so args holds what a module call takes after
// it: for sub that is repl, text, count, and for compile usually nothing. The result is returned
// unopened, so a case can expect an error from compiling as well as from matching.
ValueResult re(const char* name, PyValue pattern, std::initializer_list<PyValue> args) {
    return re_module_call(name, pattern, ValueVector(args));
}
// The pattern is compiled here and its result goes through MUST before the method runs, so a case
// about a refused pattern has to use re("compile", ...) instead, where the error itself is the
// result under test.
ValueResult on(const char* pattern, const char* method, std::initializer_list<PyValue> args) {
    PyValue p = MUST(compile_pattern_value(pattern));
    return call_method(p, method, ValueVector(args));
}
// A method of the match that `pattern` finds by search in `text`.
ValueResult of_match(const char* pattern, const char* text, const char* method, std::initializer_list<PyValue> args) {
    // The search gets the text alone, with no pos or endpos; cases that need a window call on()
    // and then call the method on the match themselves.
    PyValue m = MUST(on(pattern, "search", {S(text)}));
    // A search that finds nothing becomes an error, so it can't pass for a method that rightly
    // returns None, as group(2) does when the second group took no part.
    if (m.is(Kind::None)) return PyError{ErrorKind::Other, "no match"};
    // These arguments belong to the match method, not to the search: an I(2) here is a group
    // number.
    return call_method(m, method, ValueVector(args));
}
// With no group argument, span covers the whole match as a half-open pair of character positions:
// "a{2}" in "xaaa" takes the characters 1 and 2 and gives (1, 3).
ValueResult span_of_search(const char* pattern, const char* text) { return of_match(pattern, text, "span", {}); }
// A default-constructed PyValue is Python's None. Passing it explicitly differs from leaving the
// argument out, and several cases below depend on that difference.
PyValue None() { return PyValue(); }
// Wraps a C++ callable as a function value, which lets sub be given a repl that it calls with the
// match.
PyValue Fn(PyFunction::Callable c) { return PyValue::adopt(Kind::Function, new PyFunction(std::move(c))); }

// One fixture serves each group of cases below. Case names have to be unique only within one
// instantiation, because its prefix becomes part of the full test name; that is why endpos_cuts
// can stand under both Positions and Findall.
class ReValues : public ::testing::TestWithParam<OpCase> {};
// A case carries a lambda rather than a finished result, so compiling and matching happen inside
// the running test; only the name and the expectation are built when the cases are registered.
TEST_P(ReValues, Result) { check(GetParam().run(), GetParam().expect); }

// Braces repeat only when they hold a proper count: "a{,2}" takes up to two, while the blank in
// "a{1, 2}" makes the pattern seven literal characters, hence the span (0, 7). A "]" placed first
// in a class, or right after "^", is a member and doesn't close it, so "[]a]+" finds "]a]" in
// "x]a]". "$" also matches before a final newline, but "\Z" matches only at the very end, so "c\Z"
// finds nothing in "c\n".
INSTANTIATE_TEST_SUITE_P(
    Translation, ReValues,
    ::testing::Values(
        OpCase{"count_repeats", [] { return span_of_search("a{2}", "xaaa"); }, Val(Kind::Tuple, "(1, 3)")},
        OpCase{"open_brace_literal", [] { return span_of_search("a{", "a{"); }, Val(Kind::Tuple, "(0, 2)")},
        OpCase{"empty_braces_literal", [] { return span_of_search("a{}", "a{}"); }, Val(Kind::Tuple, "(0, 3)")},
        OpCase{"comma_braces_literal", [] { return span_of_search("a{,}", "a{,}"); }, Val(Kind::Tuple, "(0, 4)")},
        OpCase{"letter_braces_literal", [] { return span_of_search("a{x}", "a{x}"); }, Val(Kind::Tuple, "(0, 4)")},
        OpCase{"blank_braces_literal", [] { return span_of_search("a{1, 2}", "a{1, 2}"); }, Val(Kind::Tuple, "(0, 7)")},
        OpCase{"lone_close_literal", [] { return span_of_search("}", "a}"); }, Val(Kind::Tuple, "(1, 2)")},
        OpCase{"up_to_two", [] { return span_of_search("ba{,2}", "baaa"); }, Val(Kind::Tuple, "(0, 3)")},
        OpCase{"up_to_two_none", [] { return span_of_search("ba{,2}c", "bc"); }, Val(Kind::Tuple, "(0, 2)")},
        OpCase{"class_with_bracket", [] { return on("[]a]+", "findall", {S("x]a]")}); }, Val(Kind::List, "[']a]']")},
        OpCase{"class_complement", [] { return on("[^]a]+", "findall", {S("]xa")}); }, Val(Kind::List, "['x']")},
        OpCase{"class_open_bracket", [] { return span_of_search("[[]", "a["); }, Val(Kind::Tuple, "(1, 2)")},
        OpCase{"dollar_at_end", [] { return span_of_search("abc$", "abc"); }, Val(Kind::Tuple, "(0, 3)")},
        OpCase{"dollar_before_final_newline", [] { return span_of_search("abc$", "abc\n"); },
               Val(Kind::Tuple, "(0, 3)")},
        OpCase{"dollar_not_inside", [] { return on("abc$", "search", {S("abc\nx")}); }, Val(Kind::None, "None")},
        OpCase{"backslash_z_end", [] { return on("c\\Z", "search", {S("c\n")}); }, Val(Kind::None, "None")},
        OpCase{"trailing_backslash", [] { return re("compile", S("ab\\"), {}); },
               Err(ErrorKind::Other, "re.error: bad escape (end of pattern)")},
        OpCase{"engine_refusal", [] { return re("compile", S("(a"), {}); },
               Err(ErrorKind::Other, "re.error: missing closing parenthesis")}),
    case_name);

// Positions go in and come out as characters, not bytes. "é" takes two bytes in UTF-8, so a
// byte-based span of "a" in "éa" would be (2, 3) instead of the expected (1, 2).
INSTANTIATE_TEST_SUITE_P(Positions, ReValues,
                         ::testing::Values(OpCase{"match_from_pos",
                                                  [] {
                                                      // match is anchored at pos rather than at the start
                                                      // of the text, so "b" matches "ab" from 1. The span
                                                      // still counts from the start of the text: (1, 2),
                                                      // not (0, 1).
                                                      PyValue m = MUST(on("b", "match", {S("ab"), I(1)}));
                                                      return call_method(m, "span", {});
                                                  },
                                                  Val(Kind::Tuple, "(1, 2)")},
                                           OpCase{"fullmatch_window",
                                                  [] {
                                                      // fullmatch has to fill exactly the window from pos
                                                      // up to but not including endpos. Here that window
                                                      // is the "b" of "abc"; without the endpos of 2 the
                                                      // "c" would be left over and the match would fail.
                                                      return on("b", "fullmatch", {S("abc"), I(1), I(2)});
                                                  },
                                                  Val(Kind::Match, "<re.Match object; span=(1, 2), match='b'>")},
                                           OpCase{"match_later",
                                                  [] {
                                                      // From position 0 this match would fail on the "b";
                                                      // starting at 1 it succeeds. The expectation is the
                                                      // repr, so the case also pins the span and matched
                                                      // text shown there.
                                                      return on("a", "match", {S("ba"), I(1)});
                                                  },
                                                  Val(Kind::Match, "<re.Match object; span=(1, 2), match='a'>")},
                                           OpCase{"endpos_cuts",
                                                  [] {
                                                      // endpos is exclusive: with 2 the search sees only
                                                      // "ab", and the "c" at position 2 is out of reach.
                                                      return on("c", "search", {S("abc"), I(0), I(2)});
                                                  },
                                                  Val(Kind::None, "None")},
                                           OpCase{"pos_past_endpos",
                                                  [] {
                                                      // A pos beyond endpos, and here beyond the three
                                                      // characters of the text too, is an empty search
                                                      // that gives None, not an error.
                                                      return on("a", "search", {S("abc"), I(5), I(2)});
                                                  },
                                                  Val(Kind::None, "None")},
                                           OpCase{"span_in_characters", [] { return span_of_search("a", "éa"); },
                                                  Val(Kind::Tuple, "(1, 2)")},
                                           OpCase{"repr_in_characters", [] { return on("b", "search", {S("éb")}); },
                                                  Val(Kind::Match, "<re.Match object; span=(1, 2), match='b'>")},
                                           OpCase{"pos_none",
                                                  [] {
                                                      // None is refused for pos, though it is accepted for
                                                      // endpos in the cases further down; the two
                                                      // arguments must not share one rule.
                                                      return on("a", "match", {S("abc"), None()});
                                                  },
                                                  Err(ErrorKind::Type, "an integer is required")},
                                           OpCase{"pos_big",
                                                  [] {
                                                      // 2 to the power 70 doesn't fit a signed 64-bit
                                                      // integer. The call has to report that instead of
                                                      // wrapping the value or clamping it to the length of
                                                      // the text.
                                                      return on("a", "match", {S("abc"), Pow(2, 70)});
                                                  },
                                                  Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
                                           OpCase{"endpos_none_to_end",
                                                  [] {
                                                      // None as endpos means the end of the text, the same
                                                      // as leaving it out, so the "c" at position 2 is
                                                      // found.
                                                      return on("c", "search", {S("abc"), I(0), None()});
                                                  },
                                                  Val(Kind::Match, "<re.Match object; span=(2, 3), match='c'>")},
                                           OpCase{"match_endpos_none_to_end",
                                                  [] {
                                                      // The same None rule has to hold for match, not just
                                                      // for search: the pattern needs all three
                                                      // characters, so any earlier end would make it fail.
                                                      return on("abc", "match", {S("abc"), I(0), None()});
                                                  },
                                                  Val(Kind::Match, "<re.Match object; span=(0, 3), match='abc'>")},
                                           OpCase{"endpos_float",
                                                  [] {
                                                      // A float is refused even when its value is whole;
                                                      // 2.0 isn't converted to 2.
                                                      return on("c", "search", {S("abc"), I(0), F(2.0)});
                                                  },
                                                  Err(ErrorKind::Type, "an integer is required")},
                                           OpCase{"text_not_str", [] { return on("a", "match", {I(5)}); },
                                                  Err(ErrorKind::Type, "a str is required")},
                                           OpCase{"match_no_text", [] { return on("a", "match", {}); },
                                                  Err(ErrorKind::Type, "match()")}),
                         case_name);

// split puts the text of a captured separator into the list between the pieces, and None where the
// group took no part: "(x)?," splits "a,b" into 'a', None, 'b'. Calls with too few arguments are
// answered with a Type error that names the method.
INSTANTIATE_TEST_SUITE_P(
    SplitSub, ReValues,
    ::testing::Values(
        OpCase{"split_maxsplit",
               [] {
                   // A maxsplit of 1 allows one cut, and the rest stays whole with its comma:
                   // 'b,c'.
                   return re("split", S(","), {S("a,b,c"), I(1)});
               },
               Val(Kind::List, "['a', 'b,c']")},
        OpCase{"split_group", [] { return re("split", S("(,)"), {S("a,b")}); }, Val(Kind::List, "['a', ',', 'b']")},
        OpCase{"split_group_absent", [] { return re("split", S("(x)?,"), {S("a,b")}); },
               Val(Kind::List, "['a', None, 'b']")},
        OpCase{"split_no_text", [] { return on(",", "split", {}); }, Err(ErrorKind::Type, "split()")},
        OpCase{"sub_group_twice",
               [] {
                   // The doubled backslashes are C++ escapes; the template that sub receives is
                   // \1\1. The one match "a" is written twice between the untouched "x" and "y",
                   // giving "xaay".
                   return re("sub", S("(a)"), {S("\\1\\1"), S("xay")});
               },
               Val(Kind::Str, "'xaay'")},
        OpCase{"sub_whole_match",
               [] {
                   // \g<0> stands for the whole match, so it works in a pattern without groups.
                   // Each of the two matches in "aa" becomes "a!".
                   return re("sub", S("a"), {S("\\g<0>!"), S("aa")});
               },
               Val(Kind::Str, "'a!a!'")},
        OpCase{"sub_named",
               [] {
                   return re("sub", S("(?P<x>a)"), {S("\\g<x>"), S("a")});
               },
               Val(Kind::Str, "'a'")},
        OpCase{"sub_count",
               [] {
                   // The count limits replacements from the left: the first two of three are
                   // replaced and the last "a" is copied as it is.
                   return re("sub", S("a"), {S("b"), S("aaa"), I(2)});
               },
               Val(Kind::Str, "'bba'")},
        OpCase{"sub_bad_repl_unused",
               [] {
                   // 5 is neither a str nor a function, yet no error is expected, because "z"
                   // doesn't occur and repl is never needed. Checking its type before the first
                   // match would break this case; the next one expects the error once there is a
                   // match.
                   return re("sub", S("z"), {I(5), S("abc")});
               },
               Val(Kind::Str, "'abc'")},
        OpCase{"sub_bad_repl",
               [] {
                   return re("sub", S("a"), {I(5), S("abc")});
               },
               Err(ErrorKind::Type, "repl must be a str or a function")},
        OpCase{"sub_function",
               [] {
                   // The function gets the match as its only used argument and returns an int,
                   // which sub has to turn into text. In "xaaybaz" the match "aa" becomes 2 and
                   // the later "a" becomes 1, so the result is "x2yb1z".
                   PyValue f = Fn([](std::span<const PyValue> args) -> ValueResult {
                       PyValue whole = MUST(call_method(args[0], "group", {}));
                       return make_int(static_cast<int64_t>(whole.as<PyStr>().text.size()));
                   });
                   return re("sub", S("a+"), {f, S("xaaybaz")});
               },
               Val(Kind::Str, "'x2yb1z'")},
        OpCase{"sub_function_error",
               [] {
                   // An error from the function ends the substitution and comes back with its own
                   // kind and message, not rewrapped as a re.error.
                   PyValue f = Fn([](std::span<const PyValue>) -> ValueResult { return value_error("no"); });
                   return re("sub", S("a"), {f, S("a")});
               },
               Err(ErrorKind::Value, "no")},
        OpCase{"sub_one_argument", [] { return on("a", "sub", {S("-")}); }, Err(ErrorKind::Type, "sub()")},
        OpCase{"sub_text_not_str",
               [] {
                   // The "-" is a valid repl, so the error can come only from the text, which is
                   // the second argument of the pattern method.
                   return on("a", "sub", {S("-"), I(1)});
               },
               Err(ErrorKind::Type, "a str is required")},
        OpCase{"template_bad_escape",
               [] {
                   // The pattern matches in this and the next two cases, so the template really is
                   // needed. A backslash before a letter with no meaning in a template is an
                   // error, not a literal "\q".
                   return re("sub", S("a"), {S("\\q"), S("a")});
               },
               Err(ErrorKind::Other, "re.error: bad escape \\q")},
        OpCase{"template_unknown_name",
               [] {
                   // The pattern has no named group at all; a name that can't be resolved is
                   // reported, not replaced by an empty text.
                   return re("sub", S("a"), {S("\\g<y>"), S("a")});
               },
               Err(ErrorKind::Other, "re.error: unknown group name 'y'")},
        OpCase{"template_bad_number",
               [] {
                   // The pattern has one group, so \2 refers to nothing. That differs from a group
                   // that exists but took no part in the match.
                   return re("sub", S("(a)"), {S("\\2"), S("a")});
               },
               Err(ErrorKind::Other, "re.error: invalid group reference 2")},
        OpCase{"finditer_unknown", [] { return on("a", "finditer", {S("abc")}); },
               Err(ErrorKind::Unsupported, "re.finditer")},
        OpCase{"module_unknown", [] { return re("escape", S("a"), {}); }, Err(ErrorKind::Unsupported, "re.escape")}),
    case_name);

// The shape of each item depends on the number of groups: the whole match with none, the group's
// text with one, a tuple with two. A group that took no part gives an empty str here, not the None
// that split gives: "a(b)?" on "a ab" yields '' and 'b'. In the first case "x*" on "axb" yields an
// empty match at 0, "x" at 1 and an empty match at 3; the empty one at 2, right behind "x", is
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Findall, ReValues,
    ::testing::Values(
        OpCase{"empty_after_match_skipped", [] { return re("findall", S("x*"), {S("axb")}); },
               Val(Kind::List, "['', 'x', '']")},
        OpCase{"from_pos_keeps_empty",
               [] {
                   // Starting from a given pos keeps the empty match that the case above skips:
                   // "x" at 1, then empty matches at 2 and at 3. Both lists have three items, but
                   // for different reasons, so one rule can't serve both calls.
                   return on("x*", "findall", {S("axb"), I(1)});
               },
               Val(Kind::List, "['x', '', '']")},
        OpCase{"group_absent_empty", [] { return re("findall", S("a(b)?"), {S("a ab")}); },
               Val(Kind::List, "['', 'b']")},
        OpCase{"two_groups_tuples", [] { return re("findall", S("(a)(b)"), {S("abab")}); },
               Val(Kind::List, "[('a', 'b'), ('a', 'b')]")},
        OpCase{"no_groups", [] { return re("findall", S("ab"), {S("abab")}); }, Val(Kind::List, "['ab', 'ab']")},
        OpCase{"anchor_sees_before_pos",
               [] {
                   // "^" means the real start of the text, not pos. The engine therefore has to
                   // see what precedes pos; handing it only the tail "a" would wrongly produce a
                   // match.
                   return on("^a", "findall", {S("aa"), I(1)});
               },
               Val(Kind::List, "[]")},
        OpCase{"endpos_cuts",
               [] {
                   // The window ends before the "b" at position 1, leaving only "a" to look
                   // through.
                   return on("b", "findall", {S("ab"), I(0), I(1)});
               },
               Val(Kind::List, "[]")},
        OpCase{"characters_not_bytes",
               [] {
                   // The characters are é, b, é, b, so starting at 2 leaves only the last "b". As
                   // a byte offset, 2 would point at the first "b" and the list would have two
                   // items.
                   return on("b", "findall", {S("ébéb"), I(2)});
               },
               Val(Kind::List, "['b']")},
        OpCase{"endpos_none",
               [] {
                   // None reaches to the end of the text, so both "b" characters are found.
                   return on("b", "findall", {S("abb"), I(0), None()});
               },
               Val(Kind::List, "['b', 'b']")},
        OpCase{"endpos_true",
               [] {
                   // A bool counts as an integer here: True is 1, which cuts "aa" to its first
                   // character and leaves one match.
                   return on("a", "findall", {S("aa"), I(0), B(true)});
               },
               Val(Kind::List, "['a']")},
        OpCase{"endpos_big",
               [] {
                   // The limit of 64 bits holds for endpos as it does for pos, although any value
                   // that large would lie past the end of this text.
                   return on("a", "findall", {S("abc"), I(0), Pow(2, 70)});
               },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"endpos_str",
               [] {
                   // A str isn't parsed as a number, even when it holds only digits.
                   return on("a", "findall", {S("abc"), I(0), S("2")});
               },
               Err(ErrorKind::Type, "an integer is required")},
        OpCase{"endpos_float",
               [] {
                   return on("a", "findall", {S("abc"), I(0), F(2.0)});
               },
               Err(ErrorKind::Type, "an integer is required")},
        OpCase{"no_text", [] { return on("a", "findall", {}); }, Err(ErrorKind::Type, "findall()")},
        OpCase{"compile_int", [] { return re("compile", I(5), {}); }, Err(ErrorKind::Type, "a str is required")},
        OpCase{"compile_ignores_flags", [] { return re("compile", S("a+"), {I(2)}); },
               Val(Kind::Pattern, "re.compile('a+')")}),
    case_name);

// A group that exists but took no part is no error: group gives None, groups gives the default it
// was passed, end gives -1 and span gives (-1, -1). A number or name that the pattern doesn't
// define is an Index error instead. Group positions count characters too, so the "b" in "éb"
// starts at 1.
INSTANTIATE_TEST_SUITE_P(
    MatchObjects, ReValues,
    ::testing::Values(
        OpCase{"group_whole", [] { return of_match("(a)(b)?", "xa", "group", {}); }, Val(Kind::Str, "'a'")},
        OpCase{"group_absent", [] { return of_match("(a)(b)?", "xa", "group", {I(2)}); }, Val(Kind::None, "None")},
        OpCase{"group_several",
               [] {
                   // Several keys give a tuple in the order asked for, not in group order. Both
                   // items are 'a' because group 1 covers the whole match.
                   return of_match("(a)(b)?", "xa", "group", {I(1), I(0)});
               },
               Val(Kind::Tuple, "('a', 'a')")},
        OpCase{"group_past_count", [] { return of_match("(a)", "a", "group", {I(2)}); }, Err(ErrorKind::Index, "2")},
        OpCase{"group_bool_key", [] { return of_match("(a)", "a", "group", {B(true)}); }, Err(ErrorKind::Index, "-1")},
        OpCase{"group_name", [] { return of_match("(?P<n>a)", "a", "group", {S("n")}); }, Val(Kind::Str, "'a'")},
        OpCase{"group_unknown_name", [] { return of_match("(?P<n>a)", "a", "group", {S("m")}); },
               Err(ErrorKind::Index, "-1")},
        OpCase{"groups_default", [] { return of_match("(a)(b)?", "a", "groups", {S("-")}); },
               Val(Kind::Tuple, "('a', '-')")},
        OpCase{"groupdict", [] { return of_match("(?P<x>a)(?P<y>b)?", "a", "groupdict", {}); },
               Val(Kind::Dict, "{'x': 'a', 'y': None}")},
        OpCase{"start_of_group", [] { return of_match("é(b)", "éb", "start", {I(1)}); }, Val(Kind::Int, "1")},
        OpCase{"end_absent", [] { return of_match("(a)(b)?", "a", "end", {I(2)}); }, Val(Kind::Int, "-1")},
        OpCase{"span_absent", [] { return of_match("(a)(b)?", "a", "span", {I(2)}); }, Val(Kind::Tuple, "(-1, -1)")},
        OpCase{"unknown", [] { return of_match("a", "a", "expand", {}); }, Err(ErrorKind::Unsupported, "Match.expand")},
        OpCase{"subscript_group",
               [] {
                   // The subscript goes through get_item and not through a method call, so the
                   // case needs the match value itself and can't use of_match.
                   PyValue m = MUST(on("(a)(b)", "search", {S("ab")}));
                   return get_item(m, I(2));
               },
               Val(Kind::Str, "'b'")},
        OpCase{"subscript_float_key",
               [] {
                   PyValue m = MUST(on("(a)", "search", {S("a")}));
                   // A float key isn't converted to group 1; it fails with the same Index error as
                   // an unknown name.
                   return get_item(m, F(1.0));
               },
               Err(ErrorKind::Index, "-1")}),
    case_name);

// Compares heap objects, not contents: compiling equal text again has to return the same Pattern
// object, whether it goes through compile_pattern_value or through the module's compile.
TEST(ReValues, SameTextGivesSamePattern) {
    PyValue a = MUST(compile_pattern_value("ab+c"));
    PyValue b = MUST(re_module_call("compile", S("ab+c"), {}));
    // Since a is still held while b is made, equal addresses can't come from reused memory; they
    // mean one shared object.
    EXPECT_EQ(a.heap(), b.heap());
    // compile also accepts a Pattern in place of a str and has to hand back that same object.
    PyValue c = MUST(re_module_call("compile", a, {}));
    EXPECT_EQ(a.heap(), c.heap());
}

// The match must refer to the very str that was searched, not to a copy, so searching a long text
// doesn't duplicate it. Equal contents wouldn't be enough; the heap addresses have to agree.
TEST(ReValues, MatchSharesTheSearchedStr) {
    PyValue text = S("xab");
    PyValue p = MUST(compile_pattern_value("a"));
    ValueVector args{text};
    PyValue m = MUST(call_method(p, "search", args));
    // The downcast is unchecked, so it relies on the object behind MatchObject being a PyMatch.
    // "a" does occur in "xab", so the search returns a match here and not None.
    const auto& match = static_cast<PyMatch&>(m.as<MatchObject>());
    EXPECT_EQ(match.subject.heap(), text.heap());
}

// The argument is read at index 2, after the text and pos. A missing third argument and an
// explicit None both give nullopt; reading index 1 by mistake would return 0 in the first check.
// True becomes 1, and -7 comes back unchanged, so a caller has to deal with negative values
// itself.
TEST(IntArgument, ReadsTheThirdArgument) {
    EXPECT_EQ(MUST(int_argument(ValueVector{S("s"), I(0)})), std::nullopt);
    EXPECT_EQ(MUST(int_argument(ValueVector{S("s"), I(0), None()})), std::nullopt);
    EXPECT_EQ(MUST(int_argument(ValueVector{S("s"), I(0), B(true)})), 1);
    EXPECT_EQ(MUST(int_argument(ValueVector{S("s"), I(0), I(-7)})), -7);
    // A number that is too big must be an error and not nullopt, since nullopt already stands for
    // an argument that wasn't given.
    PyResult<std::optional<int64_t>> big = int_argument(ValueVector{S("s"), I(0), Pow(2, 70)});
    // ASSERT leaves the test at this point if a value came back, so error() is read only from a
    // failed result.
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error(), (PyError{ErrorKind::Unsupported, "an integer beyond 64 bits"}));
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

// times counts pieces, not characters or bytes: "aé" repeated 100 times is 200 characters but 300
// bytes in UTF-8. Zero gives an empty string.
std::string long_text(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Positions of match and search on str values go through the str's kept character index; a str
// that is not valid UTF-8 is still checked by the engine on every call.
INSTANTIATE_TEST_SUITE_P(
    StrPositions, ReValues,
    ::testing::Values(
        OpCase{"match_at_wide_position",
               [] {
                   // The "b" is character 200 but byte 300. Taken as a byte offset, 200 would land
                   // inside an "é", because each "aé" is three bytes and 200 leaves a remainder of
                   // 2. The dot takes the final "é" as one character, so the span is (200, 202).
                   PyValue m = MUST(on("b.", "match", {make_str(long_text("aé", 100) + "bé"), I(200)}));
                   return call_method(m, "span", ValueVector{});
               },
               Val(Kind::Tuple, "(200, 202)")},
        OpCase{"search_from_wide_position_to_end",
               [] {
                   // The text has 201 characters, so endpos equals its length. The match begins
                   // with the "é" at 199, while group 1 is the "b" at 200; asking for the group's
                   // span checks that group positions are converted as well.
                   PyValue m = MUST(on("é(b)", "search", {make_str(long_text("aé", 100) + "b"), I(150), I(201)}));
                   return call_method(m, "span", ValueVector{I(1)});
               },
               Val(Kind::Tuple, "(200, 201)")},
        OpCase{"endpos_cuts_the_wide_text",
               [] {
                   // The only "b" is character 200, the first one that an endpos of 200 excludes.
                   return on("b", "search", {make_str(long_text("aé", 100) + "b"), I(0), I(200)});
               },
               Val(Kind::None, "None")},
        OpCase{"ascii_position_past_end",
               [] {
                   // A pos past the end is pulled back to the length of the text, so "$" finds an
                   // empty match at 3 instead of failing or reporting position 10.
                   return on("$", "match", {S("abc"), I(10)});
               },
               Val(Kind::Match, "<re.Match object; span=(3, 3), match=''>")},
        OpCase{"invalid_text_still_checked",
               [] {
                   // The bad byte comes after 70 valid characters, and "a" would match at 3
                   // without getting near it. The error is still expected, so the whole text has
                   // to be checked, not just the part that the match reads.
                   return on("a", "match", {make_str(long_text("a", 70) + "\xff"), I(3)});
               },
               Err(ErrorKind::Other, "re.error: UTF-8 error: illegal byte (0xfe or 0xff)")},
        OpCase{"invalid_text_checked_again",
               []() -> ValueResult {
                   // The byte 0xc3 opens a two-byte UTF-8 sequence that never gets its second
                   // byte, which is why the error speaks of one missing byte.
                   PyValue s = make_str("ab\xc3");
                   // Taking the length first means that the search meets a str that has already
                   // been used once. Whatever is kept from that call must not make the search
                   // accept the broken ending, even though "b" comes before it.
                   TRY(builtin_len(s));
                   return on("b", "search", {s});
               },
               Err(ErrorKind::Other, "re.error: UTF-8 error: 1 byte missing at end")}),
    case_name);

}  // namespace
}  // namespace tal::py::test
