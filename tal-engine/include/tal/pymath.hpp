#pragma once
// pymath: Python's math module and numeric built-ins below the level of the dynamic value.
//
// Everything here works on doubles, 64-bit integers and GMP integers: the one-argument math
// functions with Python's domain checks (the elementary functions come from the C library through
// one policy wrapper; gamma and lgamma are our own), the exact logarithm of huge integers, the
// rounding of doubles and fractions to integers, the compensated and the exactly rounded float sums,
// the int() and float() readers of text, abs of the scalar kinds, gcd and comb. The value-level
// entry points (math_call, builtin_abs, builtin_int, builtin_float, builtin_sum, math_fsum,
// math_gcd, math_comb) choose by kind and call these. Failures carry Python's kinds and texts;
// Overflow and ZeroDivision carry no text. All functions are pure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <gmpxx.h>

#include "tal/result.hpp"

namespace tal::pymath {

// An exact integer as the runtime keeps it: the int64_t alternative whenever the value fits in 64
// bits, the big integer only beyond that range. Functions here only ever return normalised ones.
using Integer = std::variant<int64_t, mpz_class>;
Integer normalize_integer(const mpz_class& value);

// ---------------------------------------------------------------------------------------------
// The math module's one-argument functions.

enum class MathFn : uint8_t {
    Exp,
    Expm1,
    Sinh,
    Cosh,
    Log,
    Log2,
    Log10,
    Log1p,
    Sqrt,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Tanh,
    Asinh,
    Erf,
    Erfc,
    Acosh,
    Atanh,
    Fabs,
    Radians,
    Degrees,
    IsNan,
    IsInf,
    IsFinite,
    Floor,
    Ceil,
    Trunc,
    Gamma,
    Lgamma,
};

// What a function gives: a float, a bool (isnan, isinf, isfinite) or an exact integer (floor,
// ceil, trunc).
enum class MathResult : uint8_t { Float, Bool, Integer };

// The function of a name, matched exactly; nothing for a name the module does not have.
std::optional<MathFn> math_function_named(std::string_view name);
MathResult math_result_of(MathFn fn);
// Unsupported "math.{}" with the name, for a name math_function_named does not know.
PyError unknown_math_function(std::string_view name);

// A float-valued function of a double, with its domain checks: Value "math domain error" or
// Overflow. fn must give a Float.
Result<double> math_float(MathFn fn, double x);
// isnan, isinf or isfinite of a double.
bool math_test(MathFn fn, double x);

// Python's math.gamma and math.lgamma, on the Lanczos sum.
Result<double> math_gamma(double x);
Result<double> math_lgamma(double x);

// log, log2 or log10 of an integer too large for a double, taken apart exactly into a mantissa and
// a power of two. Nothing when the integer converts to a finite double: the caller converts it and
// goes on as with a float. A negative integer beyond the range gives Value "math domain error".
std::optional<Result<double>> bigint_log(MathFn fn, const mpz_class& value);

enum class Rounding : uint8_t { Floor, Ceil, Trunc };
std::optional<Rounding> rounding_of(MathFn fn);  // floor, ceil and trunc only

// The double rounded to an exact integer: Value "cannot convert float NaN to integer" for a NaN,
// Overflow for an infinity. math.floor/ceil/trunc of a float, and int() of a float with Trunc.
Result<Integer> round_float(Rounding rounding, double x);
// num/den rounded exactly; den > 0.
Integer round_fraction(Rounding rounding, const mpz_class& num, const mpz_class& den);
// A finite double truncated toward zero; Unsupported "an integer beyond 64 bits" for NaN or an
// infinity (callers that must not meet those test first).
Result<Integer> float_to_int(double x);

// math_call below the value level. The argument as the caller reduces it: an Int as int64_t, a
// BigInt as the big integer, and every other number (Bool, Float, Mpf, Expr, and a Fraction unless
// the function is floor, ceil or trunc, for which round_fraction answers) as the double of to_float.
using MathArg = std::variant<double, int64_t, mpz_class>;
using MathValue = std::variant<double, bool, Integer>;
// An Int or BigInt with floor, ceil or trunc is given back unchanged; a BigInt with a logarithm
// takes bigint_log; any other integer is converted to the nearest double (Overflow for a BigInt
// beyond the double range) and goes on as a float.
Result<MathValue> math_apply(MathFn fn, const MathArg& arg);

// ---------------------------------------------------------------------------------------------
// Numeric built-ins.

// abs() of an int: the most negative int gives the big integer 2^63.
Integer int_abs(int64_t value);
// abs() of a complex: the C library's hypot; an infinite part gives +inf even beside a NaN;
// Overflow when both parts are finite and the magnitude is not.
Result<double> complex_abs(double re, double im);

// int() of a text: Unicode white space trimmed, one optional sign, ASCII digits with single
// underscores between them, at most 4300 digits. Value errors with Python's texts.
Result<Integer> int_from_text(std::string_view text);
// float() of a text, as Python reads it; Value "could not convert string to float: {}".
Result<double> float_from_text(std::string_view text);

// The float phase of sum(): Neumaier's compensated sum, started from the running total.
class CompensatedSum {
public:
    explicit CompensatedSum(double start) : m_sum(start) {}
    void add(double x);
    double result() const;

private:
    double m_sum;
    double m_compensation = 0.0;
};

// math.fsum: the exactly rounded sum by Shewchuk's non-overlapping partials. Infinities and NaNs
// go through the partials like every other item, so a lone infinity is itself while an infinity
// beside any other item, a NaN, or finite partials that overflow give NaN. No item gives 0.0.
class ExactSum {
public:
    void add(double x);
    double result() const;

private:
    // The partials (non-overlapping, increasing magnitude) stay in the object while they are few,
    // as they nearly always are: a sum is taken in the innermost loops of the fits.
    static constexpr size_t held_partials = 16;
    double* partials() { return m_more.empty() ? m_held.data() : m_more.data(); }
    const double* partials() const { return m_more.empty() ? m_held.data() : m_more.data(); }
    std::array<double, held_partials> m_held{};
    std::vector<double> m_more;  // all of them, once they no longer fit in m_held
    size_t m_count = 0;
};

// math.gcd: the non-negative greatest common divisor; gcd(0, 0) is 0.
Integer gcd(int64_t a, int64_t b);
Integer gcd(const mpz_class& a, const mpz_class& b);

// math.comb on 64-bit arguments: 0 when k > n; Value errors for negative n, then negative k;
// Unsupported "an integer beyond 64 bits" past the size guards.
Result<Integer> comb(int64_t n, int64_t k);

}  // namespace tal::pymath
