// The explanation card on a virtual X server: a capability opened from the command line shows its
// formula typeset in the "Formula" frame of the right column, in either theme.
#include <gtest/gtest.h>

#include <csignal>

#include "case_names.hpp"
#include "process_helpers.hpp"
#include "virtual_display.hpp"
#include "xwd_picture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

struct FormulaCase {
    const char* name;
    const char* key;
    const char* theme;
    uint32_t frame;  // palette colour 3
    uint32_t ink;    // palette colour 6
};

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The rows of the right half that hold a long run of the frame colour outline the formula frame.
Box formula_frame(const test::Picture& pic, uint32_t frame) {
    Box box;
    for (int y = 0; y < pic.height; ++y) {
        int run = 0;
        for (int x = pic.width / 2; x < pic.width; ++x) {
            run = pic.rgb[size_t(y) * pic.width + x] == frame ? run + 1 : 0;
            if (run == 300) {
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
                box.x0 = std::min(box.x0, x - 299);
            }
            if (run >= 300) box.x1 = std::max(box.x1, x);
        }
    }
    return box;
}

size_t count_in(const test::Picture& pic, const Box& box, uint32_t colour) {
    size_t n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) n += pic.rgb[size_t(y) * pic.width + x] == colour;
    return n;
}

class FormulaOnScreen : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaOnScreen, FrameHoldsTypesetText) {
    for (const char* tool : {"Xvfb", "xwd"})
        if (!test::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    const auto& c = GetParam();
    fs::path work = test::make_temp_dir("formula");
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(work, "1600x1200x24"));
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    env["DISPLAY"] = x.display;
    fs::path log = work / "data" / "talvio" / "talvio.log";
    pid_t program = test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--size", "1600x1200", "--theme", c.theme,
                                 "--open", std::string("computational_biology/") + c.key},
                                env, work / "out.txt", work / "err.txt");
    ASSERT_GT(program, 0);
    ASSERT_TRUE(test::wait_for_text(log, "window open (renderer glow)")) << test::read_file(work / "err.txt");

    // The frame is painted once the page has been laid out; the dump is taken when it shows.
    std::optional<test::Picture> picture;
    Box frame;
    fs::path dump = work / "window.xwd";
    for (int attempt = 0; attempt < 100; ++attempt) {
        int status = test::wait_status(test::spawn({"xwd", "-root", "-silent", "-display", x.display, "-out",
                                                    dump.string()},
                                                   env, work / "xwd.out", work / "xwd.err", true));
        ASSERT_EQ(status, 0) << test::read_file(work / "xwd.err");
        picture = test::read_xwd(test::read_file(dump));
        ASSERT_TRUE(picture.has_value());
        frame = formula_frame(*picture, c.frame);
        if (!frame.empty() && count_in(*picture, frame, c.ink) > 40) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (const char* keep = std::getenv("TALVIO_SCREENSHOT_DIR"))
        fs::copy_file(dump, fs::path(keep) / (std::string("formula-") + c.name + ".xwd"),
                      fs::copy_options::overwrite_existing);
    ASSERT_FALSE(frame.empty()) << "no formula frame in the right column";
    EXPECT_GT(frame.y1 - frame.y0, 20);
    EXPECT_GT(count_in(*picture, frame, c.ink), 40u);

    ::kill(program, SIGTERM);
    EXPECT_EQ(test::wait_status(program), 0);
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Explanation, FormulaOnScreen,
    ::testing::Values(FormulaCase{"affine_dark", "bio_global_alignment_affine", "dark", 0x1c1c26, 0xeeedf3},
                      FormulaCase{"affine_light", "bio_global_alignment_affine", "light", 0xf7f5f1, 0x19171f},
                      FormulaCase{"simpson_dark", "bio_simpson_diversity", "dark", 0x1c1c26, 0xeeedf3},
                      FormulaCase{"michaelis_menten_time_light", "bio_michaelis_menten_time", "light", 0xf7f5f1,
                                  0x19171f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
