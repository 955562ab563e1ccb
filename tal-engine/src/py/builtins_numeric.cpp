// The numeric built-ins on runtime values: the choice by kind, the phases of sum(), and the
// argument rules of gcd and comb. The arithmetic on plain numbers is pymath's.
#include "tal/py/builtins_numeric.hpp"

#include "py/pymath_integer.hpp"
#include "tal/pymath.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>
#include <string>

namespace tal::py {

namespace {

constexpr std::string_view no_denominator = "object has no attribute 'denominator'";

ValueResult rational_trunc_value(const Rational& q) {
    return integer_value(pymath::round_fraction(pymath::Rounding::Trunc, q.numerator(), q.denominator()));
}

bool is_float_phase_kind(const PyValue& v) {
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Float:
    case Kind::Mpf: return true;
    default: return false;
    }
}

PyError integer_required() { return type_error(std::string(msg::integer_required)); }

// The 64-bit argument of comb: Bool or Int; a BigInt is beyond this runtime, anything else refused.
PyResult<int64_t> comb_argument(const PyValue& v) {
    if (v.is_small_int()) return v.as_int();
    if (v.is(Kind::BigInt)) return unsupported(std::string(msg::integer_beyond_64_bits));
    return integer_required();
}

}  // namespace

ValueResult builtin_abs(const PyValue& x) {
    switch (x.kind()) {
    case Kind::Bool: return make_int(x.as_int());
    case Kind::Int: return integer_value(pymath::int_abs(x.as_int()));
    case Kind::BigInt: return int_from_bigint(bigint_abs(x.as<PyBigInt>().value));
    case Kind::Float: return make_float(std::fabs(x.as_float()));
    case Kind::Complex: {
        const auto& c = x.as<PyComplex>();
        double m = TRY(pymath::complex_abs(c.re, c.im));
        return make_float(m);
    }
    case Kind::Fraction: {
        const Rational& q = x.as<PyFraction>().value;
        if (q.sign() >= 0) return x;
        return make_fraction(rational_neg(q));
    }
    // The magnitude rounds like the value, so the nearest float of |x| is |nearest float of x|.
    case Kind::Mpf: return make_float(std::fabs(mpf_to_float(x.as<PyMpf>().value)));
    default: return unsupported_operand("abs");
    }
}

ValueResult float_to_int(double x) { return integer_value(pymath::float_to_int(x)); }

ValueResult builtin_int(const PyValue& x) {
    switch (x.kind()) {
    case Kind::Bool: return make_int(x.as_int());
    case Kind::Int:
    case Kind::BigInt: return x;
    case Kind::Float: return integer_value(pymath::round_float(pymath::Rounding::Trunc, x.as_float()));
    case Kind::Fraction: return rational_trunc_value(x.as<PyFraction>().value);
    case Kind::Str: return integer_value(pymath::int_from_text(x.as<PyStr>().text));
    case Kind::Expr: {
        const auto& e = x.as<SymExpr>();
        if (e.kind == SymKind::Number) return rational_trunc_value(e.number);
        double d = TRY(to_float(x));
        return integer_value(pymath::round_float(pymath::Rounding::Trunc, d));
    }
    case Kind::Mpf: {
        double d = TRY(to_float(x));
        return integer_value(pymath::round_float(pymath::Rounding::Trunc, d));
    }
    default: return unsupported_operand("int");
    }
}

ValueResult builtin_float(const PyValue& x) {
    if (x.is(Kind::Str)) {
        double d = TRY(pymath::float_from_text(x.as<PyStr>().text));
        return make_float(d);
    }
    double d = TRY(to_float(x));
    return make_float(d);
}

ValueResult denominator_of(const PyValue& x) {
    if (x.is_int_like()) return make_int(1);
    if (x.is(Kind::Fraction)) return int_from_bigint(x.as<PyFraction>().value.denominator());
    return type_error(std::string(no_denominator));
}

ValueResult builtin_sum(const PyValue& iterable, const std::optional<PyValue>& start) {
    PyValue total = start ? *start : make_int(0);
    ValueVector items = TRY(collect_items(iterable));
    size_t next = 0;

    // Exact phase: an integer total takes integer items exactly.
    auto is_integer_total = [&] { return total.is(Kind::Int) || total.is(Kind::BigInt); };
    while (next < items.size() && is_integer_total() && items[next].is_int_like()) {
        total = TRY(add_values(total, items[next]));
        ++next;
    }
    if (next == items.size() && is_integer_total()) return total;

    // Float phase: the total and every remaining item are plain numbers; an int prefix enters as one
    // value. NOTE: a start of True or False lands here even with no items, and gives a Float.
    bool all_float_kinds = is_float_phase_kind(total);
    for (size_t i = next; all_float_kinds && i < items.size(); ++i) all_float_kinds = is_float_phase_kind(items[i]);
    if (all_float_kinds) {
        double s = TRY(to_float(total));
        pymath::CompensatedSum sum(s);
        for (size_t i = next; i < items.size(); ++i) {
            double x = TRY(to_float(items[i]));
            sum.add(x);
        }
        return make_float(sum.result());
    }

    // Generic phase: + in order, so fractions stay exact and lists concatenate.
    for (size_t i = next; i < items.size(); ++i) total = TRY(add_values(total, items[i]));
    return total;
}

ValueResult math_fsum(const PyValue& iterable) {
    // A list or tuple is read in place: reading a float cannot change it.
    if (iterable.is(Kind::List)) {
        auto& list = iterable.as<PyList>();
        SharedBorrow borrow(list.borrow);
        return math_fsum_items(list.items);
    }
    if (iterable.is(Kind::Tuple)) return math_fsum_items(iterable.as<PyTuple>().items);
    ValueVector items = TRY(collect_items(iterable));
    return math_fsum_items(items);
}

ValueResult math_fsum_items(std::span<const PyValue> items) {
    // A failed conversion leaves nothing behind, so each item can be summed as it is read.
    pymath::ExactSum sum;
    for (const PyValue& item : items) {
        double x = TRY(to_float(item));
        sum.add(x);
    }
    return make_float(sum.result());
}

ValueResult math_gcd(const PyValue& a, const PyValue& b) {
    if (!a.is_int_like() || !b.is_int_like()) return integer_required();
    if (a.is_small_int() && b.is_small_int()) return integer_value(pymath::gcd(a.as_int(), b.as_int()));
    return integer_value(pymath::gcd(*to_bigint(a), *to_bigint(b)));
}

ValueResult math_comb(const PyValue& n, const PyValue& k) {
    int64_t nn = TRY(comb_argument(n));
    int64_t kk = TRY(comb_argument(k));
    return integer_value(pymath::comb(nn, kk));
}

}  // namespace tal::py
