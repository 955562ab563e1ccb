#pragma once
// Stand-ins for what the step runner takes from the executor's neighbours, which are being built
// beside it: the state report, screen regions and the toolkit's driven style.
// FIXME: replaced by the automation module (state_report, region_in_picture, disable_animations).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "action/action.hpp"
#include "action/arguments.hpp"
#include "action/command.hpp"
#include "action/step.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct App;
struct ToolkitState;

// True while the state report and screen regions are stand-ins: tests of what only they give skip.
inline constexpr bool action_readers_are_stand_ins = false;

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
