// Things on screen as steps name them: the rectangle an action works on, regions in picture
// pixels (named, or given as numbers, clipped to the picture), the pointer's glide in a
// recording, and the pixel check of a window picture.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "automation/targets.hpp"
#include "case_names.hpp"

namespace {

using namespace talvio;

TALVIO_PRINT_CASES_BY_NAME

TEST(PickTargetAmongFigureTitles, WholeTitleBeforeWordsAndCountsFromOne) {
    // Both titles hold the two words, so matching by words alone would stop at index 0. The second
    // title equals the request apart from case, and that whole match wins: index 1.
    const std::vector<std::string> expected{"Counts of expected", "Expected counts"};
    EXPECT_EQ(pick_target(std::string("expected counts"), expected).value(), 1u);
    const std::vector<std::string> genotype{"Counts by genotype", "Expected counts"};
    // No title equals "counts genotype", so the words decide: both stand in the first title, with
    // "by" between them, while "Expected counts" lacks one.
    EXPECT_EQ(pick_target(std::string("counts genotype"), genotype).value(), 0u);
    const std::vector<std::string> three{"a", "b", "c"};
    // A number is the one a person counts on screen, while the result is an index from zero. With
    // three titles 4 is out of range, and the message tells how many there are.
    EXPECT_EQ(pick_target(uint64_t(4), three).error().message, "there is no number 4: 3 on screen");
}

struct RegionCase {
    const char* name;
    const char* region;
    float pixels_per_point;
    // Left, top, width and height in pixels, whereas the Rect values recorded for the frame are
    // left, top, right and bottom in points: {10, 20, 110, 50} becomes {10, 20, 100, 30}.
    PixelRect rect;
    const char* message;  // empty when the region is found
};

class RegionInPicture : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionInPicture, NamedOrNumbersClippedToThePicture) {
    const RegionCase& c = GetParam();
    App app;
    app.last_frame_notes.regions["answer"] = Rect{10, 20, 110, 50};
    // At 2 pixels a point the left edge 0.25 gives 0.5, rounded to 1, and the width 10.25 gives
    // 20.5, rounded to 21. The size is rounded by itself: taken from the rounded edges it would be
    // 21 - 1 = 20.
    app.last_frame_notes.regions["ask_box"] = Rect{0.25f, 0, 10.5f, 5};
    // Reaches past the 200 by 100 picture: from (190, 90) only 10 pixels are left each way, so 70
    // by 310 is cut to 10 by 10.
    app.last_frame_notes.regions["tail"] = Rect{190, 90, 260, 400};
    auto r = region_in_picture(c.region, app, 200, 100, c.pixels_per_point);
    if (*c.message) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message);
    } else {
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(*r, c.rect);
    }
}

// A negative corner moves to zero and leaves the size alone: -5,-5,30,40 stays 30 by 40, not 25 by
// 35. A width under one pixel becomes one. Rows run from 0 to 99, so a corner at y = 100 already
// lies outside. A piece that is no number is dropped before the numbers are counted, and three
// numbers are refused like an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionInPicture,
    ::testing::Values(
        RegionCase{"named_at_one_pixel_a_point", "answer", 1.0f, {10, 20, 100, 30}, ""},
        RegionCase{"named_scaled_and_rounded_half_away", "ask_box", 2.0f, {1, 0, 21, 10}, ""},
        RegionCase{"named_clipped_at_the_edges", "tail", 1.0f, {190, 90, 10, 10}, ""},
        RegionCase{"numbers_with_blanks", "10, 20, 30, 40", 1.0f, {10, 20, 30, 40}, ""},
        RegionCase{"unreadable_piece_skipped", "10,20,abc,30,40", 1.0f, {10, 20, 30, 40}, ""},
        RegionCase{"negative_corner_starts_at_zero", "-5,-5,30,40", 1.0f, {0, 0, 30, 40}, ""},
        RegionCase{"width_below_one_is_one", "10,10,0.3,5", 1.0f, {10, 10, 1, 5}, ""},
        RegionCase{"huge_size_saturates_then_clips", "0,0,1e30,1e30", 1.0f, {0, 0, 200, 100}, ""},
        RegionCase{"three_numbers",
                   "10,20,30",
                   1.0f,
                   {},
                   "no region \"10,20,30\" on screen: give x,y,w,h in pixels or one of answer, ask_box, tail"},
        RegionCase{
            "right_of_the_picture", "250,10,20,20", 1.0f, {}, "the region \"250,10,20,20\" is outside the window"},
        RegionCase{
            "at_the_bottom_edge", "10,100,20,20", 1.0f, {}, "the region \"10,100,20,20\" is outside the window"}));

TEST(RegionInWindow, TheWindowIsThePicture) {
    App app;
    app.last_frame_notes.regions["answer"] = Rect{10, 20, 110, 50};
    // 800 by 600 points at 1.5 pixels a point make a picture of 1200 by 900 pixels, which regions
    // are clipped to.
    ActionContext ctx{800, 600, 1.5f, {}};
    EXPECT_EQ(region_in_window(app, ctx, "answer").value(), (PixelRect{15, 30, 150, 45}));
    // Given numbers are pixels already and are not scaled by 1.5; from x = 1190 only 10 of the 50
    // columns remain before 1200.
    EXPECT_EQ(region_in_window(app, ctx, "1190,0,50,50").value(), (PixelRect{1190, 0, 10, 50}));
}

void expect_near(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
}

struct GlideCase {
    const char* name;
    float fps;
    size_t frames;
    // The two highlight values are offsets from the glide's first frame number, f0 in the test;
    // hold is a plain count of frames.
    uint64_t highlight_first, highlight_end, hold;
};

class PlanGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(PlanGlide, FrameCountsInThirtyTwoBitFloats) {
    const GlideCase& c = GetParam();
    const uint64_t f0 = 100;
    // With the last argument false the aim is the middle of the rectangle: 0.2 + 0.2 / 2 = 0.3 and
    // 0.4 + 0.1 / 2 = 0.45.
    Glide g = plan_glide(c.fps, f0, std::nullopt, FractionRect{0.2f, 0.4f, 0.2f, 0.1f}, false);
    EXPECT_EQ(g.pointer.size(), c.frames);
    EXPECT_EQ(g.highlight_first, f0 + c.highlight_first);
    EXPECT_EQ(g.highlight_end, f0 + c.highlight_end);
    EXPECT_EQ(g.hold_frames, c.hold);
    expect_near(g.aim, Point{0.3f, 0.45f});
    // The last frame lands on the aim itself. back() needs a frame to exist, which is why a rate
    // of 0 must still give one.
    expect_near(g.pointer.back(), g.aim);
}

// The pointer moves for 0.7 seconds: 30 frames a second give 21 frames, 1 gives 0.7, brought up to
// one frame, and 0 still gives one.
INSTANTIATE_TEST_SUITE_P(Rates, PlanGlide,
                         ::testing::Values(GlideCase{"thirty", 30, 21, 10, 63, 11}, GlideCase{"one", 1, 1, 0, 2, 0},
                                           GlideCase{"none_still_one_frame", 0, 1, 0, 1, 0}));

TEST(GlidePath, StartsMidLowerFirstAndEasesInAndOut) {
    const FractionRect box{0.0f, 0.0f, 1.0f, 1.0f};
    Glide first = plan_glide(4, 0, std::nullopt, box, true);  // 0.7 x 4 = 2.8: three frames
    ASSERT_EQ(first.pointer.size(), 3u);
    // With the last argument true the aim is not the box's middle (0.5, 0.5) but a point towards
    // its right side, a little below the middle.
    expect_near(first.aim, Point{0.86f, 0.6f});
    // t = 1/3: s = 7/27 of the way from (0.5, 0.62).
    EXPECT_NEAR(first.pointer[0].x, 0.5f + 0.36f * 7.0f / 27.0f, 1e-6);
    // The share 7/27 is what 3t² - 2t³ gives at t = 1/3: 9/27 - 2/27. The first frame is thus one
    // step along the path, not at its start.
    EXPECT_NEAR(first.pointer[0].y, 0.62f - 0.02f * 7.0f / 27.0f, 1e-6);
    // Starts where the first glide ended, (0.86, 0.6), and heads for the middle of the smaller
    // box; its first frame must still be short of that.
    Glide next = plan_glide(4, 10, first.aim, FractionRect{0, 0, 0.5f, 0.5f}, false);
    expect_near(next.pointer.back(), Point{0.25f, 0.25f});
    EXPECT_GT(next.pointer[0].x, 0.25f);
}

TEST(PictureFractions, ZeroSizedPictureCountsAsOne) {
    // The width 0 is replaced by 1, so x is 10 / 1 = 10 and nothing is divided by zero. The height
    // 200 is used as it is: 20 / 200 = 0.1 and 40 / 200 = 0.2.
    FractionRect r = picture_fractions(PixelRect{10, 20, 30, 40}, 0, 200);
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.y, 0.1f);
    EXPECT_EQ(r.height, 0.2f);
}

TEST(AimsAtText, SearchAndAskOnly) {
    EXPECT_TRUE(aims_at_text(act::Search{"x"}));
    EXPECT_TRUE(aims_at_text(act::Ask{"x"}));
    EXPECT_FALSE(aims_at_text(act::Compute{}));
}

TEST(PictureToRgba, NeedsEveryPixel) {
    // At four bytes a pixel, 2 x 2 needs 16: 12 bytes are refused, while the 20 below are enough
    // and the surplus is kept.
    EXPECT_EQ(picture_to_rgba(2, 2, std::vector<uint8_t>(12)).error().message, "the picture has no pixels");
    auto ok = picture_to_rgba(2, 2, std::vector<uint8_t>(20));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width, 2u);
    EXPECT_EQ(ok->pixels.size(), 20u);
    // 2^62 x 8 x 4 is 2^67, which wraps to 0 in 64 bits. A check on the bare product would find 4
    // bytes enough, so this refusal shows that the overflow is noticed.
    EXPECT_FALSE(picture_to_rgba(uint64_t(1) << 62, 8, std::vector<uint8_t>(4)));
}

struct TargetCase {
    const char* name;
    Action action;
    const char* id;  // empty: none
};

class TargetId : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetId, OnlyRectanglesTheLastFrameDrew) {
    const TargetCase& c = GetParam();
    App app;
    // Accepts a job and reports success without running it, so no background work touches the app
    // during the test.
    app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    open_capability(app, "computational_biology", "bio_ace", false);
    // These become figures 1 and 2, so the word "rank" finds the second and a request for figure 5
    // finds none.
    for (const char* title : {"Richness", "Rank abundance"}) {
        FigureView v;
        v.entry.title = title;
        app.page()->figures.push_back(std::move(v));
    }
    // Rows whose symbols differ only in case; n_ab's row is out of view, n_AB's in view.
    for (const char* symbol : {"S_obs", "n_AA", "n_Aa", "n_aa", "n_AB", "n_ab"}) {
        FormInput in;
        in.symbol = symbol;
        app.page()->data.inputs.push_back(std::move(in));
    }
    // The only rectangles the last frame counts as having drawn. Reading 2 has just a "reading:"
    // one and reading 3 just a "closest:" one, which is how the cases tell the two kinds apart.
    for (const char* name : {"compute_button", "input:S_obs", "input:n_AA", "input:n_Aa", "input:n_aa", "input:n_AB",
                             "figure_tab:2",
                             "figure:1", "reading:2", "closest:3", "tab:figures", "search_box", "capability:bio_ace",
                             "result:1"})
        app.last_frame_notes.regions[name] = Rect{0, 0, 10, 10};
    auto id = target_id(app, c.action);
    EXPECT_EQ(id.value_or(""), c.id);
}

// The id depends on the action as well as on the thing: Figure gives the figure's tab, Enlarge the
// figure itself. Open needs a capability to point at, and finds it though the case is another.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TargetId,
    ::testing::Values(TargetCase{"compute", act::Compute{}, "compute_button"},
                      TargetCase{"set_in_other_case", act::Set{"s_OBS", "1", std::nullopt}, "input:S_obs"},
                      // Rows whose names differ only in case: the one written exactly, though
                      // another comes first in name order.
                      TargetCase{"set_exact_case_second", act::Set{"n_Aa", "400", std::nullopt}, "input:n_Aa"},
                      TargetCase{"set_exact_case_last", act::Set{"n_aa", "100", std::nullopt}, "input:n_aa"},
                      // Several fit only ignoring case: the set fails, and points at none.
                      TargetCase{"set_several_fits", act::Set{"N_aa", "1", std::nullopt}, ""},
                      // The row named exactly is out of view: the row in view that differs in case
                      // does not stand for it.
                      TargetCase{"set_row_out_of_view", act::Set{"n_ab", "1", std::nullopt}, ""},
                      TargetCase{"set_no_such_input", act::Set{"zeta", "1", std::nullopt}, ""},
                      TargetCase{"figure_by_title", act::Figure{std::string("rank")}, "figure_tab:2"},
                      TargetCase{"enlarge_by_number", act::Enlarge{uint64_t(1)}, "figure:1"},
                      TargetCase{"figure_not_listed", act::Figure{uint64_t(5)}, ""},
                      TargetCase{"reading_falls_back", act::Reading{uint64_t(2)}, "reading:2"},
                      TargetCase{"closest_first", act::Reading{uint64_t(3)}, "closest:3"},
                      TargetCase{"reading_by_title", act::Reading{std::string("x")}, ""},
                      TargetCase{"tab", act::SelectTab{Tab::Figures}, "tab:figures"},
                      TargetCase{"open_in_words", act::Open{"Computational Biology", std::string("BIO_ACE")},
                                 "capability:bio_ace"},
                      TargetCase{"open_model_only", act::Open{"computational_biology", std::nullopt}, ""},
                      TargetCase{"search", act::Search{"x"}, "search_box"},
                      TargetCase{"choose", act::Choose{1}, "result:1"}, TargetCase{"not_drawn", act::Home{}, ""},
                      TargetCase{"runner_kind", act::Wait{5}, ""}));

}  // namespace
