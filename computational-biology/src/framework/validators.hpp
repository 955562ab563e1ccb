#pragma once
// validators: the input checks and output rounding that every procedure shares, written against
// the value runtime like the procedures themselves. A failed check is a Value error whose text is
// the input's name followed by a fixed phrase; errors of the operations they call pass unchanged.
#include "tal/py/value.hpp"

namespace bio {

// None, or the Value error str(message) when cond is false.
tal::py::ValueResult require(const tal::py::PyValue& cond, const tal::py::PyValue& message);
// The int equal to x when x is a finite whole number (not a bool) of at least minimum.
tal::py::ValueResult check_whole(const tal::py::PyValue& name, const tal::py::PyValue& x,
                                 const tal::py::PyValue& minimum);
// Every element of values is a finite number that is not a bool.
tal::py::ValueResult check_finite(const tal::py::PyValue& name, const tal::py::PyValue& values);
// Every element of values is a finite number above 0.
tal::py::ValueResult check_positive(const tal::py::PyValue& name, const tal::py::PyValue& values);
// x is a finite number within [0, 1], either end open on request.
tal::py::ValueResult check_fraction(const tal::py::PyValue& name, const tal::py::PyValue& x,
                                    const tal::py::PyValue& open_low, const tal::py::PyValue& open_high);

// Appends to a list the procedure is still building.
void push_value(tal::py::ValueVector& list, tal::py::PyValue value);

// A new dict with every value of a result dict tidied.
tal::py::ValueResult tidy_outputs(const tal::py::PyValue& result);
// Floats to 12 significant digits, containers element by element; other values unchanged.
tal::py::ValueResult tidy_value(const tal::py::PyValue& v);

}  // namespace bio
