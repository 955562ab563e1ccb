// Stand-ins for the readers and the state report the step runner uses; see the header.
// FIXME: replaced by the action and automation modules.
#include "stubs/runner_seams_stub.hpp"

namespace talvio {

namespace {

tal::PyError not_built(const char* what) { return tal::PyError{tal::ErrorKind::Other, std::string(what) + " is not built yet"}; }

}  // namespace

tal::Result<Step> parse_step(const tal::json::Value& value) {
    // A plain string of a lone action word is enough for the runner's own steps.
    if (value.is_string()) {
        Action action = TRY(parse_action_text(value.text()));
        return Step{std::move(action), std::nullopt, true};
    }
    return not_built("the JSON step form");
}

tal::Result<Action> parse_action_text(std::string_view line) {
    // Only the words without arguments that the whole-program checks use.
    if (line == "home") return Action{act::Home{}};
    if (line == "quit") return Action{act::Quit{}};
    if (line == "copy answer") return Action{act::CopyAnswer{}};
    if (line == "wait idle") return Action{act::WaitIdle{}};
    return not_built("the text command language");
}

tal::Result<std::pair<float, float>> parse_window_size(std::string_view) { return not_built("the window size reader"); }
tal::Result<ThemeChoice> parse_theme(std::string_view) { return not_built("the theme reader"); }
tal::Result<uint32_t> parse_fps(std::string_view) { return not_built("the frame rate reader"); }

tal::json::Value state_report(const App&, const StateView&) { return tal::json::Value::object(); }

tal::Result<PixelRect> region_in_picture(std::string_view, const App&, uint32_t, uint32_t, float) {
    return not_built("the screen regions");
}

void disable_animations(ToolkitState&) {}

}  // namespace talvio
