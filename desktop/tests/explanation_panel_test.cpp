// The explanation panel drawn in a toolkit context without a display: the formula breaks into lines
// in a narrow panel, a failing tree falls back to the equation parts, and conditions of every kind
// draw.
#include <gtest/gtest.h>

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

}  // namespace
