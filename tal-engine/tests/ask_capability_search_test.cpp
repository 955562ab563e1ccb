/*
 * Checks the ranked capability lookup, which takes a query that may still be in the middle of
 * being typed and returns its matches as JSON text. The fixture's five-entry model serves most
 * tests through search(), and the helpers parse the returned text again to pick out keys and
 * scores. Tests on ties, snippets and empty input build small models of their own. A blank at the
 * end of a query matters throughout, because it marks the last word as finished.
 */
#include "tal/ask/capability_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ask_test_models.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/json.hpp"

namespace {

using ask_test::model_of;
using tal::ask::search_capabilities;

// GoogleTest's ASSERT macros need a function that returns void, so a bad text is reported with
// EXPECT and an empty value is handed on.
tal::json::Value parse(const std::string& text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

std::vector<std::string> keys(const std::string& ranking) {
    std::vector<std::string> out;
    tal::json::Value matches = parse(ranking);
    for (const auto& match : matches.items()) out.push_back(match.find("key")->text());
    return out;
}

double score(const std::string& ranking, const std::string& key) {
    tal::json::Value matches = parse(ranking);
    for (const auto& match : matches.items())
        if (match.find("key")->text() == key) return match.find("score")->as_double();
    return -1.0;
}

class SearchCapabilities : public ::testing::Test {
protected:
    tal::Model model = model_of({
        {"bio_gc_content", "GC content", "Counts G and C bases.", "sequences/nucleic"},
        {"bio_ace", "ACE richness estimator", "Abundance-based coverage estimator.", "ecology/richness"},
        {"bio_chao1", "Chao1 richness", "Bias-corrected richness from singletons.", "ecology/richness"},
        {"bio_theta", "Theta from segregating sites", "Watterson estimator of theta.", ""},
        {"bio_xray", "Ray tracing", "x-ray diffraction.", ""},
    });
    std::string search(std::string_view query, size_t limit = 10) { return search_capabilities(model, query, limit); }
};

TEST_F(SearchCapabilities, WritesMatchesWithSixMembersInOrder) {
    std::string ranking = search("gc content", 1);
    tal::json::Value matches = parse(ranking);
    ASSERT_EQ(matches.items().size(), 1u);
    std::vector<std::string> members;
    for (const auto& [name, value] : matches.items()[0].members()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"key", "name", "kind", "topic", "score", "snippet"}));
    const tal::json::Value& match = matches.items()[0];
    EXPECT_EQ(match.find("key")->text(), "bio_gc_content");
    EXPECT_EQ(match.find("kind")->text(), "procedure");
    EXPECT_EQ(match.find("topic")->text(), "sequences/nucleic");
    EXPECT_EQ(match.find("snippet")->text(), "Counts G and C bases.");
    // rfind with position 0 works as a starts-with check: it pins the spacing and the member order
    // of the written text but leaves the score open.
    EXPECT_EQ(
        ranking.rfind(
            R"([{"key":"bio_gc_content","name":"GC content","kind":"procedure","topic":"sequences/nucleic","score":)",
            0),
        0u);
}

TEST_F(SearchCapabilities, GivesAnEmptyArrayForNothingToLookUp) {
    for (const char* query : {"", "   ", "the ", "of and ", "12 3.5", "?!", "xyzzy plugh"})
        EXPECT_EQ(search(query), "[]") << query;
    EXPECT_EQ(search("richness", 0), "[]");
}

TEST_F(SearchCapabilities, CompletesTheUnfinishedLastWord) {
    // A lone unfinished stop word still looks for words that begin with it.
    EXPECT_EQ(keys(search("the")), std::vector<std::string>{"bio_theta"});
    EXPECT_EQ(search("the "), "[]");
    // A finished two-letter word matches only itself.
    EXPECT_EQ(keys(search("gc ")), std::vector<std::string>{"bio_gc_content"});
    EXPECT_EQ(keys(search("ch")), std::vector<std::string>{"bio_chao1"});
    EXPECT_EQ(search("ch "), "[]");
    // A finished word can still match the longer "richness", but it earns less than one that is
    // still being typed.
    EXPECT_LT(score(search("richne "), "bio_ace"), score(search("richne"), "bio_ace"));
}

TEST_F(SearchCapabilities, BoostsTheExactKeyAndTheNameSubstring) {
    std::string ranking = search("Bio GC Content");
    ASSERT_FALSE(keys(ranking).empty());
    EXPECT_EQ(keys(ranking)[0], "bio_gc_content");
    double with_key = score(ranking, "bio_gc_content");
    // In lower case and joined by underscores, the first query is the key itself, which is worth
    // 10 points. "Contents" breaks that match but still finds the same words. The tolerance leaves
    // room for both scores being rounded to three decimals.
    double without = score(search("Bio GC Contents"), "bio_gc_content");
    EXPECT_NEAR(with_key - without, 10.0, 0.002);

    // The name substring earns 3 for a query of 3 characters or more, never for 2.
    double ace = score(search("ace"), "bio_ace");
    // With "acx" in front the query is no longer part of the name, while "ace" stays the last,
    // unfinished word, so just the 3 points are lost.
    double ace_prefix_only = score(search("acx ace"), "bio_ace");
    EXPECT_GT(ace, 3.0);
    EXPECT_NEAR(ace - 3.0, ace_prefix_only, 0.01);
    EXPECT_EQ(score(search("gc"), "bio_gc_content"), score(search("gc "), "bio_gc_content"));
}

TEST_F(SearchCapabilities, ListsEqualScoresByKey) {
    EXPECT_EQ(keys(search("richness estimator")).front(), "bio_ace");
    // The rows are not declared in key order, so the expected order can only come from the rule
    // for ties.
    tal::Model twins = model_of({{"b_twin", "Twin", "", ""}, {"a_twin", "Twin", "", ""}, {"a", "Twin", "", ""}});
    EXPECT_EQ(keys(search_capabilities(twins, "twin", 5)), (std::vector<std::string>{"a", "a_twin", "b_twin"}));
}

TEST_F(SearchCapabilities, LooksUpHyphenPiecesOfTwoBytesOrMore) {
    // Only "ray" is looked up, as "x" is a single byte. In "bias-x" it is "bias" that finds the
    // text "Bias-corrected".
    EXPECT_EQ(keys(search("x-ray ")), std::vector<std::string>{"bio_xray"});
    EXPECT_EQ(keys(search("bias-x ")), std::vector<std::string>{"bio_chao1"});
}

TEST_F(SearchCapabilities, ReadsTwelveWordsAtMost) {
    std::string words;
    // Words that match nothing still use up places: after eleven of them "richne" is the twelfth,
    // and each "gc" behind it is cut, so bio_gc_content stays out of the ranking.
    for (int i = 0; i < 11; ++i) words += "zz" + std::to_string(i) + "a ";
    EXPECT_EQ(keys(search(words + "richne")).size(), 2u);  // the twelfth word is still being typed
    EXPECT_EQ(keys(search(words + "richne gc gc gc")), (std::vector<std::string>{"bio_chao1", "bio_ace"}));
    EXPECT_EQ(search(std::string(200, ' ') + "richness"), "[]");  // nor anything after 200 characters
}

TEST_F(SearchCapabilities, CutsLongSnippets) {
    tal::Model long_texts = model_of(
        {{"a", "Alpha", std::string(160, 'm'), ""}, {"b", "Beta", std::string(161, 'n'), ""}});
    auto snippet = [&](const char* query) {
        return parse(search_capabilities(long_texts, query, 1)).items().at(0).find("snippet")->text();
    };
    // The text does not contain "alpha", so it serves as the fallback snippet. At 160 characters
    // it stays whole; at 161 the last one is cut and the ellipsis comes on top of the 160.
    EXPECT_EQ(snippet("alpha"), std::string(160, 'm'));
    EXPECT_EQ(snippet("beta"), std::string(160, 'n') + "\u2026");
}

TEST_F(SearchCapabilities, TakesTheSnippetFromTheFirstTextSharingAWord) {
    tal::Model model_with_texts = model_of(
        {{"a", "Alpha", "method text", "", {}, {"first template", "alpha template"}}});
    model_with_texts.procedures[0].questions = {"alpha question"};
    auto snippet = [&](const char* query) {
        return parse(search_capabilities(model_with_texts, query, 1)).items().at(0).find("snippet")->text();
    };
    // A template and a question both hold "alpha", and the template wins. The first template is
    // passed over because it does not share the word.
    EXPECT_EQ(snippet("alpha"), "alpha template");
    EXPECT_EQ(snippet("question"), "alpha question");
    EXPECT_EQ(snippet("first"), "first template");
    EXPECT_EQ(snippet("method"), "method text");
}

TEST(RoundedScore, KeepsThreeDecimals) {
    EXPECT_EQ(tal::ask::rounded_score(10.0f), 10.0);
    EXPECT_EQ(tal::json::write(tal::json::Value::number(tal::ask::rounded_score(10.0f))), "10.0");
    EXPECT_EQ(tal::json::write(tal::json::Value::number(tal::ask::rounded_score(12.3456f))), "12.346");
    // 0.0625 is exact in binary, so its 62.5 thousandths are a true half and go to 63.
    EXPECT_EQ(tal::ask::rounded_score(0.0625f), 0.063);  // a half rounds away from zero
}

TEST_F(SearchCapabilities, AnswersTheSameFromManyThreadsAtOnce) {
    // The threads race to build the model's first index; every one gets a complete index.
    const char* queries[] = {"richness", "gc conten", "shanon", "x-ray ", "the"};
    std::vector<std::string> expected;
    // Copied before the fixture's model is searched, and the expected answers are worked out on
    // that model after the threads are done, so the threads meet a model that no search has
    // touched.
    tal::Model fresh = model;
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> threads;
    // Each thread writes only to its own element, and the outer vector has its full size before
    // the first thread starts, so the results need no lock. t is captured by value because the
    // loop goes on changing it.
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (const char* q : queries) got[t].push_back(search_capabilities(fresh, q, 3));
        });
    for (std::thread& thread : threads) thread.join();
    for (int round = 0; round < 20; ++round)
        for (const char* q : queries) expected.push_back(search(q, 3));
    for (const auto& answers : got) EXPECT_EQ(answers, expected);
}

TEST(SearchCapabilitiesModel, SearchesAnEmptyModel) { EXPECT_EQ(search_capabilities(tal::Model(), "energy", 1), "[]"); }

}  // namespace
