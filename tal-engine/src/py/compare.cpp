// Equality, ordering, identity and the hash that agrees with equality.
#include "tal/py/compare.hpp"

#include "py/nesting.hpp"

#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>
#include <cstring>

namespace tal::py {

namespace {

// Decides equality, order, identity and hashes of runtime values by their kinds. values_equal
// answers with a plain bool and counts a failed conversion as unequal, while compare_values gives
// a three-way order or an error. less_than and less_equal settle simple pairs themselves and pass
// the rest to compare_values. Numbers of different kinds are first brought to a common form, such
// as Mpf, exact rational or double. Values that are equal and hashable must hash alike, so a
// change to numeric equality has to be matched in value_hash.
bool is_plain_number(Kind k) { return k == Kind::Bool || k == Kind::Int || k == Kind::BigInt || k == Kind::Float; }

// Only the sign of c counts: comparison functions such as mpfr_cmp may return any positive or
// negative number.
Ordering order_of(int c) { return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal; }

// Ordering has no unordered case. Without the NaN test, NaN against 1.0 would fail both
// comparisons and come out as Equal.
PyResult<Ordering> compare_doubles(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return unsupported(std::string(msg::nan));
    return x < y ? Ordering::Less : x > y ? Ordering::Greater : Ordering::Equal;
}

// A side without an exact expression form makes the pair unequal, not an error.
bool exprs_equal(const PyValue& a, const PyValue& b) {
    std::optional<PyValue> x = to_exact_expr(a);
    std::optional<PyValue> y = to_exact_expr(b);
    if (!x || !y) return false;
    return expr_equal(x->as<SymExpr>(), y->as<SymExpr>());
}

// Elements compare across kinds, so an Int 1 matches a Float 1.0. The size test keeps y[i] in
// range.
bool sequences_equal(const ValueVector& x, const ValueVector& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!values_equal(x[i], y[i])) return false;
    return true;
}

// Every element of a is equal to some element of b.
bool set_within(PySet& a, PySet& b) {
    NestingGuard guard(&a);
    SharedBorrow ba(a.borrow);
    SharedBorrow bb(b.borrow);
    for (const PyValue& item : a.items)
        if (!b.contains(item)) return false;
    return true;
}

bool dicts_equal(PyDict& a, PyDict& b) {
    NestingGuard guard(&a);
    SharedBorrow ba(a.borrow);
    SharedBorrow bb(b.borrow);
    if (a.entries.size() != b.entries.size()) return false;
    // Entry order plays no part. As the sizes are equal, looking up the entries of a in b is
    // enough, without a second pass the other way.
    for (const auto& [key, value] : a.entries) {
        // Any entry of b with an equal key and an equal value will do.
        bool found = false;
        size_t at = b.find(key);
        if (at != KeyIndex::npos && values_equal(b.entries[at].second, value)) found = true;
        // Equality between Int and Float is not transitive: Float 9007199254740992.0 equals both
        // Int 9007199254740992 and Int 9007199254740993, as the Int is rounded first. b can
        // therefore hold several keys equal to this one, and the entry with the right value may
        // come after the one found.
        if (!found && at != KeyIndex::npos) {
            for (size_t i = at + 1; i < b.entries.size() && !found; ++i)
                found = values_equal(b.entries[i].first, key) && values_equal(b.entries[i].second, value);
        }
        if (!found) return false;
    }
    return true;
}

// Has three outcomes: a rational, an empty optional for NaN, or a type error for a value with no
// exact rational form. An infinity has no rational value, so the caller must settle it first, as
// compare_numbers_exact does.
PyResult<std::optional<Rational>> exact_of(const PyValue& v) {
    if (v.is(Kind::Float)) {
        if (std::isnan(v.as_float())) return std::optional<Rational>();
        Rational r = TRY(float_to_rational(v.as_float()));
        return std::optional<Rational>(std::move(r));
    }
    std::optional<Rational> r = to_exact_rational(v);
    if (!r) return type_error(fill(msg::unsupported_operand, "<"));
    return r;
}

// Each step can be undone, as both multipliers are odd and unsigned overflow wraps, so different
// inputs give different results.
uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Whole doubles within 64 bits hash as the integer they hold, so an Int and a Float that compare
// equal always hash alike.
uint64_t hash_double(double d) {
    // The bounds lie inside the int64_t range, which keeps the cast defined; NaN and infinities
    // fail them. Float 2.0 hashes as the integer 2, and -0.0 casts to 0, so it hashes like 0.0, to
    // which it is equal.
    if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) return mix(static_cast<uint64_t>(static_cast<int64_t>(d)));
    if (std::isnan(d)) return 0x7ff8000000000000ULL;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return mix(bits);
}

// Beyond 2^53 not every integer is a double. 9007199254740993 is rounded to 9007199254740992.0 and
// takes that hash, which it needs because it compares equal to that Float. Within the bound the
// direct route gives the same result as hash_double.
uint64_t hash_int(int64_t x) {
    constexpr int64_t exact = int64_t{1} << 53;
    if (x >= -exact && x <= exact) return mix(static_cast<uint64_t>(x));
    return hash_double(static_cast<double>(x));
}

}  // namespace

std::optional<std::pair<int64_t, int64_t>> small_int_pair(const PyValue& a, const PyValue& b) {
    if (a.is_small_int() && b.is_small_int()) return std::pair{a.as_int(), b.as_int()};
    return std::nullopt;
}

// Empty means no order: a side has no Mpf form or is NaN. NaN must be caught first because
// mpfr_cmp returns 0 for it, which would read as Equal.
std::optional<Ordering> compare_mpf(const PyValue& a, const PyValue& b) {
    auto x = to_mpf(a);
    auto y = to_mpf(b);
    if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return std::nullopt;
    return order_of(mpfr_cmp(x->get(), y->get()));
}

// Compares without rounding: a BigInt of 2^70 + 1 is Greater than the Float 2^70, though both are
// the same double. An empty result means NaN was involved.
PyResult<std::optional<Ordering>> compare_numbers_exact(const PyValue& a, const PyValue& b) {
    using Result = std::optional<Ordering>;
    // Infinities are answered by sign, before exact_of. Both calls from this code have a BigInt or
    // Fraction on one side, so at most one side is infinite.
    if (b.is(Kind::Float) && std::isinf(b.as_float()))
        return Result(b.as_float() > 0 ? Ordering::Less : Ordering::Greater);
    if (a.is(Kind::Float) && std::isinf(a.as_float()))
        return Result(a.as_float() > 0 ? Ordering::Greater : Ordering::Less);
    if (a.is(Kind::Float) && std::isnan(a.as_float())) return Result();
    std::optional<Rational> x = TRY(exact_of(a));
    std::optional<Rational> y = TRY(exact_of(b));
    if (!x || !y) return Result();
    return Result(order_of(rational_compare(*x, *y)));
}

// Kinds that the switch leaves out, such as Dict, BigInt and Expr, fall through to the tests below
// it, whose order matters: each one relies on the kinds already dealt with above.
bool values_equal(const PyValue& a, const PyValue& b) {
    Kind ka = a.kind(), kb = b.kind();
    if (ka == kb) {
        switch (ka) {
        case Kind::None: return true;
        case Kind::Bool:
        case Kind::Int: return a.as_int() == b.as_int();
        case Kind::Float: return a.as_float() == b.as_float();
        case Kind::Str: return a.as<PyStr>().equals(b.as<PyStr>());
        case Kind::List: {
            auto& x = a.as<PyList>();
            auto& y = b.as<PyList>();
            NestingGuard guard(&x);
            SharedBorrow bx(x.borrow);
            SharedBorrow by(y.borrow);
            return sequences_equal(x.items, y.items);
        }
        case Kind::Tuple: {
            NestingGuard guard(a.heap());
            return sequences_equal(a.as<PyTuple>().items, b.as<PyTuple>().items);
        }
        case Kind::Set: {
            auto& x = a.as<PySet>();
            // These borrows cover only the size check; set_within takes its own. With equal sizes,
            // one-way inclusion is enough for equality.
            auto& y = b.as<PySet>();
            {
                SharedBorrow bx(x.borrow);
                SharedBorrow by(y.borrow);
                if (x.items.size() != y.items.size()) return false;
            }
            return set_within(x, y);
        }
        case Kind::Poly: return poly_equal(a.as<Poly>(), b.as<Poly>());
        case Kind::Mpf: return compare_mpf(a, b) == Ordering::Equal;
        default: break;
        }
    }
    if (ka == Kind::Mpf || kb == Kind::Mpf) return compare_mpf(a, b) == Ordering::Equal;
    // Two Poly values have returned from the switch, so this is a Poly against another kind.
    if (ka == Kind::Poly || kb == Kind::Poly) return false;
    if (ka == Kind::Expr) return exprs_equal(a, b);
    if (kb == Kind::Dict && ka == Kind::Dict) return dicts_equal(a.as<PyDict>(), b.as<PyDict>());
    if (kb == Kind::Expr && ka != Kind::Dict) return exprs_equal(a, b);
    if (ka == Kind::Complex || kb == Kind::Complex) {
        auto x = to_complex(a);
        auto y = to_complex(b);
        if (x && y) return x->first == y->first && x->second == y->second;
    }
    if (ka == Kind::BigInt || kb == Kind::BigInt || ka == Kind::Fraction || kb == Kind::Fraction) {
        // An error and an empty order both count as unequal. Fraction 1/2 equals Float 0.5, but
        // 1/3 equals no Float.
        PyResult<std::optional<Ordering>> r = compare_numbers_exact(a, b);
        return r.has_value() && r.value() == Ordering::Equal;
    }
    if (is_plain_number(ka) && is_plain_number(kb)) {
        // Integers are compared as such, because as doubles 9007199254740992 and 9007199254740993
        // would be equal.
        if (a.is_small_int() && b.is_small_int()) return a.as_int() == b.as_int();
        PyResult<double> x = to_float(a);
        PyResult<double> y = to_float(b);
        return x.has_value() && y.has_value() && x.value() == y.value();
    }
    // Function, Pattern and Match values end here even when compared with themselves.
    return false;
}

PyResult<Ordering> compare_values(const PyValue& a, const PyValue& b) {
    if (auto pair = small_int_pair(a, b))
        return pair->first < pair->second   ? Ordering::Less
               : pair->first > pair->second ? Ordering::Greater
                                            : Ordering::Equal;
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Mpf || kb == Kind::Mpf) {
        std::optional<Ordering> r = compare_mpf(a, b);
        if (!r) return unsupported(std::string(msg::nan_or_not_a_number));
        return *r;
    }
    // Order between expressions goes through doubles while values_equal compares them exactly, so
    // Equal here does not imply values_equal.
    if (ka == Kind::Expr || kb == Kind::Expr) {
        double x = TRY(to_float(a));
        double y = TRY(to_float(b));
        return compare_doubles(x, y);
    }
    if (ka == Kind::BigInt || kb == Kind::BigInt || ka == Kind::Fraction || kb == Kind::Fraction) {
        std::optional<Ordering> r = TRY(compare_numbers_exact(a, b));
        if (!r) return unsupported(std::string(msg::nan));
        return *r;
    }
    if (is_plain_number(ka) && is_plain_number(kb)) {
        double x = TRY(to_float(a));
        double y = TRY(to_float(b));
        return compare_doubles(x, y);
    }
    if (ka == Kind::Str && kb == Kind::Str) {
        int c = a.as<PyStr>().text.compare(b.as<PyStr>().text);  // byte order is code-point order
        return order_of(c);
    }
    if ((ka == Kind::List && kb == Kind::List) || (ka == Kind::Tuple && kb == Kind::Tuple)) {
        NestingGuard guard(a.heap());
        ValueVector x = TRY(collect_items(a));
        ValueVector y = TRY(collect_items(b));
        size_t n = std::min(x.size(), y.size());
        // The first unequal pair decides, so [1, 3] is Greater than [1, 2, 9]. Equal elements are
        // skipped without being ordered, which lets [None, 1] be compared with [None, 2] although
        // None has no order. If no pair differs, the shorter sequence is Less.
        for (size_t i = 0; i < n; ++i)
            if (!values_equal(x[i], y[i])) return compare_values(x[i], y[i]);
        return x.size() < y.size() ? Ordering::Less : x.size() > y.size() ? Ordering::Greater : Ordering::Equal;
    }
    return type_error(std::string(msg::lt_not_supported));
}

PyResult<bool> less_than(const PyValue& a, const PyValue& b) {
    // Each call pays one unit before doing any work; a refused charge is returned as an error.
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Int) && b.is(Kind::Int)) return a.as_int() < b.as_int();
    // Answered here because < on doubles gives false for NaN, where compare_values would return an
    // error.
    if (a.is(Kind::Float) && b.is(Kind::Float)) return a.as_float() < b.as_float();
    // An Int against a Float compares as doubles, the Int rounded first.
    if (a.is(Kind::Float) && b.is(Kind::Int)) return a.as_float() < static_cast<double>(b.as_int());
    if (a.is(Kind::Int) && b.is(Kind::Float)) return static_cast<double>(a.as_int()) < b.as_float();
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Set && kb == Kind::Set) {
        auto& x = a.as<PySet>();
        auto& y = b.as<PySet>();
        // A proper subset: {1} < {1, 2} holds, {1, 2} < {1, 2} does not. For {1} and {2} both
        // directions are false, so a false result does not imply the reverse order.
        return set_within(x, y) && !set_within(y, x);
    }
    if (ka == Kind::Set || kb == Kind::Set) return type_error(fill(msg::unsupported_operand, "<"));
    // An empty order, from NaN or a value without an Mpf form, gives false and not an error.
    if (ka == Kind::Mpf || kb == Kind::Mpf) return compare_mpf(a, b) == Ordering::Less;
    // What is left for this branch is a Bool against a Float, such as True < 1.5. A BigInt goes on
    // to the exact comparison.
    if (is_plain_number(ka) && is_plain_number(kb) && (ka == Kind::Float || kb == Kind::Float) && ka != Kind::BigInt &&
        kb != Kind::BigInt) {
        double x = TRY(to_float(a));
        double y = TRY(to_float(b));
        return x < y;
    }
    Ordering r = TRY(compare_values(a, b));
    return r == Ordering::Less;
}

PyResult<bool> less_equal(const PyValue& a, const PyValue& b) {
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Int) && b.is(Kind::Int)) return a.as_int() <= b.as_int();
    if (a.is(Kind::Float) && b.is(Kind::Float)) return a.as_float() <= b.as_float();
    if (a.is(Kind::Float) && b.is(Kind::Int)) return a.as_float() <= static_cast<double>(b.as_int());
    if (a.is(Kind::Int) && b.is(Kind::Float)) return static_cast<double>(a.as_int()) <= b.as_float();
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Set && kb == Kind::Set) return set_within(a.as<PySet>(), b.as<PySet>());
    if (ka == Kind::Set || kb == Kind::Set) return type_error(fill(msg::unsupported_operand, "<="));
    auto numeric = [](Kind k) { return is_plain_number(k) || k == Kind::Mpf; };
    if (numeric(ka) && numeric(kb)) {
        // Integer pairs and any pair with a BigInt stay off doubles, where rounding could merge
        // neighbours. The other numeric pairs compare as doubles, so NaN gives false.
        bool exact = (a.is_small_int() && (b.is_small_int() || kb == Kind::BigInt)) || ka == Kind::BigInt ||
                     kb == Kind::BigInt;
        if (!exact) {
            double x = TRY(to_float(a));
            double y = TRY(to_float(b));
            return x <= y;
        }
    }
    Ordering r = TRY(compare_values(a, b));
    return r != Ordering::Greater;
}

bool is_same(const PyValue& a, const PyValue& b) {
    switch (a.kind()) {
    case Kind::None: return b.is(Kind::None);
    case Kind::Bool: return b.is(Kind::Bool) && a.as_bool() == b.as_bool();
    // Follows the small integers that CPython shares: 256 is the same as 256, while 257 is not the
    // same as 257.
    case Kind::Int: return b.is(Kind::Int) && a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case Kind::Str:
    case Kind::List:
    case Kind::Tuple:
    case Kind::Dict:
    // The same object is required; equal contents do not suffice.
    case Kind::Set: return b.kind() == a.kind() && a.heap() == b.heap();
    default: return false;
    }
}

// Empty means the value cannot be hashed.
std::optional<uint64_t> value_hash(const PyValue& v) {
    switch (v.kind()) {
    case Kind::None: return 0x6e6f6e65ULL;
    case Kind::Bool:
    case Kind::Int: return hash_int(v.as_int());
    case Kind::Float: return hash_double(v.as_float());
    // Rounding to a double gives a BigInt of 2^70 the hash of the Float it equals. 2^70 + 1 shares
    // that hash without being equal to it, so a hash match still needs values_equal.
    case Kind::BigInt: return hash_double(bigint_to_double_nearest(v.as<PyBigInt>().value));
    case Kind::Fraction: return hash_double(fraction_to_float(v.as<PyFraction>().value));
    case Kind::Complex: {
        const auto& c = v.as<PyComplex>();
        // A complex with a zero imaginary part equals the real number of its real part.
        if (c.im == 0.0) return hash_double(c.re);
        return mix(hash_double(c.re) ^ mix(hash_double(c.im) + 0x9e3779b97f4a7c15ULL));
    }
    case Kind::Str: return v.as<PyStr>().hash();
    case Kind::Tuple: {
        // Each item is folded into the running hash, which makes the order count. (1, 2) and (1.0,
        // 2.0) hash alike because their items do, and one unhashable item makes the tuple
        // unhashable.
        uint64_t h = 0x7475706c65ULL;
        for (const PyValue& item : v.as<PyTuple>().items) {
            std::optional<uint64_t> ih = value_hash(item);
            if (!ih) return std::nullopt;
            h = mix(h ^ *ih) + 0x9e3779b97f4a7c15ULL;
        }
        return h;
    }
    case Kind::Function:
    case Kind::Pattern:
    case Kind::Match: return mix(reinterpret_cast<uintptr_t>(v.heap()));  // equal to nothing
    default: return std::nullopt;                                         // mutable containers, Mpf and symbolic values
    }
}

}  // namespace tal::py
