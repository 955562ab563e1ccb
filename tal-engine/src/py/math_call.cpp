// math.<name>(x): exact cases first (integers and fractions rounded to integers, logarithms of
// integers beyond the double range), then the double path with pymath's domain checks.
#include "tal/py/math_call.hpp"

#include "py/pymath_integer.hpp"
#include "tal/pymath.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/objects.hpp"

#include <optional>

namespace tal::py {

namespace {

bool is_logarithm(pymath::MathFn fn) {
    return fn == pymath::MathFn::Log || fn == pymath::MathFn::Log2 || fn == pymath::MathFn::Log10;
}

}  // namespace

ValueResult math_call(std::string_view name, const PyValue& x) {
    std::optional<pymath::MathFn> fn = pymath::math_function_named(name);
    if (!fn) return pymath::unknown_math_function(name);
    std::optional<pymath::Rounding> rounding = pymath::rounding_of(*fn);

    // Exact cases. A Bool is not among them: floor(True) takes the double path to the Int 1.
    if (rounding && (x.is(Kind::Int) || x.is(Kind::BigInt))) return x;
    if (rounding && x.is(Kind::Fraction)) {
        const Rational& q = x.as<PyFraction>().value;
        return integer_value(pymath::round_fraction(*rounding, q.numerator(), q.denominator()));
    }
    if (is_logarithm(*fn) && x.is(Kind::BigInt)) {
        if (std::optional<PyResult<double>> r = pymath::bigint_log(*fn, x.as<PyBigInt>().value)) {
            double d = TRY(std::move(*r));
            return make_float(d);
        }
    }

    double d = TRY(to_float(x));
    switch (pymath::math_result_of(*fn)) {
    case pymath::MathResult::Bool: return make_bool(pymath::math_test(*fn, d));
    case pymath::MathResult::Integer: {
        pymath::Integer n = TRY(pymath::round_float(*rounding, d));
        return integer_value(std::move(n));
    }
    case pymath::MathResult::Float: break;
    }
    double r = TRY(pymath::math_float(*fn, d));
    return make_float(r);
}

}  // namespace tal::py
