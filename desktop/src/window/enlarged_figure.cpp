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

// The least scale of the figure: a dialog that cannot hold the whole figure at this scale shows it
// so, in a view that scrolls. Its text, some 10 units high, then stands at 2 points.
constexpr float least_scale = 0.2f;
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
        // The figure follows at the header's planned height, without the spacing after the title.
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + plan.height));
        return;
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (plan.row_h - plan.title_size.y) / 2));
    draw_title();
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + plan.row_h));
}

// The dialog's content stands within the window less its margins and a strip of backdrop above and
// below.
float content_budget(float window_height) {
    return std::max(0.0f, window_height - 2 * enlarged_dialog_margin(window_height) - 16);
}

// The caption's height in points when only its first line is in sight.
float caption_least_points() { return text_size("A", "proportional", 13).y / zoom_factor(); }

// The caption's lines wrapped at `width` pixels, as they are drawn.
std::vector<std::string> caption_wrapped(std::string_view caption, float width) {
    if (caption.empty()) return {};
    const float z = zoom_factor();
    FontScope font("proportional", 13);
    auto measure = [z](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z; };
    return wrap_lines(caption, width / z, measure);
}

// The lines the whole caption takes, wrapped at `width` pixels.
size_t caption_lines_whole(std::string_view caption, float width) { return caption_wrapped(caption, width).size(); }

// The pixels `lines` lines of the caption take, wrapped at `width` pixels; never more than the whole
// caption.
float caption_height(std::string_view caption, float width, size_t lines) {
    if (caption.empty()) return 0;
    lines = std::min(lines, caption_lines_whole(caption, width));
    FontScope font("proportional", 13);
    return float(lines) * ImGui::GetTextLineHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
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

// The widest of `lines` in pixels, in the family at `points`.
float widest_line(const std::vector<std::string>& lines, std::string_view family, float points) {
    float widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, text_size(line, family, points).x);
    return widest;
}

// The figure's raster in `shown` pixels at the cursor, or the message that it could not be drawn.
// The automation's record holds the picture as drawn, its parts out of view too.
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
    app.frame_notes.enlarged_whole = to_points(a, b);
}

// What the automation reads of the figure shown `shown` pixels wide: the size of its smallest text.
void note_text_size(App& app, const FigureView& view, float shown) {
    app.frame_notes.enlarged_text_points = view.entry.smallest_text * shown / (view.natural_width * zoom_factor());
}

// The caption wrapped at `width` pixels: whole when `most` pixels hold it, else as many whole lines
// as they hold, the last ended with "…" and the whole caption in the tooltip. A line is never cut
// across its height. The automation's record keeps the lines as drawn.
void show_caption(App& app, const Palette& p, std::string_view caption, float width, float most) {
    const std::vector<std::string> lines = caption_lines(caption, width, most);
    ImGui::BeginGroup();
    for (const std::string& line : lines) plain_text(line, p.text_muted, "proportional", 13);
    ImGui::EndGroup();
    if (lines.size() < caption_lines_whole(caption, width)) wrapped_tooltip(caption);
    app.frame_notes.enlarged_caption = lines;
}

// The dialog's widest content in pixels: the window less the toolkit's safe area (a dialog never
// grows into it), the dialog's margins (`margin` points) and its border.
float widest_content(float margin) {
    const ImGuiStyle& style = ImGui::GetStyle();
    return ImGui::GetIO().DisplaySize.x - 2 * style.DisplaySafeAreaPadding.x - 2 * margin * zoom_factor() -
           2 * style.PopupBorderSize - 2;
}

// Where the parts of the dialog stand, in pixels: the header above the figure and the caption below
// it, or the buttons, the title and the caption in a column beside it.
struct DialogPlan {
    bool beside = false;
    HeaderPlan header;                   // stacked
    std::vector<HeaderButton> buttons;   // beside
    std::string position;                // beside
    bool position_beside_close = false;  // beside: on the row of "Close"
    bool caption_under = false;          // beside: the caption under the figure and the column
    float column = 0;                    // beside: the column's width
    std::vector<std::string> title_lines;  // beside: the title as the column holds it
    float title_h = 0;                     // the header's height, or the title's in the column
    ImVec2 figure;                       // the whole figure as shown
    ImVec2 view;                         // the part in view: the figure, or less where it scrolls
    float caption_width = 0, caption_most = 0;
};

// The figure under a header across the dialog's width. The caption keeps as many lines as cost the
// figure at most a tenth of its size, at least its first line, and whatever the figure leaves.
DialogPlan plan_stacked(size_t i, size_t n, const FigureView& view, float widest, float budget, bool one_line) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    DialogPlan plan;
    plan.header = plan_header(i, n, widest, view.entry.title, one_line);
    plan.title_h = plan.header.height;
    const std::string& caption = view.entry.caption;
    const float width = plan.header.width;
    const float gap = caption.empty() ? 0.0f : 4 * z + style.ItemSpacing.y;
    const float w = view.natural_width * z, h = view.natural_height * z;
    const float room = budget - plan.title_h - 6 * z - gap;
    auto scale_with = [&](size_t lines) { return std::min(width / w, (room - caption_height(caption, width, lines)) / h); };
    float s = scale_with(caption_lines_kept(caption_lines_whole(caption, width), scale_with));
    if (s < least_scale) s = least_scale;
    plan.figure = ImVec2(std::floor(s * w), std::floor(s * h));
    const float figure_room = std::max(1.0f, room - caption_height(caption, width, 1));
    plan.view = ImVec2(std::min(plan.figure.x, width), std::min(plan.figure.y, figure_room));
    plan.caption_width = width;
    plan.caption_most = std::max(room - plan.view.y, caption_height(caption, width, 1));
    return plan;
}

// The text wrapped at `width` pixels into at most `most` lines in the family at `points`, the last
// ended at a whole word with "…" where lines are left over.
std::vector<std::string> text_lines(std::string_view text, std::string_view family, float points, float width,
                                    size_t most) {
    const float z = zoom_factor();
    FontScope font(family, points);
    auto measure = [z](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z; };
    if (most == 0) return {};
    return wrap_within(text, width / z, most, measure);
}

// The least width of the column beside the figure: its buttons, and room for a title's words.
constexpr float least_column = 100;
// The least width of a caption's lines beside the figure, some five of its words: a column
// narrower than this leaves the caption a word or two a line, which cannot be read, so the
// caption then stands under the figure across the dialog.
constexpr float readable_caption = 190;
// The lines a caption keeps in the column where it is not whole, so that it reads as a sentence.
constexpr size_t readable_caption_lines = 3;

// Where the caption stands when the chrome is beside the figure: in the column, in lines that read;
// under the figure and the column, across the dialog; or, only where nothing else shows the figure
// whole, in the column at the width its buttons and title take.
enum class CaptionPlace { column, under, squeezed };

// The column's buttons and the position ("2 of 3") into `plan`; the width and height they take.
ImVec2 plan_column_buttons(DialogPlan& plan, size_t i, size_t n) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    plan.buttons = {{"Close", "close_button", act::Close{}}};
    if (n > 1) {
        plan.buttons.push_back({"\u2039 Previous", "previous_button", act::PreviousFigure{}});
        plan.buttons.push_back({"Next \u203a", "next_button", act::NextFigure{}});
        plan.position = fmt::format("{} of {}", i + 1, n);
    }
    float buttons_width = 0, buttons_height = 0;
    for (const HeaderButton& b : plan.buttons) {
        const ImVec2 size = button_size(b.text);
        buttons_width = std::max(buttons_width, size.x);
        buttons_height += size.y + style.ItemSpacing.y;
    }
    if (!plan.position.empty()) {
        // The position stands beside "Close" where the column holds both, else under the buttons.
        const ImVec2 size = text_size(plan.position, "proportional", 12.5f);
        const float beside_close = button_size("Close").x + style.ItemSpacing.x + size.x;
        plan.position_beside_close = beside_close <= std::max(buttons_width, least_column * z);
        if (plan.position_beside_close) {
            buttons_width = std::max(buttons_width, beside_close);
        } else {
            buttons_width = std::max(buttons_width, size.x);
            buttons_height += size.y + style.ItemSpacing.y;
        }
    }
    return ImVec2(buttons_width, buttons_height);
}

// The figure as high as the dialog (less the caption's lines where it stands under), its chrome in
// a column at its right: the buttons, the position, the title and the caption in the column, each
// wrapped to the column and cut at a word where the column's height ends. The column is as narrow
// as holds them whole, never wider than its widest line. None where the column cannot stand beside
// the figure, or cannot give the caption lines that read.
std::optional<DialogPlan> plan_beside(size_t i, size_t n, const FigureView& view, float widest, float budget,
                                      CaptionPlace place) {
    const bool caption_under = place == CaptionPlace::under;
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string& caption = view.entry.caption;
    const std::string& title = view.entry.title;
    if (caption_under && caption.empty()) return std::nullopt;
    DialogPlan plan;
    plan.beside = true;
    plan.caption_under = caption_under;
    const ImVec2 buttons = plan_column_buttons(plan, i, n);
    const float buttons_width = buttons.x, buttons_height = buttons.y;
    const bool caption_beside = !caption.empty() && !caption_under;
    const bool readable = caption_beside && place == CaptionPlace::column;
    const float least = std::max(buttons_width, (readable ? readable_caption : least_column) * z);
    const float title_line = text_size("A", "bold", 17).y + style.ItemSpacing.y;
    const float caption_gap = 4 * z;
    const float w = view.natural_width * z, h = view.natural_height * z;
    if (!(w > 0 && h > 0) || !(widest - least - style.ItemSpacing.x > 0)) return std::nullopt;
    auto scale_for = [&](float high) { return std::min((widest - least - style.ItemSpacing.x) / w, high / h); };
    // Under the figure the caption keeps the lines a stacked dialog keeps it.
    float high = budget;
    if (caption_under) {
        const float under = caption_gap + style.ItemSpacing.y;
        auto scale_with = [&](size_t lines) { return scale_for(budget - under - caption_height(caption, widest, lines)); };
        const size_t lines = caption_lines_kept(caption_lines_whole(caption, widest), scale_with);
        high = budget - under - caption_height(caption, widest, lines);
        plan.caption_width = widest;
        plan.caption_most = std::max(budget - high - under, caption_least_points() * z);
    }
    const float column_high = high - buttons_height;
    if (column_high < title_line) return std::nullopt;
    // Below the least scale the figure stands at it, in a view that scrolls.
    const float s = std::max(scale_for(high), least_scale);
    plan.figure = ImVec2(std::floor(s * w), std::floor(s * h));
    plan.view = ImVec2(std::min(plan.figure.x, std::floor(widest - least - style.ItemSpacing.x)),
                       std::min(plan.figure.y, std::floor(high)));
    const float room = std::floor(widest - plan.view.x - style.ItemSpacing.x);

    // The title and the caption in a column `width` pixels wide; whether both stand whole.
    const float caption_line = caption_least_points() * z + style.ItemSpacing.y;
    auto fill = [&](float width) {
        size_t title_most = size_t(std::max(1.0f, std::floor((column_high + style.ItemSpacing.y) / title_line)));
        if (caption_beside) {
            // The caption keeps its readable lines (its first where squeezed); the title takes what
            // they leave, one line at least.
            const size_t keep = std::min(readable ? readable_caption_lines : 1, caption_lines_whole(caption, width));
            const float kept = caption_gap + float(keep) * caption_line;
            title_most = size_t(std::max(1.0f, std::floor((column_high - kept + style.ItemSpacing.y) / title_line)));
        }
        plan.title_lines = text_lines(title, "bold", 17, width, title_most);
        plan.title_h = float(plan.title_lines.size()) * title_line;
        bool whole = !plan.title_lines.empty() && !plan.title_lines.back().ends_with("\u2026");
        if (caption_beside) {
            plan.caption_width = width;
            plan.caption_most = std::max(column_high - plan.title_h - caption_gap, caption_least_points() * z);
            whole = whole && caption_height(caption, width, SIZE_MAX) <= plan.caption_most + 0.5f;
        }
        return whole;
    };
    // The narrowest column that holds its text whole, else all the room the figure leaves.
    float width = room;
    if (room > least && fill(least)) {
        width = least;
    } else if (fill(room)) {
        float lo = least, hi = room;
        while (hi - lo > z) {
            const float mid = (lo + hi) / 2;
            (fill(mid) ? hi : lo) = mid;
        }
        width = hi;
    }
    fill(width);
    if (readable) {
        // The caption's readable lines: at least a few, or the whole caption.
        const size_t lines = caption_lines(caption, width, plan.caption_most).size();
        if (lines < std::min(readable_caption_lines, caption_lines_whole(caption, width))) return std::nullopt;
    }
    // No wider than its widest line or its buttons.
    float holds = std::max(buttons_width, widest_line(plan.title_lines, "bold", 17));
    if (caption_beside) holds = std::max(holds, widest_line(caption_lines(caption, width, plan.caption_most),
                                                            "proportional", 13));
    plan.column = std::min(width, std::ceil(holds));
    if (caption_beside) plan.caption_width = plan.column;
    return plan;
}

// The figure in `plan.view` at the cursor: whole, or in a view that scrolls both ways and answers
// the scroll steps of the region "enlarged_figure".
void show_planned_figure(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan) {
    const float z = zoom_factor();
    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(plan.figure.x / z, ppp));
    const bool scrolls = plan.view.x < plan.figure.x || plan.view.y < plan.figure.y;
    if (!scrolls) {
        show_figure_picture(app, p, view, plan.figure);
        note_text_size(app, view, plan.figure.x);
        return;
    }
    ImGui::BeginChild("enlarged-view", plan.view, false, ImGuiWindowFlags_HorizontalScrollbar |
                                                          ImGuiWindowFlags_NoBackground);
    if (auto offset = take_scroll_request(app.scroll_request, app.last_frame_notes, "enlarged_figure")) {
        ImGui::SetScrollY(*offset * z);
        app.frame_notes.scroll_moving = true;
    }
    show_figure_picture(app, p, view, plan.figure);
    record_scroll_offset(app.frame_notes, "enlarged_figure", ImGui::GetScrollY() / z);
    record_scroll_room(app.frame_notes, "enlarged_figure", ImGui::GetWindowHeight() / z);
    ImGui::EndChild();
    note_text_size(app, view, plan.figure.x);
}

void show_beside(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan,
                 std::optional<Action>& action) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    show_planned_figure(app, p, index, view, plan);
    ImGui::SameLine(0, style.ItemSpacing.x);
    ImGui::BeginGroup();
    for (size_t k = 0; k < plan.buttons.size(); ++k) {
        ImGui::PushID(int(k));
        const Response r = outline_button(p.border, p.text_muted, plan.buttons[k].text);
        ImGui::PopID();
        record_visible_region(app.frame_notes, plan.buttons[k].region, to_points(r.min, r.max), clip_rect_points());
        if (r.clicked) action = plan.buttons[k].action;
        if (k == 0 && plan.position_beside_close) {
            const ImVec2 size = text_size(plan.position, "proportional", 12.5f);
            const ImVec2 next = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(
                ImVec2(r.max.x + style.ItemSpacing.x, r.min.y + (r.max.y - r.min.y - size.y) / 2));
            plain_text(plan.position, p.text_faint, "proportional", 12.5f);
            ImGui::SetCursorScreenPos(next);
        }
    }
    if (!plan.position.empty() && !plan.position_beside_close)
        plain_text(plan.position, p.text_faint, "proportional", 12.5f);
    ImGui::BeginGroup();
    for (const std::string& line : plan.title_lines) plain_text(line, p.text, "bold", 17);
    ImGui::EndGroup();
    if (!plan.title_lines.empty() && plan.title_lines.back().ends_with("\u2026")) wrapped_tooltip(view.entry.title);
    if (!view.entry.caption.empty() && !plan.caption_under) {
        ImGui::Dummy(ImVec2(0, 4 * z - style.ItemSpacing.y));
        show_caption(app, p, view.entry.caption, plan.caption_width, plan.caption_most);
    }
    ImGui::EndGroup();
    app.frame_notes.enlarged_column = plan.column / z;
    app.frame_notes.enlarged_caption_under = plan.caption_under;
    if (plan.caption_under) {
        ImGui::Dummy(ImVec2(0, 4 * z - style.ItemSpacing.y));
        show_caption(app, p, view.entry.caption, plan.caption_width, plan.caption_most);
    }
}

void show_stacked(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan,
                  std::optional<Action>& action) {
    const float z = zoom_factor();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    show_enlarged_header(app, p, plan.header, view.entry.title, action);
    ImGui::Dummy(ImVec2(plan.header.width, 6 * z - spacing));
    // A figure narrower than the dialog stands in its middle.
    if (plan.view.x < plan.header.width)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((plan.header.width - plan.view.x) / 2));
    show_planned_figure(app, p, index, view, plan);
    if (!view.entry.caption.empty()) {
        ImGui::Dummy(ImVec2(0, 4 * z - spacing));
        show_caption(app, p, view.entry.caption, plan.caption_width, plan.caption_most);
    }
}

bool whole(const DialogPlan& plan) { return plan.view.x >= plan.figure.x && plan.view.y >= plan.figure.y; }

// Whether one plan shows the figure better than another: whole before in a view that scrolls; of
// two whole, the larger; of two that scroll, the larger view.
bool shows_more(const DialogPlan& a, const DialogPlan& b) {
    if (whole(a) != whole(b)) return whole(a);
    if (whole(a)) return a.figure.x > b.figure.x + 1;
    return a.view.x * a.view.y > b.view.x * b.view.y + 1;
}

}  // namespace

float enlarged_dialog_margin(float window_height) { return low(window_height) ? 12.0f : 20.0f; }

void show_enlarged_figure(App& app, const Palette& p, size_t index, std::optional<Action>& action) {
    CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return;
    const float z = zoom_factor();
    FigureView& view = page->figures[index];
    const float window_height = ImGui::GetIO().DisplaySize.y / z;
    const size_t n = page->figures.size();
    const float widest = std::floor(widest_content(enlarged_dialog_margin(window_height)));
    const float budget = content_budget(window_height) * z;
    // The whole figure first, as large as the dialog holds it: under the header, or as high as the
    // dialog with its chrome beside it where that shows it larger (a window low for its scale
    // leaves width the figure cannot use under a header). Beside the figure the caption keeps lines
    // that read; where that costs the figure more, the caption stands under the figure and its
    // column, across the dialog. A caption squeezed into a column too narrow to read it is drawn
    // only where nothing else shows the figure whole.
    DialogPlan best = plan_stacked(index, n, view, widest, budget, low(window_height));
    for (CaptionPlace place : {CaptionPlace::column, CaptionPlace::under})
        if (std::optional<DialogPlan> beside = plan_beside(index, n, view, widest, budget, place))
            if (shows_more(*beside, best)) best = std::move(*beside);
    if (!whole(best))
        if (std::optional<DialogPlan> beside = plan_beside(index, n, view, widest, budget, CaptionPlace::squeezed))
            if (shows_more(*beside, best)) best = std::move(*beside);
    if (best.beside) show_beside(app, p, index, view, best, action);
    else show_stacked(app, p, index, view, best, action);
}

}  // namespace talvio
