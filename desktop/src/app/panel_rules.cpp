/*
 * Computes the window frame's layout choices and texts from plain sizes, counts and flags, without
 * reading or changing the App. The layout functions have lower bounds, so a very narrow window
 * still gets one column and no negative width.
 */
#include "app/panel_rules.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace talvio {

bool navigation_wide(NavigationMode mode, float window_width) {
    switch (mode) {
    case NavigationMode::Hidden: return false;
    case NavigationMode::Shown: return true;
    case NavigationMode::Automatic: break;
    }
    // Only the automatic mode depends on the width; exactly 900 points already counts as wide.
    return window_width >= navigation_threshold;
}

bool window_short(float window_height) { return window_height < short_window_below; }

size_t topic_column_count(float available_width) {
    float columns = std::floor((available_width - 6) / 340);
    // Written as a negated comparison so that NaN also gives one column instead of reaching the
    // cast. A width of 700 gives floor(694 / 340) = 2.
    if (!(columns >= 1)) return 1;
    return columns >= 3 ? 3 : size_t(columns);
}

std::vector<std::vector<size_t>> deal_topics(size_t topic_count, size_t columns) {
    // Zero columns would make the modulo below divide by zero. Five topics in two columns are
    // dealt as 0, 2, 4 and 1, 3.
    columns = std::max<size_t>(columns, 1);
    std::vector<std::vector<size_t>> out(columns);
    for (size_t i = 0; i < topic_count; ++i) out[i % columns].push_back(i);
    return out;
}

float breadcrumb_width(float available_width) { return std::max(available_width - 210, 60.0f); }

TopBarFit fit_top_bar(const TopBarWidths& w, float bar_width) {
    constexpr float margin = 14;  // at both ends of the bar, and between its left and right items
    TopBarFit fit;
    // Example with nav 30, home 70, name 100, theme 60, about 50, spacing 8 and a bar of 400: left
    // is 122 and right 386, About and theme fit, block becomes 268, the name fits (244) and moves
    // left to 230, and crumb_room is 268 - 14 - 244 = 10.
    float left = margin + w.nav + w.spacing + w.home;
    const float right = bar_width - margin;
    fit.about = left + margin + w.about <= right;
    // Tied to fit.about, so the theme switch never shows without About.
    fit.theme = fit.about && left + margin + w.about + w.spacing + w.theme <= right;
    float block = right;
    if (fit.about) block -= w.about;
    if (fit.theme) block -= w.spacing + w.theme;
    // Measured against block, the left edge of the items already placed on the right, so the name
    // gives way to them.
    fit.name = left + w.spacing + w.name + margin <= block;
    if (fit.name) left += w.spacing + w.name;
    fit.crumb_room = std::max(0.0f, block - margin - (left + margin));
    return fit;
}

std::string group_digits(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one with six
        // left and one with three left. The test on i keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string overview_row_text(size_t capabilities) {
    return fmt::format("Overview \u00b7 {} capabilities", capabilities);
}

std::string overview_stats_line(size_t capabilities, size_t topics, std::string_view version) {
    return fmt::format("{} capabilities in {} topics \u00b7 version {}", capabilities, topics, version);
}

std::string about_version_line(std::string_view version) { return fmt::format("Version {}", version); }

std::string about_counts_line(size_t models, uint64_t capabilities) {
    // Zero takes the plural, as in "0 models".
    return fmt::format("{} {}, {} {}.", models, models == 1 ? "model" : "models", group_digits(capabilities),
                       capabilities == 1 ? "capability" : "capabilities");
}

std::string drawn_with_line(Renderer renderer) {
    return fmt::format("Drawn with {} ({}).", renderer_display_name(renderer), renderer_name(renderer));
}

std::string crash_folder_line(std::string_view folder) { return fmt::format("Crash reports and the log: {}", folder); }

std::string_view navigation_tooltip(bool wide) { return wide ? "Hide the navigation" : "Show the navigation"; }

// The label names the theme a click leads to, not the one in use.
std::string_view theme_button_label(bool dark) { return dark ? "\u2600  Light" : "\u263e  Dark"; }

}  // namespace talvio
