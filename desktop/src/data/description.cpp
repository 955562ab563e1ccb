/*
 * Turns the embedded JSON description into ModelDescription records and keeps the result for the
 * whole process. parse_model_description checks the nesting, then read_description works down
 * through tables of fields, one reader per record type; TRY passes the first fault straight up.
 * DescriptionSlot runs that parse once, bundled_description turns its fault into a panic, and
 * load_model_description picks the slot by its position in the registration table. The callbacks
 * in the field tables hold references to the local record being filled, so a table must not be
 * used after its record is gone.
 */
#include "data/description.hpp"

#include <fmt/format.h>

#include "base/crash.hpp"
#include "bio/lib.hpp"
#include "data/doc_reader.hpp"
#include "desktop_data.hpp"

namespace talvio {

using doc::Field;
using tal::Result;
using tal::json::Value;

namespace {

// With a repeated key the later value replaces the earlier one, whereas read_record reports a
// repeated field as a fault. Entries read before a fault remain in `out`.
template <typename T, typename F>
Result<void> read_map(const Value& v, std::unordered_map<std::string, T>& out, F read_one) {
    if (!v.is_object()) return doc::invalid_type(v, "a map");
    for (const auto& [key, value] : v.members()) {
        T item = TRY(read_one(value));
        out.insert_or_assign(key, std::move(item));
    }
    return {};
}

// Appends to `out`, which is why callers clear the list first. Items read before a fault remain in
// it.
template <typename T, typename F>
Result<void> read_list(const Value& v, std::vector<T>& out, F read_one) {
    if (!v.is_array()) return doc::invalid_type(v, "a sequence");
    for (const auto& item : v.items()) {
        T one = TRY(read_one(item));
        out.push_back(std::move(one));
    }
    return {};
}

// The pair is text, then style: ["2", 1] is a superscript 2.
Result<EqRun> read_eq_run(const Value& v) {
    if (!v.is_array()) return doc::invalid_type(v, "a tuple of size 2");
    const auto& items = v.items();
    // The length must be checked before items[0] and items[1] are touched.
    if (items.size() != 2)
        return doc::fault(fmt::format("invalid length {}, expected a tuple of size 2", items.size()));
    EqRun run;
    run.text = TRY(doc::read_text(items[0]));
    run.style = TRY(doc::read_u8(items[1]));
    return run;
}

// Both texts must be present even when there is no unit: ["5", ""] is accepted, ["5"] is a fault.
Result<ExamplePair> read_example_pair(const Value& v) {
    auto texts = TRY(doc::read_text_tuple(v, 2));
    return ExamplePair{std::move(texts[0]), std::move(texts[1])};
}

// No field is required, so an empty object gives an Output with three empty texts.
Result<Output> read_output(const Value& v) {
    Output out;
    std::vector<Field> fields{
        {"symbol", false,
         [&](const Value& x) -> Result<void> {
             out.symbol = TRY(doc::read_text(x));
             return {};
         }},
        {"meaning", false,
         [&](const Value& x) -> Result<void> {
             out.meaning = TRY(doc::read_text(x));
             return {};
         }},
        {"unit", false,
         [&](const Value& x) -> Result<void> {
             out.unit = TRY(doc::read_text(x));
             return {};
         }},
    };
    TRY(doc::read_record(v, "struct Output", fields));
    return out;
}

// A missing text and an explicit null both end up as an empty optional.
Result<Explain> read_explain(const Value& v) {
    Explain out;
    std::vector<Field> fields{
        {"standard", false,
         [&](const Value& x) -> Result<void> {
             out.standard = TRY(doc::read_optional_text(x));
             return {};
         }},
        {"short", false,
         [&](const Value& x) -> Result<void> {
             out.short_text = TRY(doc::read_optional_text(x));
             return {};
         }},
    };
    TRY(doc::read_record(v, "struct Explain", fields));
    return out;
}

// Only the name is required. The order of the table is also the order of the array form, so moving
// or inserting an entry changes how such records are read.
Result<CapData> read_cap_data(const Value& v) {
    CapData cap;
    auto text_field = [](std::string& target) {
        // `target` is itself a reference, so the inner lambda refers to the member of cap and
        // stays valid after text_field returns.
        return [&target](const Value& x) -> Result<void> {
            target = TRY(doc::read_text(x));
            return {};
        };
    };
    std::vector<Field> fields{
        {"name", true, text_field(cap.name)},
        {"kind", false, text_field(cap.kind)},
        {"purpose", false, text_field(cap.purpose)},
        {"eq", false,
         [&](const Value& x) {
             cap.eq.clear();
             return read_list(x, cap.eq, read_eq_run);
         }},
        {"math", false,
         [&](const Value& x) -> Result<void> {
             // A JSON null is stored as no value, so math never holds a null tree.
             cap.math = x.is_null() ? std::nullopt : std::optional<Value>(x);
             return {};
         }},
        {"conditions", false,
         [&](const Value& x) {
             cap.conditions.clear();
             // Conditions are kept as raw JSON of whatever type; nothing is checked at this point.
             return read_list(x, cap.conditions, [](const Value& c) -> Result<Value> { return c; });
         }},
        {"cond_math", false,
         [&](const Value& x) {
             cap.cond_math.clear();
             return read_list(x, cap.cond_math, [](const Value& c) -> Result<std::optional<Value>> {
                 // A null becomes an empty entry instead of being dropped, so positions still
                 // match the document's list.
                 return c.is_null() ? std::optional<Value>{} : std::optional<Value>(c);
             });
         }},
        {"outputs", false,
         [&](const Value& x) {
             cap.outputs.clear();
             return read_list(x, cap.outputs, read_output);
         }},
        {"question", false, text_field(cap.question)},
        {"target", false,
         [&](const Value& x) -> Result<void> {
             cap.target = TRY(doc::read_optional_text(x));
             return {};
         }},
        {"example", false,
         [&](const Value& x) {
             cap.example.clear();
             return read_map(x, cap.example, read_example_pair);
         }},
    };
    TRY(doc::read_record(v, "struct CapData", fields));
    return cap;
}

Result<ModelDescription> read_description(const Value& root) {
    // read_record would also accept an array, so this test is what limits the root to an object.
    if (!root.is_object()) return doc::invalid_type(root, "struct ModelDescription");
    ModelDescription d;
    auto text_field = [](std::string& target) {
        return [&target](const Value& x) -> Result<void> {
            target = TRY(doc::read_text(x));
            return {};
        };
    };
    // "field", "summary" and "topics" are not read: like any other key they are skipped.
    std::vector<Field> fields{
        {"id", true, text_field(d.id)},
        {"dist", false, text_field(d.dist)},
        {"display", true, text_field(d.display)},
        {"version", false, text_field(d.version)},
        {"caps", true, [&](const Value& x) { return read_map(x, d.caps, read_cap_data); }},
        {"explain", false, [&](const Value& x) { return read_map(x, d.explain, read_explain); }},
    };
    TRY(doc::read_record(root, "struct ModelDescription", fields));
    return d;
}

}  // namespace

// The pointer leads into the map and holds as long as the description is neither changed nor
// destroyed.
const CapData* ModelDescription::find_cap(std::string_view key) const {
    auto it = caps.find(std::string(key));
    return it == caps.end() ? nullptr : &it->second;
}

const Explain* ModelDescription::find_explain(std::string_view key) const {
    auto it = explain.find(std::string(key));
    return it == explain.end() ? nullptr : &it->second;
}

// Syntax faults come first, then depth, then the fields. The depth check lets 127 levels through
// and refuses 128.
Result<ModelDescription> parse_model_description(std::string_view text) {
    auto parsed = tal::json::parse(text, doc::max_nesting_depth + 1);
    if (!parsed.ok()) return doc::fault(parsed.error.message);
    if (doc::nesting_depth(*parsed.value) > doc::max_nesting_depth) return doc::fault("recursion limit exceeded");
    return read_description(*parsed.value);
}

// Only the text of the call that does the parse counts; later texts are ignored. call_once makes
// concurrent first callers wait until the parse is done, so the record and the fault can be read
// afterwards without a lock.
const ModelDescription& DescriptionSlot::get(std::string_view text) {
    std::call_once(m_once, [&] {
        ++m_parse_count;
        auto parsed = parse_model_description(text);
        // Any fault empties the whole description.
        if (parsed) m_description = std::move(parsed).value();
        else m_fault = std::move(parsed).error().message;
    });
    return m_description;
}

// get() has to run before fault() is asked, because the parse is what sets the fault.
const ModelDescription& bundled_description(DescriptionSlot& slot, std::string_view text) {
    const ModelDescription& description = slot.get(text);
    if (slot.fault()) panic_here("the bundled description is valid: " + *slot.fault());
    return description;
}

// The order of rows matters: builtin_model() takes the first one, and positions given to
// load_model_description count from it. The entry is a function pointer, so making the table does
// not build the model.
const std::vector<ModelRegistration>& model_registrations() {
    static const std::vector<ModelRegistration> rows{
        {"computational_biology", embedded::model_description_json(), &bio::model_entry},
    };
    return rows;
}

const tal::Model& builtin_model() { return model_registrations().front().entry(); }

// One position indexes both the slots and the registrations, so the two must have equal length.
// The vector gets its full size at once because a slot holds a once_flag, which can be neither
// copied nor moved, so it could not grow later.
const ModelDescription& load_model_description(size_t position) {
    static std::vector<DescriptionSlot> slots(model_registrations().size());
    // Must come before the indexing below, which has no bounds check of its own.
    TAL_VERIFY(position < slots.size());
    return bundled_description(slots[position], model_registrations()[position].description);
}

}  // namespace talvio
