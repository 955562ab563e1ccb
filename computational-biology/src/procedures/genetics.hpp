#pragma once
// genetics: map functions, effective population sizes, coalescent times, the fixation index, drift
// (heterozygosity retained, Moran fixation), selection recurrences, mutation-selection balance,
// linkage disequilibrium, the Hardy-Weinberg chi-square and exact tests, the diversity of aligned DNA
// sequences (Watterson's theta, nucleotide diversity, Tajima's D), pedigree inbreeding and
// Mendelian crosses.
//
// Each compute function takes the pack inputs in pack order (and, where the dispatcher passes one,
// an option it ignores) and returns its result dict or a
// runtime error; a Value error is the user's message.
#include <string_view>
#include <vector>

#include "tal/figures/kit.hpp"
#include "tal/py/value.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

ValueResult compute_bio_map_distance(PyValue r, PyValue map);
ValueResult compute_bio_recombination_fraction(PyValue d_cM, PyValue map);
ValueResult compute_bio_ne_sex_ratio(PyValue N_m, PyValue N_f);
ValueResult compute_bio_ne_fluctuating_size(PyValue sizes);
ValueResult compute_bio_coalescent_times(PyValue n, PyValue Ne);
ValueResult compute_bio_fst(PyValue p);
ValueResult compute_bio_drift_heterozygosity(PyValue N, PyValue i, PyValue t);
ValueResult compute_bio_moran_fixation(PyValue N, PyValue i, PyValue r);
ValueResult compute_bio_haploid_selection(PyValue p0, PyValue s, PyValue t);
ValueResult compute_bio_recessive_lethal(PyValue q0, PyValue t);
ValueResult compute_bio_heterozygote_advantage(PyValue w_AA, PyValue w_Aa, PyValue w_aa);
ValueResult compute_bio_mutation_selection_balance(PyValue mu, PyValue s, PyValue h);
ValueResult compute_bio_linkage_disequilibrium(PyValue n_AB, PyValue n_Ab, PyValue n_aB, PyValue n_ab);
ValueResult compute_bio_hardy_weinberg_test(PyValue n_AA, PyValue n_Aa, PyValue n_aa);
ValueResult compute_bio_hardy_weinberg_exact_test(PyValue n_AA, PyValue n_Aa, PyValue n_aa);
ValueResult compute_bio_watterson_theta(PyValue seqs, PyValue option);
ValueResult compute_bio_nucleotide_diversity(PyValue seqs);
ValueResult compute_bio_tajima_d(PyValue seqs, PyValue option);
ValueResult compute_bio_pedigree_inbreeding(PyValue pedigree, PyValue individual);
ValueResult compute_bio_cross_phenotype_ratio(PyValue parent1, PyValue parent2, PyValue option);
ValueResult compute_bio_cross_genotype_probability(PyValue parent1, PyValue parent2, PyValue offspring);

// A genotype input's letter pairs as written (the crosses order each pair themselves), or the
// Value error naming the input: letter pairs, one pair per locus (tal::read_letter_pairs), each
// locus its own letter, at most 6 loci. The cross figures read their genotypes with it too.
tal::PyResult<std::vector<tal::LetterPair>> read_genotype_pairs(std::string_view text, std::string_view name);

// log|e^x - 1| without overflow or cancellation; x must not be 0.
double log_abs_expm1(double x);

}  // namespace bio
