#include "window/theme.hpp"

#include <algorithm>

#include "ui/theme_colors.hpp"

namespace talvio {

namespace {

void apply_text_styles(ImGuiStyle& style, float zoom) {
    // Text sizes come from the fonts (heading 22 bold, body 14.5, buttons 14, small 12.5,
    // monospace 14); the spacing is the window style's: items 8 apart, 12 by 6 points between a
    // button's border and its text, and thin scroll bars with a handle at least 12 long.
    style.FramePadding = ImVec2(12.0f * zoom, 6.0f * zoom);
    style.ItemSpacing = ImVec2(8.0f * zoom, 8.0f * zoom);
    style.ItemInnerSpacing = ImVec2(6.0f * zoom, 4.0f * zoom);
    style.WindowPadding = ImVec2(12.0f * zoom, 12.0f * zoom);
    style.ScrollbarSize = 10.0f * zoom;
    style.GrabMinSize = 12.0f * zoom;
}

void set_visuals(ImGuiStyle& s, bool dark, float zoom) {
    ThemeColors t = theme_colors(dark);
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = to_imgui_vec(t.text);
    c[ImGuiCol_TextDisabled] = to_imgui_vec(make_palette(dark).text_faint);
    c[ImGuiCol_WindowBg] = to_imgui_vec(t.card);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = to_imgui_vec(t.card);
    c[ImGuiCol_Border] = to_imgui_vec(t.border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = to_imgui_vec(t.raised);
    c[ImGuiCol_FrameBgHovered] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_FrameBgActive] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_TitleBg] = to_imgui_vec(t.faint_background);
    c[ImGuiCol_TitleBgActive] = to_imgui_vec(t.raised);
    c[ImGuiCol_TitleBgCollapsed] = to_imgui_vec(t.faint_background);
    c[ImGuiCol_MenuBarBg] = to_imgui_vec(t.faint_background);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_ScrollbarGrabHovered] = to_imgui_vec(t.accent_hover);
    c[ImGuiCol_ScrollbarGrabActive] = to_imgui_vec(t.accent);
    c[ImGuiCol_CheckMark] = to_imgui_vec(t.accent);
    c[ImGuiCol_SliderGrab] = to_imgui_vec(t.accent);
    c[ImGuiCol_SliderGrabActive] = to_imgui_vec(t.accent);
    c[ImGuiCol_Button] = to_imgui_vec(t.raised);
    c[ImGuiCol_ButtonHovered] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_ButtonActive] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_Header] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_HeaderHovered] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_HeaderActive] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_Separator] = to_imgui_vec(t.border);
    c[ImGuiCol_SeparatorHovered] = to_imgui_vec(t.accent_hover);
    c[ImGuiCol_SeparatorActive] = to_imgui_vec(t.accent);
    c[ImGuiCol_ResizeGrip] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_ResizeGripHovered] = to_imgui_vec(t.accent_hover);
    c[ImGuiCol_ResizeGripActive] = to_imgui_vec(t.accent);
    c[ImGuiCol_Tab] = to_imgui_vec(t.raised);
    c[ImGuiCol_TabHovered] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_TabActive] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_TabUnfocused] = to_imgui_vec(t.raised);
    c[ImGuiCol_TabUnfocusedActive] = to_imgui_vec(t.raised_strong);
    c[ImGuiCol_PlotLines] = to_imgui_vec(t.accent);
    c[ImGuiCol_PlotHistogram] = to_imgui_vec(t.accent);
    c[ImGuiCol_TableHeaderBg] = to_imgui_vec(t.raised);
    c[ImGuiCol_TableBorderStrong] = to_imgui_vec(t.border);
    c[ImGuiCol_TableBorderLight] = to_imgui_vec(t.border);
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = ImVec4(0, 0, 0, 0);  // no striped rows
    c[ImGuiCol_TextSelectedBg] = to_imgui_vec(t.selection_fill);
    c[ImGuiCol_DragDropTarget] = to_imgui_vec(t.accent);
    c[ImGuiCol_NavHighlight] = to_imgui_vec(t.accent);
    c[ImGuiCol_NavWindowingHighlight] = to_imgui_vec(t.accent);
    c[ImGuiCol_NavWindowingDimBg] = to_imgui_vec(t.window_shadow);
    c[ImGuiCol_ModalWindowDimBg] = to_imgui_vec(t.window_shadow);

    s.FrameRounding = 8.0f * zoom;
    s.GrabRounding = 8.0f * zoom;
    s.ChildRounding = 8.0f * zoom;
    s.TabRounding = 8.0f * zoom;
    s.WindowRounding = 14.0f * zoom;
    s.PopupRounding = 10.0f * zoom;
    s.ScrollbarRounding = 8.0f * zoom;
    s.WindowBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.FrameBorderSize = 1.0f;
    s.ChildBorderSize = 1.0f;
    s.TabBorderSize = 1.0f;
}

}  // namespace

ImVec4 to_imgui_vec(Rgba c) {
    // Palette colours are premultiplied; the toolkit blends straight alpha.
    if (c.a == 0) return ImVec4(0, 0, 0, 0);
    float a = c.a / 255.0f;
    auto ch = [a](uint8_t v) { return std::min(1.0f, v / 255.0f / a); };
    return ImVec4(ch(c.r), ch(c.g), ch(c.b), a);
}

ImU32 to_imgui(Rgba c) { return ImGui::ColorConvertFloat4ToU32(to_imgui_vec(c)); }

ThemeState initial_theme_state(float zoom) {
    ThemeState state;
    state.zoom = zoom;
    ImGui::StyleColorsDark(&state.dark_style);
    ImGui::StyleColorsLight(&state.light_style);
    state.dark_style.ScaleAllSizes(zoom);
    state.light_style.ScaleAllSizes(zoom);
    return state;
}

void apply_theme(ThemeState& state, bool dark) {
    state.dark = dark;
    set_visuals(dark ? state.dark_style : state.light_style, dark, state.zoom);
    apply_text_styles(state.dark_style, state.zoom);
    apply_text_styles(state.light_style, state.zoom);
    ImGui::GetStyle() = dark ? state.dark_style : state.light_style;
}

namespace {
// Set once a driven run starts and never cleared: the window stays driven until it closes.
bool animations_off = false;
}  // namespace

// The toolkit of this version has no animation time and no scroll glide: what moves by itself is
// the text caret's blink and the spinners, so those are what a driven window stops.
void disable_animations() {
    ImGui::GetIO().ConfigInputTextCursorBlink = false;
    animations_off = true;
}

bool animations_disabled() { return animations_off; }

}  // namespace talvio
