#pragma once
// text_fit: cutting a text to one line of a maximum width, ending in "…" where it does not fit.
// Widths come from a measuring function, so the rule is the same for every font and size.
#include <functional>
#include <string>
#include <string_view>

namespace talvio {

inline constexpr float min_line_width = 10.0f;

// The text up to its first line break when that fits in max_width (raised to 10); otherwise as
// many whole characters as fit together with "…", cutting inside words too.
std::string fit_one_line(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure);

}  // namespace talvio
