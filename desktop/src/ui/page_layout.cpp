#include "ui/page_layout.hpp"

#include <algorithm>
#include <cmath>

#include "tal/clamp.hpp"
#include "ui/figure_rules.hpp"

namespace talvio {

namespace {

constexpr float wide_from = 880;
constexpr float gap = 14;
// The narrow panel's inputs and explanation keep room for a few rows.
constexpr float narrow_text_panel_min = 160;
// A card's margins (14 above and below), the figures heading with its gap, and a row of chips
// with the 10 points under it.
constexpr float card_margins = 28, figures_heading = 26, chip_row = 46;
// A picture brought into the page's view leaves room in it for the card's margin below the picture,
// which ends the page, and a little more; it is never lower than the least height a figure is
// drawn at.
constexpr float picture_view_margin = card_margins + 8, least_picture = 40;

}  // namespace

float answer_height_estimate(const AnswerShape& a) {
    if (!a.present) return 150;
    if (!a.solved) return 110 + 20 * std::ceil(float(a.message_bytes) / 70.0f);
    float e = a.first_row_chars >= 41 ? 156 : 142;
    if (a.rows > 1) e += 30 * float(a.rows - 1);
    if (a.has_formula_line) e += 26;
    return e;
}

namespace {

// The figures card above and below its picture: its margins, its heading and the chips of figures
// shown one at a time, or the grid's title.
float narrow_figures_chrome(const FigureShape& figures) {
    const float above = figures.count >= 2 ? chip_row * float(std::max<size_t>(1, figures.chip_rows))
                                           : figure_title_height;
    return card_margins + figures_heading + above;
}

}  // namespace

float narrow_panel_min_height(const FigureShape& figures, int narrow_tab, float inputs_least) {
    if (narrow_tab == 0) return std::max(narrow_text_panel_min, inputs_least);
    if (narrow_tab != 1) return narrow_text_panel_min;
    if (figures.count == 0 || figures.first_width <= 0) return narrow_text_panel_min;
    const float q = figures.first_height / figures.first_width;
    return narrow_figures_chrome(figures) + figure_min_cell_width * q;
}

PageGeometry page_geometry(float x0, float cy, float x1, float y1, float estimate, const FigureShape& figures,
                           int narrow_tab, bool wide_explanation, float inputs_least) {
    // NOTE: a low panel leaves the rectangles below the answer with negative heights; every
    // rectangle is clamped to a size of at least 0 so that nothing reads as "fill the rest".
    const float H = y1 - cy, W = x1 - x0;
    PageGeometry g;
    if (W < wide_from) {
        g.layout = layout_narrow;
        float A = std::min(tal::clamp_between(estimate, 130.0f, std::max(0.38f * H, 130.0f)),
                           std::max(H - 252, 110.0f));
        g.answer = clamp_size({x0, cy, x1, cy + A});
        g.strip = TabStrip::Narrow;
        g.tab_strip = clamp_size({x0, cy + A + 10, x1, cy + A + 44});
        const float panel_top = cy + A + 52;
        // A figure's picture is never taller than the page's view: the figures tab brings it into
        // view whole, its card's heading and chips scrolled above it, rather than a strip of it. A
        // flat figure's picture, lower than the least a figure is drawn at, keeps its own height.
        float least = narrow_panel_min_height(figures, narrow_tab, inputs_least);
        if (narrow_tab == 1 && figures.count > 0) {
            const float picture = least - narrow_figures_chrome(figures);
            least -= picture - tal::clamp_between(H - picture_view_margin, std::min(least_picture, picture), picture);
        }
        g.bottom = std::max(y1, panel_top + least);
        Rect panel = clamp_size({x0, panel_top, x1, g.bottom});
        if (narrow_tab == 2) g.explanation = panel;
        else if (narrow_tab == 1) g.figures = panel;
        else g.inputs = panel;
        return g;
    }

    g.bottom = y1;
    const float L = std::clamp(0.42f * W, 360.0f, 600.0f);
    const float A = tal::clamp_between(estimate, 140.0f, std::max(0.5f * H, 140.0f));
    g.answer = clamp_size({x0, cy, x0 + L, cy + A});
    g.inputs = clamp_size({x0, cy + A + gap, x0 + L, y1});
    const float xr = x0 + L + gap;
    const float Wr = x1 - xr;

    if (figures.count == 0) {
        g.layout = layout_wide;
        float F = std::min(0.3f * H, 120.0f);
        g.figures = clamp_size({xr, cy, xr + Wr, cy + F});
        g.explanation = clamp_size({xr, cy + F + gap, x1, y1});
        return g;
    }

    const size_t n = figures.count;
    float F = tal::clamp_between(0.64f * H, 220.0f, std::max(H - 184, 0.0f));
    const float aspect = figures.first_height / figures.first_width;
    float best = 0;
    size_t best_columns = 1;
    for (size_t c = 1; c <= n; ++c) {
        float rows = std::ceil(float(n) / float(c));
        float by_width = (Wr - 36 - 12 * float(c - 1)) / float(c);
        float by_height = ((F - 64 - 12 * (rows - 1)) / rows - 24) / aspect;
        float s = std::min(by_width, by_height);
        if (c == 1 || s > best) {
            best = s;
            best_columns = c;
        }
    }
    g.figure_size = best;
    g.figure_columns = best_columns;

    if (H < 600 && best < 250) {
        g.layout = layout_wide_tabs;
        g.strip = TabStrip::Wide;
        g.tab_strip = clamp_size({xr, cy, xr + Wr, cy + 32});
        Rect panel = clamp_size({xr, cy + 40, x1, y1});
        if (wide_explanation) g.explanation = panel;
        else g.figures = panel;
        return g;
    }

    g.layout = layout_wide;
    if (n == 1 || best >= 250) {
        float rows = std::ceil(float(n) / float(best_columns));
        F = std::min(F, rows * (best * aspect + 24) + 12 * (rows - 1) + 70);
    }
    g.figures = clamp_size({xr, cy, xr + Wr, cy + F});
    g.explanation = clamp_size({xr, cy + F + gap, x1, y1});
    return g;
}

float card_reveal_delta(float y0, float y1, float view_y0, float view_y1, bool bottom_first) {
    // Half a point of slack: a card that stands whole to the rounding of its pixels stays put.
    constexpr float slack = 0.5f;
    if (y0 >= view_y0 - slack && y1 <= view_y1 + slack) return 0;
    if (y1 - y0 <= view_y1 - view_y0) return y0 < view_y0 ? y0 - view_y0 : y1 - view_y1;
    return bottom_first ? y1 - view_y1 : y0 - view_y0;
}

bool purpose_shown(bool has_purpose, float height_below_notice, bool reading_shown) {
    return has_purpose && (height_below_notice > 760 || !reading_shown);
}

}  // namespace talvio
