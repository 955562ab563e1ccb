#pragma once
// flux_lp: one linear programme in standard form solved exactly: maximise c.x subject to A x = b
// and x >= 0, over exact rationals with no tolerance anywhere. Two-phase simplex on a tableau with
// an artificial column per row and Bland's rule for both choices, so it cannot cycle. Procedure code
// on runtime values: every + - * / < <= counts against the thread's work limit.
#include "tal/py/value.hpp"

namespace bio {

// The optimal value of c.x, a Fraction. Value "no flux distribution satisfies the steady state and
// the bounds (infeasible)" or "the objective is unbounded"; any other runtime error passes unchanged.
tal::py::ValueResult solve_flux_lp(const tal::py::PyValue& A, const tal::py::PyValue& b, const tal::py::PyValue& c);

// Fraction(repr(float(x))): the exact rational of a number's shortest decimal text (0.1 is 1/10).
tal::py::ValueResult exact_fraction(const tal::py::PyValue& x);
// exact_fraction as a Function value; with no argument it converts None.
tal::py::PyValue exact_fraction_function();

}  // namespace bio
