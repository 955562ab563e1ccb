// The window at its edges, on a private virtual X server, seen in window dumps: the ask box's text
// is selected with Ctrl+A and replaced by what is typed next; a narrow, low window with a question
// notice keeps the figures card at its least height and scrolls the page to it with the wheel; and
// a wide window shows the trihybrid cross's answer. With TALVIO_SCREENSHOT_DIR set the dumps are
// kept there. Each run ends with SIGTERM and must close normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "window_session.hpp"

namespace {

constexpr uint32_t dark_success = 0x3ddc97, dark_card = 0x15151d, ask_enabled = 0xe02a6f, dark_error_box = 0x34181a;

uint32_t at(const test::Picture& p, int px, int py) { return test::pixel_at(p, px, py); }

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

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

// The lines, above `bottom`, that hold a pixel near the figures' curve colour: how far apart the
// first and the last are.
int curve_extent(const test::Picture& p, int bottom) {
    constexpr uint32_t curve = 0xe0306f;
    int first = -1, last = -1;
    for (int py = 0; py < std::min(bottom, p.height); ++py)
        for (int px = 0; px < p.width; ++px)
            if (near(at(p, px, py), curve, 12)) {
                if (first < 0) first = py;
                last = py;
                break;
            }
    return first < 0 ? 0 : last - first;
}

// The middle of the first chip right of the selected chip (its accent fill) on the lines from y0
// to y1, right of x0.
std::optional<std::pair<int, int>> chip_right_of_selected(const test::Picture& p, int x0, int y1) {
    constexpr uint32_t selected_fill = 0x3a1628, chip_fill = 0x1c1c26;
    auto run_from = [&](int py, int from, uint32_t colour) -> std::optional<std::pair<int, int>> {
        int length = 0;
        for (int px = from; px < p.width; ++px) {
            length = at(p, px, py) == colour ? length + 1 : 0;
            if (length >= 40) {
                int end = px;
                while (end + 1 < p.width && at(p, end + 1, py) == colour) ++end;
                return std::pair{px - 39, end};
            }
        }
        return std::nullopt;
    };
    for (int py = 60; py < std::min(y1, p.height); ++py) {
        auto selected = run_from(py, x0, selected_fill);
        if (!selected) continue;
        // The chip's middle line: a few lines further down the pill is at its widest.
        const int middle = py + 10;
        auto next = run_from(middle, selected->second + 1, chip_fill);
        if (next) return std::pair{(next->first + next->second) / 2, middle};
    }
    return std::nullopt;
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
    xdotool({"type", "--delay", "20",
             "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"});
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
    test::Picture p = dump_until([](const test::Picture& q) { return q.count(dark_success) > 20; }, "answered");
    ASSERT_GT(p.count(dark_success), 20u);
    // The figures tab's chip stands right of the selected inputs chip on the tab strip.
    std::optional<std::pair<int, int>> figures_chip = chip_right_of_selected(p, 300, ask_top);
    ASSERT_TRUE(figures_chip) << "no tab strip";
    click(figures_chip->first, figures_chip->second);
    // The wheel over the tab strip scrolls the page, not a card.
    p = dump_until([&](const test::Picture& q) { return curve_extent(q, ask_top) > 0; }, "figures");
    const int before = curve_extent(p, ask_top);
    for (int i = 0; i < 10; ++i) xdotool({"click", "5"});
    p = dump_until([&](const test::Picture& q) { return curve_extent(q, ask_top) > std::max(before, 120); },
                   "scrolled");
    // The progress curve spans a picture at least as high as the smallest grid cell allows, not a
    // strip of a few lines.
    EXPECT_GT(curve_extent(p, ask_top), 120);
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
