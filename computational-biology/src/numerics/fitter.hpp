#pragma once
// fitter: the three parameters of a nonlinear model that minimise the sum of squared differences
// to observations: a Levenberg-Marquardt phase (Marquardt's scaling of the diagonal), then a short
// undamped Gauss-Newton polish from wherever the first phase stopped. Procedure code on runtime
// values: every step is a runtime operation in the written order, so a fit is bit-for-bit
// repeatable and counts against the thread's work limit.
//
// model(p) gives (values, jacobian): one value per observation, and per observation a row whose
// items 0, 1, 2 are the derivatives of the value by parameters 0, 1, 2. feasible(p) is tested for
// truth. The lists passed in are never changed.
#include "tal/py/value.hpp"

namespace bio {

tal::py::ValueResult fit_least_squares(const tal::py::PyValue& model, const tal::py::PyValue& p,
                                       const tal::py::PyValue& y, const tal::py::PyValue& feasible);
tal::py::ValueResult polish_fit(const tal::py::PyValue& model, const tal::py::PyValue& p, const tal::py::PyValue& y,
                                const tal::py::PyValue& feasible);
// x with M x = g for a 3x3 M, by elimination with partial pivoting on a copy; Value "singular
// normal equations" when a pivot's magnitude is below 1e-300.
tal::py::ValueResult solve_normal_equations(const tal::py::PyValue& M, const tal::py::PyValue& g);

}  // namespace bio
