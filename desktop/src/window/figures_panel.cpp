/*
 * Draws the card that holds a capability page's figures and turns clicks on it into actions.
 * `figures_panel` paints the card, then opens a child window for the heading, an optional note and
 * either the notice, the grid or the chips with one figure. Both figure layouts go through
 * `show_figure`, which places a picture, asks for its raster and shows whatever texture the figure
 * holds at that moment. Nothing here changes the selection: clicks are appended to `actions`,
 * while visible regions and layout facts go to the App's frame notes. Layout rectangles are in
 * points; toolkit coordinates are pixels, that is points times the zoom.
 */
#include "window/figures_panel.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/figure_render.hpp"
#include "tal/figures/label_cut.hpp"
#include "ui/figure_rules.hpp"
#include "ui/text_fit.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/texture.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// All four channels, alpha included, are multiplied by 0.6 and rounded, so 255 becomes 153.
Rgba scaled_accent(Rgba c) {
    auto f = [](uint8_t v) { return uint8_t(std::lround(v * 0.6)); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Framebuffer pixels per point, used only to size rasters: a zoom of 1.25 on a framebuffer scale
// of 2 gives 2.5. Toolkit coordinates use the zoom alone.
float pixels_per_point() { return zoom_factor() * ImGui::GetIO().DisplayFramebufferScale.x; }

// The title's height sets the row; the smaller count and hint are centred on it. With no figures
// only the title is drawn, and the cursor stays where the title left it.
void figures_heading(const Palette& p, size_t count, float width) {
    const float z = zoom_factor();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    label("Figures", p.text, "bold", 15);
    if (count == 0) return;
    // Read straight after the title, because the toolkit reports the size of the last item.
    const float row_height = ImGui::GetItemRectSize().y;
    ImGui::SameLine();
    {
        FontScope font("proportional", 12.5f);
        const std::string n = std::to_string(count);
        ImGui::SetCursorScreenPos(
            ImVec2(ImGui::GetCursorScreenPos().x, start.y + (row_height - ImGui::GetTextLineHeight()) / 2));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text_faint));
        ImGui::TextUnformatted(n.data(), n.data() + n.size());
        ImGui::PopStyleColor();
    }
    {
        FontScope font("proportional", 12);
        constexpr std::string_view hint = "click a figure to enlarge";
        const ImVec2 size = ImGui::CalcTextSize(hint.data(), hint.data() + hint.size());
        ImGui::SameLine();
        // The hint ends at the right edge, but never starts left of the cursor after the count. In
        // a row 400 wide, a hint of 150 starts at 250.
        ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, start.x + width * z - size.x),
                                         start.y + (row_height - size.y) / 2));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text_faint));
        ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
        ImGui::PopStyleColor();
    }
    // The count and hint were moved off the line by hand, so the cursor is put explicitly at the
    // row's left edge, one item spacing below the title.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + row_height + ImGui::GetStyle().ItemSpacing.y));
}

// The width a chip takes for its label, in pixels.
float chip_width(std::string_view text) {
    FontScope font("proportional", 13);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + ImGui::GetStyle().FramePadding.x * 2;
}

// Chips go left to right; one that would cross the right edge opens the next row, unless it is the
// first of its row.
bool chip_opens_row(float x, float row_start, float width, float right) { return x > row_start && x + width > right; }

// The card's content, inside its margins.
Rect figures_inner(const Rect& rect) {
    // The margins are 18 points at the sides and 14 above and below, so a card 300 points wide
    // leaves 264. `figure_chip_rows` relies on the same margins as the panel.
    return clamp_size(Rect{rect.x0 + 18, rect.y0 + 14, rect.x1 - 18, rect.y1 - 14});
}

void figures_notice_row(const Palette& p, std::string_view text, bool computing) {
    if (computing) {
        spinner(p.text_faint);
        ImGui::SameLine();
    }
    label(text, p.text_faint, "proportional", 14);
}

// One figure in its cell (points): the title in the grid, the frame, the picture or the failure
// text, its region, tooltip and click.
// `title` is the grid's title of the figure, shortened to the cell apart from its neighbours' (none
// outside the grid).
Rect show_figure(App& app, const Palette& p, FigureView& view, size_t i, const Rect& cell,
                 std::optional<std::string_view> title, std::vector<Action>& actions) {
    const float z = zoom_factor();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    float y0 = cell.y0;
    if (title) {
        paint_text_line(painter, *title, p.text_muted, true, to_pixels(cell.x0 + 2, cell.y0 + 2), 13.5f,
                        cell.width() - 4);
        // The title's height comes off the top of the cell before the picture is placed.
        y0 = cell.y0 + figure_title_height;
    }
    const FigurePicture place = place_figure(cell, y0, view.natural_width, view.natural_height);
    const Rect& I = place.picture;
    const ImVec2 min = to_pixels(I.x0, I.y0), max = to_pixels(I.x1, I.y1);

    // The identity changes with every computation, so no hover or press carries over.
    ImGui::PushID(int(app.compute_counter ^ (app.compute_counter >> 32)));
    // The buttons all share the label "picture"; the index keeps their identities apart.
    ImGui::PushID(int(i));
    ImGui::SetCursorScreenPos(min);
    // The toolkit does not accept an invisible button with a zero side, so each side is at least
    // one pixel.
    const bool clicked = ImGui::InvisibleButton("picture",
                                                ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::PopID();
    // Region names and actions count from 1: index 0 is "figure:1".
    record_visible_region(app.frame_notes, fmt::format("figure:{}", i + 1), I, clip_rect_points());

    const ImVec2 fmin = to_pixels(place.frame.x0, place.frame.y0), fmax = to_pixels(place.frame.x1, place.frame.y1);
    painter->AddRectFilled(fmin, fmax, to_imgui(p.raised), 10 * z);
    painter->AddRect(ImVec2(fmin.x + 0.5f, fmin.y + 0.5f), ImVec2(fmax.x - 0.5f, fmax.y - 0.5f),
                     to_imgui(hovered ? scaled_accent(p.accent) : p.border), 10 * z, 0, 1.0f);

    request_figure_raster(app, i, false, figure_raster_width(place.picture.width(), pixels_per_point()));

    // Without a texture the failure text is centred in the picture's rectangle. A texture whose id
    // is 0 paints nothing, leaving the bare frame.
    if (const auto& texture = view.inline_slot.texture) {
        if (texture->id != 0) painter->AddImage(texture->imgui_id(), min, max);
    } else {
        FontScope font("proportional", 13);
        const ImVec2 size = ImGui::CalcTextSize(figure_not_drawn.data(),
                                                figure_not_drawn.data() + figure_not_drawn.size());
        painter->AddText(ImVec2((min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2), to_imgui(p.bad),
                         figure_not_drawn.data(), figure_not_drawn.data() + figure_not_drawn.size());
    }
    if (hovered) {
        // The toolkit has no zoom-in pointer; the pointing hand says the picture opens.
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (!view.entry.caption.empty()) wrapped_tooltip(view.entry.caption);
    }
    if (clicked) actions.push_back(act::Enlarge{uint64_t(i + 1)});
    return I;
}

// The titles keep the figures' order, so labels and shortened titles made from them are looked up
// by figure index.
std::vector<std::string> figure_titles_of(const CapabilityPage& page) {
    std::vector<std::string> titles;
    for (const auto& figure : page.figures) titles.push_back(figure.entry.title);
    return titles;
}

// The grid's titles, each cut at a word to `width` points in the bold face of 13.5 points, apart from
// each other.
std::vector<std::string> grid_titles(const CapabilityPage& page, float width) {
    const float z = zoom_factor();
    FontScope font("bold", 13.5f);
    // The toolkit measures in pixels with the current font, so the bold scope must stay open while
    // titles are cut; dividing by the zoom matches the room, which is in points.
    auto measure = [z](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z; };
    const double room = std::max(width, min_line_width);
    return tal::tell_apart(figure_titles_of(page), room, room, measure, tal::CutAt::words).texts;
}

}  // namespace

// Repeats the panel's chip flow without drawing. With 264 pixels of room, chips 100 wide and a
// spacing of 8, the second ends at 208, but the third would end at 316 and opens row two. Without
// figures the result is still 1.
size_t figure_chip_rows(const CapabilityPage& page, float panel_width) {
    const float z = zoom_factor();
    const float right = figures_inner(Rect{0, 0, panel_width, 100}).width() * z;
    size_t rows = 1;
    float x = 0;
    for (const std::string& label : figure_chip_labels(figure_titles_of(page))) {
        const float w = chip_width(label);
        if (chip_opens_row(x, 0, w, right)) {
            ++rows;
            x = 0;
        }
        x += w + ImGui::GetStyle().ItemSpacing.x;
    }
    return rows;
}

void figures_panel(App& app, const Palette& p, const Rect& rect, std::vector<Action>& actions) {
    CapabilityPage* page = app.page();
    if (!page || !has_area(rect)) return;
    const float z = zoom_factor();
    record_visible_region(app.frame_notes, "figures", rect, clip_rect_points());
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 pmin = to_pixels(rect.x0, rect.y0), pmax = to_pixels(rect.x1, rect.y1);
    painter->AddRectFilled(pmin, pmax, to_imgui(p.card), 14 * z);
    painter->AddRect(ImVec2(pmin.x + 0.5f, pmin.y + 0.5f), ImVec2(pmax.x - 0.5f, pmax.y - 0.5f), to_imgui(p.border),
                     14 * z, 0, 1.0f);

    const Rect inner = figures_inner(rect);
    // Leaves before the child window is begun, so no `EndChild` is owed. The toolkit would also
    // read a zero child size as "use the remaining space".
    if (!has_area(inner)) return;
    ImGui::SetCursorScreenPos(to_pixels(inner.x0, inner.y0));
    ImGui::BeginChild("figures-panel", ImVec2(inner.width() * z, inner.height() * z), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_NoBackground);
    const size_t n = page->figures.size();
    figures_heading(p, n, inner.width());
    if (page->figures_cut_at) {
        // The list is shorter than these inputs give on a quiet machine: the card says so.
        app.frame_notes.figures_cut_shown = figures_cut_note(*page->figures_cut_at);
        // The text drawn is the one stored in the frame notes, so the record and the card agree.
        plain_text(app.frame_notes.figures_cut_shown, p.text_muted, "proportional", 12.5f, inner.width() * z);
    }
    // The toolkit adds its item spacing after the dummy, so that spacing is taken off the height:
    // with a spacing of 3 at zoom 1, the dummy is 1 high and the gap 4.
    ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
    // Taken from the cursor, so the figures' area shrinks by itself when the note above takes up
    // lines.
    const float top = ImGui::GetCursorScreenPos().y / z;
    const Rect area = clamp_size(Rect{inner.x0, top, inner.x1, inner.y1});

    // Must come before the grid is worked out, which reads the first figure. The child window is
    // closed on this path too.
    if (n == 0) {
        const bool solved = page->answer && page->answer->solved;
        figures_notice_row(p, figures_notice(page->computing, page->answer.has_value(), solved), page->computing);
        ImGui::EndChild();
        return;
    }
    // The first figure's height over width stands for all of them in the grid: 400 by 300 gives
    // 0.75.
    const float q = page->figures[0].natural_height / page->figures[0].natural_width;
    const FigureGrid grid = figure_grid(n, q, area.width(), area.height());
    app.frame_notes.figures_one_at_a_time = grid.one_at_a_time;
    if (grid.one_at_a_time) {
        const size_t shown = shown_figure(page->selected_figure, n);
        // These run in pixels, unlike `area`, which is in points.
        float x = area.x0 * z, y = area.y0 * z, row_bottom = y;
        const std::vector<std::string> labels = figure_chip_labels(figure_titles_of(*page));
        for (size_t k = 0; k < n; ++k) {
            const std::string& text = labels[k];
            ImGui::PushID(int(k));
            // The same test and width as in `figure_chip_rows`; changing one without the other
            // would make the counted rows differ from those drawn.
            if (chip_opens_row(x, area.x0 * z, chip_width(text), area.x1 * z)) {
                x = area.x0 * z;  // the row is full: the chip opens the next one
                y = row_bottom + ImGui::GetStyle().ItemSpacing.y;
            }
            ImGui::SetCursorScreenPos(ImVec2(x, y));
            const Response r = chip(p, text, k == page->selected_figure);
            // The full title is offered only where the chip's label differs from it.
            if (text != page->figures[k].entry.title) wrapped_tooltip(page->figures[k].entry.title);
            ImGui::PopID();
            record_visible_region(app.frame_notes, fmt::format("figure_tab:{}", k + 1), to_points(r.min, r.max),
                                  clip_rect_points());
            if (r.clicked) actions.push_back(act::Figure{uint64_t(k + 1)});
            // The next chip starts from the rectangle actually drawn, not from the measured width.
            x = r.max.x + ImGui::GetStyle().ItemSpacing.x;
            row_bottom = std::max(row_bottom, r.max.y);
        }
        // Back to points: at zoom 1.25, a row ending at pixel 105 ends at point 84; with the area
        // starting at 50, the chips used 34 and the figure's cell starts at 94, after a gap of 10.
        const float used = row_bottom / z - area.y0;
        const Rect picture = show_figure(app, p, page->figures[shown], shown,
                                         Rect{area.x0, area.y0 + used + 10, area.x1, area.y1}, std::nullopt, actions);
        // The span is measured from the card's top edge, so it does not depend on where the card
        // stands.
        app.frame_notes.figure_picture_span = std::pair(picture.y0 - rect.y0, picture.y1 - rect.y0);
    } else {
        // The 4 points are those `show_figure` keeps off the cell's width for the title line.
        const std::vector<std::string> titles = grid_titles(*page, grid.cell_width - 4);
        for (size_t i = 0; i < n; ++i) {
            const Rect picture = show_figure(app, p, page->figures[i], i, figure_cell(grid, area, i), titles[i], actions);
            // In the grid, the first figure's picture alone gives the recorded span.
            if (i == 0) app.frame_notes.figure_picture_span = std::pair(picture.y0 - rect.y0, picture.y1 - rect.y0);
        }
    }
    ImGui::EndChild();
}

}  // namespace talvio
