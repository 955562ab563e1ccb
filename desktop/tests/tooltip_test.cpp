// A hover text (a figure's caption, a cut name) stands inside the window at every size and scale,
// and after the window is made smaller under it: it once kept its width of some 40 characters and
// ran off the window's right edge. A hover text higher than the window stands from its top.
#include <gtest/gtest.h>

#include <string>

#include <imgui_internal.h>

#include "case_names.hpp"
#include "headless_ui.hpp"
#include "window/widgets.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

struct TooltipCase {
    const char* name;
    float width, height, zoom;
    float then_width, then_height;  // the window made smaller under the hover text
};

class HoverText : public ::testing::TestWithParam<TooltipCase> {};

constexpr const char* caption =
    "Observed and expected genotype counts under Hardy-Weinberg proportions: the bars stand side by side "
    "for each genotype, the observed count in the theme's accent and the expected one in its muted ink, "
    "so that a departure from equilibrium shows as a gap between the two bars of a genotype.";

// The hover text's window as the last frame placed it, in pixels, or none.
std::optional<ImRect> tooltip_rect() {
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    if (!tooltip || !tooltip->Active) return std::nullopt;
    return tooltip->Rect();
}

TEST_P(HoverText, StandsInsideTheWindow) {
    const TooltipCase& c = GetParam();
    test::HeadlessUi ui(c.width, c.height, c.zoom);
    // A button at the window's right edge, under the pointer, with the caption as its hover text.
    auto draw = [&] {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(display);
        ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(display.x - 40 * c.zoom, display.y / 2));
        ImGui::Button("figure", ImVec2(30 * c.zoom, 30 * c.zoom));
        talvio::wrapped_tooltip(caption);
        ImGui::End();
    };
    auto hover_and_judge = [&](const char* when) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ui.mouse_at(display.x - 25 * c.zoom, display.y / 2 + 15 * c.zoom);
        for (int k = 0; k < 4; ++k) ui.frame(draw);
        const std::optional<ImRect> rect = tooltip_rect();
        ASSERT_TRUE(rect) << when << ": no hover text";
        EXPECT_GE(rect->Min.x, 0) << when;
        EXPECT_LE(rect->Max.x, display.x)
            << when << ": the hover text runs " << rect->Max.x - display.x << " pixels off the window's right edge";
        EXPECT_GE(rect->Min.y, 0) << when;
        // One higher than the window stands from its top.
        if (rect->GetHeight() <= display.y) {
            EXPECT_LE(rect->Max.y, display.y) << when;
        }
    };
    hover_and_judge("at first");
    ui.resize(c.then_width, c.then_height);
    hover_and_judge("made smaller");
}

INSTANTIATE_TEST_SUITE_P(Sizes, HoverText,
                         ::testing::Values(TooltipCase{"w1320_h860_scale1", 1320, 860, 1.0f, 420, 600},
                                           TooltipCase{"w1366_h768_scale25", 1366, 768, 2.5f, 800, 600},
                                           TooltipCase{"w1024_h768_scale3", 1024, 768, 3.0f, 640, 480}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
