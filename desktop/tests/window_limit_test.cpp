// The largest window the renderer draws: a resize past it is refused naming the largest window
// at the scale, a script's "size" past it is refused, and any size within it passes.
#include <gtest/gtest.h>

#include "automation/window_limit.hpp"

namespace {

using talvio::DrawnLimit;

// The first argument bounds both sides, the other two one side each: the width is min(16384,
// 32768) and the height min(16384, 8192).
TEST(WindowLimit, TheSmallerOfTextureAndViewportBounds) {
    const DrawnLimit limit = talvio::drawn_limit(16384, 32768, 8192);
    EXPECT_EQ(limit.width, 16384);
    EXPECT_EQ(limit.height, 8192);
}

struct LargestCase {
    DrawnLimit limit;
    float pixels_per_point;
    int width, height;
};

// Points are pixels divided by the scale, rounded down: 16384 / 2.5 = 6553.6 gives 6553, since
// 6554 points would need 16385 pixels.
TEST(WindowLimit, LargestWindowInWholePointsStaysWithinThePixels) {
    for (const LargestCase& c : {LargestCase{{16384, 16384}, 2.5f, 6553, 6553}, LargestCase{{16384, 16384}, 1.0f, 16384, 16384},
                                 LargestCase{{8192, 4096}, 3.4f, 2409, 1204}, LargestCase{{4096, 4096}, 4.0f, 1024, 1024}}) {
        const auto [w, h] = talvio::largest_drawn_points(c.limit, c.pixels_per_point);
        EXPECT_EQ(w, c.width) << c.pixels_per_point;
        EXPECT_EQ(h, c.height) << c.pixels_per_point;
        // The largest draws, one point more does not.
        EXPECT_FALSE(talvio::window_not_drawn(float(w), float(h), c.pixels_per_point, c.limit));
        // One side grows at a time, so each side's check has to refuse on its own.
        EXPECT_TRUE(talvio::window_not_drawn(float(w + 1), float(h), c.pixels_per_point, c.limit));
        EXPECT_TRUE(talvio::window_not_drawn(float(w), float(h + 1), c.pixels_per_point, c.limit));
    }
}

TEST(WindowLimit, ResizeMessageNamesTheLargestWithinTheResizeBounds) {
    // Only the width is too large, as 4320 * 2.5 = 10800 fits; the advice therefore keeps 4320
    // instead of the 6553 that the pixel limit alone would allow.
    EXPECT_EQ(talvio::window_not_drawn(7680, 4320, 2.5f, DrawnLimit{16384, 16384}),
              "the window cannot be 7680x4320 (19200x10800 pixels): the renderer draws at most 16384x16384 pixels, "
              "a window of at most 6553x4320 at this scale");
    EXPECT_FALSE(talvio::window_not_drawn(7680, 4320, 2.0f, DrawnLimit{16384, 16384}));
    // At this scale the width would be 30720 pixels, so only the absent limit lets it pass.
    EXPECT_FALSE(talvio::window_not_drawn(7680, 4320, 4.0f, std::nullopt)) << "no limit known: nothing refused";
}

TEST(WindowLimit, ScriptSizeRefusedPastTheLimit) {
    // A script's size is given without a scale and is held against the pixel limit as it stands.
    EXPECT_FALSE(talvio::script_size_not_drawn(7680, 4320, DrawnLimit{16384, 16384}));
    EXPECT_EQ(talvio::script_size_not_drawn(7680, 4320, DrawnLimit{4096, 4096}),
              "the script's \"size\" 7680x4320 cannot be drawn with this renderer, which draws at most 4096x4096 "
              "pixels: a \"size\" of at most 4096x4096 draws");
}

}  // namespace
