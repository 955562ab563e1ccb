/*
 * Narrows an interval around a sign change of a callable until it hits an exact zero, runs out of
 * halvings or cannot split further. Both ends are evaluated first, and an end that is a zero is
 * returned before the signs are compared.
 */
#include "numerics/root.hpp"

#include "framework/validators.hpp"
#include "framework/messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/ops.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

namespace {

ValueResult call1(const PyValue& f, const PyValue& x) {
    PyValue args[] = {x};
    return tal::py::call_value(f, args);
}

// f(x) > 0, as 0 < f(x).
tal::PyResult<bool> positive(const PyValue& fx) { return tal::py::less_than(tal::py::make_int(0), fx); }

ValueResult midpoint(const PyValue& lo, const PyValue& hi) {
    PyValue sum = TRY(tal::py::add_values(lo, hi));
    return tal::py::mul_values(tal::py::make_float(0.5), sum);
}

}  // namespace

ValueResult bisect_root(const PyValue& f, const PyValue& lo_in, const PyValue& hi_in, const PyValue& n) {
    PyValue lo = lo_in;
    PyValue hi = hi_in;
    const PyValue zero = tal::py::make_int(0);
    PyValue flo = TRY(call1(f, lo));
    PyValue fhi = TRY(call1(f, hi));
    if (tal::py::values_equal(flo, zero)) return lo;
    if (tal::py::values_equal(fhi, zero)) return hi;
    bool lo_positive = TRY(positive(flo));
    bool hi_positive = TRY(positive(fhi));
    TRY(require(tal::py::make_bool(lo_positive != hi_positive), tal::py::make_str(std::string(msg::no_root))));
    int64_t halvings = TRY(tal::py::to_i64(n));
    for (int64_t k = 0; k < halvings; ++k) {
        PyValue mid = TRY(midpoint(lo, hi));
        // Neighbouring floats have no float between them, so their midpoint rounds to one of them
        // and further halving would change nothing.
        if (tal::py::values_equal(mid, lo) || tal::py::values_equal(mid, hi)) break;
        PyValue fm = TRY(call1(f, mid));
        if (tal::py::values_equal(fm, zero)) return mid;
        bool mid_positive = TRY(positive(fm));
        bool low_positive = TRY(positive(flo));
        // The half whose ends differ in sign is kept. For x - 1 on [0, 4], mid 2 is positive, so
        // hi becomes 2; mid 1 is then the zero.
        if (mid_positive == low_positive) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
    return midpoint(lo, hi);
}

}  // namespace bio
