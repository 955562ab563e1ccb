#pragma once
// figure_services: what figure code uses to draw more than one answer holds. Re-solving with
// changed inputs under a run limit that every figure of one answer shares, reading numbers, lists
// and texts out of an outcome, reading the request's inputs back by their declared type, and a
// short caption text of the inputs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/entry.hpp"
#include "tal/pack.hpp"
#include "tal/typed_input.hpp"

namespace tal {

// Filled once per answer by the figure builder and handed to the model's figure entry. The
// services below raise `runs` by one for each re-solve they make and change nothing else.
struct FigureContext {
    const Model* model = nullptr;
    std::string key;
    InputList inputs;
    SolveOutcome answer;
    std::optional<std::string> target;
    uint32_t runs = 0;
    uint32_t run_limit = 400;
};

// Changes as (name, value): a name the request gives replaces its first value, any other is added.
using InputChanges = std::vector<std::pair<std::string_view, InputValue>>;

// Each re-solve gives the outcome only when it is "SOLVED"; past the run limit it gives nothing
// without solving.
std::optional<SolveOutcome> solve_with_changed_inputs(FigureContext& context, const InputChanges& changes);
std::optional<SolveOutcome> solve_with_value(FigureContext& context, std::string_view name, double x);
std::optional<SolveOutcome> solve_other_capability(FigureContext& context, std::string_view key,
                                                   const InputList& inputs);

std::optional<double> outcome_number(const SolveOutcome& outcome, std::string_view name);
// NOTE: not si_value: <signal.h> defines that name as a macro.
std::optional<double> si_value_of(const std::vector<std::pair<std::string, double>>& si, std::string_view name);
std::optional<std::vector<double>> outcome_number_list(const std::vector<ValueRow>& values, std::string_view name);
std::optional<std::string> outcome_value_text(const std::vector<ValueRow>& values, std::string_view name);

std::optional<TypedInput> typed_input(const FigureContext& context, std::string_view name);
std::optional<std::string> input_text(const FigureContext& context, std::string_view name);
std::optional<std::vector<double>> input_numbers(const FigureContext& context, std::string_view name);
std::optional<Matrix> input_matrix(const FigureContext& context, std::string_view name);

// " Your inputs: a = 1, b = 2." for at most the first eight; empty without inputs.
std::string describe_inputs(const InputList& inputs);
std::optional<std::string> input_value_text(const InputValue& value);
// At most max(n, 3) characters: a longer text keeps at most max(n - 3, 0), ending after a whole word
// unless that word is longer than half of what is kept, and ends with "...". The one shortener of the figures, the
// engine's and the model's.
std::string shorten_text(std::string_view text, size_t n);
InputList clone_inputs(const InputList& inputs);
InputValue clone_input_value(const InputValue& value);

}  // namespace tal
