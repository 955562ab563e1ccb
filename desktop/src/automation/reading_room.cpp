#include "automation/reading_room.hpp"

#include <cmath>

#include <fmt/format.h>

#include "app/reading_rules.hpp"

namespace talvio {

namespace msg {
constexpr auto reading_cut =
    "the window ({}x{} pixels) is too small at scale {} to show the question's reading whole{}: {}";
constexpr auto beside_navigation = " beside the navigation";
constexpr auto scales_fit = "a --scale or script \"scale\" of at most {} fits it";
constexpr auto no_scale_fits = "no scale fits it";
}  // namespace msg

namespace {
// A hair of slack, so that a banner that fits to the point is not lost to rounding.
constexpr float slack = 0.5f;
}  // namespace

std::optional<std::string> reading_cut_message(const App& app, const WindowSide& window, float scale,
                                               bool beside_navigation) {
    if (!reading_on_screen(app)) return std::nullopt;
    const float need = app.panels.reading_height, room = app.panels.reading_room;
    if (need <= room + slack) return std::nullopt;
    // What stands above and below the banner keeps its points at any scale: the top bar, the ask
    // box and the margins (the heading has given way to the banner already).
    const float width = window.inner_width * scale, height = window.inner_height * scale;
    const float other = window.inner_height - room;
    std::optional<float> largest;
    for (int tenths = int(std::lround(scale * 10)) - 1; tenths >= int(std::lround(least_window_scale * 10)) && !largest;
         --tenths) {
        const float s = float(tenths) / 10;
        if (height / s - other + slack >= need) largest = s;
    }
    const std::string scales = largest ? fmt::format(msg::scales_fit, *largest) : std::string(msg::no_scale_fits);
    return fmt::format(msg::reading_cut, std::lround(width), std::lround(height), scale,
                       beside_navigation ? msg::beside_navigation : "", scales);
}

}  // namespace talvio
