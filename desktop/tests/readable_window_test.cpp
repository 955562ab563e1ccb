// The window at its edges, on a private virtual X server, seen in window dumps: the ask box's text
// is selected with Ctrl+A and replaced by what is typed next; a narrow, low window with a question
// notice keeps the figures card at its least height and scrolls the page to it with the wheel; and
// a wide window shows the trihybrid cross's answer. With TALVIO_SCREENSHOT_DIR set the dumps are
// kept there. Each run ends with SIGTERM and must close normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "window_session.hpp"

namespace {

constexpr uint32_t dark_success = 0x3ddc97, dark_card = 0x15151d, ask_enabled = 0xe02a6f, dark_error_box = 0x34181a;

uint32_t at(const test::Picture& p, int px, int py) { return test::pixel_at(p, px, py); }

size_t count_in_lines(const test::Picture& p, uint32_t colour, int y0, int y1) {
    size_t n = 0;
    for (int py = std::max(0, y0); py < std::min(p.height, y1); ++py)
        for (int px = 0; px < p.width; ++px) n += at(p, px, py) == colour;
    return n;
}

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

// The middles of the chips on the first line, right of x0 and above y1, that holds three or more
// (the tab strip): runs of a chip's fill, selected or not, at least 40 pixels long.
std::vector<std::pair<int, int>> tab_chips(const test::Picture& p, int x0, int y1) {
    constexpr uint32_t selected_fill = 0x3a1628, chip_fill = 0x1c1c26;
    for (int py = 60; py < std::min(y1, p.height); ++py) {
        std::vector<std::pair<int, int>> chips;
        int length = 0;
        uint32_t colour = 0;
        for (int px = x0; px <= p.width; ++px) {
            const uint32_t c = px < p.width ? at(p, px, py) : 0;
            if (length > 0 && c == colour) {
                ++length;
                continue;
            }
            if (length >= 40) chips.emplace_back(px - length / 2, py);
            length = (c == selected_fill || c == chip_fill) ? 1 : 0;
            colour = c;
        }
        if (chips.size() >= 3) return chips;
    }
    return {};
}

// The first line that holds the answer's status dot, or -1 when it is scrolled out of sight.
int status_dot_line(const test::Picture& p) {
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px)
            if (at(p, px, py) == dark_success) return py;
    return -1;
}

class ReadableWindow : public ::testing::Test, protected test::WindowSession {
protected:
    void start(int w, int h, std::vector<std::string> args) {
        if (std::string tool = test::missing_tool({"Xvfb", "xwd", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(open_display("readable-window", size + "x24"));
        args.insert(args.begin(), {"--size", size});
        ASSERT_TRUE(launch(args));
    }
};

TEST_F(ReadableWindow, CtrlAThenTypingReplacesTheAskBoxText) {
    start(1600, 1000, {});
    if (IsSkipped()) return;
    constexpr int screen_h = 1000, ask_top = screen_h - 150;
    dump_until([](const test::Picture& q) { return q.count(dark_card) > 10000; });
    xdotool({"mousemove", "800", "400"});
    xdotool({"type", "--delay", "20", "xyzzy plugh"});
    auto ask_ready = [&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) > 500; };
    test::Picture p = dump_until(ask_ready);
    ASSERT_GT(count_in_lines(p, ask_enabled, ask_top, screen_h), 500u);

    // Selected whole and deleted, the box is empty: the Ask button is disabled.
    xdotool({"key", "ctrl+a", "BackSpace"});
    p = dump_until([&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) == 0; });
    EXPECT_EQ(count_in_lines(p, ask_enabled, ask_top, screen_h), 0u);

    // Selected whole, the text gives way to the question typed next, which is then answered.
    xdotool({"type", "--delay", "20", "xyzzy plugh"});
    dump_until(ask_ready);
    xdotool({"key", "ctrl+a"});
    xdotool(
        {"type", "--delay", "20", "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"});
    xdotool({"key", "Return"});
    p = dump_until([](const test::Picture& q) { return q.count(dark_success) > 20; }, "answered");
    EXPECT_GT(p.count(dark_success), 20u);
    // Nothing read "xyzzy plugh": no not-read notice across the page.
    EXPECT_LT(longest_run(p, dark_error_box), 1600 * 55 / 100);
    close_normally();
}

TEST_F(ReadableWindow, NarrowLowWindowScrollsThePageToAFigureOfItsLeastHeight) {
    constexpr int screen_w = 900, screen_h = 700, ask_top = screen_h - 150;
    start(screen_w, screen_h, {"--ask", "Michaelis-Menten progress curve: S0 = 10, Vmax = 1, Km = 2, t = 5"});
    if (IsSkipped()) return;
    // Where the chips and the status dot stand is compared with later pictures: the page has
    // settled first, and again after each move.
    test::Picture p =
        settled_dump_until([](const test::Picture& q) { return q.count(dark_success) > 20; }, "answered");
    ASSERT_GT(p.count(dark_success), 20u);
    // The tab strip's second chip opens the figures: four of them, one at a time under chips,
    // whose panel needs more room than the window leaves under the answer, so the page scrolls to
    // bring the figure into view and the answer card moves up.
    const std::vector<std::pair<int, int>> chips = tab_chips(p, 300, ask_top);
    ASSERT_GE(chips.size(), 3u) << "no tab strip";
    const int dot_before = status_dot_line(p);
    ASSERT_GT(dot_before, 0);
    click(chips[1].first, chips[1].second + 2);
    p = settled_dump_until([&](const test::Picture& q) { return status_dot_line(q) < dot_before - 40; }, "figures");
    const int dot_shown = status_dot_line(p);
    ASSERT_LT(dot_shown, dot_before - 40) << "the figures tab did not bring its figure into view";
    // The wheel over the page scrolls it as a whole: the answer card comes back down.
    for (int i = 0; i < 10; ++i) xdotool({"click", "4"});
    p = dump_until([&](const test::Picture& q) { return status_dot_line(q) > std::max(dot_shown, 0) + 40; },
                   "scrolled");
    EXPECT_GT(status_dot_line(p), std::max(dot_shown, 0) + 40);
    // The ask box stays where it was.
    EXPECT_GT(count_in_lines(p, dark_card, ask_top, screen_h), 10000u);
    close_normally();
}

TEST_F(ReadableWindow, WideWindowShowsTheTrihybridAnswer) {
    start(2400, 1400, {"--ask", "Phenotype ratio of a cross: parent1 = AaBbCc, parent2 = AaBbCc"});
    if (IsSkipped()) return;
    test::Picture p = dump_until([](const test::Picture& q) { return q.count(dark_success) > 20; }, "answered");
    EXPECT_GT(p.count(dark_success), 20u);
    close_normally();
}

}  // namespace
