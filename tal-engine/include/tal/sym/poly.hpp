#pragma once
// sym/poly: polynomials in one generator with exact rational coefficients, lowest degree first, the
// zero polynomial being the empty list. Every operation builds a new polynomial with the first
// operand's generator and no symbolic coefficients; operands are never changed.
#include "tal/sym.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace tal::sym {

using Coeffs = std::vector<Rational>;
using PolyRef = Ref<Poly>;

PolyRef poly_from_coeffs(Coeffs coeffs, std::string generator);
Coeffs poly_all_coeffs(const Poly& p);  // highest degree first; [0] for the zero polynomial
PolyRef poly_add(const Poly& a, const Coeffs& b);
PolyRef poly_neg(const Poly& a);  // symbolic coefficients are negated too
PolyRef poly_mul(const Poly& a, const Coeffs& b);
PolyRef poly_pow(const Poly& a, uint32_t n);
PolyRef poly_monic(const Poly& a);
std::pair<PolyRef, PolyRef> poly_divmod(const Poly& a, const Coeffs& b);  // b nonzero
PolyRef poly_gcd(const Poly& a, const Poly& b);
PolyRef poly_diff(const Poly& a);
PolyRef poly_integrate(const Poly& a);
PolyRef poly_sqf_part(const Poly& a);
struct SqfList {
    Rational coefficient;
    std::vector<std::pair<PolyRef, uint32_t>> factors;
};
SqfList poly_sqf_list(const Poly& a);

}  // namespace tal::sym
