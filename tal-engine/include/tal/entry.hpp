#pragma once
// entry: the entries through which the engine reaches a model's own code, and the records
// they exchange. The model's registration stores them into the Model once, after loading the pack
// and before the Model is shared; each may be called from several threads at once.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/json.hpp"
#include "tal/typed_input.hpp"

namespace tal {

// One computed output: its name and its value as JSON.
struct OutputRow {
    std::string name;
    json::Value value;
    bool operator==(const OutputRow&) const = default;
};

// What the compute entry gives back.
struct ProcedureRejected {
    std::string message;  // the procedure's user-facing refusal, without the capability's name
};
struct ProcedureFailed {};  // unknown key, missing input, any other error, or a result of the wrong shape
struct ProcedureRows {
    std::vector<OutputRow> rows;  // in the order of the procedure's result
    double residual = 0.0;        // largest relative difference to a re-run; +inf when it failed, NaN when stopped
};
using ProcedureOutcome = std::variant<ProcedureRejected, ProcedureFailed, ProcedureRows>;

// One figure of an answer.
struct FigureRecord {
    std::string slug;
    std::string kind;
    std::string title;
    std::string svg;
    std::string caption;
    bool operator==(const FigureRecord&) const = default;
};

// Filled by the figure builder once per answer; defined with the figure services.
struct FigureContext;

// Capability key and the read inputs to the procedure's outcome.
using ComputeEntry = std::function<ProcedureOutcome(std::string_view key, const TypedInputs& inputs)>;
// Capability key and the read inputs to the procedure's input checks alone, for a value that is judged before
// it is used: nothing when the checks pass and the procedure stopped before its work; otherwise the outcome
// the compute entry gives (its refusal, a failure, or the rows of a procedure that has no separate checks
// and so computed its answer).
using CheckEntry = std::function<std::optional<ProcedureOutcome>(std::string_view key, const TypedInputs& inputs)>;
// The figure context to the model's own figures. The entry may raise the context's count of runs.
using FigureEntry = std::function<std::vector<FigureRecord>(FigureContext& context)>;

}  // namespace tal
