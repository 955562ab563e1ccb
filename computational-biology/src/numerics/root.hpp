#pragma once
// root: a zero of a function of one variable inside an interval, by repeated halving. Every
// midpoint is 0.5 * (lo + hi) and every test is a runtime operation, so the work limit counts it.
#include "tal/py/value.hpp"

namespace bio {

// lo or hi when f is exactly 0 there, a midpoint where f is exactly 0, otherwise the midpoint of
// the last interval after at most n halvings. Value "no root in the interval" when the signs of
// f(lo) and f(hi) do not differ (only "> 0" is tested, so NaN counts as not positive).
tal::py::ValueResult bisect_root(const tal::py::PyValue& f, const tal::py::PyValue& lo, const tal::py::PyValue& hi,
                                 const tal::py::PyValue& n);

}  // namespace bio
