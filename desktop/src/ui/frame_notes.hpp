#pragma once
// frame_notes: what the panels note while they draw a frame (labelled rows, scroll offsets, the
// page layout's name, named rectangles) and the pending scroll request that a named scroll area
// applies the next time it is drawn. The App keeps this frame's notes and the previous frame's; the
// automation reads the previous frame's, because the current ones are complete only after drawing.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lined_view.hpp"

namespace talvio {

// A rectangle in points: minimum x and y, maximum x and y.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Rect&) const = default;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// True when the rectangle has positive width and height.
bool has_area(const Rect& r);
// The common part of two rectangles; its size may be zero or negative when they do not meet.
Rect intersect(const Rect& a, const Rect& b);
// The same top-left corner with the width and height raised to at least zero.
Rect clamp_size(const Rect& r);

// The height in points of an input row of the form.
inline constexpr float input_row_height = 32;

enum class Expanded { No, Yes, NotApplicable };

struct ScreenItem {
    std::string kind;  // "overview", "topic" or "capability"
    std::string label;
    std::optional<std::string> payload;  // model id, or "{model}/{key}"
    Expanded expanded = Expanded::NotApplicable;
    bool selected = false;
    Rect rect;
    bool visible = false;  // the rectangle meets the panel's clip rectangle
};

// What the explanation's scroll area drew, in points in the window: the part of the window that
// shows it, and in the same coordinates its formula card (none without one) and the foot of its
// last line.
struct ExplanationShown {
    Rect view;
    std::optional<Rect> formula_card;
    float end = 0;
};

struct FrameNotes {
    std::vector<ScreenItem> screen_items;
    std::map<std::string, float, std::less<>> scroll_offsets;
    // The height in points of each named scroll area that can stand in view at once, its page
    // scrolled as far as it needs: what a scroll to it can show.
    std::map<std::string, float, std::less<>> scroll_rooms;
    std::string_view layout;  // "narrow", "wide", "wide, figures and explanation as tabs" or empty
    std::map<std::string, Rect, std::less<>> regions;
    // Symbols of the input rows shown whole, not cut by their card or the window.
    std::vector<std::string> inputs_in_full;
    // The height in points that an input row of the open page can have whole in view, its card and
    // the page scrolled as far as they need: none when the frame drew no form (another tab shows).
    std::optional<float> input_room;
    // The width in points of an input cell of the open page, and whether a cell of it has a unit
    // field: a cell narrower than `least_input_cell_width` cannot show a value. None when the frame
    // drew no cells.
    std::optional<float> input_cell_width;
    bool input_unit_field = false;
    bool figures_one_at_a_time = false;
    // The answer's first value as its card drew it, whole or cut with "…"; empty when none was drawn.
    std::string answer_value_shown;
    // The figures card's line on a figure list the clock cut; empty when it shows none.
    std::string figures_cut_shown;
    // None when the frame drew no explanation.
    std::optional<ExplanationShown> explanation;
    // The scroll areas that a scroll to their end holds there while what they show settles.
    std::set<std::string, std::less<>> held_at_end;
    // A scroll area moved in this frame shows its new offset only in the next, which must be drawn.
    bool scroll_moving = false;
    // The size in points that the enlarged figure's smallest text is shown at; 0 when the frame drew
    // no enlarged figure, or one without text.
    float enlarged_text_points = 0;
    // The whole enlarged figure as drawn, in points, its parts out of view too where its view
    // scrolls; none when the frame drew no enlarged figure.
    std::optional<Rect> enlarged_whole;
    // The enlarged figure's caption as drawn, one line each, the last ended with "…" where it is
    // cut; empty when the frame drew no caption.
    std::vector<std::string> enlarged_caption;
    // The width in points of the column beside the enlarged figure that holds its chrome; 0 when
    // the chrome stands above the figure.
    float enlarged_column = 0;
    // Whether the caption stands under the figure and that column, across the dialog.
    bool enlarged_caption_under = false;
    // Where the enlarged figure's dialog shows a view that scrolls (the figure's, the column's or
    // the caption's box): whether a scroll of "enlarged_figure" shows something of it, and where it
    // does not, the largest scale in tenths below the window's at which the dialog, laid out in the
    // same window, shows it scrolling (none where no scale does). None where nothing scrolls.
    struct EnlargedScroll {
        bool shows = true;
        std::optional<float> scale_that_shows;
    };
    std::optional<EnlargedScroll> enlarged_scroll;
    // The enlarged caption's own box where its lines scroll in it: its offset and end and the pitch
    // of its lines in pixels (the box is as high as its lines, so that its end is a line's top), the
    // lines it shows and the pixels a point has. None where the caption does not scroll in a box.
    struct CaptionBox {
        float offset = 0, end = 0, pitch = 0;
        size_t in_view = 0;
        float pixels_per_point = 1;
    };
    std::optional<CaptionBox> enlarged_caption_box;
    // The view beside the enlarged figure where its title and caption scroll together: its lines,
    // its offset, the pitch of the caption's lines in pixels (a step's lines are counted in them)
    // and the pixels a point has. None where the column does not scroll.
    struct TextColumn {
        LinedView lines;
        float offset = 0, pitch = 0;
        float pixels_per_point = 1;
    };
    std::optional<TextColumn> enlarged_text_column;
    // Where the enlarged figure's dialog cannot stand whole in the window at its scale (Close off
    // screen, the title cut, none of the figure in view): the largest scale in tenths below the
    // window's at which it does, laid out in the same window; none where no scale does. Absent where
    // it stands whole, or no dialog was drawn.
    struct EnlargedCut {
        std::optional<float> scale_that_holds;
    };
    std::optional<EnlargedCut> enlarged_cut;
    // The height in points of the figures panel that the page's view can show, its page scrolled as
    // far as it needs; none when the frame drew no capability page.
    std::optional<float> figures_room;
    // The picture of the figure the figures card shows (the first of a grid), its top and bottom
    // counted from the card's top, in points; none when the frame drew no picture.
    std::optional<std::pair<float, float>> figure_picture_span;
    // The App's figure generation when the frame was drawn: which answer's figures it laid out.
    uint64_t figure_generation = 0;
};

enum class ScrollMode : uint32_t { By = 0, Top = 1, Bottom = 2 };

struct ScrollRequest {
    std::string area;
    ScrollMode mode = ScrollMode::By;
    float amount = 0;  // points, mode By only; negative moves up
};

// The offset that means "the end" to the toolkit, which clamps it to the content.
inline constexpr float scroll_to_end_offset = 10000000.0f;

// Frame start: the current notes become the previous ones and new empty notes begin.
void start_frame_notes(FrameNotes& frame_notes, FrameNotes& last_frame_notes);

// Stores the rectangle under the name; a second rectangle under one name replaces the first.
void record_region(FrameNotes& notes, std::string_view name, const Rect& rect);
// Records the part of `rect` inside `clip`, only when that part has positive width and height.
void record_visible_region(FrameNotes& notes, std::string_view name, const Rect& rect, const Rect& clip);
// Appends the row with its visibility: whether its rectangle meets the clip rectangle.
void record_screen_item(FrameNotes& notes, const Rect& clip, ScreenItem item);
void record_scroll_offset(FrameNotes& notes, std::string_view area, float offset);
void record_scroll_room(FrameNotes& notes, std::string_view area, float room);

// The least height in points that a scroll area must have in view to show something of what it
// holds: a card's margin, its head and a line.
inline constexpr float least_scroll_room = 64;

// When the pending request names `area`, takes it and gives the area's new vertical offset,
// measured from the area's offset in the previous frame (0 when it was not drawn then).
std::optional<float> take_scroll_request(std::optional<ScrollRequest>& pending, const FrameNotes& last_frame_notes,
                                         std::string_view area);

// Whether an area held at its end in the last frame stays held: nothing has moved it since (its
// offset, in points, is the one recorded then, or its end), though what it holds may have grown.
bool stays_at_end(const FrameNotes& last_frame_notes, std::string_view area, float offset, float end);

}  // namespace talvio
