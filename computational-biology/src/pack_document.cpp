/*
 * Merges a JSON list of fragments into a single document and writes it back as text. The first
 * fragment is the base, and later ones only extend its two lists; the first problem found ends the
 * merge with an error.
 */
#include "pack_document.hpp"

#include "bio_data.hpp"
#include "tal/json.hpp"

namespace bio {

namespace {

tal::PyError damaged(std::string message) { return tal::PyError{tal::ErrorKind::Value, std::move(message)}; }

}  // namespace

tal::Result<std::string> assemble_pack(std::string_view joined) {
    tal::json::ParseResult parsed = tal::json::parse(joined);
    if (!parsed.ok()) return damaged(parsed.error.message);
    tal::json::Value& parts = *parsed.value;
    if (!parts.is_array() || parts.items().empty()) return damaged("the pack has no base fragment");
    tal::json::Value base = std::move(parts.items().front());
    if (!base.is_object()) return damaged("the base fragment is not an object");
    // Gives a pointer into base, or null when the key is absent or its value is not a list.
    auto list_of = [&base](std::string_view key) -> tal::json::Value* {
        for (auto& [name, value] : base.members())
            if (name == key) return value.is_array() ? &value : nullptr;
        return nullptr;
    };
    tal::json::Value* procedures = list_of("procedures");
    tal::json::Value* forms = list_of("forms");
    if (procedures == nullptr || forms == nullptr)
        return damaged("the base fragment lacks its procedures or forms list");
    // Starts at 1 because the base, though moved out, still occupies slot 0.
    for (size_t i = 1; i < parts.items().size(); ++i) {
        tal::json::Value& topic = parts.items()[i];
        if (!topic.is_object()) return damaged("pack fragment " + std::to_string(i) + " is not an object");
        for (auto& [name, value] : topic.members()) {
            tal::json::Value* target = name == "procedures" ? procedures : name == "forms" ? forms : nullptr;
            if (target == nullptr) return damaged("pack fragment " + std::to_string(i) + " holds the key " + name);
            if (!value.is_array())
                return damaged("pack fragment " + std::to_string(i) + ": " + name + " is not a list");
            // Appending grows only the target list and adds no member to base, so both pointers
            // stay valid. Procedures [a] in the base and [b] in a topic become [a, b].
            for (tal::json::Value& item : value.items()) target->push_back(std::move(item));
        }
    }
    return tal::json::write(base);
}

tal::Result<std::string> bundled_pack_text() { return assemble_pack(embedded::model_pack_parts_json()); }

}  // namespace bio
