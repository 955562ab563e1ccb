// The Punnett-square machinery of the cross figures: genotypes read by the procedures' reader,
// gametes, the grid of offspring genotypes and its SVG, and the phenotype classes that shade it.
#include "figures/kit_punnett.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "procedures/genetics.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;

// A square of 2^3 by 2^3 gametes is the most the figures draw.
constexpr size_t max_figure_genes = 3;

// Only A to Z fold: the figure compares letters beyond ASCII as they are written.
using tal::text::ascii_lower;
using tal::text::ascii_upper;

std::string gamete_text(const Gamete& gamete) {
    std::string out;
    for (char32_t c : gamete) tal::text::append_utf8(out, c);
    return out;
}

}  // namespace

std::optional<FigureGenotype> read_figure_genotype(std::string_view text) {
    tal::PyResult<std::vector<tal::LetterPair>> pairs = read_genotype_pairs(text, "genotype");
    if (!pairs || pairs->size() > max_figure_genes) return std::nullopt;
    FigureGenotype genotype;
    for (const auto& [a, b] : *pairs) genotype.push_back({static_cast<char32_t>(a), static_cast<char32_t>(b)});
    return genotype;
}

std::vector<Gamete> gametes_of(const FigureGenotype& genotype) {
    std::vector<Gamete> gametes = {{}};
    for (const AllelePair& gene : genotype) {
        std::vector<Gamete> next;
        next.reserve(gametes.size() * 2);
        for (const Gamete& g : gametes) {
            for (char32_t allele : {gene.first, gene.second}) {
                next.push_back(g);
                next.back().push_back(allele);
            }
        }
        gametes = std::move(next);
    }
    return gametes;
}

std::optional<PunnettGrid> punnett_grid(const FigureGenotype& parent1, const FigureGenotype& parent2) {
    if (parent1.size() != parent2.size()) return std::nullopt;
    for (size_t i = 0; i < parent1.size(); ++i)
        if (ascii_lower(parent1[i].first) != ascii_lower(parent2[i].first)) return std::nullopt;
    PunnettGrid grid{gametes_of(parent1), gametes_of(parent2), {}};
    for (const Gamete& row : grid.rows) {
        std::vector<std::string>& cells = grid.cells.emplace_back();
        for (const Gamete& column : grid.columns) {
            FigureGenotype pairs;
            for (size_t gene = 0; gene < row.size(); ++gene) pairs.push_back({row[gene], column[gene]});
            cells.push_back(genotype_text(pairs));
        }
    }
    return grid;
}

std::string genotype_text(std::span<const AllelePair> pairs) {
    std::string out;
    for (const AllelePair& p : pairs) {
        bool swap = tal::text::is_uppercase(p.second) && tal::text::is_lowercase(p.first);
        tal::text::append_utf8(out, swap ? p.second : p.first);
        tal::text::append_utf8(out, swap ? p.first : p.second);
    }
    return out;
}

size_t count_matching_cells(const std::vector<std::vector<std::string>>& cells, std::string_view text) {
    size_t n = 0;
    for (const std::vector<std::string>& row : cells)
        n += static_cast<size_t>(std::count(row.begin(), row.end(), text));
    return n;
}

namespace {

// A cell's label keeps a point of the cell on each side: the room it has at cell size f.
double cell_room(double f) { return f - 4; }

// The text element of a cell's label: the label class with the ink of text on cells ("talp-hc" and
// "talp-ht", which the dark theme turns light) after it. A label too wide for its cell at the class's
// 13 pixels (three genes write six letters into a cell of 40 pixels) is set in the monospace of
// "talp-ht" at the largest whole size from the square's own down to 9 that fits, and shortened with
// "…" only when even 9 does not.
std::string cell_label_text(std::string_view text, double f, const std::string& font, double x, double y) {
    constexpr double class_size = 13, least = 9;
    if (tal::figure_text_width(text, class_size) <= cell_room(f))
        return fmt::format(
            "<text class=\"talp-lt talp-hc\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
            fixed1(x), fixed1(y), font, figs::svg_escape(text));
    const double size = tal::fitting_font_size(text, cell_room(f), std::strtod(font.c_str(), nullptr), least,
                                               tal::FigureFace::mono);
    const std::string shown = tal::shorten_to_width(text, cell_room(f), size, tal::FigureFace::mono);
    return fmt::format(
        "<text class=\"talp-lt talp-ht\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{:.0f}px\">{}</text>",
        fixed1(x),
        fixed1(y), size, figs::svg_escape(shown));
}

}  // namespace

figs::Drawn punnett_grid_svg(const std::vector<Gamete>& rows, const std::vector<Gamete>& columns,
                             const std::vector<std::vector<std::string>>& cells, const PunnettCellClass& cell_class) {
    double n_rows = static_cast<double>(rows.size());
    double n_columns = static_cast<double>(columns.size());
    double f = std::min(380 / (std::max(n_rows, n_columns) + 1), 64.0);
    double x0 = (520 - (n_columns + 1) * f) / 2;
    // The font size is written without decimals: 0.28 f lies between 9 and 14 by construction.
    std::string font = fmt::format("{:.0f}", std::clamp(0.28 * f, 9.0, 14.0));
    std::string s;
    for (size_t i = 0; i < columns.size(); ++i)
        s += fmt::format("<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                         fixed1((static_cast<double>(i) + 1.5) * f + x0), fixed1(0.6 * f + 34),
                         figs::svg_escape(gamete_text(columns[i])));
    for (size_t r = 0; r < rows.size(); ++r) {
        double top = (static_cast<double>(r) + 1) * f + 34;
        s += fmt::format("<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                         fixed1(0.5 * f + x0), fixed1(top + 0.6 * f), figs::svg_escape(gamete_text(rows[r])));
        for (size_t c = 0; c < columns.size() && r < cells.size() && c < cells[r].size(); ++c) {
            const std::string& text = cells[r][c];
            double x = (static_cast<double>(c) + 1) * f + x0;
            std::string place = fmt::format("x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"", fixed1(x), fixed1(top),
                                            fixed1(f - 2), fixed1(f - 2));
            s += fmt::format("<rect class=\"{}\" {}/>", cell_class(text).value_or("talp-ka"), place);
            s += fmt::format("<rect class=\"talp-f\" {}/>", place);
            s += cell_label_text(text, f, font, x + 0.5 * f - 1, top + 0.58 * f);
        }
    }
    return {std::move(s), (n_rows + 1) * f + 44};
}

std::optional<std::string> asked_genotype_class(std::string_view asked, std::string_view cell) {
    if (cell == asked) return std::string("talp-b");
    return std::nullopt;
}

std::string phenotype_name(std::string_view genotype_text) {
    std::vector<char32_t> chars = figs::collect_chars(genotype_text);
    std::string out;
    for (size_t i = 0; i < chars.size(); i += 2) {
        size_t end = std::min(i + 2, chars.size());
        bool dominant = std::any_of(chars.begin() + static_cast<std::ptrdiff_t>(i),
                                    chars.begin() + static_cast<std::ptrdiff_t>(end), tal::text::is_uppercase);
        if (!out.empty()) out += ' ';
        if (dominant) {
            tal::text::append_utf8(out, ascii_upper(chars[i]));
            out += '_';
        } else {
            tal::text::append_utf8(out, ascii_lower(chars[i]));
            tal::text::append_utf8(out, ascii_lower(chars[i]));
        }
    }
    return out;
}

bool phenotype_class_order(const PhenotypeClass& a, const PhenotypeClass& b) {
    if (a.cells != b.cells) return a.cells > b.cells;
    return a.name < b.name;  // std::string compares its bytes as unsigned characters
}

std::string phenotype_cell_class(const std::vector<PhenotypeClass>& sorted, const PhenotypeClassTable& table,
                                 std::string_view cell) {
    std::string name = phenotype_name(cell);
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].name == name) return std::string(table[i % table.size()]);
    return std::string(table[0]);
}

std::vector<size_t> genotype_positions(const std::vector<std::string>& texts, std::string_view text) {
    std::vector<size_t> out;
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) out.push_back(i);
    return out;
}

std::vector<std::string> genotype_probability_labels(const std::vector<std::string>& genotypes,
                                                     const std::vector<double>& probabilities) {
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(genotypes.size(), probabilities.size()); ++i)
        out.push_back(genotypes[i] + " " + tal::format_significant(4, probabilities[i]));
    return out;
}

}  // namespace bio
