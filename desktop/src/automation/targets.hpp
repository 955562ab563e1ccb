#pragma once
// targets: the things on screen that steps talk about, read from what the last frame drew: the
// named rectangle an action works on, a named or numbered region in window-picture pixels, the
// pointer's glide towards a target in a recording, and the check of a window picture's pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "automation/perform.hpp"
#include "automation/resolve.hpp"
#include "base/picture.hpp"
#include "tal/result.hpp"

namespace talvio {

// Every name under which the window records a region, in one table: the resolver below names its
// targets only through it, and the tests hold both the names a frame records and the list in the
// user documentation to it. An entry with "<...>" is a family: the part before '<' followed by a
// number from 1, an input's symbol or a capability id.
inline constexpr std::string_view region_names[] = {
    "top_bar",         "nav_button",     "home_button", "theme_button",    "about_button", "navigation",
    "search_box",      "result:<n>",     "content",     "model_header",    "model",        "capability:<id>",
    "capability_name", "tab:inputs",     "tab:figures", "tab:explanation", "answer",       "copy_button",
    "inputs",          "input:<symbol>", "find",        "compute_button",  "reset_button", "figures",
    "figure:<n>",      "figure_tab:<n>", "explanation", "ask_box",         "ask_button",   "reading",
    "reading:<n>",     "readings_menu",  "not_read",    "closest:<n>",     "about",        "enlarged",
    "enlarged_figure", "close_button",   "next_button", "previous_button", "answer_value",
};

// A name of the table as it is; for a family, the part before '<'. A name the table does not hold
// does not compile.
consteval std::string_view region_name(std::string_view name) {
    for (std::string_view listed : region_names)
        if (listed == name) return name.substr(0, name.find('<'));
    throw "not in region_names";
}

// Whether a recorded name is one of the table's, or of a family's with something after its prefix.
bool is_listed_region(std::string_view recorded);

// The name of the rectangle the action works on ("compute_button", "input:seq", "figure:2"), only
// when the last frame recorded a rectangle of exactly that name.
std::optional<std::string> target_id(const App& app, const Action& action);

// A recorded region by its exact name, scaled to pixels, or "x,y,w,h" in pixels; clipped to a
// picture of width by height pixels. Messages: "no region \"{}\" on screen: give x,y,w,h in pixels
// or one of {}", "the region \"{}\" is outside the window".
tal::Result<PixelRect> region_in_picture(std::string_view name, const App& app, uint32_t picture_width,
                                         uint32_t picture_height, float pixels_per_point);

// The same against the whole window as the context measures it.
tal::Result<PixelRect> region_in_window(const App& app, const ActionContext& ctx, std::string_view name);

// The pointer's way to a target in a recording, as frame numbers and pointer positions (fractions
// of the picture). The recording emits one frame per pointer position, marks the click at the aim
// point, then holds `hold_frames` more frames.
struct Glide {
    Point aim;
    std::vector<Point> pointer;    // one per glide frame; the last is the aim point
    uint64_t highlight_first = 0;  // the target's highlight shows from this frame ...
    uint64_t highlight_end = 0;    // ... up to, not including, this one
    uint64_t hold_frames = 0;
};

// The glide at `fps` frames a second after `frames_written` frames, from `start` (none: the
// recording's first glide) to the rectangle. Search and ask aim at their text, right of centre.
Glide plan_glide(float fps, uint64_t frames_written, std::optional<Point> start, const FractionRect& target,
                 bool aim_at_text);
// Whether the action's target is aimed at right of centre (search and ask).
bool aims_at_text(const Action& action);

}  // namespace talvio
