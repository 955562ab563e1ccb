// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/genetics.hpp"

namespace bio {

// Each row pairs a key with one compute function and names the inputs in the order of that
// function's parameters. The parameters are all PyValue, so the compiler would accept two swapped
// names, such as w_AA and w_aa, and the fitnesses would reach the wrong genotypes. The Watterson,
// Tajima and phenotype-ratio functions take one trailing option more than their rows name.
std::span<const DispatchRow> genetics_rows() {
    // The table is built on the first call and then kept for the rest of the program, because the
    // returned span merely points into it. A plain local vector would be destroyed on return and
    // leave the caller with a dangling view.
    static const std::vector<DispatchRow> rows = {
        {"bio_map_distance", unpack_arguments<&compute_bio_map_distance>, {"r", "map"}},
        {"bio_recombination_fraction", unpack_arguments<&compute_bio_recombination_fraction>, {"d_cM", "map"}},
        {"bio_ne_sex_ratio", unpack_arguments<&compute_bio_ne_sex_ratio>, {"N_m", "N_f"}},
        {"bio_ne_fluctuating_size", unpack_arguments<&compute_bio_ne_fluctuating_size>, {"sizes"}},
        {"bio_coalescent_times", unpack_arguments<&compute_bio_coalescent_times>, {"n", "Ne"}},
        {"bio_fst", unpack_arguments<&compute_bio_fst>, {"p"}},
        {"bio_drift_heterozygosity", unpack_arguments<&compute_bio_drift_heterozygosity>, {"N", "i", "t"}},
        {"bio_moran_fixation", unpack_arguments<&compute_bio_moran_fixation>, {"N", "i", "r"}},
        {"bio_haploid_selection", unpack_arguments<&compute_bio_haploid_selection>, {"p0", "s", "t"}},
        {"bio_recessive_lethal", unpack_arguments<&compute_bio_recessive_lethal>, {"q0", "t"}},
        {"bio_heterozygote_advantage", unpack_arguments<&compute_bio_heterozygote_advantage>, {"w_AA", "w_Aa", "w_aa"}},
        {"bio_mutation_selection_balance", unpack_arguments<&compute_bio_mutation_selection_balance>, {"mu", "s", "h"}},
        {"bio_linkage_disequilibrium",
         unpack_arguments<&compute_bio_linkage_disequilibrium>,
         {"n_AB", "n_Ab", "n_aB", "n_ab"}},
        {"bio_hardy_weinberg_test", unpack_arguments<&compute_bio_hardy_weinberg_test>, {"n_AA", "n_Aa", "n_aa"}},
        {"bio_hardy_weinberg_exact_test",
         unpack_arguments<&compute_bio_hardy_weinberg_exact_test>,
         {"n_AA", "n_Aa", "n_aa"}},
        {"bio_watterson_theta", unpack_arguments<&compute_bio_watterson_theta>, {"seqs"}},
        {"bio_nucleotide_diversity", unpack_arguments<&compute_bio_nucleotide_diversity>, {"seqs"}},
        {"bio_tajima_d", unpack_arguments<&compute_bio_tajima_d>, {"seqs"}},
        {"bio_cross_phenotype_ratio", unpack_arguments<&compute_bio_cross_phenotype_ratio>, {"parent1", "parent2"}},
        {"bio_cross_genotype_probability",
         unpack_arguments<&compute_bio_cross_genotype_probability>,
         {"parent1", "parent2", "offspring"}},
        {"bio_pedigree_inbreeding", unpack_arguments<&compute_bio_pedigree_inbreeding>, {"pedigree", "individual"}},
    };
    // The conversion to a span copies nothing, so repeated calls see the same rows at the same
    // addresses.
    return rows;
}

}  // namespace bio
