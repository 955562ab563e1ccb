/*
 * Checks the JSON reader and writer in tal::json through tables of small documents. In the table
 * tests, text goes through parse, and the result is either written back with write and compared as
 * compact text, or its error is compared by message and position. The tests with ReadLimits show
 * which limits shorten a document and set a flag (items, text) and which refuse it (depth,
 * members, values). The last tests look up members, including in an object that is copied and
 * edited, and convert numbers both ways.
 */
#include "tal/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <string>

namespace {

using tal::json::Value;

// Gives googletest the std::string it wants from a name generator. The row names become parts of
// test names, so within one table they must be unique and made of letters, digits and underscores.
std::string row_name(const char* name) { return name; }

// ---- reading and writing back -------------------------------------------------------------------

struct RoundTripCase {
    // Becomes the last part of the test's name, through row_name.
    const char* name;
    std::string text;
    std::string written;
};

// Empty on purpose: the fixture only binds the row type to the suite, and GetParam hands each row
// to the test body.
class JsonRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(JsonRoundTrip, WritesCompactText) {
    const auto& c = GetParam();
    auto result = tal::json::parse(c.text);
    // ASSERT rather than EXPECT, because the next line dereferences result.value, which holds a
    // document only when parsing succeeded.
    ASSERT_TRUE(result.ok()) << result.error.message;
    EXPECT_EQ(tal::json::write(*result.value), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonRoundTrip,
    ::testing::Values(
        RoundTripCase{"keeps_key_order_and_number_texts", R"({"b":1,"a":[1.50,1e400]})", R"({"b":1,"a":[1.50,1e400]})"},
        RoundTripCase{"drops_blanks", " {\n \"a\" : [ 1 , true , false , null ] ,\t\"b\":{} }\r\n",
                      R"({"a":[1,true,false,null],"b":{}})"},
        RoundTripCase{"keeps_duplicate_keys", R"({"a":1,"a":2})", R"({"a":1,"a":2})"},
        RoundTripCase{"long_integer_kept", "123456789012345678901234567890123456789012345678901234567890",
                      "123456789012345678901234567890123456789012345678901234567890"},
        RoundTripCase{"negative_zero_and_exponents", "[-0,-0.0,1E+2,2e-3]", "[-0,-0.0,1E+2,2e-3]"},
        RoundTripCase{"escapes_read", R"(["\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac"])",
                      "[\"\\\"\\\\/\\b\\f\\n\\r\\tA\u00e9\u20ac\"]"},
        RoundTripCase{"surrogate_pair", R"(["\ud83d\ude00"])", "[\"\U0001F600\"]"},
        RoundTripCase{"control_characters_escaped", R"(["\u0001\u001f\u007f"])", "[\"\\u0001\\u001f\x7f\"]"},
        RoundTripCase{"nul_character_kept", R"(["a\u0000b"])", R"(["a\u0000b"])"},
        RoundTripCase{"utf8_written_as_is", "[\"\u2212\u2264\u2211\"]", "[\"\u2212\u2264\u2211\"]"},
        RoundTripCase{"scalar_root", " \"x\" ", "\"x\""},
        RoundTripCase{"empty_containers", "[[],{},[{}]]", "[[],{},[{}]]"}),
    [](const auto& info) { return row_name(info.param.name); });

// ---- errors -------------------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    std::string text;
    // The full message, with the position in words at its end; line and column repeat that
    // position as numbers, so the two forms are checked against each other.
    std::string message;
    size_t line;
    size_t column;
};

class JsonError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonError, ReportsWhatAndWhere) {
    const auto& c = GetParam();
    auto result = tal::json::parse(c.text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.message, c.message);
    EXPECT_EQ(result.error.line, c.line);
    EXPECT_EQ(result.error.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonError,
    ::testing::Values(
        ErrorCase{"trailing_word", "[1] x", "trailing characters at line 1 column 5", 1, 5},
        ErrorCase{"second_document", "{} {}", "trailing characters at line 1 column 4", 1, 4},
        ErrorCase{"empty", "", "unexpected end of input at line 1 column 1", 1, 1},
        ErrorCase{"blank_only", "  \n ", "unexpected end of input at line 2 column 2", 2, 2},
        ErrorCase{"unclosed_array", "[1,", "unexpected end of input at line 1 column 4", 1, 4},
        ErrorCase{"missing_comma", "[1 2]", "expected ',' or ']' at line 1 column 4", 1, 4},
        ErrorCase{"missing_member_comma", "{\"a\":1 \"b\":2}", "expected ',' or '}' at line 1 column 8", 1, 8},
        ErrorCase{"trailing_comma", "[1,]", "expected a value at line 1 column 4", 1, 4},
        ErrorCase{"unquoted_key", "{a:1}", "expected a string key at line 1 column 2", 1, 2},
        ErrorCase{"missing_colon", "{\"a\" 1}", "expected ':' at line 1 column 6", 1, 6},
        ErrorCase{"column_counts_characters", "[\"\u00e9\u00e9\", x]", "expected a value at line 1 column 8", 1, 8},
        ErrorCase{"second_line", "[1,\n  nul]", "expected a value at line 2 column 3", 2, 3},
        ErrorCase{"leading_zero", "[01]", "invalid number at line 1 column 3", 1, 3},
        ErrorCase{"bare_point", "[1.]", "invalid number at line 1 column 4", 1, 4},
        ErrorCase{"exponent_without_digits", "[1e]", "invalid number at line 1 column 4", 1, 4},
        ErrorCase{"plus_sign", "[+1]", "expected a value at line 1 column 2", 1, 2},
        ErrorCase{"nan_word", "[NaN]", "expected a value at line 1 column 2", 1, 2},
        ErrorCase{"raw_line_feed", "[\"a\nb\"]", "control character in string at line 1 column 4", 1, 4},
        ErrorCase{"bad_escape", R"(["\x"])", "invalid escape at line 1 column 3", 1, 3},
        ErrorCase{"short_unicode_escape", R"(["\u12"])", "invalid \\u escape at line 1 column 7", 1, 7},
        ErrorCase{"lone_high_surrogate", R"(["\ud83d"])", "lone surrogate in \\u escape at line 1 column 3", 1, 3},
        ErrorCase{"lone_low_surrogate", R"(["\ude00"])", "lone surrogate in \\u escape at line 1 column 3", 1, 3},
        ErrorCase{"high_then_other", R"(["\ud83d\u0041"])", "lone surrogate in \\u escape at line 1 column 3", 1, 3},
        ErrorCase{"invalid_utf8", "[\"\xff\"]", "invalid UTF-8 in string at line 1 column 3", 1, 3},
        ErrorCase{"encoded_surrogate", "[\"\xed\xa0\x80\"]", "invalid UTF-8 in string at line 1 column 3", 1, 3},
        ErrorCase{"unterminated_string", "[\"abc", "unterminated string at line 1 column 6", 1, 6},
        ErrorCase{"too_deep", std::string(129, '[') + std::string(129, ']'), "more than 128 levels of nesting at line 1 column 129", 1,
                  129}),
    [](const auto& info) { return row_name(info.param.name); });

// The default limit allows 128 levels, and a plain size as second argument replaces it. Only
// containers count as levels: [1] fits a limit of 1 although a number stands inside it, while
// [[1]] needs 2.
TEST(JsonDepth, LimitIsInclusive) {
    EXPECT_TRUE(tal::json::parse(std::string(128, '[') + std::string(128, ']')).ok());
    EXPECT_FALSE(tal::json::parse("[[1]]", 1).ok());
    EXPECT_TRUE(tal::json::parse("[1]", 1).ok());
}

// A document nested far deeper than any stack could recurse is read, written and released.
TEST(JsonDepth, DeepDocumentNeedsNoStack) {
    // Also passed to parse as the depth limit, so the text sits exactly at its limit; under the
    // default of 128 it would be refused.
    constexpr size_t depth = 1'000'000;
    std::string text = std::string(depth, '[') + std::string(depth, ']');
    auto result = tal::json::parse(text, depth);
    ASSERT_TRUE(result.ok()) << result.error.message;
    EXPECT_EQ(tal::json::write(*result.value), text);
    // Releases the parsed document here, so that tearing down a million nested arrays is part of
    // the test and happens before the second nest is built.
    result.value.reset();

    // Builds a similar nest through the API, from the inside out: each step wraps what exists in a
    // new array, which ends one level deeper than depth. Moving hands the nest on instead of
    // copying it at each step. It is destroyed at the end of the test, so release is also
    // exercised for a value that never came from parse.
    Value built = Value::array();
    for (size_t i = 0; i < depth; ++i) {
        Value outer = Value::array();
        outer.push_back(std::move(built));
        built = std::move(outer);
    }
}

// ---- item limit ---------------------------------------------------------------------------------

struct ItemLimitCase {
    const char* name;
    std::string text;
    std::string kept;     // the document written back: kept items only
    size_t count;         // item_count of the outer array (or of the object's "a")
    // Expected items_left_out, a flag of the whole result rather than of one array.
    bool left_out;
};

class JsonItemLimit : public ::testing::TestWithParam<ItemLimitCase> {};

TEST_P(JsonItemLimit, KeepsTheFirstItemsAndCountsTheRest) {
    const auto& c = GetParam();
    // The second field is the number of items an array keeps, here 2. Depth stays at its default
    // so that it plays no part.
    auto result = tal::json::parse(c.text, tal::json::ReadLimits{tal::json::default_max_depth, 2});
    ASSERT_TRUE(result.ok()) << result.error.message;
    EXPECT_EQ(tal::json::write(*result.value), c.kept);
    // An object at the root must have a member "a", since the pointer from find is dereferenced
    // unchecked; keep to that when adding rows.
    const Value& list = result.value->is_object() ? *result.value->find("a") : *result.value;
    EXPECT_EQ(list.item_count(), c.count);
    EXPECT_EQ(result.items_left_out, c.left_out);
    // Read whole, the same text keeps everything.
    auto whole = tal::json::parse(c.text);
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole.items_left_out);
    const Value& whole_list = whole.value->is_object() ? *whole.value->find("a") : *whole.value;
    // With no limit passed the two counts agree. With one, item_count still gives the number of
    // items in the text while items() holds only those kept: for [1, 2, 3, 4, 5] that is 5 against
    // 2.
    EXPECT_EQ(whole_list.item_count(), c.count);
    EXPECT_EQ(whole_list.items().size(), c.count);
}

// The limit holds for nested arrays too: in the containers row the first item [1,2,3] is itself
// cut to [1,2], and the outer array keeps two of its six items. It does not touch objects, whose
// three members all stay.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonItemLimit,
    ::testing::Values(ItemLimitCase{"within_the_limit", "[1, 2]", "[1,2]", 2, false},
                      ItemLimitCase{"numbers_past_it", "[1, 2, 3, 4, 5]", "[1,2]", 5, true},
                      ItemLimitCase{"containers_past_it", R"([[1,2,3], {"x":[4]}, [5], "s", null, {}])",
                                    R"([[1,2],{"x":[4]}])", 6, true},
                      ItemLimitCase{"objects_keep_every_member", R"({"a":[7,8,9],"b":1,"c":2})",
                                    R"({"a":[7,8],"b":1,"c":2})", 3, true},
                      ItemLimitCase{"empty", "[]", "[]", 0, false}),
    [](const auto& info) { return row_name(info.param.name); });

// Items left out are still read: an error among them is the error of the whole text, at its place,
// and so is nesting too deep inside them.
TEST(JsonItemLimit, ErrorsPastTheLimitStandWhereTheyAre) {
    // Depth 3 and one item kept, so the errors below lie beyond the first item. In [1, [[[2]]]]
    // the fourth open bracket is at column 7, inside an item that would not be kept.
    const tal::json::ReadLimits limits{3, 1};
    for (const auto& [text, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {"[1, 2, x]", "expected a value at line 1 column 8"},
             {"[1,\n [2, \"a\\q\"]]", "invalid escape at line 2 column 8"},
             {"[1, [[[2]]]]", "more than 3 levels of nesting at line 1 column 7"},
             {"[1, 2", "unexpected end of input at line 1 column 6"},
             {"[1, 2] 3", "trailing characters at line 1 column 8"}}) {
        auto limited = tal::json::parse(text, limits);
        ASSERT_FALSE(limited.ok()) << text;
        EXPECT_EQ(limited.error.message, message) << text;
        // The same depth limit but no item limit: the depth row must fail here as well, and with
        // the same message, to show that leaving items out does not move an error.
        auto whole = tal::json::parse(text, 3);
        ASSERT_FALSE(whole.ok()) << text;
        EXPECT_EQ(whole.error.message, message) << text;
    }
}

// An object past its member limit, and a document past its limit of values kept, are errors where the
// limit is passed: nothing is kept of a part of them. Items an array leaves out count no values.
struct ShapeLimitCase {
    const char* name;
    std::string text;
    std::string outcome;  // the document written back, or the error
};

class JsonShapeLimit : public ::testing::TestWithParam<ShapeLimitCase> {};

TEST_P(JsonShapeLimit, RefusesPastTheLimitOrKeepsAll) {
    const auto& c = GetParam();
    const tal::json::ReadLimits limits{.max_depth = 8, .max_items = 3, .max_members = 2, .max_values = 6};
    auto result = tal::json::parse(c.text, limits);
    // Folds both outcomes into one string, so a row states either the compact document or "error:
    // " and the message. A row that succeeds where it should fail then shows the document in the
    // failure output.
    EXPECT_EQ(result.ok() ? tal::json::write(*result.value) : "error: " + result.error.message, c.outcome);
}

// Containers count as values along with what they hold. [[1, 2], [3]] makes six: the outer array,
// two inner ones and three numbers. In [[1, 2], [3, 4]] the 4 is the seventh, and the error stands
// on it at column 14. The wide matrix also ends at six, because the numbers 4 to 7 are left out
// and not counted. A third member is refused right after the comma that announces it, column 17,
// before its key is read, so a repeated key counts like a new one.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonShapeLimit,
    ::testing::Values(
        ShapeLimitCase{"members_at_the_limit", R"({"a": 1, "b": 2})", R"({"a":1,"b":2})"},
        ShapeLimitCase{"members_past_it", R"({"a": 1, "b": 2, "c": 3})", "error: more than 2 members in an object at line 1 column 17"},
        ShapeLimitCase{"duplicate_keys_count", R"({"a": 1, "a": 2, "a": 3})", "error: more than 2 members in an object at line 1 column 17"},
        ShapeLimitCase{"inside_an_item_left_out", R"([1, 2, 3, {"a": 1, "b": 2, "c": 3}])",
                       "error: more than 2 members in an object at line 1 column 27"},
        ShapeLimitCase{"values_at_the_limit", "[[1, 2], [3]]", "[[1,2],[3]]"},
        ShapeLimitCase{"values_past_it", "[[1, 2], [3, 4]]", "error: more than 6 values at line 1 column 14"},
        ShapeLimitCase{"containers_count", "[[], [], [], {}]", "[[],[],[]]"},
        ShapeLimitCase{"items_left_out_count_none", "[1, 2, 3, 4, 5, 6, 7, 8]", "[1,2,3]"},
        ShapeLimitCase{"a_wide_matrix", "[[1, 2, 3, 4, 5, 6, 7], []]", "[[1,2,3],[]]"}),
    [](const auto& info) { return row_name(info.param.name); });

// A caller tells a document past a limit from text that is no JSON by the error's kind, never by its
// wording.
TEST(JsonErrorKind, ALimitPassedIsToldFromTextThatIsNoJson) {
    const tal::json::ReadLimits limits{.max_depth = 2, .max_items = 3, .max_members = 2, .max_values = 6};
    // The first three rows pass the depth, member and value limits in turn; the others are
    // malformed. One of them holds a limit's wording inside a string, and its error is still the
    // stray x after the array. There is no row for items or text, since passing those limits
    // shortens the document instead of failing.
    const std::pair<const char*, bool> cases[] = {
        {"[[[1]]]", true},
        {R"({"a": 1, "b": 2, "c": 3})", true},
        {"[[1, 2], [3, 4]]", true},
        {"[1, 2,]", false},
        {"{", false},
        {R"(["more than 2 members"] x)", false},
        {"nul", false},
    };
    for (const auto& [text, past_limit] : cases) {
        auto result = tal::json::parse(text, limits);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error.past_limit, past_limit) << text << ": " << result.error.message;
    }
}

// ---- text limit ---------------------------------------------------------------------------------

// The first string of a document, depth first; null when it has none.
const Value* first_string(const Value& value) {
    // Calls items() and members() on whatever kind of value it meets, and so relies on both being
    // empty for kinds that have none. It recurses once per level, which suits the shallow
    // documents of the table below.
    if (value.is_string()) return &value;
    for (const Value& item : value.items())
        if (const Value* found = first_string(item)) return found;
    // Keys are passed over, so a document whose only long text is a key yields null.
    for (const auto& [key, member] : value.members())
        if (const Value* found = first_string(member)) return found;
    return nullptr;
}

struct TextLimitCase {
    const char* name;
    std::string text;
    std::string kept;        // the document written back
    // Stays 0 when the document has no string value, even if a key was cut; texts_left_out is what
    // reports that case.
    size_t left_out;         // characters_left_out of its first string
    bool texts_left_out;
};

class JsonTextLimit : public ::testing::TestWithParam<TextLimitCase> {};

// A text of more than 8 bytes, as decoded, keeps the characters that fit in 8 bytes and counts the rest.
TEST_P(JsonTextLimit, KeepsTheFirstCharactersAndCountsTheRest) {
    const auto& c = GetParam();
    // Only the text limit is set; the other fields keep their defaults, and the last check
    // confirms that cutting text does not raise the flag for items.
    auto result = tal::json::parse(c.text, tal::json::ReadLimits{.max_text = 8});
    ASSERT_TRUE(result.ok()) << result.error.message;
    EXPECT_EQ(tal::json::write(*result.value), c.kept);
    const Value* text = first_string(*result.value);
    EXPECT_EQ(text ? text->characters_left_out() : 0, c.left_out);
    EXPECT_EQ(result.texts_left_out, c.texts_left_out);
    EXPECT_FALSE(result.items_left_out);
}

// The limit is measured in decoded bytes, the remainder in characters. After abcdefg one byte is
// free, but é needs two, so it is dropped whole and the cut ends there: x is not moved up, and é,
// x, y and z make 4. A surrogate pair is one character of four bytes, so after abcdef it does not
// fit and counts 1. Eight \n escapes take 16 characters in the text but 8 bytes decoded, and fit.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonTextLimit,
    ::testing::Values(
        TextLimitCase{"at_the_limit", R"("abcdefgh")", R"("abcdefgh")", 0, false},
        TextLimitCase{"one_byte_past_it", R"("abcdefghi")", R"("abcdefgh")", 1, true},
        TextLimitCase{"escapes_within_it", R"("\n\n\n\n\n\n\n\n")", R"("\n\n\n\n\n\n\n\n")", 0, false},
        TextLimitCase{"escapes_past_it", R"("\u00e9\u00e9\u00e9\u00e9\n")", "\"\u00e9\u00e9\u00e9\u00e9\"", 1, true},
        TextLimitCase{"a_character_that_does_not_fit", "\"abcdefg\u00e9xyz\"", R"("abcdefg")", 4, true},
        TextLimitCase{"a_pair_of_surrogates", R"("abcdef\ud83d\ude00")", R"("abcdef")", 1, true},
        TextLimitCase{"an_escaped_quote", R"("\\\"abcdefgh")", R"("\\\"abcdef")", 2, true},
        TextLimitCase{"in_a_list", R"([1, ["abcdefghij"]])", R"([1,["abcdefgh"]])", 2, true},
        TextLimitCase{"in_an_object", R"({"a": {"b": "abcdefghij", "c": "x"}})", R"({"a":{"b":"abcdefgh","c":"x"}})",
                      2, true},
        TextLimitCase{"a_key_at_the_limit", R"({"abcdefgh": 1})", R"({"abcdefgh":1})", 0, false},
        TextLimitCase{"a_key_past_it", R"({"abcdefghij": 1})", R"({"abcdefgh":1})", 0, true}),
    [](const auto& info) { return row_name(info.param.name); });

// However long the limit, a text past it keeps only what a message quotes of it.
TEST(JsonTextLimit, KeepsNoMoreThanAMessageQuotes) {
    // 400 characters against a limit of 399: one too many is enough to cut the text down to
    // cut_text_kept_characters, not to 399. The limit decides whether a text is cut, and the
    // smaller of the two how much stays.
    const std::string text = std::string(300, 'a') + std::string(100, 'b');
    auto result = tal::json::parse("\"" + text + "\"", tal::json::ReadLimits{.max_text = 399});
    ASSERT_TRUE(result.ok()) << result.error.message;
    EXPECT_EQ(result.value->text(), text.substr(0, tal::json::cut_text_kept_characters));
    EXPECT_EQ(result.value->characters_left_out(), text.size() - tal::json::cut_text_kept_characters);
    // A string's count of characters is no count of items.
    EXPECT_EQ(result.value->item_count(), 0u);
}

// A number written longer than the text limit is measured as a long string is: it keeps only its first
// characters and counts the rest, so its digits are never copied whole; within the limit it is read as
// written. An error past the limit still stands where it is.
TEST(JsonTextLimit, ALongNumberKeepsItsFirstCharacters) {
    const tal::json::ReadLimits limits{.max_text = 8};
    // left_out counts characters of the number as written, sign, point and exponent included:
    // -1234567.5e10 keeps 8 and leaves out the 5 of ".5e10". What is kept no longer has the
    // number's value, so the count is what tells a cut number from a whole one.
    struct Row {
        std::string text, kept;
        size_t left_out;
        bool texts_left_out;
    };
    for (const Row& row : std::initializer_list<Row>{{"12345678", "12345678", 0, false},
                                                     {"-1234567.5e10", "-1234567", 5, true},
                                                     {"[1, 123456789]", "[1,12345678]", 1, true},
                                                     {R"({"a": 0.123456789})", R"({"a":0.123456})", 3, true}}) {
        auto result = tal::json::parse(row.text, limits);
        ASSERT_TRUE(result.ok()) << row.text << ": " << result.error.message;
        EXPECT_EQ(tal::json::write(*result.value), row.kept) << row.text;
        // Finds the number under test: the root itself, or else the last item or last member. New
        // rows must put the long number last.
        const Value* number = result.value->is_number() ? &*result.value
                              : result.value->is_array() ? &result.value->items().back()
                                                         : &result.value->members().back().second;
        EXPECT_EQ(number->characters_left_out(), row.left_out) << row.text;
        EXPECT_EQ(result.texts_left_out, row.texts_left_out) << row.text;
    }
    // Millions of digits keep what a message quotes of them.
    const std::string digits(5'000'000, '7');
    auto long_number = tal::json::parse("[" + digits + "]", tal::json::ReadLimits{.max_text = 1000});
    ASSERT_TRUE(long_number.ok());
    EXPECT_EQ(long_number.value->items()[0].text(), digits.substr(0, tal::json::cut_text_kept_characters));
    EXPECT_EQ(long_number.value->items()[0].characters_left_out(), digits.size() - tal::json::cut_text_kept_characters);
    EXPECT_TRUE(long_number.texts_left_out);
    // Numbers that go wrong only after the eighth character, or, like -0123456789, early in a
    // number that is too long. The unlimited parse supplies the expected message, so the position
    // must match as well.
    for (const std::string bad : {"123456789e", "123456789.", "-0123456789"})
        EXPECT_EQ(tal::json::parse(bad, limits).error.message, tal::json::parse(bad).error.message) << bad;
}

// A key cut by the text limit is counted in the object that holds it.
TEST(JsonTextLimit, AKeyCutIsCountedInItsObject) {
    // Both long keys are cut to the same abcdefgh, yet stay two members. keys_left_out counts
    // shortened keys, not characters, and only in the object that holds them: 2 in the inner
    // object, 0 in the outer one, whose key "a" is whole.
    auto result = tal::json::parse(R"({"a": {"abcdefghij": 1, "abcdefghik": 2, "b": 3}})", tal::json::ReadLimits{.max_text = 8});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.texts_left_out);
    EXPECT_EQ(result.value->keys_left_out(), 0u);
    EXPECT_EQ(result.value->members()[0].second.keys_left_out(), 2u);
    EXPECT_EQ(result.value->members()[0].second.characters_left_out(), 0u);
}

// A text past the limit is still read to its end: an error in it is the error of the whole text, at
// its place, in a value or a key.
TEST(JsonTextLimit, ErrorsPastTheLimitStandWhereTheyAre) {
    // With a limit of 4, the seven letters before each error are already past it, so these errors
    // are met in text that is not kept. In the last row the escaped quote must not end the string:
    // the real end comes one quote later, and the error is the missing bracket at column 16.
    const tal::json::ReadLimits limits{.max_text = 4};
    for (const auto& [text, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {R"(["abcdefg\q"])", "invalid escape at line 1 column 10"},
             {R"(["abcdefg\u12"])", "invalid \\u escape at line 1 column 14"},
             {R"(["abcdefg\ud800x"])", "lone surrogate in \\u escape at line 1 column 10"},
             {"[\"abcdefg\xff\"]", "invalid UTF-8 in string at line 1 column 10"},
             {"[\"abcdefg\x01\"]", "control character in string at line 1 column 10"},
             {"[\"abcdefg", "unterminated string at line 1 column 10"},
             {R"({"abcdefg\q": 1})", "invalid escape at line 1 column 10"},
             {R"(["abcdefg\"", 1)", "unexpected end of input at line 1 column 16"}}) {
        auto limited = tal::json::parse(text, limits);
        ASSERT_FALSE(limited.ok()) << text;
        EXPECT_EQ(limited.error.message, message) << text;
        auto whole = tal::json::parse(text);
        ASSERT_FALSE(whole.ok()) << text;
        EXPECT_EQ(whole.error.message, message) << text;
    }
}

// ---- members and numbers ------------------------------------------------------------------------

TEST(JsonObject, MapIndexOfFollowsInsertionOrder) {
    auto result = tal::json::parse(R"({"b":1,"a":[1.50,1e400]})");
    ASSERT_TRUE(result.ok());
    const Value& object = *result.value;
    EXPECT_EQ(tal::json::map_index_of(object, "a"), 1u);
    EXPECT_EQ(tal::json::map_index_of(object, "b"), 0u);
    EXPECT_EQ(tal::json::map_index_of(object, "c"), std::nullopt);
    const Value* a = object.find("a");
    ASSERT_NE(a, nullptr);
    // Items keep the number's spelling, while as_double converts it: 1e400 is beyond the range of
    // a double and reads as infinity.
    EXPECT_EQ(a->items()[0].text(), "1.50");
    EXPECT_TRUE(std::isinf(a->items()[1].as_double()));
}

// Both an empty object and a value that is no object give nullopt. Keys are compared with case,
// and where a key repeats, map_index_of and find agree on the first one.
TEST(JsonObject, MapIndexOfEdges) {
    EXPECT_EQ(tal::json::map_index_of(Value::object(), "a"), std::nullopt);
    EXPECT_EQ(tal::json::map_index_of(Value::array(), "a"), std::nullopt);
    Value one = Value::object({{"a", Value()}});
    EXPECT_EQ(tal::json::map_index_of(one, "a"), 0u);
    EXPECT_EQ(tal::json::map_index_of(one, "A"), std::nullopt);
    auto dup = tal::json::parse(R"({"x":1,"y":2,"x":3})");
    EXPECT_EQ(tal::json::map_index_of(*dup.value, "x"), 0u);
    EXPECT_EQ(dup.value->find("x")->text(), "1");
}

// Large objects are looked up through their key index; it must agree with the order after changes.
TEST(JsonObject, LargeObjectIndexStaysRight) {
    std::string text = "{";
    // Makes 40 members whose keys run from k0 to k29 and then repeat k0 to k9. Lookups must still
    // give the first of a repeated key, so k3 is at 3, not 33, and k5 holds 5, not 35.
    for (int i = 0; i < 40; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i % 30) + "\":" + std::to_string(i);
    text += "}";
    auto result = tal::json::parse(text);
    ASSERT_TRUE(result.ok());
    Value object = *result.value;
    EXPECT_EQ(tal::json::map_index_of(object, "k29"), 29u);
    EXPECT_EQ(tal::json::map_index_of(object, "k3"), 3u);
    EXPECT_EQ(object.find("k5")->text(), "5");
    EXPECT_EQ(tal::json::map_index_of(object, "k30"), std::nullopt);
    // Changes to the copy must not show in the original, in its members or in its lookups. The
    // lookups above have already run on the original, so a key index carried over to the copy
    // would be out of date once a member is added.
    Value copy = object;
    copy.add("new", Value::boolean(true));
    EXPECT_EQ(tal::json::map_index_of(copy, "new"), 40u);
    EXPECT_EQ(tal::json::map_index_of(object, "new"), std::nullopt);
    // Removes the first k0 through the plain member list rather than a method of the object, so
    // the next lookup has to notice the change. The others move down by one: k1 lands at 0, and
    // the second k0, formerly at 30, is now found at 29.
    copy.members().erase(copy.members().begin());
    EXPECT_EQ(tal::json::map_index_of(copy, "k1"), 0u);
    EXPECT_EQ(tal::json::map_index_of(copy, "k0"), 29u);
    EXPECT_EQ(tal::json::map_index_of(object, "k0"), 0u);
}

// as_int64 gives nullopt where the number does not fit or is written with a fraction:
// 9223372036854775807 is the largest int64, one more has no integer reading but is exact as a
// double, and 3.0 reads only as a double. Beyond the double range, values become infinity with
// their sign, and 1e-400 becomes 0.
TEST(JsonNumber, ReadsAsDoubleAndInteger) {
    auto result = tal::json::parse("[3,-0,9223372036854775807,9223372036854775808,3.0,1e400,-1e400,1e-400]");
    ASSERT_TRUE(result.ok());
    const auto& items = result.value->items();
    EXPECT_EQ(items[0].as_int64(), 3);
    EXPECT_EQ(items[1].as_int64(), 0);
    EXPECT_EQ(items[2].as_int64(), INT64_MAX);
    EXPECT_EQ(items[3].as_int64(), std::nullopt);
    EXPECT_EQ(items[3].as_double(), 9223372036854775808.0);
    EXPECT_EQ(items[4].as_int64(), std::nullopt);
    EXPECT_EQ(items[4].as_double(), 3.0);
    EXPECT_EQ(items[5].as_double(), INFINITY);
    EXPECT_EQ(items[6].as_double(), -INFINITY);
    EXPECT_EQ(items[7].as_double(), 0.0);
}

TEST(JsonNumber, WrittenFromDoublesAndIntegers) {
    // A whole double is written with ".0", so 4.0 stays distinct from an integer such as -7. JSON
    // has no spelling for NaN or infinity, and both are written as null.
    Value v = Value::array({Value::number(4.0), Value::number(0.1), Value::number(1e16), Value::number(NAN),
                            Value::number(-INFINITY), Value::number(int64_t{-7}), Value::string("a\"b")});
    EXPECT_EQ(tal::json::write(v), R"([4.0,0.1,1e+16,null,null,-7,"a\"b"])");
}

}  // namespace
