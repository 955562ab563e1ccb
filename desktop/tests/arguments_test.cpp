// Argument words: each reader gives its typed value or the one message that quotes what was written.
#include "action/arguments.hpp"

#include <cmath>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "case_names.hpp"

namespace {

// Checks the functions that turn typed words and JSON fields into values: split text, times,
// waits, frame rates, window sizes, tab, theme and visibility words, scroll regions and amounts,
// and targets. The larger readers are table-driven: a case struct pairs an input with its expected
// outcome, a TEST_P body runs one row, and the instantiation below it lists the rows. Where a
// reader returns a result, the table bodies first assert success or the exact message, and read
// the value only after that. Tests share no mutable state and can run in any order, so a new
// behaviour normally needs only a new row.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// The message of a failed result, or "" for a value.
template <class T>
std::string message_of(const tal::Result<T>& r) {
    // Mapping success to an empty string lets a single ASSERT_EQ cover both outcomes: a row whose
    // error is "" demands a value, and a row with text demands a failure with exactly that
    // wording.
    return r ? std::string() : r.error().message;
}

// The test body does not read name; it only labels the row. The same holds for the other case
// structs below.
struct SplitCase {
    const char* name;
    const char* text;
    const char* word;
    const char* rest;
};

class SplitWordTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWordTest, GivesWordAndRest) {
    SplitWord s = split_word(GetParam().text);
    EXPECT_EQ(s.word, GetParam().word);
    EXPECT_EQ(s.rest, GetParam().rest);
}

// A quoted phrase loses its quotes and may hold blanks. A quote that is never closed is an
// ordinary character, so "open quote still splits at the blank into "open and quote. Blanks before
// the word and between word and rest are dropped, and U+3000 counts as one. An empty word does not
// prove empty input: a pair of empty quotes gives an empty word while the rest is still home.
INSTANTIATE_TEST_SUITE_P(Words, SplitWordTest,
                         ::testing::Values(SplitCase{"quoted_phrase", "\"ask box\" 3s", "ask box", "3s"},
                                           SplitCase{"lone_quote_stays_in_word", "\"open quote", "\"open", "quote"},
                                           SplitCase{"blanks", "   ", "", ""},
                                           SplitCase{"leading_blanks", "  set  x 1", "set", "x 1"},
                                           SplitCase{"one_word", "home", "home", ""},
                                           SplitCase{"unicode_space_splits", "a\u3000b", "a", "b"},
                                           SplitCase{"empty_quotes", "\"\" home", "", "home"}));

TEST(RequireText, TrimsOrAsksForIt) {
    EXPECT_EQ(*require_text("  x y ", "a question"), "x y");
    // U+00A0 is trimmed like a plain space, which leaves nothing, and the second argument
    // completes the message: "give " plus "a question".
    EXPECT_EQ(message_of(require_text(" \u00a0", "a question")), "give a question");
}

// When error is set, want_text and seconds are never compared, because the test returns before
// reaching them.
struct TextSecondsCase {
    const char* name;
    const char* text;
    const char* want_text;
    std::optional<float> seconds;
    const char* error;
};

class TextAndSecondsTest : public ::testing::TestWithParam<TextSecondsCase> {};

TEST_P(TextAndSecondsTest, SplitsOffATrailingTime) {
    const auto& c = GetParam();
    auto r = parse_text_and_seconds(c.text);
    // Has to be an ASSERT: it stops the test on a mismatch, so a reader that fails unexpectedly is
    // reported here with its message.
    ASSERT_EQ(message_of(r), c.error);
    if (!r) return;
    EXPECT_EQ(r->text, c.want_text);
    EXPECT_EQ(r->seconds, c.seconds);
}

// Unquoted text is lenient: a last word is taken as a time only if it is a valid one and other
// text stands before it. So 2s alone is text, and Hello 700s stays whole because 700 is over the
// 600 second limit. Quoted text is strict: it keeps its inner double blank, and whatever follows
// the closing quote must be a time, so soon is an error. Blank input gives empty text, not a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextAndSecondsTest,
    ::testing::Values(TextSecondsCase{"no_time", "Hello world", "Hello world", std::nullopt, ""},
                      TextSecondsCase{"time_after_word", "Hello 2s", "Hello", 2.0f, ""},
                      TextSecondsCase{"time_after_words", "It takes 5s", "It takes", 5.0f, ""},
                      TextSecondsCase{"time_alone_is_text", "2s", "2s", std::nullopt, ""},
                      TextSecondsCase{"time_too_long_is_text", "Hello 700s", "Hello 700s", std::nullopt, ""},
                      TextSecondsCase{"empty", "   ", "", std::nullopt, ""},
                      TextSecondsCase{"quoted_with_time", "\"Step  two\" 1500ms", "Step  two", 1.5f, ""},
                      TextSecondsCase{"quoted_alone", "\"A | B\"", "A | B", std::nullopt, ""},
                      TextSecondsCase{"quoted_then_not_a_time", "\"Hello\" soon", "", std::nullopt,
                                      "\"soon\": write the time as 3s or 1500ms"},
                      TextSecondsCase{"unclosed_quote", "\"Step two", "", std::nullopt,
                                      "the text has no closing quote"}));

struct SecondsCase {
    const char* name;
    const char* text;
    std::optional<float> seconds;
};

class ParseSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(ParseSecondsTest, NeedsAUnitAndAtMostTenMinutes) {
    // This reader reports refusal as an empty optional without a message, so one comparison covers
    // accepted and refused rows.
    EXPECT_EQ(parse_seconds(GetParam().text), GetParam().seconds);
}

// The unit is required, may be upper case and must touch the number. The limit is inclusive in
// both units: 600000ms / 1000 = 600 seconds passes, 601s does not. The infs and nans rows matter
// because a float parser may accept inf and nan as numbers, and nan compares false with both
// limits, so a test for "too large" alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Times, ParseSecondsTest,
    ::testing::Values(SecondsCase{"milliseconds", "1500ms", 1.5f}, SecondsCase{"upper_case_unit", "0.5S", 0.5f},
                      SecondsCase{"most_in_ms", "600000ms", 600.0f}, SecondsCase{"most", "600s", 600.0f},
                      SecondsCase{"zero", "0s", 0.0f}, SecondsCase{"too_long", "601s", std::nullopt},
                      SecondsCase{"negative", "-1s", std::nullopt}, SecondsCase{"bare_number", "3", std::nullopt},
                      SecondsCase{"blank_before_unit", "3 s", std::nullopt},
                      SecondsCase{"infinite", "infs", std::nullopt}, SecondsCase{"nan", "nans", std::nullopt},
                      SecondsCase{"unit_alone", "s", std::nullopt}, SecondsCase{"empty", "", std::nullopt}));

// An empty ms marks a row that must be refused; zero is a valid wait and so cannot serve as that
// mark.
struct WaitCase {
    const char* name;
    const char* text;
    std::optional<uint64_t> ms;
};

class ParseWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ParseWaitTest, CountsABareNumberAsMilliseconds) {
    auto r = parse_wait(GetParam().text);
    if (GetParam().ms) {
        // GoogleTest evaluates the streamed part only when the assertion fails, so error() is not
        // called on a result that holds a value.
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(*r, *GetParam().ms);
    } else {
        ASSERT_FALSE(r);
        // Every refusal shares this one message, whatever the cause, with the input quoted as it
        // was written.
        EXPECT_EQ(r.error().message, "\"" + std::string(GetParam().text) +
                                         "\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)");
    }
}

// Waits round to the nearest millisecond with halves going up: 0.0004s is 0.4 ms and gives 0,
// while 2.5ms gives 3, where rounding half to even would give 2. Unlike parse_seconds, a blank
// before the unit is allowed and a bare number is accepted, so 600001 is one millisecond over the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Waits, ParseWaitTest,
    ::testing::Values(WaitCase{"bare", "500", 500}, WaitCase{"seconds", "2s", 2000},
                      WaitCase{"below_half_rounds_down", "0.0004s", 0}, WaitCase{"half_rounds_up", "2.5ms", 3},
                      WaitCase{"most", "600s", 600000}, WaitCase{"fraction_of_seconds", "1.5s", 1500},
                      WaitCase{"spaced_unit", "2 s", 2000}, WaitCase{"too_long", "601s", std::nullopt},
                      WaitCase{"too_long_bare", "600001", std::nullopt}, WaitCase{"negative", "-5", std::nullopt},
                      WaitCase{"nan", "nan", std::nullopt}, WaitCase{"minutes", "10 min", std::nullopt},
                      WaitCase{"unit_alone", "ms", std::nullopt}));

struct FpsCase {
    const char* name;
    const char* text;
    std::optional<uint32_t> fps;
};

class ParseFpsTest : public ::testing::TestWithParam<FpsCase> {};

// The same two-way shape as the wait test: a row with fps set needs that value, a row without it
// needs the shared message.
TEST_P(ParseFpsTest, IsAWholeNumberFrom1To120) {
    auto r = parse_fps(GetParam().text);
    if (GetParam().fps) {
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(*r, *GetParam().fps);
    } else {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "\"" + std::string(GetParam().text) + "\": frames a second, 1 to 120");
    }
}

// Only whole numbers count, so 30.0 is refused although its value is whole. A leading plus is
// allowed but needs digits after it. 99999999999 does not fit in 32 bits, whose largest value is
// 4294967295, and must be refused instead of wrapping into some smaller number.
INSTANTIATE_TEST_SUITE_P(
    Rates, ParseFpsTest,
    ::testing::Values(FpsCase{"plain", "30", 30u}, FpsCase{"suffix", "30fps", 30u},
                      FpsCase{"spaced_suffix", "30 fps", 30u}, FpsCase{"plus", "+30", 30u},
                      FpsCase{"most", "120", 120u}, FpsCase{"zero", "0", std::nullopt},
                      FpsCase{"too_many", "121", std::nullopt}, FpsCase{"fraction", "30.0", std::nullopt},
                      FpsCase{"word", "thirty", std::nullopt}, FpsCase{"quoted_json", "\"30\"", std::nullopt},
                      FpsCase{"lone_plus", "+", std::nullopt}, FpsCase{"overflow", "99999999999", std::nullopt}));

// Rows that expect an error put 0 in width and height as filler; the test returns before comparing
// them.
struct SizeCase {
    const char* name;
    const char* text;
    float width, height;
    const char* error;
};

class ParseWindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ParseWindowSizeTest, ReadsWidthByHeightWithinBounds) {
    const auto& c = GetParam();
    auto r = parse_window_size(c.text);
    ASSERT_EQ(message_of(r), c.error);
    if (!r) return;
    // Exact float comparison is fine here because the accepted sizes are whole numbers that a
    // float holds without rounding.
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.height);
}

// Two different messages are pinned. Text that cannot be read as two numbers is quoted back as
// written, while readable numbers outside the bounds are printed again from their values, without
// quotes. That is why 1e10x1000 comes back as 10000000000x1000. A nan side gets the bounds
// message, so the check must ask whether a side lies inside the range; asking whether it lies
// outside is false for nan. Both bounds are inclusive.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ParseWindowSizeTest,
    ::testing::Values(
        SizeCase{"plain", "1600x1000", 1600, 1000, ""}, SizeCase{"spaced_capital", "1600 X 1000", 1600, 1000, ""},
        SizeCase{"exponents", "1.6e3x1e3", 1600, 1000, ""}, SizeCase{"least", "640x480", 640, 480, ""},
        SizeCase{"most", "7680x4320", 7680, 4320, ""},
        SizeCase{"star", "1600*1000", 0, 0, "\"1600*1000\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
        SizeCase{"one_side", "1600x", 0, 0, "\"1600x\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
        SizeCase{"too_small", "600x400", 0, 0, "600x400: the window is between 640x480 and 7680x4320"},
        SizeCase{"too_large_fraction", "8000x5000.5", 0, 0, "8000x5000.5: the window is between 640x480 and 7680x4320"},
        SizeCase{"huge_prints_without_exponent", "1e10x1000", 0, 0,
                 "10000000000x1000: the window is between 640x480 and 7680x4320"},
        SizeCase{"nan", "nanx1000", 0, 0, "nanx1000: the window is between 640x480 and 7680x4320"}));

// Shared by the tab, theme and visibility tests. Holding the expected value as an int lets one
// struct serve three enumerations, and each test casts its result to match.
struct WordCase {
    const char* name;
    const char* text;
    int value;  // the enumeration's value, or -1 for the message
    const char* error;
};

class ParseTabTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ParseTabTest, NamesOneOfThreeTabs) {
    auto r = parse_tab(GetParam().text);
    ASSERT_EQ(message_of(r), GetParam().error);
    if (r) {
        EXPECT_EQ(int(*r), GetParam().value);
    }
}

// Input is trimmed and lower-cased before matching, so the refusal for Answer quotes "answer".
// Several words may name one tab: the heading What This Means and details both give Explanation.
// An empty word is an error here, unlike in the theme and visibility readers.
INSTANTIATE_TEST_SUITE_P(Tabs, ParseTabTest,
                         ::testing::Values(WordCase{"input", "input", int(Tab::Inputs), ""},
                                           WordCase{"figures", " Figures ", int(Tab::Figures), ""},
                                           WordCase{"heading", "What This Means", int(Tab::Explanation), ""},
                                           WordCase{"details", "details", int(Tab::Explanation), ""},
                                           WordCase{"other", "Answer", -1,
                                                    "\"answer\": use inputs, figures or explanation"},
                                           WordCase{"empty", "", -1, "\"\": use inputs, figures or explanation"}));

class ParseThemeTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ParseThemeTest, TogglesWhenEmpty) {
    auto r = parse_theme(GetParam().text);
    ASSERT_EQ(message_of(r), GetParam().error);
    if (r) {
        EXPECT_EQ(int(*r), GetParam().value);
    }
}

// No word at all means toggle, so an empty argument is a valid request. An unknown word is quoted
// in lower case: Blue is reported as "blue".
INSTANTIATE_TEST_SUITE_P(Themes, ParseThemeTest,
                         ::testing::Values(WordCase{"empty", "", int(ThemeChoice::Toggle), ""},
                                           WordCase{"dark", "DARK", int(ThemeChoice::Dark), ""},
                                           WordCase{"light", "light", int(ThemeChoice::Light), ""},
                                           WordCase{"other", "Blue", -1, "\"blue\": use dark, light or toggle"}));

class ParseVisibilityTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ParseVisibilityTest, ReadsSynonyms) {
    auto r = parse_visibility(GetParam().text);
    ASSERT_EQ(message_of(r), GetParam().error);
    if (r) {
        EXPECT_EQ(int(*r), GetParam().value);
    }
}

// Synonyms collapse to three outcomes, for instance OPEN to Show and false to Hide, and an empty
// word toggles as it does for themes.
INSTANTIATE_TEST_SUITE_P(Visibilities, ParseVisibilityTest,
                         ::testing::Values(WordCase{"empty", "", int(Visibility::Toggle), ""},
                                           WordCase{"toggle", "toggle", int(Visibility::Toggle), ""},
                                           WordCase{"open", "OPEN", int(Visibility::Show), ""},
                                           WordCase{"false", "false", int(Visibility::Hide), ""},
                                           WordCase{"other", "maybe", -1, "\"maybe\": use show, hide or toggle"}));

// In the refused pairs the first item is the input and the second is the word the message must
// quote, already trimmed and lower-cased: " Content " is reported as "content". The area list in
// the message is spelled out, so a new scrolling area needs a change both there and in the loop of
// accepted names.
TEST(ParseScrollRegion, GivesTheLowerCaseRegionOrListsThem) {
    EXPECT_EQ(*parse_scroll_region(" Answer "), "answer");
    for (std::string_view area : {"navigation", "home", "model", "answer", "inputs", "explanation", "enlarged_figure"})
        EXPECT_EQ(*parse_scroll_region(area), area);
    // Regions that do not scroll, words near a name and no word at all: each is refused with the
    // areas that do.
    for (const auto& [text, word] :
         {std::pair{"Figures", "figures"}, std::pair{"content", "content"}, std::pair{" Content ", "content"},
          std::pair{"answer region", "answer region"}, std::pair{"answers", "answers"}, std::pair{"", ""}})
        EXPECT_EQ(message_of(parse_scroll_region(text)),
                  fmt::format("\"{}\" does not scroll: use one of navigation, home, model, answer, inputs, explanation, enlarged_figure",
                              word))
            << text;
}

struct AmountCase {
    const char* name;
    const char* text;
    std::optional<float> points;  // none: top or bottom, named by kind
    // Index of the alternative the result holds: 0 for points, 1 for top, 2 for bottom. Reordering
    // those alternatives breaks these rows.
    int kind;
    const char* error;
};

class ParseScrollAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ParseScrollAmountTest, GivesPointsTopOrBottom) {
    const auto& c = GetParam();
    auto r = parse_scroll_amount(c.text);
    ASSERT_EQ(message_of(r), c.error);
    if (!r) return;
    EXPECT_EQ(int(r->index()), c.kind);
    if (c.points) {
        // std::get throws if the result holds something other than a float, so a row that sets
        // points must have kind 0.
        EXPECT_EQ(std::get<float>(*r), *c.points);
    }
}

// Positive points scroll down, so down is 300 and up is -300, and a plain number keeps its sign
// and fraction. Infinity and nan are refused although they can be spelled as floats. In those
// error rows kind is filler.
INSTANTIATE_TEST_SUITE_P(Amounts, ParseScrollAmountTest,
                         ::testing::Values(AmountCase{"down", "Down", 300.0f, 0, ""},
                                           AmountCase{"up", "up", -300.0f, 0, ""},
                                           AmountCase{"number", "-120.5", -120.5f, 0, ""},
                                           AmountCase{"top", "TOP", std::nullopt, 1, ""},
                                           AmountCase{"end", "end", std::nullopt, 2, ""},
                                           AmountCase{"infinite", "inf", std::nullopt, 0,
                                                      "\"inf\": give points (positive scrolls down), top or bottom"},
                                           AmountCase{"nan", "NaN", std::nullopt, 0,
                                                      "\"nan\": give points (positive scrolls down), top or bottom"}));

// The rows spell out uint64_t or std::string so that it is clear which kind of target is meant. An
// error row carries uint64_t{0}, which is not compared.
struct TargetCase {
    const char* name;
    const char* text;
    Target target;
    const char* error;
};

class ParseTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ParseTargetTest, IsANumberFrom1OrTitleWords) {
    auto r = parse_target(GetParam().text);
    ASSERT_EQ(message_of(r), GetParam().error);
    if (r) {
        EXPECT_EQ(*r, GetParam().target);
    }
}

// Text that is not a plain whole number falls back to title words instead of failing, so -2 and
// 1.5 are titles. So is a row of twenty nines, which exceeds the 64-bit maximum of
// 18446744073709551615. Zero is the exception: it reads as a number and is refused with its own
// message. Titles are trimmed but keep their capitals.
INSTANTIATE_TEST_SUITE_P(
    Targets, ParseTargetTest,
    ::testing::Values(TargetCase{"number", "2", uint64_t{2}, ""}, TargetCase{"plus", "+2", uint64_t{2}, ""},
                      TargetCase{"zero", "0", uint64_t{0}, "numbers count from 1"},
                      TargetCase{"title", " Rarefaction curve ", std::string("Rarefaction curve"), ""},
                      TargetCase{"negative_is_title", "-2", std::string("-2"), ""},
                      TargetCase{"fraction_is_title", "1.5", std::string("1.5"), ""},
                      TargetCase{"too_long_is_title", "99999999999999999999", std::string("99999999999999999999"), ""},
                      TargetCase{"empty", " ", uint64_t{0}, "give a number (from 1) or words of a title"}));

TEST(FirstText, TriesKeysInOrderAndSkipsNullListsAndObjects) {
    auto doc = tal::json::parse(R"({"title": null, "list": [1], "text": 12, "flag": false, "n": 1.50})");
    // Stops the test before doc.value is dereferenced if the JSON did not parse.
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(first_text(*doc.value, {"title", "text"}), "12");
    // The list is passed over, but false is a real value and gives its text; it is not treated as
    // missing.
    EXPECT_EQ(first_text(*doc.value, {"list", "flag"}), "false");
    EXPECT_EQ(first_text(*doc.value, {"n"}), "1.50");  // the number's text as written
    EXPECT_EQ(first_text(*doc.value, {"title", "list", "missing"}), std::nullopt);
    // A value that is not an object has no keys, so the answer is empty even when the string
    // equals the key asked for.
    EXPECT_EQ(first_text(tal::json::Value::string("x"), {"x"}), std::nullopt);
}

// Strict about form: the whole text must be a number, so a leading blank or an exponent without
// digits gives no value, though a leading plus is allowed.
TEST(ReadFloat32, RoundsTheTextToThirtyTwoBits) {
    EXPECT_EQ(read_float32("0.1"), 0.1f);
    EXPECT_EQ(read_float32("+1e3"), 1000.0f);
    EXPECT_TRUE(std::isinf(*read_float32("-Infinity")));
    // 1e39 is beyond the largest float, about 3.4e38, and becomes infinity instead of a refusal.
    // Code that needs a finite number has to check for that itself.
    EXPECT_EQ(read_float32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(read_float32(" 1"), std::nullopt);
    EXPECT_EQ(read_float32("1e"), std::nullopt);
}

}  // namespace
