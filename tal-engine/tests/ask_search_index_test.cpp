/*
 * Checks how a model is turned into a word index for question search, and how finished indexes are
 * cached. The building tests make a small model, run build_search_index on it and compare entries,
 * word weights, name words, input signatures and accepted forms with values worked out by hand.
 * The cache tests call search_index instead, which hands back an index tied to one model object,
 * so they compare identity rather than contents. The last tests cover the fingerprint, which
 * depends on contents, and the removal of neighbouring repeats.
 */
#include "tal/ask/search_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "ask_test_models.hpp"
#include "tal/json.hpp"

namespace {

using ask_test::input;
using ask_test::model_of;
using tal::ask::build_search_index;
using tal::ask::InputSignature;
using tal::ask::search_index;
using tal::ask::SearchIndex;
using tal::ask::WordSet;

// Copies the set into an ordered vector, so a comparison with a literal list does not hang on the
// order in which the set yields its words.
std::vector<std::string> sorted(const WordSet& set) {
    std::vector<std::string> out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BuildSearchIndex, EmptyModelGivesEmptyIndex) {
    SearchIndex index = build_search_index(tal::Model());
    EXPECT_TRUE(index.entries.empty());
    EXPECT_TRUE(index.vocabulary.empty());
    EXPECT_TRUE(index.idf.empty());
    EXPECT_TRUE(index.forms.empty());
    EXPECT_TRUE(index.input_symbols.empty());
    EXPECT_TRUE(index.input_signatures.empty());
}

TEST(BuildSearchIndex, MakesSevenWeightedFieldsPerProcedure) {
    // A row gives key, name, method text, topic, keywords and examples in that order. The second
    // row stops after the topic, which leaves its keywords and examples empty.
    tal::Model model = model_of({
        {"bio_gc_content", "GC content", "Counts G and C bases.", "sequences/nucleic", {"guanine"}, {"GC of ACGT"}},
        {"bio_other", "Other thing", "", ""},
    });
    model.procedures[0].inputs.push_back(input("seq", "text", "number"));
    model.procedures[0].inputs.back().meaning = "DNA sequence";
    model.procedures[0].outputs.push_back(
        tal::ProcedureOutput{.symbol = "gc", .kind = "number", .meaning = "GC fraction", .expr = {}});
    model.procedures[0].questions = {"What is the GC content?"};
    SearchIndex index = build_search_index(model);
    ASSERT_EQ(index.entries.size(), 2u);

    const auto& gc = index.entries[0];
    EXPECT_EQ(gc.kind, "procedure");
    EXPECT_EQ(gc.topic, "sequences/nucleic");
    ASSERT_EQ(gc.fields.size(), 7u);
    const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
    // A field is known by its position, so reordering the fields breaks these checks even if the
    // words stay right. The float comparison is exact.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(gc.fields[i].weight, weights[i]);
    using W = std::vector<std::string>;
    EXPECT_EQ(sorted(gc.fields[0].words), (W{"content", "gc"}));
    EXPECT_EQ(sorted(gc.fields[1].words), (W{"bio", "content", "gc"}));
    EXPECT_EQ(sorted(gc.fields[2].words), (W{"guanine"}));
    EXPECT_EQ(sorted(gc.fields[3].words), (W{"nucleic", "sequence"}));
    // The words come from the meanings of both the input and the output, "DNA sequence" and "GC
    // fraction". The input symbol seq and the kinds are not filed here.
    EXPECT_EQ(sorted(gc.fields[4].words), (W{"dna", "fraction", "gc", "sequence"}));
    // Examples and questions share this field: "GC of ACGT" brings acgt and gc, the question
    // brings content, and words such as "what" and "of" are dropped.
    EXPECT_EQ(sorted(gc.fields[5].words), (W{"acgt", "content", "gc"}));
    EXPECT_EQ(sorted(gc.fields[6].words), (W{"base", "c", "count", "g"}));
    EXPECT_EQ(gc.texts, (W{"GC of ACGT", "What is the GC content?", "Counts G and C bases."}));
    EXPECT_EQ(gc.method, "Counts G and C bases.");

    // An empty topic reads as "other" but indexes no word; no keywords still leave the field.
    const auto& other = index.entries[1];
    EXPECT_EQ(other.topic, "other");
    ASSERT_EQ(other.fields.size(), 7u);
    EXPECT_TRUE(other.fields[2].words.empty());
    EXPECT_TRUE(other.fields[3].words.empty());
    // The empty method text is still stored, so an entry without examples or questions has one
    // empty text rather than an empty list.
    EXPECT_EQ(other.texts, (W{""}));
}

TEST(BuildSearchIndex, WeighsWordsByInverseDocumentFrequency) {
    // "alpha" is in the name, the key and the method of one entry: it counts once for it.
    SearchIndex index = build_search_index(model_of({
        {"alpha", "Alpha", "alpha shared", ""},
        {"beta", "Beta", "shared", ""},
        {"gamma", "Gamma", "shared", ""},
    }));
    // The weight is ln(N / n + 1) for N entries of which n hold the word. Here alpha is in 1 of 3,
    // giving ln 4, and shared is in 3 of 3, giving ln 2. Counting alpha once per field would make
    // it 3 of 3 too, and as light as shared.
    EXPECT_EQ(index.idf.at("alpha"), ::logf(3.0f / 1.0f + 1.0f));
    EXPECT_EQ(index.idf.at("shared"), ::logf(2.0f));
    EXPECT_EQ(index.vocabulary, (std::vector<std::string>{"alpha", "beta", "gamma", "shared"}));
    EXPECT_EQ(index.name_words[0].words, std::vector<std::string>{"alpha"});
    EXPECT_EQ(index.name_words[0].mass, index.idf.at("alpha"));
}

TEST(BuildSearchIndex, NameWordsAreSortedWithoutRepeats) {
    SearchIndex index = build_search_index(
        model_of({{"k", "Shannon diversity index of diversity", "", ""}, {"e", "The", "", ""}}));
    EXPECT_EQ(index.name_words[0].words, (std::vector<std::string>{"diversity", "index", "shannon"}));
    float mass = 0.0f;
    // Each of the three words is in one of two entries and weighs ln(2 / 1 + 1), about 1.099, so
    // the mass is about 3.296. Counting the repeated "diversity" twice would give about 4.394.
    for (const char* w : {"diversity", "index", "shannon"}) mass = mass + index.idf.at(w);
    EXPECT_EQ(index.name_words[0].mass, mass);
    EXPECT_TRUE(index.name_words[1].words.empty());
    EXPECT_EQ(index.name_words[1].mass, 0.0f);
}

TEST(BuildSearchIndex, PutsFormulasFirstWithSixFields) {
    tal::Model model = model_of({{"p", "Proc", "", ""}});
    tal::Relation relation;
    relation.key = "free_fall";
    relation.name = "Free fall";
    relation.equation = "h = g*t^2/2";
    relation.examples = {"How far does a stone fall?"};
    relation.assumptions = {"no air drag"};
    tal::RelationSymbol symbol;
    symbol.name = "T_fall";
    symbol.kind = "fall_time";
    symbol.desc = "time of fall";
    relation.symbols.push_back(symbol);
    model.relations.push_back(relation);
    // The relation's entry comes before the procedure's, so once a model has relations, a position
    // in entries is no longer a position in model.procedures.
    SearchIndex index = build_search_index(model);
    ASSERT_EQ(index.entries.size(), 2u);
    const auto& formula = index.entries[0];
    EXPECT_EQ(formula.kind, "formula");
    EXPECT_EQ(formula.topic, "formulas");
    ASSERT_EQ(formula.fields.size(), 6u);
    EXPECT_EQ(sorted(formula.fields[1].words), (std::vector<std::string>{"fall", "free"}));
    EXPECT_EQ(sorted(formula.fields[3].words), (std::vector<std::string>{"fall", "time"}));
    EXPECT_EQ(sorted(formula.fields[5].words), (std::vector<std::string>{"air", "drag"}));
    EXPECT_EQ(formula.texts, (std::vector<std::string>{"How far does a stone fall?", "h = g*t^2/2"}));
    EXPECT_EQ(formula.method, "h = g*t^2/2");
    EXPECT_EQ(index.entries[1].key, "p");
    // Symbols are filed in lower case, so T_fall has to be looked up as t_fall.
    EXPECT_TRUE(index.input_symbols.contains("t_fall"));
    EXPECT_TRUE(index.input_signatures.size() == 2u);  // the procedure's two, formulas file nothing
}

TEST(BuildSearchIndex, FilesProceduresByInputSignature) {
    tal::Model model = model_of({{"a", "A", "", ""}, {"b", "B", "", ""}, {"c", "C", "", ""}});
    // The false passed for x makes it optional: it is missing from the required signature and
    // appears in the full one, where its empty type reads as "number".
    model.procedures[0].inputs = {input("Seq", "vector", "number"), input("K", "integer", "number"),
                                  input("x", "", "number", false)};
    model.procedures[1].inputs = model.procedures[0].inputs;
    SearchIndex index = build_search_index(model);
    // Both keys list integer before vector although the inputs are declared the other way round,
    // so declaration order does not matter to a lookup.
    const InputSignature required = {{"integer", "number"}, {"vector", "number"}};
    const InputSignature full = {{"integer", "number"}, {"number", "number"}, {"vector", "number"}, {"*", "all"}};
    EXPECT_EQ(index.input_signatures.at(required), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(index.input_signatures.at(full), (std::vector<std::string>{"a", "b"}));
    // No inputs: the empty signature is a key, and the full one differs from it.
    EXPECT_EQ(index.input_signatures.at(InputSignature{}), std::vector<std::string>{"c"});
    EXPECT_EQ(index.input_signatures.at(InputSignature{{"*", "all"}}), std::vector<std::string>{"c"});
    EXPECT_TRUE(index.input_symbols.contains("seq"));
    EXPECT_TRUE(index.input_symbols.contains("k"));
}

TEST(BuildSearchIndex, KeepsTheDocumentedFormsItAccepts) {
    tal::Model model = model_of({{"a", "A", "", ""}});
    for (const char* item : {R"({"q": "one", "outcome": "NEEDS_INPUT"})", R"({"q": 1})", R"({"q": "two"})"})
        model.forms.push_back(*tal::json::parse(item).value);
    // The item whose q is a number yields no form and leaves no gap, so "two" moves up to position
    // 1.
    SearchIndex index = build_search_index(model);
    ASSERT_EQ(index.forms.size(), 2u);
    EXPECT_EQ(index.forms[0].tokens.at(0).text, "one");
    EXPECT_EQ(index.forms[1].tokens.at(0).text, "two");
}

TEST(SearchIndexCache, SharesOneIndexPerModelObject) {
    tal::Model model = model_of({{"a", "A", "", ""}});
    auto first = search_index(model);
    // This compares which object is pointed to, so an equal but rebuilt index would fail.
    EXPECT_EQ(search_index(model), first);
    // A copy is another model object, even at the same contents.
    tal::Model copy = model;
    EXPECT_NE(search_index(copy), first);
    EXPECT_NE(copy.serial.value(), model.serial.value());
}

TEST(SearchIndexCache, EvictsTheOldestAndKeepsHeldIndexesValid) {
    // A deque leaves its elements in place on push_back. A vector could move them to new storage,
    // and models[0] would then no longer be the object that was first indexed.
    std::deque<tal::Model> models;
    models.push_back(model_of({{"first", "First", "", ""}}));
    auto first = search_index(models[0]);
    // Together with the first model this makes one more than the cache holds, which pushes the
    // first out. The second lookup in each round shows that the newest index is kept.
    for (size_t i = 0; i < tal::ask::search_index_cache_size; ++i) {
        models.push_back(model_of({{"k" + std::to_string(i), "Name", "", ""}}));
        auto held = search_index(models.back());
        EXPECT_EQ(search_index(models.back()), held);
    }
    auto again = search_index(models[0]);
    // Holding first keeps the evicted index alive, so the rebuilt one cannot reuse its address and
    // the comparison is reliable.
    EXPECT_NE(again, first);
    EXPECT_EQ(first->entries.at(0).key, "first");
    EXPECT_EQ(again->entries.at(0).key, "first");
}

TEST(ModelFingerprint, SeparatesModelsThatDiffer) {
    tal::Model a = model_of({{"a", "A", "", ""}});
    tal::Model b = a;
    EXPECT_EQ(tal::ask::model_fingerprint(a), tal::ask::model_fingerprint(b));
    b.procedures[0].templates.push_back("t");
    EXPECT_NE(tal::ask::model_fingerprint(a), tal::ask::model_fingerprint(b));
    // Key and name run together as "ab" in both models, so the fingerprint must also reflect where
    // one string ends and the next begins.
    tal::Model c = model_of({{"ab", "", "", ""}});
    tal::Model d = model_of({{"a", "b", "", ""}});
    EXPECT_NE(tal::ask::model_fingerprint(c), tal::ask::model_fingerprint(d));
}

TEST(DedupStrings, RemovesConsecutiveRepeatsOnly) {
    std::vector<std::string> texts = {"a", "a", "b", "a", "a"};
    tal::ask::dedup_strings(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "a"}));
}

}  // namespace
