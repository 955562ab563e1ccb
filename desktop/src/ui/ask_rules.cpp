/*
 * Computes the ask column's place and the hint's text from widths the caller passes in. The hint
 * can be shortened twice, by character count and then by measured width.
 */
#include "ui/ask_rules.hpp"

#include <algorithm>
#include <cmath>

#include "tal/figures/label_cut.hpp"
#include "tal/text.hpp"
#include "ui/text_fit.hpp"

namespace talvio {

AskColumn ask_column(float available) {
    AskColumn c;
    c.width = std::max(0.0f, std::min(available, ask_column_max));
    c.left = std::max((available - c.width) / 2, 0.0f);
    return c;
}

std::string ask_hint(std::string_view example, bool short_window, float text_width,
                     const std::function<float(std::string_view)>& measure) {
    std::string shown(example);
    if (short_window) {
        const double fit = std::floor(double(text_width) / 7.4) - 18;
        // A width of 400 gives 54 - 18 = 36 characters; 250 gives 15, raised to 20. Testing the
        // sign first keeps a negative value from being converted to size_t.
        const size_t limit = std::max<size_t>(fit > 0 ? size_t(fit) : 0, 20);
        // Cut at a word, as every shortened text is: "…" after the whole words within the limit.
        if (tal::text::char_count(example) > limit)
            shown = tal::cut_at_word(example, double(limit + 1),
                                     [](std::string_view s) { return double(tal::text::char_count(s)); });
    }
    return fit_at_word("Ask in words, e.g. " + shown, text_width, measure);
}

}  // namespace talvio
