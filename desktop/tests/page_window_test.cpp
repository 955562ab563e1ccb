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
#include "process_helpers.hpp"
#include "virtual_display.hpp"
#include "xwd_picture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

constexpr int screen_w = 1600, screen_h = 1000;
constexpr uint32_t dark_success = 0x3ddc97, light_success = 0x0f8055, dark_error = 0xff867a,
                   light_error = 0xb03528, dark_error_box = 0x34181a, dark_card = 0x15151d, ask_enabled = 0xe02a6f;

class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xwd", "xdotool"})
            if (!test::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        work = test::make_temp_dir("page-window");
        ASSERT_TRUE(x.start(work, "1600x1000x24"));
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
    void start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--size", "1600x1000"};
        argv.insert(argv.end(), args.begin(), args.end());
        program = test::spawn(argv, env, work / "out.txt", work / "err.txt");
        ASSERT_GT(program, 0);
        ASSERT_TRUE(test::wait_for_text(log, "window open (renderer glow)")) << test::read_file(work / "err.txt");
    }
    // SIGTERM ends the program as closing its window does: status 0, the closing line last, and no
    // crash report.
    void stop() {
        ::kill(program, SIGTERM);
        EXPECT_EQ(test::wait_status(program), 0);
        program = -1;
        auto messages = test::log_messages(log);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "closed normally (renderer glow)");
        for (const auto& entry : fs::directory_iterator(work / "data" / "talvio"))
            EXPECT_NE(entry.path().filename().string().rfind("crash-", 0), 0u) << entry.path();
    }
    test::Picture dump() {
        fs::path file = work / "window.xwd";
        int status = test::wait_status(test::spawn({"xwd", "-root", "-silent", "-display", x.display, "-out",
                                                    file.string()},
                                                   env, work / "xwd.out", work / "xwd.err", true));
        EXPECT_EQ(status, 0) << test::read_file(work / "xwd.err");
        return test::read_xwd(test::read_file(file)).value_or(test::Picture{});
    }
    // Dumps until the picture meets the condition (at most 30 seconds); the last picture.
    test::Picture dump_until(const std::function<bool(const test::Picture&)>& ready) {
        test::Picture p;
        for (int attempt = 0; attempt < 300; ++attempt) {
            p = dump();
            if (ready(p)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (const char* keep = std::getenv("TALVIO_SCREENSHOT_DIR")) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            fs::copy_file(work / "window.xwd", fs::path(keep) / (name + ".xwd"), fs::copy_options::overwrite_existing);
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

uint32_t at(const test::Picture& p, int px, int py) { return p.rgb[size_t(py) * size_t(p.width) + size_t(px)]; }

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
    stop();
}
INSTANTIATE_TEST_SUITE_P(Themes, OpenAtStart,
                         ::testing::Values(ThemeCase{"dark", "dark", dark_success, dark_error},
                                           ThemeCase{"light", "light", light_success, light_error}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageWindow, RefusedValuesShowInTheAnswerCard) {
    start({"--ask", "ACE richness estimator: counts = [1, 1, 1, 1, 1, 1, 20, 50], rare_threshold = 10"});
    test::Picture p = dump_until([](const test::Picture& q) {
        return q.count(dark_error) > 20 && q.count(dark_error_box) > 1000;
    });
    EXPECT_GT(p.count(dark_error), 20u);
    // The error box stands in the answer card of the left column.
    const int box = longest_run(p, dark_error_box);
    EXPECT_GT(box, 200);
    EXPECT_LT(box, screen_w / 2);
    EXPECT_EQ(p.count(dark_success), 0u);
    stop();
}

TEST_F(PageWindow, QuestionNothingReadsShowsTheNotice) {
    start({"--ask", "xyzzy plugh"});
    test::Picture p = dump_until([](const test::Picture& q) { return longest_run(q, dark_error_box) > screen_w * 55 / 100; });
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
    stop();
}

TEST_F(PageWindow, TypedQuestionIsAnsweredAndComesBackWithTheHistoryKeys) {
    start({});
    dump_until([](const test::Picture& q) { return q.count(dark_card) > 10000; });
    // Keys go to the window under the pointer; the ask box has the focus from the start.
    xdotool({"mousemove", "800", "400"});
    xdotool({"type", "--delay", "20",
             "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"});
    const int ask_top = screen_h - 150;
    test::Picture p = dump_until([&](const test::Picture& q) { return count_in_lines(q, ask_enabled, ask_top, screen_h) > 500; });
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
    stop();
}

}  // namespace
