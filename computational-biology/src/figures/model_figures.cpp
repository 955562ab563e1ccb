// The figure entry: by the capability key alone, zero, one or two builders, run in a fixed order.
#include "figures/model_figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "figures/genetics_tree_figures.hpp"
#include "figures/kit_chart.hpp"
#include "figures/alignment_figures.hpp"
#include "figures/kinetics_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/sequence_figures.hpp"
#include "figures/phylogeny_figures.hpp"
#include "framework/figure_input.hpp"

namespace bio {

namespace {

using Builder = Figure (*)(tal::FigureContext&);

// One row of the lookup table. Leaving out second gives a null pointer, which model_figures skips
// and figure_key_table counts as a single builder.
struct FigureKey {
    std::string_view key;
    Builder first;
    Builder second = nullptr;
};

// The window length follows the number of letters, so the profile of a short sequence still has
// a few windows and a long one is not smoothed away.
Figure window_profile(tal::FigureContext& context, WindowPlotSetup setup, size_t (*window)(size_t n)) {
    // The sequence is read here only for its number of letters, counted as code points and not as
    // bytes, from which the window is chosen.
    std::optional<std::vector<char32_t>> letters = read_text_input(context, "seq", 100000);
    if (!letters) return std::nullopt;
    // The callers pass 0 as a placeholder in their setup, so this must be filled in before the
    // setup is handed on. The setup is a by-value copy, which makes changing it harmless to the
    // caller.
    setup.window = window(letters->size());
    return window_plot_figure(context, setup);
}

// The profile of the GC fraction, with a window that grows with the sequence up to a fixed limit.
Figure gc_window_figure(tal::FigureContext& context) {
    return window_profile(context,
                          {"gc_fraction", 0, "GC fraction in a sliding window along a sequence", "GC fraction",
                           std::nullopt, "GC fraction"},
                          [](size_t n) {
                              // A third of the sequence, but at least 3 and at most 100 letters,
                              // and never longer than the sequence itself. So 900 letters give
                              // 100, 60 give 20, 6 give 3 (a third would be 2) and 2 give 2.
                              return std::min<size_t>({100, n, std::max<size_t>(3, n / 3)});
                          });
}

// The window is 9 letters from a length of 30 on, and below that 3, or the whole sequence if it is
// shorter still: 29 letters give 3 and 2 give 2. The reference line at 0 parts the hydrophobic
// stretches, above it, from the hydrophilic ones.
Figure gravy_window_figure(tal::FigureContext& context) {
    return window_profile(context,
                          {"gravy", 0, "Hydropathy plot: GRAVY along a protein", "GRAVY (hydropathy)",
                           ReferenceLine{0, "0"}, "Mean hydropathy (GRAVY)"},
                          [](size_t n) { return n >= 30 ? size_t{9} : std::min<size_t>(n, 3); });
}

// The window is 20 letters from a length of 30 on. A shorter protein uses half its length, raised
// to at least 3 and then cut to the length itself: 29 letters give 14, 5 give 3 and 2 give 2. The
// reference line at 40 marks the limit above which a protein is labelled unstable.
Figure instability_window_figure(tal::FigureContext& context) {
    return window_profile(
        context,
        {"index", 0, "Instability index along a protein", "instability index", ReferenceLine{40, "40: unstable above"},
         "Instability index"},
        [](size_t n) { return n >= 30 ? size_t{20} : std::min<size_t>(n, std::max<size_t>(3, n / 2)); });
}

// The tables of the alignment capabilities: one builder over a row of this table each.
struct DpTable {
    // Passed to dp_table_figure with the two texts. Rows may share a mode: the three local
    // alignments all use Local and differ in their heads, and in the title only where the mode
    // does.
    DpTableMode mode;
    std::string_view title;
    std::string_view head;
};

// Titles used by more than one row are kept once, so that capabilities drawing the same kind of
// table stay worded alike.
constexpr std::string_view global_prefixes = "Global alignment score of every pair of prefixes";
constexpr std::string_view local_prefixes = "Local alignment: best score within growing prefixes";

// Each row is a named constant at namespace scope and not an element of an array, because dp_table
// takes it as a template argument by reference, which needs an object with static storage.
constexpr DpTable edit_distance{DpTableMode::EditDistance, "Edit distance table with one cheapest series of edits",
                                "Edit distance (unit costs)"};
constexpr DpTable global_linear{DpTableMode::GlobalLinear, "Global alignment table with an optimal path",
                                "Needleman-Wunsch global alignment score"};
constexpr DpTable global_affine{DpTableMode::GlobalPrefixes, global_prefixes,
                                "Global alignment score with affine gaps"};
constexpr DpTable global_blosum{DpTableMode::GlobalPrefixes, global_prefixes,
                                "Global protein alignment score (BLOSUM62, affine gaps)"};
constexpr DpTable semiglobal{DpTableMode::Semiglobal, "Semi-global alignment score of every pair of prefixes",
                             "Semi-global (end-gap-free) alignment score"};
constexpr DpTable local_linear{DpTableMode::Local, local_prefixes, "Local alignment score (linear gaps)"};
constexpr DpTable local_affine{DpTableMode::Local, local_prefixes, "Local alignment score with affine gaps"};
constexpr DpTable local_blosum{DpTableMode::Local, local_prefixes,
                               "Local protein alignment score (BLOSUM62, affine gaps)"};

template <const DpTable& table>
Figure dp_table(tal::FigureContext& context) {
    // A Builder is a plain function pointer that receives only the context, so the row cannot be
    // passed at run time. Making it a template parameter gives each capability a function of its
    // own with the row fixed inside. A new table therefore needs a new constant and an entry in
    // figure_keys that names dp_table with it.
    return dp_table_figure(context, table.mode, table.title, table.head);
}

// Shows the input matrix together with the height the model returned. The height is checked before
// the matrix is drawn, so an answer without a finite root_height gives no matrix figure, whatever
// the input holds.
Figure upgma_matrix_figure(tal::FigureContext& context) {
    std::optional<double> height = tal::outcome_number(context.answer, "root_height");
    if (!height || !std::isfinite(*height)) return std::nullopt;
    return distance_matrix_figure(context, "UPGMA tree heights: the matrix", std::nullopt,
                                  "Returned: root_height = " + figs::format_number(6, *height));
}

// Sorted by key; the lookup compares lengths before bytes.
constexpr FigureKey figure_keys[] = {
    {"bio_ace", ace_figure},
    {"bio_amino_acid_composition", composition_figure},
    {"bio_aromaticity", aromatic_peptide_figure, aromatic_sequence_figure},
    {"bio_beta_diversity", beta_diversity_figure},
    {"bio_chao1", chao1_figure},
    {"bio_chemostat_steady_state", chemostat_figure},
    {"bio_coalescent_times", coalescent_genealogy_figure},
    {"bio_competitive_inhibition_fit", competitive_inhibition_figure, inhibition_reciprocal_figure},
    {"bio_cross_genotype_probability", offspring_genotypes_figure, genotype_punnett_figure},
    {"bio_cross_phenotype_ratio", phenotype_punnett_figure},
    {"bio_drift_heterozygosity", drift_heterozygosity_figure},
    {"bio_eadie_hofstee", eadie_hofstee_figure},
    {"bio_edit_distance", dp_table<edit_distance>},
    {"bio_faith_pd", faith_pd_pairs_figure, faith_pd_tree_figure},
    {"bio_fitch_parsimony", fitch_parsimony_figure},
    {"bio_flux_balance_analysis", flux_balance_figure},
    {"bio_fst", fst_figure},
    {"bio_gc_content", gc_window_figure, gc_strip_figure},
    {"bio_global_alignment_affine", dp_table<global_affine>},
    {"bio_global_alignment_score", dp_table<global_linear>},
    {"bio_gravy", gravy_window_figure},
    {"bio_hamming_distance", hamming_figure},
    {"bio_hanes_woolf", hanes_woolf_figure},
    {"bio_haploid_selection", haploid_selection_figure},
    {"bio_hardy_weinberg_exact_test", hw_exact_test_figure},
    {"bio_hardy_weinberg_test", hardy_weinberg_bars_figure, de_finetti_figure},
    {"bio_heterozygote_advantage", heterozygote_advantage_figure},
    {"bio_hill_fit", hill_fit_figure},
    {"bio_hill_plot", hill_plot_figure},
    {"bio_instability_index", instability_window_figure},
    {"bio_isoelectric_point", isoelectric_point_figure},
    {"bio_kmer_counts", kmer_strip_figure},
    {"bio_leslie_projection", leslie_projection_figure, leslie_convergence_figure},
    {"bio_lineweaver_burk", lineweaver_burk_figure},
    {"bio_linkage_disequilibrium", haplotype_table_figure},
    {"bio_local_alignment_affine", dp_table<local_affine>},
    {"bio_local_alignment_score", dp_table<local_linear>},
    {"bio_longest_orf", orf_figure},
    {"bio_michaelis_menten_fit", michaelis_menten_fit_figure, direct_linear_plot_figure},
    {"bio_michaelis_menten_progress", progress_curve_figure, progress_curves_range_figure},
    {"bio_ne_fluctuating_size", fluctuating_ne_figure},
    {"bio_ne_sex_ratio", ne_sex_ratio_figure},
    {"bio_neighbor_joining", nj_matrices_figure, nj_tree_figure},
    {"bio_nucleotide_diversity", nucleotide_diversity_figure},
    {"bio_pedigree_inbreeding", inbreeding_kinds_figure, pedigree_figure},
    {"bio_protein_extinction", extinction_figure},
    {"bio_protein_global_blosum62", dp_table<global_blosum>},
    {"bio_protein_local_blosum62", dp_table<local_blosum>},
    {"bio_protein_mass", protein_mass_figure},
    {"bio_recessive_lethal", recessive_lethal_figure},
    {"bio_restriction_sites", restriction_map_figure, restriction_gel_figure},
    {"bio_reverse_complement", duplex_figure},
    {"bio_robinson_foulds", robinson_foulds_figure},
    {"bio_schumacher_eschmeyer", schumacher_eschmeyer_figure},
    {"bio_secondary_structure_fraction", secondary_structure_figure},
    {"bio_semiglobal_alignment_score", dp_table<semiglobal>},
    {"bio_species_area", species_area_figure},
    {"bio_tajima_d", tajima_d_bars_figure, tajima_d_sample_figure},
    {"bio_transcription", transcription_figure},
    {"bio_translation", codon_figure},
    {"bio_upgma", upgma_matrix_figure, upgma_tree_figure},
    {"bio_watterson_theta", watterson_theta_figure},
};

}  // namespace

// The list is built from figure_keys on the first call, which C++ guarantees to happen once even
// with several threads, and is not changed afterwards. The span therefore stays valid for the rest
// of the program. The order is that of figure_keys, so the promise of key order in the header
// rests on keeping that table sorted.
std::span<const FigureKeyInfo> figure_key_table() {
    static const std::vector<FigureKeyInfo> table = [] {
        std::vector<FigureKeyInfo> out;
        // The count is the number of builders that are run, not of figures that result:
        // bio_gc_content reports 2 and bio_ace 1, yet a builder may still return nothing.
        for (const FigureKey& entry : figure_keys) out.push_back({entry.key, entry.second ? 2u : 1u});
        return out;
    }();
    return table;
}

// Finds the row for the context's key and runs its builders on the same context. The result holds
// zero to two records, and an empty list can mean either a key without figures or builders that
// had nothing to draw.
std::vector<tal::FigureRecord> model_figures(tal::FigureContext& context) {
    std::vector<tal::FigureRecord> records;
    std::string_view key = context.key;
    const FigureKey* found = nullptr;
    for (const FigureKey& entry : figure_keys)
        if (entry.key.size() == key.size() && entry.key == key) {
            // The scan is linear and stops at the first match, so it does not depend on the table
            // being sorted; a second row with the same key would never be reached.
            found = &entry;
            break;
        }
    // Leaving here, before any builder is called, is what keeps an unknown key from reading
    // inputs.
    if (found == nullptr) return records;
    // The order is that of the row, so first always comes before second in the result.
    for (Builder builder : {found->first, found->second}) {
        if (builder == nullptr) continue;
        // A builder that returns nothing drops only its own figure; the other one still runs and
        // its record is kept.
        if (Figure figure = builder(context)) records.push_back(std::move(*figure));
    }
    return records;
}

}  // namespace bio
