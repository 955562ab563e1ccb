// The capability page on a private virtual X server, seen in window dumps: a capability opened at
// start shows its solved answer, a question whose values the capability refuses shows the refusal,
// a question nothing reads shows the not-read notice, and a question typed into the ask box with
// real key events is answered and comes back with the history keys. Each run ends with SIGTERM and
// must close normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "case_names.hpp"
#include "window_session.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

constexpr int screen_w = 1600, screen_h = 1000;
constexpr uint32_t dark_success = 0x3ddc97, light_success = 0x0f8055, dark_error = 0xff867a, light_error = 0xb03528,
                   dark_error_box = 0x34181a, dark_card = 0x15151d, ask_enabled = 0xe02a6f;

class PageWindow : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb", "xwd", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("page-window", "1600x1000x24"));
    }
    void start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--size", "1600x1000"});
        ASSERT_TRUE(launch(args));
    }
};

uint32_t at(const test::Picture& p, int px, int py) { return test::pixel_at(p, px, py); }

// The longest run of the colour along any line of the picture.
int longest_run(const test::Picture& p, uint32_t colour) {
    int best = 0;
    for (int py = 0; py < p.height; ++py) {
        int length = 0;
        for (int px = 0; px < p.width; ++px) {
            length = at(p, px, py) == colour ? length + 1 : 0;
            best = std::max(best, length);
        }
    }
    return best;
}

// Pixels of the colour on the lines from y0 up to y1.
size_t count_in_lines(const test::Picture& p, uint32_t colour, int y0, int y1) {
    size_t n = 0;
    for (int py = std::max(0, y0); py < std::min(p.height, y1); ++py)
        for (int px = 0; px < p.width; ++px) n += at(p, px, py) == colour;
    return n;
}

struct ThemeCase {
    const char* name;
    const char* theme;
    uint32_t success, error;
};
class OpenAtStart : public PageWindow, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(OpenAtStart, ShowsTheSolvedAnswer) {
    const auto& c = GetParam();
    start({"--open", "computational_biology/bio_ace", "--theme", c.theme});
    test::Picture p = dump_until([&](const test::Picture& q) { return q.count(c.success) > 20; });
    ASSERT_EQ(p.width, screen_w);
    // The headline's status dot is a filled circle: its inside has the exact colour.
    EXPECT_GT(p.count(c.success), 20u);
    EXPECT_EQ(p.count(c.error), 0u);
    close_normally();
}
INSTANTIATE_TEST_SUITE_P(Themes, OpenAtStart,
                         ::testing::Values(ThemeCase{"dark", "dark", dark_success, dark_error},
                                           ThemeCase{"light", "light", light_success, light_error}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageWindow, RefusedValuesShowInTheAnswerCard) {
    start({"--ask", "ACE richness estimator: counts = [1, 1, 1, 1, 1, 1, 20, 50], rare_threshold = 10"});
    test::Picture p = dump_until(
        [](const test::Picture& q) { return q.count(dark_error) > 20 && q.count(dark_error_box) > 1000; });
    EXPECT_GT(p.count(dark_error), 20u);
    // The error box stands in the answer card of the left column.
    const int box = longest_run(p, dark_error_box);
    EXPECT_GT(box, 200);
    EXPECT_LT(box, screen_w / 2);
    EXPECT_EQ(p.count(dark_success), 0u);
    close_normally();
}

TEST_F(PageWindow, QuestionNothingReadsShowsTheNotice) {
    start({"--ask", "xyzzy plugh"});
    test::Picture p = dump_until(
        [](const test::Picture& q) { return longest_run(q, dark_error_box) > screen_w * 55 / 100; });
    EXPECT_GT(longest_run(p, dark_error_box), screen_w * 55 / 100);
    // The title in the error colour stands on the notice: the lines its background spans.
    int top = -1, bottom = -1;
    for (int py = 0; py < p.height; ++py) {
        int length = 0, best = 0;
        for (int px = 0; px < p.width; ++px) {
            length = at(p, px, py) == dark_error_box ? length + 1 : 0;
            best = std::max(best, length);
        }
        if (best > screen_w * 55 / 100) {
            if (top < 0) top = py;
            bottom = py;
        }
    }
    ASSERT_GE(top, 0);
    EXPECT_GT(count_in_lines(p, dark_error, top, bottom), 20u);
    close_normally();
}

TEST_F(PageWindow, TypedQuestionIsAnsweredAndComesBackWithTheHistoryKeys) {
    start({});
    dump_until([](const test::Picture& q) { return q.count(dark_card) > 10000; });
    // Keys go to the window under the pointer; the ask box has the focus from the start.
    xdotool({"mousemove", "800", "400"});
    xdotool(
        {"type", "--delay", "20", "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"});
    const int ask_top = screen_h - 150;
    test::Picture p = dump_until(
        [&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) > 500; });
    EXPECT_GT(count_in_lines(p, ask_enabled, ask_top, screen_h), 500u);
    xdotool({"key", "Return"});
    p = dump_until([](const test::Picture& q) { return q.count(dark_success) > 20; });
    EXPECT_GT(p.count(dark_success), 20u);
    EXPECT_EQ(p.count(dark_error), 0u);
    // The box is empty again: the Ask button is disabled.
    EXPECT_EQ(count_in_lines(p, ask_enabled, ask_top, screen_h), 0u);

    xdotool({"key", "Up"});
    p = dump_until([&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) > 500; });
    EXPECT_GT(count_in_lines(p, ask_enabled, ask_top, screen_h), 500u);
    xdotool({"key", "Down"});
    p = dump_until([&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) == 0; });
    EXPECT_EQ(count_in_lines(p, ask_enabled, ask_top, screen_h), 0u);
    close_normally();
}

}  // namespace
