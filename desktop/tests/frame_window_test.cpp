// The window's frame on a private virtual X server, seen in window dumps and the log: the top
// bar, the navigation panel and the overview page where they belong, Ctrl+Enter on the start
// view, the about box over a dimmed window, the theme switch, the navigation toggle, and a
// normal close on SIGTERM.
#include <cmath>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "window_session.hpp"

namespace {

class FrameWindow : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb", "xwd", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        // The screen is the window's default size, so the window covers it from (0, 0).
        ASSERT_TRUE(open_display("frame-window", "1320x860x24"));
        ASSERT_TRUE(launch({}));
    }
};

using test::pixel_at;
uint32_t at(const test::Picture& p, int px, int py) { return pixel_at(p, px, py); }

// Long runs of a colour along one line of the picture.
int runs_on_line(const test::Picture& p, int py, uint32_t colour, int min_length) {
    int runs = 0, length = 0;
    for (int px = 0; px <= p.width; ++px) {
        if (px < p.width && at(p, px, py) == colour) {
            ++length;
        } else {
            if (length >= min_length) ++runs;
            length = 0;
        }
    }
    return runs;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

constexpr uint32_t dark_window = 0x0b0b10, dark_panel = 0x101017, dark_card = 0x15151d, dark_control = 0x1c1c26,
                   accent_background = 0x3a1628, light_window = 0xf6f4ef, light_panel = 0xefece5;

TEST_F(FrameWindow, ShowsTheFrameAndActsOnKeysAndClicks) {
    // A colour read here is compared with later pictures: the window has settled first.
    test::Picture p = settled_dump_until([](const test::Picture& q) { return q.count(dark_control) > 1000; });
    ASSERT_EQ(p.width, 1320);
    // The top bar is 52 high; the navigation panel 280 wide below it.
    EXPECT_EQ(at(p, 660, 4), dark_panel);
    EXPECT_EQ(at(p, 660, 56), dark_window);
    EXPECT_EQ(at(p, 150, 855), dark_panel);
    EXPECT_EQ(at(p, 290, 855), dark_window);
    // The overview's header card begins at the content margin, 68 points down.
    EXPECT_EQ(at(p, 1000, 66), dark_window);
    EXPECT_EQ(at(p, 1000, 72), dark_card);
    // Its topic cards stand in two columns; no navigation row is selected.
    EXPECT_EQ(runs_on_line(p, 236, dark_control, 200), 2);
    EXPECT_EQ(p.count(accent_background), 0u);

    // Ctrl+Enter on the start view, the ask field let go with Escape: the compute fails and says
    // why in the log. Both keys go in one batch, so Ctrl+Enter reaches the frame right after the
    // one that let the field go, as on a machine too busy to draw between them.
    xdotool({"mousemove", "700", "500"});
    xdotool({"key", "Escape", "ctrl+Return"});
    EXPECT_TRUE(test::wait_for_text(log, "compute: no capability is open (open one first)", 20));

    // About: the window dims under black at alpha 100; Escape closes the box. The sampled point lies
    // on the overview, whose cards move as capabilities land, so its colour is read first.
    const auto before = at(p, 1200, 700);
    auto dimmed = [](uint32_t c) {
        auto ch = [&](int shift) {
            return uint32_t(std::lround(((c >> shift) & 0xff) * (255.0 - 100.0) / 255.0)) << shift;
        };
        return ch(16) | ch(8) | ch(0);
    };
    click(1276, 26);
    p = dump_until([&](const test::Picture& q) { return near(at(q, 1200, 700), dimmed(before), 2); });
    EXPECT_TRUE(near(at(p, 1200, 700), dimmed(before), 2)) << std::hex << at(p, 1200, 700);
    xdotool({"key", "Escape"});
    p = settled_dump_until([](const test::Picture& q) { return q.count(dark_control) > 1000; });
    EXPECT_EQ(at(p, 1200, 700), before);

    // The theme button switches to the light theme.
    click(1190, 26);
    p = dump_until([](const test::Picture& q) { return q.count(light_window) > 10000; });
    EXPECT_EQ(at(p, 660, 4), light_panel);
    EXPECT_EQ(at(p, 290, 855), light_window);

    // The navigation button hides the panel, and a second click shows it again at its width.
    click(24, 26);
    p = dump_until([](const test::Picture& q) { return at(q, 150, 855) == light_window; });
    EXPECT_EQ(at(p, 150, 855), light_window);
    click(24, 26);
    p = dump_until([](const test::Picture& q) { return at(q, 150, 855) == light_panel; });
    EXPECT_EQ(at(p, 150, 855), light_panel);
    EXPECT_EQ(at(p, 290, 855), light_window);

    close_normally();
}

TEST_F(FrameWindow, SearchOpensTheFirstHitAndEscapeRevealsItsRow) {
    test::Picture p = dump_until([](const test::Picture& q) { return q.count(dark_control) > 1000; });
    xdotool({"mousemove", "700", "500"});
    xdotool({"key", "ctrl+k"});
    xdotool({"type", "--delay", "30", "ACE species richness estimator"});
    xdotool({"key", "Return"});
    // The overview gives way to the capability page's heading.
    p = dump_until([](const test::Picture& q) { return at(q, 1000, 72) == dark_window; });
    EXPECT_EQ(at(p, 1000, 72), dark_window);

    // Escape clears the search: the tree shows the capability's topic open and its row selected.
    // The selected row's accent bar, 3 wide and 15 high (45 points less its rounded corners), stands in
    // the navigation panel. The search's own hit is selected too, so the picture is awaited until the
    // bar shows: a loaded machine may take the picture before the keys are handled.
    auto accent_in_navigation = [](const test::Picture& q) {
        size_t n = 0;
        for (int py = 52; py < 860; ++py)
            for (int px = 0; px < 280; ++px) n += at(q, px, py) == 0xf0347a;
        return n;
    };
    // Both keys in one batch: Escape reaches the frames right after the one that asked the search
    // field to take the focus.
    xdotool({"key", "ctrl+k", "Escape"});
    p = dump_until(
        [&](const test::Picture& q) { return q.count(accent_background) > 500 && accent_in_navigation(q) >= 30; });
    EXPECT_GT(p.count(accent_background), 500u);
    EXPECT_GE(accent_in_navigation(p), 30u);  // the corners of the bar are smoothed
}

}  // namespace
