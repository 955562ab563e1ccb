// Values of pack expression trees in complex double arithmetic, and the real branches of Lambert W.
#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "arith.hpp"
#include "tal/expr.hpp"

namespace tal {

namespace {

// The {} is filled with the symbol's name by fmt::format in eval_node. The other messages here are
// passed to error() unchanged.
constexpr std::string_view msg_no_value = "no value for {}";
constexpr std::string_view msg_complex_atan = "complex atan";
constexpr std::string_view msg_lambert_complex = "LambertW of a complex number";
constexpr std::string_view msg_lambert_nan = "LambertW of NaN";
constexpr std::string_view msg_lambert_below = "LambertW below -1/e has no real value";
constexpr std::string_view msg_lambert_lower = "the lower branch of LambertW is real only for -1/e <= x < 0";
constexpr std::string_view msg_lambert_diverged = "LambertW did not converge";

constexpr double half_pi = 1.5707963267948966;
constexpr double euler_e = 2.718281828459045;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

PyError error(std::string_view message) { return {ErrorKind::Value, std::string(message)}; }

bool is_real(Complex z) { return z.im == 0.0; }

bool is_whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

// The ordinary quotient (s·conj(c)) / |c|², without scaling.
Complex divide(Complex s, Complex c) {
    // For (1+2i)/(3+4i) the norm is 25, giving (3+8)/25 = 0.44 and (6-4)/25 = 0.08. A zero divisor
    // raises no error: the components come out infinite or NaN.
    double norm = c.re * c.re + c.im * c.im;
    return {(s.re * c.re + s.im * c.im) / norm, (s.im * c.re - s.re * c.im) / norm};
}

// The logarithm of i·z + sqrt(1 − z²), shared by asin and acos.
Complex asin_log(Complex z) {
    double a = z.re;
    double b = z.im;
    // A real z gets an imaginary part of +0.0 on purpose. The general formula would give -0.0 for
    // a positive z, and atan2 in complex_log tells the two zeros apart: for z = 2 the root of -3
    // would become -1.732i instead of +1.732i, moving asin and acos to the other side of the cut.
    Complex minus_square = b == 0.0 ? Complex{-(a * a), 0.0} : Complex{-(a * a - b * b), -2.0 * a * b};
    Complex root = complex_pow({1.0 + minus_square.re, minus_square.im}, {0.5, 0.0});
    return complex_log({root.re - b, root.im + a});
}

Result<Complex> eval_call(const ExprNode& node, const Variables& variables) {
    // NOTE: a call without an argument has no value; it evaluates to NaN, which every caller
    // refuses as not finite.
    if (node.children.empty()) return Complex{nan_value, 0.0};
    // Only the first child is evaluated. A two-argument LambertW read from JSON still carries its
    // branch number as a second child, but by then the branch is already held in fn.
    const ExprNode& argument = node.children[0];
    if (node.fn == FnCode::Log && argument.kind == ExprKind::Power) {
        // The logarithm of a power keeps a value where the power itself would overflow.
        Complex base = TRY(eval_node(argument.base(), variables));
        Complex exponent = TRY(eval_node(argument.exponent(), variables));
        // For 10^400 this gives 400 * 2.302585 = 921.03, where pow would return infinity first.
        // The short form needs a positive real base and a real exponent; otherwise the power is
        // formed and its principal logarithm taken.
        if (is_real(base) && base.re > 0.0 && is_real(exponent)) return Complex{exponent.re * std::log(base.re), 0.0};
        return complex_log(complex_pow(base, exponent));
    }
    Complex z = TRY(eval_node(argument, variables));
    double x = z.re;
    double y = z.im;
    switch (node.fn) {
    case FnCode::Sin: return complex_sin(z);
    case FnCode::Cos: return complex_cos(z);
    case FnCode::Tan: return divide(complex_sin(z), complex_cos(z));
    case FnCode::Asin: return complex_asin(z);
    case FnCode::Acos: return complex_acos(z);
    case FnCode::Atan:
        if (!is_real(z)) return error(msg_complex_atan);
        return Complex{std::atan(x), 0.0};
    case FnCode::Exp: return complex_exp(z);
    case FnCode::Expm1: {
        // expm1 keeps the digits of a tiny argument: at x = 1e-20 it gives 1e-20, while exp(x) - 1
        // gives 0.
        if (is_real(z)) return Complex{std::expm1(x), 0.0};
        Complex e = complex_exp(z);
        return Complex{e.re - 1.0, e.im};
    }
    case FnCode::Log: return complex_log(z);
    case FnCode::Log1p:
        // At or below -1 the real log1p has no finite value, so the complex logarithm takes over:
        // x = -3 gives log(-2) = 0.693 + 3.142i.
        if (is_real(z) && x > -1.0) return Complex{std::log1p(x), 0.0};
        return complex_log({1.0 + x, y});
    case FnCode::Abs: return Complex{std::hypot(x, y), 0.0};
    // NOTE: for a complex argument the hyperbolic functions take the real part alone; callers
    // test the values they get for finiteness and a negligible imaginary part.
    case FnCode::Sinh: return Complex{std::sinh(x), 0.0};
    case FnCode::Cosh: return Complex{std::cosh(x), 0.0};
    case FnCode::Tanh: return Complex{std::tanh(x), 0.0};
    case FnCode::LambertW:
    case FnCode::LambertWLower: {
        // An imaginary part within 1e-12 of max(|x|, 1) is taken as rounding residue and dropped,
        // so x = 1000 tolerates |y| up to 1e-9.
        if (std::fabs(y) > std::fmax(std::fabs(x), 1.0) * 1e-12) return error(msg_lambert_complex);
        double w = TRY(lambert_w(x, node.fn == FnCode::LambertWLower));
        return Complex{w, 0.0};
    }
    }
    TAL_PANIC("unknown function code");
}

Result<Complex> eval_power(const ExprNode& node, const Variables& variables) {
    const ExprNode& exponent = node.exponent();
    // The match is on the node's stored numerator and denominator, before any division, so 2/6 or
    // a Number of 0.333 takes the general path below.
    if (exponent.kind == ExprKind::Rational && exponent.b == 3.0 && (exponent.a == 1.0 || exponent.a == -1.0)) {
        // Cube roots of non-negative reals are exact through cbrt; pow(8, 1/3.) is not 2.
        Complex base = TRY(eval_node(node.base(), variables));
        if (is_real(base) && base.re >= 0.0) {
            double root = std::cbrt(base.re);
            return Complex{exponent.a == 1.0 ? root : 1.0 / root, 0.0};
        }
        // A negative or complex base gets the principal root, not the real one: (-8)^(1/3) gives 1
        // + 1.732i.
        return complex_pow(base, {exponent.a / 3.0, 0.0});
    }
    Complex base = TRY(eval_node(node.base(), variables));
    Complex power = TRY(eval_node(exponent, variables));
    return complex_pow(base, power);
}

}  // namespace

Complex complex_exp(Complex z) {
    // Without this branch an overflowing real exponent would compute infinity * sin(0), which is
    // NaN, in the imaginary part.
    if (z.im == 0.0) return {std::exp(z.re), 0.0};
    double scale = std::exp(z.re);
    return {scale * std::cos(z.im), scale * std::sin(z.im)};
}

Complex complex_sin(Complex z) {
    if (z.im == 0.0) return {std::sin(z.re), 0.0};
    return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

Complex complex_cos(Complex z) {
    if (z.im == 0.0) return {std::cos(z.re), 0.0};
    return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}

// The principal branch, cut along the negative real axis.
Complex complex_log(Complex z) {
    // Zero falls through to the general form and gives -infinity with angle 0. A negative real has
    // angle π for an imaginary part of +0.0 and -π for -0.0.
    if (z.re > 0.0 && z.im == 0.0) return {std::log(z.re), 0.0};
    return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Complex complex_pow(Complex z, Complex w) {
    double a = z.re;
    double b = z.im;
    double c = w.re;
    double d = w.im;
    if (b == 0.0 && d == 0.0) {
        // std::pow is used where the result is real: a positive base, or a whole exponent with a
        // base of either sign. This also settles 0^0 as 1.
        if (a > 0.0 || is_whole(c)) return {std::pow(a, c), 0.0};
        // Whole exponents have already returned, so this covers zero to a fractional power: 0 when
        // the exponent is positive, infinity when it is negative.
        if (a == 0.0) return {c > 0.0 ? 0.0 : infinity, 0.0};
        // A negative base with a fractional exponent goes through the logarithm.
    } else if (b == 0.0 && a == 0.0) {
        return {c > 0.0 ? 0.0 : nan_value, 0.0};
    }
    Complex l = complex_log(z);
    // r + i·t is w·log(z), and the result is exp(r)·(cos t + i·sin t). For (-8)^(1/3), log(z) =
    // 2.079 + 3.142i, so r = 0.693 and t = 1.047, giving 1 + 1.732i.
    double r = c * l.re - d * l.im;
    double t = d * l.re + c * l.im;
    if (d == 0.0 && l.im == 0.0) return {std::exp(c * l.re), 0.0};
    // Returning early keeps the imaginary part exactly zero, even when exp(r) overflows and
    // infinity * sin(0) would be NaN.
    if (t == 0.0) return {std::exp(r), 0.0};
    double scale = std::exp(r);
    return {scale * std::cos(t), scale * std::sin(t)};
}

Complex complex_asin(Complex z) {
    if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
    Complex l = asin_log(z);
    // asin z is -i times the shared logarithm, and multiplying by -i turns (re, im) into (im,
    // -re). For z = 2 the logarithm is 1.317 + 1.571i, so the result is 1.571 - 1.317i.
    return {l.im, -l.re};
}

Complex complex_acos(Complex z) {
    if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
    Complex l = asin_log(z);
    // This is π/2 - asin z, written out in the parts of the same logarithm.
    return {half_pi - l.im, l.re};
}

Result<double> lambert_w(double x, bool lower) {
    if (std::isnan(x)) return error(msg_lambert_nan);
    // 1 + e·x with e carried to twice double precision, so the branch point -1/e is found exactly.
    double d = (euler_e * x + 1.0) + 1.4456468917292502e-16 * x;
    if (d < 0.0) {
        // A d this slightly negative counts as rounding at the branch point, where both branches
        // meet at -1.
        if (d >= -1.7763568394002505e-15) return -1.0;
        return error(msg_lambert_below);
    }
    // Past this check the lower branch implies x < 0, which log(-x) below relies on.
    if (lower && x >= 0.0) return error(msg_lambert_lower);
    if (x == 0.0) return 0.0;
    if (std::isinf(x)) return infinity;
    // p is the distance variable at the branch point, and its sign selects the branch. At x =
    // -0.35, d = 0.0486 and p = ±0.312, so the series gives about -0.717 on the principal branch
    // and -1.350 on the lower one.
    double p = std::sqrt(2.0 * d);
    if (lower) p = -p;
    auto branch_point_series = [](double q) {
        return -1.0 + q - q * q / 3.0 + 0.1527777777777778 * q * q * q - 0.07962962962962963 * q * q * q * q;
    };
    double w;
    // So close to the branch point the series is returned as it stands: w + 1 tends to zero there,
    // and Halley's step divides by it.
    if (std::fabs(p) < 0.001) return branch_point_series(p);
    if (std::fabs(p) < 0.5) {
        w = branch_point_series(p);
    } else if (lower) {
        // With |p| at least 0.5, -x stays below 1/e, so l1 is below -1 and log(-l1) is defined.
        // For x = -0.1 the start is -2.303 - 0.834 - 0.362 = -3.499, near the root at -3.577.
        double l1 = std::log(-x);
        double l2 = std::log(-l1);
        w = l1 - l2 + l2 / l1;
    } else if (x < 3.0) {
        // Here x is above about -0.322, so the logarithm's argument is positive. The nested
        // logarithm below needs log(x) > 0, hence the split at 3.
        w = std::log(1.0 + x);
    } else {
        double l1 = std::log(x);
        double l2 = std::log(l1);
        w = l1 - l2 + l2 / l1;
    }
    // Halley's iteration.
    for (int step_count = 0; step_count < 64; ++step_count) {
        double ew = std::exp(w);
        double f = w * ew - x;
        double denominator = ew * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
        if (denominator == 0.0 || !std::isfinite(denominator)) break;
        double step = f / denominator;
        w -= step;
        if (std::fabs(step) <= 8.881784197001252e-16 * (1.0 + std::fabs(w))) return w;
    }
    // Reached when the loop breaks or runs out of steps. A w whose residual is already within
    // 1e-13 of x is still accepted.
    if (std::isfinite(w) && std::fabs(w * std::exp(w) - x) <= std::fmax(std::fabs(x), 1e-300) * 1e-13) return w;
    return error(msg_lambert_diverged);
}

// Power and Call nodes are handed on with their children unevaluated, because eval_power looks for
// a literal cube root and eval_call for the logarithm of a power. The first failing child ends the
// whole evaluation through TRY.
Result<Complex> eval_node(const ExprNode& node, const Variables& variables) {
    switch (node.kind) {
    case ExprKind::Number: return Complex{node.a, 0.0};
    case ExprKind::Rational: return Complex{node.a / node.b, 0.0};
    case ExprKind::Complex: return Complex{node.a, node.b};
    case ExprKind::Symbol: {
        auto it = variables.find(node.name);
        if (it == variables.end()) return PyError{ErrorKind::Value, fmt::format(msg_no_value, node.name)};
        return Complex{it->second, 0.0};
    }
    case ExprKind::Sum: {
        Complex total;
        for (const ExprNode& term : node.children) {
            Complex z = TRY(eval_node(term, variables));
            total.re += z.re;
            total.im += z.im;
        }
        return total;
    }
    case ExprKind::Product: {
        // Starting from 1 makes an empty product evaluate to 1.
        Complex total{1.0, 0.0};
        for (const ExprNode& factor : node.children) {
            Complex z = TRY(eval_node(factor, variables));
            total = detail::multiply(total, z);
        }
        return total;
    }
    case ExprKind::Power: return eval_power(node, variables);
    case ExprKind::Call: return eval_call(node, variables);
    }
    TAL_PANIC("unknown expression kind");
}

}  // namespace tal
