// The frame's small rules: when the navigation shows and the window is short, the overview's
// columns, the breadcrumb's width, digit groups, the texts of the top bar and about box, and the
// ask field's history keys.
#include "app/panel_rules.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "ui/ask_history.hpp"

namespace {

// Calls small functions with plain values, often on both sides of a limit, and compares the exact
// result or text. Where one rule has many inputs, a table of named rows drives a single
// parameterized body. The history tests work differently: one key changes the text and the cursor
// that the next key reads, so the order of their calls matters.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// A width of 900 already counts as wide. Shown and Hidden ignore the width, so they are tried at
// 300 and 3000, where Automatic would say the opposite.
TEST(NavigationWide, AutomaticFollowsTheWindowWidth) {
    EXPECT_FALSE(navigation_wide(NavigationMode::Automatic, 899));
    EXPECT_TRUE(navigation_wide(NavigationMode::Automatic, 900));
    EXPECT_TRUE(navigation_wide(NavigationMode::Shown, 300));
    EXPECT_FALSE(navigation_wide(NavigationMode::Hidden, 3000));
}

TEST(WindowShort, Below800) {
    EXPECT_TRUE(window_short(799));
    EXPECT_FALSE(window_short(800));
}

struct ColumnCase {
    const char* name;
    float width;
    size_t columns;
};
class TopicColumns : public ::testing::TestWithParam<ColumnCase> {};
TEST_P(TopicColumns, FromTheAvailableWidth) { EXPECT_EQ(topic_column_count(GetParam().width), GetParam().columns); }
// Zero and negative widths still give one column, and 5000 stops at three. The step from two to
// three lies above 1000 and no higher than 1026.
INSTANTIATE_TEST_SUITE_P(Widths, TopicColumns,
                         ::testing::Values(ColumnCase{"w1000", 1000, 2}, ColumnCase{"w1026", 1026, 3},
                                           ColumnCase{"w300", 300, 1}, ColumnCase{"w0", 0, 1},
                                           ColumnCase{"w5000", 5000, 3}, ColumnCase{"negative", -50, 1}));

// Topic i goes to column i % 3, so reading across the columns keeps the topics in order. The tenth
// topic has index 9, and 9 % 3 = 0 puts it in the first column.
TEST(DealTopics, RoundRobinIntoColumns) {
    auto columns = deal_topics(10, 3);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], (std::vector<size_t>{0, 3, 6, 9}));
    EXPECT_EQ(columns[1], (std::vector<size_t>{1, 4, 7}));
    EXPECT_EQ(columns[2], (std::vector<size_t>{2, 5, 8}));
}

// The breadcrumb gets what is left after 210: 500 - 210 = 290 and 270 - 210 = 60. At 269 that
// would be 59, so the lower limit of 60 takes over.
TEST(BreadcrumbWidth, AtLeast60) {
    EXPECT_FLOAT_EQ(breadcrumb_width(269), 60);
    EXPECT_FLOAT_EQ(breadcrumb_width(270), 60);
    EXPECT_FLOAT_EQ(breadcrumb_width(500), 290);
}

// What the top bar shows at a width: items are left out, About last, rather than drawn over one
// another; the breadcrumb gets the room between the two sides.
struct TopBarCase {
    const char* name;
    float bar_width;
    bool about, theme, model_name;
    float crumb_room;
};
class FitTopBar : public ::testing::TestWithParam<TopBarCase> {};

TEST_P(FitTopBar, NothingOverlaps) {
    const TopBarCase& c = GetParam();
    TopBarWidths widths;
    widths.nav = 26;
    widths.home = 80;
    widths.name = 160;
    widths.theme = 60;
    widths.about = 52;
    widths.spacing = 8;
    const TopBarFit fit = fit_top_bar(widths, c.bar_width);
    EXPECT_EQ(fit.about, c.about);
    EXPECT_EQ(fit.theme, c.theme);
    EXPECT_EQ(fit.name, c.model_name);
    EXPECT_FLOAT_EQ(fit.crumb_room, c.crumb_room);
}

// With all items shown, 458 of the width is taken (1320 - 862). Leaving out the name frees its 160
// and one spacing of 8, so 426 - 290 = 136; leaving out the theme frees 68 more, so 237 - 222 =
// 15. At 444 the difference is -14 and the room is held at 0: the name still shows, even though
// the breadcrumb has no room.
INSTANTIATE_TEST_SUITE_P(Widths, FitTopBar,
                         ::testing::Values(TopBarCase{"wide", 1320, true, true, true, 862},
                                           TopBarCase{"name_just_fits", 444, true, true, true, 0},
                                           TopBarCase{"name_left_out", 426, true, true, false, 136},
                                           TopBarCase{"theme_left_out", 237, true, false, false, 15},
                                           TopBarCase{"only_the_left_side", 160, false, false, false, 0},
                                           TopBarCase{"narrower_than_the_left_side", 100, false, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DigitsCase {
    const char* name;
    uint64_t n;
    const char* text;
};
class GroupDigits : public ::testing::TestWithParam<DigitsCase> {};
TEST_P(GroupDigits, CommaEveryThree) { EXPECT_EQ(group_digits(GetParam().n), GetParam().text); }
// The maximum has 20 digits, so its first group has two; it would come out wrong if the number
// passed through a signed type.
INSTANTIATE_TEST_SUITE_P(Numbers, GroupDigits,
                         ::testing::Values(DigitsCase{"zero", 0, "0"}, DigitsCase{"n999", 999, "999"},
                                           DigitsCase{"n1000", 1000, "1,000"},
                                           DigitsCase{"n1234567", 1234567, "1,234,567"},
                                           DigitsCase{"max", UINT64_MAX, "18,446,744,073,709,551,615"}));

TEST(PanelTexts, AsShown) {
    EXPECT_EQ(overview_stats_line(83, 10, "1.5.0"), "83 capabilities in 10 topics \u00b7 version 1.5.0");
    EXPECT_EQ(overview_row_text(83), "Overview \u00b7 83 capabilities");
    EXPECT_EQ(about_version_line("1.5.0"), "Version 1.5.0");
    EXPECT_EQ(about_counts_line(1, 83), "1 model, 83 capabilities.");
    EXPECT_EQ(about_counts_line(3, 1), "3 models, 1 capability.");
    EXPECT_EQ(about_counts_line(2, 1234567), "2 models, 1,234,567 capabilities.");
    EXPECT_EQ(drawn_with_line(Renderer::Glow), "Drawn with OpenGL (glow).");
    EXPECT_EQ(drawn_with_line(Renderer::Gl), "Drawn with OpenGL ES (gl).");
    EXPECT_EQ(navigation_tooltip(false), "Show the navigation");
    EXPECT_EQ(navigation_tooltip(true), "Hide the navigation");
    EXPECT_EQ(theme_button_label(true), "\u2600  Light");
    EXPECT_EQ(theme_button_label(false), "\u263e  Dark");
}

// With no cursor, the first Up takes the newest entry, at the end of the vector. At index 0 a
// further Up still returns true but leaves text and cursor as they are.
TEST(AskHistory, UpWalksBackAndStopsAtTheFirst) {
    std::vector<std::string> history{"q1", "q2", "q3"};
    std::string text;
    std::optional<size_t> cursor;
    for (const char* expected : {"q3", "q2", "q1", "q1"}) {
        EXPECT_TRUE(history_up(text, history, cursor));
        EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(cursor, 0u);
}

TEST(AskHistory, DownPastTheLastEndsBrowsing) {
    std::vector<std::string> history{"q1", "q2", "q3"};
    std::string text;
    std::optional<size_t> cursor;
    ASSERT_TRUE(history_up(text, history, cursor));
    EXPECT_TRUE(history_down(text, history, cursor));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(cursor);
    EXPECT_FALSE(history_down(text, history, cursor));
}

TEST(AskHistory, DownStepsForwardInside) {
    std::vector<std::string> history{"q1", "q2", "q3"};
    std::string text;
    std::optional<size_t> cursor;
    history_up(text, history, cursor);
    history_up(text, history, cursor);
    EXPECT_TRUE(history_down(text, history, cursor));
    EXPECT_EQ(text, "q3");
}

// False means the key was not used. Text typed outside browsing, a text of several lines and an
// empty history each refuse it, and the draft is not overwritten.
TEST(AskHistory, UpIsLeftToTheField) {
    std::optional<size_t> cursor;
    std::string typed = "draft";
    EXPECT_FALSE(history_up(typed, {"q1"}, cursor));
    EXPECT_EQ(typed, "draft");
    std::string lines = "a\nb";
    EXPECT_FALSE(history_up(lines, {"q1"}, cursor));
    std::string empty;
    EXPECT_FALSE(history_up(empty, {}, cursor));
}

}  // namespace
