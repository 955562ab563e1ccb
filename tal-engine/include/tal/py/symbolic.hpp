#pragma once
// py/symbolic: the payloads of the Expr and Poly kinds, what the runtime itself does with them
// (structural equality, numeric value, exact conversion), and the entry points through which it
// reaches the symbolic algebra for printing and operators. The algebra fills those entry points
// once, before it builds any expression; while one is empty the runtime answers as documented
// beside it.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal::py {

enum class SymKind : uint8_t { Number, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, NaN };
enum class SymFunction : uint8_t {
    Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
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
    Rational number;                 // Number
    std::string name;                // Symbol
    Ref<ExprList> list;              // Add, Mul
    ExprRef base, exponent;          // Pow
    SymFunction function = SymFunction::Sin;
    ExprRef argument;                // Func
};

// A polynomial in one generator: rational coefficients, lowest degree first, and an optional
// shared list of symbolic coefficients.
struct Poly final : HeapObject {
    std::vector<Rational> coefficients;
    std::string generator;
    Ref<ExprList> symbolic_coeffs;
};

ExprRef expr_number(Rational value);
PyValue expr_value(ExprRef expr);
bool expr_equal(const SymExpr& a, const SymExpr& b);
bool poly_equal(const Poly& a, const Poly& b);

enum class ExprFailure : uint8_t { NoValue = 0, Domain = 1 };
struct ExprFloat {
    std::optional<double> value;
    ExprFailure failure = ExprFailure::NoValue;   // when there is no value
};
using SymbolLookup = std::function<std::optional<double>(std::string_view name)>;
// The numeric value of an expression; always finite when given.
ExprFloat expr_to_float(const SymExpr& e, const SymbolLookup& lookup);

// Either a result, or nothing when the hook does not apply to the operands.
using HookResult = std::optional<ValueResult>;

struct SymbolicHooks {
    std::string (*expr_to_string)(const SymExpr&) = nullptr;
    // poly_as_expr: the sum of each coefficient times the generator's power.
    ExprRef (*poly_as_expr)(const Poly&) = nullptr;
    HookResult (*symbolic_operator)(const PyValue&, const PyValue&, std::string_view op) = nullptr;
    ExprRef (*expr_neg)(const SymExpr&) = nullptr;
    Ref<Poly> (*poly_neg)(const Poly&) = nullptr;
};

SymbolicHooks& symbolic_hooks();
// Filled by the symbolic algebra (pysym); the first use of the hooks calls it once. It also fills
// the method hooks of the Expr and Poly kinds.
void install_symbolic_algebra(SymbolicHooks& hooks);

// The symbolic operator of two operands: nothing unless one operand is an Expr or a Poly.
HookResult symbolic_operator(const PyValue& a, const PyValue& b, std::string_view op);

}  // namespace tal::py
