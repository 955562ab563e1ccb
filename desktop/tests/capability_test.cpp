// Capability data: the form of a capability joined from the pack and its worked example, the
// description lookups, and the compiled index row that lists the description's capabilities.
#include "data/capability.hpp"

#include <gtest/gtest.h>

#include "data/index.hpp"
#include "data/search.hpp"
#include "tal/json.hpp"

namespace {

using talvio::CapabilityData;
using talvio::FormInput;

// Checks the step from model data to a filled form at two levels. load_capability and the lookups
// run on the compiled-in computational biology data, so those tests pin its present texts and
// change with it; build_capability_data runs on the small model from fixture_model, where missing
// kinds, units and examples can be arranged. The search test narrows a list of hits by input
// names, and the last test holds the index row against the description's embedded JSON, topic by
// topic.
TEST(CapabilityData, LoadsTheWorkedExampleOfAce) {
    auto data = talvio::load_capability("bio_ace");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->key, "bio_ace");
    EXPECT_EQ(data->model, "computational_biology");
    EXPECT_FALSE(data->relation);
    EXPECT_FALSE(data->target.has_value());
    EXPECT_FALSE(data->default_target.has_value());
    ASSERT_EQ(data->inputs.size(), 2u);
    const FormInput& counts = data->inputs[0];
    EXPECT_EQ(counts.symbol, "counts");
    EXPECT_EQ(counts.label, "number of individuals of each species");
    EXPECT_EQ(counts.type, "vector");
    EXPECT_TRUE(counts.required);
    // A vector is held as comma-separated text, without the brackets that the example question
    // writes around it.
    EXPECT_EQ(counts.value_text, "1, 1, 2, 3, 5, 8, 20, 50");
    EXPECT_EQ(counts.example_value, counts.value_text);
    const FormInput& rare = data->inputs[1];
    EXPECT_EQ(rare.symbol, "rare_threshold");
    EXPECT_EQ(rare.label, "largest count of a rare species (usually 10)");
    EXPECT_EQ(rare.type, "integer");
    EXPECT_TRUE(rare.required);
    EXPECT_EQ(rare.value_text, "10");
    // A number without a unit has "1", not an empty text; the empty unit is what an input gets
    // when the pack lacks its kind, as in ProcedureFixture.
    for (const FormInput& in : data->inputs) {
        EXPECT_EQ(in.unit, "1");
        EXPECT_EQ(in.unit_text, "1");
        EXPECT_EQ(in.example_unit, "1");
    }
}

// The key is matched exactly, case included, and an empty key is an ordinary miss.
TEST(CapabilityData, UnknownKeyGivesNothing) {
    EXPECT_FALSE(talvio::load_capability("bio_nothing").has_value());
    EXPECT_FALSE(talvio::load_capability("").has_value());
    EXPECT_FALSE(talvio::load_capability("BIO_ACE").has_value());
}

// A small model: one relation and one procedure, with a kind that has a unit.
tal::Model fixture_model() {
    tal::Model m;
    // Only these two kinds exist: kinetic_energy and unknown_kind, used below, are missing, so
    // their inputs have no unit to take.
    m.kinds["mass"] = tal::UnitKind{"mass", {}, "kg", false};
    m.kinds["number"] = tal::UnitKind{"number", {}, "1", false};
    tal::Relation r;
    r.key = "rel";
    r.lhs = "E";
    // The last text is empty, so the label has to come from the kind: kinetic_energy becomes
    // "kinetic energy".
    r.symbols.push_back(tal::RelationSymbol{"E", std::nullopt, "plain", "any", "kinetic_energy", ""});
    // The default is present even though nothing is set in it, and its presence alone makes the
    // symbol optional in the form.
    r.symbols.push_back(tal::RelationSymbol{"m", tal::RelationDefault{}, "plain", "any", "mass", "the mass"});
    m.relations.push_back(r);
    tal::Procedure p;
    p.key = "proc";
    p.inputs.push_back(tal::ProcedureInput{"a", "number", "first", true, "", {}, {}, {}, {}, {}, {}});
    p.inputs.push_back(tal::ProcedureInput{"w", "mass", "weight", false, "choice", {"1", "2"}, {}, {}, {}, {}, {}});
    p.inputs.push_back(tal::ProcedureInput{"z", "unknown_kind", "zed", true, "text", {}, {}, {}, {}, {}, {}});
    m.procedures.push_back(p);
    return m;
}

TEST(CapabilityData, ProcedureFixture) {
    tal::Model m = fixture_model();
    talvio::CapData cap;
    // An example entry is a value and a unit. Here a has an empty unit, w has a unit other than
    // its kind's, and z has no entry.
    cap.example["a"] = {"3", ""};
    cap.example["w"] = {"2", "g"};
    auto data = talvio::build_capability_data(m, &cap, "proc");
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->inputs.size(), 3u);
    const FormInput& a = data->inputs[0];
    EXPECT_EQ(a.type, "number");  // an empty type
    EXPECT_EQ(a.unit_text, "1");  // an empty example unit keeps the kind's unit
    EXPECT_EQ(a.value_text, "3");
    const FormInput& w = data->inputs[1];
    EXPECT_EQ(w.unit, "kg");
    // The example's g replaces kg as the unit shown, while unit keeps the kind's own. The value 2
    // means 2 g, so mixing up the two would be off by a factor of 1000.
    EXPECT_EQ(w.unit_text, "g");
    EXPECT_EQ(w.example_unit, "g");
    EXPECT_EQ(w.choices, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(w.required);
    const FormInput& z = data->inputs[2];
    EXPECT_EQ(z.value_text, "");  // missing from the example
    EXPECT_EQ(z.unit, "");        // a kind the pack lacks
    EXPECT_EQ(z.unit_text, "");
    EXPECT_FALSE(talvio::build_capability_data(m, nullptr, "nothing").has_value());
}

// The description's target counts only if it is one of the relation's symbols. x is not, so the
// left side E is taken; m is, so it stands; with no description at all the target is E again.
TEST(CapabilityData, RelationFixture) {
    tal::Model m = fixture_model();
    talvio::CapData cap;
    cap.target = "x";  // not one of the relation's symbols
    auto data = talvio::build_capability_data(m, &cap, "rel");
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->relation);
    EXPECT_EQ(data->target, "E");
    EXPECT_EQ(data->default_target, "E");
    ASSERT_EQ(data->inputs.size(), 2u);
    EXPECT_EQ(data->inputs[0].label, "kinetic energy");
    EXPECT_TRUE(data->inputs[0].required);
    EXPECT_EQ(data->inputs[1].label, "the mass");
    EXPECT_FALSE(data->inputs[1].required);  // it has a default
    EXPECT_EQ(data->inputs[1].unit_text, "kg");
    cap.target = "m";
    EXPECT_EQ(talvio::build_capability_data(m, &cap, "rel")->target, "m");
    EXPECT_EQ(talvio::build_capability_data(m, nullptr, "rel")->target, "E");
}

TEST(CapabilityData, DescriptionLookups) {
    const talvio::CapData* cap = talvio::find_cap_data("computational_biology", "bio_ace");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->question, "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10");
    EXPECT_EQ(talvio::find_cap_data("other_model", "bio_ace"), nullptr);
    EXPECT_EQ(talvio::find_cap_data("computational_biology", "bio_nothing"), nullptr);
    EXPECT_EQ(talvio::first_example_question("computational_biology"),
              "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1");
    EXPECT_FALSE(talvio::first_example_question("other_model").has_value());
    EXPECT_EQ(talvio::kind_unit("number"), "1");
    EXPECT_EQ(talvio::kind_unit("no_such_kind"), "");
}

// The order is that of ids: x is no capability and a has an empty question, so b is the first to
// give one and c is not reached.
TEST(CapabilityData, FirstCapQuestionSkipsUnknownAndEmpty) {
    talvio::ModelDescription d;
    d.caps["a"].question = "";
    d.caps["b"].question = "question b";
    d.caps["c"].question = "question c";
    std::vector<std::string> ids{"x", "a", "b", "c"};
    EXPECT_EQ(talvio::first_cap_question(ids, d), "question b");
    std::vector<std::string> none{"x", "a"};
    EXPECT_FALSE(talvio::first_cap_question(none, d).has_value());
}

// Names match without regard to case, and hits are tried in order. The first is of another model,
// the second has an unknown key and bio_gc_content lacks these inputs, so the fourth, bio_ace, is
// returned.
TEST(CapabilityData, FirstWithInputs) {
    auto hit = [](std::string_view model, std::string_view key) {
        return talvio::make_search_hit(model, key, "", "", 0.0f);
    };
    std::vector<talvio::SearchHit> hits{hit("other", "bio_ace"), hit("computational_biology", "bio_nothing"),
                                        hit("computational_biology", "bio_gc_content"),
                                        hit("computational_biology", "bio_ace")};
    std::vector<std::string> names{"Counts", "RARE_THRESHOLD"};
    auto found = talvio::first_with_inputs(hits, names);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->key, "bio_ace");
    EXPECT_EQ(found->model_id, "computational_biology");
    // With no names asked for, the first hit qualifies as it is, even though its model is unknown.
    auto first = talvio::first_with_inputs(hits, {});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->key, "bio_ace");
    EXPECT_EQ(first->model_id, "");  // another model, not in the index
    // One capability must have all the names: counts alone would find bio_ace, but nope rules it
    // out.
    std::vector<std::string> unknown{"counts", "nope"};
    EXPECT_FALSE(talvio::first_with_inputs(hits, unknown).has_value());
    EXPECT_FALSE(talvio::first_with_inputs({}, {}).has_value());
}

// The compiled index row and the compiled description list the same capabilities in the same order.
TEST(CompiledIndex, RowListsTheDescriptionsCapabilities) {
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->display, "Computational Biology");
    EXPECT_EQ(row->field, "Life Sciences");
    EXPECT_EQ(row->version, "1.5.0");
    EXPECT_EQ(row->summary,
              "DNA and protein sequences, alignment, molecular weights, genetics and population genetics, "
              "phylogenetics, enzyme kinetics, metabolic and population models, and ecology");

    // The description's own topic lists, read from its embedded text.
    const auto& description = talvio::load_model_description(0);
    auto parsed = tal::json::parse(talvio::model_registrations().front().description);
    ASSERT_TRUE(parsed.ok());
    const tal::json::Value* topics = parsed.value->find("topics");
    ASSERT_NE(topics, nullptr);
    // The sizes are asserted, not just expected, because the loops index both lists by the same
    // position.
    ASSERT_EQ(row->topics.size(), topics->items().size());
    size_t listed = 0;
    for (size_t t = 0; t < row->topics.size(); ++t) {
        const auto& topic = row->topics[t];
        const auto& want = topics->items()[t];
        EXPECT_EQ(topic.name, want.find("name")->text());
        const auto& ids = want.find("caps")->items();
        ASSERT_EQ(topic.caps.size(), ids.size()) << topic.name;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(topic.caps[i].id, ids[i].text());
            EXPECT_EQ(topic.caps[i].kind, "procedure");
            const talvio::CapData* cap = description.find_cap(ids[i].text());
            ASSERT_NE(cap, nullptr);
            EXPECT_EQ(topic.caps[i].title, cap->name);
        }
        listed += ids.size();
    }
    // Each listed id was found in the description, so an equal count leaves no capability out of
    // the topics, as long as no id is listed twice.
    EXPECT_EQ(listed, description.caps.size());
    auto place = talvio::find_capability(*row, "bio_global_alignment_score");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->topic->name, "Alignment");
    EXPECT_EQ(place->triple->title, "Global alignment score (Needleman-Wunsch, linear gaps)");
}

}  // namespace
