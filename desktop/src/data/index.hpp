#pragma once
// index: the embedded index of a family of models, each with its topics and capability triples.
// The panels use this model's row; a faulty index is a fault of the build and aborts on first use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/result.hpp"

namespace talvio {

struct CapabilityTriple {
    std::string id;
    std::string title;
    std::string kind;  // "procedure" or "formula"
};

struct IndexTopic {
    std::string name;
    std::vector<CapabilityTriple> caps;
};

struct IndexModel {
    std::string id;
    std::string display;
    std::string field;
    std::string summary;
    std::string version;
    std::vector<IndexTopic> topics;
};

tal::Result<std::vector<IndexModel>> parse_model_index(std::string_view text);

// Parses or panics with "the bundled index is valid: {reader's message}".
std::vector<IndexModel> parse_model_index_or_panic(std::string_view text);

// The process-wide index, parsed from the embedded text on first use.
const std::vector<IndexModel>& load_model_index();

// The first row whose id equals `id`, or nullptr.
const IndexModel* find_index_model(const std::vector<IndexModel>& index, std::string_view id);

// "TALVIO " and this model's display name from the index of models; "TALVIO" without an entry.
std::string app_title();
// "{title} 1.5.0 (model computational_biology)", the --version line without its line break.
std::string version_line();

struct CapabilityPlace {
    const IndexTopic* topic;
    const CapabilityTriple* triple;
};
// The first triple of the row whose id equals the key, walking topics in order.
std::optional<CapabilityPlace> find_capability(const IndexModel& row, std::string_view key);

}  // namespace talvio
