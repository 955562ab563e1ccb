#pragma once
// capability: the editable form of one capability (its inputs with value and unit texts that start
// at the worked example) and the small lookups of the model description around it.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/description.hpp"
#include "tal/pack.hpp"

namespace talvio {

struct SearchHit;

struct FormInput {
    std::string symbol;
    std::string label;
    std::string unit;  // the unit of the input's kind; empty or "1" means the input has no unit
    std::string type;
    std::vector<std::string> choices;
    std::string value_text;
    std::string unit_text;
    std::string example_value;
    std::string example_unit;
    bool required = false;
};

// Whether an input of this kind unit carries a unit at all.
bool has_unit(std::string_view kind_unit);

struct CapabilityData {
    std::string key;
    std::vector<FormInput> inputs;
    std::optional<std::string> target;
    std::optional<std::string> default_target;
    std::string model;
    bool relation = false;
};

// The form of a capability of the built-in model; nothing for an unknown key.
std::optional<CapabilityData> load_capability(std::string_view key);
// The same over a given model and description record (may be null).
std::optional<CapabilityData> build_capability_data(const tal::Model& model, const CapData* cap, std::string_view key);

// The unit of the pack's unit kind of that name; empty for an unknown kind.
std::string kind_unit(std::string_view kind);

// The description record of a capability of `model`; nothing for another model or key.
const CapData* find_cap_data(std::string_view model, std::string_view id);

// The first non-empty question among the ids that the description holds.
std::optional<std::string> first_cap_question(std::span<const std::string> ids, const ModelDescription& description);

// The first worked question of a model in the index's topic order.
std::optional<std::string> first_example_question(std::string_view model);

// The first candidate of the built-in model with an input for every name (ASCII case folded);
// with no names, simply the first candidate.
std::optional<SearchHit> first_with_inputs(std::span<const SearchHit> candidates, std::span<const std::string> names);

}  // namespace talvio
