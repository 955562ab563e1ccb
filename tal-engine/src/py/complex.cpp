// Complex rules of the operators: division, power and magnitude.
#include "tal/py/messages.hpp"
#include "tal/py/ops.hpp"

#include <cmath>

namespace tal::py {

namespace {

// Complex arithmetic on pairs of doubles (real, imaginary), with error results for zero divisors
// and overflow. Power multiplies repeatedly through complex_mul for small whole exponents,
// inverting with complex_div when they are negative, and uses the polar form otherwise. Magnitude
// works on scaled parts with compensated sums, so the squares cannot overflow.
ComplexPair complex_mul(ComplexPair x, ComplexPair y) {
    auto [a, b] = x;
    auto [c, d] = y;
    return {c * a - d * b, c * b + d * a};
}

}  // namespace

PyResult<ComplexPair> complex_div(ComplexPair x, ComplexPair y) {
    auto [a, b] = x;
    auto [c, d] = y;
    double abs_c = std::fabs(c), abs_d = std::fabs(d);
    // Dividing by the larger part keeps |r| <= 1, so c*c + d*d, which could overflow, is not
    // formed. Equal parts come here too, so c == 0 means that d is zero as well.
    if (abs_c >= abs_d) {
        if (c == 0.0) return zero_division();
        double r = d / c;
        double den = c + d * r;
        return ComplexPair{(a + b * r) / den, (b - a * r) / den};
    }
    if (abs_d >= abs_c) {
        // (1+2i) / (3+4i) comes here: r = 0.75 and den = 6.25 give 0.44 + 0.08i.
        double r = c / d;
        double den = c * r + d;
        return ComplexPair{(a * r + b) / den, (b * r - a) / den};
    }
    // A NaN in the divisor.
    return ComplexPair{NAN, NAN};
}

ValueResult complex_pow(ComplexPair a, ComplexPair b) {
    auto [ar, ai] = a;
    auto [br, bi] = b;
    ComplexPair result;
    if (bi == 0.0 && br == std::trunc(br) && std::fabs(br) <= 100.0) {
        // Small whole exponents by repeated multiplication, exact where the products are.
        auto n = static_cast<long>(br);
        long e = n < 0 ? -n : n;
        ComplexPair r{1.0, 0.0};
        ComplexPair p = a;
        // Binary exponentiation: p holds a to the power mask. For e = 5 the masks 1 and 4 multiply
        // r by a and then by a^4.
        for (long mask = 1; mask > 0 && e >= mask; mask <<= 1) {
            if (e & mask) r = complex_mul(r, p);
            p = {p.first * p.first - p.second * p.second, 2.0 * p.first * p.second};
        }
        // A zero base leaves r at zero, so its negative powers get their error from complex_div.
        if (n < 0) result = TRY(complex_div({1.0, 0.0}, r));
        else result = r;
    } else if (br == 0.0 && bi == 0.0) {
        result = {1.0, 0.0};
    } else if (ar == 0.0 && ai == 0.0) {
        if (br < 0.0 || bi != 0.0) return zero_division();
        result = {0.0, 0.0};
    } else {
        // Polar form of exp(b * log a). For (-4) ** 0.5, vabs is 4 and at is pi, so len is 2 and
        // phase pi/2: about 2i.
        double vabs = std::hypot(ar, ai);
        double len = std::pow(vabs, br);
        double at = std::atan2(ai, ar);
        double phase = at * br;
        if (bi != 0.0) {
            len /= std::exp(at * bi);
            phase += bi * std::log(vabs);
        }
        result = {len * std::cos(phase), len * std::sin(phase)};
    }
    bool finite_in = std::isfinite(ar) && std::isfinite(ai) && std::isfinite(br) && std::isfinite(bi);
    bool finite_out = std::isfinite(result.first) && std::isfinite(result.second);
    // An infinity or NaN already in an operand may pass through to the result; one that arises
    // from finite operands is an overflow.
    if (finite_in && !finite_out) return overflow_error();
    return make_complex(result.first, result.second);
}

double complex_magnitude(double re, double im) {
    // Infinity is tested before NaN, so a pair of both has infinite magnitude.
    if (std::isinf(re) || std::isinf(im)) return INFINITY;
    if (std::isnan(re) || std::isnan(im)) return NAN;
    double m = std::fmax(std::fabs(re), std::fabs(im));
    double n = std::fmin(std::fabs(re), std::fabs(im));
    if (m == 0.0) return 0.0;
    int k = 0;
    std::frexp(m, &k);
    // Subnormal sizes are scaled up and the result scaled back. The scaled k is at least -51, so
    // the recursion goes one level deep.
    if (k < -1023) return complex_magnitude(std::ldexp(m, 1022), std::ldexp(n, 1022)) * std::ldexp(1.0, -1022);
    double x = std::ldexp(m, -k);
    double y = std::ldexp(n, -k);
    // Squares split into rounded value and exact error; 1 + x^2 + y^2 summed with compensation,
    // the added 1 keeping every partial sum between 1 and 3.
    double x2 = x * x, x2_err = std::fma(x, x, -x2);
    double y2 = y * y, y2_err = std::fma(y, y, -y2);
    auto two_sum = [](double p, double q, double& err) {
        double s = p + q;
        double pp = s - q;
        err = (p - pp) + (q - (s - pp));
        return s;
    };
    double e1 = 0.0, e2 = 0.0;
    double s1 = two_sum(1.0, x2, e1);
    double s2 = two_sum(s1, y2, e2);
    double hi = s2 - 1.0;
    double lo = e1 + e2 + x2_err + y2_err;
    double t = std::sqrt(hi + lo);
    // One Newton step: the fma gets hi - t*t with a single rounding, and residual / (2t) corrects
    // t. For 3 and 4, k is 3 and t is 0.625, giving 5.
    double residual = std::fma(-t, t, hi) + lo;
    return std::ldexp(t + residual / (2.0 * t), k);
}

}  // namespace tal::py
