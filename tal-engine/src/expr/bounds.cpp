// First-order bounds on the rounding error of a tree's value, and estimates of log10 of its
// modulus where the value itself overflows or underflows.
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "arith.hpp"
#include "tal/expr.hpp"

namespace tal {

namespace {

// The relative rounding unit of the bounds: the gap between 1 and the next double. Each rounded
// result is charged this much of its modulus.
constexpr double eps = 2.220446049250313e-16;
constexpr double two_eps = 4.440892098500626e-16;
constexpr double two_e = 5.43656365691809;
constexpr double ln10 = 2.302585092994046;
constexpr double infinity = std::numeric_limits<double>::infinity();

// hypot does not square its arguments in the open, so parts near 1e200 do not overflow on the way
// to a modulus that fits.
double modulus(Complex z) { return std::hypot(z.re, z.im); }

// The smaller of two candidates, a NaN one ignored.
double min_ignoring_nan(double a, double b) { return std::fmin(a, b); }

Result<BoundedValue> bounded_power(const ExprNode& node, const Variables& variables) {
    BoundedValue base = TRY(eval_node_bounded(node.base(), variables));
    BoundedValue exponent = TRY(eval_node_bounded(node.exponent(), variables));
    Complex f = complex_pow(base.z, exponent.z);
    double size_base = modulus(base.z);
    double size_f = modulus(f);
    double err;
    if (exponent.z.re < 0.0 && base.err >= size_base) {
        // A negative power of a base that may be zero.
        err = infinity;
    } else if (size_base > 0.0) {
        // The first-order change of b^y is f·(ln b·dy + y·db/b). With b = 2 ± 0.01 and an exact y
        // = 3 it adds 8·(3·0.01/2) = 0.12 to the rounding of f itself.
        err = eps * size_f +
              size_f * (exponent.err * std::fabs(std::log(size_base)) + base.err * modulus(exponent.z) / size_base);
    } else {
        err = eps * size_f;
        // At a zero base the relative form would divide by zero, so the error itself is raised to
        // the power: 0 ± 1e-4 under the exponent 0.5 may reach 1e-2, far more than the base's own
        // error.
        if (base.err > 0.0) err += std::pow(base.err, std::fmax(exponent.z.re, 0.0));
    }
    return BoundedValue{f, err};
}

// The derivative factor of a function at the argument's value, for first-order propagation.
double derivative_factor(FnCode fn, Complex argument, Complex f) {
    double x = argument.re;
    switch (fn) {
    // On the real line these slopes are at most 1 in size, so the argument's error is passed on
    // unscaled.
    case FnCode::Sin:
    case FnCode::Cos:
    case FnCode::Abs:
    case FnCode::Tanh: return 1.0;
    case FnCode::Tan: {
        double size = modulus(f);
        return size * size + 1.0;
    }
    case FnCode::Asin:
    // The slope has no limit at x = 1 and x = -1. The DBL_MIN floor avoids a division by zero
    // there, and bounded_call then replaces the huge product by a square-root bound.
    case FnCode::Acos: return 1.0 / std::fmax(std::sqrt(std::fabs(1.0 - x * x)), DBL_MIN);
    case FnCode::Atan: return 1.0 / (x * x + 1.0);
    case FnCode::Exp: return modulus(f);
    case FnCode::Expm1: return std::fmax(modulus(f) + 1.0, std::exp(x));
    case FnCode::Log: return 1.0 / modulus(argument);
    case FnCode::Log1p: return 1.0 / std::fmax(std::fabs(x + 1.0), DBL_MIN);
    case FnCode::Sinh:
    // cosh is the slope of sinh and is at least as large as the slope of cosh, so one factor
    // serves both.
    case FnCode::Cosh: return std::cosh(x);
    case FnCode::LambertW:
    case FnCode::LambertWLower: {
        // The function's result is w itself, and the inverse of w·exp(w) has the slope 1/((1 +
        // w)·exp(w)). The denominator vanishes at w = -1, where the two branches meet.
        double w = f.re;
        return 1.0 / std::fmax(std::fabs((1.0 + w) * std::exp(w)), DBL_MIN);
    }
    }
    return infinity;
}

Result<BoundedValue> bounded_call(const ExprNode& node, const Variables& variables) {
    // NOTE: a call without an argument has the NaN value of eval_node and no usable bound.
    if (node.children.empty()) {
        Complex f = TRY(eval_node(node, variables));
        return BoundedValue{f, infinity};
    }
    BoundedValue argument = TRY(eval_node_bounded(node.children[0], variables));
    Complex f = TRY(eval_node(node, variables));
    double d = derivative_factor(node.fn, argument.z, f);
    double propagated = d * argument.err;
    // Near the ends of the domain the result moves with the square root of the argument's error:
    // at x = 1 with error 5e-17, the slope gives an astronomically large product, the root 1e-8.
    // The smaller one is kept.
    if (node.fn == FnCode::Asin || node.fn == FnCode::Acos)
        propagated = min_ignoring_nan(propagated, std::sqrt(2.0 * argument.err));
    else if (node.fn == FnCode::LambertW || node.fn == FnCode::LambertWLower)
        propagated = min_ignoring_nan(propagated, std::sqrt(two_e * argument.err));
    return BoundedValue{f, propagated + two_eps * modulus(f)};
}

// The finite real value of a subtree, when it has one.
std::optional<double> real_value(const ExprNode& node, const Variables& variables) {
    auto z = eval_node(node, variables);
    if (!z || !std::isfinite(z->re) || z->im != 0.0) return std::nullopt;
    return z->re;
}

}  // namespace

// Bounds are built from the leaves up, each node combining its children's errors with its own
// rounding; the first failing child ends the evaluation with its failure.
Result<BoundedValue> eval_node_bounded(const ExprNode& node, const Variables& variables) {
    switch (node.kind) {
    case ExprKind::Number: return BoundedValue{{node.a, 0.0}, std::fabs(node.a) * eps};
    case ExprKind::Rational: {
        double x = node.a / node.b;
        return BoundedValue{{x, 0.0}, std::fabs(x) * eps};
    }
    case ExprKind::Complex: {
        Complex z{node.a, node.b};
        return BoundedValue{z, modulus(z) * eps};
    }
    case ExprKind::Symbol: {
        Complex z = TRY(eval_node(node, variables));
        return BoundedValue{z, std::fabs(z.re) * eps};
    }
    case ExprKind::Sum: {
        BoundedValue total;
        double sum_of_errors = 0.0;
        double sum_of_sizes = 0.0;
        for (const ExprNode& term : node.children) {
            BoundedValue v = TRY(eval_node_bounded(term, variables));
            total.z.re += v.z.re;
            total.z.im += v.z.im;
            sum_of_errors += v.err;
            sum_of_sizes += modulus(v.z);
        }
        // Rounding is charged on the sizes of the terms, not on the total, so that cancellation
        // shows: 1e8 + 1 - 1e8 gives 1, but with at least eps·2e8, about 4.4e-8, of error.
        total.err = sum_of_errors + eps * sum_of_sizes;
        return total;
    }
    case ExprKind::Product: {
        std::vector<BoundedValue> factors;
        factors.reserve(node.children.size());
        Complex value{1.0, 0.0};
        for (const ExprNode& factor : node.children) {
            factors.push_back(TRY(eval_node_bounded(factor, variables)));
            value = detail::multiply(value, factors.back().z);
        }
        // Relative errors add up over the non-zero factors; a zero (or NaN) factor's error is
        // carried absolutely, scaled by the other factors' moduli.
        double relative = 0.0;
        double absolute = 0.0;
        for (size_t j = 0; j < factors.size(); ++j) {
            double size = modulus(factors[j].z);
            if (size > 0.0) {
                // For 2 ± 0.01 times 5 ± 0.05 the relative errors 0.005 and 0.01 add to 0.015,
                // which is 0.15 on the product 10.
                relative += factors[j].err / size;
                continue;
            }
            // A zero factor has no relative error, yet 0 ± 0.001 times 50 may be off by 0.05. With
            // a second zero factor this term is 0.
            double others = 1.0;
            for (size_t k = 0; k < factors.size(); ++k)
                if (k != j) others *= modulus(factors[k].z);
            absolute += factors[j].err * others;
        }
        return BoundedValue{value, absolute + (relative + eps) * modulus(value)};
    }
    case ExprKind::Power: return bounded_power(node, variables);
    case ExprKind::Call: return bounded_call(node, variables);
    }
    TAL_PANIC("unknown expression kind");
}

bool bound_meaningful(const ExprNode& node, const Variables& variables) {
    auto v = eval_node_bounded(node, variables);
    if (!v || !std::isfinite(v->z.re) || !std::isfinite(v->z.im) || !std::isfinite(v->err)) return false;
    // An error of at most half the modulus keeps a non-zero value away from zero. An exact zero
    // passes only with a zero error.
    return v->err <= modulus(v->z) / 2.0;
}

Magnitude leaf_magnitude(const ExprNode& node, const Variables& variables) {
    auto z = eval_node(node, variables);
    if (!z || !std::isfinite(z->re) || !std::isfinite(z->im)) return {};
    double r = modulus(*z);
    if (r == 0.0) return {true, -infinity};
    // Two finite parts can still have a modulus beyond the double range, as when both are 1.7e308.
    if (std::isinf(r)) return {true, infinity};
    return {true, std::log10(r)};
}

// Works in log10, so sizes no double can hold stay ordinary numbers. A result without ok means the
// size is unknown, and a parent that needs it gives up too.
Magnitude node_magnitude(const ExprNode& node, const Variables& variables) {
    switch (node.kind) {
    case ExprKind::Sum: {
        // The sum's own value is preferred; its terms are weighed one by one only when that value
        // fails or is not finite.
        if (Magnitude leaf = leaf_magnitude(node, variables); leaf.ok) return leaf;
        std::vector<double> sizes;
        for (const ExprNode& term : node.children) {
            Magnitude m = node_magnitude(term, variables);
            if (!m.ok) return {};
            sizes.push_back(m.m);
        }
        // Known only when one term outweighs all others by more than 17 decades.
        double largest = -infinity;
        for (double m : sizes)
            if (m > largest) largest = m;
        double runner_up = -infinity;
        int at_largest = 0;
        for (double m : sizes) {
            if (m == largest) ++at_largest;
            else if (m < largest && m > runner_up) runner_up = m;
        }
        // Terms of equal size could cancel, so the largest must stand alone. Sizes 400 and 380
        // give 400, while 400 and 390 give nothing; a single term passes, its runner-up being
        // minus infinity.
        if (largest - runner_up > 17.0 && at_largest == 1) return {true, largest};
        return {};
    }
    case ExprKind::Product: {
        double total = 0.0;
        for (const ExprNode& factor : node.children) {
            Magnitude m = node_magnitude(factor, variables);
            if (!m.ok) return {};
            // Factors of 1e200 and 1e200 add up to 400, though their product overflows.
            total += m.m;
        }
        return {true, total};
    }
    case ExprKind::Power: {
        auto y = real_value(node.exponent(), variables);
        if (!y) return {};
        Magnitude base = node_magnitude(node.base(), variables);
        if (!base.ok) return {};
        return {true, *y * base.m};
    }
    case ExprKind::Call:
        if (node.fn == FnCode::Exp && !node.children.empty()) {
            auto x = real_value(node.children[0], variables);
            if (!x) return {};
            // exp(1000) overflows, but its log10 is 1000/ln10, about 434.3.
            return {true, *x / ln10};
        }
        return leaf_magnitude(node, variables);
    default: return leaf_magnitude(node, variables);
    }
}

// Tells whether the estimate of node_magnitude can be relied on, by checking the errors of the
// parts that it is built from.
bool magnitude_trusted(const ExprNode& node, const Variables& variables) {
    switch (node.kind) {
    case ExprKind::Sum:
        if (bound_meaningful(node, variables)) return true;
        // A sum without a meaningful bound still passes when one term dominates it, provided each
        // of its terms is trusted as well.
        if (!node_magnitude(node, variables).ok) return false;
        for (const ExprNode& term : node.children)
            if (!magnitude_trusted(term, variables)) return false;
        return true;
    case ExprKind::Product:
        for (const ExprNode& factor : node.children)
            if (!magnitude_trusted(factor, variables)) return false;
        return true;
    case ExprKind::Power: {
        auto y = eval_node_bounded(node.exponent(), variables);
        if (!y || y->z.im != 0.0 || !std::isfinite(y->z.re) || !std::isfinite(y->err)) return false;
        if (!magnitude_trusted(node.base(), variables)) return false;
        Magnitude base = node_magnitude(node.base(), variables);
        double m = base.ok ? base.m : 0.0;
        // The exponent's error times log10 of the base is the error of the result in decades. Half
        // a decade is allowed, or a 1e-9 share of the magnitude, which takes over once that
        // exceeds 5e8 decades.
        return y->err * std::fabs(m) <= std::fmax(0.5, 1e-9 * std::fabs(y->z.re * m));
    }
    case ExprKind::Call:
        if (node.fn == FnCode::Exp && !node.children.empty()) {
            auto x = eval_node_bounded(node.children[0], variables);
            if (!x || x->z.im != 0.0 || !std::isfinite(x->z.re) || !std::isfinite(x->err)) return false;
            // The same tolerance in decades: an error of 1 in x is 0.43 of a decade and passes, an
            // error of 2 is 0.87 and fails unless the magnitude is enormous.
            return x->err / ln10 <= std::fmax(0.5, 1e-9 * std::fabs(x->z.re / ln10));
        }
        return bound_meaningful(node, variables);
    default: return bound_meaningful(node, variables);
    }
}

}  // namespace tal
