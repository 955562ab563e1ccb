#pragma once
// kit_punnett: the Punnett-square machinery of the cross figures. It reads genotypes with
// the procedures' reader, for at most three genes, crosses two parents gamete by gamete and draws
// the grid.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/kit_chart.hpp"

namespace bio {

// The two alleles of one gene, in the order written.
struct AllelePair {
    char32_t first = 0;
    char32_t second = 0;
    bool operator==(const AllelePair&) const = default;
};
using FigureGenotype = std::vector<AllelePair>;  // one to three genes
using Gamete = std::vector<char32_t>;            // one allele per gene

struct PunnettGrid {
    std::vector<Gamete> rows;                     // the gametes of parent 1
    std::vector<Gamete> columns;                  // the gametes of parent 2
    std::vector<std::vector<std::string>> cells;  // per row, one genotype text per column
};

// The genotype as the crosses read it (read_genotype_pairs), pairs as written, for one to three
// genes; nothing for a text they refuse.
std::optional<FigureGenotype> read_figure_genotype(std::string_view text);
// 2^k gametes, the last gene varying fastest; gametes that are alike stay separate.
std::vector<Gamete> gametes_of(const FigureGenotype& genotype);
// Nothing when the parents differ in their number of genes or in a gene's letter.
std::optional<PunnettGrid> punnett_grid(const FigureGenotype& parent1, const FigureGenotype& parent2);
// Each pair with its upper-case allele first (aA is written Aa), pairs concatenated.
std::string genotype_text(std::span<const AllelePair> pairs);
size_t count_matching_cells(const std::vector<std::vector<std::string>>& cells, std::string_view text);

// The class of a cell's rectangle from its text; nothing leaves the neutral "talp-ka".
using PunnettCellClass = std::function<std::optional<std::string>(std::string_view cell)>;
// The grid below y 34 with a header row and column; the result's y is the height it takes.
figs::Drawn punnett_grid_svg(const std::vector<Gamete>& rows, const std::vector<Gamete>& columns,
                             const std::vector<std::vector<std::string>>& cells, const PunnettCellClass& cell_class);
// The shading of genotype_punnett_figure: "talp-b" for the asked genotype's cells.
std::optional<std::string> asked_genotype_class(std::string_view asked, std::string_view cell);

// Complete dominance, gene by gene: A_ for a gene with an upper-case allele, aa otherwise; genes
// joined by a blank (AaBb is "A_ B_", aabb "aa bb").
std::string phenotype_name(std::string_view genotype_text);
struct PhenotypeClass {
    std::string name;
    size_t cells = 0;
};
// Larger cell counts first, equal counts by name, byte by byte; callers sort stably.
bool phenotype_class_order(const PhenotypeClass& a, const PhenotypeClass& b);
using PhenotypeClassTable = std::array<std::string_view, 8>;
// The table entry at the class's place in the sorted list, modulo 8; entry 0 for an unknown class.
std::string phenotype_cell_class(const std::vector<PhenotypeClass>& sorted, const PhenotypeClassTable& table,
                                 std::string_view cell);

// The places (from 0, ascending) where the list holds the text.
std::vector<size_t> genotype_positions(const std::vector<std::string>& texts, std::string_view text);
// "{genotype} {probability}" with 4 significant digits, as many as the shorter list.
std::vector<std::string> genotype_probability_labels(const std::vector<std::string>& genotypes,
                                                     const std::vector<double>& probabilities);

}  // namespace bio
