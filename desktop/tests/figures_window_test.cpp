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

constexpr uint32_t series[] = {0xe0306f, 0x18a874, 0x7a5cf0};
constexpr uint32_t dark_window = 0x0b0b10, dark_error = 0xff867a, dark_success = 0x3ddc97;

// Where the figure series colours lie in a picture.
struct SeriesSpan {
    size_t count = 0;
    int min_x = INT_MAX, max_x = -1;
    int width() const { return count ? max_x - min_x + 1 : 0; }
};

// ACE's first figure is the model's bar chart: its bars are translucent, so of its pixels only the
// headline's text has a series colour exactly; a figure on screen shows at least this many.
constexpr size_t figure_seen = 20;

SeriesSpan series_span(const test::Picture& p) {
    SeriesSpan s;
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (std::find(std::begin(series), std::end(series), p.rgb[i]) == std::end(series)) continue;
        const int x = int(i % size_t(p.width));
        ++s.count;
        s.min_x = std::min(s.min_x, x);
        s.max_x = std::max(s.max_x, x);
    }
    return s;
}

class FiguresWindow : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb", "xwd", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("figures-window", "1600x1200x24"));
    }
    void start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--size", "1600x1200", "--open", "computational_biology/bio_ace"});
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
    // The second figure is a curve, whose line spans the enlarged plot.
    start({"--enlarge", "1"});
    auto enlarged = [](const test::Picture& q) { return q.count(dark_window) == 0 && series_span(q).width() > 800; };
    test::Picture first = dump_until(enlarged, "enlarged-1");
    EXPECT_EQ(first.count(dark_window), 0u);
    EXPECT_GT(series_span(first).width(), 800);

    // Right shows the next figure, Left the first again, Escape closes the dialog. Which figure
    // comes next depends on how many the answer has: the sweep figures share a wall-clock
    // allowance, so a loaded machine may draw fewer of them, and Right then wraps round to the
    // bar chart, whose series colours span little of the window.
    auto another = [&](const test::Picture& q) {
        return q.count(dark_window) == 0 && series_span(q).count > figure_seen && q.rgb != first.rgb;
    };
    xdotool({"mousemove", "5", "5"});
    xdotool({"key", "Right"});
    test::Picture second = dump_until(another, "enlarged-2");
    EXPECT_NE(second.rgb, first.rgb);
    EXPECT_EQ(second.count(dark_window), 0u);
    EXPECT_GT(series_span(second).count, figure_seen);
    xdotool({"key", "Left"});
    test::Picture again = dump_until([&](const test::Picture& q) { return q.rgb == first.rgb; }, "enlarged-3");
    EXPECT_EQ(again.rgb, first.rgb);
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
    xdotool(
        {"type", "--delay", "10", "ACE richness estimator: counts = [1, 1, 1, 1, 1, 1, 20, 50], rare_threshold = 10"});
    xdotool({"key", "Return"});
    p = dump_until([](const test::Picture& q) { return q.count(dark_error) > 0 && series_span(q).count == 0; },
                   "refused");
    EXPECT_GT(p.count(dark_error), 0u);
    EXPECT_EQ(p.count(dark_success), 0u);
    EXPECT_EQ(series_span(p).count, 0u);
    close_normally();
}

}  // namespace
