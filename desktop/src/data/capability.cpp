/*
 * Builds the fill-in form of one capability by joining two sources: the engine model supplies the
 * inputs, units and target, and the description record supplies the worked example.
 * build_capability_data does the join, and load_capability feeds it the built-in model and its
 * description. first_with_inputs loads such a form for a search hit to test whether it has the
 * wanted inputs. The question lookups take their order from the index and their texts from the
 * description.
 */
#include "data/capability.hpp"

#include "base/identity.hpp"
#include "data/index.hpp"
#include "data/search.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

// An unknown kind is no error: it yields an empty unit, which has_unit treats like "1", as no
// unit.
std::string unit_of_kind(const tal::Model& model, std::string_view kind) {
    auto it = model.kinds.find(std::string(kind));
    return it == model.kinds.end() ? std::string() : it->second.unit;
}

std::string blanks_for_underscores(std::string text) {
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

}  // namespace

bool has_unit(std::string_view unit) { return !unit.empty() && unit != "1"; }

std::string kind_unit(std::string_view kind) { return unit_of_kind(builtin_model(), kind); }

// Relations are searched before procedures, so a key present in both gives the relation's form.
// The result is empty when neither holds the key; a null cap just leaves the example values blank.
std::optional<CapabilityData> build_capability_data(const tal::Model& model, const CapData* cap, std::string_view key) {
    CapabilityData data;
    // Runs parallel to data.inputs: each push to one needs a push to the other, because the last
    // loop reads kinds[i] for inputs[i].
    std::vector<std::string> kinds;  // the kind of each input, for its unit
    const tal::Relation* relation = nullptr;
    for (const auto& r : model.relations)
        if (r.key == key) {
            relation = &r;
            break;
        }
    if (relation) {
        for (const auto& sym : relation->symbols) {
            FormInput in;
            in.symbol = sym.name;
            in.label = sym.desc.empty() ? blanks_for_underscores(sym.kind) : sym.desc;
            in.unit = unit_of_kind(model, sym.kind);
            in.type = "number";
            // A symbol with a default value is not a required input.
            in.required = !sym.default_value.has_value();
            data.inputs.push_back(std::move(in));
            kinds.push_back(sym.kind);
        }
        std::string target = relation->lhs;
        // The description's target replaces the left-hand side if it names a symbol of this
        // relation; any other name is ignored and lhs stays.
        if (cap && cap->target) {
            for (const auto& sym : relation->symbols)
                if (sym.name == *cap->target) target = *cap->target;
        }
        data.target = target;
        data.default_target = target;
        data.relation = true;
    } else {
        const tal::Procedure* procedure = nullptr;
        for (const auto& p : model.procedures)
            if (p.key == key) {
                procedure = &p;
                break;
            }
        // From here on the key belongs to a procedure, whose form keeps both targets empty and
        // relation false.
        if (!procedure) return std::nullopt;
        for (const auto& input : procedure->inputs) {
            FormInput in;
            in.symbol = input.symbol;
            in.label = input.meaning;
            in.unit = unit_of_kind(model, input.kind);
            in.type = input.type.empty() ? "number" : input.type;
            in.choices = input.choices;
            in.required = input.required;
            data.inputs.push_back(std::move(in));
            kinds.push_back(input.kind);
        }
    }
    // Second pass, shared by both branches: it fills the editable texts from the example, matched
    // by exact symbol.
    for (size_t i = 0; i < data.inputs.size(); ++i) {
        FormInput& in = data.inputs[i];
        std::string unit = unit_of_kind(model, kinds[i]);
        const ExamplePair* pair = nullptr;
        if (cap)
            if (auto it = cap->example.find(in.symbol); it != cap->example.end()) pair = &it->second;
        if (pair) {
            in.value_text = pair->value;
            // An example without a unit takes the unit of the kind: the pair "5" and "" for a kind
            // in "mM" gives "5" and "mM".
            in.unit_text = pair->unit.empty() ? unit : pair->unit;
        } else {
            in.unit_text = unit;
        }
        // Keeps a second copy of the starting texts, which stays as it is when value_text and
        // unit_text are edited.
        in.example_value = in.value_text;
        in.example_unit = in.unit_text;
    }
    data.key = std::string(key);
    data.model = std::string(model_id);
    return data;
}

// Position 0 is the row builtin_model() takes, so model and description belong together.
std::optional<CapabilityData> load_capability(std::string_view key) {
    const tal::Model& model = builtin_model();
    return build_capability_data(model, load_model_description(0).find_cap(key), key);
}

// The record lives in the process-wide description, so callers may keep the pointer without owning
// it.
const CapData* find_cap_data(std::string_view model, std::string_view id) {
    if (model != model_id) return nullptr;
    return load_model_description(0).find_cap(id);
}

std::optional<std::string> first_cap_question(std::span<const std::string> ids, const ModelDescription& description) {
    for (const auto& id : ids)
        if (const CapData* cap = description.find_cap(id); cap && !cap->question.empty()) return cap->question;
    return std::nullopt;
}

std::optional<std::string> first_example_question(std::string_view model) {
    if (model != model_id) return std::nullopt;
    const ModelDescription& description = load_model_description(0);
    const IndexModel* row = find_index_model(load_model_index(), model);
    if (!row) return std::nullopt;
    for (const auto& topic : row->topics) {
        std::vector<std::string> ids;
        // The ids are copied because first_cap_question takes a span of strings, not triples.
        for (const auto& triple : topic.caps) ids.push_back(triple.id);
        if (auto q = first_cap_question(ids, description)) return q;
    }
    return std::nullopt;
}

// Candidates keep their order, so the earliest match wins. Inputs beyond the given names do not
// rule a hit out.
std::optional<SearchHit> first_with_inputs(std::span<const SearchHit> candidates, std::span<const std::string> names) {
    if (names.empty()) {
        if (candidates.empty()) return std::nullopt;
        return candidates.front();
    }
    for (const auto& hit : candidates) {
        // load_capability knows just the built-in model, so a hit of another model with the same
        // key would be tested against the wrong form.
        if (hit.model_id != model_id) continue;
        auto data = load_capability(hit.key);
        if (!data) continue;
        bool all = true;
        for (const auto& name : names) {
            bool found = false;
            for (const auto& in : data->inputs)
                if (tal::text::ascii_equal_ignoring_case(name, in.symbol)) found = true;
            if (!found) {
                all = false;
                break;
            }
        }
        if (all) return hit;
    }
    return std::nullopt;
}

}  // namespace talvio
