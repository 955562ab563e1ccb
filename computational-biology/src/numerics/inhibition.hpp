#pragma once
// inhibition: the rate laws the competitive-inhibition fit hands to the fitter, as model function
// values over shared lists of substrate (S) and inhibitor (I) concentrations, and their
// feasibility test. Parameters are (Vmax, Km, Ki).
#include "tal/py/value.hpp"

namespace bio {

// v = Vmax*S / (Km*(1 + I/Ki) + S)
tal::py::PyValue make_competitive_model(const tal::py::PyValue& S, const tal::py::PyValue& I);
// v = Vmax*S / ((Km + S)*(1 + I/Ki)): the inhibitor scales the whole rate.
tal::py::PyValue make_inhibition_variant_model(const tal::py::PyValue& S, const tal::py::PyValue& I);
// A Function value: 0 < p[0] and 0 < p[1] and 0 < p[2].
tal::py::PyValue params_positive();

}  // namespace bio
