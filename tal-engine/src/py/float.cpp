// Float rules of the operators: the power with its special cases, and Python's divmod.
#include "tal/py/messages.hpp"
#include "tal/py/ops.hpp"

#include <cmath>

namespace tal::py {

ValueResult float_pow(double x, double y) {
    // Anything to the power zero is 1, NaN included.
    if (y == 0.0) return make_float(1.0);
    if (std::isnan(x)) return make_float(x);
    if (std::isnan(y)) return make_float(x == 1.0 ? 1.0 : y);
    // Zero to a finite negative power has no value; 0 ** -inf goes on to pow (inf).
    if (x == 0.0 && y < 0.0 && std::isfinite(y)) return zero_division();
    // A negative base with a fractional exponent has a complex result.
    if (x < 0.0 && std::isfinite(y) && std::trunc(y) != y) return complex_pow({x, 0.0}, {y, 0.0});
    double r = std::pow(x, y);
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) return overflow_error();
    return make_float(r);
}

PyResult<std::pair<double, double>> float_divmod(double x, double y) {
    if (y == 0.0) return zero_division();
    double mod = std::fmod(x, y);
    double div = (x - mod) / y;
    if (mod != 0.0) {
        // The remainder takes the sign of the divisor.
        if ((y < 0.0) != (mod < 0.0)) {
            mod += y;
            div -= 1.0;
        }
    } else {
        // A zero remainder keeps the divisor's sign too, so 0.0 % -3.0 is -0.0.
        mod = std::copysign(0.0, y);
    }
    double q;
    if (div != 0.0) {
        q = std::floor(div);
        if (div - q > 0.5) q += 1.0;
    } else {
        q = std::copysign(0.0, x / y);
    }
    return std::pair{q, mod};
}

}  // namespace tal::py
