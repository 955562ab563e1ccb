// Builders that are declared but not drawn yet: each gives no figure until its own source lands,
// when its line here goes. The figure entry already calls them in their place.
#include "figures/figs_bio.hpp"
#include "figures/figures_pop.hpp"
#include "figures/figures_seq.hpp"
#include "figures/figures_trees.hpp"

namespace bio {

// Gives an empty Figure from each builder, whatever the context holds. The parameters are unnamed
// because none is read, so a call here spends no run of the model and cannot fail. A caller has to
// take the empty result as "no figure", just as it does when a drawn builder lacks an input. Each
// signature has to stay exactly as its header declares it: with other parameters it would be a
// separate overload, and calls to the declared one would find no definition at link time.
Figure distance_matrix_figure(tal::FigureContext&, std::string_view, const std::optional<ReturnedColumn>&,
                              std::string_view) {
    return std::nullopt;
}
Figure upgma_tree_figure(tal::FigureContext&) { return std::nullopt; }
Figure faith_pd_pairs_figure(tal::FigureContext&) { return std::nullopt; }
Figure fitch_parsimony_figure(tal::FigureContext&) { return std::nullopt; }
Figure nj_matrices_figure(tal::FigureContext&) { return std::nullopt; }
Figure robinson_foulds_figure(tal::FigureContext&) { return std::nullopt; }
Figure coalescent_genealogy_figure(tal::FigureContext&) { return std::nullopt; }
Figure genotype_punnett_figure(tal::FigureContext&) { return std::nullopt; }
Figure faith_pd_tree_figure(tal::FigureContext&) { return std::nullopt; }
Figure nj_tree_figure(tal::FigureContext&) { return std::nullopt; }
Figure pedigree_figure(tal::FigureContext&) { return std::nullopt; }
Figure offspring_genotypes_figure(tal::FigureContext&) { return std::nullopt; }
Figure phenotype_punnett_figure(tal::FigureContext&) { return std::nullopt; }
Figure haplotype_table_figure(tal::FigureContext&) { return std::nullopt; }
Figure inbreeding_kinds_figure(tal::FigureContext&) { return std::nullopt; }
Figure fluctuating_ne_figure(tal::FigureContext&) { return std::nullopt; }
Figure nucleotide_diversity_figure(tal::FigureContext&) { return std::nullopt; }
Figure watterson_theta_figure(tal::FigureContext&) { return std::nullopt; }
Figure tajima_d_bars_figure(tal::FigureContext&) { return std::nullopt; }
Figure tajima_d_sample_figure(tal::FigureContext&) { return std::nullopt; }

}  // namespace bio
