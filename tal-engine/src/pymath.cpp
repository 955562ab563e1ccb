// pymath: the math module's functions and the numeric built-ins on plain numbers.
//
// [SECTION] Messages
// [SECTION] Integers
// [SECTION] The libm policy wrapper
// [SECTION] gamma and lgamma
// [SECTION] Function table and math_float
// [SECTION] Logarithms of huge integers
// [SECTION] Rounding to integers
// [SECTION] math_apply
// [SECTION] abs
// [SECTION] Reading int() and float() text
// [SECTION] Sums
// [SECTION] gcd and comb
#include "tal/pymath.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/core.h>
#include <mpfr.h>

#include "tal/num.hpp"
#include "tal/pystr.hpp"
#include "tal/rational.hpp"
#include "tal/text.hpp"

namespace tal::pymath {

//-----------------------------------------------------------------------------
// [SECTION] Messages
//-----------------------------------------------------------------------------

namespace msg {
constexpr std::string_view math_domain_error = "math domain error";
constexpr std::string_view unknown_math_function = "math.{}";
constexpr std::string_view float_nan_to_integer = "cannot convert float NaN to integer";
constexpr std::string_view integer_beyond_64_bits = "an integer beyond 64 bits";
constexpr std::string_view invalid_int_literal = "invalid literal for int() with base 10: {}";
constexpr std::string_view int_digit_limit =
    "Exceeds the limit ({} digits) for integer string conversion: value has {} digits; use "
    "sys.set_int_max_str_digits() to increase the limit";
constexpr std::string_view invalid_float_literal = "could not convert string to float: {}";
constexpr std::string_view n_negative = "n must be a non-negative integer";
constexpr std::string_view k_negative = "k must be a non-negative integer";
}  // namespace msg

namespace {

PyError domain_error() { return PyError{ErrorKind::Value, std::string(msg::math_domain_error)}; }
PyError overflow_error() { return PyError{ErrorKind::Overflow, {}}; }
PyError beyond_64_bits() { return PyError{ErrorKind::Unsupported, std::string(msg::integer_beyond_64_bits)}; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Integers
//-----------------------------------------------------------------------------

Integer normalize_integer(const mpz_class& value) {
    if (mpz_fits_slong_p(value.get_mpz_t())) return static_cast<int64_t>(value.get_si());
    return value;
}

namespace {

static_assert(sizeof(long) == 8, "mpz_fits_slong_p stands for the 64-bit test");

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The libm policy wrapper
//-----------------------------------------------------------------------------

namespace {

enum class CanOverflow : bool { No, Yes };

// The one place that turns NaN and infinite results of the C library into Python's errors. It
// judges by the result against the argument, never by errno, which libm versions set differently.
Result<double> call_libm(double (*fn)(double), double x, CanOverflow can_overflow) {
    double r = fn(x);
    if (std::isnan(r) && !std::isnan(x)) return domain_error();
    if (std::isinf(r) && std::isfinite(x)) return can_overflow == CanOverflow::Yes ? overflow_error() : domain_error();
    return r;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] gamma and lgamma
//-----------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLogPi = 1.1447298858494002;
constexpr double kLanczosG = 6.024680040776729583740234375;
constexpr double kLanczosGMinusHalf = kLanczosG - 0.5;  // exact

constexpr std::array<double, 13> kLanczosNum = {
    23531376880.41076,  42919803642.6491,   35711959237.35567,  17921034426.03721,  6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
// x(x+1)...(x+11) expanded, constant term first.
constexpr std::array<double, 13> kLanczosDen = {
    0.0,       39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0, 357423.0,   32670.0,     1925.0,      66.0,        1.0,
};

// 0! to 22!, all exact in a double.
constexpr std::array<double, 23> kFactorials = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
};

// The Lanczos sum for a > 0. Below 5 the two polynomials are evaluated in a; from 5 on in 1/a,
// which keeps the large powers from overflowing.
double lanczos_sum(double a) {
    double num = 0.0, den = 0.0;
    if (a < 5.0) {
        for (int i = 12; i >= 0; --i) {
            num = num * a + kLanczosNum[static_cast<size_t>(i)];
            den = den * a + kLanczosDen[static_cast<size_t>(i)];
        }
    } else {
        for (size_t i = 0; i < 13; ++i) {
            num = num / a + kLanczosNum[i];
            den = den / a + kLanczosDen[i];
        }
    }
    return num / den;
}

// sin(pi * x) with the argument reduced exactly first, so that whole and half-whole x give exact
// zeros and ones. x is finite.
double sinpi(double x) {
    double y = std::fmod(std::fabs(x), 2.0);
    int n = static_cast<int>(std::round(2.0 * y));
    double r = 0.0;
    switch (n) {
    case 0: r = std::sin(kPi * y); break;
    case 1: r = std::cos(kPi * (y - 0.5)); break;
    // NOTE: -sin(pi * (y - 1)) would give -0.0 at y = 1.
    case 2: r = std::sin(kPi * (1.0 - y)); break;
    case 3: r = -std::cos(kPi * (y - 1.5)); break;
    case 4: r = std::sin(kPi * (y - 2.0)); break;
    default: TAL_PANIC("sinpi reduction out of range");
    }
    // sin(pi x) is odd: the reduced value is that of |x|.
    return std::copysign(1.0, x) * r;
}

}  // namespace

Result<double> math_gamma(double x) {
    if (!std::isfinite(x)) {
        if (std::isnan(x) || x > 0.0) return x;
        return domain_error();
    }
    if (x == 0.0) return domain_error();
    if (x == std::floor(x)) {
        if (x < 0.0) return domain_error();
        if (x <= 23.0) return kFactorials[static_cast<size_t>(x) - 1];
    }
    double a = std::fabs(x);
    if (a < 1e-20) {
        double r = 1.0 / x;
        if (std::isinf(r)) return overflow_error();
        return r;
    }
    if (a > 200.0) {
        if (x > 0.0) return overflow_error();
        // The true value is far below the smallest double: a zero with the sign of gamma(x).
        return 0.0 / sinpi(x);
    }
    double y = a + kLanczosGMinusHalf;
    // The rounding error of y, kept as a relative correction.
    double z = a > kLanczosGMinusHalf ? (y - a) - kLanczosGMinusHalf : (y - kLanczosGMinusHalf) - a;
    z = z * kLanczosG / y;
    double r;
    if (x < 0.0) {
        r = -kPi / sinpi(a) / a * std::exp(y) / lanczos_sum(a);
        r -= z * r;
        if (a < 140.0) {
            r /= std::pow(y, a - 0.5);
        } else {
            // Two half powers, because y^(a - 0.5) alone overflows before the division.
            double half_power = std::pow(y, a / 2.0 - 0.25);
            r /= half_power;
            r /= half_power;
        }
    } else {
        r = lanczos_sum(a) / std::exp(y);
        r += z * r;
        if (a < 140.0) {
            r *= std::pow(y, a - 0.5);
        } else {
            double half_power = std::pow(y, a / 2.0 - 0.25);
            r *= half_power;
            r *= half_power;
        }
    }
    if (std::isinf(r)) return overflow_error();
    return r;
}

Result<double> math_lgamma(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return std::numeric_limits<double>::infinity();
    if (x == std::floor(x) && x <= 2.0) {
        if (x <= 0.0) return domain_error();
        return 0.0;
    }
    double a = std::fabs(x);
    if (a < 1e-20) return -std::log(a);
    double r = std::log(lanczos_sum(a)) - kLanczosG;
    r += (a - 0.5) * (std::log(a + kLanczosG - 0.5) - 1.0);
    // The reflection formula for negative x.
    if (x < 0.0) r = kLogPi - std::log(std::fabs(sinpi(a))) - std::log(a) - r;
    if (std::isinf(r)) return overflow_error();
    return r;
}

//-----------------------------------------------------------------------------
// [SECTION] Function table and math_float
//-----------------------------------------------------------------------------

namespace {

struct MathEntry {
    std::string_view name;
    MathFn fn;
    MathResult result;
};

constexpr std::array<MathEntry, 32> kMathFunctions = {{
    {"exp", MathFn::Exp, MathResult::Float},          {"expm1", MathFn::Expm1, MathResult::Float},
    {"sinh", MathFn::Sinh, MathResult::Float},        {"cosh", MathFn::Cosh, MathResult::Float},
    {"log", MathFn::Log, MathResult::Float},          {"log2", MathFn::Log2, MathResult::Float},
    {"log10", MathFn::Log10, MathResult::Float},      {"log1p", MathFn::Log1p, MathResult::Float},
    {"sqrt", MathFn::Sqrt, MathResult::Float},        {"sin", MathFn::Sin, MathResult::Float},
    {"cos", MathFn::Cos, MathResult::Float},          {"tan", MathFn::Tan, MathResult::Float},
    {"asin", MathFn::Asin, MathResult::Float},        {"acos", MathFn::Acos, MathResult::Float},
    {"atan", MathFn::Atan, MathResult::Float},        {"tanh", MathFn::Tanh, MathResult::Float},
    {"asinh", MathFn::Asinh, MathResult::Float},      {"erf", MathFn::Erf, MathResult::Float},
    {"erfc", MathFn::Erfc, MathResult::Float},        {"acosh", MathFn::Acosh, MathResult::Float},
    {"atanh", MathFn::Atanh, MathResult::Float},      {"fabs", MathFn::Fabs, MathResult::Float},
    {"radians", MathFn::Radians, MathResult::Float},  {"degrees", MathFn::Degrees, MathResult::Float},
    {"isnan", MathFn::IsNan, MathResult::Bool},       {"isinf", MathFn::IsInf, MathResult::Bool},
    {"isfinite", MathFn::IsFinite, MathResult::Bool}, {"floor", MathFn::Floor, MathResult::Integer},
    {"ceil", MathFn::Ceil, MathResult::Integer},      {"trunc", MathFn::Trunc, MathResult::Integer},
    {"gamma", MathFn::Gamma, MathResult::Float},      {"lgamma", MathFn::Lgamma, MathResult::Float},
}};

}  // namespace

std::optional<MathFn> math_function_named(std::string_view name) {
    for (const auto& entry : kMathFunctions)
        if (entry.name == name) return entry.fn;
    return std::nullopt;
}

MathResult math_result_of(MathFn fn) {
    for (const auto& entry : kMathFunctions)
        if (entry.fn == fn) return entry.result;
    TAL_PANIC("math function without a table entry");
}

PyError unknown_math_function(std::string_view name) {
    return PyError{ErrorKind::Unsupported, fmt::format(msg::unknown_math_function, name)};
}

Result<double> math_float(MathFn fn, double x) {
    using enum CanOverflow;
    switch (fn) {
    case MathFn::Exp: return call_libm([](double v) { return std::exp(v); }, x, Yes);
    case MathFn::Expm1: return call_libm([](double v) { return std::expm1(v); }, x, Yes);
    case MathFn::Sinh: return call_libm([](double v) { return std::sinh(v); }, x, Yes);
    case MathFn::Cosh: return call_libm([](double v) { return std::cosh(v); }, x, Yes);
    // A NaN passes the checks below (every comparison with it is false) and gives NaN.
    case MathFn::Log:
        if (x <= 0.0) return domain_error();
        return call_libm([](double v) { return std::log(v); }, x, No);
    case MathFn::Log2:
        if (x <= 0.0) return domain_error();
        return call_libm([](double v) { return std::log2(v); }, x, No);
    case MathFn::Log10:
        if (x <= 0.0) return domain_error();
        return call_libm([](double v) { return std::log10(v); }, x, No);
    case MathFn::Log1p:
        if (x <= -1.0) return domain_error();
        return call_libm([](double v) { return std::log1p(v); }, x, No);
    // sqrt(-0.0) is -0.0, which the strict comparison lets through.
    case MathFn::Sqrt:
        if (x < 0.0) return domain_error();
        return call_libm([](double v) { return std::sqrt(v); }, x, No);
    case MathFn::Sin:
        if (std::isinf(x)) return domain_error();
        return call_libm([](double v) { return std::sin(v); }, x, No);
    case MathFn::Cos:
        if (std::isinf(x)) return domain_error();
        return call_libm([](double v) { return std::cos(v); }, x, No);
    case MathFn::Tan:
        if (std::isinf(x)) return domain_error();
        return call_libm([](double v) { return std::tan(v); }, x, No);
    // NOTE: asin and acos refuse a NaN too, unlike the other functions here.
    case MathFn::Asin:
        if (!(std::fabs(x) <= 1.0)) return domain_error();
        return call_libm([](double v) { return std::asin(v); }, x, No);
    case MathFn::Acos:
        if (!(std::fabs(x) <= 1.0)) return domain_error();
        return call_libm([](double v) { return std::acos(v); }, x, No);
    case MathFn::Atan: return call_libm([](double v) { return std::atan(v); }, x, No);
    case MathFn::Tanh: return call_libm([](double v) { return std::tanh(v); }, x, No);
    case MathFn::Asinh: return call_libm([](double v) { return std::asinh(v); }, x, No);
    case MathFn::Erf: return call_libm([](double v) { return std::erf(v); }, x, No);
    case MathFn::Erfc: return call_libm([](double v) { return std::erfc(v); }, x, No);
    case MathFn::Acosh:
        if (x < 1.0) return domain_error();
        return call_libm([](double v) { return std::acosh(v); }, x, No);
    case MathFn::Atanh:
        if (std::fabs(x) >= 1.0) return domain_error();
        return call_libm([](double v) { return std::atanh(v); }, x, No);
    case MathFn::Fabs: return std::fabs(x);
    case MathFn::Radians: return x * 0.017453292519943295;
    case MathFn::Degrees: return x * 57.29577951308232;
    case MathFn::Gamma: return math_gamma(x);
    case MathFn::Lgamma: return math_lgamma(x);
    case MathFn::IsNan:
    case MathFn::IsInf:
    case MathFn::IsFinite:
    case MathFn::Floor:
    case MathFn::Ceil:
    case MathFn::Trunc: break;
    }
    TAL_PANIC("math_float called with a function that does not give a float");
}

bool math_test(MathFn fn, double x) {
    switch (fn) {
    case MathFn::IsNan: return std::isnan(x);
    case MathFn::IsInf: return std::isinf(x);
    case MathFn::IsFinite: return std::isfinite(x);
    default: TAL_PANIC("math_test called with a function that does not give a bool");
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Logarithms of huge integers
//-----------------------------------------------------------------------------

namespace {

// |value| rounded to 53 bits, ties to even, and its exponent: |value| ~ mantissa * 2^exponent with
// mantissa in [0.5, 1]. The mantissa is 1.0 only when the rounding carried into a new bit.
double rounded_mantissa(const mpz_class& value, long& exponent) {
    mpfr_t t;
    mpfr_init2(t, 53);
    mpfr_set_z(t, value.get_mpz_t(), MPFR_RNDN);
    mpfr_abs(t, t, MPFR_RNDN);
    exponent = static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 2));
    mpfr_div_2ui(t, t, static_cast<unsigned long>(exponent), MPFR_RNDN);  // exact
    double mantissa = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return mantissa;
}

}  // namespace

std::optional<Result<double>> bigint_log(MathFn fn, const mpz_class& value) {
    double (*log_fn)(double) = nullptr;
    double weight = 0.0;  // the named logarithm of 2
    switch (fn) {
    case MathFn::Log:
        log_fn = [](double v) { return std::log(v); };
        weight = 0.6931471805599453;
        break;
    case MathFn::Log2:
        log_fn = [](double v) { return std::log2(v); };
        weight = 1.0;
        break;
    case MathFn::Log10:
        log_fn = [](double v) { return std::log10(v); };
        weight = 0.3010299956639812;
        break;
    default: TAL_PANIC("bigint_log called with a function other than a logarithm");
    }
    if (std::isfinite(tal::bigint_to_double_nearest(value))) return std::nullopt;
    if (sgn(value) < 0) return Result<double>(domain_error());
    long bits = 0;
    double u = rounded_mantissa(value, bits);
    if (u == 1.0) {
        u = 0.5;
        bits += 1;
    }
    return Result<double>(log_fn(u) + static_cast<double>(bits) * weight);
}

//-----------------------------------------------------------------------------
// [SECTION] Rounding to integers
//-----------------------------------------------------------------------------

std::optional<Rounding> rounding_of(MathFn fn) {
    switch (fn) {
    case MathFn::Floor: return Rounding::Floor;
    case MathFn::Ceil: return Rounding::Ceil;
    case MathFn::Trunc: return Rounding::Trunc;
    default: return std::nullopt;
    }
}

namespace {

// A whole, finite double as an exact integer.
Integer whole_double_to_integer(double whole) {
    // [-2^63, 2^63) is exactly the range of int64_t; both bounds are doubles.
    if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0) return static_cast<int64_t>(whole);
    return mpz_class(whole);  // mpz_set_d is exact for a whole double
}

}  // namespace

Result<Integer> round_float(Rounding rounding, double x) {
    if (std::isnan(x)) return PyError{ErrorKind::Value, std::string(msg::float_nan_to_integer)};
    if (std::isinf(x)) return overflow_error();
    switch (rounding) {
    case Rounding::Floor: return whole_double_to_integer(std::floor(x));
    case Rounding::Ceil: return whole_double_to_integer(std::ceil(x));
    case Rounding::Trunc: return whole_double_to_integer(std::trunc(x));
    }
    TAL_PANIC("unknown rounding");
}

Integer round_fraction(Rounding rounding, const mpz_class& num, const mpz_class& den) {
    TAL_VERIFY(sgn(den) > 0);
    mpz_class q;
    switch (rounding) {
    case Rounding::Floor: mpz_fdiv_q(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t()); break;
    case Rounding::Ceil: mpz_cdiv_q(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t()); break;
    case Rounding::Trunc: mpz_tdiv_q(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t()); break;
    }
    return normalize_integer(q);
}

Result<Integer> float_to_int(double x) {
    if (!std::isfinite(x)) return beyond_64_bits();
    return whole_double_to_integer(std::trunc(x));
}

//-----------------------------------------------------------------------------
// [SECTION] math_apply
//-----------------------------------------------------------------------------

Result<MathValue> math_apply(MathFn fn, const MathArg& arg) {
    std::optional<Rounding> rounding = rounding_of(fn);
    double x = 0.0;
    if (const auto* small = std::get_if<int64_t>(&arg)) {
        if (rounding) return MathValue(Integer(*small));
        x = static_cast<double>(*small);  // nearest, ties to even
    } else if (const auto* big = std::get_if<mpz_class>(&arg)) {
        if (rounding) return MathValue(normalize_integer(*big));
        if (fn == MathFn::Log || fn == MathFn::Log2 || fn == MathFn::Log10) {
            if (auto r = bigint_log(fn, *big)) {
                if (!*r) return std::move(*r).error();
                return MathValue(r->value());
            }
        }
        x = tal::bigint_to_double_nearest(*big);
        if (std::isinf(x)) return overflow_error();
    } else {
        x = std::get<double>(arg);
    }
    switch (math_result_of(fn)) {
    case MathResult::Float: {
        double r = TRY(math_float(fn, x));
        return MathValue(r);
    }
    case MathResult::Bool: return MathValue(math_test(fn, x));
    case MathResult::Integer: {
        Integer r = TRY(round_float(*rounding, x));
        return MathValue(std::move(r));
    }
    }
    TAL_PANIC("unknown math result");
}

//-----------------------------------------------------------------------------
// [SECTION] abs
//-----------------------------------------------------------------------------

Integer int_abs(int64_t value) {
    if (value == std::numeric_limits<int64_t>::min()) return mpz_class(mpz_class(1) << 63);
    return value < 0 ? -value : value;
}

Result<double> complex_abs(double re, double im) {
    // hypot already gives +inf for an infinite part beside a NaN.
    double r = std::hypot(re, im);
    if (std::isinf(r) && std::isfinite(re) && std::isfinite(im)) return overflow_error();
    return r;
}

//-----------------------------------------------------------------------------
// [SECTION] Reading int() and float() text
//-----------------------------------------------------------------------------

Result<Integer> int_from_text(std::string_view text) {
    auto invalid = [text] {
        return PyError{ErrorKind::Value, fmt::format(msg::invalid_int_literal, pystr::quote_text(text))};
    };
    std::string_view rest = tal::text::trim(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '_' || rest.back() == '_') return invalid();
    std::string digits;
    digits.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        char ch = rest[i];
        if (ch == '_') {
            if (rest[i + 1] == '_') return invalid();  // the last character is never '_'
            continue;
        }
        // NOTE: only ASCII digits count; other Unicode decimal digits are refused.
        if (ch < '0' || ch > '9') return invalid();
        digits.push_back(ch);
    }
    if (digits.size() > tal::max_int_str_digits)
        return PyError{ErrorKind::Value, fmt::format(msg::int_digit_limit, tal::max_int_str_digits, digits.size())};
    mpz_class value(digits, 10);
    if (negative) value = -value;
    return normalize_integer(value);
}

Result<double> float_from_text(std::string_view text) {
    if (auto x = parse_python_float(text)) return *x;
    return PyError{ErrorKind::Value, fmt::format(msg::invalid_float_literal, pystr::quote_text(text))};
}

//-----------------------------------------------------------------------------
// [SECTION] Sums
//-----------------------------------------------------------------------------

void CompensatedSum::add(double x) {
    double t = m_sum + x;
    // The low-order bits lost by the addition, taken from the smaller operand.
    if (std::fabs(m_sum) >= std::fabs(x)) m_compensation += (m_sum - t) + x;
    else m_compensation += (x - t) + m_sum;
    m_sum = t;
}

double CompensatedSum::result() const {
    // An infinite or NaN compensation comes from infinities in the sum; the plain sum holds them.
    if (std::isfinite(m_compensation) && m_compensation != 0.0) return m_sum + m_compensation;
    return m_sum;
}

void ExactSum::add(double x) {
    // NOTE: an infinity meeting any partial makes hi - a = inf - inf, a NaN lo that is kept, so
    // the sum comes out NaN; that is the intended result, not a case to steer around.
    double* p = partials();
    size_t kept = 0;
    for (size_t i = 0; i < m_count; ++i) {
        double a = x, b = p[i];
        if (std::fabs(a) < std::fabs(b)) std::swap(a, b);
        double hi = a + b;
        double lo = b - (hi - a);
        // A NaN lo (after an overflow) compares unequal to zero and is kept.
        if (lo != 0.0) p[kept++] = lo;
        x = hi;
    }
    m_count = kept;
    if (m_more.empty() && m_count < held_partials) {
        m_held[m_count++] = x;
        return;
    }
    if (m_more.empty()) m_more.assign(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_count));
    m_more.resize(m_count);
    m_more.push_back(x);
    ++m_count;
}

double ExactSum::result() const {
    if (m_count == 0) return 0.0;
    const double* p = partials();
    size_t n = m_count;
    double hi = p[--n];
    double lo = 0.0;
    while (n > 0) {
        double x = hi;
        double y = p[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0) break;
    }
    // hi + lo may look like a tie that rounds to even; when the partial below has lo's sign, the
    // exact sum lies past the half-way point and must round away from hi.
    if (n > 0 && ((lo < 0.0 && p[n - 1] < 0.0) || (lo > 0.0 && p[n - 1] > 0.0))) {
        double y = lo * 2.0;
        double x = hi + y;
        if (y == x - hi) hi = x;
    }
    return hi;
}

//-----------------------------------------------------------------------------
// [SECTION] gcd and comb
//-----------------------------------------------------------------------------

Integer gcd(int64_t a, int64_t b) {
    // Magnitudes as unsigned, so that -2^63 has one; the result can be 2^63 itself.
    auto magnitude = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
    uint64_t x = magnitude(a), y = magnitude(b);
    while (y != 0) {
        uint64_t r = x % y;
        x = y;
        y = r;
    }
    if (x > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return mpz_class(mpz_class(1) << 63);
    return static_cast<int64_t>(x);
}

Integer gcd(const mpz_class& a, const mpz_class& b) {
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return normalize_integer(g);
}

Result<Integer> comb(int64_t n, int64_t k) {
    if (n < 0) return PyError{ErrorKind::Value, std::string(msg::n_negative)};
    if (k < 0) return PyError{ErrorKind::Value, std::string(msg::k_negative)};
    if (k > n) return int64_t{0};
    int64_t m = std::min(k, n - k);
    // While v stays at most this bound, the next v * (n - g + 1) fits in 63 bits.
    const unsigned __int128 bound = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) /
                                    (static_cast<unsigned __int128>(n) + 1);
    unsigned __int128 v = 1;
    bool fits = true;
    for (int64_t g = 1; g <= m; ++g) {
        v = v * static_cast<unsigned __int128>(n - g + 1) / static_cast<unsigned __int128>(g);
        if (v > bound) {
            fits = false;
            break;
        }
    }
    if (fits) return static_cast<int64_t>(v);
    // The size guards: too many factors, or a result estimated beyond 4194304 bits.
    if (m > 200000) return beyond_64_bits();
    double estimated_bits = 0.0;
    for (int64_t i = 0; i < m; ++i) estimated_bits += std::log2(static_cast<double>(n - i));
    if (estimated_bits > 4194304.0) return beyond_64_bits();
    mpz_class numerator = tal::range_product(n - m + 1, n);
    mpz_class denominator = tal::range_product(2, m);
    mpz_class quotient;
    mpz_divexact(quotient.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    return normalize_integer(quotient);
}

}  // namespace tal::pymath
