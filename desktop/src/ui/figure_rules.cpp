/*
 * Stateless arithmetic that places the figures and works out where scrolls land. figure_grid picks
 * the column count, figure_cell turns its result into a rectangle for one figure, and place_figure
 * fits a picture into such a rectangle. caption_lines_in_view builds on caption_lines_kept. Both
 * landing functions take their line count from caption_scroll_step, then apply it from a line's
 * top and stop at the end or the top.
 */
#include "ui/figure_rules.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tal/figures/label_cut.hpp"
#include "tal/text.hpp"

namespace talvio {

FigureGrid figure_grid(size_t n, float q, float area_width, float area_height) {
    FigureGrid grid;
    if (n == 0) return grid;
    for (size_t c = 1; c <= n; ++c) {
        // Rounds up: 5 figures in 2 columns need 3 rows.
        const size_t r = (n + c - 1) / c;
        const float wc = (area_width - figure_gap * float(c - 1)) / float(c);
        // The row height, less its title, is divided by q to give the widest picture that height
        // allows. For n = 2, q = 0.5 and an area of 520 by 400, one column gives min(520, 340) =
        // 340 and two give min(254, 752) = 254, so one column wins.
        const float hc = ((area_height - figure_gap * float(r - 1)) / float(r) - figure_title_height) / q;
        // A NaN height limit, as from 0 / 0, leaves the width alone to decide.
        const float candidate = std::isnan(hc) ? wc : std::min(wc, hc);
        // The strict comparison keeps fewer columns on a tie. Where no candidate is above 0, best
        // stays 0 and columns stays 1, so the divisions below remain valid.
        if (candidate > grid.best) {
            grid.best = candidate;
            grid.columns = c;
        }
    }
    grid.rows = (n + grid.columns - 1) / grid.columns;
    grid.one_at_a_time = n >= 2 && grid.best < figure_min_cell_width;
    // The cell takes its full share of the area, so it can be wider than best when the height is
    // what limits the picture.
    grid.cell_width = (area_width - figure_gap * float(grid.columns - 1)) / float(grid.columns);
    grid.cell_height = (area_height - figure_gap * float(grid.rows - 1)) / float(grid.rows);
    return grid;
}

Rect figure_cell(const FigureGrid& grid, const Rect& area, size_t i) {
    // Cells fill row by row: with 3 columns, figure 4 stands in column 1 of row 1, counted from 0.
    // columns must not be 0.
    const float x = area.x0 + float(i % grid.columns) * (grid.cell_width + figure_gap);
    const float y = area.y0 + float(i / grid.columns) * (grid.cell_height + figure_gap);
    return {x, y, x + grid.cell_width, y + grid.cell_height};
}

FigurePicture place_figure(const Rect& cell, float y0, float natural_width, float natural_height) {
    const float h = std::max(cell.y1, y0 + 40) - y0;
    float s = std::min(cell.width() / natural_width, h / natural_height);
    // Written as a negation so that a NaN scale also becomes 0.05.
    if (!(s >= 0.05f)) s = 0.05f;
    const float dw = s * natural_width, dh = s * natural_height;
    // At the least scale the picture can be wider than the cell; it then overhangs both sides
    // equally.
    const float x = cell.x0 + (cell.width() - dw) / 2;
    return {{x, y0, x + dw, y0 + dh}, {cell.x0, y0, cell.x1, y0 + dh}, s};
}

namespace {

// A chip's label is measured in characters: whole below 35, else cut to 32 and "…".
constexpr double chip_whole_chars = 34, chip_cut_chars = 33;
double char_measure(std::string_view t) { return double(tal::text::char_count(t)); }

}  // namespace

std::vector<std::string> figure_chip_labels(const std::vector<std::string>& titles) {
    // The two limits and the measure share one unit, characters; a measure in another unit needs
    // other limits.
    return tal::tell_apart(titles, chip_whole_chars, chip_cut_chars, char_measure, tal::CutAt::words).texts;
}

size_t shown_figure(size_t selected, size_t n) { return n == 0 ? 0 : std::min(n - 1, selected); }

std::string_view figures_notice(bool computing, bool has_answer, bool solved) {
    if (computing) return "Drawing the figures";
    if (!has_answer) return "The figures appear with the answer.";
    if (solved) return "No figure is drawn for these inputs.";
    return "No figure: these inputs were not computed.";
}

std::string figures_cut_note(std::string_view cut_at) {
    return fmt::format("Time for figures ran out at \"{}\": it and any figures after it are not shown. "
                       "Compute again to draw them.",
                       cut_at);
}

size_t caption_lines_kept(size_t whole_lines, const std::function<float(size_t)>& scale_with) {
    const float best = scale_with(1);
    // Counts down, so the first line count that passes is the largest. With scales 1.0 at one
    // line, 0.92 at three and 0.88 at four, the bound is 0.9 and three lines are kept.
    for (size_t lines = whole_lines; lines > 1; --lines)
        if (scale_with(lines) >= (1 - caption_line_cost) * best) return lines;
    return 1;
}

size_t caption_lines_in_view(size_t whole_lines, const std::function<float(size_t)>& scale_with) {
    const size_t kept = caption_lines_kept(whole_lines, scale_with);
    // A caption already shown whole returns here, so a one-line caption is not given a second
    // line.
    if (kept >= whole_lines) return kept;
    return std::min(whole_lines, std::max(kept, least_scrolling_caption_lines));
}

float caption_scroll_step(float points, float line, size_t in_view) {
    if (points == 0 || !(line > 0)) return 0;
    // Raised to 2 before the subtraction, so that 0 or 1 lines in view still allow a step of one
    // and the unsigned value cannot wrap.
    const float most = float(std::max<size_t>(in_view, 2) - 1);
    // With 50 points, lines of 20 and 3 in view, 2.5 rounds to 3 and is capped at 2, a move of 40.
    const float lines = std::min(most, std::max(1.0f, std::round(std::fabs(points) / line)));
    return std::copysign(lines * line, points);
}

CaptionLanding caption_step_landing(float offset, float end, float pitch, size_t in_view, float points) {
    // Half a pixel: what the toolkit clamped or rounded is on the line it is nearest.
    constexpr float slack = 0.5f;
    // std::clamp needs its upper bound to be no less than its lower one.
    end = std::max(end, 0.0f);
    offset = std::clamp(offset, 0.0f, end);
    if (points == 0 || !(pitch > 0)) return {offset, false};
    // The count keeps the sign of points, so the upward branch below adds a negative number.
    const float lines = std::round(caption_scroll_step(points, pitch, in_view) / pitch);
    const float near = slack / pitch;
    if (points > 0) {
        if (offset >= end - slack) return {end, false};
        const float first = std::ceil(offset / pitch - near);
        return {std::min((first + lines) * pitch, end), true};
    }
    if (offset <= slack) return {0, false};
    const float top = std::floor(offset / pitch + near);
    return {std::max((top + lines) * pitch, 0.0f), true};
}

namespace {

// The first line from which the rest stand whole in the view.
size_t lined_view_last_top(const LinedView& lines) {
    constexpr float slack = 0.5f;
    size_t first = 0;
    while (first + 1 < lines.tops.size() && lines.feet.back() - lines.tops[first] > lines.view + slack) ++first;
    return first;
}

}  // namespace

float lined_view_end(const LinedView& lines) {
    return lines.tops.empty() ? 0.0f : lines.tops[lined_view_last_top(lines)];
}

CaptionLanding lined_step_landing(const LinedView& lines, float offset, float pitch, float points) {
    // Half a pixel: what the toolkit clamped or rounded is on the line it is nearest.
    constexpr float slack = 0.5f;
    const float end = lined_view_end(lines);
    offset = std::clamp(offset, 0.0f, end);
    const size_t count = std::min(lines.tops.size(), lines.feet.size());
    if (points == 0 || !(pitch > 0) || count == 0) return {offset, false};
    size_t first = 0;
    while (first < count && lines.tops[first] < offset - slack) ++first;
    // Counts only lines whole in view from first on; a line cut by either edge is left out, which
    // shortens the step.
    size_t in_view = 0;
    while (first + in_view < count && lines.feet[first + in_view] <= offset + lines.view + slack) ++in_view;
    const size_t step = size_t(std::lround(std::fabs(caption_scroll_step(points, pitch, in_view)) / pitch));
    if (points > 0) {
        if (offset >= end - slack) return {end, false};
        // A line too high to stand whole in view is brought to the view's top before it is passed.
        const bool cut = in_view == 0 && first < count && lines.tops[first] > offset + slack;
        // The cap at the last top also keeps the index in range when no line starts at or below
        // the offset.
        const size_t to = std::min(cut ? first : first + std::max<size_t>(step, 1), lined_view_last_top(lines));
        return {std::min(lines.tops[to], end), true};
    }
    if (offset <= slack) return {0, false};
    size_t top = 0;
    while (top + 1 < count && lines.tops[top + 1] <= offset + slack) ++top;
    const size_t up = std::max<size_t>(step, 1);
    // Stops at 0 because the subtraction is unsigned. The loop below then moves the target back
    // down while the line now at the top would not fit whole beneath it.
    size_t to = top >= up ? top - up : 0;
    // The line at the top now stays in view, whole, below the lines it brings; a line the top cuts
    // is shown whole first.
    const size_t nearest = lines.tops[top] < offset - slack || top == 0 ? top : top - 1;
    while (to < nearest && lines.feet[top] - lines.tops[to] > lines.view + slack) ++to;
    return {lines.tops[to], true};
}

size_t next_figure(size_t i, size_t n) { return n == 0 ? 0 : (i + 1) % n; }
// Adding n before taking 1 keeps the unsigned sum from wrapping: i = 0 of 3 leads to 2.
size_t previous_figure(size_t i, size_t n) { return n == 0 ? 0 : (i % n + n - 1) % n; }

}  // namespace talvio
