#pragma once
// sym/node: the nodes of symbolic expressions and polynomials, immutable once built and shared
// between expressions; the runtime holds them as values without knowing the algebra.
#include "tal/heap.hpp"
#include "tal/rational.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tal::sym {

enum class SymKind : uint8_t { Number, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, NaN };
enum class SymFunction : uint8_t {
    Sin,
    Cos,
    Tan,
    Sec,
    Csc,
    Cot,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Exp,
    Log,
    Abs,
};

struct SymExpr;
using ExprRef = Ref<SymExpr>;

// An immutable shared list of expressions: the terms of a sum, the factors of a product.
struct ExprList final : HeapObject {
    explicit ExprList(std::vector<ExprRef> e) : items(std::move(e)) {}
    std::vector<ExprRef> items;
};

// One node of an expression; never changed after it is built, its parts shared.
struct SymExpr final : HeapObject {
    SymKind kind = SymKind::Number;
    Rational number;         // Number
    std::string name;        // Symbol
    Ref<ExprList> list;      // Add, Mul
    ExprRef base, exponent;  // Pow
    SymFunction function = SymFunction::Sin;
    ExprRef argument;  // Func
};

// A polynomial in one generator: rational coefficients, lowest degree first, and an optional
// shared list of symbolic coefficients.
struct Poly final : HeapObject {
    std::vector<Rational> coefficients;
    std::string generator;
    Ref<ExprList> symbolic_coeffs;
};

ExprRef make_number(Rational value);
// Structural equality: the same nodes in the same order.
bool expr_equal(const SymExpr& a, const SymExpr& b);
bool poly_equal(const Poly& a, const Poly& b);

}  // namespace tal::sym
