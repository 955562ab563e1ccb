#include "ui/ask_rules.hpp"

#include <algorithm>
#include <cmath>

#include "tal/text.hpp"

namespace talvio {

AskColumn ask_column(float available) {
    AskColumn c;
    c.width = std::max(0.0f, std::min(available, ask_column_max));
    c.left = std::max((available - c.width) / 2, 0.0f);
    return c;
}

std::string ask_hint(std::string_view example, bool short_window, float text_width) {
    std::string shown(example);
    if (short_window) {
        const double fit = std::floor(double(text_width) / 7.4) - 18;
        const size_t limit = std::max<size_t>(fit > 0 ? size_t(fit) : 0, 20);
        if (tal::text::char_count(example) > limit)
            shown = std::string(tal::text::char_slice(example, 0, limit)) + "\u2026";
    }
    return "Ask in words, e.g. " + shown;
}

}  // namespace talvio
