// Capability search over the embedded biology pack. The pack grows as capabilities land, so these
// tests count what the pack holds instead of fixed numbers, and check rankings that do not move
// when other capabilities are added.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/ask.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/json.hpp"

namespace {

using tal::ask::search_capabilities;

// Checks the search over the embedded model from index to ranked reply. ranking() parses the JSON
// text that search_capabilities returns, and first_key() reduces it to the key of the top match,
// so the ranking tests compare keys or score differences and pin no absolute score. The index
// itself is examined separately through search_index.
const tal::Model& model() { return bio::model_entry(); }

// A reply that does not parse fails the test here but still yields an empty array, so the caller
// goes on without reading a missing value.
tal::json::Value ranking(std::string_view query, size_t limit = 20) {
    auto parsed = tal::json::parse(search_capabilities(model(), query, limit));
    EXPECT_TRUE(parsed.ok()) << query;
    return parsed.ok() ? *parsed.value : tal::json::Value::array();
}

// No match gives an empty string, which lets a table row expect "" for a query that finds nothing.
std::string first_key(std::string_view query) {
    tal::json::Value matches = ranking(query);
    return matches.items().empty() ? std::string() : matches.items()[0].find("key")->text();
}

TEST(PackSearchIndex, IndexesEveryProcedureWithSevenFields) {
    auto index = tal::ask::search_index(model());
    ASSERT_EQ(index->entries.size(), model().procedures.size());
    for (const auto& entry : index->entries) EXPECT_EQ(entry.fields.size(), 7u) << entry.key;
    // Every key begins with "bio_", so "bio" is in every entry.
    EXPECT_EQ(index->idf.at("bio"), ::logf(2.0f));
    EXPECT_EQ(index->forms.size(), model().forms.size());
    // Asking again for the same model must give an equal handle, not a freshly built index.
    EXPECT_EQ(tal::ask::search_index(model()), index);

    auto gc = std::find_if(index->entries.begin(), index->entries.end(),
                           [](const auto& e) { return e.key == "bio_gc_content"; });
    ASSERT_NE(gc, index->entries.end());
    // The position matters: field 1 must hold the three words separately and in lower case, so
    // reordering the fields breaks this check.
    for (const char* word : {"bio", "gc", "content"}) EXPECT_TRUE(gc->fields[1].words.contains(word)) << word;
}

TEST(PackSearch, AnswersTheWarmUpQueryWithOneMatchAtMost) {
    tal::json::Value matches = ranking("energy", 1);
    ASSERT_TRUE(matches.is_array());
    EXPECT_LE(matches.items().size(), 1u);
    tal::json::Value one = ranking("shannon", 1);
    ASSERT_EQ(one.items().size(), 1u);
    std::vector<std::string> members;
    for (const auto& [name, value] : one.items()[0].members()) members.push_back(name);
    // Vector equality compares order as well, so moving a member of the match object fails here.
    EXPECT_EQ(members, (std::vector<std::string>{"key", "name", "kind", "topic", "score", "snippet"}));
}

TEST(PackSearch, GivesNothingForEmptyQueriesAndLimitZero) {
    EXPECT_EQ(search_capabilities(model(), "", 5), "[]");
    EXPECT_EQ(search_capabilities(model(), "the ", 5), "[]");
    EXPECT_EQ(search_capabilities(model(), "x", 0), "[]");
    EXPECT_EQ(search_capabilities(model(), "xyzzy plugh", 5), "[]");
}

TEST(PackSearch, RanksTheCapabilityAUserMeansFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bio GC Content", "bio_gc_content"},
        {"bio_gc_content", ""},  // one word that no index word matches: the key boost needs a match first
        {"shannon diversity", "bio_shannon_diversity"},
        {"shanon diversty", "bio_shannon_diversity"},  // misspelt
        {"isoelec", "bio_isoelectric_point"},          // still being typed
        {"ACE richness", "bio_ace"},
        {"needleman wunsch", "bio_global_alignment_score"},
        {"smith-waterman", "bio_local_alignment_score"},
        {"reverse complement of a DNA sequence", "bio_reverse_complement"},
        {"melting temperature wallace", "bio_tm_wallace"},
    };
    for (const auto& [query, key] : cases) EXPECT_EQ(first_key(query), key) << query;
}

// A capability's own name must outrank the others, so two capabilities sharing one name could not
// both pass.
TEST(PackSearch, FindsEveryCapabilityByItsName) {
    for (const tal::Procedure& procedure : model().procedures)
        EXPECT_EQ(first_key(procedure.name), procedure.key) << procedure.name;
}

TEST(PackSearch, AddsTenForTheExactKey) {
    auto score_of = [](std::string_view query) { return ranking(query).items().at(0).find("score")->as_double(); };
    // Both queries hold the same three words, so the word scores cancel and the difference left is
    // the bonus for the words standing in the key's order.
    EXPECT_NEAR(score_of("bio gc content ") - score_of("gc content bio "), 10.0, 0.01);
}

}  // namespace
