#pragma once
// engine: the one operation through which a capability of a loaded Model is computed. A procedure
// capability has its inputs read by type and unit, its required inputs and conditions checked,
// and its outputs computed by the model's compute entry (or by the pack's output expressions);
// a formula capability goes to the relation branch. Every path ends in a SolveOutcome; nothing
// is thrown to the caller, and a defect inside the model's code becomes "INTERNAL_ERROR".
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/entry.hpp"
#include "tal/expr.hpp"
#include "tal/pack.hpp"

namespace tal {

// Solves the capability with this key. A procedure ignores the target.
SolveOutcome solve(const Model& model, std::string_view key, const InputList& inputs,
                   const std::optional<std::string>& target);

// The procedure branch of solve.
SolveOutcome run_procedure(const Model& model, std::string_view key, const InputList& inputs);

// Why solving would refuse these inputs, found without computing where the model's check entry can stop a
// procedure after its input checks: the outcome solve gives, or nothing when solve would answer. A
// capability whose work costs no more than its checks is solved.
std::optional<SolveOutcome> check_inputs(const Model& model, std::string_view key, const InputList& inputs,
                                         const std::optional<std::string>& target);

// A number-typed input in SI: a quantity with a unit when its kind is listed (and not "number"),
// else a plain number ("3/4", "1 000"). The refusal is the outcome the solve reports.
std::variant<double, SolveOutcome> read_number_input(const Model& model, const ProcedureInput& input,
                                                     std::string_view name, const InputValue& value);

// "INVALID_INPUT" with "{name}: {message}.", carrying the si list and the primary output as solved_for.
SolveOutcome procedure_error_outcome(const Procedure& procedure, const std::vector<std::pair<std::string, double>>& si,
                                     std::string_view message);

// "INTERNAL_ERROR" with the message that asks for a report, nothing else.
SolveOutcome internal_error_outcome();

// The unit of a kind; empty for "number" and for a kind the pack does not list.
std::string unit_of_kind(const Model& model, std::string_view kind);

std::vector<ValueRow> rows_to_values(const Procedure& procedure, const Model& model,
                                     const std::vector<OutputRow>& rows);

// The outcome of a computed answer: "SOLVED" when the residual is at most 1e-9, else
// "INTERNAL_ERROR" with the values withheld.
SolveOutcome assemble_outcome(double residual, const Procedure& procedure, std::vector<ValueRow> values,
                              std::vector<std::pair<std::string, double>> si,
                              const std::vector<std::string>& number_input_names, const Variables& si_numbers,
                              const std::map<std::string, std::string, std::less<>>& texts, const Model& model);

// Sets the name's number, replacing an earlier one.
void store_number(Variables& table, std::string_view name, double x);

}  // namespace tal
