// The toolkit's bodies that are not x-y plots: shaded tables, bar panels, value rows and strips.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figures/kit_chart.hpp"
#include "tal/clamp.hpp"
#include "tal/figures/cell_label.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/kit.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/figures/placer.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio::figs {

namespace {

size_t chars(std::string_view text) { return tal::text::char_count(text); }

// A cell's number keeps this many pixels of its square free on each side, and is never set smaller
// than the least size.
constexpr double cell_inset = 2;
constexpr double least_cell_font = 6;

// The frame of a panel of bars: the value axis always holds 0 and is padded by 5 %.
Axis bar_value_axis(const std::vector<double>& values) {
    auto [lo, hi] = finite_range(values);
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!(hi > lo) || !std::isfinite(hi - lo)) {
        double m = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
        lo -= m;
        hi += m;
    }
    double pad = 0.05 * (hi - lo);
    return Axis{lo - pad, hi + pad, 280, 44, false};
}

}  // namespace

Drawn matrix_table_svg(const std::vector<std::vector<TableCell>>& rows, const std::vector<std::string>& row_labels,
                       const std::vector<std::string>& column_labels, std::string_view row_title,
                       std::string_view column_title, std::string_view heading, std::optional<CellPosition> highlighted,
                       const std::vector<CellPosition>& path, unsigned digits) {
    if (rows.empty() || rows.front().empty()) return {"", 100};
    double n_rows = static_cast<double>(rows.size());
    double n_cols = static_cast<double>(rows.front().size());
    double base = (heading.empty() ? 20 : 34) + (column_title.empty() ? 0 : 18);
    double top = base + 18;
    size_t longest = 0;
    for (const std::string& label : row_labels) longest = std::max(longest, chars(label));
    double left = row_labels.empty() ? 60 : 8 * static_cast<double>(longest) + 52;
    double available = 500 - left;
    double q = std::max(14.0, std::min({560 / n_rows, available / n_cols, 52.0}));
    double x0 = (available - q * n_cols) / 2 + left;
    std::string s;
    // The table starts right under its heading: the heading keeps to one line.
    tal::draw_title_lines(s, heading, 16, 22, 520 - 16 - 2, 1);
    if (!column_title.empty())
        s += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                         fixed1(x0 + q * n_cols / 2), fixed1(top - 22), svg_escape(column_title));
    // The turned row title stands by the rows; a title longer than a small table reaches past them,
    // never into the heading nor past the figure's foot, and is shortened when even that is too short.
    const tal::ClassFont title_font = tal::class_font("talp-lt");
    const double title_low = heading.empty() ? 4 : 30, title_high = top + n_rows * q + 12;
    const std::string title = tal::shorten_to_width(row_title, title_high - title_low, title_font.font_px,
                                                    title_font.face);
    const double half = tal::figure_text_width(title, title_font.font_px, title_font.face) / 2;
    const double title_mid = tal::clamp_between(top + n_rows * q / 2, title_low + half,
                                                std::max(title_low + half, title_high - half));
    s += fmt::format(
        "<text class=\"talp-lt\" transform=\"translate(18,{}) rotate(-90)\" text-anchor=\"middle\">{}</text>",
        fixed1(title_mid), svg_escape(title));
    double largest = 0;
    for (const auto& row : rows)
        for (const TableCell& cell : row)
            if (cell) largest = std::max(largest, std::fabs(*cell));
    double font = std::min(13.0, std::max(8.0, 0.36 * q));
    size_t widest = static_cast<size_t>(std::max(2.0, std::floor((q - 2) / (0.62 * font))));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            double x = x0 + static_cast<double>(c) * q;
            double y = top + static_cast<double>(r) * q;
            const TableCell& cell = rows[r][c];
            if (cell) {
                double opacity = largest > 0 ? 0.7 * std::fabs(*cell) / largest + 0.06 : 0.06;
                s += fmt::format(
                    "<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"{}\"/>",
                    *cell < 0 ? "talp-hn" : "talp-hp", fixed1(x), fixed1(y), fixed1(q - 1), fixed1(q - 1),
                    tal::fixed2(opacity));
                std::vector<std::string> forms = tal::cell_number_forms(*cell, format_number(digits, *cell), digits);
                if (chars(forms.front()) > widest) forms.insert(forms.begin(), tal::format_significant(2, *cell));
                // The count of characters is only a first cut: the number is measured as the
                // rasters set it, and keeps two pixels of its square free on each side.
                const tal::CellLabel label = tal::fit_cell_label(forms, q - 1 - 2 * cell_inset, font, least_cell_font,
                                                                 tal::FigureFace::mono);
                if (!label.text.empty())
                    s += fmt::format(
                        "<text class=\"talp-ht\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                        fixed1(x + q / 2), fixed1(y + q / 2 + 0.35 * label.font_px), shortest(label.font_px),
                        svg_escape(label.text));
            } else if (c >= column_labels.size() || !column_labels[c].empty()) {
                s += fmt::format("<rect class=\"talp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(x),
                                 fixed1(y), fixed1(q - 1), fixed1(q - 1));
            }
        }
    }
    // The path's outlines lie on shaded cells: they take the ink of text on cells.
    for (const CellPosition& p : path)
        s += fmt::format("<rect class=\"talp-k talp-hk\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                         fixed1(x0 + static_cast<double>(p.column) * q + 0.5),
                         fixed1(top + static_cast<double>(p.row) * q + 0.5), fixed1(q - 2), fixed1(q - 2));
    if (highlighted)
        s += fmt::format(
            "<rect class=\"talp-c2 talp-hk\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" style=\"stroke-width:3\"/>",
            fixed1(x0 + static_cast<double>(highlighted->column) * q - 1),
            fixed1(top + static_cast<double>(highlighted->row) * q - 1), fixed1(q + 1), fixed1(q + 1));
    std::string label_size = shortest(std::min(13.0, std::max(9.0, q / 2)));
    for (size_t k = 0; k < row_labels.size(); ++k)
        s += fmt::format(
            "<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"end\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 - 6), fixed1(top + (static_cast<double>(k) + 0.5) * q + 4), label_size,
            svg_escape(row_labels[k]));
    for (size_t k = 0; k < column_labels.size(); ++k)
        s += fmt::format(
            "<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 + (static_cast<double>(k) + 0.5) * q), fixed1(top - 6), label_size, svg_escape(column_labels[k]));
    return {std::move(s), top + n_rows * q + 16};
}

namespace {

// The category names' size upright (the style sheet's) and turned, the gap kept between
// neighbours, and where turned names hang from: their baseline's end under the bar, and the
// figure's foot they end above.
constexpr double category_font = 14;
constexpr double turned_font = 12;
constexpr double least_turned_font = 8;
constexpr double least_turned_share = 0.75;
constexpr double category_gap = 2;
constexpr double turned_baseline = 290;
constexpr double figure_foot = 339;
constexpr double least_turn_deg = 30;
constexpr double descent_em = 0.24;

double widest_line_px(std::string_view label, double font_px) {
    double widest = 0;
    for (std::string_view rest = label;;) {
        const size_t at = rest.find('\n');
        widest = std::max(widest, tal::figure_text_width(rest.substr(0, at), font_px, tal::FigureFace::mono));
        if (at == std::string_view::npos) return widest;
        rest.remove_prefix(at + 1);
    }
}

}  // namespace

bool category_labels_upright(const std::vector<std::string>& labels, double slot) {
    // The end names may reach a little past the frame, never into the value axis's numbers.
    const double edge = 4;
    for (size_t i = 0; i < labels.size(); ++i) {
        const double half = widest_line_px(labels[i], category_font) / 2;
        if ((i == 0 || i + 1 == labels.size()) && half > slot / 2 + edge) return false;
        if (i + 1 < labels.size() && half + widest_line_px(labels[i + 1], category_font) / 2 + category_gap > slot)
            return false;
    }
    return true;
}

double category_label_centre(const std::vector<std::string>& labels, size_t i, double slot) {
    const double centre = 84 + (static_cast<double>(i) + 0.5) * slot;
    if (i >= labels.size()) return centre;
    const double half = widest_line_px(labels[i], category_font) / 2;
    // How far the name may move towards a neighbour and keep the gap to it.
    auto room_beside = [&](size_t neighbour) {
        return std::max(0.0, slot - half - widest_line_px(labels[neighbour], category_font) / 2 - category_gap);
    };
    // An end name that reaches the frame's side would seem to begin on the frame's line: it moves
    // inside, as far as its neighbour leaves room.
    if (i == 0) {
        const double past = 84 + category_gap - (centre - half);
        if (past > 0) return centre + (labels.size() > 1 ? std::min(past, room_beside(1)) : past);
    }
    if (i + 1 == labels.size() && i > 0) {
        const double past = centre + half - (500 - category_gap);
        if (past > 0) return centre - std::min(past, room_beside(i - 1));
    }
    return centre;
}

size_t category_label_step(double slot) {
    return static_cast<size_t>(std::max(1.0, std::ceil((least_turned_font + category_gap) / slot - 1e-9)));
}

std::string turned_category_label(std::string_view label, double x, double slot) {
    // Turned neighbours stand (font + gap) / sin(angle) apart, so a narrow slot turns them
    // steeper, up to standing on end at a size the slot holds.
    const double largest = std::floor(std::clamp(slot - category_gap, least_turned_font, turned_font));
    const double need = (largest + category_gap) / slot;
    double degrees = 90;
    if (need < 1)
        degrees = std::max(least_turn_deg, 5 * std::ceil(std::asin(need) * 180 / std::numbers::pi / 5 - 1e-9));
    const double sine = std::sin(degrees * std::numbers::pi / 180), cosine = std::cos(degrees * std::numbers::pi / 180);
    // The length a name of that size may run before its lowest corner reaches the figure's foot.
    auto room = [&](double font) { return (figure_foot - turned_baseline - descent_em * font * cosine) / sine; };
    const std::string one_line = replace_char(label, U'\n', " ");
    // Whole at the largest size that fits, down to three quarters of it; shortened otherwise.
    double font = largest;
    const double least = std::max(least_turned_font, std::floor(least_turned_share * largest));
    while (font > least && tal::figure_text_width(one_line, font, tal::FigureFace::mono) > room(font))
        font = std::max(least, font - 1);
    if (tal::figure_text_width(one_line, font, tal::FigureFace::mono) > room(font)) font = largest;
    const std::string kept = tal::shorten_to_width(one_line, room(font), font, tal::FigureFace::mono);
    return fmt::format(
        "<text class=\"talp-t\" transform=\"translate({},{}) rotate(-{})\" text-anchor=\"end\" "
        "style=\"font-size:{}px\">{}</text>",
        fixed1(x), fixed1(turned_baseline), shortest(degrees), shortest(font), svg_escape(kept));
}

std::optional<std::string> bar_panel(const std::vector<std::string>& labels, const std::vector<double>& values,
                                     const std::vector<size_t>& highlighted, std::string_view value_title,
                                     std::string_view heading) {
    if (labels.empty() || labels.size() != values.size()) return std::nullopt;
    for (double v : values)
        if (!std::isfinite(v)) return std::nullopt;
    Plot panel;
    panel.y = bar_value_axis(values);
    size_t n = values.size();
    // Room beyond the longest bars, up and down, for the values written past their ends.
    if (n <= 12) {
        const double label_room = tal::class_font("talp-vt").font_px + 8;
        const double most = *std::max_element(values.begin(), values.end());
        const double least = *std::min_element(values.begin(), values.end());
        if (most > 0) panel.y = tal::axis_holding(panel.y, {most}, label_room);
        if (least < 0) panel.y = tal::axis_holding(panel.y, {least}, label_room);
    }
    std::string& s = panel.body;
    for (double t : tal::tick_values(panel.y, tal::model_ticks)) {
        double py = tal::axis_position(panel.y, t);
        s += fmt::format("<line class=\"talp-g\" x1=\"84\" y1=\"{0}\" x2=\"500\" y2=\"{0}\"/>", fixed1(py));
        s += fmt::format("<text class=\"talp-t\" x=\"78\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(py + 5),
                         svg_escape(tal::format_significant(4, t)));
    }
    std::vector<size_t> lit_bars;  // positions past the last bar are ignored
    for (size_t i : highlighted)
        if (i < n) lit_bars.push_back(i);
    double slot = 416 / static_cast<double>(n);
    double width = std::min(0.7 * slot, 70.0);
    double y0 = tal::axis_position(panel.y, 0);
    const bool rotated = !category_labels_upright(labels, slot);
    std::vector<tal::DrawnBox> bars;
    for (size_t i = 0; i < n; ++i) {
        double cx = 84 + (static_cast<double>(i) + 0.5) * slot;
        double py = tal::axis_position(panel.y, values[i]);
        bool lit = lit_bars.empty() || std::find(lit_bars.begin(), lit_bars.end(), i) != lit_bars.end();
        const double top = std::min(py, y0), height = std::max(std::fabs(py - y0), 0.5);
        s += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                         lit ? "talp-b" : "talp-b4", fixed1(cx - width / 2), fixed1(top), fixed1(width),
                         fixed1(height));
        bars.push_back({cx - width / 2, top, cx + width / 2, top + height});
        if (rotated) {
            if (i % category_label_step(slot) == 0) s += turned_category_label(labels[i], cx, slot);
        } else draw_label(panel, "middle", "talp-t", labels[i], category_label_centre(labels, i, slot), 298);
    }
    if (*std::min_element(values.begin(), values.end()) < 0)
        s += fmt::format("<path class=\"talp-c4\" d=\"M84,{0} L500,{0}\"/>", fixed1(y0));
    s += "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>";
    // Each value stands beyond its bar's end, placed clear of the frame, every bar and the values
    // before it; the axis above left room for it there.
    for (size_t i = 0; n <= 12 && i < n; ++i) {
        std::string value = tal::format_significant(4, values[i]);
        if (4 + slot < 7 * static_cast<double>(chars(value))) continue;
        tal::LabelRequest request;
        request.text = std::move(value);
        request.css_class = "talp-vt";
        const tal::DrawnBox& bar = bars[i];
        request.at = {(bar.x0 + bar.x1) / 2, values[i] >= 0 ? bar.y0 : bar.y1};
        request.room = {84, 44, 500, 280};
        request.centred = true;
        request.keep_clear = bars;
        s += tal::place_label(s, request).svg;
    }
    draw_plot_titles(s, "", value_title, heading);
    return std::move(panel.body);
}

Drawn draw_value_rows(const std::vector<LabelledRow>& rows, double y) {
    std::string s;
    for (const LabelledRow& row : rows) {
        double lw = static_cast<double>(chars(row.label)) * 7.6;
        s += fmt::format("<text class=\"talp-lt\" x=\"16\" y=\"{}\">{}</text>", fixed1(y), svg_escape(row.label));
        size_t widest = static_cast<size_t>(std::max(4.0, (488 - lw) / 8));
        std::vector<std::string> lines;
        std::string line;
        std::string_view rest = row.text;
        while (true) {
            size_t at = rest.find(", ");
            std::string_view item = rest.substr(0, at);
            std::string candidate = line.empty() ? std::string(item) : line + ", " + std::string(item);
            if (chars(candidate) > widest && !line.empty()) {
                lines.push_back(line + ",");
                line = std::string(item);
            } else {
                line = std::move(candidate);
            }
            if (at == std::string_view::npos) break;
            rest.remove_prefix(at + 2);
        }
        lines.push_back(line);
        for (const std::string& text : lines) {
            s += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(lw + 24), fixed1(y),
                             svg_escape(tal::shorten_text(text, widest)));
            y += 18;
        }
        y += 2;
    }
    return {std::move(s), y};
}

Drawn returned_row(std::string text, double y) { return draw_value_rows({{"returned:", std::move(text)}}, y); }

Drawn residue_strip(std::span<const char32_t> letters, size_t per_row, const LetterClass& letter_class, double y) {
    if (letters.empty()) return {"", y};
    size_t per = std::max<size_t>(1, per_row);
    size_t b = std::min(letters.size(), per);
    double c = std::min(440 / static_cast<double>(b), 30.0);
    std::string font = shortest(std::min(15.0, std::max(8.0, 0.55 * c)));
    bool numbered = per < letters.size();
    std::string s;
    for (size_t start = 0; start < letters.size(); start += b) {
        if (numbered)
            s += fmt::format(
                "<text class=\"talp-t\" x=\"52.0\" y=\"{}\" text-anchor=\"end\" style=\"font-size:12px\">{}</text>",
                fixed1(y + 0.66 * c), start + 1);
        for (size_t i = 0; i < b && start + i < letters.size(); ++i) {
            size_t position = start + i;
            double x = 60 + static_cast<double>(i) * c;
            std::string_view cls = letter_class ? letter_class(position, letters[position]) : std::string_view();
            // NOTE: letters are escaped although a sequence figure's own letters never need it:
            // strips also draw returned texts (an mRNA, a protein), which could hold any character.
            std::string letter = svg_escape(string_from_chars(letters.subspan(position, 1)));
            s += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                             cls.empty() ? "talp-f" : cls, fixed1(x), fixed1(y), fixed1(c - 2), fixed1(c - 2));
            // A letter on a shaded cell takes the cells' ink, which each theme sets against its
            // shades (near black on the light card, near white on the dark); on an outlined cell
            // it keeps the label grey.
            s += fmt::format(
                "<text class=\"{}\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px;font-weight:600\">{}</text>",
                cls.empty() ? "talp-bt" : "talp-bt talp-hc", fixed1(x + (c - 2) / 2), fixed1(y + 0.66 * c), font, letter);
        }
        y += c + 4;
    }
    return {std::move(s), y};
}

std::string swatch_legend(const std::vector<Swatch>& entries, double y) {
    std::string s;
    double x = 60;
    for (const Swatch& e : entries) {
        s += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>", e.css_class, fixed1(x),
                         fixed1(y - 10));
        s += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(x + 16), fixed1(y),
                         svg_escape(e.label));
        x += static_cast<double>(chars(e.label)) * 7.4 + 34;
    }
    return s;
}

}  // namespace bio::figs
