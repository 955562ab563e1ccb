// The explanation panel drawn in a toolkit context without a display: the formula breaks into lines
// in a narrow panel, a failing tree falls back to the equation parts, and conditions of every kind
// draw.
#include <gtest/gtest.h>

#include "data/description.hpp"
#include "headless_ui.hpp"
#include "window/explanation.hpp"

namespace {

using namespace talvio;

tal::json::Value json(std::string_view text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

struct Drawn {
    float height = 0;  // pixels the content took
    int vertices = 0;  // what the painter received
};

// Draws `body` in a window `width` pixels wide and measures it.
template <class F>
Drawn draw_in(test::HeadlessUi& ui, float width, F&& body) {
    Drawn d;
    ui.frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 800));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        ImDrawList* painter = ImGui::GetWindowDrawList();
        const int before = painter->VtxBuffer.Size;
        const float top = ImGui::GetCursorPosY();
        body();
        d.height = ImGui::GetCursorPosY() - top;
        d.vertices = painter->VtxBuffer.Size - before;
        ImGui::End();
    });
    return d;
}

CapData two_clause_cap() {
    CapData cap;
    cap.eq = {{"a = b,    c = d", 0}};
    cap.math = json(R"(["g", [["i", "alpha"], ["o", "="], ["i", "beta"], ["s", 1.0], ["i", "gamma"], ["o", "="],
                              ["i", "delta"]]])");
    return cap;
}

TEST(ExplanationPanel, NarrowPanelBreaksTheFormula) {
    test::HeadlessUi ui;
    const Palette p = make_palette(true);
    const CapData cap = two_clause_cap();
    Drawn wide = draw_in(ui, 900, [&] { show_formula_box(cap, p); });
    Drawn narrow = draw_in(ui, 200, [&] { show_formula_box(cap, p); });
    EXPECT_GT(wide.vertices, 0);
    EXPECT_GT(narrow.height, 1.6f * wide.height);
}

TEST(ExplanationPanel, FailingTreeShowsTheEquationParts) {
    test::HeadlessUi ui;
    const Palette p = make_palette(false);
    CapData cap;
    cap.eq = {{"x", 0}, {"2", 1}, {" + y", 0}, {"i", 2}, {" with a rather long tail that wraps in a narrow panel", 0}};
    cap.math = json(R"(["f", ["n", "1"]])");
    Drawn wide = draw_in(ui, 1200, [&] { show_formula_box(cap, p); });
    Drawn narrow = draw_in(ui, 150, [&] { show_formula_box(cap, p); });
    EXPECT_GT(wide.vertices, 0);
    // One 20-point line when wide; at least one more when it wraps.
    EXPECT_GE(narrow.height, wide.height + 20);
}

TEST(ExplanationPanel, WholePanelWithAnswerAndConditions) {
    test::HeadlessUi ui;
    const Palette p = make_palette(true);
    CapData cap = two_clause_cap();
    cap.purpose = "What it is for.";
    cap.conditions = {tal::json::Value::string("t >= 0"), tal::json::Value::string("closed population"), json("3")};
    cap.cond_math = {json(R"(["g", [["i", "t"], ["o", "≥"], ["n", "0"]]])"), std::nullopt};
    CapabilityPage page;
    page.description = &cap;
    Drawn bare = draw_in(ui, 500, [&] { show_explanation(page, p); });
    Answer answer;
    answer.solved = true;
    answer.explanation = "The filled explanation of the answer.";
    page.answer = answer;
    Drawn solved = draw_in(ui, 500, [&] { show_explanation(page, p); });
    EXPECT_GT(bare.vertices, 0);
    EXPECT_GT(solved.height, bare.height + 20);
    // A panel narrower than the smallest fitting width still draws.
    EXPECT_GT(draw_in(ui, 40, [&] { show_explanation(page, p); }).vertices, 0);
}

// The first vertex the painter received from index `from` on that its own clip rectangle or
// `card` (pixels) cuts off, with a pixel of slack for the soft edge of a filled shape.
struct Cut {
    ImVec2 at;
    ImVec4 clip;
};

std::optional<Cut> cut_vertex(const ImDrawList& list, unsigned from, ImVec4 card) {
    auto inside = [](ImVec2 v, ImVec4 r) {
        return v.x >= r.x - 1 && v.y >= r.y - 1 && v.x <= r.z + 1 && v.y <= r.w + 1;
    };
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        for (unsigned i = std::max(cmd.IdxOffset, from); i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            const ImVec2 v = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(i)])].pos;
            if (!inside(v, cmd.ClipRect) || !inside(v, card)) return Cut{v, cmd.ClipRect};
        }
    return std::nullopt;
}

// Every capability's formula card holds all its formula paints, and the rows of its conditions all
// they paint, at the widths a panel gives them and at the window's scales: Kimura's denominators once
// hung below the card's foot, where the card took the typesetter's estimate of a line's depth for
// the depth its glyphs paint.
TEST(FormulaCard, HoldsEveryLineItsFormulaPaintsAtEveryWidthAndScale) {
    const auto& description = load_model_description(0);
    ASSERT_FALSE(description.caps.empty());
    size_t cards = 0;
    for (float zoom : {1.0f, 2.0f, 3.5f}) {
        test::HeadlessUi ui(2400, 8000, zoom);
        const Palette p = make_palette(true);
        for (float width : {150.0f, 260.0f, 380.0f, 560.0f})
            for (const auto& [key, cap] : description.caps) {
                if (!cap.math) continue;
                ++cards;
                std::optional<Cut> cut;
                Rect card;
                ui.frame([&] {
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(2400, 8000));
                    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
                    ImDrawList* painter = ImGui::GetWindowDrawList();
                    const unsigned from = unsigned(painter->IdxBuffer.Size);
                    card = show_formula_card(cap, p, width);
                    cut = cut_vertex(*painter, from,
                                     ImVec4(card.x0 * zoom, card.y0 * zoom, card.x1 * zoom, card.y1 * zoom));
                    // The rows of the conditions under it, in a panel as wide as the card.
                    ImGui::BeginChild("conditions", ImVec2(width * zoom, 4000));
                    const ImVec2 at = ImGui::GetWindowPos();
                    for (size_t i = 0; i < cap.cond_math.size() && !cut; ++i) {
                        if (!cap.cond_math[i] || cap.cond_math[i]->is_null() || i >= cap.conditions.size()) continue;
                        ImDrawList* rows = ImGui::GetWindowDrawList();
                        const unsigned row_from = unsigned(rows->IdxBuffer.Size);
                        ImGui::PushID(int(i));
                        show_condition_row(cap.conditions[i], &*cap.cond_math[i], p.text, p.accent);
                        ImGui::PopID();
                        cut = cut_vertex(*rows, row_from, ImVec4(at.x, at.y, at.x + width * zoom, at.y + 4000));
                    }
                    ImGui::EndChild();
                    ImGui::End();
                });
                if (!cut) continue;
                ADD_FAILURE() << key << " at " << width << " points, scale " << zoom << ": (" << cut->at.x << ", "
                              << cut->at.y << ") is cut by the clip " << cut->clip.x << "," << cut->clip.y << " - "
                              << cut->clip.z << "," << cut->clip.w << " or the card " << card.x0 * zoom << ","
                              << card.y0 * zoom << " - " << card.x1 * zoom << "," << card.y1 * zoom
                              << " or the conditions' panel";
            }
    }
    EXPECT_GT(cards, 0u);
}

}  // namespace
