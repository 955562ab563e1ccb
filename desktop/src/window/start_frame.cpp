/*
 * Draws one frame of the start window as three borderless-looking panels tiled over the main
 * viewport: a bar across the top, a list at the left and a card in the remaining space. Clicks are
 * written straight into the App, which is what carries the selected row and a requested theme
 * change from one frame to the next. The list is drawn before the card, so a newly selected row
 * already shows in the card's chips in the same frame. It has to run inside an open ImGui frame.
 */
#include "window/start_frame.hpp"

#include <fmt/format.h>

#include "app/identity.hpp"
#include "data/index.hpp"
#include "window/app.hpp"
#include "window/fonts.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// Begin paints the background and border itself, so the colours and rounding can be popped right
// after it and do not reach widgets or child windows inside. The caller must close each panel with
// ImGui::End.
void begin_panel(const char* id, ImVec2 pos, ImVec2 size, Rgba fill, Rgba border) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui_vec(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_vec(border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(id, nullptr, panel_flags);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

}  // namespace

void draw_start_frame(App& app, const Palette& p) {
    const float z = app.toolkit->fonts.zoom;
    ImGuiViewport* vp = ImGui::GetMainViewport();
    const IndexModel* row = find_index_model(load_model_index(), model_id);
    std::string title = app_title();

    // Top bar.
    const float bar_h = 56 * z;
    begin_panel("top", vp->Pos, ImVec2(vp->Size.x, bar_h), p.panel, p.border);
    {
        // The font size is read inside this scope, so the title is centred by the font it is drawn
        // in.
        FontScope font("bold", 14.5f);
        ImGui::SetCursorPos(ImVec2(18 * z, (bar_h - ImGui::GetFontSize()) / 2));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
        ImGui::TextUnformatted(title.c_str());
        ImGui::PopStyleColor();
    }
    {
        const char* theme_label = app.dark_theme ? "\u263E  Dark" : "\u2600  Light";
        ImGui::SetCursorPos(ImVec2(vp->Size.x - 190 * z, (bar_h - 28 * z) / 2));
        // Only a request is stored: the rest of this frame still draws with p. The label names the
        // current theme, not the one a click leads to.
        if (outline_button(p.border, p.text, theme_label).clicked) app.pending_theme = !app.dark_theme;
        ImGui::SameLine();
        outline_button(p.border, p.text_muted, "About");
    }
    ImGui::End();

    // Navigation: the model's overview and its topics.
    const float nav_w = 280 * z;
    begin_panel("nav", ImVec2(vp->Pos.x, vp->Pos.y + bar_h), ImVec2(nav_w, vp->Size.y - bar_h), p.panel, p.border);
    small_heading(p.text_faint, "Topics");
    size_t caps = 0;
    if (row)
        for (const auto& t : row->topics) caps += t.caps.size();
    // Row 0 is the overview and topic i sits at row i + 1; without a model this is the only row,
    // with a count of 0.
    std::vector<std::string> rows{fmt::format("Overview \u00b7 {} capabilities", caps)};
    if (row)
        for (const auto& t : row->topics) rows.push_back(t.name);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The index as ID keeps rows with equal text apart.
        ImGui::PushID(int(i));
        if (list_row(p, rows[i], app.selected_row == i, i == 0).clicked) app.selected_row = i;
        ImGui::PopID();
    }
    ImGui::End();

    // Content: a card with the model's summary.
    ImVec2 content_pos(vp->Pos.x + nav_w, vp->Pos.y + bar_h);
    ImVec2 content_size(vp->Size.x - nav_w, vp->Size.y - bar_h);
    begin_panel("content", content_pos, content_size, p.window, p.window);
    ImGui::SetCursorPos(ImVec2(24 * z, 24 * z));
    // These two colours and two style variables stay pushed until after EndChild, and the pop
    // counts there must match.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imgui_vec(p.card));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_vec(p.border));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 14 * z);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18 * z, 14 * z));
    // The width leaves 24 points on both sides, so 1000 becomes 952 at zoom 1; height 0 takes what
    // is left of the panel.
    ImGui::BeginChild("card", ImVec2(content_size.x - 48 * z, 0), true, ImGuiWindowFlags_AlwaysUseWindowPadding);
    small_heading(p.accent, row ? row->field : "");
    {
        FontScope font("bold", 22.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
        ImGui::TextUnformatted(row ? row->display.c_str() : title.c_str());
        ImGui::PopStyleColor();
    }
    if (row) {
        FontScope font("proportional", 14.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text_muted));
        // Position 0 wraps at the card's right content edge.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(row->summary.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::Spacing();
        small_heading(p.text_faint, "Topics");
        for (size_t i = 0; i < row->topics.size(); ++i) {
            ImGui::PushID(int(i));
            if (i) ImGui::SameLine();
            // Shifted by one for the overview row: selected_row 3 marks topic 2, and row 0 marks
            // none.
            chip(p, row->topics[i].name, i + 1 == app.selected_row);
            ImGui::PopID();
        }
    }
    ImGui::Spacing();
    // Asking comes with the ask box; until then the button shows its disabled look.
    accent_button(p, "Ask", false, 96, 36);
    ImGui::SameLine();
    outline_button(p.border, p.text, "Reset");
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    ImGui::End();
}

}  // namespace talvio
