#pragma once
// ecology: diversity, dominance and richness indices, richness estimators, rarefaction, sample
// coverage, the species-area fit, beta diversity and two mark-recapture population estimates.
//
// Each compute function takes the pack inputs in pack order (and, where the dispatcher passes one,
// an option it ignores) and returns its result dict or a runtime error; a Value error is the
// user's message.
#include "tal/py/value.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

// The positive whole counts of a sample as ints, in input order, zeros dropped.
ValueResult check_counts(const PyValue& counts, const PyValue& name);

ValueResult compute_bio_ace(PyValue counts, PyValue rare_threshold, PyValue option);
ValueResult compute_bio_shannon_diversity(PyValue counts, PyValue base, PyValue option);
ValueResult compute_bio_simpson_diversity(PyValue counts, PyValue estimator, PyValue option);
ValueResult compute_bio_brillouin_diversity(PyValue counts, PyValue option);
ValueResult compute_bio_dominance_indices(PyValue counts, PyValue option);
ValueResult compute_bio_richness_indices(PyValue counts, PyValue option);
ValueResult compute_bio_goods_coverage(PyValue counts);
ValueResult compute_bio_chao1(PyValue counts, PyValue form, PyValue option);
ValueResult compute_bio_rarefaction(PyValue counts, PyValue n, PyValue option);
ValueResult compute_bio_species_area(PyValue A, PyValue S, PyValue option);
ValueResult compute_bio_beta_diversity(PyValue x, PyValue y, PyValue option);
ValueResult compute_bio_petersen_estimate(PyValue M, PyValue C, PyValue R, PyValue option);
ValueResult compute_bio_schumacher_eschmeyer(PyValue C, PyValue R, PyValue M, PyValue option);

}  // namespace bio
