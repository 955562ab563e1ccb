#include "tal/figures/cell_label.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tal/num.hpp"

namespace tal {

namespace {

// The largest whole size from `font_px` down to `least_px` at which the text fits, if any.
std::optional<double> size_that_fits(std::string_view text, double room_px, double font_px, double least_px,
                                     FigureFace face) {
    for (double size = std::floor(font_px); size >= least_px; size -= 1)
        if (figure_text_width(text, size, face) <= room_px) return size;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> cell_number_forms(double value, std::string usual, unsigned digits) {
    std::vector<std::string> forms{std::move(usual)};
    for (unsigned d = digits; d-- > 1;) forms.push_back(format_significant(d, value));
    return forms;
}

CellLabel fit_cell_label(const std::vector<std::string>& forms, double room_px, double font_px, double least_px,
                         FigureFace face) {
    if (forms.empty()) return {};
    if (figure_text_width(forms.front(), font_px, face) <= room_px) return {forms.front(), font_px};
    // A little smaller keeps the digits before any is given up. A shorter form only helps where it
    // is narrower: a whole number written with fewer digits takes an exponent and grows.
    const double readable = std::max(least_px, std::ceil(0.8 * font_px));
    const std::string* narrowest = nullptr;
    for (const std::string& form : forms) {
        if (narrowest && figure_text_width(form, 1, face) >= figure_text_width(*narrowest, 1, face)) continue;
        narrowest = &form;
        if (std::optional<double> size = size_that_fits(form, room_px, font_px, readable, face)) return {form, *size};
    }
    if (std::optional<double> size = size_that_fits(*narrowest, room_px, readable - 1, least_px, face))
        return {*narrowest, *size};
    return {};
}

}  // namespace tal
