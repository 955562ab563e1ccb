/*
 * Pins down what tal::load_pack accepts, what it rejects and what it fills in when it turns JSON
 * text into a Model. Small builders wrap a fragment in an otherwise complete pack, so a test
 * varies one field and leaves the rest alone. One table goes through the rejected packs and their
 * exact messages; the other tests go through load and inspect the Model's kinds, procedures,
 * relations, labels and forms. Read together, they draw the line between malformed fields that
 * fail the whole pack and those that are dropped or replaced by a default.
 */
#include "tal/pack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using tal::ErrorKind;
using tal::InputBound;
using tal::Model;
using tal::Rational64;

// A pack around one relation, so relation rules can be tested one key at a time.
std::string relation_pack(const std::string& relation) { return R"({"kinds": {}, "relations": [)" + relation + "]}"; }

// A relation with symbols x and y and one valid form for y; `extra` is spliced into the symbol x.
std::string relation_with_symbol_x(const std::string& extra) {
    // The empty lists have to stay: a form without its terms or a relation without its residual
    // lists fails with "expected a list", which would hide the error a test wants to see from the
    // spliced text.
    return relation_pack(R"({"key": "rel", "symbols": {"x": {)" + extra +
                         R"(}, "y": {}}, "order": ["x", "y"],
        "forms": {"y": [{"form": {"s": "x"}, "terms": [], "bounded_terms": []}]},
        "residual_terms": [], "residual_bounded": []})");
}

// A pack around one procedure.
std::string procedure_pack(const std::string& procedure) {
    // The text lands between the array brackets as it is, so a caller may pass several elements
    // separated by commas, as the lenient reading test does with an object followed by 7.
    return R"({"kinds": {}, "relations": [], "procedures": [)" + procedure + "]}";
}

// The fields follow the symbol directly, so a non-empty argument has to begin with a comma.
std::string input_pack(const std::string& input_fields) {
    return procedure_pack(R"({"key": "p", "inputs": [{"symbol": "x")" + input_fields + "}]}");
}

// The pack is an owning string because the builders return temporaries, while the name and message
// are literals that outlive the table.
struct FailCase {
    const char* name;
    std::string pack;
    const char* message;
};

class LoadPackFails : public ::testing::TestWithParam<FailCase> {};

// The message is compared in full, so a pack with several faults also fixes the order of the
// checks. The error kind is the same for all rows.
TEST_P(LoadPackFails, WithTheFirstFailingCheck) {
    const auto& c = GetParam();
    auto model = tal::load_pack(c.pack);
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().kind, ErrorKind::Value);
    EXPECT_EQ(model.error().message, c.message);
}

// Kinds are read completely before relations are looked for: bad_dimension_before_relations has no
// relations either, yet the dimension is reported. A wrong JSON type counts as absence, so a list
// given for kinds says "no kinds". In the same way a missing form, diff or rhs gives the message
// that a number in place of an expression gives. A default of the wrong shape names its relation,
// as in "rel: bad default", but a text that does not read as a float gives the bare number error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPackFails,
    ::testing::Values(
        FailCase{"relations_alone", R"({"relations": []})", "no kinds"},
        FailCase{"kinds_alone", R"({"kinds": {}})", "no relations"},
        FailCase{"kinds_list", R"({"kinds": [], "relations": []})", "no kinds"},
        FailCase{"root_not_object", "[1, 2]", "no kinds"},
        FailCase{"relations_object", R"({"kinds": {}, "relations": {}})", "no relations"},
        FailCase{"bad_dimension", R"({"kinds": {"speed": {"dim": ["x"]}}, "relations": []})", "bad dimension of speed"},
        FailCase{"bad_dimension_before_relations", R"({"kinds": {"k": {"dim": ["0", "1/0"]}}})", "bad dimension of k"},
        FailCase{"no_symbols", relation_pack(R"({"key": "rel"})"), "no symbols"},
        FailCase{"default_without_value", relation_with_symbol_x(R"("default": {"unit": "m"})"), "rel: bad default"},
        FailCase{"default_boolean", relation_with_symbol_x(R"("default": {"value": true})"), "rel: bad default"},
        FailCase{"default_word", relation_with_symbol_x(R"("default": {"value": "abc"})"), "invalid float literal"},
        FailCase{"default_empty", relation_with_symbol_x(R"("default": {"value": " "})"),
                 "cannot parse float from empty string"},
        FailCase{"no_forms", relation_pack(R"({"key": "rel", "symbols": {}})"), "no forms"},
        FailCase{"forms_entry_object", relation_pack(R"({"symbols": {}, "forms": {"x": {}}})"), "bad forms"},
        FailCase{"form_without_form",
                 relation_pack(R"({"symbols": {}, "forms": {"x": [{"terms": [], "bounded_terms": []}]}})"),
                 "an expression node must be an object"},
        FailCase{"form_without_terms", relation_pack(R"({"symbols": {}, "forms": {"x": [{"form": {"n": 1}}]}})"),
                 "expected a list"},
        FailCase{
            "form_bad_variant",
            relation_pack(
                R"({"symbols": {}, "forms": {"x": [{"variants": [{"s": 1}], "form": {"n": 1}, "terms": [], "bounded_terms": []}]}})"),
            "bad symbol"},
        FailCase{"missing_residual_terms", relation_pack(R"({"symbols": {}, "forms": {}, "residual_bounded": []})"),
                 "expected a list"},
        FailCase{"missing_residual_bounded", relation_pack(R"({"symbols": {}, "forms": {}, "residual_terms": []})"),
                 "expected a list"},
        FailCase{"output_expr_number", procedure_pack(R"({"outputs": [{"symbol": "y", "expr": 5}]})"),
                 "an expression node must be an object"},
        FailCase{"condition_without_diff", procedure_pack(R"({"conditions": [{"text": "x > 0", "op": ">"}]})"),
                 "an expression node must be an object"},
        FailCase{"equation_without_rhs", procedure_pack(R"({"equations": [{"lhs": {"s": "y"}}]})"),
                 "an expression node must be an object"},
        FailCase{"unsupported_function_in_output", procedure_pack(R"({"outputs": [{"expr": {"fn": "Sin", "a": []}}]})"),
                 "unsupported function Sin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPack, JsonErrorsCarryLineAndColumn) {
    auto model = tal::load_pack("{\"kinds\": {}, \"relations\": []}\n{}");
    ASSERT_FALSE(model.has_value());
    const std::string& message = model.error().message;
    EXPECT_NE(message.find(" at line 2 column 1"), std::string::npos) << message;
}

TEST(LoadPack, SmallestPackLoadsEmpty) {
    auto model = tal::load_pack(R"({"kinds": {}, "relations": []})");
    ASSERT_TRUE(model.has_value()) << model.error().message;
    EXPECT_TRUE(model->kinds.empty());
    EXPECT_TRUE(model->relations.empty());
    EXPECT_TRUE(model->procedures.empty());
    EXPECT_TRUE(model->labels.empty());
    EXPECT_EQ(model->model, "");
    EXPECT_EQ(model->distribution, "");
    EXPECT_EQ(model->version, "");
    // Terms are held as a JSON value, so their absence shows as null, where absent texts and lists
    // show as empty ones.
    EXPECT_TRUE(model->terms.is_null());
    EXPECT_TRUE(model->forms.empty());
    EXPECT_FALSE(model->compute_entry);
    EXPECT_FALSE(model->figure_entry);
}

// A failed load is recorded with its message, but the calling test goes on with an empty Model.
// Callers that index into its lists should therefore assert the size first, or use at(), which
// throws instead of reading out of range.
Model load(const std::string& text) {
    auto model = tal::load_pack(text);
    EXPECT_TRUE(model.has_value()) << model.error().message;
    return model.has_value() ? std::move(model).value() : Model{};
}

// [SECTION] Kinds

struct KindCase {
    const char* name;
    const char* kind_json;
    // Called in the test body, so the expected dimension is built while the test runs and not
    // while the table is registered.
    std::function<tal::Dimension()> dimension;
    const char* unit;
    bool difference;
};

class LoadKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(LoadKind, ReadsDimensionUnitAndDifference) {
    const auto& c = GetParam();
    // The row's JSON becomes the value of the single kind "k", so the name checked below comes
    // from the object key and not from a field inside the kind.
    Model model = load(std::string(R"({"kinds": {"k": )") + c.kind_json + R"(}, "relations": []})");
    ASSERT_EQ(model.kinds.count("k"), 1u);
    const tal::UnitKind& kind = model.kinds.at("k");
    EXPECT_EQ(kind.name, "k");
    EXPECT_EQ(kind.dim, c.dimension());
    EXPECT_EQ(kind.unit, c.unit);
    EXPECT_EQ(kind.difference, c.difference);
}

// Fills the exponents from the front and leaves the others at the defaults of Dimension, so a row
// lists just its leading ones. The list must not be longer than exp, since the index is not
// checked.
tal::Dimension dim(std::initializer_list<Rational64> exps) {
    tal::Dimension d;
    size_t k = 0;
    for (Rational64 r : exps) d.exp[k++] = r;
    return d;
}

// Entries that are not texts are dropped and the later ones move up: [1, "2"] gives exponent 2 in
// the first place, not the second. Entries after the eighth are not parsed at all, since the "x"
// in ninth_ignored would otherwise fail as a bad dimension. "1/2" and "0.5" give the same
// fraction. Difference needs the JSON value true, so the text "true" leaves it false, and a unit
// that is a number reads as an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadKind,
    ::testing::Values(
        KindCase{"single_text", R"({"dim": ["1"], "unit": "kg"})",
                 [] {
                     return dim({{1, 1}});
                 },
                 "kg", false},
        KindCase{"fraction_and_decimal", R"({"dim": ["1/2", "0.5"]})",
                 [] {
                     return dim({{1, 2}, {1, 2}});
                 },
                 "", false},
        KindCase{"number_dropped", R"({"dim": [1, "2"]})",
                 [] {
                     return dim({{2, 1}});
                 },
                 "", false},
        KindCase{"ninth_ignored", R"({"dim": ["0", "1", "-2", "0", "0", "0", "0", "0", "x"], "unit": "m/s^2"})",
                 [] {
                     return dim({{0, 1}, {1, 1}, {-2, 1}});
                 },
                 "m/s^2", false},
        KindCase{"difference_true", R"({"dim": ["0", "0", "0", "0", "1"], "unit": "K", "difference": true})",
                 [] {
                     return dim({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}});
                 },
                 "K", true},
        KindCase{"difference_text", R"({"dim": [], "difference": "true"})", [] { return dim({}); }, "", false},
        KindCase{"unit_not_text", R"({"unit": 1})", [] { return dim({}); }, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Procedure inputs

struct BoundCase {
    // An empty optional in a row means the pack still loads but the bound is not kept; an unusable
    // bound is not an error.
    const char* name;
    const char* fields;
    std::optional<InputBound> min;
    std::optional<uint64_t> min_length;
};

class LoadInputBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(LoadInputBounds, KeepsValueAndText) {
    const auto& c = GetParam();
    Model model = load(input_pack(c.fields));
    ASSERT_EQ(model.procedures.size(), 1u);
    ASSERT_EQ(model.procedures[0].inputs.size(), 1u);
    const tal::ProcedureInput& input = model.procedures[0].inputs[0];
    EXPECT_EQ(input.min, c.min);
    EXPECT_EQ(input.min_length, c.min_length);
}

// The text of a bound is written anew from the number, not copied from the pack: 0.00001 becomes
// "1e-05", while 10 and 1.0 still differ by the point. A minimum that is a text or overflows a
// double is dropped. Lengths must be written as plain unsigned integers, so 2.0 and 1e2 give none
// although their values are whole. 18446744073709551615 is the largest uint64_t; one more gives no
// bound instead of wrapping to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadInputBounds,
    ::testing::Values(BoundCase{"min_whole", R"(, "min": 10)", InputBound{10.0, "10"}, std::nullopt},
                      BoundCase{"min_negative", R"(, "min": -3)", InputBound{-3.0, "-3"}, std::nullopt},
                      BoundCase{"min_half", R"(, "min": 0.5)", InputBound{0.5, "0.5"}, std::nullopt},
                      BoundCase{"min_point_zero", R"(, "min": 1.0)", InputBound{1.0, "1.0"}, std::nullopt},
                      BoundCase{"min_small", R"(, "min": 0.00001)", InputBound{1e-05, "1e-05"}, std::nullopt},
                      BoundCase{"min_text", R"(, "min": "10")", std::nullopt, std::nullopt},
                      BoundCase{"min_overflow", R"(, "min": 1e999)", std::nullopt, std::nullopt},
                      BoundCase{"min_beyond_int64", R"(, "min": 9223372036854775808)",
                                InputBound{9223372036854775808.0, "9.223372036854776e+18"}, std::nullopt},
                      BoundCase{"length_whole", R"(, "min_length": 3)", std::nullopt, 3},
                      BoundCase{"length_negative", R"(, "min_length": -1)", std::nullopt, std::nullopt},
                      BoundCase{"length_point", R"(, "min_length": 2.0)", std::nullopt, std::nullopt},
                      BoundCase{"length_exponent", R"(, "min_length": 1e2)", std::nullopt, std::nullopt},
                      BoundCase{"length_text", R"(, "min_length": "3")", std::nullopt, std::nullopt},
                      BoundCase{"length_largest", R"(, "min_length": 18446744073709551615)", std::nullopt, UINT64_MAX},
                      BoundCase{"length_overflow", R"(, "min_length": 18446744073709551616)", std::nullopt,
                                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The letters a text input is written in are kept as the pack declares them; any other JSON
// value declares none.
TEST(LoadPack, KeepsTheDeclaredAlphabetOfAnInput) {
    auto alphabet_of = [](const std::string& fields) {
        // The Model is a temporary that dies with this statement. The lambda's deduced return type
        // is a value, not a reference, so the alphabet is copied out in time; returning a
        // reference here would leave it dangling.
        return load(input_pack(fields)).procedures.at(0).inputs.at(0).alphabet;
    };
    EXPECT_EQ(alphabet_of(R"(, "type": "text", "alphabet": "protein")"), "protein");
    EXPECT_EQ(alphabet_of(R"(, "type": "text", "alphabet": "nucleic acid")"), "nucleic acid");
    EXPECT_EQ(alphabet_of(R"(, "type": "text")"), "");
    EXPECT_EQ(alphabet_of(R"(, "type": "text", "alphabet": ["DNA"])"), "");
    EXPECT_EQ(alphabet_of(R"(, "type": "text", "alphabet": null)"), "");
}

TEST(LoadPack, ReadsProcedureFieldsLeniently) {
    // The raw string needs its own delimiter, because the structured_example contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early.
    Model model = load(procedure_pack(R"json({
        "key": "bio_x", "name": "X", "method": "m", "primary": "y", "native": true, "topic": "a/b",
        "assumptions": ["one", 2, "two"], "structured_example": "solve('bio_x', n=1)",
        "keywords": ["k"], "templates": [], "questions": "not a list",
        "inputs": [{"symbol": "n", "kind": "number", "meaning": "count", "type": "integer", "max": 5,
                    "choices": ["A", null, "B"]},
                   {"symbol": "s", "required": false, "max_length": 4},
                   "not an object"],
        "outputs": [{"symbol": "y", "kind": "number", "meaning": "the y", "expr": null},
                    {"symbol": "z", "expr": {"+": [{"s": "n"}, {"n": 1}]}}],
        "conditions": [{"text": "n > 0", "diff": {"s": "n"}, "op": ">"}],
        "equations": [{"lhs": {"s": "z"}, "rhs": {"s": "n"}}]}, 7)json"));
    // The 7 after the first object counts as a second procedure, checked at the end of the test.
    ASSERT_EQ(model.procedures.size(), 2u);
    const tal::Procedure& p = model.procedures[0];
    EXPECT_EQ(p.key, "bio_x");
    EXPECT_EQ(p.name, "X");
    EXPECT_EQ(p.method, "m");
    EXPECT_EQ(p.primary, "y");
    EXPECT_TRUE(p.native);
    EXPECT_EQ(p.topic, "a/b");
    // The 2 between the texts is skipped without an error, and the null among the choices below
    // likewise; the remaining texts keep their order.
    EXPECT_EQ(p.assumptions, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(p.structured_example, "solve('bio_x', n=1)");
    EXPECT_EQ(p.keywords, (std::vector<std::string>{"k"}));
    // A text where a list belongs reads as an empty list.
    EXPECT_TRUE(p.questions.empty());
    // The element that is not an object still takes a place in the list. It becomes an input with
    // an empty symbol that is required, because required is true unless the pack says otherwise.
    ASSERT_EQ(p.inputs.size(), 3u);
    EXPECT_EQ(p.inputs[0].symbol, "n");
    EXPECT_EQ(p.inputs[0].type, "integer");
    EXPECT_TRUE(p.inputs[0].required);
    EXPECT_EQ(p.inputs[0].choices, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(p.inputs[0].max, (InputBound{5.0, "5"}));
    EXPECT_FALSE(p.inputs[1].required);
    EXPECT_EQ(p.inputs[1].max_length, 4u);
    EXPECT_EQ(p.inputs[2].symbol, "");
    EXPECT_TRUE(p.inputs[2].required);
    ASSERT_EQ(p.outputs.size(), 2u);
    // An expr of null means the output has no expression. That differs from an expr of 5, which
    // fails the load in the table of rejected packs.
    EXPECT_FALSE(p.outputs[0].expr.has_value());
    EXPECT_EQ(p.outputs[0].meaning, "the y");
    ASSERT_TRUE(p.outputs[1].expr.has_value());
    EXPECT_EQ(p.outputs[1].expr->kind, tal::ExprKind::Sum);
    ASSERT_EQ(p.conditions.size(), 1u);
    EXPECT_EQ(p.conditions[0].op, ">");
    EXPECT_EQ(p.conditions[0].diff, tal::ExprNode::symbol("n"));
    ASSERT_EQ(p.equations.size(), 1u);
    EXPECT_EQ(p.equations[0].rhs, tal::ExprNode::symbol("n"));
    // An element that is not an object is a procedure of empty texts and lists.
    const tal::Procedure& empty = model.procedures[1];
    EXPECT_EQ(empty.key, "");
    EXPECT_FALSE(empty.native);
    EXPECT_TRUE(empty.inputs.empty());
}

// [SECTION] Relations

TEST(LoadPack, ReadsRelationSymbolsInOrder) {
    // The pack mixes complete, partial and odd symbols, so one load shows the defaults and the
    // leniency of a relation. The symbols must come out in the sequence of "order" (v, d, t, d,
    // w), whatever their place in the JSON object.
    Model model = load(relation_pack(R"({
        "key": "rel", "name": "R", "equation": "v = d/t", "lhs": "v", "assumptions": ["a"],
        "requires": ["r"], "excludes": ["e"], "dimensions_consistent": true, "family": "f", "examples": ["x"],
        "symbols": {"t": {"role": "", "kind": "time", "desc": "the time"},
                    "d": {"default": {"value": " 2.5 ", "unit": "m", "assumption": "start", "unless": ["t"]},
                          "sign": "positive"},
                    "v": {"default": 3, "role": "final"},
                    "w": {"default": {"value": 1e999}}},
        "order": ["v", "d", "missing", "t", "d", "w"],
        "forms": {"v": [{"form": {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]},
                         "terms": [], "bounded_terms": []}],
                  "d": [{"alt": {"s": "x"}, "variants": [{"n": 1}], "form": {"n": 2},
                         "terms": [{"n": 3}], "bounded_terms": []},
                        {"alt": 5, "variants": {}, "form": {"n": 2}, "terms": [], "bounded_terms": []}]},
        "residual_terms": [{"s": "v"}], "residual_bounded": []})"));
    ASSERT_EQ(model.relations.size(), 1u);
    const tal::Relation& r = model.relations[0];
    EXPECT_EQ(r.key, "rel");
    EXPECT_EQ(r.name, "R");
    EXPECT_EQ(r.equation, "v = d/t");
    EXPECT_EQ(r.lhs, "v");
    EXPECT_EQ(r.requires_, (std::vector<std::string>{"r"}));
    EXPECT_EQ(r.excludes, (std::vector<std::string>{"e"}));
    EXPECT_TRUE(r.dimensions_consistent);
    EXPECT_EQ(r.family, "f");
    ASSERT_EQ(r.residual_terms.size(), 1u);

    // "missing" is not among the symbols and is passed over; "d" listed twice gives two symbols.
    ASSERT_EQ(r.symbols.size(), 5u);
    EXPECT_EQ(r.symbols[0].name, "v");
    EXPECT_FALSE(r.symbols[0].default_value.has_value());  // a default that is not an object
    EXPECT_EQ(r.symbols[0].role, "final");
    // A symbol that gives no sign gets "any".
    EXPECT_EQ(r.symbols[0].sign, "any");
    EXPECT_EQ(r.symbols[1].name, "d");
    ASSERT_TRUE(r.symbols[1].default_value.has_value());
    // The default was the text " 2.5 ": the spaces around a number are ignored. A text of spaces
    // alone fails the load instead, as default_empty shows.
    EXPECT_EQ(r.symbols[1].default_value->value, 2.5);
    EXPECT_EQ(r.symbols[1].default_value->unit, "m");
    EXPECT_EQ(r.symbols[1].default_value->assumption, "start");
    EXPECT_EQ(r.symbols[1].default_value->unless, (std::vector<std::string>{"t"}));
    EXPECT_EQ(r.symbols[1].sign, "positive");
    EXPECT_EQ(r.symbols[2].name, "t");
    // The pack gives an empty role here, and it is replaced by "plain".
    EXPECT_EQ(r.symbols[2].role, "plain");
    EXPECT_EQ(r.symbols[2].kind, "time");
    EXPECT_EQ(r.symbols[2].desc, "the time");
    EXPECT_EQ(r.symbols[3].name, "d");
    EXPECT_EQ(r.symbols[4].name, "w");
    ASSERT_TRUE(r.symbols[4].default_value.has_value());
    EXPECT_EQ(r.symbols[4].default_value->value, 0.0);  // a number that is not a finite double

    ASSERT_EQ(r.forms.count("d"), 1u);
    // The two forms of d contrast good and odd optional parts. An alt of 5 and variants given as
    // an object are treated as absent, while form, terms and bounded_terms must be present and
    // well formed. A list of variants is still read strictly: the malformed symbol in
    // form_bad_variant fails the load.
    const auto& d_forms = r.forms.at("d");
    ASSERT_EQ(d_forms.size(), 2u);
    EXPECT_EQ(d_forms[0].alt, tal::ExprNode::symbol("x"));
    EXPECT_EQ(d_forms[0].variants.size(), 1u);
    EXPECT_EQ(d_forms[0].terms.size(), 1u);
    EXPECT_FALSE(d_forms[1].alt.has_value());
    EXPECT_TRUE(d_forms[1].variants.empty());
}

TEST(LoadPack, DefaultValueTextsReadAsFloats) {
    // The inner quotes matter: they make each value a JSON text, read by the rules for float
    // texts, where "inf" and "Infinity" are infinite. A JSON number that overflows takes another
    // path and becomes 0.0, as symbol w shows above.
    for (auto [text, expected] : {std::pair{"\"-1e3\"", -1000.0}, std::pair{"\"inf\"", HUGE_VAL},
                                  std::pair{"\" Infinity \"", HUGE_VAL}, std::pair{"\"+.5\"", 0.5}}) {
        Model model = load(relation_with_symbol_x(std::string(R"("default": {"value": )") + text + "}"));
        ASSERT_EQ(model.relations.size(), 1u) << text;
        ASSERT_TRUE(model.relations[0].symbols[0].default_value.has_value());
        EXPECT_EQ(model.relations[0].symbols[0].default_value->value, expected) << text;
    }
}

// [SECTION] Labels and the rest

TEST(LoadPack, ReadsLabelsTermsAndForms) {
    // The labels vary in shape to show that a label is kept exactly when it is a list of two
    // elements: "c" has one, "e" has three and "d" is a text, so "a" and "b" remain. The unknown
    // key "skipped" must not disturb the load.
    Model model = load(R"({"kinds": {}, "relations": [], "model": "m1", "distribution": "d1", "version": "1.5.0",
        "labels": {"a": ["x", "y"], "b": ["x", 1], "c": ["x"], "d": "x", "e": ["p", "q", "r"]},
        "terms": {"sign": []}, "forms": [{"q": "what"}, 3], "skipped": {"anything": 1}})");
    EXPECT_EQ(model.model, "m1");
    EXPECT_EQ(model.distribution, "d1");
    EXPECT_EQ(model.version, "1.5.0");
    EXPECT_EQ(model.labels.size(), 2u);
    EXPECT_EQ(model.labels.at("a"), (std::pair<std::string, std::string>{"x", "y"}));
    // The 1 is not a text, so it reads as an empty one, but the label itself stays.
    EXPECT_EQ(model.labels.at("b"), (std::pair<std::string, std::string>{"x", ""}));
    ASSERT_TRUE(model.terms.is_object());
    EXPECT_NE(model.terms.find("sign"), nullptr);
    // The 3 is counted too: forms are kept as JSON values without asking for objects.
    ASSERT_EQ(model.forms.size(), 2u);
    EXPECT_EQ(tal::json::write(model.forms[0]), R"({"q":"what"})");
}

TEST(LoadPack, KeepsNumberTextOfForms) {
    // Numbers in forms keep their source spelling through loading and writing. 1.50 would lose its
    // zero if it passed through a double, and 1e400 would not survive at all, unlike input bounds,
    // whose text is written anew.
    Model model = load(R"({"kinds": {}, "relations": [], "forms": [{"inputs": {"x": 1.50, "y": 1e400}}]})");
    ASSERT_EQ(model.forms.size(), 1u);
    EXPECT_EQ(tal::json::write(model.forms[0]), R"({"inputs":{"x":1.50,"y":1e400}})");
}

}  // namespace
