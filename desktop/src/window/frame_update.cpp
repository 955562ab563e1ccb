#include "window/frame_update.hpp"

#include <cstdio>
#include <fmt/format.h>

#include <imgui.h>

#include "app/frame_results.hpp"
#include "app/page_leave.hpp"
#include "base/log.hpp"
#include "automation/perform.hpp"
#include "automation/runner.hpp"
#include "ui/ask_history.hpp"
#include "window/app.hpp"
#include "window/panel_util.hpp"
#include "window/panels.hpp"
#include "window/texture.hpp"

namespace talvio {

PanelKeys handle_frame_keys(App& app, FrameInput& input) {
    PanelKeys keys;
    for (KeyUse use : input.taken_keys) {
        switch (use) {
        case KeyUse::FocusSearch: app.focus_search = true; break;
        case KeyUse::FocusAsk: app.focus_ask = true; break;
        case KeyUse::Compute: app.pending_actions.push_back(act::Compute{}); break;
        case KeyUse::Submit: keys.submit = true; break;
        case KeyUse::HistoryUp: history_up(app.ask_text, app.question_history, app.history_cursor); break;
        case KeyUse::HistoryDown: history_down(app.ask_text, app.question_history, app.history_cursor); break;
        // Left after right in one frame leaves "previous figure", and the other way round.
        case KeyUse::NextFigure: keys.enlarged_action = act::NextFigure{}; break;
        case KeyUse::PreviousFigure: keys.enlarged_action = act::PreviousFigure{}; break;
        case KeyUse::CloseDialog: keys.close_dialog = true; break;
        case KeyUse::None: break;
        }
    }
    input.taken_keys.clear();

    // Enter that no widget took, with nothing focused, computes the open page. A text field is
    // focused exactly when it is the active item; the toolkit's "wants text input" flag is a frame
    // late, so it would swallow an Enter typed in the frame right after a field was let go.
    bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (enter && !app.enlarged_index && !ImGui::IsAnyItemActive()) app.pending_actions.push_back(act::Compute{});
    return keys;
}

void perform_pending_actions(App& app, FrameInput& input) {
    std::vector<Action> actions = std::move(app.pending_actions);
    app.pending_actions.clear();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ActionContext ctx{size.x / zoom_factor(), size.y / zoom_factor(), zoom_factor(),
                      [&input](float width, float height) { input.inner_size = std::pair(width, height); }};
    for (const Action& action : actions) {
        auto outcome = perform_action(app, ctx, action);
        if (!outcome) log_line(fmt::format("{}: {}", describe_action(action), outcome.error().message));
        input.repaint_now();
    }
    // A theme switch reaches the toolkit's style here, after everything of the frame was drawn.
    if (app.toolkit && app.toolkit->theme.dark != app.dark_theme) {
        apply_theme(app.toolkit->theme, app.dark_theme);
        if (app.driven) disable_animations();
    }
}

void update_frame(App& app, FrameInput& input) {
    // 1. Every waiting result of the worker jobs.
    drain_job_results(app, &load_raster_texture);

    // 2. This frame's record becomes the previous one.
    start_frame_notes(app.frame_notes, app.last_frame_notes);

    // 3. The automation step, with the run out of the App for the call.
    if (app.automation) {
        WindowSide& side = input.window;
        ImGuiIO& io = ImGui::GetIO();
        side.inner_width = io.DisplaySize.x / zoom_factor();
        side.inner_height = io.DisplaySize.y / zoom_factor();
        side.pixels_per_point = io.DisplayFramebufferScale.x * zoom_factor();
        std::shared_ptr<AutomationRun> run = std::move(app.automation);
        app.automation.reset();
        run_step(*run, app, side);
        app.automation = std::move(run);
        if (side.repaint_after) input.repaint_after(*side.repaint_after);
        side.repaint_after.reset();
        if (side.close_requested) app.close_requested = true;
        if (auto size = std::exchange(side.inner_size_request, std::nullopt)) input.inner_size = size;
    }

    // 4 and 5. The palette and the keys.
    Palette palette = make_palette(app.dark_theme);
    PanelKeys keys = handle_frame_keys(app, input);

    // 6. The edit debounce: one delayed repaint while the edit is young, then the computation.
    if (auto wait = fire_edit_debounce(app, Clock::now())) input.repaint_after(*wait);

    // 7. Every panel and dialog. The notes say whose figures this frame lays out, so that the
    // automation counts the figures of an answer taken in step 1 as busy until a frame drew them.
    app.frame_notes.figure_generation = app.figure_generation;
    draw_window(app, palette, input, keys);

    // 8. What the widgets and keys asked for.
    perform_pending_actions(app, input);

    // 9. A page left in this frame lets go of the memory it held.
    let_go_of_page_left(app);
}

}  // namespace talvio
