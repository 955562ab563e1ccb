// Frame composition: the zoom view, the effects' timing and drawing, and the key that lets a held
// frame be repeated without composing it again.
#include "record/compose.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "record_fixture.hpp"

namespace {

// Drives recordings frame by frame from small synthetic pictures and checks the pixels, counters
// and state that come out. A test starts a recording, puts an effect into it or calls a timed
// step, emits frames, then reads last_frame for what was drawn and last_key for which effects took
// part. Time is counted in frames, so the frame rate and the number of frames already emitted
// decide the expected values. The functions for opacity, cropping, fitting and zooming are also
// called alone, with tables of named cases.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace talvio::record;
using talvio::record::finish_recording;
using talvio::record::Recording;
using talvio::record::View;

Recording off_recording(const RgbaPicture& first, uint32_t fps = 30, bool dark = false) {
    auto rec = start_recording(first, "", dark, fps, true, false);
    EXPECT_TRUE(rec.has_value());
    return std::move(*rec);
}

Recording black_64x48(uint32_t fps = 30) { return off_recording(test::solid_picture(64, 48, 0, 0, 0), fps); }

// Emits frames up to (not including) frame `until`.
void emit_until(Recording& rec, uint64_t until) {
    while (rec.frames < until) ASSERT_TRUE(emit_frame(rec).has_value());
}

// An opacity of nullopt means there is no ring at that frame, which differs from 0.0, a ring that
// is there but still clear.
struct RingCase {
    const char* name;
    uint64_t frame;
    std::optional<float> opacity;
};

class RingFade : public ::testing::TestWithParam<RingCase> {};

// A quarter second at 30 frames a second is 7.5 frames, taken as 8 steps. Frame 104 is 4 steps in,
// so 4/8 = 0.5; frame 149 is one step before the end at 150, so 1/8 = 0.125. The start frame
// belongs to the ring and the end frame does not.
TEST_P(RingFade, InAndOutOverAQuarterSecond) {
    const Ring ring{FractionRect{0.1f, 0.1f, 0.2f, 0.2f}, 100, 150};
    const auto got = ring_opacity(ring, GetParam().frame, 30);
    ASSERT_EQ(got.has_value(), GetParam().opacity.has_value());
    if (got) {
        EXPECT_FLOAT_EQ(*got, *GetParam().opacity);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RingFade,
                         ::testing::Values(RingCase{"before", 99, std::nullopt}, RingCase{"first_is_clear", 100, 0.0f},
                                           RingCase{"half_in", 104, 0.5f}, RingCase{"full", 110, 1.0f},
                                           RingCase{"last", 149, 0.125f}, RingCase{"after", 150, std::nullopt}));

// One thirtieth of a second is one frame, and a ring's first frame has opacity 0. The frame is
// still emitted and counted, but its pixels equal the plain picture.
TEST(Ring, OneFrameHighlightIsNeverVisible) {
    Recording rec = black_64x48();
    ASSERT_TRUE(highlight_region(rec, FractionRect{0.2f, 0.2f, 0.5f, 0.5f}, 1.0f / 30).has_value());
    EXPECT_EQ(rec.frames, 1u);
    EXPECT_EQ(*rec.last_frame, rec.picture);
}

// No frame has been emitted when the first ring, ending at 10, meets a new picture, so it is
// dropped. The second comes from highlight_region, which emits the ring's own frames before it
// returns; that ring is over and stays in the recording, yet the next frame's key no longer has
// it.
TEST(Ring, NewPictureEndsAnUnfinishedRingButKeepsAFinishedOne) {
    Recording rec = black_64x48();
    rec.ring = Ring{FractionRect{0, 0, 0.5f, 0.5f}, 0, 10};
    set_window_picture(rec, test::solid_picture(64, 48, 1, 1, 1));
    EXPECT_FALSE(rec.ring.has_value());
    ASSERT_TRUE(highlight_region(rec, FractionRect{0, 0, 0.5f, 0.5f}, 0.2f).has_value());
    ASSERT_TRUE(rec.ring.has_value());
    set_window_picture(rec, test::solid_picture(64, 48, 2, 2, 2));
    ASSERT_TRUE(rec.ring.has_value());
    ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_EQ(rec.last_key.find(":ring"), std::string::npos);
}

// Fifteen frames are emitted, more than the ripple needs, so a ripple that lasted too long would
// also change the count.
TEST(Click, RippleLastsElevenFramesAtThirty) {
    Recording rec = black_64x48();
    rec.click = Click{Point{0.5f, 0.5f}, 0};
    int with_ripple = 0;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(emit_frame(rec).has_value());
        if (rec.last_key.find(":click") != std::string::npos) ++with_ripple;
    }
    EXPECT_EQ(with_ripple, 11);
}

// In a 64 x 48 frame the 20 x 8 box is centred: (64 - 20) / 2 = 22. Its bottom place covers rows
// 36 to 43 and its top place rows 4 to 11, which is what the pixel checks on rows 40 and 6 rely
// on.
CaptionOverlay caption_box(uint64_t start, uint64_t end) {
    CaptionOverlay cap;
    cap.picture = test::solid_picture(20, 8, 255, 255, 255);
    cap.start = start;
    cap.end = end;
    cap.x = 22;
    cap.bottom_y = 36;
    cap.top_y = 4;
    return cap;
}

// The key holds the caption's start, end, opacity and lift. Unlike a ring, a caption is one step
// of eight in at its first frame, 1/8 = 0.125, so it is never emitted fully clear.
TEST(Caption, FirstFrameAlreadyShowsAtOneStep) {
    Recording rec = black_64x48();
    rec.caption = caption_box(0, 30);
    ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_NE(rec.last_key.find(":cap0:30:0.125:0.000"), std::string::npos) << rec.last_key;
}

// The focus covers rows 36 to about 41 and columns 26 to 38, inside the caption's bottom place.
// The lift then moves by 1/11 a frame, reaches 1 at the eleventh frame and stays there, and goes
// back at the same pace once the focus is gone.
TEST(Caption, RisesOutOfTheFocusWayAndComesBack) {
    Recording rec = black_64x48();
    rec.caption = caption_box(0, 1000);
    rec.focus = FractionRect{0.4f, 0.75f, 0.2f, 0.1f};  // under the caption's bottom place
    for (int i = 1; i <= 11; ++i) {
        ASSERT_TRUE(emit_frame(rec).has_value());
        EXPECT_NEAR(rec.caption->lift, std::min(1.0f, i / 11.0f), 1e-5) << i;
    }
    ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_EQ(rec.caption->lift, 1.0f);
    rec.focus.reset();
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_NEAR(rec.caption->lift, 0.0f, 1e-5);
    // Drawn at its top place while lifted: the white box covers row 6, not row 40.
    rec.focus = FractionRect{0.4f, 0.75f, 0.2f, 0.1f};
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(emit_frame(rec).has_value());
    const auto& f = *rec.last_frame;
    EXPECT_EQ(f[(6 * 64 + 30) * 4], 255);
    EXPECT_EQ(f[(40 * 64 + 30) * 4], 0);
}

// The first frame is already one step of sixteen gone: 1 - 1/16 = 0.9375, which over black gives a
// red of about 239. The half second is 15 frames at 30 a second; the loop goes two frames past it
// to see the overlay removed from the recording.
TEST(Fade, CardFadesOverHalfASecondThenGoes) {
    Recording rec = black_64x48();
    rec.fade = FadeOverlay{test::solid_picture(64, 48, 255, 255, 255), 0};
    ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_NE(rec.last_key.find(":fade0.9375"), std::string::npos) << rec.last_key;
    EXPECT_NEAR((*rec.last_frame)[0], 0.9375 * 255, 1.5);
    int fading = 1;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(emit_frame(rec).has_value());
        if (rec.last_key.find(":fade") != std::string::npos) ++fading;
    }
    EXPECT_EQ(fading, 15);
    EXPECT_FALSE(rec.fade.has_value());
}

// At 10 frames a second each hold of 1.2 s is 12 frames, 24 in all. Only the first frame of each
// hold is composed, since nothing in the key changes after it; the new picture is what forces the
// second composition.
TEST(Hold, UnchangedStepComposesOneFrameAndRepeatsIt) {
    Recording rec = black_64x48(10);
    ASSERT_TRUE(hold_frames(rec, 1.2f).has_value());
    EXPECT_EQ(rec.composed_frames, 1u);
    set_window_picture(rec, test::solid_picture(64, 48, 5, 5, 5));
    ASSERT_TRUE(hold_frames(rec, 1.2f).has_value());
    EXPECT_EQ(rec.composed_frames, 2u);
    EXPECT_EQ(rec.frames, 24u);
    EXPECT_EQ(rec.distinct_frames, 2u);
}

// A view is x, y, width and height as fractions of the picture, so 0.5 as the third number shows
// half its width.
struct CropCase {
    const char* name;
    View view;
    std::vector<uint8_t> reds;  // of a 4 x 1 frame from black | white
};

class Crop : public ::testing::TestWithParam<CropCase> {};

// Pixel centres are mapped, not pixel edges. For the whole view, frame pixel 1 has its centre at
// 1.5 / 4 * 2 - 0.5 = 0.25 between the two picture pixels, so 0.25 * 255 gives 64. Positions
// before the first centre or after the last take the edge pixel, hence the plain 0 and 255. In the
// left half, pixel 2 falls at 0.125 and gives 32.
TEST_P(Crop, SamplesBilinearly) {
    const std::vector<uint8_t> picture = {0, 0, 0, 255, 255, 255, 255, 255};
    const auto frame = crop_picture(picture, 2, 1, GetParam().view, 4, 1);
    std::vector<uint8_t> reds;
    for (size_t i = 0; i < 4; ++i) {
        reds.push_back(frame[i * 4]);
        EXPECT_EQ(frame[i * 4 + 3], 255);
    }
    EXPECT_EQ(reds, GetParam().reds);
}

INSTANTIATE_TEST_SUITE_P(Cases, Crop,
                         ::testing::Values(CropCase{"whole", View{0, 0, 1, 1}, {0, 64, 191, 255}},
                                           CropCase{"left_half", View{0, 0, 0.5f, 1}, {0, 0, 32, 96}},
                                           CropCase{"right_half", View{0.5f, 0, 0.5f, 1}, {159, 223, 255, 255}}));

// The colours vary from pixel to pixel so that a shift by even one pixel, or any blending, would
// show. The alpha of 17 shows that the source's alpha is not carried over.
TEST(Crop, WholeViewAtTheFrameSizeIsThePicture) {
    auto picture = test::solid_picture(64, 48, 0, 0, 0, 17);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = uint8_t(i * 7);
        picture.pixels[i + 1] = uint8_t(i / 3);
        picture.pixels[i + 2] = uint8_t(i >> 8);
    }
    auto frame = crop_picture(picture.pixels, 64, 48, View{0, 0, 1, 1}, 64, 48);
    // Done only after the crop, to turn the source into the expected frame: same colours, opaque
    // alpha.
    for (size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    EXPECT_EQ(frame, picture.pixels);
}

struct BoxCase {
    const char* name;
    uint32_t picture_width, picture_height;
    PixelRect box;  // in a 64 x 48 frame
};

class PictureBox : public ::testing::TestWithParam<BoxCase> {};

// The smaller of the two scales wins and the rest is split evenly. 64 x 480 is scaled by 0.1 to 6
// x 48, with x = (64 - 6) / 2 = 29. A 6400 x 1 line would shrink to nothing, so its height is kept
// at 1. A picture without size gets the whole frame.
TEST_P(PictureBox, FitsInsideTheFrameKeepingTheShape) {
    EXPECT_EQ(picture_box(GetParam().picture_width, GetParam().picture_height, 64, 48), GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureBox,
                         ::testing::Values(BoxCase{"same_size", 64, 48, PixelRect{0, 0, 64, 48}},
                                           BoxCase{"same_shape_larger", 128, 96, PixelRect{0, 0, 64, 48}},
                                           BoxCase{"wider", 128, 48, PixelRect{0, 12, 64, 24}},
                                           BoxCase{"taller", 32, 48, PixelRect{16, 0, 32, 48}},
                                           BoxCase{"much_taller", 64, 480, PixelRect{29, 0, 6, 48}},
                                           BoxCase{"a_line", 6400, 1, PixelRect{0, 23, 64, 1}},
                                           BoxCase{"no_picture", 0, 0, PixelRect{0, 0, 64, 48}}));

// The window of a recording made wider: the frame keeps its size, the picture its shape, with
// black above and below; nothing is stretched to fill the frame.
TEST(ResizedWindow, PictureIsFittedAndPadded) {
    Recording rec = black_64x48();
    set_window_picture(rec, test::solid_picture(128, 48, 255, 255, 255));
    ASSERT_TRUE(emit_frame(rec).has_value());
    const auto& f = *rec.last_frame;
    ASSERT_EQ(f.size(), size_t(64) * 48 * 4);
    auto pixel = [&](uint32_t x, uint32_t y) { return f[(size_t(y) * 64 + x) * 4]; };
    // 128 x 48 is halved to 64 x 24 and lies in rows 12 to 35, so the rows just outside both edges
    // must be black.
    for (uint32_t y : {0u, 11u, 36u, 47u}) EXPECT_EQ(pixel(32, y), 0) << y;
    for (uint32_t y : {12u, 24u, 35u})
        for (uint32_t x : {0u, 63u}) EXPECT_EQ(pixel(x, y), 255) << x << "," << y;
    // The padding has to be opaque as well, not only the pixels that come from the picture.
    for (size_t i = 3; i < f.size(); i += 4) ASSERT_EQ(f[i], 255);
}

// The pointer stands on the same place of the window's picture, wherever the picture lies.
TEST(ResizedWindow, PointerFollowsThePicturesPlace) {
    Recording rec = off_recording(test::solid_picture(400, 1080, 0, 0, 0), 10);
    set_window_picture(rec, test::solid_picture(800, 1080, 0, 0, 0));  // drawn 400 x 540 from y = 270
    rec.pointer = Point{0, 0};
    ASSERT_TRUE(emit_frame(rec).has_value());
    const auto& f = *rec.last_frame;
    auto red = [&](int x, int y) { return f[(size_t(y) * 400 + size_t(x)) * 4]; };
    EXPECT_EQ(red(3, 270 + 18), 255);  // inside the arrow, its tip at the picture's corner
    EXPECT_EQ(red(3, 18), 0);          // where a stretched picture would have put it
}

struct ZoomCase {
    const char* name;
    std::optional<FractionRect> rect;
    View view;
};

class ZoomTarget : public ::testing::TestWithParam<ZoomCase> {};

// The view is square in fractions and centred on the region. For small_region the centre is (0.2,
// 0.15) and half the side is 0.16, so x = 0.04, while y = -0.01 is moved to 0. In kept_inside the
// corner 0.95 - 0.16 = 0.79 is pulled back to 1 - 0.32 = 0.68. A region too wide to enlarge gets
// the whole picture.
TEST_P(ZoomTarget, EnlargesSquaresAndKeepsInside) {
    const View got = zoom_target(GetParam().rect);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], GetParam().view[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTarget,
    ::testing::Values(ZoomCase{"small_region", FractionRect{0.1f, 0.1f, 0.2f, 0.1f}, View{0.04f, 0, 0.32f, 0.32f}},
                      ZoomCase{"wide_region", FractionRect{0.05f, 0.2f, 0.9f, 0.1f}, View{0, 0, 1, 1}},
                      ZoomCase{"kept_inside", FractionRect{0.9f, 0.9f, 0.1f, 0.1f}, View{0.68f, 0.68f, 0.32f, 0.32f}},
                      ZoomCase{"out", std::nullopt, View{0, 0, 1, 1}}));

// A zoom of zero seconds still costs one frame. The way back takes 0.5 s, 15 frames, for 16 in
// all, and must end on exactly the whole view, hence the comparison without a tolerance.
TEST(Zoom, NoTimeStillEmitsOneFrameAtTheTarget) {
    Recording rec = black_64x48();
    ASSERT_TRUE(zoom_to(rec, FractionRect{0.1f, 0.1f, 0.2f, 0.1f}, 0).has_value());
    EXPECT_EQ(rec.frames, 1u);
    EXPECT_NEAR(rec.view[2], 0.32f, 1e-6);
    ASSERT_TRUE(zoom_to(rec, std::nullopt, 0.5f).has_value());
    EXPECT_EQ(rec.frames, 16u);
    EXPECT_EQ(rec.view, (View{0, 0, 1, 1}));
}

// Without the zoom, pixel (60, 40) lies in the black part, so red there proves both the
// enlargement and the view's place.
TEST(Zoom, ShowsTheRegionEnlarged) {
    auto picture = test::solid_picture(64, 48, 0, 0, 0);
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 32; ++x) picture.pixels[(y * 64 + x) * 4] = 250;  // red top-left quarter
    Recording rec = off_recording(picture);
    ASSERT_TRUE(zoom_to(rec, FractionRect{0, 0, 0.25f, 0.25f}, 0).has_value());
    const auto& f = *rec.last_frame;
    EXPECT_EQ(f[(40 * 64 + 60) * 4], 250);  // the whole frame is inside the red quarter
}

// Effects at full height, where one unit is one pixel.
TEST(Effects, RingIsStrokedInTheAccentColour) {
    for (bool dark : {false, true}) {
        Recording rec = off_recording(test::solid_picture(400, 1080, 0, 0, 0), 10, dark);
        rec.ring = Ring{FractionRect{0.25f, 0.25f, 0.5f, 0.5f}, 0, 20};
        // The last frame emitted is number 5, after the fade in and well before the fade out
        // towards frame 20, so the stroke has its full colour.
        emit_until(rec, 6);
        // The ring's left edge is at x = 100, and the stroke is sampled 6 pixels outside it. The
        // later sample at x = 200 is in the middle and stays black, since the ring is not filled.
        const uint8_t* p = rec.last_frame->data() + (540 * 400 + 94) * 4;
        const int r = dark ? 240 : 200, g = dark ? 52 : 21, b = dark ? 122 : 90;
        EXPECT_NEAR(p[0], r, 3);
        EXPECT_NEAR(p[1], g, 3);
        EXPECT_NEAR(p[2], b, 3);
        EXPECT_EQ(p[3], 255);
        EXPECT_TRUE(rec.last_key.ends_with(dark ? ":d" : ":l"));
        const uint8_t* inside = rec.last_frame->data() + (540 * 400 + 200) * 4;
        EXPECT_EQ(inside[0], 0);
    }
}

TEST(Effects, PointerIsAWhiteArrowWithItsTipAtThePosition) {
    Recording rec = off_recording(test::solid_picture(400, 1080, 0, 0, 0), 10);
    rec.pointer = Point{0.5f, 0.5f};
    ASSERT_TRUE(emit_frame(rec).has_value());
    const auto& f = *rec.last_frame;
    auto red = [&](int x, int y) { return f[(size_t(y) * 400 + size_t(x)) * 4]; };
    EXPECT_EQ(red(203, 558), 255);  // inside the arrow
    EXPECT_EQ(red(195, 540), 0);    // left of the tip
    rec.pointer_enabled = false;
    // With the pointer switched off, a new position must not bring it back: the frame equals the
    // bare picture.
    rec.pointer = Point{0.5f, 0.51f};
    ASSERT_TRUE(emit_frame(rec).has_value());
    EXPECT_EQ(*rec.last_frame, rec.picture);
}

TEST(Effects, RippleIsACircleAroundTheClick) {
    Recording rec = off_recording(test::solid_picture(400, 1080, 0, 0, 0), 10);
    rec.click = Click{Point{0.5f, 0.5f}, 0};
    ASSERT_TRUE(emit_frame(rec).has_value());  // t = 0: radius 10
    const auto& f = *rec.last_frame;
    // At the start the circle's outline passes through x = 200 + 10. The centre stays black
    // because the ripple is an outline and not a disc.
    EXPECT_GT(f[(540 * 400 + 210) * 4], 150);
    EXPECT_EQ(f[(540 * 400 + 200) * 4], 0);
}

}  // namespace
