// The frame's layout record: regions replace by name and are recorded only where visible, rows
// carry their visibility, and scroll requests move from the previous frame's offsets.
#include "ui/frame_notes.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

// Checks the functions that write and read FrameNotes on records built by hand, with no toolkit
// context or window. The writers put regions, rows and scroll offsets into the current record; the
// readers take the last frame's record to work out where an area scrolls next or whether it still
// follows its end. start_frame_notes joins the two by turning the current record into the last
// one.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

struct ScrollCase {
    const char* name;
    const char* area;  // the area drawn this frame
    ScrollRequest request;
    bool drawn_before;  // "answer" was at 150 in the previous frame
    std::optional<float> offset;
    bool still_pending;
};

class ScrollRequests : public ::testing::TestWithParam<ScrollCase> {};

// The request is passed by reference and used up when its area is the one drawn, so it acts once.
// By adds to the previous offset and stops at zero: 150 + 200 gives 350, while 150 - 500 would be
// -350 and gives 0.
TEST_P(ScrollRequests, MoveFromThePreviousOffset) {
    const auto& c = GetParam();
    FrameNotes last;
    if (c.drawn_before) record_scroll_offset(last, "answer", 150);
    std::optional<ScrollRequest> pending = c.request;
    EXPECT_EQ(take_scroll_request(pending, last, c.area), c.offset);
    EXPECT_EQ(pending.has_value(), c.still_pending);
}

// The function is handed no content height, so Bottom answers with one fixed, very large offset.
// An area with no previous offset counts from 0, so 40 gives 40 and -40 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Areas, ScrollRequests,
    ::testing::Values(
        ScrollCase{"down_200", "answer", {"answer", ScrollMode::By, 200}, true, 350.0f, false},
        ScrollCase{"up_past_the_top", "answer", {"answer", ScrollMode::By, -500}, true, 0.0f, false},
        ScrollCase{"to_the_top", "inputs", {"inputs", ScrollMode::Top, 0}, true, 0.0f, false},
        ScrollCase{"to_the_bottom", "inputs", {"inputs", ScrollMode::Bottom, 0}, true, 10000000.0f, false},
        ScrollCase{"first_drawing_uses_the_amount", "answer", {"answer", ScrollMode::By, 40}, false, 40.0f, false},
        ScrollCase{"first_drawing_never_negative", "answer", {"answer", ScrollMode::By, -40}, false, 0.0f, false},
        ScrollCase{"other_area_stays_pending", "answer", {"explanation", ScrollMode::By, 10}, true, std::nullopt, true},
        ScrollCase{"prefix_is_not_the_name", "answer", {"answe", ScrollMode::By, 10}, true, std::nullopt, true}));

TEST(ScrollRequests, NoRequestLeavesTheAreaAlone) {
    std::optional<ScrollRequest> pending;
    EXPECT_EQ(take_scroll_request(pending, FrameNotes{}, "model"), std::nullopt);
}

struct HoldCase {
    const char* name;
    bool held_before;   // the last frame held "explanation" at its end, then at offset 300
    const char* area;   // the area asked about
    float offset, end;  // its offset and end now, in points
    bool stays;
};

class HeldAtEnd : public ::testing::TestWithParam<HoldCase> {};

// An area a scroll sent to its end follows its end while what it holds grows, and lets go once
// anything else moves it.
TEST_P(HeldAtEnd, StaysWhileNothingElseMovesIt) {
    const auto& c = GetParam();
    FrameNotes last;
    record_scroll_offset(last, "explanation", 300);
    // Both areas have the same offset, so the case asking about this one is decided by its name
    // alone.
    record_scroll_offset(last, "answer", 300);
    if (c.held_before) last.held_at_end.emplace("explanation");
    EXPECT_EQ(stays_at_end(last, c.area, c.offset, c.end), c.stays);
}

// A held area stays when its offset is about where the last frame left it, or when it is at its
// end now. At 300 with the end grown to 329 the first holds; at 250 with the end at 250 the second
// does; at 200 with the end at 329 neither.
INSTANTIATE_TEST_SUITE_P(Areas, HeldAtEnd,
                         ::testing::Values(HoldCase{"content_grew", true, "explanation", 300, 329, true},
                                           HoldCase{"still_at_its_end", true, "explanation", 300, 300, true},
                                           HoldCase{"content_shrank_and_the_offset_with_it", true, "explanation", 250,
                                                    250, true},
                                           HoldCase{"pixel_rounding", true, "explanation", 300.4f, 329, true},
                                           HoldCase{"the_wheel_moved_it_up", true, "explanation", 200, 329, false},
                                           HoldCase{"never_sent_to_its_end", false, "explanation", 300, 329, false},
                                           HoldCase{"another_area_is_not_held", true, "answer", 300, 329, false},
                                           HoldCase{"a_prefix_is_not_the_name", true, "explanatio", 300, 329, false}));

TEST(FrameNotes, SecondRegionUnderOneNameWins) {
    FrameNotes r;
    record_region(r, "answer", {0, 0, 10, 10});
    record_region(r, "answer", {5, 5, 20, 20});
    ASSERT_EQ(r.regions.size(), 1u);
    EXPECT_EQ(r.regions.at("answer"), (Rect{5, 5, 20, 20}));
}

// Clipping cuts the first region's x1 from 150 to 100. The others have no width or height left:
// one lies wholly outside, one only touches the edge at 100, and one is flat before any clipping.
TEST(FrameNotes, RegionsAreClippedAndEmptyOnesSkipped) {
    FrameNotes r;
    Rect window{0, 0, 100, 100};
    record_visible_region(r, "part", {50, 50, 150, 80}, window);
    record_visible_region(r, "outside", {120, 0, 150, 10}, window);
    record_visible_region(r, "edge", {100, 0, 150, 10}, window);
    record_visible_region(r, "flat", {10, 10, 50, 10}, window);
    ASSERT_EQ(r.regions.size(), 1u);
    EXPECT_EQ(r.regions.at("part"), (Rect{50, 50, 100, 80}));
}

// Unlike regions, rows outside the clip are kept and only marked. The first runs from 90 to 117
// and shows its top 10 points; the second starts at 117, past the clip's end at 100.
TEST(FrameNotes, RowsAreRecordedVisibleOrNot) {
    FrameNotes r;
    Rect clip{0, 0, 100, 100};
    record_screen_item(r, clip,
                       ScreenItem{"capability", "a", "m/a", Expanded::NotApplicable, false, {0, 90, 100, 117}});
    record_screen_item(r, clip,
                       ScreenItem{"capability", "b", "m/b", Expanded::NotApplicable, true, {0, 117, 100, 144}});
    ASSERT_EQ(r.screen_items.size(), 2u);
    EXPECT_TRUE(r.screen_items[0].visible);
    EXPECT_FALSE(r.screen_items[1].visible);
    EXPECT_TRUE(r.screen_items[1].selected);
}

TEST(FrameNotes, FrameStartMovesTheRecordAndStartsEmpty) {
    FrameNotes current, last;
    current.layout = "wide";
    record_region(current, "content", {0, 0, 1, 1});
    record_scroll_offset(current, "model", 12);
    record_scroll_offset(current, "model", 30);
    current.figures_one_at_a_time = true;
    start_frame_notes(current, last);
    EXPECT_EQ(last.layout, "wide");
    EXPECT_EQ(last.scroll_offsets.at("model"), 30);
    EXPECT_TRUE(last.figures_one_at_a_time);
    EXPECT_TRUE(current.layout.empty());
    EXPECT_TRUE(current.regions.empty());
    EXPECT_TRUE(current.scroll_offsets.empty());
    EXPECT_FALSE(current.figures_one_at_a_time);
    // A frame in which no panel names a layout leaves the name empty for the next reader.
    start_frame_notes(current, last);
    EXPECT_TRUE(last.layout.empty());
}

// An x1 of 5 lies left of x0 at 10 and is raised to 10, so the result has no width instead of a
// negative one.
TEST(Rects, ClampingKeepsTheCornerAndRaisesTheSize) {
    EXPECT_EQ(clamp_size({10, 20, 5, 15}), (Rect{10, 20, 10, 20}));
    EXPECT_EQ(clamp_size({1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
    EXPECT_FALSE(has_area({0, 0, 0, 5}));
}

}  // namespace
