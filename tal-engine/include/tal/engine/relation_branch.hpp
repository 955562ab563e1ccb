#pragma once
// relation_branch: solving a formula capability. Inputs are read as quantities in SI, the target
// and the defaults are settled, what is missing or inconsistent is refused in words, and the
// relation solver's value is checked against the relation's residual and judged for how many of
// its digits survive cancellation.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/engine/relation_solver.hpp"
#include "tal/expr.hpp"
#include "tal/pack.hpp"

namespace tal {

// The display text of each known quantity: "{number} {unit}" for an input, "default: {note}".
using DisplayTexts = std::map<std::string, std::string, std::less<>>;

SolveOutcome solve_relation(const Model& model, const Relation& relation, std::string_view key, const InputList& inputs,
                            const std::optional<std::string>& target);

// The quantity a name denotes: a symbol, "kind/role", a kind in any case, or a label.
std::optional<std::string> resolve_quantity_name(const Relation& relation, const Model& model, std::string_view name);

// "{symbol} ({desc}, {unit})".
std::string describe_missing_quantity(const Relation& relation, const Model& model, std::string_view symbol);

// "{symbol}='... {unit}'" for each quantity but the left-out one.
std::vector<std::string> example_inputs(const Relation& relation, const Model& model, std::string_view left_out);

// The sentence explaining why the solver found no value; empty when the quantity is unknown.
std::string explain_solve_error(const Relation& relation, const Model& model, const RelationSolveError& error,
                                const DisplayTexts& display);

// Four significant digits and the unit (no unit for "" and "1").
std::string value_with_unit_text(double x, std::string_view unit);

std::vector<OutputValue> relation_output_rows(const Relation& relation, const Model& model,
                                              const std::vector<std::string>& known_symbols, const Variables& known,
                                              const DisplayTexts& display);

}  // namespace tal
