// The explanation card on a virtual X server: a capability opened from the command line shows its
// formula typeset in the "Formula" frame of the right column, in either theme.
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "window_session.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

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
    test::WindowSession w;
    ASSERT_TRUE(w.open_display("formula", "1600x1200x24"));
    ASSERT_TRUE(
        w.launch({"--size", "1600x1200", "--theme", c.theme, "--open", std::string("computational_biology/") + c.key}));

    // The frame is painted once the page has been laid out; the dump is taken when it shows.
    auto framed = [&](const test::Picture& q) {
        Box f = formula_frame(q, c.frame);
        return !f.empty() && count_in(q, f, c.ink) > 40;
    };
    test::Picture picture = w.dump_until(framed, std::string("formula-") + c.name);
    Box frame = formula_frame(picture, c.frame);
    ASSERT_FALSE(frame.empty()) << "no formula frame in the right column";
    EXPECT_GT(frame.y1 - frame.y0, 20);
    EXPECT_GT(count_in(picture, frame, c.ink), 40u);
    w.close_normally();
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
