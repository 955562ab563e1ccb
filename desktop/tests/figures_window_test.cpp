// Figures on a private virtual X server, seen in window dumps: a solved answer's figures stand in
// the right column in both themes, the enlarged figure covers the window and steps with the arrow
// keys and closes with Escape, and a refused answer leaves no figure behind.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>

#include "process_helpers.hpp"
#include "virtual_display.hpp"
#include "xwd_picture.hpp"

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

class FiguresWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xwd", "xdotool"})
            if (!test::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        work = test::make_temp_dir("figures-window");
        ASSERT_TRUE(x.start(work, "1600x1200x24"));
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["DISPLAY"] = x.display;
        log = work / "data" / "talvio" / "talvio.log";
    }
    void TearDown() override {
        if (program > 0) {
            ::kill(program, SIGKILL);
            test::wait_status(program);
        }
        if (!HasFailure() && !work.empty()) fs::remove_all(work);
    }
    void launch(std::vector<std::string> extra) {
        std::vector<std::string> args{TALVIO_PROGRAM, "--renderer", "glow", "--size", "1600x1200", "--open",
                                      "computational_biology/bio_ace"};
        args.insert(args.end(), extra.begin(), extra.end());
        program = test::spawn(args, env, work / "out.txt", work / "err.txt");
        ASSERT_GT(program, 0);
        ASSERT_TRUE(test::wait_for_text(log, "window open (renderer glow)")) << test::read_file(work / "err.txt");
    }
    // Ends the program as a desktop session would; it closes normally and leaves no crash report.
    void finish() {
        ::kill(program, SIGTERM);
        EXPECT_EQ(test::wait_status(program), 0);
        program = -1;
        for (const auto& entry : fs::directory_iterator(work / "data" / "talvio"))
            EXPECT_EQ(entry.path().filename().string().rfind("crash-", 0), std::string::npos) << entry.path();
    }
    test::Picture dump(const std::string& name = "window.xwd") {
        fs::path file = work / name;
        int status = test::wait_status(test::spawn({"xwd", "-root", "-silent", "-display", x.display, "-out", file.string()},
                                                   env, work / "xwd.out", work / "xwd.err", true));
        EXPECT_EQ(status, 0) << test::read_file(work / "xwd.err");
        if (const char* keep = std::getenv("TALVIO_SCREENSHOT_DIR"))
            fs::copy_file(file, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return test::read_xwd(test::read_file(file)).value_or(test::Picture{});
    }
    // Dumps until the picture meets the condition (at most 30 seconds); the last picture.
    test::Picture dump_until(const std::function<bool(const test::Picture&)>& ready, const std::string& name) {
        test::Picture p;
        for (int attempt = 0; attempt < 300; ++attempt) {
            p = dump(name);
            if (ready(p)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return p;
    }
    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        int status = test::wait_status(test::spawn(args, env, work / "xdotool.out", work / "xdotool.err", true));
        ASSERT_EQ(status, 0) << test::read_file(work / "xdotool.err");
    }

    fs::path work, log;
    test::VirtualDisplay x;
    std::map<std::string, std::string> env;
    pid_t program = -1;
};

TEST_F(FiguresWindow, SolvedAnswerShowsItsFiguresInTheRightColumnInBothThemes) {
    for (const char* theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        launch({"--theme", theme});
        test::Picture p = dump_until([](const test::Picture& q) { return series_span(q).count > figure_seen; },
                                     std::string("figures-") + theme + ".xwd");
        const SeriesSpan s = series_span(p);
        EXPECT_GT(s.count, figure_seen);
        EXPECT_GE(s.min_x, 800);  // the right column
        EXPECT_LT(s.width(), 800);
        finish();
        fs::remove_all(work / "data");
    }
}

TEST_F(FiguresWindow, TheEnlargedFigureCoversTheWindowAndSteps) {
    // The second figure is a curve, whose line spans the enlarged plot.
    launch({"--enlarge", "1"});
    auto enlarged = [](const test::Picture& q) { return q.count(dark_window) == 0 && series_span(q).width() > 800; };
    test::Picture first = dump_until(enlarged, "enlarged-1.xwd");
    EXPECT_EQ(first.count(dark_window), 0u);
    EXPECT_GT(series_span(first).width(), 800);

    // Right shows the next figure, Left the first again, Escape closes the dialog.
    xdotool({"mousemove", "5", "5"});
    xdotool({"key", "Right"});
    test::Picture second = dump_until([&](const test::Picture& q) { return enlarged(q) && q.rgb != first.rgb; },
                                      "enlarged-2.xwd");
    EXPECT_NE(second.rgb, first.rgb);
    EXPECT_TRUE(enlarged(second));
    xdotool({"key", "Left"});
    test::Picture again = dump_until([&](const test::Picture& q) { return q.rgb == first.rgb; }, "enlarged-3.xwd");
    EXPECT_EQ(again.rgb, first.rgb);
    xdotool({"key", "Escape"});
    test::Picture closed = dump_until(
        [](const test::Picture& q) { return q.count(dark_window) > 10000 && series_span(q).min_x >= 800; }, "closed.xwd");
    EXPECT_GT(closed.count(dark_window), 10000u);
    EXPECT_GE(series_span(closed).min_x, 800);
    finish();
}

TEST_F(FiguresWindow, ARefusedAnswerLeavesNoFigure) {
    launch({});
    test::Picture p = dump_until([](const test::Picture& q) { return series_span(q).count > figure_seen; }, "before.xwd");
    ASSERT_GT(series_span(p).count, figure_seen);
    xdotool({"mousemove", "5", "5"});
    xdotool({"type", "--delay", "10",
             "ACE richness estimator: counts = [1, 1, 1, 1, 1, 1, 20, 50], rare_threshold = 10"});
    xdotool({"key", "Return"});
    p = dump_until([](const test::Picture& q) { return q.count(dark_error) > 0 && series_span(q).count == 0; },
                   "refused.xwd");
    EXPECT_GT(p.count(dark_error), 0u);
    EXPECT_EQ(p.count(dark_success), 0u);
    EXPECT_EQ(series_span(p).count, 0u);
    finish();
}

}  // namespace
