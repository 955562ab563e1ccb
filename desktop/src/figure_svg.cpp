#include "figure_svg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/colour.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "ui/palette.hpp"

namespace talvio {

namespace {

constexpr double number_limit = 100000;
constexpr double polyline_limit = 3000;
constexpr double box_x0 = -4000, box_x1 = 4520, box_y0 = -4000, box_y1 = 4340;

using tal::text::is_ascii_letter;
bool is_name_char(char c) { return is_ascii_letter(c) || tal::text::is_digit(c) || c == '-' || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void write_number(std::string& out, std::string_view number) {
    if (number.empty()) return;
    // A strict reader: it tells an overflow (infinite) from an underflow (a signed zero).
    std::optional<double> value = tal::parse_decimal_literal(number);
    if (!value || std::fabs(*value) <= number_limit) {
        out += number;
    } else if (std::isinf(*value)) {
        out += '0';
    } else {
        out += coordinate_text(std::clamp(*value, -number_limit, number_limit));
    }
}

struct PathCommand {
    char letter = 0;
    std::vector<std::string_view> numbers;
};

// The commands of path data; nothing when a number comes before the first command.
std::optional<std::vector<PathCommand>> read_path(std::string_view d) {
    std::vector<PathCommand> commands;
    std::optional<size_t> start;  // of the number being read
    bool orphan = false;
    auto end_number = [&](size_t at) {
        if (!start) return;
        if (commands.empty()) orphan = true;
        else commands.back().numbers.push_back(d.substr(*start, at - *start));
        start.reset();
    };
    for (size_t i = 0; i < d.size(); ++i) {
        const char c = d[i];
        if (is_ascii_letter(c) && c != 'e' && c != 'E') {
            end_number(i);
            commands.push_back(PathCommand{c, {}});
        } else if (is_blank(c) || c == ',') {
            end_number(i);
        } else if (c == '-' && start && i > *start && d[i - 1] != 'e' && d[i - 1] != 'E') {
            end_number(i);
            start = i;
        } else if (!start) {
            start = i;
        }
    }
    end_number(d.size());
    if (orphan) return std::nullopt;
    return commands;
}
template <class = void>
std::optional<std::vector<PathCommand>> read_path(std::string&&) = delete;

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

bool inside_box(Point p) { return p.x >= box_x0 && p.x <= box_x1 && p.y >= box_y0 && p.y <= box_y1; }

// The part of the segment inside the box, if any; an end inside the box stays exactly as written.
std::optional<std::pair<Point, Point>> clip_segment(Point a, Point b) {
    const std::optional<std::pair<double, double>> span =
        tal::span_inside({a.x, a.y}, {b.x, b.y}, tal::DrawnBox{box_x0, box_y0, box_x1, box_y1});
    if (!span) return std::nullopt;
    const auto [t0, t1] = *span;
    const double dx = b.x - a.x, dy = b.y - a.y;
    Point start = t0 > 0 ? Point{a.x + t0 * dx, a.y + t0 * dy} : a;
    Point end = t1 < 1 ? Point{a.x + t1 * dx, a.y + t1 * dy} : b;
    return std::pair{start, end};
}

void write_point(std::string& out, char letter, Point p) {
    out += letter;
    out += coordinate_text(p.x);
    out += ',';
    out += coordinate_text(p.y);
    out += ' ';
}

std::string clip_polyline(const std::vector<PathCommand>& commands, const std::vector<std::vector<double>>& values) {
    std::string out;
    std::optional<Point> current;
    Point pen;  // where the last line ended, while the pen is down
    bool pen_down = false;
    for (size_t c = 0; c < commands.size(); ++c) {
        const std::vector<double>& v = values[c];
        for (size_t j = 0; j + 1 < v.size(); j += 2) {
            const Point p{v[j], v[j + 1]};
            if ((j == 0 && commands[c].letter == 'M') || !current) {
                if (inside_box(p)) {
                    write_point(out, 'M', p);
                    pen = p;
                    pen_down = true;
                } else {
                    pen_down = false;
                }
            } else if (auto clipped = clip_segment(*current, p)) {
                if (!pen_down || !(pen == clipped->first)) write_point(out, 'M', clipped->first);
                write_point(out, 'L', clipped->second);
                pen = clipped->second;
                pen_down = true;
            }
            current = p;
        }
    }
    return out;
}

bool rewritten_attribute(std::string_view name) {
    static constexpr std::array<std::string_view, 15> names{"x",  "y",  "r",  "d",  "cx",    "cy",     "x1",    "y1",
                                                            "x2", "y2", "rx", "ry", "width", "height", "points"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string coordinate_text(double value) {
    std::string text = fmt::format("{:.2f}", value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty() || text == "-") return "0";
    return text;
}

std::string clamp_numbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0, length = 0;  // the pending number, as a piece of the text
    auto flush = [&] {
        write_number(out, text.substr(start, length));
        length = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool after_exponent = length > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
        const bool joins = tal::text::is_digit(c) || c == '.' ||
                           ((c == '+' || c == '-') && (length == 0 || after_exponent)) ||
                           ((c == 'e' || c == 'E') && length > 0);
        if (joins) {
            if (length == 0) start = i;
            ++length;
            continue;
        }
        flush();
        out += c;
    }
    flush();
    return out;
}

std::string clean_path_data(std::string_view d) {
    std::optional<std::vector<PathCommand>> commands = read_path(d);
    if (!commands) return clamp_numbers(d);
    std::vector<std::vector<double>> values;
    values.reserve(commands->size());
    bool beyond = false;
    for (const PathCommand& command : *commands) {
        if (command.letter != 'M' && command.letter != 'L') return clamp_numbers(d);
        std::vector<double>& v = values.emplace_back();
        for (std::string_view number : command.numbers) {
            std::optional<double> value = tal::parse_decimal_literal(number);
            if (!value) return clamp_numbers(d);
            if (!(std::fabs(*value) <= polyline_limit)) beyond = true;
            v.push_back(*value);
        }
    }
    if (!beyond) return std::string(d);
    return clip_polyline(*commands, values);
}

namespace {

// The style sheet's ink of text on cells, and the one the dark theme puts in its place.
constexpr Rgba cell_ink_light_card = rgb(0x0c0b10), cell_ink_dark_card = rgb(0xfbfaff);
// The style sheet's heat cells of positive and negative values.
constexpr Rgba heat_positive = rgb(0xe0306f), heat_negative = rgb(0x7a5cf0);
// The fullest a heat cell is drawn: the heat map fills its largest value at 0.9 of its colour.
constexpr double fullest_cell = 0.9;

std::string hex_of(Rgba c) { return fmt::format("{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

}  // namespace

double cell_ink_contrast(bool dark) {
    // Antialiased digits of 8 pixels reach far less than their ink: at 7 to 1 in theory a digit on
    // the deepest cell measured 4.46 in the dark theme and 4.0 in the light one, whose dark strokes
    // thin the more on a light cell.
    return dark ? 8.0 : 10.0;
}

Rgba cell_fill_under_ink(Rgba fill, bool dark) {
    const Palette palette = make_palette(dark);
    const Rgba ink = dark ? cell_ink_dark_card : cell_ink_light_card;
    // Toward black under the light ink, toward white under the dark one, by the least step that
    // reaches the contrast.
    const Rgba away = dark ? rgb(0x000000) : rgb(0xffffff);
    constexpr int steps = 64;
    Rgba moved = fill;
    for (int k = 0; k <= steps; ++k) {
        moved = over(away, double(k) / steps, fill);
        if (contrast_ratio(ink, over(moved, fullest_cell, palette.card)) >= cell_ink_contrast(dark)) break;
    }
    return moved;
}

std::string clean_figure_svg(std::string_view svg, bool dark) {
    std::string out;
    out.reserve(svg.size());
    size_t pos = 0;
    while (pos < svg.size()) {
        const size_t equals = svg.find("=\"", pos);
        if (equals == std::string_view::npos) break;
        size_t name_start = equals;
        while (name_start > 0 && is_name_char(svg[name_start - 1])) --name_start;
        const std::string_view name = svg.substr(name_start, equals - name_start);
        const size_t value_start = equals + 2;
        const size_t close = svg.find('"', value_start);
        if (close == std::string_view::npos) break;
        out.append(svg.substr(pos, value_start - pos));
        const std::string_view value = svg.substr(value_start, close - value_start);
        const bool rewrite = name_start > 0 && svg[name_start - 1] == ' ' && rewritten_attribute(name);
        if (!rewrite) out.append(value);
        else if (name == "d") out += clean_path_data(value);
        else out += clamp_numbers(value);
        out += '"';
        pos = close + 1;
    }
    out.append(svg.substr(std::min(pos, svg.size())));
    // The heat cells under the ink of text on cells, in both themes.
    for (const auto& [rule, colour] :
         {std::pair{".talp-hp{fill:#", heat_positive}, std::pair{".talp-hn{fill:#", heat_negative}})
        replace_all(out, fmt::format("{}{}}}", rule, hex_of(colour)),
                    fmt::format("{}{}}}", rule, hex_of(cell_fill_under_ink(colour, dark))));
    if (!dark) {
        // On the light cards the style sheet's text greys and the green of values and headers reach
        // only 3 to 4 to 1; these darker ones reach 5 to 1 on the page and on the card. The green of
        // curves, dots and bars stays: only the text classes' green (the rules that go on to a font)
        // is darkened.
        replace_all(out, "#85828f", "#6a6872");
        replace_all(out, "#7f7c8a", "#65636e");
        replace_all(out, "fill:#18a874;font-family", "fill:#107551;font-family");
        // The green of curves, their markers and dots reaches 2.6 to 3 to 1 on the light card and a
        // legend's box; this darker one reaches 3.7. Bars and bands, filled in a thinner green, stay.
        replace_all(out, "stroke:#18a874", "stroke:#138a5e");
        replace_all(out, "fill:#18a874;", "fill:#138a5e;");
        replace_all(out, "fill:#18a874}", "fill:#138a5e}");
        // The grey of frames, branches, arrows and reference lines reaches under 3 to 1 on tinted
        // cells and bars; the darker grey of text reaches 4.4 on them and 5 on the cards. Arrow heads and nodes take it with their
        // lines. The grid, the grey dots (which carry black letters) and the translucent greys of
        // bars, bands and boxes keep theirs.
        replace_all(out, "stroke:#8a8794;", "stroke:#6a6872;");
        replace_all(out, "stroke:#8a8794}", "stroke:#6a6872}");
        replace_all(out, ".talp-kd{fill:#8a8794}", ".talp-kd{fill:#6a6872}");
    }
    if (dark) {
        replace_all(out, "#85828f", "#b4b1bf");
        replace_all(out, "#7f7c8a", "#b9b6c4");
        replace_all(out, "#8a8794", "#a19eac");
        // The ink of numbers and labels on coloured cells: near black on the light card, near white
        // on the dark one, so that it stands out from every cell as drawn.
        replace_all(out, "#" + hex_of(cell_ink_light_card), "#" + hex_of(cell_ink_dark_card));
        // The violet of curves reaches 2.9 to 1 on a legend's box and a band; this lighter one 3.9.
        replace_all(out, "stroke:#7a5cf0", "stroke:#8e75f5");
    }
    return out;
}

PixelSize figure_pixel_size(double width, double height, double scale) {
    auto side = [&](double units) -> uint32_t {
        const double pixels = std::ceil(units * scale);
        if (!(pixels >= 1)) return 1;  // NaN too
        return uint32_t(std::min(pixels, 4096.0));
    };
    return {side(width), side(height)};
}

Rgba8 straight_alpha(Rgba8 p) {
    if (p.a == 255) return p;
    if (p.a == 0) return {};
    const double alpha = p.a / 255.0;
    auto channel = [&](uint8_t c) { return uint8_t(std::clamp(c / alpha + 0.5, 0.0, 255.0)); };
    return {channel(p.r), channel(p.g), channel(p.b), p.a};
}

void surface_to_straight_rgba(const unsigned char* surface, uint32_t width, uint32_t height, size_t stride,
                              std::span<uint8_t> out) {
    // Every (alpha, channel) pair through the one formula, once: the loop below runs over
    // millions of pixels per figure.
    static const std::vector<uint8_t> unmultiplied = [] {
        std::vector<uint8_t> table(256 * 256);
        for (int a = 1; a < 255; ++a)
            for (int c = 0; c < 256; ++c) table[size_t(a) * 256 + c] = straight_alpha({uint8_t(c), 0, 0, uint8_t(a)}).r;
        return table;
    }();
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = surface + size_t(y) * stride;
        uint8_t* dst = out.data() + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, row += 4, dst += 4) {
            uint32_t v;
            std::memcpy(&v, row, 4);
            const uint8_t a = uint8_t(v >> 24), r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
            if (a == 0) {
                std::memset(dst, 0, 4);
            } else if (a == 255) {
                dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = 255;
            } else {
                const uint8_t* t = &unmultiplied[size_t(a) * 256];
                dst[0] = t[r], dst[1] = t[g], dst[2] = t[b], dst[3] = a;
            }
        }
    }
}

}  // namespace talvio
