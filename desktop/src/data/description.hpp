#pragma once
// description: the model description document, the desktop's source for how each capability is
// presented (name, purpose, equation, conditions, outputs, worked example, math trees, explanation
// texts). A faulty document silently becomes an empty description.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tal/json.hpp"
#include "tal/pack.hpp"
#include "tal/result.hpp"

namespace talvio {

// One run of the plain-text equation: style 1 superscript, 2 subscript, anything else plain.
struct EqRun {
    std::string text;
    uint8_t style = 0;
};

// A worked-example value as typed in the form, and its unit text (empty for none).
struct ExamplePair {
    std::string value;
    std::string unit;
};

struct Output {
    std::string symbol;
    std::string meaning;
    std::string unit;
};

struct CapData {
    std::string name;
    std::string kind;
    std::string purpose;
    std::vector<EqRun> eq;
    std::optional<tal::json::Value> math;
    std::vector<tal::json::Value> conditions;
    std::vector<std::optional<tal::json::Value>> cond_math;
    std::vector<Output> outputs;
    std::string question;
    std::optional<std::string> target;
    std::unordered_map<std::string, ExamplePair> example;
};

// Explanation texts with placeholders; `short` is a keyword here, hence short_text.
struct Explain {
    std::optional<std::string> standard;
    std::optional<std::string> short_text;
};

struct ModelDescription {
    std::string id;
    std::string dist;
    std::string display;
    std::string version;
    std::unordered_map<std::string, CapData> caps;
    std::unordered_map<std::string, Explain> explain;

    const CapData* find_cap(std::string_view id) const;
    const Explain* find_explain(std::string_view id) const;
};

// Reads a description text; the error carries the reader's message.
tal::Result<ModelDescription> parse_model_description(std::string_view text);

// A run-once slot: the first get() parses, every later one returns the same record,
// also when the parse failed (then the record is empty and fault() holds the reader's message).
class DescriptionSlot {
public:
    const ModelDescription& get(std::string_view text);
    int parse_count() const { return m_parse_count; }
    const std::optional<std::string>& fault() const { return m_fault; }

private:
    std::once_flag m_once;
    ModelDescription m_description;
    std::optional<std::string> m_fault;
    int m_parse_count = 0;
};

// The slot's record for a description built into the program: a fault there is a defect of the build,
// so it panics with "the bundled description is valid: " and the reader's message.
const ModelDescription& bundled_description(DescriptionSlot& slot, std::string_view text);

// The table of built-in models: one row, "computational_biology", with its embedded description
// and the getter of its engine model (built on the first call).
struct ModelRegistration {
    std::string_view name;
    std::string_view description;
    const tal::Model& (*entry)() = nullptr;
};
const std::vector<ModelRegistration>& model_registrations();
// The engine model of the built-in row, which the planner, the form and the data pages read.
const tal::Model& builtin_model();

// The process-wide description of the row at `position`.
const ModelDescription& load_model_description(size_t position);

}  // namespace talvio
