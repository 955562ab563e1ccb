// Python's regular expressions on PCRE2: translation, positions in characters, match data, findall,
// split, sub and templates, the per-thread cache, and a table of CPython 3.11 answers.
#include "tal/pyre.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using tal::ErrorKind;
using tal::PyError;
using namespace tal::pyre;

// ---------------------------------------------------------------------------------------------
// Results as text: the JSON that Python's json.dumps(..., ensure_ascii=False, separators=(',', ':'))
// writes, so that rows frozen from CPython compare as plain strings. An error is "!Kind: message".

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string json_optional(const std::optional<std::string>& text) { return text ? json_string(*text) : "null"; }

template <typename T, typename F>
std::string json_list(const std::vector<T>& items, F item_text) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + item_text(items[i]);
    return out + "]";
}

std::string error_text(const PyError& error) {
    return "!" + std::string(tal::error_kind_name(error.kind)) + ": " + error.message;
}

// A match as [start, end, text] per group in characters, null for a group that did not take part.
std::string match_json(const std::optional<MatchData>& m, std::string_view s) {
    if (!m) return "null";
    std::string out = "[";
    for (std::size_t g = 0; g < m->groups.size(); ++g) {
        if (g) out += ",";
        CharSpan span = match_span(*m, s, GroupKey{static_cast<int64_t>(g)}).value();
        if (span.start < 0) {
            out += "null";
            continue;
        }
        out += "[" + std::to_string(span.start) + "," + std::to_string(span.end) + "," +
               json_optional(match_group_value(*m, s, GroupKey{static_cast<int64_t>(g)}).value()) + "]";
    }
    return out + "]";
}

enum class Op { Search, Match, Fullmatch, Findall, Split, Sub };

struct Case {
    const char* name;
    Op op;
    const char* pattern;
    const char* text;
    int64_t a;                 // pos, maxsplit or count
    std::optional<int64_t> b;  // endpos
    const char* repl;
    const char* expected;
};

std::string run_case(const Case& c) {
    auto pattern = compile_pattern(c.pattern);
    if (!pattern) return error_text(pattern.error());
    std::string_view s = c.text;
    switch (c.op) {
    case Op::Search:
    case Op::Match:
    case Op::Fullmatch: {
        MatchMode mode = c.op == Op::Search  ? MatchMode::Search
                         : c.op == Op::Match ? MatchMode::Match
                                             : MatchMode::Fullmatch;
        auto m = regex_match(*pattern, mode, s, c.a, c.b);
        return m ? match_json(*m, s) : error_text(m.error());
    }
    case Op::Findall: {
        auto items = re_findall(*pattern, s, c.a, c.b);
        if (!items) return error_text(items.error());
        bool tuples = (*pattern)->group_count() >= 2;
        return json_list(*items, [&](const std::vector<std::string>& item) {
            return tuples ? json_list(item, json_string) : json_string(item.at(0));
        });
    }
    case Op::Split: {
        auto pieces = re_split(*pattern, s, c.a);
        return pieces ? json_list(*pieces, json_optional) : error_text(pieces.error());
    }
    case Op::Sub: {
        auto out = re_sub(*pattern, SubRepl{std::string_view(c.repl)}, s, c.a);
        return out ? json_string(*out) : error_text(out.error());
    }
    }
    return "?";
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// ---------------------------------------------------------------------------------------------
// Translation of Python pattern text.

struct TranslateCase {
    const char* name;
    const char* python;
    const char* pcre;
};

class Translate : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(Translate, GivesEngineText) {
    const auto& c = GetParam();
    auto out = translate_pattern(c.python);
    ASSERT_TRUE(out.has_value()) << out.error().message;
    EXPECT_EQ(*out, c.pcre);
}

INSTANTIATE_TEST_SUITE_P(
    Pyre, Translate,
    ::testing::Values(
        TranslateCase{"plain", "abc", "abc"}, TranslateCase{"count", "a{2}", "a{2}"},
        TranslateCase{"count_open", "a{2,}", "a{2,}"}, TranslateCase{"count_range", "a{2,5}", "a{2,5}"},
        TranslateCase{"count_upto", "a{,5}", "a{0,5}"}, TranslateCase{"brace_unclosed", "a{", "a\\{"},
        TranslateCase{"brace_empty", "a{}", "a\\{\\}"}, TranslateCase{"brace_comma_only", "a{,}", "a\\{,\\}"},
        TranslateCase{"brace_letter", "a{x}", "a\\{x\\}"}, TranslateCase{"brace_blank", "a{1, 2}", "a\\{1, 2\\}"},
        TranslateCase{"brace_two_commas", "a{1,2,3}", "a\\{1,2,3\\}"},
        TranslateCase{"brace_then_count", "a{b{2}", "a\\{b{2}"}, TranslateCase{"lone_close_brace", "a}", "a\\}"},
        TranslateCase{"dollar", "a$", "a(?:\\z|(?=\\n\\z))"}, TranslateCase{"z_upper", "a\\Z", "a\\z"},
        TranslateCase{"escapes_unchanged", "\\d\\w\\s\\b\\A\\$\\{", "\\d\\w\\s\\b\\A\\$\\{"},
        TranslateCase{"class_leading_bracket", "[]a]", "[\\]a]"},
        TranslateCase{"class_negated_leading_bracket", "[^]a]", "[^\\]a]"},
        TranslateCase{"class_open_bracket", "[[]", "[\\[]"},
        TranslateCase{"class_keeps_dollar_and_braces", "[${}]", "[${}]"},
        TranslateCase{"class_escapes_unchanged", "[\\]\\Z]$", "[\\]\\Z](?:\\z|(?=\\n\\z))"},
        TranslateCase{"class_caret_later", "[a^]", "[a^]"}, TranslateCase{"close_bracket_outside", "a]", "a]"},
        TranslateCase{"named_groups_unchanged", "(?P<x>a)(?P=x)", "(?P<x>a)(?P=x)"},
        TranslateCase{"inline_flags_unchanged", "(?i)(?s:a)", "(?i)(?s:a)"},
        TranslateCase{"multibyte_after_backslash", "\\é{2}", "\\é{2}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PyreTranslate, TrailingBackslashIsRefused) {
    for (const char* text : {"\\", "a\\", "[a\\", "a\\\\\\"}) {
        auto out = translate_pattern(text);
        ASSERT_FALSE(out.has_value()) << text;
        EXPECT_EQ(out.error(), (PyError{ErrorKind::Other, "re.error: bad escape (end of pattern)"})) << text;
    }
    EXPECT_EQ(translate_pattern("a\\\\").value(), "a\\\\");
}

// ---------------------------------------------------------------------------------------------
// The runtime's own rules, each row written from the rule it checks.

class Behaviour : public ::testing::TestWithParam<Case> {};

TEST_P(Behaviour, GivesTheRuntimeResult) { EXPECT_EQ(run_case(GetParam()), GetParam().expected); }

constexpr auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Pyre, Behaviour,
    ::testing::Values(
        // Positions count characters and spans come back in characters.
        Case{"match_pos", Op::Match, "b", "ab", 1, none, "", R"([[1,2,"b"]])"},
        Case{"fullmatch_pos_endpos", Op::Fullmatch, "b", "abc", 1, 2, "", R"([[1,2,"b"]])"},
        Case{"match_at_pos_only", Op::Match, "a", "ba", 1, none, "", R"([[1,2,"a"]])"},
        Case{"endpos_hides_text", Op::Search, "c", "abc", 0, 2, "", "null"},
        Case{"pos_after_endpos", Op::Search, "a", "abc", 5, 2, "", "null"},
        Case{"span_in_characters", Op::Search, "a", "éa", 0, none, "", R"([[1,2,"a"]])"},
        Case{"pos_in_characters", Op::Search, "b", "ébéb", 2, none, "", R"([[3,4,"b"]])"},
        Case{"empty_match_at_pos_past_end", Op::Search, "", "ab", 9, none, "", R"([[2,2,""]])"},
        // findall: the whole text skips an empty match right after a match; a range keeps it.
        Case{"findall_whole_text", Op::Findall, "x*", "axb", 0, none, "", R"(["","x",""])"},
        Case{"findall_from_pos", Op::Findall, "x*", "axb", 1, none, "", R"(["x","",""])"},
        Case{"findall_unset_group", Op::Findall, "a(b)?", "a ab", 0, none, "", R"(["","b"])"},
        Case{"findall_tuples", Op::Findall, "(a)(b)", "abab", 0, none, "", R"([["a","b"],["a","b"]])"},
        Case{"findall_whole_matches", Op::Findall, "ab", "abab", 0, none, "", R"(["ab","ab"])"},
        Case{"findall_anchor_before_pos", Op::Findall, "^a", "aa", 1, none, "", "[]"},
        Case{"findall_endpos", Op::Findall, "b", "ab", 0, 1, "", "[]"},
        Case{"findall_pos_past_end", Op::Findall, "", "ab", 7, none, "", R"([""])"},
        Case{"findall_endpos_raised_to_pos", Op::Findall, "", "ab", 2, 1, "", R"([""])"},
        // split and sub walk the same successive matches.
        Case{"split_maxsplit", Op::Split, ",", "a,b,c", 1, none, "", R"(["a","b,c"])"},
        Case{"split_groups", Op::Split, "(,)", "a,b", 0, none, "", R"(["a",",","b"])"},
        Case{"split_unset_group", Op::Split, "(,)|(;)", "a;b", 0, none, "", R"(["a",null,";","b"])"},
        Case{"split_negative_is_no_limit", Op::Split, ",", "a,b,c", -1, none, "", R"(["a","b","c"])"},
        Case{"split_empty_matches", Op::Split, "x*", "axb", 0, none, "", R"(["","a","b",""])"},
        Case{"sub_group_twice", Op::Sub, "(a)", "xay", 0, none, R"(\1\1)", R"("xaay")"},
        Case{"sub_whole_match", Op::Sub, "a", "aa", 0, none, R"(\g<0>!)", R"("a!a!")"},
        Case{"sub_named", Op::Sub, "(?P<x>a)", "a", 0, none, R"(\g<x>)", R"("a")"},
        Case{"sub_count", Op::Sub, "a", "aaa", 2, none, "b", R"("bba")"},
        Case{"sub_negative_count_is_all", Op::Sub, "a", "aaa", -1, none, "b", R"("bbb")"},
        Case{"sub_empty_after_match", Op::Sub, "x*", "abxd", 0, none, "-", R"("-a-b-d-")"},
        // Templates.
        Case{"template_zero_is_whole_match", Op::Sub, "a", "ab", 0, none, R"(<\0>)", R"("<a>b")"},
        Case{"template_two_digits", Op::Sub, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", 0, none, R"(\10\1)",
             R"("ja")"},
        Case{"template_at_most_two_digits", Op::Sub, "(a)", "a", 0, none, R"(\012)", R"("a2")"},
        Case{"template_control_escapes", Op::Sub, "a", "a", 0, none, R"(\a\f\n\r\t\v)", R"("\u0007\f\n\r\t\u000b")"},
        Case{"template_backslash", Op::Sub, "a", "a", 0, none, R"(\\)", R"("\\")"},
        Case{"template_trailing_backslash", Op::Sub, "a", "a", 0, none, "x\\", R"("x\\")"},
        Case{"template_other_escapes_kept", Op::Sub, "a", "a", 0, none, R"(\&\é)", R"("\\&\\é")"},
        Case{"template_unset_group_empty", Op::Sub, "(a)|b", "ab", 0, none, R"([\1])", R"("[a][]")"},
        Case{"template_g_numbers", Op::Sub, "(a)", "a", 0, none, R"(\g<1>\g<+1>\g<01>)", R"("aaa")"},
        Case{"template_g_large_number", Op::Sub, "(a)", "a", 0, none, R"(\g<100>)",
             "!Other: re.error: invalid group reference 100"},
        Case{"template_g_bracket_unchecked", Op::Sub, "(a)", "a", 0, none, R"(\g(1>)", R"("a")"},
        Case{"template_g_multibyte_bracket", Op::Sub, "(?P<x>a)", "a", 0, none, R"(\géx>)", R"("a")"},
        Case{"template_g_plus_is_name", Op::Sub, "a", "a", 0, none, R"(\g<+>)",
             "!Other: re.error: unknown group name '+'"},
        Case{"template_g_minus_is_name", Op::Sub, "a", "a", 0, none, R"(\g<->)",
             "!Other: re.error: unknown group name '-'"},
        Case{"template_g_empty_is_name", Op::Sub, "a", "a", 0, none, R"(\g<>)",
             "!Other: re.error: unknown group name ''"},
        Case{"template_g_beyond_64_bits_is_name", Op::Sub, "a", "a", 0, none, R"(\g<99999999999999999999>)",
             "!Other: re.error: unknown group name '99999999999999999999'"},
        Case{"template_g_negative_is_name", Op::Sub, "(a)", "a", 0, none, R"(\g<-1>)",
             "!Other: re.error: unknown group name '-1'"},
        Case{"template_g_without_close", Op::Sub, "a", "a", 0, none, R"(\g<1)", "!Other: re.error: missing >"},
        Case{"template_g_close_too_early", Op::Sub, "a", "a", 0, none, R"(\g>)", "!Other: re.error: missing <"},
        Case{"template_bad_escape", Op::Sub, "a", "abc", 0, none, R"(\q)", "!Other: re.error: bad escape \\q"},
        Case{"template_b_is_bad_escape", Op::Sub, "a", "abc", 0, none, R"(\b)", "!Other: re.error: bad escape \\b"},
        Case{"template_unknown_name", Op::Sub, "a", "abc", 0, none, R"(\g<y>)",
             "!Other: re.error: unknown group name 'y'"},
        Case{"template_group_beyond_count", Op::Sub, "(a)", "abc", 0, none, R"(\2)",
             "!Other: re.error: invalid group reference 2"},
        Case{"template_error_after_good_text", Op::Sub, "a", "aa", 0, none, R"(ok\q)",
             "!Other: re.error: bad escape \\q"},
        Case{"template_unread_without_match", Op::Sub, "z", "abc", 0, none, R"(\q)", R"("abc")"},
        // Translation at work.
        Case{"dollar_ignores_multiline", Op::Search, "(?m)^b$", "a\nb\nc", 0, none, "", "null"},
        Case{"z_upper_is_end_only", Op::Search, "abc\\Z", "abc\n", 0, none, "", "null"},
        Case{"dollar_before_final_newline", Op::Search, "abc$", "abc\n", 0, none, "", R"([[0,3,"abc"]])"},
        // Compile and run failures are values.
        Case{"pattern_trailing_backslash", Op::Search, "a\\", "a", 0, none, "",
             "!Other: re.error: bad escape (end of pattern)"},
        Case{"pattern_unbalanced", Op::Search, "(a", "a", 0, none, "", "!Other: re.error: missing closing parenthesis"},
        Case{"pattern_backslash_c_refused", Op::Search, "\\C", "a", 0, none, "",
             "!Other: re.error: using \\C is disabled by the application"},
        Case{"invalid_utf8_text", Op::Search, "a", "a\xff", 0, none, "",
             "!Other: re.error: UTF-8 error: illegal byte (0xfe or 0xff)"},
        Case{"invalid_utf8_in_findall", Op::Findall, "a", "\xc3", 0, none, "",
             "!Other: re.error: UTF-8 error: 1 byte missing at end"}),
    case_name);

TEST(PyreRun, BacktrackingLimitIsAnError) {
    auto pattern = compile_pattern("(a+)+$").value();
    std::string text(40, 'a');
    text += 'b';
    auto m = regex_match(pattern, MatchMode::Search, text, 0, std::nullopt);
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), (PyError{ErrorKind::Other, "re.error: match limit exceeded"}));
    auto all = collect_matches(pattern, text);
    ASSERT_FALSE(all.has_value());
    EXPECT_EQ(all.error(), (PyError{ErrorKind::Other, "re.error: match limit exceeded"}));
}

// ---------------------------------------------------------------------------------------------
// Match data.

TEST(PyreMatch, GroupsByNameAndIndex) {
    std::string_view s = "éa1 b";
    auto pattern = compile_pattern(R"((?P<word>\w)(?P<digit>\d)?(x)?)").value();
    auto m = regex_match(pattern, MatchMode::Search, s, 1, std::nullopt).value();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(pattern->group_count(), 3u);
    EXPECT_EQ(pattern->named_groups(), (std::vector<NamedGroup>{{"word", 1}, {"digit", 2}}));
    EXPECT_EQ(match_group_value(*m, s, GroupKey{"word"}).value(), "a");
    EXPECT_EQ(match_group_value(*m, s, GroupKey{int64_t{0}}).value(), "a1");
    EXPECT_EQ(match_group_value(*m, s, GroupKey{int64_t{3}}).value(), std::nullopt);
    EXPECT_EQ(match_span(*m, s, GroupKey{"digit"}).value(), (CharSpan{2, 3}));
    EXPECT_EQ(match_span(*m, s, GroupKey{int64_t{3}}).value(), (CharSpan{-1, -1}));
    EXPECT_EQ(match_groups(*m, s), (std::vector<std::optional<std::string>>{"a", "1", std::nullopt}));
    using Entry = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(match_groupdict(*m, s), (std::vector<Entry>{{"word", "a"}, {"digit", "1"}}));
    EXPECT_EQ(group_text(*m, s, 3), "");
}

TEST(PyreMatch, NamedGroupsListedByIndex) {
    auto pattern = compile_pattern("(?P<zeta>a)(b)(?P<alpha>c)").value();
    EXPECT_EQ(pattern->named_groups(), (std::vector<NamedGroup>{{"zeta", 1}, {"alpha", 3}}));
}

struct KeyCase {
    const char* name;
    GroupKey key;
    const char* carried;
};

class MatchKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MatchKey, UnknownKeyIsIndexError) {
    std::string_view s = "ab";
    auto pattern = compile_pattern("(?P<x>a)(b)").value();
    auto m = regex_match(pattern, MatchMode::Match, s, 0, std::nullopt).value();
    PyError expected{ErrorKind::Index, GetParam().carried};
    EXPECT_EQ(match_group_value(*m, s, GetParam().key).error(), expected);
    EXPECT_EQ(match_span(*m, s, GetParam().key).error(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pyre, MatchKey,
                         ::testing::Values(KeyCase{"beyond_count", GroupKey{int64_t{3}}, "3"},
                                           KeyCase{"negative", GroupKey{int64_t{-1}}, "-1"},
                                           KeyCase{"unknown_name", GroupKey{"y"}, "-1"},
                                           KeyCase{"name_of_a_number", GroupKey{"1"}, "-1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PyreMatch, MatchKeepsSpansAcrossEndpos) {
    // The span of a match found under endpos still indexes the whole searched text.
    std::string_view s = "xéyé";
    auto m = regex_match(compile_pattern("é").value(), MatchMode::Search, s, 2, 4).value();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(*m->groups[0], (ByteSpan{4, 6}));
    EXPECT_EQ(match_span(*m, s, GroupKey{int64_t{0}}).value(), (CharSpan{3, 4}));
}

TEST(PyreMatch, CharRangeToBytes) {
    std::string_view s = "aéb";
    EXPECT_EQ(char_range_to_bytes(s, -4, std::nullopt), (ByteSpan{0, 4}));
    EXPECT_EQ(char_range_to_bytes(s, 2, 99), (ByteSpan{3, 4}));
    EXPECT_EQ(char_range_to_bytes(s, 9, 1), (ByteSpan{4, 1}));
    EXPECT_EQ(byte_to_char(s, 3), 2);
    EXPECT_EQ(byte_to_char(s, 99), 3);
}

// ---------------------------------------------------------------------------------------------
// sub with a function or with a replacement of another kind.

TEST(PyreSub, FunctionGetsEachMatch) {
    std::string_view s = "xaya";
    ReplaceFunction wrap = [&](const MatchData& m) -> tal::Result<std::string> {
        CharSpan span = match_span(m, s, GroupKey{int64_t{1}}).value();
        return "<" + group_text(m, s, 1) + std::to_string(span.start) + ">";
    };
    EXPECT_EQ(re_sub(compile_pattern("(a)").value(), SubRepl{wrap}, s, 0).value(), "x<a1>y<a3>");
}

TEST(PyreSub, FunctionErrorIsTheResult) {
    int calls = 0;
    ReplaceFunction fail = [&](const MatchData&) -> tal::Result<std::string> {
        ++calls;
        return PyError{ErrorKind::Value, "no"};
    };
    auto out = re_sub(compile_pattern("a").value(), SubRepl{fail}, "aaa", 0);
    EXPECT_EQ(out.error(), (PyError{ErrorKind::Value, "no"}));
    EXPECT_EQ(calls, 1);
}

TEST(PyreSub, ReplacementOfAnotherKindIsRefusedAtTheFirstMatch) {
    EXPECT_EQ(re_sub(compile_pattern("z").value(), SubRepl{InvalidRepl{}}, "abc", 0).value(), "abc");
    EXPECT_EQ(re_sub(compile_pattern("a").value(), SubRepl{InvalidRepl{}}, "abc", 0).error(),
              (PyError{ErrorKind::Type, "repl must be a str or a function"}));
}

TEST(PyreSub, ExpandTemplateAgainstOneMatch) {
    std::string_view s = "k=v";
    auto pattern = compile_pattern("(?P<key>\\w)=(?P<value>\\w)").value();
    auto m = regex_match(pattern, MatchMode::Match, s, 0, std::nullopt).value();
    EXPECT_EQ(expand_template(*m, s, R"(\g<value>:\g<key>\g<2>)").value(), "v:kv");
}

// ---------------------------------------------------------------------------------------------
// The per-thread cache.

TEST(PyreCache, SameTextSameObjectOnOneThread) {
    auto first = compile_pattern("(ca)+che").value();
    auto second = compile_pattern("(ca)+che").value();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->text(), "(ca)+che");
    EXPECT_NE(compile_pattern("(ca)+ch").value().get(), first.get());
}

TEST(PyreCache, EachThreadHasItsOwn) {
    auto here = compile_pattern("thread[s]?").value();
    const CompiledPattern* there = nullptr;
    std::thread other([&] { there = compile_pattern("thread[s]?").value().get(); });
    other.join();
    EXPECT_NE(there, nullptr);
    EXPECT_NE(there, here.get());
}

TEST(PyreCache, FailedCompileKeepsFailing) {
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(compile_pattern("[z-a]").error(),
                  (PyError{ErrorKind::Other, "re.error: range out of order in character class"}));
}

// ---------------------------------------------------------------------------------------------
// CPython 3.11 (Debian 12's /usr/bin/python3), frozen. `python` is what CPython answers; `ours`,
// when set, is the intended answer of this runtime and `why` says which rule makes the difference.
// An error row frozen as "!Other: re.error: " accepts any message after that prefix: the engine's
// texts differ from CPython's by design, and the runtime's own texts are pinned in the table above.

struct DiffCase {
    Case c;
    const char* ours;
    const char* why;
};

class Cpython : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Cpython, AgreesOrDiffersAsIntended) {
    const DiffCase& d = GetParam();
    std::string got = run_case(d.c);
    std::string want = d.ours ? d.ours : d.c.expected;
    std::string_view prefix = "!Other: re.error: ";
    if (want == prefix) EXPECT_EQ(got.substr(0, prefix.size()), prefix) << got;
    else EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Pyre, Cpython,
    ::testing::Values(
        DiffCase{
            {"count_repeats", Op::Search, "a{2}", "caaab", 0, std::nullopt, "", "[[1,3,\"aa\"]]"}, nullptr, nullptr},
        DiffCase{{"count_open_ended", Op::Search, "a{2,}", "caaaab", 0, std::nullopt, "", "[[1,5,\"aaaa\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"count_lazy", Op::Search, "a{1,3}?", "aaa", 0, std::nullopt, "", "[[0,1,\"a\"]]"}, nullptr, nullptr},
        DiffCase{{"brace_unclosed_literal", Op::Search, "a{", "xa{", 0, std::nullopt, "", "[[1,3,\"a{\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"brace_empty_literal", Op::Search, "a{}", "xa{}", 0, std::nullopt, "", "[[1,4,\"a{}\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"brace_comma_only_literal", Op::Search, "a{,}", "a{,}", 0, std::nullopt, "", "[[0,1,\"a\"]]"},
                 "[[0,4,\"a{,}\"]]",
                 "a repetition count needs at least one digit, so {,} is literal"},
        DiffCase{{"brace_letter_literal", Op::Search, "a{x}", "a{x}", 0, std::nullopt, "", "[[0,4,\"a{x}\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"brace_blank_literal", Op::Search, "a{1, 2}", "a{1, 2}", 0, std::nullopt, "", "[[0,7,\"a{1, 2}\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"brace_sign_literal", Op::Search, "a{+1}", "a{+1}", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{
            {"lone_close_brace", Op::Search, "a}", "xa}", 0, std::nullopt, "", "[[1,3,\"a}\"]]"}, nullptr, nullptr},
        DiffCase{
            {"upto_count_zero", Op::Fullmatch, "a{,2}", "", 0, std::nullopt, "", "[[0,0,\"\"]]"}, nullptr, nullptr},
        DiffCase{
            {"upto_count_two", Op::Fullmatch, "a{,2}", "aa", 0, std::nullopt, "", "[[0,2,\"aa\"]]"}, nullptr, nullptr},
        DiffCase{{"upto_count_three", Op::Fullmatch, "a{,2}", "aaa", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"class_leading_bracket", Op::Fullmatch, "[]a]+", "]a]", 0, std::nullopt, "", "[[0,3,\"]a]\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"class_negated_leading_bracket", Op::Fullmatch, "[^]a]+", "bc", 0, std::nullopt, "", "[[0,2,\"bc\"]]"},
            nullptr,
            nullptr},
        DiffCase{{"class_negated_refuses", Op::Search, "[^]a]", "]a", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{
            {"class_open_bracket", Op::Search, "[[]", "x[y", 0, std::nullopt, "", "[[1,2,\"[\"]]"}, nullptr, nullptr},
        DiffCase{{"class_posix_like_is_literal", Op::Fullmatch, "[[:a]]", ":]", 0, std::nullopt, "", "[[0,2,\":]\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"class_escaped_close", Op::Fullmatch, "[\\]x]+", "]x", 0, std::nullopt, "", "[[0,2,\"]x\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"class_dollar", Op::Search, "[$]", "a$", 0, std::nullopt, "", "[[1,2,\"$\"]]"}, nullptr, nullptr},
        DiffCase{
            {"class_brace", Op::Fullmatch, "[{}]+", "{}", 0, std::nullopt, "", "[[0,2,\"{}\"]]"}, nullptr, nullptr},
        DiffCase{{"dollar_end", Op::Search, "abc$", "abc", 0, std::nullopt, "", "[[0,3,\"abc\"]]"}, nullptr, nullptr},
        DiffCase{{"dollar_final_newline", Op::Search, "abc$", "abc\n", 0, std::nullopt, "", "[[0,3,\"abc\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"dollar_not_inner_newline", Op::Search, "abc$", "abc\nx", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"dollar_two_newlines", Op::Search, "a$", "a\n\n", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"dollar_alone", Op::Search, "$", "ab\n", 0, std::nullopt, "", "[[2,2,\"\"]]"}, nullptr, nullptr},
        DiffCase{{"dollar_findall", Op::Findall, "$", "a\n", 0, std::nullopt, "", "[\"\",\"\"]"}, nullptr, nullptr},
        DiffCase{{"dollar_multiline", Op::Search, "(?m)^b$", "a\nb\nc", 0, std::nullopt, "", "[[2,3,\"b\"]]"},
                 "null",
                 "$ is the end of the text or a final newline whatever the inline flags"},
        DiffCase{{"caret_multiline_findall", Op::Findall, "(?m)^", "a\nb\n", 0, std::nullopt, "", "[\"\",\"\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"z_upper_end", Op::Search, "abc\\Z", "abc", 0, std::nullopt, "", "[[0,3,\"abc\"]]"}, nullptr, nullptr},
        DiffCase{{"z_upper_not_before_newline", Op::Search, "abc\\Z", "abc\n", 0, std::nullopt, "", "null"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"ignorecase", Op::Search, "(?i)ABC", "xabc", 0, std::nullopt, "", "[[1,4,\"abc\"]]"}, nullptr, nullptr},
        DiffCase{
            {"ignorecase_unicode", Op::Search, "(?i)É", "é", 0, std::nullopt, "", "[[0,1,\"é\"]]"}, nullptr, nullptr},
        DiffCase{{"dot_not_newline", Op::Search, "a.b", "a\nb", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"dotall", Op::Search, "(?s)a.b", "a\nb", 0, std::nullopt, "", "[[0,3,\"a\\nb\"]]"}, nullptr, nullptr},
        DiffCase{{"dot_carriage_return", Op::Search, "a.b", "a\rb", 0, std::nullopt, "", "[[0,3,\"a\\rb\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"digits_unicode", Op::Search, "\\d+", "x١٢٣y", 0, std::nullopt, "", "[[1,4,\"١٢٣\"]]"}, nullptr, nullptr},
        DiffCase{{"word_unicode", Op::Findall, "\\w+", "héllo wörld_1", 0, std::nullopt, "", "[\"héllo\",\"wörld_1\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"space_unicode", Op::Findall, "\\s", "a\302\240b\342\200\203c\td\034e\302\205f", 0, std::nullopt, "",
                  "[\"\302\240\",\"\342\200\203\",\"\\t\",\"\\u001c\",\"\302\205\"]"},
                 "[\"\302\240\",\"\342\200\203\",\"\\t\",\"\302\205\"]",
                 "\\s is the engine's white space, which leaves out U+001C to U+001F"},
        DiffCase{
            {"nonspace", Op::Findall, "\\S+", "a\302\240b", 0, std::nullopt, "", "[\"a\",\"b\"]"}, nullptr, nullptr},
        DiffCase{{"word_boundary_unicode", Op::Findall, "\\b\\w", "é ü", 0, std::nullopt, "", "[\"é\",\"ü\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"named_group_backref", Op::Search, "(?P<x>a)(?P=x)", "xaa", 0, std::nullopt, "",
                  "[[1,3,\"aa\"],[1,2,\"a\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"alternative_unset_group", Op::Search, "(a)|(b)", "b", 0, std::nullopt, "",
                  "[[0,1,\"b\"],null,[0,1,\"b\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"lookbehind", Op::Search, "(?<=a)b", "ab", 0, std::nullopt, "", "[[1,2,\"b\"]]"}, nullptr, nullptr},
        DiffCase{{"negative_lookbehind", Op::Search, "(?<!a)b", "ab cb", 0, std::nullopt, "", "[[4,5,\"b\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"lookahead", Op::Search, "a(?=b)", "acab", 0, std::nullopt, "", "[[2,3,\"a\"]]"}, nullptr, nullptr},
        DiffCase{{"numbered_backref", Op::Search, "(a)\\1", "xaa", 0, std::nullopt, "", "[[1,3,\"aa\"],[1,2,\"a\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"nested_groups", Op::Search, "((a)(b)?)+", "aab", 0, std::nullopt, "",
                  "[[0,3,\"aab\"],[1,3,\"ab\"],[1,2,\"a\"],[2,3,\"b\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"atomic_group", Op::Search, "(?>a+)b", "aaab", 0, std::nullopt, "", "[[0,4,\"aaab\"]]"}, nullptr, nullptr},
        DiffCase{{"possessive", Op::Search, "a++a", "aaa", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"conditional", Op::Search, "(a)?(?(1)b|c)", "c", 0, std::nullopt, "", "[[0,1,\"c\"],null]"},
                 nullptr,
                 nullptr},
        DiffCase{{"alternation_first_wins", Op::Search, "a|ab", "ab", 0, std::nullopt, "", "[[0,1,\"a\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"fullmatch_backtracks_alternation", Op::Fullmatch, "a|ab", "ab", 0, std::nullopt, "", "[[0,2,\"ab\"]]"},
            nullptr,
            nullptr},
        DiffCase{{"fullmatch_empty", Op::Fullmatch, "a*", "", 0, std::nullopt, "", "[[0,0,\"\"]]"}, nullptr, nullptr},
        DiffCase{{"match_empty_text", Op::Match, "", "", 0, std::nullopt, "", "[[0,0,\"\"]]"}, nullptr, nullptr},
        DiffCase{{"match_not_at_start", Op::Match, "b", "ab", 0, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"match_pos", Op::Match, "b", "ab", 1, std::nullopt, "", "[[1,2,\"b\"]]"}, nullptr, nullptr},
        DiffCase{{"fullmatch_pos_endpos", Op::Fullmatch, "b", "abc", 1, 2, "", "[[1,2,\"b\"]]"}, nullptr, nullptr},
        DiffCase{
            {"fullmatch_pos_refuses_longer", Op::Fullmatch, "b", "abc", 1, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"match_pos_second", Op::Match, "a", "ba", 1, std::nullopt, "", "[[1,2,\"a\"]]"}, nullptr, nullptr},
        DiffCase{{"match_pos_refuses_later", Op::Match, "a", "bba", 1, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"search_endpos_cuts", Op::Search, "c", "abc", 0, 2, "", "null"}, nullptr, nullptr},
        DiffCase{{"search_pos_after_endpos", Op::Search, "a", "abc", 5, 2, "", "null"}, nullptr, nullptr},
        DiffCase{
            {"search_chars_not_bytes", Op::Search, "a", "éa", 0, std::nullopt, "", "[[1,2,\"a\"]]"}, nullptr, nullptr},
        DiffCase{
            {"search_pos_in_chars", Op::Search, ".", "éèa", 1, std::nullopt, "", "[[1,2,\"è\"]]"}, nullptr, nullptr},
        DiffCase{{"search_endpos_in_chars", Op::Search, ".$", "éèa", 0, 2, "", "[[1,2,\"è\"]]"}, nullptr, nullptr},
        DiffCase{{"caret_sees_text_before_pos", Op::Search, "^b", "ab", 1, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{
            {"boundary_sees_text_before_pos", Op::Match, "\\bb", "ab", 1, std::nullopt, "", "null"}, nullptr, nullptr},
        DiffCase{{"lookbehind_sees_text_before_pos", Op::Match, "(?<=a)b", "ab", 1, std::nullopt, "", "[[1,2,\"b\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"dollar_at_endpos", Op::Search, "b$", "abc", 0, 2, "", "[[1,2,\"b\"]]"}, nullptr, nullptr},
        DiffCase{{"z_at_endpos", Op::Search, "b\\Z", "abc", 0, 2, "", "[[1,2,\"b\"]]"}, nullptr, nullptr},
        DiffCase{{"lookahead_stops_at_endpos", Op::Search, "a(?=c)", "ac", 0, 1, "", "null"}, nullptr, nullptr},
        DiffCase{
            {"negative_pos_is_zero", Op::Match, "a", "ab", -3, std::nullopt, "", "[[0,1,\"a\"]]"}, nullptr, nullptr},
        DiffCase{{"endpos_beyond_text", Op::Fullmatch, "ab", "ab", 0, 99, "", "[[0,2,\"ab\"]]"}, nullptr, nullptr},
        DiffCase{{"negative_endpos", Op::Search, "", "ab", 0, -1, "", "[[0,0,\"\"]]"}, nullptr, nullptr},
        DiffCase{{"fullmatch_tail_chars", Op::Fullmatch, "b.", "ébé", 1, std::nullopt, "", "[[1,3,\"bé\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"fullmatch_tail_with_pos_and_endpos", Op::Fullmatch, ".*", "abcd", 1, 3, "", "[[1,3,\"bc\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"search_run_of_accents", Op::Search, "é+", "aééb", 0, std::nullopt, "", "[[1,3,\"éé\"]]"},
                 nullptr,
                 nullptr},
        DiffCase{{"findall_empty_after_match", Op::Findall, "x*", "axb", 0, std::nullopt, "", "[\"\",\"x\",\"\",\"\"]"},
                 "[\"\",\"x\",\"\"]",
                 "an empty match touching the end of the previous match is skipped (the rule before Python 3.7)"},
        DiffCase{
            {"findall_pos_keeps_adjacent_empty", Op::Findall, "x*", "axb", 1, std::nullopt, "", "[\"x\",\"\",\"\"]"},
            nullptr,
            nullptr},
        DiffCase{
            {"findall_whole_range_given", Op::Findall, "x*", "axb", 0, 3, "", "[\"\",\"x\",\"\",\"\"]"},
            "[\"\",\"x\",\"\"]",
            "an empty match touching the end of the previous match is skipped (the rule before Python 3.7), also when pos and endpos cover the whole text"},
        DiffCase{{"findall_endpos_loop", Op::Findall, "x*", "axb", 0, 2, "", "[\"\",\"x\",\"\"]"}, nullptr, nullptr},
        DiffCase{{"findall_unset_group_is_empty", Op::Findall, "a(b)?", "a ab", 0, std::nullopt, "", "[\"\",\"b\"]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"findall_two_groups", Op::Findall, "(a)(b)", "abab", 0, std::nullopt, "", "[[\"a\",\"b\"],[\"a\",\"b\"]]"},
            nullptr,
            nullptr},
        DiffCase{
            {"findall_no_group", Op::Findall, "ab", "abab", 0, std::nullopt, "", "[\"ab\",\"ab\"]"}, nullptr, nullptr},
        DiffCase{{"findall_caret_before_pos", Op::Findall, "^a", "aa", 1, std::nullopt, "", "[]"}, nullptr, nullptr},
        DiffCase{{"findall_endpos_cuts", Op::Findall, "b", "ab", 0, 1, "", "[]"}, nullptr, nullptr},
        DiffCase{{"findall_pos_beyond_text", Op::Findall, "a", "aaa", 5, std::nullopt, "", "[]"}, nullptr, nullptr},
        DiffCase{{"findall_empty_pattern_pos_beyond", Op::Findall, "", "abc", 5, std::nullopt, "", "[\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"findall_endpos_below_pos", Op::Findall, "a", "aaa", 2, 1, "", "[]"}, nullptr, nullptr},
        DiffCase{{"findall_empty_endpos_below_pos", Op::Findall, "", "ab", 2, 1, "", "[]"},
                 "[\"\"]",
                 "an endpos below pos is raised to pos, and the empty text there matches"},
        DiffCase{{"findall_pos_chars", Op::Findall, "\\w+", "héllo wörld", 2, std::nullopt, "", "[\"llo\",\"wörld\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"findall_pos_endpos_chars", Op::Findall, "é", "ééé", 1, 2, "", "[\"é\"]"}, nullptr, nullptr},
        DiffCase{{"findall_alternative_empty_group", Op::Findall, "(a)|b", "ab", 0, std::nullopt, "", "[\"a\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"findall_empty_alternative_first", Op::Findall, "|b", "ab", 0, std::nullopt, "", "[\"\",\"\",\"b\",\"\"]"},
            "[\"\",\"\",\"\"]",
            "an empty match touching the end of the previous match is skipped (the rule before Python 3.7); after an empty match the search moves one character on"},
        DiffCase{{"findall_empty_alternative_last", Op::Findall, "b|", "ab", 0, std::nullopt, "", "[\"\",\"b\",\"\"]"},
                 "[\"\",\"b\"]",
                 "an empty match touching the end of the previous match is skipped (the rule before Python 3.7)"},
        DiffCase{{"findall_boundaries", Op::Findall, "\\b", "ab cd", 0, std::nullopt, "", "[\"\",\"\",\"\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"findall_optional_then_empty", Op::Findall, "a|", "aab", 0, std::nullopt, "", "[\"a\",\"a\",\"\",\"\"]"},
            "[\"a\",\"a\",\"\"]",
            "an empty match touching the end of the previous match is skipped (the rule before Python 3.7)"},
        DiffCase{{"findall_lookbehind_empty", Op::Findall, "(?<=a)", "aaa", 0, std::nullopt, "", "[\"\",\"\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"findall_empty_text", Op::Findall, "x*", "", 0, std::nullopt, "", "[\"\"]"}, nullptr, nullptr},
        DiffCase{{"split_maxsplit", Op::Split, ",", "a,b,c", 1, std::nullopt, "", "[\"a\",\"b,c\"]"}, nullptr, nullptr},
        DiffCase{{"split_group_kept", Op::Split, "(,)", "a,b", 0, std::nullopt, "", "[\"a\",\",\",\"b\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"split_unset_group", Op::Split, "(,)|(;)", "a,b;c", 0, std::nullopt, "",
                  "[\"a\",\",\",null,\"b\",null,\";\",\"c\"]"},
                 nullptr,
                 nullptr},
        DiffCase{
            {"split_no_limit", Op::Split, ",", "a,b,c", 0, std::nullopt, "", "[\"a\",\"b\",\"c\"]"}, nullptr, nullptr},
        DiffCase{{"split_negative_maxsplit", Op::Split, ",", "a,b,c", -1, std::nullopt, "", "[\"a,b,c\"]"},
                 "[\"a\",\"b\",\"c\"]",
                 "a maxsplit of 0 or below puts no limit"},
        DiffCase{{"split_empty_matches", Op::Split, "x*", "axb", 0, std::nullopt, "", "[\"\",\"a\",\"\",\"b\",\"\"]"},
                 "[\"\",\"a\",\"b\",\"\"]",
                 "an empty match touching the end of the previous match is skipped (the rule before Python 3.7)"},
        DiffCase{{"split_empty_pattern", Op::Split, "", "abc", 0, std::nullopt, "", "[\"\",\"a\",\"b\",\"c\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"split_blanks", Op::Split, "\\s+", " a  b ", 0, std::nullopt, "", "[\"\",\"a\",\"b\",\"\"]"},
                 nullptr,
                 nullptr},
        DiffCase{{"split_empty_text", Op::Split, ",", "", 0, std::nullopt, "", "[\"\"]"}, nullptr, nullptr},
        DiffCase{
            {"split_unicode", Op::Split, "é", "aébéc", 0, std::nullopt, "", "[\"a\",\"b\",\"c\"]"}, nullptr, nullptr},
        DiffCase{
            {"split_maxsplit_beyond", Op::Split, ",", "a,b", 5, std::nullopt, "", "[\"a\",\"b\"]"}, nullptr, nullptr},
        DiffCase{{"sub_group_twice", Op::Sub, "(a)", "xay", 0, std::nullopt, "\\1\\1", "\"xaay\""}, nullptr, nullptr},
        DiffCase{{"sub_whole_match", Op::Sub, "a", "aa", 0, std::nullopt, "\\g<0>!", "\"a!a!\""}, nullptr, nullptr},
        DiffCase{{"sub_named", Op::Sub, "(?P<x>a)", "a", 0, std::nullopt, "\\g<x>", "\"a\""}, nullptr, nullptr},
        DiffCase{{"sub_count", Op::Sub, "a", "aaa", 2, std::nullopt, "b", "\"bba\""}, nullptr, nullptr},
        DiffCase{{"sub_negative_count", Op::Sub, "a", "aaa", -1, std::nullopt, "b", "\"aaa\""},
                 "\"bbb\"",
                 "a count of 0 or below replaces every match"},
        DiffCase{{"sub_empty_after_match", Op::Sub, "x*", "abxd", 0, std::nullopt, "-", "\"-a-b--d-\""},
                 "\"-a-b-d-\"",
                 "an empty match touching the end of the previous match is skipped (the rule before Python 3.7)"},
        DiffCase{{"sub_empty_pattern", Op::Sub, "", "abc", 0, std::nullopt, "-", "\"-a-b-c-\""}, nullptr, nullptr},
        DiffCase{
            {"sub_unset_group_empty", Op::Sub, "(a)|b", "ab", 0, std::nullopt, "[\\1]", "\"[a][]\""}, nullptr, nullptr},
        DiffCase{{"sub_newline_escape", Op::Sub, "a", "a", 0, std::nullopt, "\\n\\t\\r\\f\\v\\a",
                  "\"\\n\\t\\r\\f\\u000b\\u0007\""},
                 nullptr,
                 nullptr},
        DiffCase{{"sub_backslash_escape", Op::Sub, "a", "a", 0, std::nullopt, "\\\\", "\"\\\\\""}, nullptr, nullptr},
        DiffCase{{"sub_other_escape_kept", Op::Sub, "a", "a", 0, std::nullopt, "\\&\\-", "\"\\\\&\\\\-\""},
                 nullptr,
                 nullptr},
        DiffCase{{"sub_number_in_g", Op::Sub, "(a)", "a", 0, std::nullopt, "\\g<1>\\g<+1>\\g<01>", "\"aaa\""},
                 nullptr,
                 nullptr},
        DiffCase{{"sub_two_digit_group", Op::Sub, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", 0, std::nullopt,
                  "\\10\\1", "\"ja\""},
                 nullptr,
                 nullptr},
        DiffCase{{"sub_zero_group", Op::Sub, "a", "ab", 0, std::nullopt, "<\\0>", "\"<\\u0000>b\""},
                 "\"<a>b\"",
                 "\\0 in a template is the whole match, not an octal escape"},
        DiffCase{{"sub_b_escape", Op::Sub, "a", "a", 0, std::nullopt, "\\b", "\"\\b\""},
                 "!Other: re.error: bad escape \\b",
                 "templates know only the escapes \\a \\f \\n \\r \\t \\v"},
        DiffCase{{"sub_trailing_backslash", Op::Sub, "a", "a", 0, std::nullopt, "x\\", "!Other: re.error: "},
                 "\"x\\\\\"",
                 "a backslash at the end of a template stays itself"},
        DiffCase{
            {"sub_unicode_escape_kept", Op::Sub, "a", "xa", 0, std::nullopt, "é\\é", "\"xé\\\\é\""}, nullptr, nullptr},
        DiffCase{{"sub_bad_template_without_match", Op::Sub, "z", "abc", 0, std::nullopt, "\\q", "!Other: re.error: "},
                 "\"abc\"",
                 "a template is read at the first match"},
        DiffCase{
            {"sub_bad_template", Op::Sub, "a", "abc", 0, std::nullopt, "\\q", "!Other: re.error: "}, nullptr, nullptr},
        DiffCase{{"sub_unknown_name", Op::Sub, "a", "abc", 0, std::nullopt, "\\g<y>", "!IndexError"},
                 "!Other: re.error: unknown group name 'y'",
                 "every template failure is an re.error"},
        DiffCase{{"sub_group_number_too_big", Op::Sub, "(a)", "abc", 0, std::nullopt, "\\2", "!Other: re.error: "},
                 nullptr,
                 nullptr},
        DiffCase{{"sub_unicode_text", Op::Sub, "é", "café é", 0, std::nullopt, "e", "\"cafe e\""}, nullptr, nullptr},
        DiffCase{{"sub_lookbehind", Op::Sub, "(?<=a)b", "abab", 0, std::nullopt, "X", "\"aXaX\""}, nullptr, nullptr},
        DiffCase{{"sub_octal_like", Op::Sub, "(a)", "a", 0, std::nullopt, "\\012", "\"\\n\""},
                 "\"a2\"",
                 "a group number in a template has at most two digits; there are no octal escapes"},
        DiffCase{
            {"bad_escape_end", Op::Search, "a\\", "a", 0, std::nullopt, "", "!Other: re.error: "}, nullptr, nullptr},
        DiffCase{
            {"unbalanced_paren", Op::Search, "(a", "a", 0, std::nullopt, "", "!Other: re.error: "}, nullptr, nullptr},
        DiffCase{
            {"nothing_to_repeat", Op::Search, "*a", "a", 0, std::nullopt, "", "!Other: re.error: "}, nullptr, nullptr},
        DiffCase{
            {"bad_class_range", Op::Search, "[b-a]", "a", 0, std::nullopt, "", "!Other: re.error: "}, nullptr, nullptr},
        DiffCase{{"unknown_group_backref", Op::Search, "(?P=nope)", "a", 0, std::nullopt, "", "!Other: re.error: "},
                 nullptr,
                 nullptr}),
    [](const auto& info) { return std::string(info.param.c.name); });

}  // namespace

/* The rows of the Cpython table come from this script, run as `/usr/bin/python3 gen.py > rows.inc`
   (Python 3.11.2, Debian 12); its `intended` table holds the `ours` and `why` columns.

# Freezes CPython's answers for the differential table of pyre_test.cpp.
# Run: /usr/bin/python3 gen.py > rows.inc
import json, re, sys, warnings
warnings.simplefilter('ignore')

def cstr(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch == '\\': out.append('\\\\')
        elif ch == '"': out.append('\\"')
        elif ch == '\n': out.append('\\n')
        elif ch == '\t': out.append('\\t')
        elif ch == '\r': out.append('\\r')
        elif not ch.isprintable() or o == 0x7f:
            out.extend('\\%03o' % byte for byte in ch.encode('utf-8'))
        else: out.append(ch)
    return '"' + ''.join(out) + '"'

def enc(v):
    return json.dumps(v, ensure_ascii=False, separators=(',', ':'))

def enc_match(m):
    if m is None: return None
    return [[m.start(g), m.end(g), m.group(g)] if m.start(g) != -1 else None
            for g in range(len(m.groups()) + 1)]

def run(op, pat, text, a, b, repl):
    try:
        p = re.compile(pat)
        if op in ('Search', 'Match', 'Fullmatch'):
            f = getattr(p, op.lower())
            m = f(text, a) if b is None else f(text, a, b)
            return enc(enc_match(m))
        if op == 'Findall':
            r = p.findall(text, a) if b is None else p.findall(text, a, b)
            return enc([list(x) if isinstance(x, tuple) else x for x in r])
        if op == 'Split':
            return enc(p.split(text, maxsplit=a))
        if op == 'Sub':
            return enc(p.sub(repl, text, count=a))
    except re.error:
        return '!Other: re.error: '
    except IndexError:
        return '!IndexError'
    raise SystemExit('bad op ' + op)

# (name, op, pattern, text, a, b, repl)
S, M, F, FA, SP, SU = 'Search', 'Match', 'Fullmatch', 'Findall', 'Split', 'Sub'
cases = [
    ('count_repeats', S, r'a{2}', 'caaab', 0, None, ''),
    ('count_open_ended', S, r'a{2,}', 'caaaab', 0, None, ''),
    ('count_lazy', S, r'a{1,3}?', 'aaa', 0, None, ''),
    ('brace_unclosed_literal', S, r'a{', 'xa{', 0, None, ''),
    ('brace_empty_literal', S, r'a{}', 'xa{}', 0, None, ''),
    ('brace_comma_only_literal', S, r'a{,}', 'a{,}', 0, None, ''),
    ('brace_letter_literal', S, r'a{x}', 'a{x}', 0, None, ''),
    ('brace_blank_literal', S, r'a{1, 2}', 'a{1, 2}', 0, None, ''),
    ('brace_sign_literal', S, r'a{+1}', 'a{+1}', 0, None, ''),
    ('lone_close_brace', S, r'a}', 'xa}', 0, None, ''),
    ('upto_count_zero', F, r'a{,2}', '', 0, None, ''),
    ('upto_count_two', F, r'a{,2}', 'aa', 0, None, ''),
    ('upto_count_three', F, r'a{,2}', 'aaa', 0, None, ''),
    ('class_leading_bracket', F, r'[]a]+', ']a]', 0, None, ''),
    ('class_negated_leading_bracket', F, r'[^]a]+', 'bc', 0, None, ''),
    ('class_negated_refuses', S, r'[^]a]', ']a', 0, None, ''),
    ('class_open_bracket', S, r'[[]', 'x[y', 0, None, ''),
    ('class_posix_like_is_literal', F, r'[[:a]]', ':]', 0, None, ''),
    ('class_escaped_close', F, r'[\]x]+', ']x', 0, None, ''),
    ('class_dollar', S, r'[$]', 'a$', 0, None, ''),
    ('class_brace', F, r'[{}]+', '{}', 0, None, ''),
    ('dollar_end', S, r'abc$', 'abc', 0, None, ''),
    ('dollar_final_newline', S, r'abc$', 'abc\n', 0, None, ''),
    ('dollar_not_inner_newline', S, r'abc$', 'abc\nx', 0, None, ''),
    ('dollar_two_newlines', S, r'a$', 'a\n\n', 0, None, ''),
    ('dollar_alone', S, r'$', 'ab\n', 0, None, ''),
    ('dollar_findall', FA, r'$', 'a\n', 0, None, ''),
    ('dollar_multiline', S, r'(?m)^b$', 'a\nb\nc', 0, None, ''),
    ('caret_multiline_findall', FA, r'(?m)^', 'a\nb\n', 0, None, ''),
    ('z_upper_end', S, r'abc\Z', 'abc', 0, None, ''),
    ('z_upper_not_before_newline', S, r'abc\Z', 'abc\n', 0, None, ''),
    ('ignorecase', S, r'(?i)ABC', 'xabc', 0, None, ''),
    ('ignorecase_unicode', S, r'(?i)É', 'é', 0, None, ''),
    ('dot_not_newline', S, r'a.b', 'a\nb', 0, None, ''),
    ('dotall', S, r'(?s)a.b', 'a\nb', 0, None, ''),
    ('dot_carriage_return', S, r'a.b', 'a\rb', 0, None, ''),
    ('digits_unicode', S, r'\d+', 'x١٢٣y', 0, None, ''),
    ('word_unicode', FA, r'\w+', 'héllo wörld_1', 0, None, ''),
    ('space_unicode', FA, r'\s', 'a\u00a0b\u2003c\td\x1ce\x85f', 0, None, ''),
    ('nonspace', FA, r'\S+', 'a\u00a0b', 0, None, ''),
    ('word_boundary_unicode', FA, r'\b\w', 'é ü', 0, None, ''),
    ('named_group_backref', S, r'(?P<x>a)(?P=x)', 'xaa', 0, None, ''),
    ('alternative_unset_group', S, r'(a)|(b)', 'b', 0, None, ''),
    ('lookbehind', S, r'(?<=a)b', 'ab', 0, None, ''),
    ('negative_lookbehind', S, r'(?<!a)b', 'ab cb', 0, None, ''),
    ('lookahead', S, r'a(?=b)', 'acab', 0, None, ''),
    ('numbered_backref', S, r'(a)\1', 'xaa', 0, None, ''),
    ('nested_groups', S, r'((a)(b)?)+', 'aab', 0, None, ''),
    ('atomic_group', S, r'(?>a+)b', 'aaab', 0, None, ''),
    ('possessive', S, r'a++a', 'aaa', 0, None, ''),
    ('conditional', S, r'(a)?(?(1)b|c)', 'c', 0, None, ''),
    ('alternation_first_wins', S, r'a|ab', 'ab', 0, None, ''),
    ('fullmatch_backtracks_alternation', F, r'a|ab', 'ab', 0, None, ''),
    ('fullmatch_empty', F, r'a*', '', 0, None, ''),
    ('match_empty_text', M, r'', '', 0, None, ''),
    ('match_not_at_start', M, r'b', 'ab', 0, None, ''),
    ('match_pos', M, r'b', 'ab', 1, None, ''),
    ('fullmatch_pos_endpos', F, r'b', 'abc', 1, 2, ''),
    ('fullmatch_pos_refuses_longer', F, r'b', 'abc', 1, None, ''),
    ('match_pos_second', M, r'a', 'ba', 1, None, ''),
    ('match_pos_refuses_later', M, r'a', 'bba', 1, None, ''),
    ('search_endpos_cuts', S, r'c', 'abc', 0, 2, ''),
    ('search_pos_after_endpos', S, r'a', 'abc', 5, 2, ''),
    ('search_chars_not_bytes', S, r'a', 'éa', 0, None, ''),
    ('search_pos_in_chars', S, r'.', 'éèa', 1, None, ''),
    ('search_endpos_in_chars', S, r'.$', 'éèa', 0, 2, ''),
    ('caret_sees_text_before_pos', S, r'^b', 'ab', 1, None, ''),
    ('boundary_sees_text_before_pos', M, r'\bb', 'ab', 1, None, ''),
    ('lookbehind_sees_text_before_pos', M, r'(?<=a)b', 'ab', 1, None, ''),
    ('dollar_at_endpos', S, r'b$', 'abc', 0, 2, ''),
    ('z_at_endpos', S, r'b\Z', 'abc', 0, 2, ''),
    ('lookahead_stops_at_endpos', S, r'a(?=c)', 'ac', 0, 1, ''),
    ('negative_pos_is_zero', M, r'a', 'ab', -3, None, ''),
    ('endpos_beyond_text', F, r'ab', 'ab', 0, 99, ''),
    ('negative_endpos', S, r'', 'ab', 0, -1, ''),
    ('fullmatch_tail_chars', F, r'b.', 'ébé', 1, None, ''),
    ('fullmatch_tail_with_pos_and_endpos', F, r'.*', 'abcd', 1, 3, ''),
    ('search_run_of_accents', S, r'é+', 'aééb', 0, None, ''),
    ('findall_empty_after_match', FA, r'x*', 'axb', 0, None, ''),
    ('findall_pos_keeps_adjacent_empty', FA, r'x*', 'axb', 1, None, ''),
    ('findall_whole_range_given', FA, r'x*', 'axb', 0, 3, ''),
    ('findall_endpos_loop', FA, r'x*', 'axb', 0, 2, ''),
    ('findall_unset_group_is_empty', FA, r'a(b)?', 'a ab', 0, None, ''),
    ('findall_two_groups', FA, r'(a)(b)', 'abab', 0, None, ''),
    ('findall_no_group', FA, r'ab', 'abab', 0, None, ''),
    ('findall_caret_before_pos', FA, r'^a', 'aa', 1, None, ''),
    ('findall_endpos_cuts', FA, r'b', 'ab', 0, 1, ''),
    ('findall_pos_beyond_text', FA, r'a', 'aaa', 5, None, ''),
    ('findall_empty_pattern_pos_beyond', FA, r'', 'abc', 5, None, ''),
    ('findall_endpos_below_pos', FA, r'a', 'aaa', 2, 1, ''),
    ('findall_empty_endpos_below_pos', FA, r'', 'ab', 2, 1, ''),
    ('findall_pos_chars', FA, r'\w+', 'héllo wörld', 2, None, ''),
    ('findall_pos_endpos_chars', FA, r'é', 'ééé', 1, 2, ''),
    ('findall_alternative_empty_group', FA, r'(a)|b', 'ab', 0, None, ''),
    ('findall_empty_alternative_first', FA, r'|b', 'ab', 0, None, ''),
    ('findall_empty_alternative_last', FA, r'b|', 'ab', 0, None, ''),
    ('findall_boundaries', FA, r'\b', 'ab cd', 0, None, ''),
    ('findall_optional_then_empty', FA, r'a|', 'aab', 0, None, ''),
    ('findall_lookbehind_empty', FA, r'(?<=a)', 'aaa', 0, None, ''),
    ('findall_empty_text', FA, r'x*', '', 0, None, ''),
    ('split_maxsplit', SP, r',', 'a,b,c', 1, None, ''),
    ('split_group_kept', SP, r'(,)', 'a,b', 0, None, ''),
    ('split_unset_group', SP, r'(,)|(;)', 'a,b;c', 0, None, ''),
    ('split_no_limit', SP, r',', 'a,b,c', 0, None, ''),
    ('split_negative_maxsplit', SP, r',', 'a,b,c', -1, None, ''),
    ('split_empty_matches', SP, r'x*', 'axb', 0, None, ''),
    ('split_empty_pattern', SP, r'', 'abc', 0, None, ''),
    ('split_blanks', SP, r'\s+', ' a  b ', 0, None, ''),
    ('split_empty_text', SP, r',', '', 0, None, ''),
    ('split_unicode', SP, r'é', 'aébéc', 0, None, ''),
    ('split_maxsplit_beyond', SP, r',', 'a,b', 5, None, ''),
    ('sub_group_twice', SU, r'(a)', 'xay', 0, None, r'\1\1'),
    ('sub_whole_match', SU, r'a', 'aa', 0, None, r'\g<0>!'),
    ('sub_named', SU, r'(?P<x>a)', 'a', 0, None, r'\g<x>'),
    ('sub_count', SU, r'a', 'aaa', 2, None, 'b'),
    ('sub_negative_count', SU, r'a', 'aaa', -1, None, 'b'),
    ('sub_empty_after_match', SU, r'x*', 'abxd', 0, None, '-'),
    ('sub_empty_pattern', SU, r'', 'abc', 0, None, '-'),
    ('sub_unset_group_empty', SU, r'(a)|b', 'ab', 0, None, r'[\1]'),
    ('sub_newline_escape', SU, r'a', 'a', 0, None, r'\n\t\r\f\v\a'),
    ('sub_backslash_escape', SU, r'a', 'a', 0, None, r'\\'),
    ('sub_other_escape_kept', SU, r'a', 'a', 0, None, r'\&\-'),
    ('sub_number_in_g', SU, r'(a)', 'a', 0, None, r'\g<1>\g<+1>\g<01>'),
    ('sub_two_digit_group', SU, r'(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)', 'abcdefghij', 0, None, r'\10\1'),
    ('sub_zero_group', SU, r'a', 'ab', 0, None, r'<\0>'),
    ('sub_b_escape', SU, r'a', 'a', 0, None, r'\b'),
    ('sub_trailing_backslash', SU, r'a', 'a', 0, None, 'x\\'),
    ('sub_unicode_escape_kept', SU, r'a', 'xa', 0, None, r'é\é'),
    ('sub_bad_template_without_match', SU, r'z', 'abc', 0, None, r'\q'),
    ('sub_bad_template', SU, r'a', 'abc', 0, None, r'\q'),
    ('sub_unknown_name', SU, r'a', 'abc', 0, None, r'\g<y>'),
    ('sub_group_number_too_big', SU, r'(a)', 'abc', 0, None, r'\2'),
    ('sub_unicode_text', SU, r'é', 'café é', 0, None, 'e'),
    ('sub_lookbehind', SU, r'(?<=a)b', 'abab', 0, None, 'X'),
    ('sub_octal_like', SU, r'(a)', 'a', 0, None, r'\012'),
    ('bad_escape_end', S, 'a\\', 'a', 0, None, ''),
    ('unbalanced_paren', S, r'(a', 'a', 0, None, ''),
    ('nothing_to_repeat', S, r'*a', 'a', 0, None, ''),
    ('bad_class_range', S, r'[b-a]', 'a', 0, None, ''),
    ('unknown_group_backref', S, r'(?P=nope)', 'a', 0, None, ''),
]

# Rows where this runtime answers differently on purpose: name -> (our answer, why).
EMPTY = 'an empty match touching the end of the previous match is skipped (the rule before Python 3.7)'
intended = {
    'brace_comma_only_literal': ('[[0,4,"a{,}"]]', 'a repetition count needs at least one digit, so {,} is literal'),
    'dollar_multiline': ('null', '$ is the end of the text or a final newline whatever the inline flags'),
    'space_unicode': ('["\u00a0","\u2003","\\t","\u0085"]', '\\s is the engine\'s white space, which leaves out U+001C
to U+001F'), 'findall_empty_after_match': ('["","x",""]', EMPTY), 'findall_whole_range_given': ('["","x",""]', EMPTY +
', also when pos and endpos cover the whole text'), 'findall_empty_alternative_first': ('["","",""]', EMPTY + '; after
an empty match the search moves one character on'), 'findall_empty_alternative_last': ('["","b"]', EMPTY),
    'findall_optional_then_empty': ('["a","a",""]', EMPTY),
    'findall_empty_endpos_below_pos': ('[""]', 'an endpos below pos is raised to pos, and the empty text there
matches'), 'split_negative_maxsplit': ('["a","b","c"]', 'a maxsplit of 0 or below puts no limit'),
    'split_empty_matches': ('["","a","b",""]', EMPTY),
    'sub_negative_count': ('"bbb"', 'a count of 0 or below replaces every match'),
    'sub_empty_after_match': ('"-a-b-d-"', EMPTY),
    'sub_zero_group': ('"<a>b"', '\\0 in a template is the whole match, not an octal escape'),
    'sub_b_escape': ('!Other: re.error: bad escape \\b', 'templates know only the escapes \\a \\f \\n \\r \\t \\v'),
    'sub_trailing_backslash': ('"x\\\\"', 'a backslash at the end of a template stays itself'),
    'sub_bad_template_without_match': ('"abc"', 'a template is read at the first match'),
    'sub_unknown_name': ("!Other: re.error: unknown group name 'y'", 'every template failure is an re.error'),
    'sub_octal_like': ('"a2"', 'a group number in a template has at most two digits; there are no octal escapes'),
}

names = set()
for name, op, pat, text, a, b, repl in cases:
    assert name not in names, name
    names.add(name)
    r = run(op, pat, text, a, b, repl)
    bs = 'std::nullopt' if b is None else str(b)
    ours, why = intended.get(name, (None, None))
    tail = 'nullptr, nullptr' if ours is None else '%s,\n                 %s' % (cstr(ours), cstr(why))
    print('        DiffCase{{%s, Op::%s, %s, %s, %d, %s, %s, %s}, %s},' % (
        cstr(name), op, cstr(pat), cstr(text), a, bs, cstr(repl), cstr(r), tail))
*/
