#pragma once
// figures/candidates: every capability input described once (InputSpec), and the numeric
// quantities of the request that a figure could vary (SweepCandidate): whole numbers and integers,
// single entries of lists, single cells of matrices and whole numbers written inside texts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/figures/readings.hpp"
#include "tal/pack.hpp"
#include "tal/typed_input.hpp"

namespace tal {

struct InputSpec {
    bool has_minimum = false;
    double minimum = 0.0;
    bool has_maximum = false;
    double maximum = 0.0;
    std::optional<ProcedureInput> pack_input;  // absent for a relation symbol
    std::string symbol;
    std::string meaning;
    std::string type;  // "number" when the pack gives none
    std::string unit;  // empty for the kind "number" or an unknown kind
    std::vector<std::string> choices;
};

// The meaning, or the symbol when the meaning is empty.
std::string input_label(const InputSpec& spec);

// The first spec of that symbol, or nullptr.
const InputSpec* spec_named(const std::vector<InputSpec>& specs, std::string_view name);

// A typed input read by its pack type, as a solve reads it; nothing without a pack input or for a
// value that does not read.
std::optional<TypedInput> typed_input_of(const InputSpec& spec, const InputValue& value);

// One spec per input of the procedure, or per symbol of the relation, with this key.
std::vector<InputSpec> input_specs(const Model& model, std::string_view key);

enum class CandidateLocation : uint8_t { WholeInput, Element };

// A number written inside a text input: the whole text and the byte range of the number.
struct TextNumber {
    std::string text;
    size_t start = 0;
    size_t end = 0;
    bool operator==(const TextNumber&) const = default;
};

struct SweepCandidate {
    CandidateLocation location = CandidateLocation::WholeInput;
    size_t index = 0;  // matrix cells: row × columns + column
    bool has_minimum = false;
    double minimum = 0.0;
    bool has_maximum = false;
    double maximum = 0.0;
    std::optional<double> step;  // filled by the probe
    bool matrix = false;
    size_t columns = 0;
    std::string name;
    std::string unit_text;
    std::string label;
    std::string display_unit;
    std::vector<double> values;
    std::vector<QuantityRef> tracked;  // filled by the probe
    std::optional<TextNumber> text_number;
    std::optional<std::string> shade_by;                 // filled by the probe
    std::optional<std::vector<double>> explicit_values;  // filled by the probe
    double value = 0.0;
    bool integer = false;
    bool wide = false;
    bool geometric = false;
    bool scan_outward = false;
};

// The leading number of a value text and the rest as its unit text ("12.5 mM" gives 12.5 and "mM").
std::optional<std::pair<double, std::string>> split_number_unit(std::string_view text);

// A text that reads as an assignment list or a logic formula is not scanned for numbers.
bool reads_as_assignments_or_formula(std::string_view text);

// False when the candidate's value is a whole number named like an edge node and its input is a
// number or vector.
bool keeps_candidate_with_nodes(const std::vector<std::string>& node_names, const std::vector<InputSpec>& specs,
                                const SweepCandidate& candidate);

// The node names of the request's edge-list inputs (first 200 edges each), in first-seen order.
std::vector<std::string> edge_node_names(const InputList& inputs, const std::vector<InputSpec>& specs);

// The candidates of a request in their order, cut to max(1, left / 10).
std::vector<SweepCandidate> collect_candidates(const InputList& inputs, const std::vector<InputSpec>& specs,
                                               uint64_t evaluations_left);

}  // namespace tal
