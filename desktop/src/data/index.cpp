/*
 * Reads the embedded index of models and answers lookups in it. The text goes through
 * parse_model_index, which builds rows, their topics and their triples, and load_model_index keeps
 * the result for the life of the process. The lookups return pointers into the index they are
 * given instead of copies, so that index must stay alive and unchanged while they are used. The
 * title and version texts draw on the same index.
 */
#include "data/index.hpp"

#include <fmt/format.h>

#include "base/crash.hpp"
#include "base/identity.hpp"
#include "data/doc_reader.hpp"
#include "desktop_data.hpp"

namespace talvio {

using doc::Field;
using tal::Result;
using tal::json::Value;

namespace {

// The callback writes through a reference to the record's member, so the record must outlive the
// field table.
auto text_field(std::string& target) {
    return [&target](const Value& x) -> Result<void> {
        target = TRY(doc::read_text(x));
        return {};
    };
}

// The three texts are id, title and kind, in that order; a triple of any other length is a fault.
Result<CapabilityTriple> read_triple(const Value& v) {
    auto texts = TRY(doc::read_text_tuple(v, 3));
    return CapabilityTriple{std::move(texts[0]), std::move(texts[1]), std::move(texts[2])};
}

// Both fields are required, but caps may be an empty array, which gives a topic without
// capabilities.
Result<IndexTopic> read_topic(const Value& v) {
    IndexTopic topic;
    std::vector<Field> fields{
        {"name", true, text_field(topic.name)},
        {"caps", true,
         [&](const Value& x) -> Result<void> {
             if (!x.is_array()) return doc::invalid_type(x, "a sequence");
             // The loop appends, so the list has to start empty.
             topic.caps.clear();
             for (const auto& item : x.items()) {
                 auto triple = TRY(read_triple(item));
                 topic.caps.push_back(std::move(triple));
             }
             return {};
         }},
    };
    TRY(doc::read_record(v, "struct IndexTopic", fields));
    return topic;
}

// With all six fields required, the array form must have exactly six items: five and seven are
// both length faults.
Result<IndexModel> read_model(const Value& v) {
    IndexModel m;
    std::vector<Field> fields{
        {"id", true, text_field(m.id)},
        {"display", true, text_field(m.display)},
        {"field", true, text_field(m.field)},
        {"summary", true, text_field(m.summary)},
        {"version", true, text_field(m.version)},
        {"topics", true,
         [&](const Value& x) -> Result<void> {
             if (!x.is_array()) return doc::invalid_type(x, "a sequence");
             m.topics.clear();
             for (const auto& item : x.items()) {
                 auto topic = TRY(read_topic(item));
                 m.topics.push_back(std::move(topic));
             }
             return {};
         }},
    };
    TRY(doc::read_record(v, "struct IndexModel", fields));
    return m;
}

}  // namespace

// One faulty row fails the whole index: the rows read before it are dropped and the caller gets
// just the message.
Result<std::vector<IndexModel>> parse_model_index(std::string_view text) {
    auto parsed = tal::json::parse(text, doc::max_nesting_depth + 1);
    if (!parsed.ok()) return doc::fault(parsed.error.message);
    const Value& root = *parsed.value;
    // Depth is checked on the parsed tree before any record is read, with the same limit as for
    // the description.
    if (doc::nesting_depth(root) > doc::max_nesting_depth) return doc::fault("recursion limit exceeded");
    if (!root.is_array()) return doc::invalid_type(root, "a sequence");
    std::vector<IndexModel> models;
    for (const auto& item : root.items()) {
        auto model = TRY(read_model(item));
        models.push_back(std::move(model));
    }
    return models;
}

std::vector<IndexModel> parse_model_index_or_panic(std::string_view text) {
    auto parsed = parse_model_index(text);
    if (!parsed) panic_here("the bundled index is valid: " + parsed.error().message);
    return std::move(parsed).value();
}

// The static is initialized once, even when several threads make the first call together. Search
// hits keep views and lookups keep pointers into it, so it is handed out as const.
const std::vector<IndexModel>& load_model_index() {
    static const std::vector<IndexModel> index = parse_model_index_or_panic(embedded::model_index_json());
    return index;
}

// Compares ids exactly, case included. The pointer leads into `index`, so do not pass a temporary.
const IndexModel* find_index_model(const std::vector<IndexModel>& index, std::string_view id) {
    for (const auto& m : index)
        if (m.id == id) return &m;
    return nullptr;
}

// If an id stands under several topics, the earliest topic wins. Both pointers lead into `row`.
std::optional<CapabilityPlace> find_capability(const IndexModel& row, std::string_view key) {
    for (const auto& topic : row.topics)
        for (const auto& triple : topic.caps)
            if (triple.id == key) return CapabilityPlace{&topic, &triple};
    return std::nullopt;
}

std::string app_title() {
    // Loads the index, so a faulty one panics even when only the title is wanted.
    if (const IndexModel* row = find_index_model(load_model_index(), model_id)) return "TALVIO " + row->display;
    return "TALVIO";
}

std::string version_line() { return fmt::format("{} {} (model {})", app_title(), program_version, model_id); }

}  // namespace talvio
