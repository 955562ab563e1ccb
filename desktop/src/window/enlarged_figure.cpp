#include "window/enlarged_figure.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/figure_render.hpp"
#include "ui/figure_rules.hpp"
#include "ui/text_fit.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/texture.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// The share of the window's width the figure takes at most, as at the usual scale.
constexpr float enlarged_widest = 0.86f;
// The points the usual scale leaves beside the figure for its header and caption.
constexpr float enlarged_chrome = 90;
// Below this many points of window height the dialog keeps its title to one line and narrows its
// margins, so that the figure has the height.
constexpr float low_window = 400;

bool low(float window_height) { return window_height < low_window; }

// An outline button's size for its label, in pixels.
ImVec2 button_size(std::string_view text) {
    FontScope font("proportional", 13);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return {t.x + style.FramePadding.x * 2, std::max(28 * zoom_factor(), t.y + style.FramePadding.y * 2)};
}

ImVec2 text_size(std::string_view text, std::string_view family, float points, float wrap = -1.0f) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap);
}

struct HeaderButton {
    std::string_view text, region;
    Action action;
};

// Where the header's parts stand, in pixels from the row's left end.
struct HeaderPlan {
    std::vector<HeaderButton> buttons;
    std::vector<float> lefts;
    std::string position;
    ImVec2 position_size;
    float position_left = 0;
    bool title_below = false;
    float title_width = 0;
    ImVec2 title_size;
    float row_h = 0;
    bool one_line = false;  // the title is cut to one line
    float width = 0;        // the row's width: at least its buttons and position
    float height = 0;       // the row, and the title's own lines when it stands below
};

// `one_line` keeps the title to one line, cut with "…", whole in its tooltip.
HeaderPlan plan_header(size_t i, size_t n, float width, std::string_view title, bool one_line) {
    const float z = zoom_factor();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    HeaderPlan plan;
    plan.buttons = {{"Close", "close_button", act::Close{}}};
    if (n > 1) {
        plan.buttons.push_back({"Next \u203a", "next_button", act::NextFigure{}});
        plan.buttons.push_back({"\u2039 Previous", "previous_button", act::PreviousFigure{}});
    }
    if (n > 1) plan.position = fmt::format("{} of {}", i + 1, n);

    // The row is at least as wide as its buttons and position, so that none of them stands left of
    // the dialog's edge.
    float needed = 10 * z;
    for (const HeaderButton& b : plan.buttons) needed += button_size(b.text).x + gap;
    if (!plan.position.empty()) needed += text_size(plan.position, "proportional", 12.5f).x + gap;
    plan.width = std::max(width, needed);
    // Right to left: the buttons, the position, then the title in what is left.
    float x = plan.width;
    for (const HeaderButton& b : plan.buttons) {
        const ImVec2 size = button_size(b.text);
        x -= size.x;
        plan.lefts.push_back(x);
        x -= gap;
        plan.row_h = std::max(plan.row_h, size.y);
    }
    if (!plan.position.empty()) {
        plan.position_size = text_size(plan.position, "proportional", 12.5f);
        x -= plan.position_size.x;
    }
    plan.position_left = x;
    // Where the buttons leave the title too little room, it takes a line of its own below them.
    plan.title_below = x - gap < 120 * z;
    plan.title_width = plan.title_below ? plan.width : std::max(x - gap, 10 * z);
    plan.one_line = one_line;
    plan.title_size = one_line ? ImVec2(plan.title_width, text_size("A", "bold", 17).y)
                               : text_size(title, "bold", 17, plan.title_width);
    plan.row_h = std::max({plan.row_h, plan.title_below ? 0.0f : plan.title_size.y, plan.position_size.y});
    plan.height = plan.title_below ? plan.row_h + ImGui::GetStyle().ItemSpacing.y + plan.title_size.y : plan.row_h;
    return plan;
}

void show_enlarged_header(App& app, const Palette& p, const HeaderPlan& plan, std::string_view title,
                          std::optional<Action>& action) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    for (size_t k = 0; k < plan.buttons.size(); ++k) {
        const ImVec2 size = button_size(plan.buttons[k].text);
        ImGui::SetCursorScreenPos(ImVec2(start.x + plan.lefts[k], start.y + (plan.row_h - size.y) / 2));
        ImGui::PushID(int(k));
        const Response r = outline_button(p.border, p.text_muted, plan.buttons[k].text);
        ImGui::PopID();
        record_visible_region(app.frame_notes, plan.buttons[k].region, to_points(r.min, r.max), clip_rect_points());
        if (r.clicked) action = plan.buttons[k].action;
    }
    if (!plan.position.empty()) {
        ImGui::SetCursorScreenPos(
            ImVec2(start.x + plan.position_left, start.y + (plan.row_h - plan.position_size.y) / 2));
        plain_text(plan.position, p.text_faint, "proportional", 12.5f);
    }
    auto draw_title = [&] {
        if (!plan.one_line) return plain_text(title, p.text, "bold", 17, plan.title_width);
        if (label_at_word(title, p.text, "bold", 17, plan.title_width / zoom_factor())) wrapped_tooltip(title);
    };
    if (plan.title_below) {
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + plan.row_h + ImGui::GetStyle().ItemSpacing.y));
        draw_title();
        return;
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (plan.row_h - plan.title_size.y) / 2));
    draw_title();
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + plan.row_h));
}

// The points that the header, the gaps and the caption take beside a figure shown `shown` points
// wide: the caption wraps at the dialog's width, which is the figure's or the header's.
// A caption taller than `caption_most` points scrolls within that height.
float chrome_points(size_t i, size_t n, const FigureEntry& entry, float shown, float caption_most, bool one_line) {
    const float z = zoom_factor();
    const HeaderPlan plan = plan_header(i, n, shown * z, entry.title, one_line);
    float pixels = plan.height + 6 * z;
    if (!entry.caption.empty())
        pixels += 4 * z + std::min(text_size(entry.caption, "proportional", 13, plan.width).y, caption_most * z);
    return pixels / z;
}

// The dialog's content stays within 0.8 of the window's height, and its margins within the window
// in a low one; a long caption takes at most a third of that and scrolls.
float content_budget(float window_height) {
    return std::min(0.8f * window_height, window_height - 2 * enlarged_dialog_margin(window_height) - 8);
}

// The caption's height in points when only its first line is in sight.
float caption_least_points() { return text_size("A", "proportional", 13).y / zoom_factor(); }

// The figure's scale in the dialog: the largest at which the figure, the header and the whole
// caption stand within the window, never above the usual scale and never below 0.2.
float enlarged_scale(size_t i, size_t n, const FigureView& view, float window_width, float window_height) {
    const float w = view.natural_width, h = view.natural_height;
    const float usual = enlarged_figure_scale(window_width, window_height, w, h);
    const float budget = content_budget(window_height);
    auto fits = [&](float s) {
        return s * h +
                   std::max(enlarged_chrome, chrome_points(i, n, view.entry, s * w, budget / 3, low(window_height))) <=
               budget;
    };
    if (!(w > 0 && h > 0) || fits(usual)) return usual;
    // Short of room the figure comes before the caption, which keeps only its first line in sight
    // and scrolls.
    const float least_caption = caption_least_points();
    auto fits_least = [&](float s) {
        return s * h + std::max(enlarged_chrome,
                                chrome_points(i, n, view.entry, s * w, least_caption, low(window_height))) <=
               budget;
    };
    float lo = 0.2f, hi = usual;
    if (!fits_least(lo)) return lo;
    for (int k = 0; k < 24; ++k) {
        const float mid = (lo + hi) / 2;
        (fits_least(mid) ? lo : hi) = mid;
    }
    return lo;
}

// The caption wrapped at `width` pixels into the lines that `height` pixels hold, at least one; when
// lines are left over, the last one shown ends with "…".
std::vector<std::string> caption_lines(std::string_view caption, float width, float height) {
    const float z = zoom_factor();
    FontScope font("proportional", 13);
    auto measure = [z](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z; };
    const float line = ImGui::GetTextLineHeightWithSpacing();
    // A room lower than a line still shows one line: the caption is never dropped whole.
    const size_t fit = size_t(std::max(0.0f, (height + ImGui::GetStyle().ItemSpacing.y) / line));
    return wrap_within(caption, width / z, fit, measure);
}

// The figure's raster in `shown` pixels at the cursor, or the message that it could not be drawn.
void show_figure_picture(App& app, const Palette& p, const FigureView& view, ImVec2 shown) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const std::shared_ptr<Texture>& texture = view.enlarged_slot.texture ? view.enlarged_slot.texture
                                                                         : view.inline_slot.texture;
    if (!texture) {
        plain_text(figure_not_drawn, p.bad, "proportional", 14);
        return;
    }
    ImGui::Dummy(shown);
    // The raster keeps its own proportions inside the shown size.
    float w = shown.x, h = shown.y;
    if (texture->width > 0 && texture->height > 0) {
        const float aspect = float(texture->width) / float(texture->height);
        if (w / h > aspect) w = h * aspect;
        else h = w / aspect;
    }
    const ImVec2 a(min.x + (shown.x - w) / 2, min.y + (shown.y - h) / 2), b(a.x + w, a.y + h);
    if (texture->id != 0) ImGui::GetWindowDrawList()->AddImage(texture->imgui_id(), a, b);
    record_visible_region(app.frame_notes, "enlarged_figure", to_points(a, b), clip_rect_points());
}

// What the automation reads of the figure shown `shown` pixels wide: the size of its smallest text.
void note_text_size(App& app, const FigureView& view, float shown) {
    app.frame_notes.enlarged_text_points = view.entry.smallest_text * shown / (view.natural_width * zoom_factor());
}

// The caption under the figure, wrapped at `width` pixels: whole when `most` pixels hold it, else
// as many whole lines as they hold, the last ended with "…" and the whole caption in the tooltip.
// A line is never cut across its height.
void show_caption(const Palette& p, std::string_view caption, float width, float most) {
    if (text_size(caption, "proportional", 13, width).y <= most) {
        plain_text(caption, p.text_muted, "proportional", 13, width);
        return;
    }
    const std::vector<std::string> lines = caption_lines(caption, width, most);
    ImGui::BeginGroup();
    for (const std::string& line : lines) plain_text(line, p.text_muted, "proportional", 13);
    ImGui::EndGroup();
    wrapped_tooltip(caption);
}

// The dialog's widest content in pixels: the window less the toolkit's safe area (a dialog never
// grows into it), the dialog's margins (`margin` points) and its border.
float widest_content(float margin) {
    const ImGuiStyle& style = ImGui::GetStyle();
    return ImGui::GetIO().DisplaySize.x - 2 * style.DisplaySafeAreaPadding.x - 2 * margin * zoom_factor() -
           2 * style.PopupBorderSize - 2;
}

// The buttons and the position as a column beside the figure, in pixels.
struct SidePlan {
    std::vector<HeaderButton> buttons;
    std::string position;
    float column = 0;  // the column's width
    ImVec2 figure;     // the figure's shown size
};

// Where the height leaves the figure under the header narrower than the header's row, the buttons
// stand in a column at its right, and the title above and the caption below take the figure's
// width: the figure then has the dialog's width but for that column. None when the column gives the
// figure less width than `stacked_width` (pixels), or does not fit the height.
std::optional<SidePlan> plan_beside(size_t i, size_t n, const FigureView& view, float stacked_width, float widest,
                                    float budget, float margin) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    SidePlan plan;
    plan.buttons = {{"Close", "close_button", act::Close{}}};
    if (n > 1) {
        plan.buttons.push_back({"\u2039 Previous", "previous_button", act::PreviousFigure{}});
        plan.buttons.push_back({"Next \u203a", "next_button", act::NextFigure{}});
        plan.position = fmt::format("{} of {}", i + 1, n);
    }
    float column_height = 0;
    for (const HeaderButton& b : plan.buttons) {
        const ImVec2 size = button_size(b.text);
        plan.column = std::max(plan.column, size.x);
        column_height += size.y + style.ItemSpacing.y;
    }
    if (!plan.position.empty()) {
        const ImVec2 size = text_size(plan.position, "proportional", 12.5f);
        plan.column = std::max(plan.column, size.x);
        column_height += size.y;
    }
    if (column_height > budget) return std::nullopt;
    const float w = view.natural_width, h = view.natural_height;
    if (!(w > 0 && h > 0)) return std::nullopt;
    const float title_h = text_size("A", "bold", 17).y;
    const float caption_room = view.entry.caption.empty() ? 0.0f
                                                          : 4 * z + style.ItemSpacing.y + caption_least_points() * z;
    const float height_room = budget - title_h - 6 * z - caption_room;
    // The dialog's widest content less the column and the gap before it.
    const float width_room = widest_content(margin) - plan.column - style.ItemSpacing.x;
    const float width = std::min({height_room * w / h, width_room, widest});
    if (!(width >= stacked_width)) return std::nullopt;
    plan.figure = ImVec2(std::floor(width), std::floor(width) * h / w);
    return plan;
}

void show_figure_beside_buttons(App& app, const Palette& p, size_t index, const FigureView& view, const SidePlan& plan,
                                float budget, std::optional<Action>& action) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float title_h = text_size("A", "bold", 17).y;
    ImGui::BeginGroup();
    if (label_at_word(view.entry.title, p.text, "bold", 17, plan.figure.x / z)) wrapped_tooltip(view.entry.title);
    ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + title_h + 6 * z));
    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(plan.figure.x / z, ppp));
    show_figure_picture(app, p, view, plan.figure);
    note_text_size(app, view, plan.figure.x);
    if (!view.entry.caption.empty()) {
        const float caption_top = top.y + title_h + 6 * z + plan.figure.y + 4 * z;
        ImGui::SetCursorScreenPos(ImVec2(top.x, caption_top));
        show_caption(p, view.entry.caption, plan.figure.x,
                     std::max(top.y + budget - caption_top, caption_least_points() * z));
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, style.ItemSpacing.x);
    ImGui::BeginGroup();
    for (size_t k = 0; k < plan.buttons.size(); ++k) {
        ImGui::PushID(int(k));
        const Response r = outline_button(p.border, p.text_muted, plan.buttons[k].text);
        ImGui::PopID();
        record_visible_region(app.frame_notes, plan.buttons[k].region, to_points(r.min, r.max), clip_rect_points());
        if (r.clicked) action = plan.buttons[k].action;
    }
    if (!plan.position.empty()) plain_text(plan.position, p.text_faint, "proportional", 12.5f);
    ImGui::EndGroup();
}

// Where the room the dialog leaves would show the figure's smallest text below the page's body
// text, the figure is shown at the scale that makes that text as large as the body text (or larger,
// to fill the room), in a view below the header that takes the dialog's room and scrolls both ways.
// The header and the caption take the dialog's whole width.
void show_scrolled_figure(App& app, const Palette& p, size_t index, FigureView& view, float legible,
                          std::optional<Action>& action) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float window_height = ImGui::GetIO().DisplaySize.y / z;
    const float width = std::floor(widest_content(enlarged_dialog_margin(window_height)));
    const HeaderPlan header = plan_header(index, app.page()->figures.size(), width, view.entry.title, low(window_height));
    const float budget = content_budget(window_height) * z;
    const float content_bottom = ImGui::GetCursorPos().y + budget;
    const bool captioned = !view.entry.caption.empty();
    const float caption_gap = captioned ? 4 * z + style.ItemSpacing.y : 0.0f;
    const float caption_most =
        captioned ? std::min(text_size(view.entry.caption, "proportional", 13, header.width).y,
                             std::max(caption_least_points() * z, budget / 3))
                  : 0.0f;
    show_enlarged_header(app, p, header, view.entry.title, action);
    ImGui::Dummy(ImVec2(header.width, 6 * z - style.ItemSpacing.y));
    const float room = std::max(1.0f, content_bottom - ImGui::GetCursorPos().y - caption_gap - caption_most);

    const float w = view.natural_width, h = view.natural_height;
    const float scale = std::max(legible, std::min(header.width / (w * z), room / (h * z)));
    const ImVec2 shown(std::floor(scale * w * z), std::floor(scale * h * z));
    // A scroll bar across takes height from the view, and one down takes width.
    const float bar = style.ScrollbarSize;
    bool across = shown.x > header.width, down = shown.y > room;
    across = across || (down && shown.x > header.width - bar);
    down = down || (across && shown.y > room - bar);
    const ImVec2 frame(std::min(header.width, shown.x + (down ? bar : 0.0f)),
                       std::min(room, shown.y + (across ? bar : 0.0f)));
    // A figure narrower than the dialog stands in its middle.
    if (frame.x < header.width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((header.width - frame.x) / 2));
    ImGui::BeginChild("enlarged-view", frame, false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(shown.x / z, ppp));
    show_figure_picture(app, p, view, shown);
    ImGui::EndChild();
    note_text_size(app, view, shown.x);
    if (captioned) {
        ImGui::Dummy(ImVec2(0, 4 * z - style.ItemSpacing.y));
        show_caption(p, view.entry.caption, header.width, std::max(caption_most, caption_least_points() * z));
    }
}

}  // namespace

float enlarged_dialog_margin(float window_height) { return low(window_height) ? 12.0f : 20.0f; }

void show_enlarged_figure(App& app, const Palette& p, size_t index, std::optional<Action>& action) {
    CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return;
    const float z = zoom_factor();
    FigureView& view = page->figures[index];
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const size_t n = page->figures.size();
    const float s = enlarged_scale(index, n, view, display.x / z, display.y / z);
    // A figure whose smallest text would stand below the page's body text is shown larger, in a view
    // of its own that scrolls.
    const float legible = legible_figure_scale(view.entry.smallest_text);
    if (legible > s) {
        show_scrolled_figure(app, p, index, view, legible, action);
        return;
    }
    ImVec2 shown(s * view.natural_width * z, s * view.natural_height * z);

    const HeaderPlan header = plan_header(index, n, shown.x, view.entry.title, low(display.y / z));
    const float budget = content_budget(display.y / z) * z;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float caption_h = view.entry.caption.empty()
                                ? 0.0f
                                : text_size(view.entry.caption, "proportional", 13, header.width).y;
    // The caption stands 4 points below the figure's item spacing.
    const float caption_gap = view.entry.caption.empty() ? 0.0f : 4 * z + spacing;
    const float caption_least = std::min(caption_h, caption_least_points() * z);
    // Measured in the dialog's own coordinates, which do not move when it scrolls.
    const float content_bottom = ImGui::GetCursorPos().y + budget;
    const bool at_usual = s >=
                          enlarged_figure_scale(display.x / z, display.y / z, view.natural_width, view.natural_height);
    // The width the figure has under the header: its usual one, or below it the header's row's as far
    // as the height leaves it.
    const float stacked_width = at_usual ? shown.x
                                         : std::min(std::max(header.width, shown.x),
                                                    (budget - header.height - 6 * z - caption_gap - caption_least) *
                                                        view.natural_width / std::max(view.natural_height, 1.0f));
    if (stacked_width + 1 < header.width)
        if (std::optional<SidePlan> side = plan_beside(index, n, view, stacked_width, enlarged_widest * display.x,
                                                       budget, enlarged_dialog_margin(display.y / z))) {
            show_figure_beside_buttons(app, p, index, view, *side, budget, action);
            return;
        }
    show_enlarged_header(app, p, header, view.entry.title, action);
    ImGui::Dummy(ImVec2(shown.x, 6 * z - spacing));
    // Below the usual scale the figure takes the dialog's width, which the header may set, keeping its
    // shape, as far as the height leaves the caption its first line; the room is measured from where
    // the header ended.
    const float room = content_bottom - ImGui::GetCursorPos().y - caption_gap - caption_least;
    bool grown = false;
    if (!at_usual && view.natural_width > 0 && view.natural_height > 0) {
        // Never taller than the room: a figure below a fifth of its size is smaller, but the dialog
        // does not scroll.
        const float widest = std::max(
            1.0f, std::min(std::max(header.width, shown.x), room * view.natural_width / view.natural_height));
        shown = ImVec2(widest, widest * view.natural_height / view.natural_width);
        grown = true;
    }
    const float left = room + caption_least - shown.y;

    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(shown.x / z, ppp));

    // A figure narrower than the dialog stands in its middle.
    if (grown && header.width > shown.x)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((header.width - shown.x) / 2));
    show_figure_picture(app, p, view, shown);
    note_text_size(app, view, shown.x);
    if (!view.entry.caption.empty()) {
        ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
        // The caption takes at most what the header and the figure leave, so that the dialog itself
        // never scrolls, and at most a third of the room; at the usual scale that third is mostly
        // left for it, but a figure that only fits there beside the caption's first line leaves less.
        const float most = std::max(std::min(left, budget / 3), caption_least_points() * z);
        show_caption(p, view.entry.caption, header.width, most);
    }
}

}  // namespace talvio
