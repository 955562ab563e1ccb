#pragma once
// figure_rules: the arithmetic of the figures panel and the enlarged figure, apart from drawing:
// how many columns, when figures go one at a time under chips, where each picture sits, what
// stands in for absent figures, and how large the enlarged figure is. Sizes in points.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts_def.hpp"
#include "ui/frame_notes.hpp"
#include "ui/lined_view.hpp"

namespace talvio {

inline constexpr float figure_gap = 12;           // between grid cells, both ways
inline constexpr float figure_title_height = 24;  // above each picture in the grid
inline constexpr float figure_min_cell_width = 250;

struct FigureGrid {
    size_t columns = 1, rows = 1;
    float best = 0;  // the best cell width the columns allow
    bool one_at_a_time = false;
    float cell_width = 0, cell_height = 0;
};

// The layout of n figures in an area: the column count whose candidate width min(cell width, width
// that the height allows) is largest, ties keeping fewer columns. q is the first figure's height
// over its width. Two or more figures narrower than 250 points go one at a time.
FigureGrid figure_grid(size_t n, float q, float area_width, float area_height);

// The top-left corner of figure i's cell in the grid.
Rect figure_cell(const FigureGrid& grid, const Rect& area, size_t i);

// The picture of a figure in its cell: from y0 down, centred across the cell, scaled to fit the
// cell's width and the height below y0 (at least 40 points), never below 0.05.
struct FigurePicture {
    Rect picture;
    Rect frame;  // the whole cell width, as high as the picture
    float scale = 0;
};
FigurePicture place_figure(const Rect& cell, float y0, float natural_width, float natural_height);

// The chips' labels of one answer's figures: the title, or from 35 characters on its first whole
// words within 32 characters and "…" (a first word longer than that is cut after 32 characters),
// except that a cut label keeps the words that tell it from the others (tal::tell_apart between
// words), within 33 characters.
std::vector<std::string> figure_chip_labels(const std::vector<std::string>& titles);

// The figure shown one at a time: the selected one, or the last when the selection is past it.
size_t shown_figure(size_t selected, size_t n);

// What stands in place of absent figures, in this order: computing, no answer, not solved, solved.
std::string_view figures_notice(bool computing, bool has_answer, bool solved);

inline constexpr std::string_view figure_not_drawn = "This figure could not be drawn.";

// The line that tells the figures were cut short by the figure clock, naming the figure that was
// being drawn when the time ran out.
std::string figures_cut_note(std::string_view cut_at);

// The caption's lines in view beside the enlarged figure cost the figure at most this share of its
// size; lines past them are reached by scrolling the caption.
inline constexpr float caption_line_cost = 0.1f;

// The caption lines kept in view under the enlarged figure, given the figure's scale with so many
// lines under it: the most, up to the caption's `whole_lines`, at which the figure keeps at least
// 1 − caption_line_cost of its scale above one line; at least one.
size_t caption_lines_kept(size_t whole_lines, const std::function<float(size_t)>& scale_with);

// A caption that scrolls keeps at least this many lines in view: its scroll bar shows beside them,
// and a single line would read as the whole caption.
inline constexpr size_t least_scrolling_caption_lines = 2;

// The caption lines in view under the enlarged figure: those `caption_lines_kept` keeps, and where
// that leaves some to scroll, at least `least_scrolling_caption_lines` of the caption's.
size_t caption_lines_in_view(size_t whole_lines, const std::function<float(size_t)>& scale_with);

// How far a scroll of `points` moves a caption whose box shows `in_view` lines of `line` points: by
// whole lines, at least one and at most the lines in view less one, so that the reader keeps a line
// of what was read; in the direction of `points`, and nothing for 0.
float caption_scroll_step(float points, float line, size_t in_view);

// Where a scroll of `points` (down when positive) lands in a caption's box that shows `in_view`
// lines, each line's top `pitch` below the one before, the box's offset running from 0 to `end`:
// by `caption_scroll_step`'s lines, counted from the first line whose top stands at the box's top
// or below it (down) or from the line the box's top cuts or shows (up), so that from any offset (a
// wheel's, or one the toolkit clamped) it lands on a line's top and no line goes by unseen; on the
// end (or the top) where that is nearer. It does not move where the box shows the caption's end
// (down) or top (up) already. Offsets are whole pixels.
struct CaptionLanding {
    float offset = 0;
    bool moves = false;
};
CaptionLanding caption_step_landing(float offset, float end, float pitch, size_t in_view, float points);

// The end of a view of lines (ui/lined_view.hpp): the top of the first line from which the rest
// stand whole in view, so that the end too is a line's top; the content runs to that end and a view
// below it.
float lined_view_end(const LinedView& lines);

// Where a scroll of `points` (down when positive) lands in such a view at `offset`: by as many lines
// as `caption_scroll_step` gives for lines `pitch` pixels apart and the lines now whole in view,
// counted from the first line whose top stands at the view's top or below it (down), or from the
// line the view's top cuts or shows (up), never so far up that that line leaves the view; so that it
// lands on a line's top, a line read stays in view and no line goes by unseen. It does not move at
// the end (down) or the top (up).
CaptionLanding lined_step_landing(const LinedView& lines, float offset, float pitch, float points);

// The enlarged figure's position text and where Next and Previous lead among n figures.
size_t next_figure(size_t i, size_t n);
size_t previous_figure(size_t i, size_t n);

}  // namespace talvio
