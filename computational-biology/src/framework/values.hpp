#pragma once
// values: the small makers and readers that procedure code writes around the runtime, in one
// place: runtime values from C++ numbers and texts, the procedure's own Value error, the items of a
// list the caller has tested, and the two sums and the exact quotient the procedures share.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tal/py/builtins_numeric.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/value.hpp"

namespace bio {

inline tal::py::PyValue int_value(int64_t i) { return tal::py::make_int(i); }
inline tal::py::PyValue float_value(double d) { return tal::py::make_float(d); }
inline tal::py::PyValue str_value(std::string_view s) { return tal::py::make_str(std::string(s)); }

// The Value error whose message the user reads.
inline tal::py::ValueResult fail(std::string_view message) {
    return tal::PyError{tal::ErrorKind::Value, std::string(message)};
}

// Whether a computed number left the float range: a float that is not finite. A result like that
// answered as solved would read as no number at all, so the procedures refuse it instead.
inline bool overflowed(const tal::py::PyValue& v) { return v.is(tal::py::Kind::Float) && !std::isfinite(v.as_float()); }

// The items of a value the caller has tested to be a list.
inline const tal::py::ValueVector& list_items(const tal::py::PyValue& v) { return v.as<tal::py::PyList>().items; }

// math.fsum of the items, as of a new list of them.
inline tal::py::ValueResult fsum_of(const tal::py::ValueVector& items) { return tal::py::math_fsum_items(items); }

// Fraction(numerator, denominator), exact.
inline tal::py::ValueResult fraction(const tal::py::PyValue& numerator, const tal::py::PyValue& denominator) {
    tal::py::PyValue args[] = {numerator, denominator};
    return tal::py::builtin_fraction(args);
}

}  // namespace bio
