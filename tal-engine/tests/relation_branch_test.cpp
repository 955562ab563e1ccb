/*
 * Runs tal::solve on small hand-made relations and compares the outcome, written as JSON, with an
 * expected text. relation_model builds every relation the tests use, many as copies of another
 * with one or two fields changed to reach a particular answer, and the case tables pick them by
 * key. Each test builds its own model, so nothing carries over between cases, but an edit to a
 * base relation also reaches the copies made from it and the texts expected of them. The remaining
 * tests call the name lookup and the text helpers directly on the same relations.
 */
#include "tal/engine/relation_branch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine_fixtures.hpp"

namespace {

using fixtures::n;
using fixtures::pow;
using fixtures::product;
using fixtures::sum;
using fixtures::sym;
using tal::ExprNode;
using tal::InputList;
using tal::InputValue;

// With no description, messages fall back on the kind: the area a is called "area (a)", while t
// with its description is "elapsed time (t)". The sign "any" puts no limit on the value.
tal::RelationSymbol quantity(const char* name, const char* kind, const char* desc = "", const char* role = "plain",
                             const char* sign = "any") {
    tal::RelationSymbol s;
    s.name = name;
    s.kind = kind;
    s.desc = desc;
    s.role = role;
    s.sign = sign;
    return s;
}

tal::RelationForm form(ExprNode e) {
    tal::RelationForm f;
    f.form = std::move(e);
    return f;
}

// Negation is a product with -1, so the differences below are sums with a negated term.
ExprNode neg(ExprNode e) { return product({n(-1), std::move(e)}); }

// v = d/t, and relations made for single behaviours.
tal::Model relation_model() {
    tal::Model model;
    // The quantities below only name their kind by a string, and no unit is set on them here.
    fixtures::add_kinds(model);

    tal::Relation speed;
    speed.key = "rel_speed";
    speed.name = "Average speed";
    speed.equation = "v = d/t";
    speed.lhs = "v";
    speed.symbols = {quantity("v", "speed", "average speed"), quantity("d", "length"),
                     quantity("t", "time", "elapsed time", "plain", "positive")};
    // Forms are keyed by the unknown, each giving it in terms of the other quantities. A quotient
    // is a product with a power of -1, so this one is d * t**-1.
    speed.forms["v"] = {form(product({sym("d"), pow(sym("t"), n(-1))}))};
    speed.forms["d"] = {form(product({sym("v"), sym("t")}))};
    speed.forms["t"] = {form(product({sym("d"), pow(sym("v"), n(-1))}))};
    // The terms add up to zero when the relation holds: v*t - d, for example 250*10 - 2500. They
    // are kept apart and not as one sum, and need no division.
    speed.residual_terms = {product({sym("v"), sym("t")}), neg(sym("d"))};
    speed.dimensions_consistent = true;
    speed.assumptions = {"constant speed"};
    // push_back copies, so speed can go on serving as the base of the variants below. It has to
    // stay the first relation, because RelationTexts takes it with front().
    model.relations.push_back(speed);

    tal::Relation inconsistent = speed;
    inconsistent.key = "rel_inconsistent";
    // Only this flag differs from rel_speed, and it alone turns a solvable case into
    // INTERNAL_ERROR with a null value.
    inconsistent.dimensions_consistent = false;
    model.relations.push_back(inconsistent);

    tal::Relation no_form = speed;
    no_form.key = "rel_no_form";
    // t keeps its symbol and its place in the residual but can no longer be computed. Asking for
    // it leads to the answer that no real value fits.
    no_form.forms.erase("t");
    model.relations.push_back(no_form);

    tal::Relation defaults = speed;
    defaults.key = "rel_default";
    // Index 2 is t in speed.symbols; reordering that list would put the default on another
    // quantity. The note, and not the number, is what appears among the assumptions.
    defaults.symbols[2].default_value = tal::RelationDefault{60.0, "s", std::string("one minute"), {}};
    // Reported as an assumption with the underscore turned into a blank: "the situation is: steady
    // motion".
    defaults.requires_ = {"steady_motion"};
    model.relations.push_back(defaults);

    // x^2 = a, with both roots as forms.
    tal::Relation square;
    square.key = "rel_square";
    square.name = "Square";
    square.equation = "a = x^2";
    square.lhs = "a";
    // "positive" excludes zero, so a = 0 is refused as an input before any root is taken into
    // account.
    square.symbols = {quantity("a", "area", "", "plain", "positive"), quantity("x", "length", "side")};
    // The message lists the roots in this order: a = 4 gives 2 m, then -2 m.
    square.forms["x"] = {form(pow(sym("a"), n(0.5))), form(neg(pow(sym("a"), n(0.5))))};
    square.residual_terms = {pow(sym("x"), n(2)), neg(sym("a"))};
    square.dimensions_consistent = true;
    model.relations.push_back(square);

    tal::Relation square_nonnegative = square;
    square_nonnegative.key = "rel_square_nonnegative";
    // Index 1 is x. The sign rules out -2 for a = 4, so one root is left and the case is SOLVED
    // instead of AMBIGUOUS.
    square_nonnegative.symbols[1].sign = "nonnegative";
    model.relations.push_back(square_nonnegative);

    // x = 1.1 a - b: nearly equal a and b leave few digits.
    tal::Relation difference;
    difference.key = "rel_difference";
    difference.name = "Difference";
    difference.lhs = "x";
    difference.symbols = {quantity("x", "number", "gap"), quantity("a", "number"), quantity("b", "number")};
    difference.forms["x"] = {form(sum({product({n(1.1), sym("a")}), neg(sym("b"))}))};
    // The same relation brought to zero: x - 1.1 a + b.
    difference.residual_terms = {sym("x"), neg(product({n(1.1), sym("a")})), sym("b")};
    difference.dimensions_consistent = true;
    model.relations.push_back(difference);

    // y = 10^x overflows for large x.
    tal::Relation big;
    big.key = "rel_big";
    big.name = "Power of ten";
    big.lhs = "y";
    big.symbols = {quantity("y", "number", "power"), quantity("x", "number", "exponent")};
    big.forms["y"] = {form(pow(n(10), sym("x")))};
    big.residual_terms = {sym("y"), neg(pow(n(10), sym("x")))};
    big.dimensions_consistent = true;
    model.relations.push_back(big);

    tal::Relation big_nonnegative = big;
    big_nonnegative.key = "rel_big_nonnegative";
    big_nonnegative.symbols[0].sign = "nonnegative";
    // The result is negative for every x, while y must be zero or more. When it overflows, the
    // sign decides the outcome: INVALID_INPUT here, OUT_OF_SCOPE for rel_big.
    big_nonnegative.forms["y"] = {form(neg(pow(n(10), sym("x"))))};
    model.relations.push_back(big_nonnegative);

    // Two quantities of one kind told apart by role.
    tal::Relation change;
    // Has neither forms nor residual terms, so it serves name lookup only and cannot be used for
    // solving.
    change.key = "rel_change";
    change.symbols = {quantity("u", "speed", "", "initial"), quantity("w", "speed", "", "final"),
                      quantity("t", "time")};
    model.relations.push_back(change);
    // A label stands for a kind and a role together. In rel_change this pair fits w alone,
    // although u is a speed too.
    model.labels["top speed"] = {"speed", "final"};
    // This label is spelled like a kind and a role, and points to a plain speed, which is v in
    // rel_speed. If labels were tried before the slash is split, "speed/final" would find v there;
    // slash_decides expects no match.
    model.labels["speed/final"] = {"speed", "plain"};
    return model;
}

InputValue text(const char* s) { return InputValue::text(s); }

struct RelationCase {
    const char* name;
    const char* key;
    // The same symbol may occur twice; later_input_replaces shows that the last value counts, 2 km
    // and not 1 km.
    InputList inputs;
    // Left empty, the solver takes the one quantity that has neither an input nor a default.
    std::optional<std::string> target;
    std::string expected;  // the outcome JSON
};

class SolveRelation : public ::testing::TestWithParam<RelationCase> {};

TEST_P(SolveRelation, GivesTheOutcome) {
    const auto& c = GetParam();
    tal::Model model = relation_model();
    // The whole text is compared, so a change in wording, field order or number format fails the
    // case.
    EXPECT_EQ(fixtures::outcome_text(tal::solve(model, c.key, c.inputs, c.target)), c.expected);
}

// GoogleTest needs names that are unique within a table and made of letters, digits and
// underscores. The auto parameter lets one lambda serve the different case types, as long as each
// has a name field.
auto row_name = [](const auto& info) { return std::string(info.param.name); };

// Inputs are brought to base units first: 2.5 km becomes 2500, a bare 10 is taken as seconds, and
// v is 2500/10 = 250. With v = 2 and d = 10, t is the only unknown and is found without a target.
// Two unknowns give NEEDS_INPUT and an example call. A default fills a gap, 120 m over 60 s being
// 2 m/s, and its note joins the assumptions.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SolveRelation,
    ::testing::Values(
        RelationCase{
            "solved_in_si",
            "rel_speed",
            {{"d", text("2.5 km")}, {"t", text("10")}},
            {},
            R"J({"outcome":"SOLVED","message":"","value":250.0,"unit":"m/s","solved_for":"v","si":[["d",2500.0],["t",10.0]],"target":"v","phrase":"average speed","assumptions":["constant speed"],"name":"Average speed","equation":"v = d/t"})J"},
        RelationCase{
            "later_input_replaces",
            "rel_speed",
            {{"d", text("1 km")}, {"t", InputValue::integer(10)}, {"d", text("2 km")}},
            {},
            R"J({"outcome":"SOLVED","message":"","value":200.0,"unit":"m/s","solved_for":"v","si":[["d",2000.0],["t",10.0]],"target":"v","phrase":"average speed","assumptions":["constant speed"],"name":"Average speed","equation":"v = d/t"})J"},
        RelationCase{
            "wrong_dimension",
            "rel_speed",
            {{"d", text("2.5 s")}},
            {},
            R"({"outcome":"INVALID_INPUT","message":"d is a length: its unit must be like m, not 's'.","value":null,"unit":null})"},
        RelationCase{
            "unreadable",
            "rel_speed",
            {{"d", text("far")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"cannot read d='far': give a number and a unit of length (e.g. '3 m').","value":null,"unit":null})J"},
        RelationCase{
            "not_an_input",
            "rel_speed",
            {{"q", text("1")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"'q' is not an input of rel_speed. It takes: v (speed, m/s), d (length, m), t (time, s).","value":null,"unit":null})J"},
        RelationCase{
            "not_a_target",
            "rel_speed",
            {{"d", text("1")}},
            std::string("q"),
            R"J({"outcome":"INVALID_INPUT","message":"target 'q' is not a quantity of rel_speed. It has: v (speed, m/s), d (length, m), t (time, s).","value":null,"unit":null})J"},
        RelationCase{
            "all_given",
            "rel_speed",
            {{"v", text("1")}, {"d", text("1")}, {"t", text("1")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"every quantity of rel_speed is given; leave out the one to compute (or pass target=).","value":null,"unit":null})J"},
        RelationCase{
            "all_given_with_target",
            "rel_speed",
            {{"v", text("1")}, {"d", text("1")}, {"t", text("1")}},
            std::string("d"),
            R"J({"outcome":"INVALID_INPUT","message":"d is given as an input and asked for as the target.","value":null,"unit":null})J"},
        RelationCase{
            "two_unknowns",
            "rel_speed",
            {{"v", text("1")}},
            {},
            R"J({"outcome":"NEEDS_INPUT","message":"rel_speed needs d (length, m), t (elapsed time, s). Example: solve('rel_speed', d='... m', t='... s').","value":null,"unit":null})J"},
        RelationCase{
            "target_settles_the_unknown",
            "rel_speed",
            {{"v", text("2")}, {"d", text("10")}},
            {},
            R"J({"outcome":"SOLVED","message":"","value":5.0,"unit":"s","solved_for":"t","si":[["v",2.0],["d",10.0]],"target":"t","phrase":"elapsed time","assumptions":["constant speed"],"name":"Average speed","equation":"v = d/t"})J"},
        RelationCase{
            "default_and_requires",
            "rel_default",
            {{"d", text("120")}},
            {},
            R"J({"outcome":"SOLVED","message":"","value":2.0,"unit":"m/s","solved_for":"v","si":[["d",120.0],["t",60.0]],"target":"v","phrase":"average speed","assumptions":["constant speed","one minute","the situation is: steady motion"],"name":"Average speed","equation":"v = d/t"})J"}),
    row_name);

// The inputs can be read in all of these; the outcome depends on the result or on a sign rule. The
// overflow cases give only the order of magnitude: 10**400.7 is about 5e400 and is reported as
// 1e400.
INSTANTIATE_TEST_SUITE_P(
    Answers, SolveRelation,
    ::testing::Values(
        RelationCase{
            "no_form",
            "rel_no_form",
            {{"v", text("2")}, {"d", text("10")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"Average speed: with these inputs, no real value of elapsed time (t) satisfies the formula (it would need, for example, the square root or logarithm of a negative number, or a division by zero). These inputs cannot all hold at once: check each value and its unit.","value":null,"unit":null,"solved_for":"t","si":[["v",2.0],["d",10.0]]})J"},
        RelationCase{
            "sign_of_known_quantity",
            "rel_square",
            {{"a", text("0")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"Square: area (a) must be greater than zero, but it was given as 0 m^2. Check this input.","value":null,"unit":null,"solved_for":"x","si":[["a",0.0]]})J"},
        RelationCase{
            "two_roots",
            "rel_square",
            {{"a", text("4")}},
            {},
            R"J({"outcome":"AMBIGUOUS","message":"Square: these inputs allow 2 values of side (x): 2 m, -2 m. The formula alone cannot choose between them; use a capability or a condition that tells them apart.","value":null,"unit":null,"solved_for":"x","si":[["a",4.0]]})J"},
        RelationCase{
            "nonnegative_root",
            "rel_square_nonnegative",
            {{"a", text("4")}},
            {},
            R"J({"outcome":"SOLVED","message":"","value":2.0,"unit":"m","solved_for":"x","si":[["a",4.0]],"target":"x","phrase":"side","name":"Square","equation":"a = x^2"})J"},
        RelationCase{
            "inconsistent_dimensions",
            "rel_inconsistent",
            {{"d", text("10")}, {"t", text("5")}},
            {},
            R"J({"outcome":"INTERNAL_ERROR","message":"","value":null,"unit":"m/s","solved_for":"v","si":[["d",10.0],["t",5.0]],"target":"v","phrase":"average speed","assumptions":["constant speed"],"name":"Average speed","equation":"v = d/t"})J"},
        RelationCase{
            "overflow",
            "rel_big",
            {{"x", text("400.7")}},
            {},
            R"J({"outcome":"OUT_OF_SCOPE","message":"Power of ten: with these inputs, power (y) comes out at about 1e400, larger than the largest number this program can represent (about 1e308).","value":null,"unit":null,"solved_for":"y","si":[["x",400.7]]})J"},
        RelationCase{
            "overflow_of_wrong_sign",
            "rel_big_nonnegative",
            {{"x", text("400.7")}},
            {},
            R"J({"outcome":"INVALID_INPUT","message":"Power of ten: with these inputs, power (y) would come out at about -1e400, which is impossible: it must be zero or more. These inputs cannot all hold at once: check each value and its unit.","value":null,"unit":null,"solved_for":"y","si":[["x",400.7]]})J"}),
    row_name);

// Cancellation: x = 1.1 a - b with a = 1 and b just below 1.1 keeps few digits of x.
struct DigitsCase {
    const char* name;
    double gap;  // 1.1 - b
    // Only the beginning is compared, because the later digits of a nearly cancelled result depend
    // on rounding.
    std::string expected_start;
};

class Cancellation : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(Cancellation, JudgesTheSurvivingDigits) {
    const auto& c = GetParam();
    tal::Model model = relation_model();
    // With a = 1 the formula gives 1.1 - b, which is the gap again, apart from rounding.
    tal::SolveOutcome o = tal::solve(
        model, "rel_difference", {{"a", InputValue::integer(1)}, {"b", InputValue::number(1.1 - c.gap)}}, std::nullopt);
    // substr shortens the length if the outcome is the shorter text, so a short outcome fails the
    // comparison instead of throwing.
    EXPECT_EQ(fixtures::outcome_text(o).substr(0, c.expected_start.size()), c.expected_start);
}

// Doubles near 1.1 lie about 2.2e-16 apart. A gap of 2e-13 spans some 900 such steps and keeps
// about two digits, 8e-15 spans only 36 and counts as none, and 1e-9 spans millions, which is
// enough for SOLVED.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cancellation,
    ::testing::Values(
        DigitsCase{
            "two_digits", 2e-13,
            R"J({"outcome":"OUT_OF_SCOPE","message":"Difference: with these inputs only about 2 significant digits of gap (x) are certain (nearly equal quantities cancel in the formula): gap ≈ 2e-13. Give the inputs with more significant digits, or check that they are not almost equal by mistake.","value":null,"unit":null,"solved_for":"x")J"},
        DigitsCase{
            "no_digit", 8e-15,
            R"J({"outcome":"OUT_OF_SCOPE","message":"Difference: with these inputs gap (x) cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs with more significant digits, or check that they are not almost equal by mistake.","value":null,"unit":null,"solved_for":"x")J"},
        DigitsCase{"enough_digits", 1e-9, R"J({"outcome":"SOLVED","message":"","value":1.0000)J"}),
    row_name);

struct NameCase {
    const char* name;
    const char* key;
    const char* given;
    // Empty when no quantity, or more than one, fits the given name.
    std::optional<std::string> expected;
};

class ResolveQuantityName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResolveQuantityName, FindsTheQuantity) {
    const auto& c = GetParam();
    tal::Model model = relation_model();
    // Points into the local model, which therefore has to live until the lookup is done.
    const tal::Relation* relation = nullptr;
    for (const auto& r : model.relations)
        if (r.key == c.key) relation = &r;
    // A mistyped key stops the case here, before the pointer is dereferenced.
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(tal::resolve_quantity_name(*relation, model, c.given), c.expected);
}

// Case and outer blanks do not matter, so " Speed " finds v. A description is not a name: "Elapsed
// time" finds nothing. In rel_change a bare "speed" fits both u and w and is left unresolved,
// while adding the role "initial" picks u. An empty role after the slash is read as plain.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveQuantityName,
                         ::testing::Values(NameCase{"symbol", "rel_speed", "v", "v"},
                                           NameCase{"kind_any_case_blanks", "rel_speed", " Speed ", "v"},
                                           NameCase{"kind_with_blank", "rel_speed", "Elapsed time", std::nullopt},
                                           NameCase{"two_of_kind", "rel_change", "speed", std::nullopt},
                                           NameCase{"kind_and_role", "rel_change", "speed/initial", "u"},
                                           NameCase{"label_singles_out", "rel_change", "Top_Speed", "w"},
                                           NameCase{"slash_decides", "rel_speed", "speed/final", std::nullopt},
                                           NameCase{"empty_role_is_plain", "rel_speed", "speed/", "v"}),
                         row_name);

TEST(RelationTexts, ValueWithUnitAndExamples) {
    EXPECT_EQ(tal::value_with_unit_text(2.0, "m"), "2 m");
    // Numbers are shortened to four significant digits, and the unit "1" of a pure number is not
    // printed.
    EXPECT_EQ(tal::value_with_unit_text(1234567.0, "1"), "1.235e+06");
    tal::Model model = relation_model();
    const tal::Relation& speed = model.relations.front();
    // The quantity to compute is left out, and the others follow in the order of the relation's
    // symbols.
    EXPECT_EQ(tal::example_inputs(speed, model, "v"), (std::vector<std::string>{"d='... m'", "t='... s'"}));
    // d has no description, so its kind stands in; t would be shown as elapsed time.
    EXPECT_EQ(tal::describe_missing_quantity(speed, model, "d"), "d (length, m)");
}

TEST(RelationOutputs, KnownQuantitiesWithTheirTexts) {
    tal::Model model = relation_model();
    tal::SolveOutcome o = tal::solve(model, "rel_default", {{"d", text("0.12 km")}}, std::nullopt);
    // Holds the two known quantities and not the computed v. ASSERT ends the test on another size,
    // before the indexing below could run past the end.
    ASSERT_EQ(o.outputs.size(), 2u);
    EXPECT_EQ(o.outputs[0].symbol, "d");
    EXPECT_EQ(o.outputs[0].unit, "m");
    EXPECT_EQ(o.outputs[0].value, 120.0);
    // The text keeps the input as it was typed, while the value and unit above are already
    // converted.
    EXPECT_EQ(o.outputs[0].text, "0.12 km");
    // t was not given, so its text comes from the note of the default, with a prefix that sets it
    // apart from an input.
    EXPECT_EQ(o.outputs[1].text, "default: one minute");
}

}  // namespace
