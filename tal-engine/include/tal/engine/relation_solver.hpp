#pragma once
// relation_solver: computes the target quantity of a formula capability (a pack relation) from the
// known SI values: closed forms, Newton polishing on the relation's residual, and a judgement of
// whether the value can be trusted, with the reason as a RelationSolveError when it cannot.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/expr.hpp"
#include "tal/pack.hpp"

namespace tal {

// A computed value of the target and its error estimate (non-negative, possibly infinite).
struct Candidate {
    double x = 0.0;
    double e = 0.0;
};

enum class RelationSolveErrorKind : uint8_t {
    SignViolated = 0,     // a known quantity breaks its sign: symbol and value
    ImpossibleValue = 1,  // values rejected by the target's sign
    NoRealValue = 2,
    SeveralValues = 3,  // the accepted values
    OutOfRange = 4,     // decimal exponent m
    NoDigitSurvives = 5,
    ImpossibleMagnitude = 6,  // sign and decimal exponent m
};

struct RelationSolveError {
    RelationSolveErrorKind kind = RelationSolveErrorKind::NoRealValue;
    std::string symbol;          // the target's; for SignViolated the offending known quantity's
    double value = 0.0;          // SignViolated: the quantity's SI value
    std::vector<double> values;  // ImpossibleValue: rejected; SeveralValues: accepted, in order
    double m = 0.0;              // OutOfRange, ImpossibleMagnitude: log10 of the modulus
    int sign = 0;                // ImpossibleMagnitude: -1, 0 or 1
};

using TargetSolution = std::variant<Candidate, RelationSolveError>;

struct ResidualValue {
    double f = 0.0;  // the sum of the residual terms' real parts
    double b = 0.0;  // the sum of their error bounds
};

struct RelativeResidual {
    double r = 0.0;  // relative residual
    double t = 0.0;  // its tolerance from rounding
};

TargetSolution solve_relation_target(const Relation& relation, std::string_view target, const Variables& known);

// The residual terms at the known values with the target set to x; nothing when a term fails, has
// a non-finite real part or an imaginary part other than exactly 0.
std::optional<ResidualValue> residual_at(const std::vector<ExprNode>& terms, const Variables& known,
                                         std::string_view target, double x);

// The relation's relative residual at these values, the answer's self-check.
std::optional<RelativeResidual> relation_residual(const Relation& relation, const Variables& variables);

// The sign (-1, 0 or 1) of a value that may be too large to evaluate; nothing when unknown.
std::optional<int> expression_sign(const ExprNode& node, const Variables& variables);

bool contains_log1p(const ExprNode& node);

}  // namespace tal
