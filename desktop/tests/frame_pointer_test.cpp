// The pointer a frame sees, run for real in a toolkit context without a display: the back end's
// reading of the system pointer reaches the panels of a window used by hand, and a driven window
// sees none, so a user's pointer resting over a button shows no hover and no tooltip.
#include <gtest/gtest.h>

#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

#include "case_names.hpp"
#include "headless_ui.hpp"
#include "app/operations.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"
#include "window/key_pump.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

struct PointerCase {
    const char* name;
    bool driven;
    bool tooltip;  // the Compute button's "Ctrl+Enter"
};

class FramePointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(FramePointer, HoversOnlyWhenNobodyDrives) {
    const auto& c = GetParam();
    test::HeadlessUi ui;
    App app;
    app.toolkit = std::make_shared<ToolkitState>();
    app.toolkit->theme = ui.theme;
    app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    open_capability(app, "computational_biology", "bio_upgma", false);
    ASSERT_TRUE(app.page());
    app.focus_ask = false;
    app.driven = c.driven;
    FrameInput input;
    KeyPump pump;
    // The back end reads the pointer from the system every frame, then the shell places it.
    auto frame_with_pointer_at = [&](float x, float y, bool button_held) {
        ui.mouse_at(x, y);
        ImGui::GetIO().MouseDown[1] = button_held;
        pump.place_pointer(ImGui::GetIO(), app);
        ui.frame([&] { update_frame(app, input); });
    };
    frame_with_pointer_at(-FLT_MAX, -FLT_MAX, false);
    ASSERT_TRUE(app.frame_notes.regions.count("compute_button"));
    const Rect button = app.frame_notes.regions.at("compute_button");
    const float x = (button.x0 + button.x1) / 2, y = (button.y0 + button.y1) / 2;
    for (int i = 0; i < 2; ++i) frame_with_pointer_at(x, y, true);

    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    EXPECT_EQ(tooltip && tooltip->Active, c.tooltip);
    EXPECT_EQ(ImGui::IsMousePosValid(), !c.driven);
    EXPECT_EQ(ImGui::IsMouseDown(ImGuiMouseButton_Right), !c.driven);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FramePointer,
                         ::testing::Values(PointerCase{"by_hand", false, true}, PointerCase{"driven", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
