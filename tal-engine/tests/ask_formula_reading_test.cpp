/*
 * Builds a model holding one relation and checks how a question is read against it.
 * build_question_context takes the stated quantities, situations, notes and asked label from the
 * model's terms and the tokens; read_context turns ranked entries into readings with target,
 * inputs, needs and doubts; read_candidates goes on to the outcome. Each test changes its own copy
 * of the model, and a change the search index has to see is made before build_search_index runs.
 */
#include <gtest/gtest.h>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/candidates.hpp"
#include "tal/ask/formula_reading.hpp"

namespace {

using namespace tal::ask;
using Texts = std::vector<std::string>;

// The kind and role pair is what a label or an implied value refers to: the label "final speed"
// carries speed and final, and so leads to the symbol built with those two.
tal::RelationSymbol symbol(const char* name, const char* kind, const char* role, const char* desc) {
    tal::RelationSymbol s;
    s.name = name;
    s.kind = kind;
    s.role = role;
    s.desc = desc;
    return s;
}

// The parse result is dereferenced unchecked, so the text has to be valid JSON; this is meant for
// literals in the tests.
tal::json::Value json(const char* text) { return *tal::json::parse(text).value; }

// v = u + a t, with the labels and terms of a small mechanics pack.
tal::Model motion_model() {
    // An empty procedure list leaves the relation below as the sole capability, which is why the
    // tests can rank it as entry 0.
    tal::Model model = ask_fixtures::model_of({});
    // The exponents 1 and -2 are those of metre and second in m/s^2. Without this kind the stated
    // "2 m/s^2" would have no kind to match symbol a.
    fixtures::add_kind(model, "acceleration", fixtures::dimension(0, 1, -2), "m/s^2");
    tal::Relation r;
    r.key = "motion";
    r.name = "Uniform acceleration";
    // Two symbols share the kind speed, so the kind alone cannot tell v from u; the roles final
    // and initial do.
    r.symbols = {symbol("v", "speed", "final", "final speed"), symbol("u", "speed", "initial", "initial speed"),
                 symbol("a", "acceleration", "plain", "acceleration"), symbol("t", "time", "plain", "time taken")};
    model.relations.push_back(r);
    model.labels = {{"final speed", {"speed", "final"}}, {"initial speed", {"speed", "initial"}}};
    // One phrase does two jobs: under "context" it sets the situation at_rest, and under "implied"
    // it supplies 0 m/s for the speed whose role is initial, so u is filled although the question
    // never writes a number for it.
    model.terms = json(R"({"context": [{"phrase": "from rest", "tag": "at_rest"}],
        "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "value": 0, "unit": "m/s"}]})");
    return model;
}

TEST(ReadFormula, FinalSpeedFromRest) {
    tal::Model model = motion_model();
    SearchIndex index = build_search_index(model);
    auto tokens = tokenize_question("What is the final speed after 5 s at an acceleration of 2 m/s^2 from rest?");
    // The entry's 3.0 is expected back unchanged as the reading's score.
    FormulaReadings result = read_context(model, index, tokens, {RankedEntry{0, 3.0f}});
    ASSERT_EQ(result.readings.size(), 1u);
    const CandidateReading& r = result.readings[0];
    EXPECT_EQ(r.key, "motion");
    EXPECT_EQ(r.target, "v");
    // Inputs follow the relation's symbol order, not the question's: 5 s is stated before 2 m/s^2
    // but comes last. Stated values keep their wording, while the implied 0 is written out as "0.0
    // m/s".
    EXPECT_EQ(r.inputs, (tal::InputList{{"u", tal::InputValue::text("0.0 m/s")},
                                        {"a", tal::InputValue::text("2 m/s^2")},
                                        {"t", tal::InputValue::text("5 s")}}));
    EXPECT_EQ(r.needs, Texts{});
    EXPECT_EQ(r.doubts, Texts{});
    EXPECT_EQ(r.score, 3.0f);
    EXPECT_EQ(result.notes, Texts{});
}

TEST(ReadFormula, StatedQuantityThatFitsNothingRemovesTheRelation) {
    tal::Model model = motion_model();
    SearchIndex index = build_search_index(model);
    // 5 s fits t, but 3 kg has the kind of no symbol in the relation. The whole relation is then
    // dropped, rather than read with the mass ignored.
    auto tokens = tokenize_question("What is the final speed after 5 s and 3 kg?");
    EXPECT_TRUE(read_context(model, index, tokens, {RankedEntry{0, 1.0f}}).readings.empty());
}

TEST(ReadFormula, RequiredSituationAndNeeds) {
    tal::Model model = motion_model();
    // The question does not say "from rest", so the situation is missing and u has no implied
    // value. The reading survives with a doubt, in which the tag's underscore is shown as a blank.
    model.relations[0].requires_ = {"at_rest"};
    SearchIndex index = build_search_index(model);
    auto tokens = tokenize_question("What is the final speed after 5 s?");
    FormulaReadings result = read_context(model, index, tokens, {RankedEntry{0, 1.0f}});
    ASSERT_EQ(result.readings.size(), 1u);
    // The target v is not listed as a need, and t has its 5 s, which leaves u and a.
    EXPECT_EQ(result.readings[0].needs, (Texts{"u", "a"}));
    EXPECT_EQ(result.readings[0].doubts, Texts{"the situation 'at rest' is not stated"});
}

TEST(ReadCandidates, CompleteFormulaReadingLeavesOnlyFormulas) {
    tal::Model model = motion_model();
    // This procedure competes on purpose: its output has the same meaning as the asked quantity
    // and its input could take the time.
    model.procedures.push_back(ask_fixtures::procedure("speedy", "Final speed estimate", "s",
                                                       {ask_fixtures::in("t", "number", "time taken")},
                                                       {ask_fixtures::out("s", "final speed")}));
    SearchIndex index = build_search_index(model);
    auto tokens = tokenize_question("What is the final speed after 5 s at an acceleration of 2 m/s^2 from rest?");
    tal::json::Value outcome = read_candidates(model, index, tokens, tokens);
    EXPECT_EQ(outcome.find("capability")->text(), "motion") << tal::json::write(outcome);
    EXPECT_EQ(outcome.find("kind")->text(), "formula");
    // With no rival left the member is absent altogether, not an empty array.
    EXPECT_EQ(outcome.find("alternatives"), nullptr);
}

// The notes are compared as a list, so their order and repeats count; the situations are compared
// as a set.
struct ContextCase {
    const char* name;
    const char* terms;
    const char* question;
    Texts notes;
    Texts situations;
};
class QuestionContextTerms : public ::testing::TestWithParam<ContextCase> {};
TEST_P(QuestionContextTerms, NotesAndSituations) {
    const auto& c = GetParam();
    tal::Model model = motion_model();
    // This replaces the terms of motion_model completely, so a case that needs "from rest" has to
    // state it again.
    model.terms = json(c.terms);
    QuestionContext context = build_question_context(model, tokenize_question(c.question));
    EXPECT_EQ(context.notes, c.notes);
    EXPECT_EQ(context.situations, WordSet(c.situations.begin(), c.situations.end()));
}
// The near misses mark the limits of word matching: "decrease" is found in "decreased", but
// "lower" is not found in "lowered", nor the two-word "goes down" in "goes downhill". Entries of
// the wrong JSON shape, such as the 5 among the phrases, are passed over. Notes are not merged:
// two lists give two notes, and so do two equal role_default_tags. The case names become test
// names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, QuestionContextTerms,
    ::testing::Values(
        ContextCase{"unsupported",
                    R"({"unsupported": ["per unit", 5]})",
                    "cost per unit of 5 kg",
                    {"the wording 'per unit' is not read by this reader"},
                    {}},
        ContextCase{"sign_prefix_rule",
                    R"({"sign": ["decrease"]})",
                    "the rate decreased",
                    {"the wording 'decrease' is not read by this reader"},
                    {}},
        ContextCase{"short_sign_needs_exact_word", R"({"refine": ["lower"]})", "the rate lowered", {}, {}},
        ContextCase{"prefix_rule_one_word_only", R"({"sign": ["goes down"]})", "it goes downhill", {}, {}},
        ContextCase{"lists", "{}", "x = [1, 2] and y = [3]", {"a list of values", "a list of values"}, {}},
        ContextCase{"kind_tag",
                    R"({"kind_tags": {"length": "spatial", "number": "counted"}})",
                    "3 m and 3 apples",
                    {},
                    {"spatial"}},
        ContextCase{
            "role_note",
            R"({"context": [{"phrase": "from rest", "tag": "at_rest"}], "role_default_tags": ["at_rest", "at_rest"]})",
            "from rest",
            {"the wording sets which state a stated quantity belongs to",
             "the wording sets which state a stated quantity belongs to"},
            {"at_rest"}},
        ContextCase{"wrong_shapes_count_as_empty",
                    R"({"unsupported": "per unit", "context": [{"tag": "x"}]})",
                    "per unit",
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 10 belongs to the power and must not be offered as a second value to place.
TEST(QuestionContext, ExponentIsNoStatedQuantity) {
    QuestionContext context = build_question_context(motion_model(), tokenize_question("2^10"));
    ASSERT_EQ(context.quantities.size(), 1u);
    EXPECT_EQ(context.quantities[0].value_text, "2");
}

TEST(QuestionContext, LabelsOfEqualLengthThatDisagreeNameNothing) {
    tal::Model model = motion_model();
    // Both labels are five letters long and both occur in the question, yet they give different
    // roles, so neither can win.
    model.labels = {{"final", {"speed", "final"}}, {"speed", {"speed", "plain"}}};
    SearchIndex index = build_search_index(model);
    auto tokens = tokenize_question("what is the final speed?");
    QuestionContext context = build_question_context(model, tokens);
    EXPECT_FALSE(context.label);
    FormulaReadings result = read_context(model, index, tokens, {RankedEntry{0, 1.0f}});
    EXPECT_TRUE(result.readings.empty());
    EXPECT_EQ(result.notes, Texts{"the asked quantity is not named"});

    // The longer label covers both words and settles the tie. Only the context is rebuilt, since
    // it reads the labels from the model and not from the index.
    model.labels.emplace("final speed", std::pair{std::string("speed"), std::string("final")});
    context = build_question_context(model, tokens);
    EXPECT_EQ(context.label, (QuantityLabel{"speed", "final"}));
}

TEST(QuestionContext, StopWordsOnlyAskedPhrase) {
    QuestionContext context = build_question_context(motion_model(), tokenize_question("what is it"));
    EXPECT_TRUE(context.asked_set.empty());
    EXPECT_TRUE(context.unlabelled_words.empty());
}

}  // namespace
