#include "window/explanation.hpp"

#include <cfloat>

#include <imgui.h>

#include "math/fit.hpp"
#include "app/explanation_rules.hpp"
#include "window/fonts.hpp"
#include "window/math_view.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

void space(float points) { ImGui::Dummy(ImVec2(0, points * zoom_factor())); }

float available_points() { return ImGui::GetContentRegionAvail().x / zoom_factor(); }

// Allocates a rectangle for what a laid-out box paints, `pad` points above and below it, and paints
// the box in it when it shows. The rectangle comes from the painted extent rather than the
// typesetter's ascent and descent, so that a tall sum or a denominator is never cut at its foot.
void place_math(const math::MathBox& box, float pad, Rgba colour) {
    const float z = zoom_factor();
    const math::Extent e = math::painted_extent(box);
    const float width = std::max(0.0f, e.width());
    const float height = std::max(0.0f, e.height() + 2 * pad);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width * z, height * z));
    if (!ImGui::IsItemVisible()) return;
    const float left = at.x / z, top = at.y / z;
    paint_math_box(ImGui::GetWindowDrawList(), box, colour, left - e.left, top + pad - e.top,
                   ImVec4(left - 2, top - 2, left + width + 2, top + height + 2));
}

// The plain equation: its parts flow left to right and wrap at the width; scripts are smaller,
// superscripts at the top of the line and subscripts at its bottom.
void show_equation_text(const std::vector<EqRun>& eq, Rgba colour, float width) {
    const float z = zoom_factor();
    constexpr float normal = 20.0f, small = 13.2f;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float x = 0, y = 0;
    auto place = [&](std::string_view piece, float size, uint8_t style) {
        float scale = 1.0f;
        ImFont* font = window_fonts().find("proportional", size, &scale);
        const float w = font->CalcTextSizeA(size * z, FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x / z;
        if (x > 0 && x + w > width && piece != " ") {
            x = 0;
            y += normal;
        }
        const float dy = style == 1 ? 0 : style == 2 ? normal - size : (normal - size) / 2;
        painter->AddText(font, size * z, ImVec2(origin.x + x * z, origin.y + (y + dy) * z), to_imgui(colour),
                         piece.data(), piece.data() + piece.size());
        x += w;
    };
    for (const EqRun& run : eq) {
        const bool script = run.style == 1 || run.style == 2;
        std::string_view rest = run.text;
        // Words keep their trailing space, so a line breaks between words.
        while (!rest.empty()) {
            size_t end = rest.find(' ');
            end = end == std::string_view::npos ? rest.size() : end + 1;
            place(rest.substr(0, end), script ? small : normal, run.style);
            rest.remove_prefix(end);
        }
    }
    ImGui::Dummy(ImVec2(std::min(x, width) * z, (y + normal) * z));
}

// A frame in a fill colour around what `body` draws, the fill painted under it afterwards; gives
// the frame's rectangle in points.
template <class F>
Rect framed(Rgba fill, float width, F&& body) {
    const float z = zoom_factor();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    painter->ChannelsSplit(2);
    painter->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + 14 * z, top_left.y + 10 * z));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(std::max(0.0f, width - 28) * z);
    ImGui::Dummy(ImVec2(std::max(0.0f, width - 28) * z, 0));
    body(std::max(0.0f, width - 28));
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + 10 * z;
    painter->ChannelsSetCurrent(0);
    painter->AddRectFilled(top_left, ImVec2(top_left.x + width * z, bottom), to_imgui(fill), 10 * z);
    painter->ChannelsMerge();
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width * z, bottom - top_left.y));
    return to_points(top_left, ImVec2(top_left.x + width * z, bottom));
}

}  // namespace

void show_formula_box(const CapData& cap, const Palette& p) {
    // The frame sets the width of its inside as the item width.
    const float avail = ImGui::CalcItemWidth() / zoom_factor();
    if (const tal::json::Value* tree = plan_explanation(std::nullopt, &cap).math) {
        WindowMathFonts fonts;
        const math::MathContext ctx{fonts, p.text, p.text};
        for (const math::MathBox& line : math::fit_formula(ctx, *tree, avail)) place_math(line, 2, p.text);
        return;
    }
    show_equation_text(cap.eq, p.text, avail);
}

Rect show_formula_card(const CapData& cap, const Palette& p, float width) {
    return framed(p.raised, width, [&](float) { show_formula_box(cap, p); });
}

void show_condition_row(const tal::json::Value& condition, const tal::json::Value* tree, Rgba text, Rgba bullet) {
    label("\u2022", bullet, "proportional", 14.5f);
    ImGui::SameLine();
    // The panel's content keeps 6 points from its right edge.
    const float avail = available_points() - 6;
    if (tree) {
        WindowMathFonts fonts;
        const math::MathContext ctx{fonts, text, text};
        place_math(math::fit_condition(ctx, *tree, avail), 1, text);
        return;
    }
    const std::string shown = condition_text(condition);
    ImGui::PushTextWrapPos(0.0f);
    wrapped_text(shown);
    ImGui::PopTextWrapPos();
}

ExplanationDrawn show_explanation(const CapabilityPage& page, const Palette& p) {
    const float z = zoom_factor();
    ExplanationDrawn drawn;
    // Called after each item that shows something, so that the spaces between items do not count;
    // items here keep no spacing, so the cursor stands at the foot of the line just drawn.
    auto shown = [&] { drawn.end = ImGui::GetCursorScreenPos().y / z; };
    const float width = std::max(0.0f, available_points() - 6);
    const ExplanationPlan plan = plan_explanation(page.answer, page.description);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + width * z);
    if (plan.meaning) {
        label("What this means", p.text, "bold", 15);
        space(2);
        plain_text(*plan.meaning, p.text, "proportional", 14.5f);
        shown();
        space(12);
    }
    if (plan.formula) {
        label("Formula", p.text, "bold", 15);
        space(2);
        drawn.formula_card = show_formula_card(*page.description, p, width);
        shown();
        space(8);
    }
    if (plan.purpose) {
        plain_text(page.description->purpose, p.text_muted, "proportional", 14.5f);
        shown();
        space(8);
    }
    if (!plan.conditions.empty()) {
        small_heading(p.text_faint, "Holds when");
        for (size_t i = 0; i < plan.conditions.size(); ++i) {
            ImGui::PushID(int(i));
            show_condition_row(page.description->conditions[i], plan.conditions[i].tree, p.text, p.accent);
            shown();
            ImGui::PopID();
        }
    }
    ImGui::PopTextWrapPos();
    ImGui::PopStyleVar();
    return drawn;
}

}  // namespace talvio
