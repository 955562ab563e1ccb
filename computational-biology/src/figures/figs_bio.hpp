#pragma once
// figs_bio: figures shared by the tree and genetics figures: the distance matrix, the trees of
// neighbour joining and Faith's diversity, the genotype Punnett square and the pedigree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_builder.hpp"

namespace bio {

// A returned list shown as the matrix's last column, headed by its name.
struct ReturnedColumn {
    std::string name;
    std::vector<double> values;
};

Figure distance_matrix_figure(tal::FigureContext& context, std::string_view title,
                              const std::optional<ReturnedColumn>& returned, std::string_view caption_tail);
Figure genotype_punnett_figure(tal::FigureContext& context);
Figure faith_pd_tree_figure(tal::FigureContext& context);
Figure nj_tree_figure(tal::FigureContext& context);
Figure pedigree_figure(tal::FigureContext& context);

}  // namespace bio
