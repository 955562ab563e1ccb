// Figures on a private virtual X server, seen in window dumps: a solved answer's figures stand in
// the right column in both themes, the enlarged figure covers the window and steps with the arrow
// keys and closes with Escape, and a refused answer leaves no figure behind.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>

#include "window_session.hpp"

namespace {

namespace fs = std::filesystem;

// The light theme draws the green of curves darker (0x138a5e).
constexpr uint32_t series[] = {0xe0306f, 0x18a874, 0x138a5e, 0x7a5cf0};
constexpr uint32_t dark_window = 0x0b0b10, dark_card = 0x15151d, dark_error = 0xff867a, dark_success = 0x3ddc97;

// Where the figure series colours lie in a picture.
struct SeriesSpan {
    size_t count = 0;
    int min_x = INT_MAX, max_x = -1, min_y = INT_MAX;
    int width() const { return count ? max_x - min_x + 1 : 0; }
};

// The page's own two figures are curves drawn in series colours; a figure on screen shows at least
// this many of their pixels. They are drawn whatever the machine's load, unlike the sweep figures
// after them, which share a wall-clock allowance: a loaded machine may draw fewer of those, and
// fewer points in each, so no test here counts on them.
constexpr size_t figure_seen = 20;
constexpr const char* page = "computational_biology/bio_michaelis_menten_progress";

// A figure's anti-aliased lines may hit the window's colour in a pixel or two; a window not covered
// shows it in thousands.
constexpr size_t covered_window_at_most = 100;

SeriesSpan series_span(const test::Picture& p) {
    SeriesSpan s;
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (std::find(std::begin(series), std::end(series), p.rgb[i]) == std::end(series)) continue;
        const int x = int(i % size_t(p.width));
        ++s.count;
        s.min_y = std::min(s.min_y, int(i / size_t(p.width)));
        s.min_x = std::min(s.min_x, x);
        s.max_x = std::max(s.max_x, x);
    }
    return s;
}

// The enlarged figure stands as wide as the dialog: 1600 pixels less its margins and the window's
// safe area, for a figure 520 units wide.
constexpr double enlarged_pixels_per_unit = 1550.0 / 520.0;
// The first series colour may be the figure's own first text (its values line is drawn in the
// second series colour). Its letters' soft edge reaches a few pixels higher in the small raster
// stretched than in the sharp one; the rows this many units above the first series pixel are
// still the figure's empty top margin.
constexpr double soft_edge_units = 5;

// The dialog's inside: the columns its fill runs down for more than half the picture (its straight
// sides, within its border) and the first row on which both of them show the fill (below its
// rounded top corners). Outside it the page shows through the dimmed backdrop, which fades in
// over a few frames: a picture taken then differs from a later one by a level per channel there.
struct DialogInside {
    int left = -1, right = -1, top = -1;
    bool operator==(const DialogInside&) const = default;
};

DialogInside dialog_inside(const test::Picture& p) {
    DialogInside d;
    for (int x = 0; x < p.width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < p.height; ++y) {
            run = test::pixel_at(p, x, y) == dark_card ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest <= p.height / 2) continue;
        if (d.left < 0) d.left = x;
        d.right = x;
    }
    if (d.left < 0) return d;
    for (int y = 0; y < p.height && d.top < 0; ++y)
        if (test::pixel_at(p, d.left, y) == dark_card && test::pixel_at(p, d.right, y) == dark_card) d.top = y;
    return d;
}

// Inside the dialog, the rows above the figure's first text hold its header, with the figure's
// title and "i of n", and the figure's empty top margin: they tell which figure is shown, and how
// many the list holds, whichever raster stands below them. An enlarged figure is first shown as its
// small raster stretched, then redrawn sharp; back on a figure, the dialog shows its sharp raster
// at once. A loaded machine once showed the stretched raster when the test first looked, and the
// rows just above the first text, which took in the soft edge of its letters, never matched again.
bool same_figure_shown(const test::Picture& a, const test::Picture& b) {
    const int series_top = std::min(series_span(a).min_y, series_span(b).min_y);
    if (series_top == INT_MAX || a.width != b.width || a.height != b.height) return false;
    const DialogInside d = dialog_inside(a);
    if (d.top < 0 || !(dialog_inside(b) == d)) return false;
    const int end = series_top - 4 - int(soft_edge_units * enlarged_pixels_per_unit);
    if (end <= d.top) return false;
    for (int y = d.top; y < end; ++y) {
        const auto row = ptrdiff_t(size_t(y) * size_t(a.width));
        if (!std::equal(a.rgb.begin() + row + d.left, a.rgb.begin() + row + d.right + 1, b.rgb.begin() + row + d.left))
            return false;
    }
    return true;
}

class FiguresWindow : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb", "xwd", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("figures-window", "1600x1200x24"));
    }
    void start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--size", "1600x1200", "--open", page});
        ASSERT_TRUE(launch(args));
    }
};

TEST_F(FiguresWindow, SolvedAnswerShowsItsFiguresInTheRightColumnInBothThemes) {
    for (const char* theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        start({"--theme", theme});
        test::Picture p = dump_until([](const test::Picture& q) { return series_span(q).count > figure_seen; },
                                     std::string("figures-") + theme);
        const SeriesSpan s = series_span(p);
        EXPECT_GT(s.count, figure_seen);
        EXPECT_GE(s.min_x, 800);  // the right column
        EXPECT_LT(s.width(), 800);
        close_normally();
        fs::remove_all(work / "data");
    }
}

TEST_F(FiguresWindow, TheEnlargedFigureCoversTheWindowAndSteps) {
    // Both of the page's own figures are curves whose lines span the enlarged plot.
    start({"--enlarge", "0"});
    auto enlarged = [](const test::Picture& q) {
        return q.count(dark_window) <= covered_window_at_most && series_span(q).width() > 800;
    };
    // The picture the others are compared with is taken once the window has settled.
    test::Picture first = settled_dump_until(enlarged, "enlarged-1");
    EXPECT_LE(first.count(dark_window), covered_window_at_most);
    EXPECT_GT(series_span(first).width(), 800);

    // Right shows the second figure, Left the first again, Escape closes the dialog.
    xdotool({"mousemove", "5", "5"});
    xdotool({"key", "Right"});
    test::Picture second = dump_until(
        [&](const test::Picture& q) { return enlarged(q) && !same_figure_shown(q, first); }, "enlarged-2");
    EXPECT_FALSE(same_figure_shown(second, first));
    EXPECT_LE(second.count(dark_window), covered_window_at_most);
    EXPECT_GT(series_span(second).width(), 800);
    xdotool({"key", "Left"});
    test::Picture again = dump_until([&](const test::Picture& q) { return enlarged(q) && same_figure_shown(q, first); },
                                     "enlarged-3");
    EXPECT_TRUE(same_figure_shown(again, first));
    xdotool({"key", "Escape"});
    test::Picture closed = dump_until(
        [](const test::Picture& q) { return q.count(dark_window) > 10000 && series_span(q).min_x >= 800; }, "closed");
    EXPECT_GT(closed.count(dark_window), 10000u);
    EXPECT_GE(series_span(closed).min_x, 800);
    close_normally();
}

TEST_F(FiguresWindow, ARefusedAnswerLeavesNoFigure) {
    start({});
    test::Picture p = dump_until([](const test::Picture& q) { return series_span(q).count > figure_seen; }, "before");
    ASSERT_GT(series_span(p).count, figure_seen);
    xdotool({"mousemove", "5", "5"});
    xdotool({"type", "--delay", "10", "Michaelis-Menten progress curve: S0 = 10, Vmax = 1, Km = -2, t = 5"});
    xdotool({"key", "Return"});
    p = dump_until([](const test::Picture& q) { return q.count(dark_error) > 0 && series_span(q).count == 0; },
                   "refused");
    EXPECT_GT(p.count(dark_error), 0u);
    EXPECT_EQ(p.count(dark_success), 0u);
    EXPECT_EQ(series_span(p).count, 0u);
    close_normally();
}

}  // namespace
