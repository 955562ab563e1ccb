#pragma once
// panel_rules: the small decisions and texts of the window's frame, apart from the toolkit: when
// the navigation panel shows, when the window counts as short, how the overview page deals its
// topic cards into columns, how wide the top bar's breadcrumb is, and the texts they show.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/renderer.hpp"
#include "app/state.hpp"

namespace talvio {

inline constexpr float navigation_threshold = 900.0f;
inline constexpr float short_window_below = 800.0f;

// The layout is wide (the navigation panel shows) for this mode and window width.
bool navigation_wide(NavigationMode mode, float window_width);
// The ask box is told that the window is short.
bool window_short(float window_height);

// Column count of the overview's topic cards for the available width: floor((W - 6) / 340) in 1 to 3.
size_t topic_column_count(float available_width);
// Topic indexes per column: topic i stands in column i mod n, below the ones before it.
std::vector<std::vector<size_t>> deal_topics(size_t topic_count, size_t columns);

// Width of the top bar's breadcrumb area: what is left after 210 points, at least 60.
float breadcrumb_width(float available_width);

// The widths, in points, of what the top bar can show, and the spacing between two of its items.
struct TopBarWidths {
    float nav = 0, home = 0, name = 0, theme = 0, about = 0;
    float spacing = 8;
};
// What the top bar shows in a bar `bar_width` points wide, so that no text overlaps another: the
// navigation button and the product name always; then About, the theme switch and the model's
// name while each fits, in that order. `crumb_room` is the width left between the items on the
// left and those on the right for the breadcrumb, with 14 points on both sides.
struct TopBarFit {
    bool about = true, theme = true, name = true;
    float crumb_room = 0;
};
TopBarFit fit_top_bar(const TopBarWidths& widths, float bar_width);

// The number with a comma between groups of three digits (1,234,567).
std::string group_digits(uint64_t n);

std::string overview_row_text(size_t capabilities);  // "Overview · {} capabilities"
std::string overview_stats_line(size_t capabilities, size_t topics, std::string_view version);
std::string about_version_line(std::string_view version);  // "Version {}"
// "{} models, {} capabilities.", each noun in the singular for one.
std::string about_counts_line(size_t models, uint64_t capabilities);
std::string drawn_with_line(Renderer renderer);          // "Drawn with {} ({})."
std::string crash_folder_line(std::string_view folder);  // "Crash reports and the log: {}"

inline constexpr std::string_view search_hint = "Search this model   Ctrl+K";
inline constexpr std::string_view nothing_matches = "Nothing matches. Try fewer or shorter words.";
inline constexpr std::string_view about_offline_line =
    "Everything is computed on this computer. The app makes no network connection.";
inline constexpr std::string_view about_keyboard_line =
    "Enter ask \u00b7 Shift+Enter new line \u00b7 \u2191 \u2193 earlier questions \u00b7 Ctrl+K search \u00b7 "
    "Ctrl+L ask box \u00b7 Ctrl+Enter compute \u00b7 Esc close";

// The top bar's navigation button tooltip and the theme switch's label.
std::string_view navigation_tooltip(bool wide);
std::string_view theme_button_label(bool dark);

}  // namespace talvio
