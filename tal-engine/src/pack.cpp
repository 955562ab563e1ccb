/*
 * Turns the JSON text of a pack into a Model. load_pack parses the text, then passes each section
 * to a reader that builds one struct from one JSON object, and those readers share the small field
 * helpers at the top. A plain field that is missing or of the wrong type falls back to an empty or
 * default value, while a missing required section, a bad dimension or default, or an expression
 * that read_expr rejects ends the load. Errors travel up through TRY, so the caller gets either a
 * complete Model or the first error. The kinds are read first, then relations, procedures, labels
 * and the remaining top-level fields.
 */
#include "tal/pack.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cmath>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace unicode = tal::text;

// [SECTION] Messages

constexpr std::string_view msg_json_error = "{} at line {} column {}";
constexpr std::string_view msg_no_kinds = "no kinds";
// The placeholder takes the name of the kind; in msg_bad_default it takes the key of the relation.
constexpr std::string_view msg_bad_dimension = "bad dimension of {}";
constexpr std::string_view msg_no_relations = "no relations";
constexpr std::string_view msg_no_symbols = "no symbols";
constexpr std::string_view msg_bad_default = "{}: bad default";
constexpr std::string_view msg_invalid_float = "invalid float literal";
constexpr std::string_view msg_empty_float = "cannot parse float from empty string";
constexpr std::string_view msg_no_forms = "no forms";
constexpr std::string_view msg_bad_forms = "bad forms";

PyError error(std::string_view message) { return {ErrorKind::Value, std::string(message)}; }

// [SECTION] Field readers (a field of something that is not an object counts as missing)

const json::Value* field(const json::Value& object, std::string_view key) {
    // Every reader below goes through this null result, so a list item that is a number or a
    // string reads like an empty object instead of failing here.
    return object.is_object() ? object.find(key) : nullptr;
}

// A missing field, a field of another type and an empty string all give the same empty result, so
// callers cannot tell them apart.
std::string text_field(const json::Value& object, std::string_view key) {
    const json::Value* v = field(object, key);
    return v != nullptr && v->is_string() ? v->text() : std::string();
}

// Items that are not strings are dropped and the later ones move up: ["a", 2, "b"] gives "a", "b".
// An index into the result is therefore not always an index into the JSON array.
std::vector<std::string> text_list(const json::Value* v) {
    std::vector<std::string> out;
    if (v == nullptr || !v->is_array()) return out;
    for (const json::Value& item : v->items())
        if (item.is_string()) out.push_back(item.text());
    return out;
}

std::vector<std::string> text_list_field(const json::Value& object, std::string_view key) {
    return text_list(field(object, key));
}

// A number or a string such as "true" is not converted: it gives the fallback, just as a missing
// field does.
bool bool_field(const json::Value& object, std::string_view key, bool fallback) {
    const json::Value* v = field(object, key);
    return v != nullptr && v->is_bool() ? v->as_bool() : fallback;
}

Result<ExprNode> expr_field(const json::Value& object, std::string_view key) {
    const json::Value* v = field(object, key);
    // A missing field reaches read_expr as a default-constructed value, so read_expr alone decides
    // whether that is an error. Use this reader where the expression is expected, and test the
    // field first where it is optional, as read_output does.
    static const json::Value missing;
    return read_expr(v != nullptr ? *v : missing);
}

// Passes a null pointer on for a missing field, so read_expr_list has to accept null.
Result<std::vector<ExprNode>> expr_list_field(const json::Value& object, std::string_view key) {
    return read_expr_list(field(object, key));
}

// Items of a list field, or nothing to iterate when the field is missing or not a list.
const std::vector<json::Value>& list_items(const json::Value& object, std::string_view key) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<json::Value> none;
    const json::Value* v = field(object, key);
    return v != nullptr && v->is_array() ? v->items() : none;
}

// [SECTION] Numbers of the pack

bool is_ascii_digits(std::string_view text) {
    // Without this test a lone sign such as "-", empty once the sign is removed, would be read as
    // zero by the number readers below.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// An optional sign and digits only, within the signed 64-bit range.
std::optional<int64_t> read_int64_text(std::string_view text) {
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (!is_ascii_digits(text)) return std::nullopt;
    // The negative side reaches one further than the positive one: 2^63 is allowed after a minus
    // sign, 2^63 - 1 otherwise.
    uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (char c : text) {
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so magnitude never wraps. With the positive limit
        // 9223372036854775807 and magnitude 922337203685477580, a next digit of 7 gives (limit -
        // 7) / 10 = 922337203685477580 and passes; an 8 gives 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 does not fit in int64_t, so the lowest value is returned directly instead of by
    // negating a converted magnitude.
    if (negative) return magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

std::optional<InputBound> input_bound(const json::Value* v) {
    if (v == nullptr || !v->is_number()) return std::nullopt;
    // Whole numbers are tried first so that the text stays exact where the double may round:
    // 9007199254740993 keeps its digits in the text, while the value becomes 9007199254740992.
    // Other literals take their text from the double, so 1e3 is shown as "1000.0".
    if (auto whole = read_int64_text(v->text())) return InputBound{static_cast<double>(*whole), std::to_string(*whole)};
    auto x = parse_decimal_literal(v->text());
    // parse_decimal_literal returns infinity for a literal above the double range; such a bound is
    // dropped, as if none had been given.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return InputBound{*x, format_float_repr(*x)};
}

// An optional "+" and at least one digit, within the unsigned 64-bit range.
std::optional<uint64_t> length_bound(const json::Value* v) {
    // No result means no limit on the length. A number written as -1, 2.5 or 1e3 also ends up
    // there, because only plain digits pass.
    if (v == nullptr || !v->is_number()) return std::nullopt;
    std::string_view text = v->text();
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (!is_ascii_digits(text)) return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        unsigned digit = static_cast<unsigned>(c - '0');
        // The same test before multiplying as in read_int64_text, with the unsigned maximum as the
        // limit.
        if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

// [SECTION] Kinds

Result<void> read_kinds(const json::Value& kinds, Model& model) {
    for (const json::Member& member : kinds.members()) {
        const json::Value& object = member.second;
        UnitKind kind;
        kind.name = member.first;
        std::vector<std::string> dims = text_list_field(object, "dim");
        // Exponents are matched to base dimensions by position. Entries past base_dim_count are
        // ignored, and a shorter list leaves the remaining exponents as UnitKind initialises them.
        for (size_t k = 0; k < base_dim_count && k < dims.size(); ++k) {
            auto exponent = parse_rational(dims[k]);
            if (!exponent) return PyError{ErrorKind::Value, fmt::format(msg_bad_dimension, kind.name)};
            kind.dim.exp[k] = *exponent;
        }
        kind.unit = text_field(object, "unit");
        kind.difference = bool_field(object, "difference", false);
        // If a name occurs again among the members, the later kind replaces the earlier one.
        model.kinds.insert_or_assign(kind.name, std::move(kind));
    }
    return {};
}

// [SECTION] Relations

// Reads a default object; the caller has checked that it is one.
Result<RelationDefault> read_default(const json::Value& object, const std::string& relation_key) {
    RelationDefault result;
    const json::Value* value = object.find("value");
    if (value == nullptr || !(value->is_number() || value->is_string()))
        return PyError{ErrorKind::Value, fmt::format(msg_bad_default, relation_key)};
    if (value->is_number()) {
        auto x = parse_decimal_literal(value->text());
        // A number literal too large for a double is stored as 0.0 and raises no error. The string
        // branch below differs: it keeps infinity and also accepts "inf" and "nan".
        result.value = x && std::isfinite(*x) ? *x : 0.0;
    } else {
        // parse_float_text does not trim, so blanks are removed here; the empty case is tested
        // first to give it a message of its own.
        std::string_view text = unicode::trim(value->text());
        if (text.empty()) return error(msg_empty_float);
        auto x = parse_float_text(text);
        if (!x) return error(msg_invalid_float);
        result.value = *x;
    }
    result.unit = text_field(object, "unit");
    if (const json::Value* assumption = object.find("assumption"); assumption != nullptr && assumption->is_string())
        result.assumption = assumption->text();
    result.unless = text_list_field(object, "unless");
    return result;
}

Result<RelationForm> read_form(const json::Value& object) {
    RelationForm form;
    // "alt" and "variants" are optional: with another JSON type they are passed over and the
    // members keep their initial state. "form" and the term lists below always go to the
    // expression readers.
    if (const json::Value* alt = field(object, "alt"); alt != nullptr && alt->is_object())
        form.alt = TRY(read_expr(*alt));
    if (const json::Value* variants = field(object, "variants"); variants != nullptr && variants->is_array())
        form.variants = TRY(read_expr_list(variants));
    form.form = TRY(expr_field(object, "form"));
    form.terms = TRY(expr_list_field(object, "terms"));
    form.bounded_terms = TRY(expr_list_field(object, "bounded_terms"));
    return form;
}

Result<Relation> read_relation(const json::Value& object) {
    Relation relation;
    const json::Value* symbols = field(object, "symbols");
    if (symbols == nullptr || !symbols->is_object()) return error(msg_no_symbols);
    // Read before the symbols because read_default names the relation in its error; it is moved
    // into the relation only after that loop.
    std::string key = text_field(object, "key");
    // "order" decides both which symbols are kept and their sequence. A symbol that stands only in
    // "symbols" is left out, and a relation without "order" has none.
    for (const std::string& name : text_list_field(object, "order")) {
        auto index = json::map_index_of(*symbols, name);
        // NOTE: a name that "symbols" does not hold describes nothing; it is passed over.
        if (!index) continue;
        const json::Value& entry = symbols->members()[*index].second;
        RelationSymbol symbol;
        symbol.name = name;
        if (const json::Value* fallback = field(entry, "default"); fallback != nullptr && fallback->is_object())
            symbol.default_value = TRY(read_default(*fallback, key));
        // Role and sign are replaced only by non-empty text, so the defaults of RelationSymbol
        // survive a missing field. Kind and desc are overwritten even with an empty string.
        if (std::string role = text_field(entry, "role"); !role.empty()) symbol.role = std::move(role);
        if (std::string sign = text_field(entry, "sign"); !sign.empty()) symbol.sign = std::move(sign);
        symbol.kind = text_field(entry, "kind");
        symbol.desc = text_field(entry, "desc");
        relation.symbols.push_back(std::move(symbol));
    }
    const json::Value* forms = field(object, "forms");
    // "forms" must be present, but an empty object passes and leaves the relation without forms.
    if (forms == nullptr || !forms->is_object()) return error(msg_no_forms);
    for (const json::Member& member : forms->members()) {
        // One member that is not a list fails the whole load, unlike the optional lists, where a
        // wrong type counts as missing.
        if (!member.second.is_array()) return error(msg_bad_forms);
        std::vector<RelationForm> list;
        for (const json::Value& item : member.second.items()) list.push_back(TRY(read_form(item)));
        relation.forms.insert_or_assign(member.first, std::move(list));
    }
    relation.key = std::move(key);
    relation.name = text_field(object, "name");
    relation.equation = text_field(object, "equation");
    relation.lhs = text_field(object, "lhs");
    relation.assumptions = text_list_field(object, "assumptions");
    relation.requires_ = text_list_field(object, "requires");
    relation.excludes = text_list_field(object, "excludes");
    relation.dimensions_consistent = bool_field(object, "dimensions_consistent", false);
    relation.residual_terms = TRY(expr_list_field(object, "residual_terms"));
    relation.residual_bounded = TRY(expr_list_field(object, "residual_bounded"));
    relation.family = text_field(object, "family");
    relation.examples = text_list_field(object, "examples");
    return relation;
}

// [SECTION] Procedures

ProcedureInput read_input(const json::Value& object) {
    ProcedureInput input;
    input.symbol = text_field(object, "symbol");
    input.kind = text_field(object, "kind");
    input.meaning = text_field(object, "meaning");
    // An input is required unless the pack says false explicitly.
    input.required = bool_field(object, "required", true);
    input.type = text_field(object, "type");
    input.choices = text_list_field(object, "choices");
    // A bound that cannot be read leaves the input unbounded on that side instead of reporting an
    // error, which is why this reader returns no Result.
    input.min = input_bound(field(object, "min"));
    input.max = input_bound(field(object, "max"));
    input.min_length = length_bound(field(object, "min_length"));
    input.max_length = length_bound(field(object, "max_length"));
    input.alphabet = text_field(object, "alphabet");
    return input;
}

Result<ProcedureOutput> read_output(const json::Value& object) {
    ProcedureOutput output;
    // An output may have no expression: a missing or null "expr" leaves it unset and never reaches
    // read_expr.
    if (const json::Value* expr = field(object, "expr"); expr != nullptr && !expr->is_null())
        output.expr = TRY(read_expr(*expr));
    output.symbol = text_field(object, "symbol");
    output.kind = text_field(object, "kind");
    output.meaning = text_field(object, "meaning");
    return output;
}

Result<Procedure> read_procedure(const json::Value& object) {
    Procedure procedure;
    // Missing lists simply add nothing, so a procedure without inputs, outputs, conditions or
    // equations still loads.
    for (const json::Value& item : list_items(object, "inputs")) procedure.inputs.push_back(read_input(item));
    for (const json::Value& item : list_items(object, "outputs")) procedure.outputs.push_back(TRY(read_output(item)));
    for (const json::Value& item : list_items(object, "conditions")) {
        ProcedureCondition condition;
        condition.text = text_field(item, "text");
        // Unlike the text beside it, "diff" cannot silently fall back: even when missing it is
        // passed to read_expr, and a failure there ends the load. The same holds for both sides of
        // an equation.
        condition.diff = TRY(expr_field(item, "diff"));
        condition.op = text_field(item, "op");
        procedure.conditions.push_back(std::move(condition));
    }
    for (const json::Value& item : list_items(object, "equations")) {
        ProcedureEquation equation;
        equation.lhs = TRY(expr_field(item, "lhs"));
        equation.rhs = TRY(expr_field(item, "rhs"));
        procedure.equations.push_back(std::move(equation));
    }
    procedure.key = text_field(object, "key");
    procedure.name = text_field(object, "name");
    procedure.method = text_field(object, "method");
    procedure.primary = text_field(object, "primary");
    procedure.assumptions = text_list_field(object, "assumptions");
    procedure.structured_example = text_field(object, "structured_example");
    procedure.native = bool_field(object, "native", false);
    procedure.topic = text_field(object, "topic");
    procedure.keywords = text_list_field(object, "keywords");
    procedure.templates = text_list_field(object, "templates");
    procedure.questions = text_list_field(object, "questions");
    return procedure;
}

}  // namespace

uint64_t ModelSerial::next() {
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the old value, so the first serial is 1. Relaxed order is enough because
    // the counter only has to give concurrent callers different numbers; it does not order any
    // other memory.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Result<Model> load_pack(std::string_view text) {
    json::ParseResult parsed = json::parse(text);
    if (!parsed.ok()) {
        const json::ParseError& e = parsed.error;
        if (e.line == 0) return error(e.message);
        // The reader may already end its message with the position; it is not repeated.
        std::string position = fmt::format(msg_json_error, "", e.line, e.column);
        if (e.message.size() >= position.size() &&
            e.message.compare(e.message.size() - position.size(), position.size(), position) == 0)
            return error(e.message);
        return PyError{ErrorKind::Value, fmt::format(msg_json_error, e.message, e.line, e.column)};
    }
    // Valid only after the ok() test above. The references and pointers taken from root below
    // point into parsed, which lives until this function returns.
    const json::Value& root = *parsed.value;
    Model model;

    const json::Value* kinds = field(root, "kinds");
    // Kinds and relations are the two sections a pack must have; each may be empty, but not
    // missing or of another type.
    if (kinds == nullptr || !kinds->is_object()) return error(msg_no_kinds);
    TRY(read_kinds(*kinds, model));

    const json::Value* relations = field(root, "relations");
    if (relations == nullptr || !relations->is_array()) return error(msg_no_relations);
    for (const json::Value& item : relations->items()) model.relations.push_back(TRY(read_relation(item)));

    for (const json::Value& item : list_items(root, "procedures"))
        model.procedures.push_back(TRY(read_procedure(item)));

    if (const json::Value* labels = field(root, "labels"); labels != nullptr && labels->is_object()) {
        for (const json::Member& member : labels->members()) {
            const json::Value& pair = member.second;
            // A label that is not a list of exactly two items is skipped without an error. Within
            // a pair, an item that is not a string becomes empty text, so ["a", 3] is stored as
            // "a" and "".
            if (!pair.is_array() || pair.items().size() != 2) continue;
            auto text_of = [](const json::Value& v) { return v.is_string() ? v.text() : std::string(); };
            model.labels.insert_or_assign(member.first, std::pair{text_of(pair.items()[0]), text_of(pair.items()[1])});
        }
    }
    model.model = text_field(root, "model");
    model.distribution = text_field(root, "distribution");
    model.version = text_field(root, "version");
    // Terms and forms stay as JSON and are not checked here: terms may be of any type, while forms
    // end up empty unless the field is a list.
    if (const json::Value* terms = field(root, "terms")) model.terms = *terms;
    model.forms = list_items(root, "forms");
    return model;
}

}  // namespace tal
