#pragma once
// line_fit: the rate-data reader of the kinetics fits and the ordinary least-squares line that
// the linearised fits and the species-area fit share.
#include "tal/py/value.hpp"

namespace bio {

// The rate data as two new lists of floats, S then v, in input order.
struct RateData {
    tal::py::PyValue S, v;
};

// S and v lists of equal length with at least `least` points, every item a positive finite number.
tal::PyResult<RateData> check_rate_data(const tal::py::PyValue& S, const tal::py::PyValue& v, int64_t least);

// The least-squares line of y on x, unrounded.
struct Line {
    tal::py::PyValue slope, intercept, r2;
};

// x and y lists of numbers of equal length. Value "the x values must not all be equal" unless the
// spread of x is above 0; r2 is 1.0 when every y is the same.
tal::PyResult<Line> fit_line(const tal::py::ValueVector& x, const tal::py::ValueVector& y);

}  // namespace bio
