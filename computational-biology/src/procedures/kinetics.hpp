#pragma once
// kinetics: enzyme-kinetics fits (the linearised plots, the Michaelis-Menten and Hill fits) and the
// growth and population models of the same topic.
//
// Each compute function takes the pack inputs in pack order (and, where the dispatcher passes one,
// an option it ignores) and returns its result dict or a runtime error; a Value error is the
// user's message.
#include "tal/py/value.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

ValueResult compute_bio_eadie_hofstee(PyValue S, PyValue v);
ValueResult compute_bio_lineweaver_burk(PyValue S, PyValue v);
ValueResult compute_bio_hanes_woolf(PyValue S, PyValue v);
ValueResult compute_bio_hill_plot(PyValue S, PyValue Y);
ValueResult compute_bio_hill_fit(PyValue S, PyValue v, PyValue option);
ValueResult compute_bio_competitive_inhibition_fit(PyValue S, PyValue I, PyValue v, PyValue model);
ValueResult compute_bio_michaelis_menten_fit(PyValue S, PyValue v);
ValueResult compute_bio_michaelis_menten_time(PyValue S0, PyValue Vmax, PyValue Km, PyValue X, PyValue option);
ValueResult compute_bio_michaelis_menten_progress(PyValue S0, PyValue Vmax, PyValue Km, PyValue t, PyValue option);
ValueResult compute_bio_chemostat_steady_state(PyValue mu_max, PyValue Ks, PyValue Y, PyValue D, PyValue S0,
                                               PyValue option);
ValueResult compute_bio_leslie_projection(PyValue F, PyValue S, PyValue n0, PyValue t, PyValue option);
ValueResult compute_bio_leslie_growth_rate(PyValue F, PyValue S, PyValue option);
ValueResult compute_bio_flux_balance_analysis(PyValue S, PyValue lb, PyValue ub, PyValue c, PyValue box_only);

// The profile of the Michaelis-Menten fit at one trial Km: the tuple (A, B, G), where A/B is the
// best Vmax for that Km and G has the sign of the derivative of the fit's quality.
ValueResult profile_vmax(const PyValue& S, const PyValue& v, const PyValue& Km);
// None, or "S0/Vmax/Km must be a positive number" for the first that is not.
ValueResult check_michaelis_menten_parameters(const PyValue& S0, const PyValue& Vmax, const PyValue& Km);
// The Hill model over concentrations S for the fitter: p = [Vmax, K, n] gives (values, jacobian).
PyValue make_hill_model(const PyValue& S);
// A function value: 0 < Vmax, 0 < K and 0.05 < n < 20.
PyValue hill_parameters_ok();

// None, or the first rule that F (fecundities) and S (survivals) of a Leslie model break.
ValueResult check_leslie_inputs(const PyValue& F, const PyValue& S);

}  // namespace bio
