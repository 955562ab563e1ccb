#pragma once
// Stand-ins for what the step runner takes from the action forms and the executor's neighbours,
// which are being built beside it: the step record and its readers (action words, the text command
// language, the JSON step form), and the state report, screen regions and the toolkit's driven
// style. Each reader refuses with a message that says it is not built yet.
// FIXME: replaced by the action module (Step, parse_step, parse_action_text, parse_window_size,
// parse_theme, parse_fps) and the automation module (state_report, region_in_picture,
// picture_to_rgba, disable_animations).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "action/action.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct App;
struct ToolkitState;

// True while these stand-ins are linked: tests of messages that only the real readers give skip.
inline constexpr bool action_readers_are_stand_ins = true;

// One step of a script or a control line: an action, its own video hold and whether the runner
// settles after it.
struct Step {
    Action action;
    std::optional<float> hold;
    bool wait = true;
};

tal::Result<Step> parse_step(const tal::json::Value& value);
tal::Result<Action> parse_action_text(std::string_view line);
tal::Result<std::pair<float, float>> parse_window_size(std::string_view text);
tal::Result<ThemeChoice> parse_theme(std::string_view text);
tal::Result<uint32_t> parse_fps(std::string_view text);

// A rectangle of a picture in whole pixels.
struct PixelRect {
    int64_t x = 0, y = 0, width = 0, height = 0;
};

// The window as the state report describes it; `screen_width` is the window's width in points.
struct StateView {
    float screen_width = 0, screen_height = 0;
    float pixels_per_point = 1;
};

tal::json::Value state_report(const App& app, const StateView& view);
tal::Result<PixelRect> region_in_picture(std::string_view name, const App& app, uint32_t width, uint32_t height,
                                         float pixels_per_point);
void disable_animations(ToolkitState& toolkit);

}  // namespace talvio
