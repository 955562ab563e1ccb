#include "window/panels.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "tal/text.hpp"
#include "app/panel_rules.hpp"
#include "automation/run.hpp"
#include "window/app.hpp"
#include "window/ask_box.hpp"
#include "window/content.hpp"
#include "window/enlarged_figure.hpp"
#include "window/inputs_form.hpp"
#include "window/navigation.hpp"
#include "window/panel_util.hpp"
#include "window/top_bar.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view figure_too_large = "Figure {} does not fit enlarged at scale {}; scale {} does.";
constexpr std::string_view figure_fits_no_scale = "Figure {} does not fit enlarged at scale {}; no scale does.";
constexpr std::string_view close = "Close";
}  // namespace msg

namespace {

constexpr float top_bar_height = 52;
// Points of the content panel above and below its body: 16 and 6.
constexpr float body_margins_y = 22;
constexpr float navigation_min_width = 230, navigation_max_width = 440;

Rect window_rect_points() {
    ImVec2 size = ImGui::GetIO().DisplaySize;
    return to_points(ImVec2(0, 0), size);
}

// Records a panel's rectangle, clipped to the window.
void record_panel(App& app, std::string_view name, ImVec2 min, ImVec2 max) {
    record_visible_region(app.frame_notes, name, to_points(min, max), window_rect_points());
}

// The slide's progress towards the wanted state; instant while a run drives the window.
float slide_navigation(App& app, bool wide, FrameInput& input) {
    float target = wide ? 1.0f : 0.0f;
    float& progress = app.panels.navigation_progress;
    if (progress < 0 || app.driven) {
        progress = target;
    } else if (progress != target) {
        float step = ImGui::GetIO().DeltaTime / navigation_slide_seconds;
        progress = target > progress ? std::min(target, progress + step) : std::max(target, progress - step);
    }
    if (progress != target) input.repaint_now();
    return progress;
}

// The modal dialogs' shared frame: fill colour 2, stroke colour 5, corner radius 16.
bool begin_dialog(const char* id, const Palette& p, float margin, Rgba backdrop) {
    const float z = zoom_factor();
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The toolkit paints the backdrop at the end of the frame with the style's colour.
    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, backdrop.a / 255.0f);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, to_imgui_vec(p.card));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_vec(p.border));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 16 * z);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin * z, margin * z));
    bool open = ImGui::BeginPopupModal(id, nullptr,
                                       ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    return open;
}

// A click that began outside the dialog while it is the topmost window: the toolkit of this
// window does not report backdrop clicks itself.
bool backdrop_clicked() {
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return false;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (ImGui::GetTopMostPopupModal() != window) return false;
    return !window->Rect().Contains(ImGui::GetIO().MousePos);
}

// Closes a dialog the App no longer shows. The toolkit still draws it in the frame that closes it,
// so one more frame is asked for: otherwise an idle window would keep showing the closing frame.
void close_stale_dialog(const char* id, FrameInput& input) {
    if (!ImGui::IsPopupOpen(id)) return;
    if (ImGui::BeginPopupModal(id)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    input.repaint_now();
}

void show_about_dialog(App& app, const Palette& p, const PanelKeys& keys, FrameInput& input) {
    if (!app.about_open) {
        close_stale_dialog("about", input);
        return;
    }
    if (!begin_dialog("about", p, 24, Rgba{0, 0, 0, 100})) return;
    bool close = show_about(p, app.renderer);
    record_panel(
        app, "about", ImGui::GetWindowPos(),
        ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + ImGui::GetWindowHeight()));
    if (backdrop_clicked()) close = true;
    if (keys.close_dialog) close = true;  // the about box stands above the enlarged figure
    ImGui::EndPopup();
    if (close) app.pending_actions.push_back(act::Close{});
}

// Whether a step that shows the enlarged dialog waits for the window to draw it: the step, not the
// window, then refuses a dialog that cannot stand whole, and puts back what was shown before.
bool dialog_step_waits(const App& app) {
    if (!app.automation) return false;
    const auto* wait = std::get_if<phase::WaitIdle>(&app.automation->phase);
    return wait && std::holds_alternative<after::DialogReport>(wait->item);
}

// A dialog the window cannot hold whole at its scale is never drawn cut, however it came to be
// asked for (a click on a figure, Next or Previous, the window made smaller or its scale larger
// while it was open): the figure is not enlarged, and a notice says why and names the largest
// scale that holds it. True where the dialog stands whole.
bool enlarged_dialog_whole(App& app, FrameInput& input) {
    const size_t index = *app.enlarged_index;
    const std::optional<FrameNotes::EnlargedCut> cut = enlarged_dialog_cut(app, index);
    if (!cut) {
        app.panels.enlarge_refused.reset();
        return true;
    }
    app.frame_notes.enlarged_cut = cut;
    app.panels.enlarged_shown.reset();
    close_stale_dialog("figure-modal", input);
    if (dialog_step_waits(app)) return false;
    const float scale = zoom_factor();
    app.panels.enlarge_refused = cut->scale_that_holds
                                     ? fmt::format(msg::figure_too_large, index + 1, scale, *cut->scale_that_holds)
                                     : fmt::format(msg::figure_fits_no_scale, index + 1, scale);
    app.enlarged_index.reset();
    input.repaint_now();
    return false;
}

void show_enlarged_dialog(App& app, const Palette& p, const PanelKeys& keys, FrameInput& input) {
    const CapabilityPage* page = app.page();
    if (app.enlarged_index && (!page || *app.enlarged_index >= page->figures.size())) app.enlarged_index.reset();
    if (!app.enlarged_index || !enlarged_dialog_whole(app, input)) {
        app.panels.enlarged_shown.reset();
        close_stale_dialog("figure-modal", input);
        return;
    }
    std::optional<Action> pending = keys.enlarged_action;
    Rgba backdrop{0, 0, 0, uint8_t(app.dark_theme ? 190 : 120)};
    const float margin = enlarged_dialog_margin(ImGui::GetIO().DisplaySize.y / zoom_factor());
    if (!begin_dialog("figure-modal", p, margin, backdrop)) {
        app.panels.enlarged_shown.reset();
        return;
    }
    std::optional<Action> clicked;
    show_enlarged_figure(app, p, *app.enlarged_index, clicked);
    if (clicked) pending = std::move(clicked);  // a click comes after the keys of this frame
    record_panel(
        app, "enlarged", ImGui::GetWindowPos(),
        ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + ImGui::GetWindowHeight()));
    bool close = backdrop_clicked() || (keys.close_dialog && !app.about_open);
    ImGui::EndPopup();
    if (close && !pending) pending = act::Close{};
    if (pending) app.pending_actions.push_back(std::move(*pending));
}

// The notice of a figure that does not fit enlarged: its text wrapped to the window, and a Close
// of its own. It closes as the dialogs do (Close, Escape, a click beside it); it is the window's
// own word on a click, not a command, so it closes at once.
void show_enlarge_notice(App& app, const Palette& p, const PanelKeys& keys, FrameInput& input) {
    if (!app.panels.enlarge_refused || app.enlarged_index) {
        close_stale_dialog("figure-notice", input);
        return;
    }
    const float z = zoom_factor();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margin = enlarged_dialog_margin(display.y / z);
    Rgba backdrop{0, 0, 0, uint8_t(app.dark_theme ? 190 : 120)};
    if (!begin_dialog("figure-notice", p, margin, backdrop)) return;
    // As wide as a short paragraph reads well, and never wider than the window leaves it: the
    // toolkit keeps a dialog its safe distance from the window's edges.
    const float room = display.x - 2 * (margin * z + ImGui::GetStyle().DisplaySafeAreaPadding.x) - 2;
    const float wrap = std::max(1.0f, std::min(360 * z, room));
    plain_text(*app.panels.enlarge_refused, p.text, "proportional", 13, wrap);
    ImGui::Dummy(ImVec2(0, 6 * z - ImGui::GetStyle().ItemSpacing.y));
    bool close = outline_button(p.border, p.text_muted, msg::close).clicked;
    if (backdrop_clicked() || (keys.close_dialog && !app.about_open)) close = true;
    ImGui::EndPopup();
    if (close) {
        app.panels.enlarge_refused.reset();
        input.repaint_now();
    }
}

// The modifiers of the frame's last key event, in place of the keyboard's state at the end of the
// queue: the text fields' Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z read them in this frame.
void restore_key_modifiers(FrameInput& input) {
    const std::optional<KeyModifiers> m = std::exchange(input.key_modifiers, std::nullopt);
    if (!m) return;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = m->ctrl;
    io.KeyShift = m->shift;
    io.KeyAlt = m->alt;
    io.KeySuper = m->super;
    io.KeyMods = (m->ctrl ? ImGuiKeyModFlags_Ctrl : 0) | (m->shift ? ImGuiKeyModFlags_Shift : 0) |
                 (m->alt ? ImGuiKeyModFlags_Alt : 0) | (m->super ? ImGuiKeyModFlags_Super : 0);
}

// 1. The top bar; its height in pixels.
float draw_top_bar(App& app, const Palette& p, bool wide) {
    const float z = zoom_factor();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top_h = std::min(top_bar_height * z, display.y);
    if (begin_fixed_panel("top", ImVec2(0, 0), ImVec2(display.x, top_h), p.panel, p.border, 1.0f,
                          ImVec4(14, 14, 0, 0))) {
        std::optional<std::string> name;
        if (const CapabilityPage* page = app.page()) name = page->name;
        TopBarInput in{&p, wide, app.dark_theme, name, window_rect_points()};
        show_top_bar(in, app.pending_actions, app.frame_notes);
    }
    ImGui::End();
    record_panel(app, "top_bar", ImVec2(0, 0), ImVec2(display.x, top_h));
    return top_h;
}

// 2. The navigation panel, sliding in and out; its width in pixels.
float draw_navigation(App& app, const Palette& p, FrameInput& input, bool wide, float top_h) {
    const float z = zoom_factor();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float progress = slide_navigation(app, wide, input);
    if (progress <= 0) return 0;
    const bool full = progress >= 1.0f;
    float nav_w = std::min(progress * app.panels.navigation_width * z, display.x);
    // The user may drag the right edge while the panel is fully shown and no run drives the
    // window; the width survives hiding and showing.
    const bool resizable = full && !app.driven;
    if (resizable)
        ImGui::SetNextWindowSizeConstraints(ImVec2(navigation_min_width * z, 0),
                                            ImVec2(navigation_max_width * z, FLT_MAX));
    ImVec2 pos(0, top_h), size(nav_w, std::max(0.0f, display.y - top_h));
    if (begin_fixed_panel("nav", pos, size, p.panel, p.border, 1.0f, ImVec4(12, 10, 14, 10), 0, resizable) && full)
        show_navigation(app, p);
    if (resizable) {
        float dragged = ImGui::GetWindowWidth() / z;
        app.panels.navigation_width = std::clamp(dragged, navigation_min_width, navigation_max_width);
        nav_w = app.panels.navigation_width * z;
        size.x = nav_w;
    }
    ImGui::End();
    if (full) record_panel(app, "navigation", pos, ImVec2(pos.x + size.x, pos.y + size.y));
    return nav_w;
}

// 3 and 4. The ask box: its content comes with the ask field; the panel keeps its place. The panel
// takes the height its content took in the last frame; a change shows in the next. Its height in
// pixels, and whether the ask field has the keyboard's focus.
std::pair<float, bool> draw_ask_panel(App& app, const Palette& p, FrameInput& input, const PanelKeys& keys, float top_h,
                                      float nav_w) {
    const float z = zoom_factor();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float ask_h = std::min(app.panels.ask_height * z, std::max(0.0f, display.y - top_h));
    AskBoxInput ask{&p, input.ask_focused, window_short(display.y / z), keys.submit};
    bool ask_focused = false;
    const float ask_before = app.panels.ask_height;
    if (begin_fixed_panel("composer", ImVec2(nav_w, display.y - ask_h), ImVec2(display.x - nav_w, ask_h), p.window,
                          p.window, 0.0f, ImVec4(18, 18, 8, 10)))
        ask_focused = show_ask_box(app, ask);
    ImGui::End();
    if (app.panels.ask_height != ask_before) input.repaint_now();
    queue_ask(app, ask.submit);
    return {ask_h, ask_focused};
}

// 5. The content panel: the rest of the window, between the top bar, the navigation and the ask box.
void draw_content_panel(App& app, const Palette& p, ImVec2 content_min, ImVec2 content_max) {
    const float z = zoom_factor();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImVec2 content_size(std::max(0.0f, content_max.x - content_min.x), std::max(0.0f, content_max.y - content_min.y));
    if (begin_fixed_panel("content", content_min, content_size, p.window, p.window, 0.0f, ImVec4(18, 18, 16, 6)) &&
        content_size.x > 36 * z && content_size.y > body_margins_y * z) {
        // The right and bottom margins: the content ends 18 and 6 points before the panel's edges.
        ImGui::PushClipRect(content_min, ImVec2(content_max.x - 18 * z, content_max.y - 6 * z), true);
        ImGui::SetCursorScreenPos(ImVec2(content_min.x + 18 * z, content_min.y + 16 * z));
        ImGui::BeginChild("body", ImVec2(content_size.x - 36 * z, content_size.y - body_margins_y * z), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                              ImGuiWindowFlags_NoBackground);
        show_content(app, p);
        ImGui::EndChild();
        ImGui::PopClipRect();
    } else if (app.page()) {
        // The window leaves the page no room: what the rows lack is counted as if it were drawn,
        // with the ask box at its own height rather than cut by the window.
        const float body = display.y / z - top_bar_height - app.panels.ask_height - body_margins_y;
        app.frame_notes.input_room = body - app.panels.page_heading_height - page_reveal_margin;
        // A scroll to one of its cards names the scale that shows it.
        for (std::string_view area : {"answer", "inputs", "explanation"}) record_scroll_room(app.frame_notes, area, 0);
        app.frame_notes.figures_room = 0;
    } else {
        record_scroll_room(app.frame_notes, "model", 0);
        if (std::holds_alternative<StartView>(app.view)) record_scroll_room(app.frame_notes, "home", 0);
    }
    ImGui::End();
    record_panel(app, "content", content_min, content_max);
}

// What the shell needs after the frame: repaints for what still moves, and the state of the keys.
void note_after_drawing(App& app, FrameInput& input, bool ask_focused) {
    if (app.frame_notes.scroll_moving) input.repaint_now();
    // The toolkit fades a dialog's backdrop in over a few frames: keep drawing until it is done.
    if (ImGui::GetTopMostPopupModal() && GImGui->DimBgRatio < 1.0f) input.repaint_now();

    // What the shell needs for the next key presses.
    input.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) &&
                       !ImGui::IsPopupOpen("about") && !ImGui::IsPopupOpen("figure-modal") &&
                       !ImGui::IsPopupOpen("figure-notice");
    input.ask_focused = ask_focused || app.focus_ask;
    // Spinners turn while something is read or computed.
    const CapabilityPage* page = app.page();
    if (app.reading_in_progress || (page && page->computing)) input.repaint_after(std::chrono::milliseconds(50));
    if (app.focus_ask && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        input.repaint_now();
}

}  // namespace

void draw_window(App& app, const Palette& p, FrameInput& input, const PanelKeys& keys) {
    restore_key_modifiers(input);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const bool wide = navigation_wide(app.navigation_mode, window_rect_points().width());
    const float top_h = draw_top_bar(app, p, wide);
    const float nav_w = draw_navigation(app, p, input, wide, top_h);
    const auto [ask_h, ask_focused] = draw_ask_panel(app, p, input, keys, top_h, nav_w);
    draw_content_panel(app, p, ImVec2(nav_w, top_h), ImVec2(display.x, display.y - ask_h));
    // 6 and 7. The dialogs.
    show_enlarged_dialog(app, p, keys, input);
    show_enlarge_notice(app, p, keys, input);
    show_about_dialog(app, p, keys, input);
    note_after_drawing(app, input, ask_focused);
}

}  // namespace talvio
