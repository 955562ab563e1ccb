#pragma once
// genetics: map functions, effective population sizes, coalescent times, the fixation index and
// drift (heterozygosity retained, Moran fixation).
//
// Each compute function takes the pack inputs in pack order and returns its result dict or a
// runtime error; a Value error is the user's message.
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

// log|e^x - 1| without overflow or cancellation; x must not be 0.
double log_abs_expm1(double x);

}  // namespace bio
