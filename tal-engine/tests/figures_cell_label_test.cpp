// A number in a table's or heat map's cell, fitted to its square by the rasters' font widths: whole at
// the cell's size where it fits, else a little smaller, then with fewer digits, then as small as the
// least size; never wider than its room, so that no two neighbours touch.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tal/figures/cell_label.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/heat_map.hpp"

namespace {

using tal::FigureFace;

struct CellCase {
    const char* name;
    double value;
    const char* usual;
    double room;
    double font;
    const char* text;  // "" when nothing fits
    double size;
};

class CellLabelFit : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellLabelFit, TakesTheFirstFormThatFits) {
    const CellCase& c = GetParam();
    const tal::CellLabel label = tal::fit_cell_label(tal::cell_number_forms(c.value, c.usual, 3), c.room, c.font, 6,
                                                     FigureFace::mono);
    EXPECT_EQ(label.text, c.text);
    if (label.text.empty()) return;
    EXPECT_EQ(label.font_px, c.size);
    EXPECT_LE(tal::figure_text_width(label.text, label.font_px, FigureFace::mono), c.room);
}

// Monospace characters are 1233/2048 of the size wide: 7.83 pixels each at 13.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellLabelFit,
    ::testing::Values(
        // The drift figure's neighbours: the first fits its 47 pixels as it is, the second only at 11.
        CellCase{"fits_as_it_is", 0.0052, "0.0052", 47, 13, "0.0052", 13},
        CellCase{"a_little_smaller", 2.7e-05, "2.7e-05", 47, 13, "2.7e-05", 11},
        // Fractional sizes are kept where the text fits them.
        CellCase{"fractional_size_kept", 0.5, "0.5", 20, 8.64, "0.5", 8.64},
        // Four fifths of the size leaves no room: a digit goes first.
        CellCase{"fewer_digits", 0.000123, "0.000123", 40, 13, "0.0001", 11},
        // Fewer digits would give an exponent ("-1e+01"): the whole number gets smaller instead.
        CellCase{"whole_number_smaller", -12, "-12", 11, 8, "-12", 6},
        CellCase{"nothing_fits", 123456, "123456", 10, 8, "", 0},
        CellCase{"tiny_exponent", -1.23456e-300, "-1.23e-300", 60, 13, "-1.2e-300", 11},
        CellCase{"exactly_the_room", 1, "1", 1233.0 / 2048 * 13, 13, "1", 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellLabelFit, NoFormsNoLabel) {
    EXPECT_EQ(tal::fit_cell_label({}, 100, 13, 6, FigureFace::mono).text, "");
    EXPECT_EQ(tal::cell_number_forms(0.123456, "0.123", 3), (std::vector<std::string>{"0.123", "0.12", "0.1"}));
}

struct DrawnCell {
    double x, width, text_x, font;
    std::string text;
};

// Each shaded square of a heat map with the number written in it.
std::vector<DrawnCell> drawn_cells(const std::string& svg) {
    static const std::regex cell(
        "<rect class=\"talp-h[pn]\" x=\"([-0-9.]+)\" y=\"[-0-9.]+\" width=\"([0-9.]+)\"[^>]*/>"
        "<text class=\"talp-ht\" x=\"([-0-9.]+)\" y=\"[-0-9.]+\" text-anchor=\"middle\" font-size=\"([0-9.]+)\">"
        "([^<]*)</text>");
    std::vector<DrawnCell> out;
    for (std::sregex_iterator it(svg.begin(), svg.end(), cell), end; it != end; ++it)
        out.push_back(DrawnCell{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]),
                                (*it)[5].str()});
    return out;
}

// Long numbers in squares of 70, 35 and 17 pixels: every number keeps two pixels of its square free
// on each side, and the numbers of a row stand apart.
TEST(HeatMapCells, NumbersStayInsideTheirSquares) {
    for (size_t columns : {2, 10, 23}) {
        std::vector<std::vector<double>> grid(2, std::vector<double>(columns));
        for (size_t k = 0; k < columns; ++k) {
            grid[0][k] = (k % 2 ? -1.23456e-05 : 0.0123456) * double(k + 1);
            grid[1][k] = k % 3 ? 123456.0 : 1.5e200;
        }
        const std::string svg = tal::heat_map_svg(grid, {"a", "b"}, {}, "");
        const std::vector<DrawnCell> cells = drawn_cells(svg);
        EXPECT_FALSE(cells.empty()) << columns;
        for (size_t i = 0; i < cells.size(); ++i) {
            const DrawnCell& c = cells[i];
            const double w = tal::figure_text_width(c.text, c.font, FigureFace::mono);
            EXPECT_LE(w, c.width - 4 + 1e-9) << columns << ": " << c.text << " at " << c.font;
            EXPECT_GE(c.text_x - w / 2, c.x + 1.4) << columns << ": " << c.text;
            EXPECT_LE(c.text_x + w / 2, c.x + c.width - 1.4) << columns << ": " << c.text;
            EXPECT_GE(c.font, 6) << columns;
            if (i + 1 < cells.size() && cells[i + 1].x > c.x) {
                const DrawnCell& next = cells[i + 1];
                const double next_w = tal::figure_text_width(next.text, next.font, FigureFace::mono);
                EXPECT_GE((next.text_x - next_w / 2) - (c.text_x + w / 2), 3.8)
                    << columns << ": " << c.text << " runs into " << next.text;
            }
        }
    }
}

// Numbers that fit are written as they always were.
TEST(HeatMapCells, NumbersThatFitKeepTheirSize) {
    const std::string svg = tal::heat_map_svg({{1, 2.5}, {-0.125, 1000}}, {}, {}, "");
    const std::vector<DrawnCell> cells = drawn_cells(svg);
    ASSERT_EQ(cells.size(), 4u);
    for (const DrawnCell& c : cells) EXPECT_EQ(c.font, 14) << c.text;
    EXPECT_EQ(cells[2].text, "-0.125");
}

struct ColumnCase {
    const char* name;
    std::vector<std::string> labels;
    const char* last;  // how the last column's label is drawn
};

class HeatMapColumns : public ::testing::TestWithParam<ColumnCase> {};

// The labels under the columns: whole when every one fits its column (a little smaller if need be),
// else each cut to the part that tells it from its neighbours (the end of a prefix, the start of a
// label standing alone); no two neighbours meet.
TEST_P(HeatMapColumns, LabelsStayInsideTheirColumns) {
    const ColumnCase& c = GetParam();
    const size_t columns = c.labels.size();
    const std::vector<std::vector<double>> grid(8, std::vector<double>(columns, 1.0));
    const std::string svg = tal::heat_map_svg(grid, std::vector<std::string>(8, "r"), c.labels, "");
    const tal::FigureDrawing d = tal::read_drawing(svg);
    std::vector<tal::DrawnText> under;
    for (const tal::DrawnText& t : d.texts)
        if (t.bounds().y0 > 300) under.push_back(t);
    ASSERT_EQ(under.size(), columns);
    EXPECT_EQ(under.back().text, c.last);
    for (size_t i = 0; i + 1 < under.size(); ++i)
        EXPECT_FALSE(tal::texts_meet(under[i], under[i + 1], 1)) << under[i].text << " meets " << under[i + 1].text;
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, HeatMapColumns,
    ::testing::Values(
        ColumnCase{"whole", {"P", "PA", "PAW"}, "PAW"},
        // Eight columns of 32 px: four letters with a wide W do not fit, so all keep fewer.
        ColumnCase{"wide_letters_keep_fewer", {"P", "PA", "PAW", "PAWH", "PAWHE", "PAWHEA", "PAWHEAE"}, "\u2026EAE"},
        ColumnCase{"one_column", {"ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT"}, "AC\u2026"},
        ColumnCase{"wide_utf8", {"αβγ", "αβγδ", "αβγδε", "日本語", "日本語の", "日本語の文", "日本語の文字"}, "\u2026文字"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
