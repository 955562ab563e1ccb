#include "window/enlarged_figure.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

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

// The least scale of the figure: a dialog that cannot hold the whole figure at this scale with its
// title and caption shows it so, in a view that scrolls with its caption. Its text, some 10 units
// high, then stands at 2 points.
constexpr float least_scale = 0.2f;
// Below this many points of window height the dialog narrows its margins, so that the figure has
// the height.
constexpr float low_window = 400;
// The caption stands at 13 points, a little under the page's body text, so that it reads as the
// figure's note; the title stands out above it.
constexpr float caption_points = 13;
constexpr float title_points = 17;
constexpr std::string_view caption_family = "proportional", title_family = "bold";

bool low(float window_height) { return window_height < low_window; }

// An outline button's size for its label, in pixels.
ImVec2 button_size(std::string_view text) {
    FontScope font("proportional", 13);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return {t.x + style.FramePadding.x * 2, std::max(28 * zoom_factor(), t.y + style.FramePadding.y * 2)};
}

ImVec2 text_size(std::string_view text, std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

// A text of the dialog (title or caption) in its family and size: wrapped whole at a width in
// pixels, breaking only between words where the width holds its widest word.
struct TextStyle {
    std::string_view family;
    float points;

    std::function<float(std::string_view)> measure() const {
        return [z = zoom_factor()](std::string_view t) {
            return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z;
        };
    }
    std::vector<std::string> lines(std::string_view text, float width) const {
        if (text.empty()) return {};
        FontScope font(family, points);
        return wrap_lines(text, width / zoom_factor(), measure());
    }
    // The pixels so many lines take, without the spacing after the last.
    float height(size_t lines) const {
        if (lines == 0) return 0;
        FontScope font(family, points);
        return float(lines) * ImGui::GetTextLineHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
    }
    float widest_word(std::string_view text) const {
        FontScope font(family, points);
        return widest_run(text, measure()) * zoom_factor();
    }
    float widest_line(const std::vector<std::string>& lines) const {
        float widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, text_size(line, family, points).x);
        return widest;
    }
    void draw(const std::vector<std::string>& lines, Rgba colour) const {
        ImGui::BeginGroup();
        for (const std::string& line : lines) plain_text(line, colour, family, points);
        ImGui::EndGroup();
    }
};

constexpr TextStyle title_style{title_family, title_points}, caption_style{caption_family, caption_points};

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
    std::vector<std::string> title_lines;
    float title_height = 0;
    float row_h = 0;
    float width = 0;   // the row's width: at least its buttons and position
    float height = 0;  // the row, and the title's own lines when it stands below
};

// The buttons and the position right to left, the title whole in the width they leave, or on lines
// of its own below them where that width would not hold its widest word or some words a line.
HeaderPlan plan_header(size_t i, size_t n, float width, std::string_view title) {
    const float z = zoom_factor();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    HeaderPlan plan;
    plan.buttons = {{"Close", "close_button", act::Close{}}};
    if (n > 1) {
        plan.buttons.push_back({"Next \u203a", "next_button", act::NextFigure{}});
        plan.buttons.push_back({"\u2039 Previous", "previous_button", act::PreviousFigure{}});
        plan.position = fmt::format("{} of {}", i + 1, n);
    }
    // The row is at least as wide as its buttons and position, so that none of them stands left of
    // the dialog's edge.
    float needed = 10 * z;
    for (const HeaderButton& b : plan.buttons) needed += button_size(b.text).x + gap;
    if (!plan.position.empty()) needed += text_size(plan.position, "proportional", 12.5f).x + gap;
    plan.width = std::max(width, needed);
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
        plan.row_h = std::max(plan.row_h, plan.position_size.y);
    }
    plan.position_left = x;
    plan.title_below = x - gap < std::max(120 * z, title_style.widest_word(title));
    const float title_width = plan.title_below ? plan.width : x - gap;
    plan.title_lines = title_style.lines(title, title_width);
    plan.title_height = title_style.height(plan.title_lines.size());
    if (plan.title_below) {
        plan.height = plan.row_h + ImGui::GetStyle().ItemSpacing.y + plan.title_height;
    } else {
        plan.row_h = std::max(plan.row_h, plan.title_height);
        plan.height = plan.row_h;
    }
    return plan;
}

void show_enlarged_header(App& app, const Palette& p, const HeaderPlan& plan, std::optional<Action>& action) {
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
    const float title_top = plan.title_below ? plan.row_h + ImGui::GetStyle().ItemSpacing.y
                                             : (plan.row_h - plan.title_height) / 2;
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + title_top));
    title_style.draw(plan.title_lines, p.text);
    // What follows stands at the header's planned height, without the spacing after the title.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + plan.height));
}

// The dialog's content stands within the window less its margins and a strip of backdrop above and
// below.
float content_budget(float window_height) {
    return std::max(0.0f, window_height - 2 * enlarged_dialog_margin(window_height) - 16);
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

// The pixels from one caption line's top to the next.
float caption_line_pitch() { return caption_style.height(2) - caption_style.height(1); }

// The caption's lines in its own box stand on a grid of whole pixels, as the toolkit lays out lines
// from a whole pixel: each line's top a whole `pitch` below the one before, each line `line`
// pixels high. A box as high as the lines it shows then ends its scroll on a line's top, and a step
// that lands on a line's top shows whole lines.
struct CaptionGrid {
    float pitch = 0, line = 0;
    // The pixels so many lines take, from the first one's top to the last one's foot.
    float height(size_t lines) const { return lines == 0 ? 0.0f : float(lines - 1) * pitch + line; }
};

CaptionGrid text_grid(const TextStyle& style) {
    FontScope font(style.family, style.points);
    return {std::max(1.0f, std::floor(ImGui::GetTextLineHeightWithSpacing())), std::ceil(ImGui::GetFontSize())};
}

CaptionGrid caption_grid() { return text_grid(caption_style); }

// A view of the dialog that scrolls, in the caption's scroll bar inks (standing out from the dialog
// and from each other, as a mark does). The toolkit keeps a view's offset for as long as the program
// runs: where its figure is shown anew, the view starts at its top, from its first frame.
class DialogView {
public:
    DialogView(const char* name, ImVec2 size, ImGuiWindowFlags flags, bool fresh, const Palette& p) {
        const CaptionScrollBar bar = caption_scroll_bar(p);
        ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, to_imgui_vec(bar.track));
        for (ImGuiCol thumb : {ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ScrollbarGrabActive})
            ImGui::PushStyleColor(thumb, to_imgui_vec(bar.thumb));
        if (fresh) start_at_top(name);
        ImGui::BeginChild(name, size, false, flags | ImGuiWindowFlags_NoBackground);
    }
    ~DialogView() {
        ImGui::EndChild();
        ImGui::PopStyleColor(4);
    }
    DialogView(const DialogView&) = delete;
    DialogView& operator=(const DialogView&) = delete;

private:
    // The toolkit names a child window after its parent, its own name and its id; an offset asked
    // for before the child begins is the one it is drawn at.
    static void start_at_top(const char* name) {
        ImGuiWindow* parent = ImGui::GetCurrentWindow();
        char title[512];
        ImFormatString(title, sizeof title, "%s/%s_%08X", parent->Name, name, parent->GetID(name));
        if (ImGuiWindow* child = ImGui::FindWindowByName(title)) {
            ImGui::SetScrollX(child, 0);
            ImGui::SetScrollY(child, 0);
        }
    }
};

// The caption's lines, whole; where the dialog holds only `in_view` of them beside the figure, in a
// box of that many whole lines that scrolls (the wheel, or a scroll of "enlarged_figure", which
// lands on a line's top, the lines in view less one a step) to the rest. The automation's record
// keeps the lines as drawn, and the box's offset, end and grid.
void show_caption(App& app, const Palette& p, const std::vector<std::string>& lines, size_t in_view, bool fresh) {
    app.frame_notes.enlarged_caption = lines;
    if (in_view >= lines.size()) return caption_style.draw(lines, p.text_muted);
    const float z = zoom_factor();
    const float width = caption_style.widest_line(lines) + ImGui::GetStyle().ScrollbarSize + 2 * z;
    const CaptionGrid grid = caption_grid();
    const float box = grid.height(in_view), content = grid.height(lines.size());
    const float end = std::max(0.0f, content - box);
    // Its scroll bar always shows, so that the lines out of view are seen to be there.
    ImGui::SetNextWindowContentSize(ImVec2(0, content));
    DialogView view("enlarged-caption", ImVec2(width, box), ImGuiWindowFlags_AlwaysVerticalScrollbar, fresh, p);
    const float offset = ImGui::GetScrollY();
    if (app.scroll_request && app.scroll_request->area == "enlarged_figure") {
        const ScrollRequest request = *std::exchange(app.scroll_request, std::nullopt);
        float to = 0;
        switch (request.mode) {
        case ScrollMode::Top: to = 0; break;
        case ScrollMode::Bottom: to = end; break;
        case ScrollMode::By:
            to = caption_step_landing(offset, end, grid.pitch, in_view, request.amount * z).offset;
            break;
        }
        ImGui::SetScrollY(to);
        app.frame_notes.scroll_moving = true;
    }
    ImGui::BeginGroup();
    for (size_t k = 0; k < lines.size(); ++k) {
        ImGui::SetCursorPosY(float(k) * grid.pitch);
        plain_text(lines[k], p.text_muted, caption_style.family, caption_style.points);
    }
    ImGui::EndGroup();
    record_scroll_offset(app.frame_notes, "enlarged_figure", offset / z);
    app.frame_notes.enlarged_caption_box = FrameNotes::CaptionBox{offset, end, grid.pitch, in_view, z};
}

// The caption wrapped whole at `width` pixels; where fewer than all its lines are in view, at the
// width less the scroll bar of their view.
std::vector<std::string> caption_wrapped(std::string_view caption, float width, size_t in_view) {
    std::vector<std::string> lines = caption_style.lines(caption, width);
    if (in_view >= lines.size()) return lines;
    return caption_style.lines(caption, width - ImGui::GetStyle().ScrollbarSize - 2 * zoom_factor());
}

// The lines in view of a caption in `room` pixels: as many whole lines as it holds.
size_t caption_lines_in(float room) {
    return size_t(std::max(0.0f, std::floor((room + ImGui::GetStyle().ItemSpacing.y) / caption_line_pitch())));
}

// The dialog's widest content in pixels in a window `display_width` pixels wide: the window less
// the toolkit's safe area (a dialog never grows into it), the dialog's margins (`margin` points) and
// its border.
float widest_content(float display_width, float margin) {
    const ImGuiStyle& style = ImGui::GetStyle();
    return display_width - 2 * style.DisplaySafeAreaPadding.x - 2 * margin * zoom_factor() - 2 * style.PopupBorderSize -
           2;
}

// Where the parts of the dialog stand, in pixels: the header above the figure and the caption below
// it, or the buttons, the title and the caption in a column beside it. Title and caption are always
// whole; where the dialog cannot hold them with the whole figure at its least scale, the figure and
// its caption stand in one view that scrolls.
struct DialogPlan {
    bool beside = false;
    HeaderPlan header;                       // stacked
    std::vector<HeaderButton> buttons;       // beside
    std::string position;                    // beside
    bool position_beside_close = false;      // beside: on the row of "Close"
    bool caption_under = false;              // beside: the caption under the figure and the column
    float column = 0;                        // beside: the column's width
    std::vector<std::string> title_lines;    // beside: the title as the column holds it
    std::vector<std::string> caption_lines;  // the whole caption
    size_t caption_in_view = SIZE_MAX;       // of its lines, the rest reached by scrolling
    ImVec2 figure;                           // the whole figure as shown
    ImVec2 view;                             // the part in view: the figure, or less where it scrolls
    bool caption_scrolls = false;            // the caption follows the figure in its view that scrolls
    float text_view = 0;                     // beside: the height of one view that scrolls the title and caption
    bool title_above = false;                // beside: the title across the dialog above the figure and the buttons
    bool steps_in_a_row = false;             // beside: "‹ Previous" and "Next ›" side by side
};

bool whole(const DialogPlan& plan) {
    return !plan.caption_scrolls && plan.view.x >= plan.figure.x && plan.view.y >= plan.figure.y;
}

// The gap between the figure (or the title) and the caption under it, in pixels, as drawn.
float caption_gap(std::string_view caption) {
    return caption.empty() ? 0.0f : 4 * zoom_factor() + ImGui::GetStyle().ItemSpacing.y;
}

// The caption under a figure whose scale with so many caption lines under it is `scale_with`: the
// lines in view are those that cost the figure at most a tenth of its size, at least one; the rest
// are reached by scrolling them. The figure's scale with them.
float plan_caption_under(DialogPlan& plan, std::string_view caption, float width,
                         const std::function<float(size_t)>& scale_with) {
    const size_t whole_lines = caption_style.lines(caption, width).size();
    plan.caption_in_view = caption_lines_in_view(whole_lines, scale_with);
    plan.caption_lines = caption_wrapped(caption, width, plan.caption_in_view);
    plan.caption_in_view = std::min(plan.caption_in_view, plan.caption_lines.size());
    return scale_with(plan.caption_in_view);
}

// The figure under a header across the dialog's width and the caption under it; none where the
// figure would stand below its least scale.
std::optional<DialogPlan> plan_stacked(size_t i, size_t n, const FigureView& view, float widest, float budget) {
    const float z = zoom_factor();
    DialogPlan plan;
    plan.header = plan_header(i, n, widest, view.entry.title);
    const float width = plan.header.width;
    const std::string& caption = view.entry.caption;
    const float w = view.natural_width * z, h = view.natural_height * z;
    const float room = budget - plan.header.height - 6 * z - caption_gap(caption);
    const float s = plan_caption_under(plan, caption, width, [&](size_t lines) {
        return std::min(width / w, (room - caption_style.height(lines)) / h);
    });
    if (!(s >= least_scale)) return std::nullopt;
    plan.figure = plan.view = ImVec2(std::floor(s * w), std::floor(s * h));
    return plan;
}

// The header across the dialog, and under it one view that scrolls both ways: the whole figure
// first, as large as the view holds it (at its least scale at the smallest), then its caption.
DialogPlan plan_scrolling(size_t i, size_t n, const FigureView& view, float widest, float budget) {
    const float z = zoom_factor();
    DialogPlan plan;
    plan.caption_scrolls = true;
    plan.header = plan_header(i, n, widest, view.entry.title);
    const float width = plan.header.width;
    const float w = view.natural_width * z, h = view.natural_height * z;
    const float room = std::max(budget - plan.header.height - 6 * z, 1.0f);
    // The view keeps room for its scroll bars beside the figure.
    const float bar = ImGui::GetStyle().ScrollbarSize;
    const float s = std::max(std::min((width - bar) / w, (room - bar) / h), least_scale);
    plan.figure = ImVec2(std::floor(s * w), std::floor(s * h));
    plan.view = ImVec2(width, room);
    plan.caption_lines = caption_style.lines(view.entry.caption, std::max(width - bar, plan.figure.x));
    return plan;
}

// The least width of the column beside the figure: its buttons, and room for a title's words.
constexpr float least_column = 100;
// The least width of a caption's lines beside the figure, some five of its words: a column
// narrower than this leaves the caption a word or two a line, which cannot be read, so the
// caption then stands under the figure across the dialog.
constexpr float readable_caption = 190;

// The column's buttons and the position ("2 of 3") into `plan`; the width and height they take. The
// position stands beside "Close" where a column `room` pixels wide holds both (at least the least
// column), else under the buttons.
ImVec2 plan_column_buttons(DialogPlan& plan, size_t i, size_t n, float room = 0) {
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
        const ImVec2 size = text_size(plan.position, "proportional", 12.5f);
        const float beside_close = button_size("Close").x + style.ItemSpacing.x + size.x;
        plan.position_beside_close = beside_close <= std::max({buttons_width, least_column * z, room});
        if (plan.position_beside_close) {
            buttons_width = std::max(buttons_width, beside_close);
        } else {
            buttons_width = std::max(buttons_width, size.x);
            buttons_height += size.y + style.ItemSpacing.y;
        }
    }
    return ImVec2(buttons_width, buttons_height);
}

// The lines a caption beside the figure keeps in view at least, so that it reads as a sentence.
constexpr size_t readable_caption_lines = 3;

// Where the caption stands when the chrome is beside the figure: in the column, in lines that read;
// under the figure and the column, across the dialog; or, only where nothing else shows the figure
// whole, in the column at the width its buttons and title take, a line of it in view.
enum class CaptionPlace { column, under, squeezed };

// The figure as high as the dialog (less the caption's lines in view where it stands under), its
// chrome in a column at its right: the buttons, the position, the title whole and, unless under,
// the caption, wrapped to the column between words, its lines past the column's foot reached by
// scrolling. The column is the narrowest that holds them whole, else all the width the figure
// leaves, and no wider than its widest line. None where the column cannot stand beside the figure
// or hold the title and a few lines of the caption.
std::optional<DialogPlan> plan_beside(size_t i, size_t n, const FigureView& view, float widest, float budget,
                                      CaptionPlace place) {
    const bool caption_under = place == CaptionPlace::under, squeezed = place == CaptionPlace::squeezed;
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string& caption = view.entry.caption;
    const std::string& title = view.entry.title;
    if (caption_under && caption.empty()) return std::nullopt;
    DialogPlan plan;
    plan.beside = true;
    plan.caption_under = caption_under;
    const ImVec2 buttons = plan_column_buttons(plan, i, n);
    const bool caption_beside = !caption.empty() && !caption_under;
    float least = std::max({buttons.x, (caption_beside && !squeezed ? readable_caption : least_column) * z,
                            title_style.widest_word(title)});
    // A caption that scrolls in a squeezed column may part a word too long for it.
    if (caption_beside && !squeezed) least = std::max(least, caption_style.widest_word(caption));
    const float w = view.natural_width * z, h = view.natural_height * z;
    if (!(w > 0 && h > 0) || !(widest - least - style.ItemSpacing.x > 0)) return std::nullopt;
    auto scale_for = [&](float high) { return std::min((widest - least - style.ItemSpacing.x) / w, high / h); };
    float high = budget;
    if (caption_under) {
        const float under = caption_gap(caption);
        plan_caption_under(plan, caption, widest,
                           [&](size_t lines) { return scale_for(budget - under - caption_style.height(lines)); });
        high = budget - under - caption_style.height(plan.caption_in_view);
    }
    const float full = scale_for(high);
    if (!(full >= least_scale)) return std::nullopt;
    // The room the figure at its full height leaves the column; a caption beside it may widen the
    // column to stand whole while that costs the figure at most its share.
    const float room = std::floor(widest - std::floor(full * w) - style.ItemSpacing.x);
    const float widened = caption_beside
                              ? std::max(room,
                                         std::floor(widest - style.ItemSpacing.x - (1 - caption_line_cost) * full * w))
                              : room;
    // The title and the caption in a column `width` pixels wide; whether both stand whole in it.
    const float column_high = high - buttons.y;
    auto fill = [&](float width) {
        plan.title_lines = title_style.lines(title, width);
        const float title_h = title_style.height(plan.title_lines.size());
        if (!caption_beside) return title_h <= column_high + 0.5f;
        if (squeezed) {
            plan.caption_lines = caption_style.lines(caption, width);
            return title_h + caption_gap(caption) + caption_style.height(plan.caption_lines.size()) <=
                   column_high + 0.5f;
        }
        const size_t in_view = caption_lines_in(column_high - title_h - caption_gap(caption));
        plan.caption_lines = caption_wrapped(caption, width, in_view);
        plan.caption_in_view = std::min(in_view, plan.caption_lines.size());
        return plan.caption_in_view == plan.caption_lines.size();
    };
    float width = room;
    if (fill(least)) {
        width = least;
    } else if (fill(widened)) {
        float lo = least, hi = widened;
        while (hi - lo > z) {
            const float mid = (lo + hi) / 2;
            (fill(mid) ? hi : lo) = mid;
        }
        width = hi;
    }
    const bool whole_text = fill(width);
    const float s = std::min(full, (widest - width - style.ItemSpacing.x) / w);
    plan.figure = plan.view = ImVec2(std::floor(s * w), std::floor(s * h));
    if (squeezed && !whole_text) {
        // The title and the caption stand whole in one view that scrolls under the buttons.
        if (column_high < title_style.height(1)) return std::nullopt;
        const float bar = style.ScrollbarSize + 2 * z;
        plan.title_lines = title_style.lines(title, width - bar);
        plan.caption_lines = caption_style.lines(caption, width - bar);
        plan.text_view = column_high;
        plan.column = width;
        return plan;
    }
    if (title_style.height(plan.title_lines.size()) > column_high + 0.5f) return std::nullopt;
    const size_t readable = squeezed ? 1 : readable_caption_lines;
    if (caption_beside && plan.caption_in_view < std::min(readable, plan.caption_lines.size())) return std::nullopt;
    // No wider than its widest line or its buttons: the lines stay as they are at that width.
    float holds = std::max(buttons.x, title_style.widest_line(plan.title_lines));
    if (caption_beside) {
        holds = std::max(holds, caption_style.widest_line(plan.caption_lines));
        if (plan.caption_in_view < plan.caption_lines.size()) holds += style.ScrollbarSize + 2 * z;
    }
    plan.column = std::min(width, std::ceil(holds));
    return plan;
}

// The title across the dialog, under it the figure with its buttons in a column at its right, and
// the caption under both across the dialog: where the title is long for the window, it takes the
// dialog's width rather than the column's. None where the figure would stand below its least scale
// or the buttons higher than it.
std::optional<DialogPlan> plan_titled(size_t i, size_t n, const FigureView& view, float widest, float budget) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string& caption = view.entry.caption;
    DialogPlan plan;
    plan.beside = plan.title_above = true;
    plan.caption_under = !caption.empty();
    // The column holds only the buttons, in two rows where there are three: "Close" with the
    // position beside it, and "‹ Previous" beside "Next ›".
    ImVec2 buttons = plan_column_buttons(plan, i, n, widest / 2);
    if (plan.buttons.size() == 3 && plan.position_beside_close) {
        plan.steps_in_a_row = true;
        const ImVec2 close = button_size(plan.buttons[0].text), previous = button_size(plan.buttons[1].text),
                     next = button_size(plan.buttons[2].text);
        buttons = ImVec2(std::max(buttons.x, previous.x + style.ItemSpacing.x + next.x),
                         close.y + std::max(previous.y, next.y) + 2 * style.ItemSpacing.y);
    }
    plan.title_lines = title_style.lines(view.entry.title, widest);
    // The title's lines, the spacing after them and the 6 points above the figure.
    const float top = title_style.height(plan.title_lines.size()) + style.ItemSpacing.y + 6 * z;
    const float w = view.natural_width * z, h = view.natural_height * z;
    if (!(w > 0 && h > 0)) return std::nullopt;
    auto scale_for = [&](float high) { return std::min((widest - buttons.x - style.ItemSpacing.x) / w, high / h); };
    float high = budget - top;
    if (plan.caption_under) {
        const float under = caption_gap(caption);
        plan_caption_under(plan, caption, widest,
                           [&](size_t lines) { return scale_for(budget - top - under - caption_style.height(lines)); });
        high = budget - top - under - caption_style.height(plan.caption_in_view);
    }
    const float s = scale_for(high);
    if (!(s >= least_scale) || buttons.y - style.ItemSpacing.y > high + 0.5f) return std::nullopt;
    plan.figure = plan.view = ImVec2(std::floor(s * w), std::floor(s * h));
    plan.column = buttons.x;
    return plan;
}

// The figure in `plan.view` at the cursor: whole, or in a view that scrolls both ways, its caption
// following it where the dialog holds it no other way, that answers the scroll steps of the region
// "enlarged_figure".
void show_planned_figure(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan,
                         bool fresh) {
    const float z = zoom_factor();
    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(plan.figure.x / z, ppp));
    if (whole(plan) || plan.beside) {
        show_figure_picture(app, p, view, plan.figure);
        note_text_size(app, view, plan.figure.x);
        return;
    }
    DialogView scrolling("enlarged-view", plan.view, ImGuiWindowFlags_HorizontalScrollbar, fresh, p);
    if (auto offset = take_scroll_request(app.scroll_request, app.last_frame_notes, "enlarged_figure")) {
        ImGui::SetScrollY(*offset * z);
        app.frame_notes.scroll_moving = true;
    }
    show_figure_picture(app, p, view, plan.figure);
    if (!plan.caption_lines.empty()) {
        ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
        show_caption(app, p, plan.caption_lines, SIZE_MAX, fresh);
    }
    record_scroll_offset(app.frame_notes, "enlarged_figure", ImGui::GetScrollY() / z);
    note_text_size(app, view, plan.figure.x);
}

// The lines of the title and the caption in the column where they scroll together: each on a whole
// pixel, the title's at its pitch, then the caption's at theirs after the gap that parts them.
LinedView text_column_lines(const DialogPlan& plan) {
    LinedView lines;
    lines.view = plan.text_view;
    const CaptionGrid title = text_grid(title_style), caption = caption_grid();
    float y = 0;
    for (size_t k = 0; k < plan.title_lines.size(); ++k, y += title.pitch) {
        lines.tops.push_back(y);
        lines.feet.push_back(y + title.line);
    }
    if (!plan.title_lines.empty() && !plan.caption_lines.empty()) y += std::round(4 * zoom_factor());
    for (size_t k = 0; k < plan.caption_lines.size(); ++k, y += caption.pitch) {
        lines.tops.push_back(y);
        lines.feet.push_back(y + caption.line);
    }
    return lines;
}

// The title and the caption in one view beside the figure, where the column holds them no other
// way: a scroll of "enlarged_figure" steps it by lines as it does the caption's own box, and its
// end is a line's top. The automation's record keeps its lines and offset.
void show_text_column(App& app, const Palette& p, const DialogPlan& plan, bool fresh) {
    const float z = zoom_factor();
    const LinedView lines = text_column_lines(plan);
    const float end = lined_view_end(lines);
    const float pitch = caption_grid().pitch;
    ImGui::SetNextWindowContentSize(ImVec2(0, end + lines.view));
    DialogView view("enlarged-text", ImVec2(plan.column, plan.text_view), ImGuiWindowFlags_AlwaysVerticalScrollbar,
                    fresh, p);
    const float offset = ImGui::GetScrollY();
    if (app.scroll_request && app.scroll_request->area == "enlarged_figure") {
        const ScrollRequest request = *std::exchange(app.scroll_request, std::nullopt);
        float to = 0;
        switch (request.mode) {
        case ScrollMode::Top: to = 0; break;
        case ScrollMode::Bottom: to = end; break;
        case ScrollMode::By: to = lined_step_landing(lines, offset, pitch, request.amount * z).offset; break;
        }
        ImGui::SetScrollY(to);
        app.frame_notes.scroll_moving = true;
    }
    const size_t titles = plan.title_lines.size();
    for (size_t k = 0; k < lines.tops.size(); ++k) {
        ImGui::SetCursorPosY(lines.tops[k]);
        if (k < titles) plain_text(plan.title_lines[k], p.text, title_style.family, title_style.points);
        else plain_text(plan.caption_lines[k - titles], p.text_muted, caption_style.family, caption_style.points);
    }
    app.frame_notes.enlarged_caption = plan.caption_lines;
    record_scroll_offset(app.frame_notes, "enlarged_figure", offset / z);
    app.frame_notes.enlarged_text_column = FrameNotes::TextColumn{lines, offset, pitch, z};
}

void show_beside(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan, bool fresh,
                 std::optional<Action>& action) {
    const float z = zoom_factor();
    const ImGuiStyle& style = ImGui::GetStyle();
    if (plan.title_above) {
        title_style.draw(plan.title_lines, p.text);
        ImGui::Dummy(ImVec2(0, 6 * z - style.ItemSpacing.y));
    }
    show_planned_figure(app, p, index, view, plan, fresh);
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
        if (k == 1 && plan.steps_in_a_row) ImGui::SameLine(0, style.ItemSpacing.x);
    }
    if (!plan.position.empty() && !plan.position_beside_close)
        plain_text(plan.position, p.text_faint, "proportional", 12.5f);
    if (plan.text_view > 0) {
        show_text_column(app, p, plan, fresh);
    } else {
        if (!plan.title_above) title_style.draw(plan.title_lines, p.text);
        if (!plan.caption_lines.empty() && !plan.caption_under) {
            ImGui::Dummy(ImVec2(0, 4 * z - style.ItemSpacing.y));
            show_caption(app, p, plan.caption_lines, plan.caption_in_view, fresh);
        }
    }
    ImGui::EndGroup();
    app.frame_notes.enlarged_column = plan.column / z;
    app.frame_notes.enlarged_caption_under = plan.caption_under;
    if (plan.caption_under) {
        ImGui::Dummy(ImVec2(0, 4 * z - style.ItemSpacing.y));
        show_caption(app, p, plan.caption_lines, plan.caption_in_view, fresh);
    }
}

void show_stacked(App& app, const Palette& p, size_t index, const FigureView& view, const DialogPlan& plan, bool fresh,
                  std::optional<Action>& action) {
    const float z = zoom_factor();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    show_enlarged_header(app, p, plan.header, action);
    ImGui::Dummy(ImVec2(plan.header.width, 6 * z - spacing));
    // A figure narrower than the dialog stands in its middle.
    if (plan.view.x < plan.header.width)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((plan.header.width - plan.view.x) / 2));
    show_planned_figure(app, p, index, view, plan, fresh);
    if (!plan.caption_lines.empty() && !plan.caption_scrolls) {
        ImGui::Dummy(ImVec2(0, 4 * z - spacing));
        show_caption(app, p, plan.caption_lines, plan.caption_in_view, fresh);
    }
}

bool caption_whole(const DialogPlan& plan) { return plan.caption_in_view >= plan.caption_lines.size(); }

// Of the plans that show the figure whole, the one with the largest figure among those that show
// their caption whole and cost the figure at most its share for it; where none does, the largest
// figure, and of two alike the one with more of its caption in view.
std::optional<DialogPlan> best_plan(std::vector<DialogPlan>& plans) {
    float largest = 0;
    for (const DialogPlan& plan : plans) largest = std::max(largest, plan.figure.x);
    DialogPlan* best = nullptr;
    for (DialogPlan& plan : plans)
        if (caption_whole(plan) && plan.figure.x >= (1 - caption_line_cost) * largest - 1 &&
            (!best || plan.figure.x > best->figure.x + 1))
            best = &plan;
    if (!best)
        for (DialogPlan& plan : plans) {
            const size_t in_view = std::min(plan.caption_in_view, plan.caption_lines.size());
            if (!best || plan.figure.x > best->figure.x + 1 ||
                (plan.figure.x > best->figure.x - 1 &&
                 in_view > std::min(best->caption_in_view, best->caption_lines.size())))
                best = &plan;
        }
    if (!best) return std::nullopt;
    return std::move(*best);
}

}  // namespace

float enlarged_dialog_margin(float window_height) { return low(window_height) ? 12.0f : 20.0f; }

namespace {

bool dialog_whole(const DialogPlan& plan, ImVec2 display);

// The plan of the dialog for figure `index` of `n` in a window `display` pixels: the whole figure
// first, as large as the dialog holds it with its whole title: under the header with the caption
// below it, as high as the dialog with its chrome beside it (the caption in that column or under
// the figure and the column), or under the title across the dialog with its buttons beside it. The
// caption is whole: the lines the dialog leaves no room for are reached by scrolling its view. A
// caption squeezed into a column too narrow to read it is drawn only where nothing else shows the
// figure whole; where nothing holds the figure at its least scale, the caption follows it in a view
// that scrolls. A plan that stands whole in the window wins over every one that does not.
DialogPlan plan_dialog(size_t index, size_t n, const FigureView& view, ImVec2 display) {
    const float z = zoom_factor();
    const float window_height = display.y / z;
    const float widest = std::floor(widest_content(display.x, enlarged_dialog_margin(window_height)));
    const float budget = content_budget(window_height) * z;
    std::vector<DialogPlan> plans;
    if (std::optional<DialogPlan> stacked = plan_stacked(index, n, view, widest, budget))
        plans.push_back(std::move(*stacked));
    for (CaptionPlace place : {CaptionPlace::column, CaptionPlace::under})
        if (std::optional<DialogPlan> beside = plan_beside(index, n, view, widest, budget, place))
            plans.push_back(std::move(*beside));
    if (std::optional<DialogPlan> titled = plan_titled(index, n, view, widest, budget))
        plans.push_back(std::move(*titled));
    // A plan that would stand cut (its header wider than the window, nothing of what it scrolls in
    // view) never wins over one that stands whole, so that what holds the dialog at a scale holds it
    // at every smaller one: the window, in points, only grows there.
    std::vector<DialogPlan> whole_plans;
    for (DialogPlan& plan : plans)
        if (dialog_whole(plan, display)) whole_plans.push_back(plan);
    std::optional<DialogPlan> best = best_plan(whole_plans);
    if (!best) {
        best = plan_beside(index, n, view, widest, budget, CaptionPlace::squeezed);
        if (best && !dialog_whole(*best, display)) best.reset();
    }
    if (!best) {
        best = plan_scrolling(index, n, view, widest, budget);
        if (!dialog_whole(*best, display)) best.reset();
    }
    // Nothing holds it: the plan the dialog would have, which the refusal measures.
    if (!best) best = best_plan(plans);
    if (!best) best = plan_beside(index, n, view, widest, budget, CaptionPlace::squeezed);
    if (!best) best = plan_scrolling(index, n, view, widest, budget);
    return std::move(*best);
}

// Whether a plan shows a view that scrolls, and whether a scroll of it shows something: the figure's
// view at least the least room of a scroll area, the column's and the caption's box at least a line.
std::optional<bool> scroll_shows(const DialogPlan& plan) {
    if (plan.caption_scrolls || !whole(plan)) return plan.view.y / zoom_factor() >= least_scroll_room;
    if (plan.text_view > 0) return plan.text_view >= caption_line_pitch();
    if (!caption_whole(plan)) return plan.caption_in_view >= 1;
    return std::nullopt;
}

// The note of the dialog's scroll for the automation: where a scroll would show nothing, the
// largest scale in tenths below the window's at which the dialog, laid out in the same window,
// shows it scrolling.
std::optional<FrameNotes::EnlargedScroll> enlarged_scroll(size_t index, size_t n, const FigureView& view,
                                                          const DialogPlan& plan, ImVec2 display) {
    const std::optional<bool> shows = scroll_shows(plan);
    if (!shows) return std::nullopt;
    FrameNotes::EnlargedScroll note{*shows, std::nullopt};
    if (*shows) return note;
    // Everything but the window's size is laid out in points: at scale s the window holds its
    // pixels over s points, which at this frame's scale are so many more pixels.
    const float z = zoom_factor();
    for (int tenths = int(std::lround(z * 10)) - 1; tenths >= int(std::lround(least_window_scale * 10)); --tenths) {
        const float s = float(tenths) / 10;
        const DialogPlan at = plan_dialog(index, n, view, ImVec2(display.x * z / s, display.y * z / s));
        if (scroll_shows(at).value_or(false)) {
            note.scale_that_shows = s;
            break;
        }
    }
    return note;
}

// Whether a plan's dialog stands whole in a window `display` pixels: a header across it no wider
// than the dialog holds (else Close stands off screen and the title is cut; the chrome beside the
// figure is laid out within the dialog), and each view that scrolls showing something of what it
// scrolls.
bool dialog_whole(const DialogPlan& plan, ImVec2 display) {
    if (!scroll_shows(plan).value_or(true)) return false;
    if (plan.beside) return true;
    const float z = zoom_factor();
    const float widest = std::floor(widest_content(display.x, enlarged_dialog_margin(display.y / z)));
    // Half a pixel: the plan's widths are whole pixels.
    return plan.header.width <= widest + 0.5f;
}

// The note of a dialog that does not stand whole: the largest scale in tenths below the window's at
// which it does, laid out in the same window.
std::optional<FrameNotes::EnlargedCut> enlarged_cut(size_t index, size_t n, const FigureView& view,
                                                    const DialogPlan& plan, ImVec2 display) {
    if (dialog_whole(plan, display)) return std::nullopt;
    FrameNotes::EnlargedCut cut;
    const float z = zoom_factor();
    for (int tenths = int(std::lround(z * 10)) - 1; tenths >= int(std::lround(least_window_scale * 10)); --tenths) {
        const float s = float(tenths) / 10;
        const ImVec2 at(display.x * z / s, display.y * z / s);
        if (dialog_whole(plan_dialog(index, n, view, at), at)) {
            cut.scale_that_holds = s;
            break;
        }
    }
    return cut;
}

}  // namespace

bool enlarged_dialog_holds(const FigureView& view, size_t index, size_t n, float width, float height) {
    const ImVec2 display(width, height);
    return dialog_whole(plan_dialog(index, n, view, display), display);
}

std::optional<FrameNotes::EnlargedCut> enlarged_dialog_cut(const FigureView& view, size_t index, size_t n, float width,
                                                           float height) {
    const ImVec2 display(width, height);
    return enlarged_cut(index, n, view, plan_dialog(index, n, view, display), display);
}

std::optional<FrameNotes::EnlargedCut> enlarged_dialog_cut(const App& app, size_t index) {
    const CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return std::nullopt;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return enlarged_dialog_cut(page->figures[index], index, page->figures.size(), display.x, display.y);
}

void show_enlarged_figure(App& app, const Palette& p, size_t index, std::optional<Action>& action) {
    CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return;
    FigureView& view = page->figures[index];
    const size_t n = page->figures.size();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const DialogPlan plan = plan_dialog(index, n, view, display);
    app.frame_notes.enlarged_scroll = enlarged_scroll(index, n, view, plan, display);
    app.frame_notes.enlarged_cut = enlarged_cut(index, n, view, plan, display);
    // Each figure of each answer has views of its own, and a figure shown anew (enlarged, reached by
    // Next or Previous, enlarged again) starts them at their top: a class never sees a caption's tail
    // first.
    const std::pair<uint64_t, size_t> shown{app.figure_generation, index};
    const bool fresh = app.panels.enlarged_shown != shown;
    app.panels.enlarged_shown = shown;
    ImGui::PushID(int(app.figure_generation));
    ImGui::PushID(int(index));
    if (plan.beside) show_beside(app, p, index, view, plan, fresh, action);
    else show_stacked(app, p, index, view, plan, fresh, action);
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace talvio
