#pragma once
// figures/readings: how every generic figure looks at a solved answer. The outputs as uniform
// records, the quantities that curves follow, the first short text output and a one-line summary
// for captions, with the readers of numbers, lists, point rows and complex numbers they share.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/expr.hpp"  // Complex
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal {

struct AnswerOutput {
    std::string name;
    std::string unit_text;  // "1" for a pure number; may be empty
    std::string meaning;    // may be empty
    json::Value value;
};

// One quantity of an answer: a whole output, or one element of a list output.
struct QuantityRef {
    std::string name;
    std::optional<size_t> index;
    bool operator==(const QuantityRef&) const = default;
};

// "conc" for a whole output, "conc[2]" for index 1.
std::string quantity_ref_text(const QuantityRef& ref);

// The outputs of a solved answer: one per value row of a procedure, or the solved symbol of a relation.
std::vector<AnswerOutput> answer_outputs(const Model& model, std::string_view key, const SolveOutcome& outcome);

// The first output of that name, or nullptr.
const AnswerOutput* first_output_named(const std::vector<AnswerOutput>& outputs, std::string_view name);

// A JSON number whose text reads as a finite double.
std::optional<double> finite_number(const json::Value& value);

std::optional<double> quantity_number(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref);
// Every element a finite JSON number, else nothing; [] gives an empty list.
std::optional<std::vector<double>> json_number_list(const std::vector<json::Value>& items);
// 1 to 40 rows of one length (1 to 40) of finite numbers, else nothing.
std::optional<std::vector<std::vector<double>>> json_point_rows(const json::Value& value);
std::optional<Complex> read_complex_value(const json::Value& value);
// "1.5 + 2i", "-0.5 - 0.866i"; the real part alone when the imaginary part is exactly 0.
std::string complex_text(Complex z);

// "yes"/"no" for a boolean, a string of at most 48 characters itself; nothing otherwise.
std::optional<std::string> short_value_text(const json::Value& value);
std::optional<std::string> output_summary(const AnswerOutput& output);

// The procedure's primary output, else the answer's solved_for, else empty.
std::string primary_name(const Model& model, std::string_view key, const SolveOutcome& outcome);
// At most 4 quantities that curves follow.
std::vector<QuantityRef> tracked_quantities(const std::vector<AnswerOutput>& outputs, std::string_view primary);
std::optional<std::string> text_output_name(const std::vector<AnswerOutput>& outputs);
// At most 64 characters for captions.
std::string answer_summary(const std::vector<AnswerOutput>& outputs, std::string_view primary,
                           const std::vector<QuantityRef>& tracked);

// The quantities the probe of sweep candidates watches, with their baseline numbers.
std::vector<std::pair<QuantityRef, std::optional<double>>> probe_quantities(const std::vector<AnswerOutput>& outputs,
                                                                            const std::vector<QuantityRef>& tracked);
// At most 4 output names with their baseline short texts.
std::vector<std::pair<std::string, std::string>> reported_outputs(const std::vector<AnswerOutput>& outputs,
                                                                  const std::optional<std::string>& text_output);

}  // namespace tal
