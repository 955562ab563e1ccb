// Polynomial arithmetic, division, gcd, calculus and square-free decomposition (Yun's algorithm).
#include "tal/sym/poly.hpp"

namespace tal::sym {

namespace {

// Computes with polynomials whose coefficients are stored lowest power first. The last stored
// coefficient is nonzero and the zero polynomial is an empty list; poly_from_coeffs restores this
// after each operation by stripping trailing zeros. Degree tests, division and the end of the gcd
// loop all depend on it. Functions taking bare coefficients assume the same generator as their
// first argument.
void strip(Coeffs& c) {
    while (!c.empty() && c.back().is_zero()) c.pop_back();
}

PolyRef build(Coeffs c, const std::string& generator) { return poly_from_coeffs(std::move(c), generator); }

PolyRef copy_of(const Poly& a) {
    auto* p = new Poly();
    p->coefficients = a.coefficients;
    p->generator = a.generator;
    p->symbolic_coeffs = a.symbolic_coeffs;
    return PolyRef::adopt(p);
}

}  // namespace

PolyRef poly_from_coeffs(Coeffs coeffs, std::string generator) {
    strip(coeffs);
    auto* p = new Poly();
    p->coefficients = std::move(coeffs);
    p->generator = std::move(generator);
    return PolyRef::adopt(p);
}

// Returns the highest power first, the reverse of storage, and a single 0 for the zero polynomial.
Coeffs poly_all_coeffs(const Poly& p) {
    if (p.coefficients.empty()) return {Rational()};
    return Coeffs(p.coefficients.rbegin(), p.coefficients.rend());
}

PolyRef poly_add(const Poly& a, const Coeffs& b) {
    Coeffs r(std::max(a.coefficients.size(), b.size()));
    for (size_t i = 0; i < r.size(); ++i) {
        if (i < a.coefficients.size()) r[i] = rational_add(r[i], a.coefficients[i]);
        if (i < b.size()) r[i] = rational_add(r[i], b[i]);
    }
    return build(std::move(r), a.generator);
}

PolyRef poly_neg(const Poly& a) {
    Coeffs r;
    for (const Rational& c : a.coefficients) r.push_back(rational_neg(c));
    PolyRef p = build(std::move(r), a.generator);
    // build does not carry symbolic coefficients over, so they are negated and attached
    // separately.
    if (a.symbolic_coeffs) {
        std::vector<ExprRef> negated;
        for (const ExprRef& c : a.symbolic_coeffs->items) negated.push_back(expr_neg(c));
        p->symbolic_coeffs = Ref<ExprList>::adopt(new ExprList(std::move(negated)));
    }
    return p;
}

PolyRef poly_mul(const Poly& a, const Coeffs& b) {
    // An empty factor means zero. With both empty, the unsigned size below would wrap around.
    if (a.coefficients.empty() || b.empty()) return build({}, a.generator);
    Coeffs r(a.coefficients.size() + b.size() - 1);
    for (size_t i = 0; i < a.coefficients.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) r[i + j] = rational_add(r[i + j], rational_mul(a.coefficients[i], b[j]));
    return build(std::move(r), a.generator);
}

// Starts from 1, so a power of 0 gives 1 even for the zero polynomial.
PolyRef poly_pow(const Poly& a, uint32_t n) {
    PolyRef r = build({rational_from_ints(1, 1)}, a.generator);
    for (uint32_t i = 0; i < n; ++i) r = poly_mul(*r, a.coefficients);
    return r;
}

PolyRef poly_monic(const Poly& a) {
    // The zero polynomial has no leading coefficient to invert.
    if (a.coefficients.empty()) return copy_of(a);
    Rational v = rational_reciprocal(a.coefficients.back());
    Coeffs r;
    for (const Rational& c : a.coefficients) r.push_back(rational_mul(c, v));
    return build(std::move(r), a.generator);
}

// Long division giving quotient and remainder; b must not be empty and its last coefficient must
// be nonzero. For x^2 - 1 by x - 1, each of the two steps finds a quotient coefficient of 1,
// giving x + 1 and remainder 0.
std::pair<PolyRef, PolyRef> poly_divmod(const Poly& a, const Coeffs& b) {
    size_t n = a.coefficients.size(), m = b.size();
    if (n < m) return {build({}, a.generator), copy_of(a)};
    Coeffs rem = a.coefficients;
    Coeffs quot(n - m + 1);
    const Rational& lead = b.back();
    // The index is unsigned, so it is tested before being decremented, and the last pass still
    // runs with k = 0.
    for (size_t k = n - m + 1; k-- > 0;) {
        Rational t = rational_div(rem[k + m - 1], lead);
        for (size_t j = 0; j < m; ++j) rem[k + j] = rational_sub(rem[k + j], rational_mul(t, b[j]));
        quot[k] = std::move(t);
    }
    return {build(std::move(quot), a.generator), build(std::move(rem), a.generator)};
}

PolyRef poly_gcd(const Poly& a, const Poly& b) {
    PolyRef x = copy_of(a), y = copy_of(b);
    // Each remainder is shorter than its divisor once stripped, so the loop ends. The final monic
    // step makes the result independent of constant factors.
    while (!y->coefficients.empty()) {
        PolyRef r = poly_divmod(*x, y->coefficients).second;
        x = std::move(y);
        y = std::move(r);
    }
    return poly_monic(*x);
}

PolyRef poly_diff(const Poly& a) {
    const Coeffs& c = a.coefficients;
    if (c.size() < 2) return build({}, a.generator);
    Coeffs r;
    for (size_t i = 0; i + 1 < c.size(); ++i)
        r.push_back(rational_mul(rational_from_ints(static_cast<int64_t>(i + 1), 1), c[i + 1]));
    return build(std::move(r), a.generator);
}

PolyRef poly_integrate(const Poly& a) {
    // The leading zero is the constant of integration; for a zero input it is stripped again.
    Coeffs r{Rational()};
    for (size_t i = 0; i < a.coefficients.size(); ++i)
        r.push_back(rational_div(a.coefficients[i], rational_from_ints(static_cast<int64_t>(i + 1), 1)));
    return build(std::move(r), a.generator);
}

PolyRef poly_sqf_part(const Poly& a) {
    if (a.coefficients.size() < 2) return poly_monic(a);
    // The gcd with the derivative holds the surplus repeats: (x-1)^2*(x+2) is divided by x - 1,
    // leaving (x-1)*(x+2).
    PolyRef g = poly_gcd(a, *poly_diff(a));
    return poly_monic(*poly_divmod(a, g->coefficients).first);
}

// Returns the leading coefficient and monic factors with their multiplicities. For (x-1)^2*(x+2),
// b starts as (x-1)*(x+2) and d as x + 2; the first pass yields x + 2 with 1, then d is 0 and the
// second yields x - 1 with 2.
SqfList poly_sqf_list(const Poly& f) {
    SqfList out;
    if (f.coefficients.empty()) return out;
    out.coefficient = f.coefficients.back();
    if (f.coefficients.size() == 1) return out;
    PolyRef p = poly_monic(f);
    PolyRef h = poly_diff(*p);
    PolyRef g = poly_gcd(*p, *h);
    PolyRef b = poly_divmod(*p, g->coefficients).first;
    PolyRef c = poly_divmod(*h, g->coefficients).first;
    PolyRef d = poly_add(*c, poly_neg(*poly_diff(*b))->coefficients);
    uint32_t m = 1;
    while (b->coefficients.size() >= 2) {
        PolyRef a = poly_gcd(*b, *d);
        // A constant gcd means no factor has multiplicity m, but m must still advance.
        if (a->coefficients.size() >= 2) out.factors.emplace_back(a, m);
        b = poly_divmod(*b, a->coefficients).first;
        c = poly_divmod(*d, a->coefficients).first;
        d = poly_add(*c, poly_neg(*poly_diff(*b))->coefficients);
        ++m;
    }
    return out;
}

}  // namespace tal::sym
