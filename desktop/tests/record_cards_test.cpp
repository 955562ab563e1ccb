// Title cards and captions: their sizes at each frame height, their timing in frames, the keys of
// the card's frames, and what a card or caption does to the effects around it.
#include "record/cards.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "mp4_stand_in.hpp"
#include "record/compose.hpp"
#include "record/svg_text.hpp"
#include "record_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace talvio::record;
using talvio::record::finish_recording;
using talvio::record::Recording;

// Starts a recording with an empty output path, for tests that read counters, keys and overlays
// from the Recording itself. CardFrames below passes a real path and the opposite fifth argument
// to get frames written out.
Recording off_recording(uint32_t width, uint32_t height, uint32_t fps, bool dark = false, uint8_t grey = 255) {
    auto rec = start_recording(test::solid_picture(width, height, grey, grey, grey), "", dark, fps, true, false);
    EXPECT_TRUE(rec.has_value());
    return std::move(*rec);
}

struct SizeCase {
    const char* name;
    uint32_t height;
    float caption, title, under;
};
class SizesAtHeight : public ::testing::TestWithParam<SizeCase> {};
TEST_P(SizesAtHeight, ScaleWithTheFrameHeight) {
    const SizeCase& c = GetParam();
    // The width is worked out for a 16:9 frame with integer division, so 1080 gives 1920 and 240
    // gives 426.
    EXPECT_EQ(caption_sizes(c.height * 16 / 9, c.height).font, c.caption);
    EXPECT_EQ(card_sizes(c.height).title, c.title);
    EXPECT_EQ(card_sizes(c.height).under, c.under);
}
INSTANTIATE_TEST_SUITE_P(Cases, SizesAtHeight,
                         ::testing::Values(SizeCase{"full_hd", 1080, 34, 70, 36}, SizeCase{"hd", 720, 23, 47, 24},
                                           SizeCase{"small_caption_never_below_12", 240, 12, 16, 8}));

TEST(Caption, OneLineAtFullHdHasTheDocumentedBox) {
    const CaptionSizes sizes = caption_sizes(1920, 1080);
    EXPECT_EQ(sizes.radius, 14);
    EXPECT_EQ(sizes.stroke, 2);
    Recording rec = off_recording(1920, 1080, 30);
    ASSERT_TRUE(set_caption(rec, "Open the model", 2).has_value());
    ASSERT_TRUE(rec.caption.has_value());
    const CaptionOverlay& cap = *rec.caption;
    EXPECT_EQ(cap.picture.height, 80u);
    // The box ends at 946 + 80 = 1026, which leaves 54 rows, a twentieth of the frame height,
    // below it.
    EXPECT_EQ(cap.bottom_y, 946);
    EXPECT_EQ(cap.top_y, 65);
    // The box is centred; the + 1 rounds up when the space left over is odd.
    EXPECT_EQ(cap.x, int32_t((1920 - cap.picture.width + 1) / 2));
    EXPECT_EQ(cap.start, 0u);
    // Two seconds at 30 fps make 60 frames, and end is the first frame after the caption.
    EXPECT_EQ(cap.end, 60u);
    EXPECT_EQ(cap.lift, 0);
    EXPECT_EQ(rec.frames, 0u);  // a caption shows on the frames later steps emit
    ASSERT_EQ(rec.caption_cues.size(), 1u);
    EXPECT_EQ(rec.caption_cues[0].text, "Open the model");
    // The box: dark, nearly opaque, with white text somewhere inside it.
    const auto& px = cap.picture.pixels;
    // Row 40 is half the height of the box, and column 4 lies just inside the stroke of 2, so this
    // reads the background near the left edge. Offset 3 is alpha: 219 of 255 is about 86 percent.
    const size_t middle = (size_t(40) * cap.picture.width + 4) * 4;
    EXPECT_NEAR(px[middle + 3], 219, 2);
    bool white = false;
    for (size_t i = 0; i < px.size(); i += 4) white = white || (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200);
    EXPECT_TRUE(white);
}

// The text has no spaces to wrap at, so the box grows past its usual width but stops 4 pixels
// short of the frame on both sides: 200 - 2 * 4 = 192.
TEST(Caption, ALongWordWidensTheBoxUpToTheFrame) {
    Recording rec = off_recording(200, 100, 10);
    ASSERT_TRUE(set_caption(rec, "supercalifragilisticexpialidocious-and-then-some", 1).has_value());
    EXPECT_EQ(rec.caption->picture.width, 192u);
    EXPECT_EQ(rec.caption->x, 4);
}

TEST(Caption, LinesWrapAndTheBoxGrowsALineHeightEach) {
    Recording rec = off_recording(640, 360, 10);
    const CaptionSizes sizes = caption_sizes(640, 360);
    const std::string text =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two";
    // The number of lines is measured with the same font size and line width that the caption
    // takes from caption_sizes, so the expected height does not depend on a count written by hand.
    // The check that follows makes sure the text really wraps.
    const size_t lines = wrap_text(text, false, sizes.font, sizes.max_line_width).size();
    ASSERT_GT(lines, 1u);
    ASSERT_TRUE(set_caption(rec, text, 1).has_value());
    EXPECT_EQ(rec.caption->picture.height, uint32_t(std::ceil(2 * sizes.inset_y + lines * sizes.line_height)));
}

// One second at 10 fps owes 10 frames and the hold emits 3 of them, so the blank caption first
// emits the other 7. Its own 5 seconds add nothing.
TEST(Caption, BlankTextEndsTheCurrentOneAfterItsFramesAndAddsNoCue) {
    Recording rec = off_recording(64, 48, 10);
    ASSERT_TRUE(set_caption(rec, "first", 1).has_value());
    ASSERT_TRUE(hold_frames(rec, 0.3f).has_value());
    ASSERT_TRUE(set_caption(rec, " \t\n", 5).has_value());
    EXPECT_EQ(rec.frames, 10u);
    EXPECT_FALSE(rec.caption.has_value());
    EXPECT_EQ(rec.caption_cues.size(), 1u);
}

// The hold covers 4 of the first caption's 10 frames, and the other 6 are emitted before the
// second one starts at frame 10. Zero seconds still reserve one frame, and the spaces around the
// text are dropped from the cue.
TEST(Caption, ANewCaptionFirstEmitsTheFramesTheCurrentOneOwes) {
    Recording rec = off_recording(64, 48, 10);
    ASSERT_TRUE(set_caption(rec, "first", 1).has_value());
    ASSERT_TRUE(hold_frames(rec, 0.4f).has_value());
    ASSERT_TRUE(set_caption(rec, "  second  ", 0).has_value());
    EXPECT_EQ(rec.frames, 10u);
    ASSERT_EQ(rec.caption_cues.size(), 2u);
    EXPECT_EQ(rec.caption_cues[1].start, 10u);
    EXPECT_EQ(rec.caption_cues[1].end, 11u);  // at least one frame
    EXPECT_EQ(rec.caption_cues[1].text, "second");
}

TEST(Caption, FirstFrameShowsAtOneEighthAtThirtyFps) {
    Recording rec = off_recording(64, 48, 30);
    ASSERT_TRUE(set_caption(rec, "hello", 1).has_value());
    ASSERT_TRUE(emit_frame(rec).has_value());
    // The frame key carries the caption's start, end and opacity, so frames during the caption's
    // fade get different keys. One second at 30 fps gives the 30.
    EXPECT_NE(rec.last_key.find(":cap0:30:0.125:"), std::string::npos) << rec.last_key;
}

TEST(Caption, StartsLiftedWhenTheFocusIsUnderIt) {
    Recording rec = off_recording(640, 360, 30);
    // The focus covers 0.85 to 0.95 of the height, rows 306 to 342 of 360, where the caption box
    // would sit. The caption then begins fully lifted instead of moving up while it shows.
    rec.focus = FractionRect{0.3f, 0.85f, 0.4f, 0.1f};
    ASSERT_TRUE(set_caption(rec, "over the button", 1).has_value());
    EXPECT_EQ(rec.caption->lift, 1);
    rec.focus = FractionRect{0.0f, 0.0f, 0.1f, 0.1f};
    ASSERT_TRUE(set_caption(rec, "elsewhere", 1).has_value());
    EXPECT_EQ(rec.caption->lift, 0);
}

TEST(Caption, StopEmitsTheFramesItStillOwes) {
    // No frame is emitted before the stop, so all 20 frames, 2 seconds at 10 fps, have to come
    // from finish_recording. The count is read from the summary because the recording has been
    // moved away.
    Recording rec = off_recording(64, 48, 10);
    ASSERT_TRUE(set_caption(rec, "two seconds", 2).has_value());
    auto summary = finish_recording(std::move(rec));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->find("frames")->as_int64(), 20);
}

// The frames a card writes, read back from an encoder stand-in that keeps the raw RGBA stream.
class CardFrames : public test::RecordEnv {
protected:
    std::vector<std::vector<uint8_t>> record_card(uint32_t fps, bool hold_first, std::string_view under = "") {
        const auto raw = dir_ / "raw.rgba";
        stand_in("cat > '" + raw.string() + "'\n" + test::write_whole_mp4("frames"));
        auto rec = start_recording(test::solid_picture(W, H, 255, 255, 255), (dir_ / "tour.mp4").string(), false, fps,
                                   false, false);
        EXPECT_TRUE(rec.has_value());
        // At 10 fps the hold emits one frame, so the card is no longer the opening one and starts
        // at index 1 of the frames returned.
        if (hold_first) {
            EXPECT_TRUE(hold_frames(*rec, 0.1f).has_value());
        }
        EXPECT_TRUE(draw_title_card(*rec, "Welcome", under, 1, std::nullopt).has_value());
        EXPECT_TRUE(finish_recording(std::move(*rec)).has_value());
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::vector<uint8_t>> frames;
        const size_t size = size_t(W) * H * 4;
        // The stream has no separators, so it is cut by size: 160 * 120 * 4 = 76800 bytes a frame.
        // An incomplete frame at the end is left out, and the callers check the count.
        for (size_t at = 0; at + size <= bytes.size(); at += size)
            frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
        return frames;
    }
    // Averages red, green and blue and skips alpha, which would raise the value of a black opaque
    // frame.
    static double mean(const std::vector<uint8_t>& frame) {
        double sum = 0;
        for (size_t i = 0; i < frame.size(); i += 4) sum += frame[i] + frame[i + 1] + frame[i + 2];
        return sum / (frame.size() / 4 * 3);
    }
    static std::vector<uint8_t> pixel(const std::vector<uint8_t>& frame, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * W + x) * 4;
        return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
    }
    static constexpr uint32_t W = 160, H = 120;
};

// At 10 fps the fade-in takes three frames, so the first has a third of the card: red 246 / 3 =
// 82. The output stays opaque because the card is blended over black, not written with partial
// alpha. By frame 4 the fade is over and the corner has the plain background colour.
TEST_F(CardFrames, OpeningCardFadesInFromBlackToTheLightCard) {
    const auto frames = record_card(10, false);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_LT(mean(frames[0]), mean(frames[4]) / 2);
    const auto third = pixel(frames[0], 0, 0);  // a third of the card over black
    EXPECT_NEAR(third[0], 0xf6 / 3.0, 1);
    EXPECT_NEAR(third[1], 0xf4 / 3.0, 1);
    EXPECT_NEAR(third[2], 0xef / 3.0, 1);
    EXPECT_EQ(third[3], 255);
    EXPECT_EQ(pixel(frames[4], 0, 0), (std::vector<uint8_t>{0xf6, 0xf4, 0xef, 255}));
    bool dark_text = false;
    for (size_t i = 0; i < frames[4].size(); i += 4) dark_text = dark_text || frames[4][i] < 0x40;
    EXPECT_TRUE(dark_text);
}

// One held frame and ten card frames make 11. The fade starts from the white picture and not from
// black, so red in its first frame is 255 - 9 / 3 = 252.
TEST_F(CardFrames, LaterCardFadesInOverThePicture) {
    const auto frames = record_card(10, true);
    ASSERT_EQ(frames.size(), 11u);
    // Over white: two thirds white and a third of the card.
    const auto p = pixel(frames[1], 0, 0);
    EXPECT_NEAR(p[0], 255 - (255 - 0xf6) / 3.0, 1);
    EXPECT_EQ(pixel(frames[10], 0, 0), (std::vector<uint8_t>{0xf6, 0xf4, 0xef, 255}));
}

TEST_F(CardFrames, AccentBarOnlyWithALineUnderTheTitle) {
    // The bar is under a pixel high at 120 lines: its colour shows blended, far redder than the
    // grey texts and the light background.
    auto has_accent = [](const std::vector<uint8_t>& f) {
        // The light background has red just 2 above green (0xf6 and 0xf4), so a margin of 60
        // cannot be reached by it or by grey text.
        for (size_t i = 0; i < f.size(); i += 4)
            if (f[i] > f[i + 1] + 60) return true;
        return false;
    };
    // The last frame is used because the card is then at full opacity and its colours are no
    // longer mixed with black.
    const auto plain = record_card(10, false);
    ASSERT_FALSE(plain.empty());
    EXPECT_FALSE(has_accent(plain.back()));
    const auto with_line = record_card(10, false, "a line under it");
    ASSERT_FALSE(with_line.empty());
    EXPECT_TRUE(has_accent(with_line.back()));
}

struct CardTimingCase {
    const char* name;
    uint32_t fps;
    float seconds;
    uint64_t frames;
};
class CardTiming : public ::testing::TestWithParam<CardTimingCase> {};
TEST_P(CardTiming, FramesAndFadeInFollowTheRate) {
    const CardTimingCase& c = GetParam();
    Recording rec = off_recording(64, 48, c.fps);
    ASSERT_TRUE(draw_title_card(rec, "Title", "", c.seconds, std::nullopt).has_value());
    EXPECT_EQ(rec.frames, c.frames);
    // After the card is drawn, its picture is kept in rec.fade for the fade-out, so the test can
    // work out the same hash that the key carries.
    const uint64_t hash = frame_hash(rec.fade->picture.pixels);
    // 1000 is full opacity in thousandths. The one-frame cases end on it too, so a card too short
    // for its fade-in still shows completely. The final true marks an opening card; one drawn
    // after other frames ends in false.
    EXPECT_EQ(rec.last_key, "title:" + std::to_string(hash) + ":1000:true");
}
// Zero and negative times are raised to one frame, so a card is never skipped.
INSTANTIATE_TEST_SUITE_P(Cases, CardTiming,
                         ::testing::Values(CardTimingCase{"one_second_at_30", 30, 1, 30},
                                           CardTimingCase{"one_second_at_10", 10, 1, 10},
                                           CardTimingCase{"zero_seconds_one_frame", 30, 0, 1},
                                           CardTimingCase{"negative_one_frame", 30, -2, 1}));

TEST(TitleCard, FadeInFramesAreDistinctThenTheCardHolds) {
    struct Case {
        uint32_t fps;
        uint64_t fade_in;
    };
    // The fade-in lasts a third of a second: 10 frames at 30 fps and 3 at 10 fps. At 2 fps it is a
    // single frame, and the second of the card's two frames repeats it.
    for (Case c : {Case{30, 10}, Case{10, 3}, Case{2, 1}}) {
        Recording rec = off_recording(64, 48, c.fps);
        ASSERT_TRUE(draw_title_card(rec, "Title", "", 1, std::nullopt).has_value());
        // Each fade-in frame differs from the one before; from full opacity on the frames repeat.
        EXPECT_EQ(rec.distinct_frames, c.fade_in) << c.fps;
    }
}

TEST(TitleCard, RemovesRingAndClickAndLeavesTheFade) {
    Recording rec = off_recording(64, 48, 30);
    rec.ring = Ring{FractionRect{0.1f, 0.1f, 0.2f, 0.2f}, 0, 100};
    rec.click = Click{Point{0.5f, 0.5f}, 0};
    // Three frames come before the card, so it is not an opening card and its chapter starts at
    // frame 3.
    ASSERT_TRUE(hold_frames(rec, 0.1f).has_value());
    ASSERT_TRUE(draw_title_card(rec, "Title", "under", 1, std::string_view("Start")).has_value());
    EXPECT_FALSE(rec.ring.has_value());
    EXPECT_FALSE(rec.click.has_value());
    ASSERT_TRUE(rec.fade.has_value());
    // The fade-out starts on the next frame to be emitted, after the card's own frames, so it
    // takes nothing from the card's second.
    EXPECT_EQ(rec.fade->start, rec.frames);
    ASSERT_EQ(rec.chapters.size(), 1u);
    EXPECT_EQ(rec.chapters[0].frame, 3u);
    EXPECT_EQ(rec.chapters[0].title, "Start");
    EXPECT_NE(rec.last_key.find(":false"), std::string::npos) << rec.last_key;
}

// The first step is 0.9375, or 15/16, which fits fifteen visible steps between full and zero
// opacity. Twenty frames are emitted so that the loop runs past the end and shows that the fade is
// cleared.
TEST(TitleCard, FadesOutOverFifteenFramesAtThirtyFps) {
    Recording rec = off_recording(64, 48, 30);
    ASSERT_TRUE(draw_title_card(rec, "Title", "", 1, std::nullopt).has_value());
    int fading = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(emit_frame(rec).has_value());
        if (i == 0) {
            EXPECT_NE(rec.last_key.find(":fade0.9375"), std::string::npos) << rec.last_key;
        }
        if (rec.last_key.find(":fade") != std::string::npos) ++fading;
    }
    EXPECT_EQ(fading, 15);
    EXPECT_FALSE(rec.fade.has_value());
}

// The caption's 10 frames are emitted before the card's 10, so the two never share a frame and the
// total is 20.
TEST(TitleCard, EndsTheCaptionAfterItsFramesFirst) {
    Recording rec = off_recording(64, 48, 10);
    ASSERT_TRUE(set_caption(rec, "before the card", 1).has_value());
    ASSERT_TRUE(draw_title_card(rec, "Title", "", 1, std::nullopt).has_value());
    EXPECT_FALSE(rec.caption.has_value());
    EXPECT_EQ(rec.frames, 20u);
}

// Two frames are held and the earlier narration ends at 7, so 5 more are emitted before the card's
// 10, which makes 17.
TEST(TitleCard, WaitsForAnEarlierNarrationButNotItsOwn) {
    Recording rec = off_recording(64, 48, 10);
    rec.narration_cues.push_back(TimedText{0, 7, "earlier"});
    ASSERT_TRUE(hold_frames(rec, 0.2f).has_value());
    rec.narration_end = 7;
    ASSERT_TRUE(draw_title_card(rec, "Title", "", 1, std::string_view("  ")).has_value());
    EXPECT_EQ(rec.frames, 17u);
    EXPECT_TRUE(rec.chapters.empty());  // a blank chapter title adds none

    // This cue starts at the current frame, which marks it as the card's own narration. The card
    // starts at once and ends at 17 + 10 = 27, although the narration runs to 47.
    rec.narration_cues.push_back(TimedText{rec.frames, rec.frames + 30, "its own"});
    rec.narration_end = rec.frames + 30;
    ASSERT_TRUE(draw_title_card(rec, "Second", "", 1, std::nullopt).has_value());
    EXPECT_EQ(rec.frames, 27u);
}

// Characters that mean something to SVG, or that XML forbids, are drawn as text: the card's
// document still parses.
struct CardTextCase {
    const char* name;
    const char* title;
    const char* under;
};
class CardText : public ::testing::TestWithParam<CardTextCase> {};
TEST_P(CardText, IsDrawn) {
    Recording rec = off_recording(320, 180, 10, true);
    // A tenth of a second at 10 fps is one frame, enough to have the card drawn and kept in
    // rec.fade.
    auto drawn = draw_title_card(rec, GetParam().title, GetParam().under, 0.1f, std::nullopt);
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
    const auto& px = rec.fade->picture.pixels;
    // The corner pixel must be the dark card's background, so the check for light pixels below can
    // only be met by something drawn on top of it.
    EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)), (std::vector<uint8_t>{0x0b, 0x0b, 0x10, 255}));
    bool light_text = false;
    for (size_t i = 0; i < px.size(); i += 4) light_text = light_text || px[i] > 0xc0;
    EXPECT_TRUE(light_text);
}
// In the last case the literal is split after \x7f because a hex escape takes in following hex
// digits, and the "b" would become part of it.
INSTANTIATE_TEST_SUITE_P(Cases, CardText,
                         ::testing::Values(CardTextCase{"markup_characters", R"(a & b < c > "d" 'e')",
                                                        "<under> & </under>"},
                                           CardTextCase{"control_character_in_the_title", "Step\x01one", ""},
                                           CardTextCase{"escape_sequence_in_the_title", "\x1b[31mred", "under"},
                                           CardTextCase{"control_character_under_the_title", "Title",
                                                        "a\x7f"
                                                        "b\x02"}));

// The recording is built by hand to get a frame of zero size. The card must fail before it emits
// anything, so the frame count stays 0.
TEST(TitleCard, OpeningCardOnAnEmptyFrameFails) {
    Recording rec;
    rec.fps = 10;
    rec.width = 0;
    rec.height = 0;
    auto drawn = draw_title_card(rec, "Title", "", 1, std::nullopt);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error().message, "frame size");
    EXPECT_EQ(rec.frames, 0u);
}

}  // namespace
