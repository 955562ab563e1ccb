// The text command language: one line gives one action (shown by its description) or one message.
#include "action/command.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

// This has to stand in the same namespace as the row type, because GoogleTest finds PrintTo
// through the namespace of the type it prints. The template only accepts types with a name member,
// so other values keep the framework's own printing.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// The strings are not owned. Rows are built from string literals, which last for the whole run, so
// the framework can copy a row freely.
struct LineCase {
    const char* name;
    // Goes to the parser untouched; capitals, tabs and blanks at either end are part of what a row
    // tests.
    const char* line;
    // One column serves both endings, so a row does not record whether its line parsed: for
    // "choose +2" this is the description "choose 2", for "choose 0" it is the message.
    const char* result;  // the action's description, or the message
};

// Holds no state; it only ties the test body to the table that feeds it.
class ParseActionText : public ::testing::TestWithParam<LineCase> {};

// The whole text is compared, so the wording, quotes and spacing of descriptions and messages are
// fixed by the table. Rewording either one means changing its rows too.
TEST_P(ParseActionText, GivesTheActionOrTheMessage) {
    auto r = parse_action_text(GetParam().line);
    // The condition keeps each read on its own side: *r needs an action, error() needs a failure.
    // Describing the action lets several spellings meet in one text, as "exit" and "quit later"
    // both give "quit". The text hides where one field ends and the next begins, which is why the
    // ParseActionTextFields tests look at the fields themselves.
    EXPECT_EQ(r ? describe_action(*r) : r.error().message, GetParam().result);
}

// No name generator is given, so the tests are numbered and a new row in the middle shifts the
// numbers after it. Some commands ignore trailing words ("home now") while others refuse them
// ("next page"). Times for wait come out in milliseconds: "1.5s" gives 1500 and a bare 5 stays 5.
// Scrolling up is a negative amount, -300. Zoom and highlight take a time off the end and join the
// words left over, so "zoom the answer 2s" means the region "theanswer" for 2s.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseActionText,
    ::testing::Values(
        LineCase{"home", "home", "home"}, LineCase{"home_upper", "HOME", "home"},
        LineCase{"home_mixed", "Home", "home"}, LineCase{"home_ignores_rest", "home now", "home"},
        LineCase{"quit_ignores_rest", "quit later", "quit"}, LineCase{"exit", "exit", "quit"},
        LineCase{"compute_ignores_rest", "compute please", "compute"}, LineCase{"reset", "reset", "reset"},
        LineCase{"about", "about", "about"}, LineCase{"empty", "", "empty action"},
        LineCase{"blanks", " \t\u3000", "empty action"}, LineCase{"empty_quotes", "\"\" home", "empty action"},
        LineCase{"unknown", "frobnicate 3", "unknown action \"frobnicate 3\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        LineCase{"unknown_trimmed", "  frobnicate  3  ",
                 "unknown action \"frobnicate  3\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        LineCase{"next_page", "next page", "unknown action \"next page\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        LineCase{"copy_other", "copy question",
                 "unknown action \"copy question\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        LineCase{"search", "search gc  content ", "search gc  content"}, LineCase{"search_alone", "search", "search"},
        LineCase{"choose", "choose 3", "choose 3"}, LineCase{"choose_plus", "choose +2", "choose 2"},
        LineCase{"choose_zero", "choose 0", "choose <n>: the number of a search result, from 1"},
        LineCase{"choose_word", "choose two", "choose <n>: the number of a search result, from 1"},
        LineCase{"choose_nothing", "choose", "choose <n>: the number of a search result, from 1"},
        LineCase{"open_capability", "open computational_biology/bio_gc_content",
                 "open computational_biology/bio_gc_content"},
        LineCase{"open_trailing_slash", "open computational_biology/", "open computational_biology"},
        LineCase{"open_spaced", "open Computational Biology / GC content", "open Computational Biology/GC content"},
        LineCase{"open_nothing", "open  ", "give a model, or model/capability"},
        LineCase{"ask", "ask What is GC content? ", "ask What is GC content?"},
        LineCase{"ask_nothing", "ask", "give a question"}, LineCase{"set", "set seq ACGT", "set seq ACGT"},
        LineCase{"set_with_equals", "set R1 = 120 ohm", "set R1 120 ohm"},
        LineCase{"set_value_with_unit_words", "set R1 120 ohm", "set R1 120 ohm"},
        LineCase{"set_joined_equals", "set R1=120", "set <input> <value> [unit]"},
        LineCase{"set_quoted_input", "set \"flow rate\" 3", "set flow rate 3"},
        LineCase{"set_no_value", "set x", "set <input> <value> [unit]"}, LineCase{"find", "find v", "find v"},
        LineCase{"find_nothing", "find", "give the symbol to find"},
        LineCase{"tab", "tab What This Means", "tab explanation"},
        LineCase{"tab_bad", "tab answer", "\"answer\": use inputs, figures or explanation"},
        LineCase{"figure_number", "figure 2", "figure 2"}, LineCase{"figure_zero", "figure 0", "numbers count from 1"},
        LineCase{"enlarge_title", "enlarge Rarefaction curve", "enlarge Rarefaction curve"},
        LineCase{"reading_nothing", "reading", "give a number (from 1) or words of a title"},
        LineCase{"next", "next", "next figure"}, LineCase{"next_figure", "next Figure", "next figure"},
        LineCase{"prev", "prev", "previous figure"}, LineCase{"previous_figure", "previous figure", "previous figure"},
        LineCase{"close", "close", "close"}, LineCase{"close_reading", "close reading", "close reading"},
        LineCase{"close_banner", "close Banner", "close reading"},
        LineCase{"close_all", "close All", "close \"all\": use close, or close reading"},
        LineCase{"theme_alone", "theme", "theme toggle"}, LineCase{"theme_dark", "theme dark", "theme dark"},
        LineCase{"navigation_hide", "navigation off", "nav hide"}, LineCase{"nav_alone", "nav", "nav toggle"},
        LineCase{"toggle_nav", "toggle navigation", "nav toggle"},
        LineCase{"toggle_theme", "toggle Theme", "theme toggle"},
        LineCase{"toggle_alone", "toggle", "toggle \"\": use toggle nav or toggle theme"},
        LineCase{"toggle_other", "toggle About", "toggle \"about\": use toggle nav or toggle theme"},
        LineCase{"scroll_bottom", "scroll answer bottom", "scroll answer bottom"},
        LineCase{"scroll_up", "scroll Answer up", "scroll answer -300"},
        LineCase{"scroll_points", "scroll inputs 120.5", "scroll inputs 120.5"},
        LineCase{"scroll_figures", "scroll Figures 3",
                 "\"figures\" does not scroll: use one of navigation, home, model, answer, inputs, explanation, enlarged_figure"},
        // The page's content is a region of the window, not one of the areas that scroll.
        LineCase{"scroll_content", "scroll content top",
                 "\"content\" does not scroll: use one of navigation, home, model, answer, inputs, explanation, enlarged_figure"},
        LineCase{"scroll_no_amount", "scroll answer", "\"\": give points (positive scrolls down), top or bottom"},
        LineCase{"resize", "resize 1600x1000", "resize 1600x1000"},
        LineCase{"resize_too_large", "resize 8000x5000.5", "8000x5000.5: the window is between 640x480 and 7680x4320"},
        LineCase{"resize_form", "resize 1600*1000", "\"1600*1000\": write the size as WIDTHxHEIGHT, e.g. 1600x1000"},
        LineCase{"wait_alone", "wait", "wait idle"}, LineCase{"wait_idle", "wait IDLE", "wait idle"},
        LineCase{"wait_bare_is_ms", "wait 5", "wait 5"}, LineCase{"wait_ms", "wait 500", "wait 500"},
        LineCase{"wait_seconds", "wait 2s", "wait 2000"}, LineCase{"wait_fraction", "wait 1.5s", "wait 1500"},
        LineCase{"wait_minutes", "wait 10 min",
                 "\"10 min\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)"},
        LineCase{"screenshot", "screenshot a.png", "screenshot a.png"},
        LineCase{"screenshot_region", "screenshot \"my shot.png\"  figure:2 ", "screenshot my shot.png figure:2"},
        LineCase{"screenshot_nothing", "screenshot", "screenshot <file.png> [region]"},
        LineCase{"copy", "copy", "copy answer"}, LineCase{"copy_answer", "copy Answer", "copy answer"},
        LineCase{"state", "state", "state"}, LineCase{"state_file", "state out/s.json", "state out/s.json"},
        LineCase{"do", "do open gc content", "do open gc content"},
        LineCase{"intent", "intent open gc content", "do open gc content"},
        LineCase{"plan", "plan open gc content", "plan open gc content"},
        LineCase{"plan_nothing", "plan", "give a sentence"},
        LineCase{"record_alone", "record", "record start <file.mp4> [fps], or record stop"},
        LineCase{"record_pause", "record pause", "record start <file.mp4> [fps], or record stop"},
        LineCase{"record_start_alone", "record start", "record start <file.mp4> [fps]"},
        LineCase{"record_start_quoted", "record start \"my tour.mp4\" 24", "record start \"my tour.mp4\" 24"},
        LineCase{"record_start_fps_word", "record START v.mp4 30fps", "record start v.mp4 30"},
        LineCase{"record_start_bad_fps", "record start v.mp4 30.0", "\"30.0\": frames a second, 1 to 120"},
        LineCase{"record_stop", "record stop now", "record stop"}, LineCase{"record_end", "record end", "record stop"},
        LineCase{"caption_alone", "caption", "caption \"\""},
        LineCase{"caption_quoted", "caption \"Step two\" 2s", "caption \"Step two\" 2s"},
        LineCase{"caption_unclosed", "caption \"Step two", "the text has no closing quote"},
        LineCase{"title_with_subtitle", "title Welcome | to the model 3s", "title \"Welcome | to the model\" 3s"},
        LineCase{"title_quoted_bar", "title \"A | B\"", "title \"A | B\""},
        LineCase{"title_only_subtitle", "title | only a subtitle",
                 "title <text> [| <line under it>] [seconds, e.g. 3s]"},
        LineCase{"title_alone", "title", "title <text> [| <line under it>] [seconds, e.g. 3s]"},
        LineCase{"narrate", "narrate Here we go", "narrate Here we go"},
        LineCase{"say_nothing", "say", "give the text to narrate"},
        LineCase{"chapter", "chapter Part one", "chapter Part one"},
        LineCase{"chapter_nothing", "chapter", "give the chapter's title"},
        LineCase{"zoom_out", "zoom out", "zoom out"}, LineCase{"zoom_window", "zoom Window 2s", "zoom out 2s"},
        LineCase{"zoom_reset", "zoom reset", "zoom out"},
        LineCase{"zoom_alone", "zoom", "zoom <region> [seconds], or zoom out [seconds]"},
        LineCase{"zoom_region", "zoom answer 3s", "zoom answer 3s"},
        LineCase{"zoom_time_alone_is_region", "zoom 3s", "zoom 3s"},
        LineCase{"zoom_words_join", "zoom the answer 2s", "zoom theanswer 2s"},
        LineCase{"zoom_keeps_case", "zoom Figure:1", "zoom Figure:1"},
        LineCase{"highlight", "highlight ask box 1.5s", "highlight askbox 1.5s"},
        LineCase{"highlight_alone", "highlight", "highlight <region> [seconds]"}));

// The description "set R1 120 ohm" does not show where the value stops, so the fields are checked
// one by one. The first word is the input, a "=" standing alone is dropped, and the rest of the
// line is the value.
TEST(ParseActionTextFields, SetFromTextHasNoUnit) {
    auto r = parse_action_text("set R1 = 120 ohm");
    // Ends the test if the line did not parse, since *r below needs an action.
    ASSERT_TRUE(r);
    // Also checks the kind of action: std::get throws if the variant holds another alternative.
    // The result refers into r, so r has to stay alive while it is used.
    const auto& set = std::get<act::Set>(*r);
    EXPECT_EQ(set.input, "R1");
    EXPECT_EQ(set.value, "120 ohm");
    // Absent, not empty text. The unit words stay in value, so code that takes a Set made from a
    // text line cannot count on this field.
    EXPECT_EQ(set.unit, std::nullopt);
}

// A slash in front is accepted and leaves the model empty, whereas "open" followed by blanks alone
// is refused. Code that handles act::Open therefore has to expect an empty model beside a filled
// capability.
TEST(ParseActionTextFields, OpenWithEmptyModel) {
    auto r = parse_action_text("open /bio_gc_content");
    ASSERT_TRUE(r);
    const auto& open = std::get<act::Open>(*r);
    EXPECT_EQ(open.model, "");
    EXPECT_EQ(open.capability, "bio_gc_content");
}

// The line divides into three: the closing "3s" becomes the seconds and does not stay in the
// subtitle, and the text on either side of the bar is trimmed to "Welcome" and "to the model".
TEST(ParseActionTextFields, TitleOpensAChapterOfItsName) {
    auto r = parse_action_text("title Welcome | to the model 3s");
    ASSERT_TRUE(r);
    const auto& title = std::get<act::Title>(*r);
    EXPECT_EQ(title.title, "Welcome");
    EXPECT_EQ(title.subtitle, "to the model");
    // Plain equality is enough because 3 is exact in a float.
    EXPECT_EQ(title.seconds, 3.0f);
    // The line does not ask for a chapter. The field is filled from the title alone, without the
    // subtitle.
    EXPECT_EQ(title.chapter, "Welcome");
    // Left absent; the title is not copied here as it is for the chapter.
    EXPECT_EQ(title.narrate, std::nullopt);
}

// "say" is a second word for "narrate" and gives the same action type. The blanks around the text
// are dropped, the extra one after the command word included.
TEST(ParseActionTextFields, NarrateHasNoCaptionAndDoesNotBlock) {
    auto r = parse_action_text("say  Hello there ");
    ASSERT_TRUE(r);
    const auto& narrate = std::get<act::Narrate>(*r);
    EXPECT_EQ(narrate.text, "Hello there");
    // The line mentions neither a caption nor blocking, so this and the next check fix what a
    // plain text line leaves in those fields.
    EXPECT_EQ(narrate.caption, std::nullopt);
    EXPECT_FALSE(narrate.block);
}

// A time counts as the duration only when a region comes before it: "zoom answer 3s" has both,
// while here "3s" is all there is and becomes the region. The description would read "zoom 3s"
// either way, so only the fields can tell the two apart.
TEST(ParseActionTextFields, ZoomTimeAloneIsARegion) {
    auto r = parse_action_text("zoom 3s");
    ASSERT_TRUE(r);
    const auto& zoom = std::get<act::Zoom>(*r);
    EXPECT_EQ(zoom.region, "3s");
    EXPECT_EQ(zoom.seconds, std::nullopt);
}

// "plan" and "do" share one action type and differ in the run flag. Code that handles act::Do has
// to look at run, or a line that only asks for a plan would be carried out.
TEST(ParseActionTextFields, PlanDoesNotRun) {
    auto r = parse_action_text("plan open x");
    ASSERT_TRUE(r);
    EXPECT_FALSE(std::get<act::Do>(*r).run);
    // The parsed result is a temporary, which lives until the end of the full expression, long
    // enough for run to be read.
    EXPECT_TRUE(std::get<act::Do>(*parse_action_text("do open x")).run);
}

}  // namespace
