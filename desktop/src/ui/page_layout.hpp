#pragma once
// page_layout: the geometry of the capability page. Below its heading the page hands each of its
// panels (answer, inputs, figures, explanation) and its tab strip an exact rectangle, decided anew
// every frame from the space left and the answer shown, and names the layout it chose.
#include <cstddef>
#include <optional>
#include <string_view>

#include "ui/frame_notes.hpp"

namespace talvio {

inline constexpr std::string_view layout_narrow = "narrow";
inline constexpr std::string_view layout_wide = "wide";
inline constexpr std::string_view layout_wide_tabs = "wide, figures and explanation as tabs";

// What the answer estimate needs to know of the answer shown.
struct AnswerShape {
    bool present = false;  // an answer has arrived
    bool solved = false;
    size_t message_bytes = 0;    // of an unsolved answer's message
    size_t first_row_chars = 0;  // characters of the first row's display text
    size_t rows = 0;
    bool has_formula_line = false;
};

// The height the answer panel would like, in points.
float answer_height_estimate(const AnswerShape& answer);

// The figures as the layout sees them: how many, and the first one's natural size in points.
struct FigureShape {
    size_t count = 0;
    float first_width = 520, first_height = 340;
    size_t chip_rows = 1;  // rows the chips of figures shown one at a time wrap to
};

// Which tab strip stands on the page.
enum class TabStrip { None, Narrow, Wide };

struct PageGeometry {
    std::string_view layout;
    Rect answer;
    // The panels shown this frame; a panel not shown has no rectangle.
    std::optional<Rect> inputs, figures, explanation;
    TabStrip strip = TabStrip::None;
    Rect tab_strip;
    size_t figure_columns = 0;  // the best column count of the wide layout with figures
    float figure_size = 0;      // the best figure width there
    // The bottom of the lowest panel: below the body's bottom when a panel would otherwise have
    // less than its least height, and the page then scrolls.
    float bottom = 0;
};

// The least height of the narrow layout's panel below the tab strip: for figures, the card's
// margins, its heading, the chips of figures shown one at a time (or the grid's title) and a
// picture as high as the smallest grid cell gives it; for inputs, at least `inputs_least` (the
// card's head and one row at the card's width).
float narrow_panel_min_height(const FigureShape& figures, int narrow_tab, float inputs_least = 0);

// The page's panels for the body rectangle below the heading: left x0, heading bottom cy, right
// x1 and bottom y1. `narrow_tab` is the page's tab (0 inputs, 1 figures, 2 explanation) and
// `wide_explanation` its tab of the tabbed wide layout. Every rectangle has a size of at least 0;
// the narrow layout's panel reaches below y1 rather than below its least height (for figures, no
// higher than the body: a card the page scrolls to stands whole in its view).
PageGeometry page_geometry(float x0, float cy, float x1, float y1, float answer_estimate, const FigureShape& figures,
                           int narrow_tab, bool wide_explanation, float inputs_least = 0);

// How far (points, positive down) a page that scrolls moves to bring a card from y0 to y1 into its
// view from view_y0 to view_y1: nothing when the card is in view whole; a card that fits is moved
// just far enough to stand whole; a taller one shows its top, or its bottom when `bottom_first`.
float card_reveal_delta(float y0, float y1, float view_y0, float view_y1, bool bottom_first);

// Whether the capability's purpose line is shown under the heading.
bool purpose_shown(bool has_purpose, float height_below_notice, bool reading_shown);

}  // namespace talvio
