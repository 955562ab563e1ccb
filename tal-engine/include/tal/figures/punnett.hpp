#pragma once
// figures/punnett: how the answer of a genetic cross depends on the genotypes entered as letter
// pairs (AaBb). Bars give the answer for each genotype of each gene of the last genotype input; a
// 3 by 3 grid gives it for every pairing of the first gene of the first two genotype inputs.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/figures/builder.hpp"

namespace tal {

struct Genotype {
    std::string name;
    std::string text;                          // trimmed
    std::vector<std::pair<char, char>> pairs;  // one per gene, 1 to 8
};

// The request's text inputs that read as genotypes, in request order.
std::vector<Genotype> genotype_inputs(const InputList& inputs, const std::vector<InputSpec>& specs);

// The first letter of each pair in lower case: AaBb and aAbB give "ab".
std::string locus_letters(const std::vector<std::pair<char, char>>& pairs);
// Dominant homozygote, heterozygote, recessive homozygote: Aa gives AA, Aa, aa; aA gives AA, aA, aa.
std::vector<std::string> locus_genotypes(char x, char y);
// The pairs as written with gene i's pair replaced by the text.
std::string genotype_with_locus(const std::vector<std::pair<char, char>>& pairs, size_t i, std::string_view text);

// The bar figure, then the grid figure, each only when drawn.
std::vector<DrawnFigure> punnett_figure(const EngineFigureContext& context, FigureBudget& budget);

}  // namespace tal
