// Actions: the describing texts of every kind that reports, logs and subtitles show, and copies
// that share nothing with the original.
#include "action/action.hpp"

#include <gtest/gtest.h>
#include <limits>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// Each row pairs one action value with the whole text expected for it. The name plays no part in
// the comparison.
struct DescribeCase {
    const char* name;
    Action action;
    const char* text;
};

class DescribeAction : public ::testing::TestWithParam<DescribeCase> {};

// The texts must be equal in full, so a changed blank, quote or unit letter in any description
// fails its row.
TEST_P(DescribeAction, GivesTheShortText) { EXPECT_EQ(describe_action(GetParam().action), GetParam().text); }

// Optional parts that are absent leave no trace, not even a blank: Open without a capability has
// no slash, and Zoom without a region says "out". Search drops blanks only at its end, so " ace"
// keeps its own blank after the separator and shows two. A file name is quoted in "record start"
// only when it holds white space, while caption and title texts are always quoted, even an empty
// caption. Seconds carry an "s"; the wait of 250 and the scroll points stay bare. Do with false
// reads "plan" instead of "do".
INSTANTIATE_TEST_SUITE_P(
    Kinds, DescribeAction,
    ::testing::Values(
        DescribeCase{"home", act::Home{}, "home"}, DescribeCase{"search_empty", act::Search{""}, "search"},
        DescribeCase{"search_trailing_blanks_dropped", act::Search{"gc  "}, "search gc"},
        DescribeCase{"search_trailing_unicode_blank_dropped", act::Search{"gc\u3000"}, "search gc"},
        DescribeCase{"search_leading_blanks_kept", act::Search{" ace"}, "search  ace"},
        DescribeCase{"choose", act::Choose{3}, "choose 3"},
        DescribeCase{"open_model", act::Open{"computational_biology", std::nullopt}, "open computational_biology"},
        DescribeCase{"open_capability", act::Open{"computational_biology", "bio_ace"},
                     "open computational_biology/bio_ace"},
        DescribeCase{"ask", act::Ask{"what is x?"}, "ask what is x?"},
        DescribeCase{"set_value_with_blank", act::Set{"R1", "120 ohm", std::nullopt}, "set R1 120 ohm"},
        DescribeCase{"set_with_unit", act::Set{"m", "3", "kg"}, "set m 3 kg"},
        DescribeCase{"find", act::Find{"v"}, "find v"}, DescribeCase{"compute", act::Compute{}, "compute"},
        DescribeCase{"reset", act::Reset{}, "reset"},
        DescribeCase{"tab_inputs", act::SelectTab{Tab::Inputs}, "tab inputs"},
        DescribeCase{"tab_explanation", act::SelectTab{Tab::Explanation}, "tab explanation"},
        DescribeCase{"figure_number", act::Figure{uint64_t{2}}, "figure 2"},
        DescribeCase{"enlarge_title", act::Enlarge{std::string("Tree")}, "enlarge Tree"},
        DescribeCase{"next_figure", act::NextFigure{}, "next figure"},
        DescribeCase{"previous_figure", act::PreviousFigure{}, "previous figure"},
        DescribeCase{"reading", act::Reading{uint64_t{1}}, "reading 1"},
        DescribeCase{"close_reading", act::CloseReading{}, "close reading"},
        DescribeCase{"close", act::Close{}, "close"}, DescribeCase{"about", act::About{}, "about"},
        DescribeCase{"theme_light", act::Theme{ThemeChoice::Light}, "theme light"},
        DescribeCase{"theme_dark", act::Theme{ThemeChoice::Dark}, "theme dark"},
        DescribeCase{"nav_toggle", act::Nav{Visibility::Toggle}, "nav toggle"},
        DescribeCase{"nav_show", act::Nav{Visibility::Show}, "nav show"},
        DescribeCase{"scroll_points", act::Scroll{"answer", -300.0f}, "scroll answer -300"},
        DescribeCase{"scroll_fraction", act::Scroll{"answer", 1.5f}, "scroll answer 1.5"},
        DescribeCase{"scroll_top", act::Scroll{"inputs", ScrollTop{}}, "scroll inputs top"},
        DescribeCase{"scroll_bottom", act::Scroll{"inputs", ScrollBottom{}}, "scroll inputs bottom"},
        DescribeCase{"resize", act::Resize{1600, 1000}, "resize 1600x1000"},
        DescribeCase{"wait", act::Wait{250}, "wait 250"}, DescribeCase{"wait_idle", act::WaitIdle{}, "wait idle"},
        DescribeCase{"screenshot", act::Screenshot{"a.png", std::nullopt}, "screenshot a.png"},
        DescribeCase{"screenshot_region", act::Screenshot{"a.png", "answer"}, "screenshot a.png answer"},
        DescribeCase{"copy_answer", act::CopyAnswer{}, "copy answer"},
        DescribeCase{"state", act::State{std::nullopt}, "state"},
        DescribeCase{"state_file", act::State{"s.json"}, "state s.json"}, DescribeCase{"quit", act::Quit{}, "quit"},
        DescribeCase{"do", act::Do{"open ace", true}, "do open ace"},
        DescribeCase{"plan", act::Do{"open ace", false}, "plan open ace"},
        DescribeCase{"record_start_spaced", act::RecordStart{"my video.mp4", std::nullopt},
                     "record start \"my video.mp4\""},
        DescribeCase{"record_start_fps", act::RecordStart{"my video.mp4", 30u}, "record start \"my video.mp4\" 30"},
        DescribeCase{"record_start_plain", act::RecordStart{"v.mp4", std::nullopt}, "record start v.mp4"},
        DescribeCase{"record_stop", act::RecordStop{}, "record stop"},
        DescribeCase{"caption", act::Caption{"Hello", 3.0f}, "caption \"Hello\" 3s"},
        DescribeCase{"caption_empty", act::Caption{"", std::nullopt}, "caption \"\""},
        DescribeCase{"title", act::Title{"Intro", "", std::nullopt, std::nullopt, std::nullopt}, "title \"Intro\""},
        DescribeCase{"title_subtitle", act::Title{"Intro", "part 1", std::nullopt, std::nullopt, 3.0f},
                     "title \"Intro | part 1\" 3s"},
        DescribeCase{"narrate", act::Narrate{"Hi there", std::nullopt, false}, "narrate Hi there"},
        DescribeCase{"chapter", act::Chapter{"One"}, "chapter One"},
        DescribeCase{"zoom_out", act::Zoom{std::nullopt, 2.0f}, "zoom out 2s"},
        DescribeCase{"zoom_region", act::Zoom{"answer", std::nullopt}, "zoom answer"},
        DescribeCase{"highlight", act::Highlight{"answer", 1.5f}, "highlight answer 1.5s"}));

// A row for float_text, the number format expected to be free of exponents and needless digits.
struct FloatCase {
    const char* name;
    float value;
    const char* text;
};

class FloatText : public ::testing::TestWithParam<FloatCase> {};

// Exact text is compared rather than a parsed number, because 1600 and 1600.0 are the same value
// but only the first is accepted.
TEST_P(FloatText, IsShortestWithoutExponent) { EXPECT_EQ(float_text(GetParam().value), GetParam().text); }

// Whole values lose the decimal point, so 1600.0f gives "1600". The nearest float to 0.1 is
// slightly off, yet the text must be "0.1", the shortest form that still names that float. Both
// ends of the scale are written out: 1e10f as eleven digits and 1e-7f as "0.0000001", where a
// general number format would often switch to an exponent. The last row passes a negated NaN and
// expects plain "nan", so a sign on NaN must not reach the text.
INSTANTIATE_TEST_SUITE_P(Floats, FloatText,
                         ::testing::Values(FloatCase{"whole", 1600.0f, "1600"}, FloatCase{"half", 1.5f, "1.5"},
                                           FloatCase{"negative", -300.0f, "-300"}, FloatCase{"tenth", 0.1f, "0.1"},
                                           FloatCase{"fraction_of_large", 5000.5f, "5000.5"},
                                           FloatCase{"large", 1e10f, "10000000000"},
                                           FloatCase{"small", 1e-7f, "0.0000001"}, FloatCase{"zero", 0.0f, "0"},
                                           FloatCase{"infinite", std::numeric_limits<float>::infinity(), "inf"},
                                           FloatCase{"nan", -std::numeric_limits<float>::quiet_NaN(), "nan"}));

// Quotes are added only when the text contains white space; other text comes back unchanged, which
// keeps simple file names bare in the descriptions above.
TEST(QuoteIfSpaced, QuotesAnyWhiteSpace) {
    EXPECT_EQ(quote_if_spaced("a b"), "\"a b\"");
    // In UTF-8 this character takes two bytes, neither of them an ASCII blank, so the check has to
    // work on characters and not on bytes. The character itself stays inside the quotes and is not
    // turned into an ordinary blank.
    EXPECT_EQ(quote_if_spaced("a\u00a0b"), "\"a\u00a0b\"");  // no-break space is white space
    EXPECT_EQ(quote_if_spaced("ab"), "ab");
}

}  // namespace
