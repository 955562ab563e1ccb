// Capability search over a fake engine ranking: trimming, the memo, the order of hits, the reading
// of the ranking's elements; and the texts that a JSON value read from a question gives the form.
#include "data/search.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::SearchHit;

// A ranking that answers a fixed text and counts its calls.
struct FakeRanking {
    // The limit that the search passes on is ignored by this fake, so a shorter result in a test
    // comes from the search's own cut.
    explicit FakeRanking(std::string text) : answer(std::move(text)) {}
    std::string answer;
    int calls = 0;
    std::string last_query;
    // The returned function captures `this`, so the fake has to outlive it. A test may call
    // `ranking()` several times: the functions share one counter, and `calls` adds up over them.
    talvio::Ranking ranking() {
        return [this](std::string_view query, size_t) {
            ++calls;
            last_query = std::string(query);
            return answer;
        };
    }
};

class Search : public ::testing::Test {
protected:
    // The memo outlives a single test, and several tests ask the same text with the same limit,
    // such as "q" with 10. Without the clearing, a test could get the hits of an earlier one and
    // its own fake would not be asked.
    void SetUp() override { talvio::clear_search_memo(); }
    void TearDown() override { talvio::clear_search_memo(); }
};

TEST_F(Search, BlanksGiveNoHitsAndLeaveTheMemo) {
    FakeRanking fake{R"([{"key": "bio_ace", "score": 1}])"};
    auto first = talvio::search_model_with(fake.ranking(), "ace", 5);
    ASSERT_EQ(first.size(), 1u);
    // U+3000 is the ideographic space, several bytes in UTF-8, so trimming by ASCII blanks alone
    // would leave a query here. The unchanged call count shows that a blank query ends before the
    // ranking is asked.
    EXPECT_TRUE(talvio::search_model_with(fake.ranking(), " \t\u3000", 5).empty());
    EXPECT_EQ(fake.calls, 1);
    // The memo still answers the earlier query.
    EXPECT_EQ(talvio::search_model_with(fake.ranking(), "ace", 5), first);
    EXPECT_EQ(fake.calls, 1);
}

TEST_F(Search, LeadingBlanksGoTrailingBlanksStay) {
    FakeRanking fake{"[]"};
    (void)talvio::search_model_with(fake.ranking(), "  ace  ", 5);
    // The memo is looked up with the text after this trimming, so "  ace  " and "ace  " share one
    // entry. An empty hit list is remembered too: the second search gets "[]" from the memo and
    // the count stays 1.
    EXPECT_EQ(fake.last_query, "ace  ");
    (void)talvio::search_model_with(fake.ranking(), "ace  ", 5);
    EXPECT_EQ(fake.calls, 1);  // the same query text after the leading blanks
}

TEST_F(Search, OtherLimitSearchesAgain) {
    FakeRanking fake{R"([{"key": "bio_ace", "score": 1}, {"key": "bio_chao1", "score": 2}])"};
    // The ranking gives two elements both times. Had the memo ignored the limit, the second search
    // would get back the list already cut to one hit.
    EXPECT_EQ(talvio::search_model_with(fake.ranking(), "ace", 1).size(), 1u);
    EXPECT_EQ(talvio::search_model_with(fake.ranking(), "ace", 2).size(), 2u);
    EXPECT_EQ(fake.calls, 2);
}

TEST_F(Search, OrdersByScoreThenModelThenKey) {
    // bio_ace leads with score 2. The other three tie, because 1 and 1.0 are the same number, and
    // no element names a model, so the key decides: aa, mm, zz.
    FakeRanking fake{R"([{"key": "zz", "score": 1}, {"key": "bio_ace", "score": 2}, {"key": "aa", "score": 1},
                         {"key": "mm", "score": 1.0}])"};
    auto hits = talvio::search_model_with(fake.ranking(), "q", 10);
    std::vector<std::string> keys;
    for (const auto& h : hits) keys.push_back(h.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"bio_ace", "aa", "mm", "zz"}));
    auto cut = talvio::search_model_with(fake.ranking(), "q", 2);
    EXPECT_EQ(cut.size(), 2u);
}

TEST_F(Search, ReadsElementsLeniently) {
    // Four elements drop out: one without a key, one whose key is a number, and the two that are
    // not objects. The other two stay with score 0, since "9" is a text and 1e999 lies beyond the
    // range of a float. With equal scores, k_big comes before k_text_score by key.
    FakeRanking fake{R"([{"score": 5}, {"key": 7, "score": 5}, {"key": "k_text_score", "score": "9"},
                         {"key": "k_big", "score": 1e999, "name": "Big", "topic": "T"}, 3, "x"])"};
    auto hits = talvio::search_model_with(fake.ranking(), "q", 10);
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& h : hits) EXPECT_EQ(h.score, 0.0f) << h.key;
    EXPECT_EQ(hits[0].key, "k_big");
    EXPECT_EQ(hits[0].name, "Big");
    EXPECT_EQ(hits[0].topic, "T");
    EXPECT_EQ(hits[1].key, "k_text_score");
    EXPECT_EQ(hits[1].name, "k_text_score");  // no name: the key
    // A ranking text that is not JSON gives no hits instead of an error. The query differs from
    // the one above, as the memo would otherwise answer with its two hits.
    FakeRanking broken{"not json"};
    EXPECT_TRUE(talvio::search_model_with(broken.ranking(), "other", 10).empty());
}

TEST_F(Search, IndexNamesAndPlacesListedKeys) {
    // For a key listed in the index, the index's name and topic win over those the engine sends;
    // the score is still the engine's. 0.5 is exact in binary, so the float can be compared for
    // equality.
    FakeRanking fake{R"([{"key": "bio_global_alignment_score", "name": "engine name", "topic": "x", "score": 0.5}])"};
    auto hits = talvio::search_model_with(fake.ranking(), "align", 3);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, "Global alignment score (Needleman-Wunsch, linear gaps)");
    EXPECT_EQ(hits[0].topic, "Alignment");
    EXPECT_EQ(hits[0].model_display, "Computational Biology");
    EXPECT_EQ(hits[0].model_id, "computational_biology");
    EXPECT_EQ(hits[0].score, 0.5f);
}

TEST(SearchHits, AnotherModelKeepsGivenTexts) {
    // With a foreign model id the given topic stays as it is, the empty name falls back to the
    // key, and the id itself serves as the display name.
    SearchHit hit = talvio::make_search_hit("other_model", "k", "", "T", 1.0f);
    EXPECT_EQ(hit.name, "k");
    EXPECT_EQ(hit.topic, "T");
    EXPECT_EQ(hit.model_display, "other_model");
}

struct ValueTextCase {
    const char* name;
    // A whole JSON document, so a case about a string carries its own quotes inside the raw
    // literal.
    const char* json;
    const char* value;
    const char* unit;
};

class JsonValueText : public ::testing::TestWithParam<ValueTextCase> {};

TEST_P(JsonValueText, GivesValueAndUnitTexts) {
    const auto& c = GetParam();
    auto parsed = tal::json::parse(c.json);
    ASSERT_TRUE(parsed.ok());
    auto [value, unit] = talvio::json_value_text(*parsed.value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(unit, c.unit);
}

// A string is split only where a complete number is followed by a blank: "12 kg" gives 12 and kg,
// while "12kg" and "12e kg" stay whole. Numbers keep their written digits, so 1.50 does not become
// 1.5. A flat list is joined with ", ", but a list holding another list is written as compact
// JSON. A null alone is empty, yet inside a list it reads "null".
INSTANTIATE_TEST_SUITE_P(SearchTexts, JsonValueText,
                         ::testing::Values(ValueTextCase{"number_and_unit", R"("12 kg")", "12", "kg"},
                                           ValueTextCase{"no_blank", R"("12kg")", "12kg", ""},
                                           ValueTextCase{"exponent", R"("-3.5e2 m/s")", "-3.5e2", "m/s"},
                                           ValueTextCase{"broken_exponent", R"("12e kg")", "12e kg", ""},
                                           ValueTextCase{"trimmed", R"("  3   kg ")", "3", "kg"},
                                           ValueTextCase{"plus_sign", R"("+.5 mol")", "+.5", "mol"},
                                           ValueTextCase{"only_number", R"(" 7 ")", "7", ""},
                                           ValueTextCase{"word", R"("GATTACA")", "GATTACA", ""},
                                           ValueTextCase{"list", R"([1, "a", true])", "1, a, true", ""},
                                           ValueTextCase{"list_with_null", R"([null, 2.50])", "null, 2.50", ""},
                                           ValueTextCase{"nested_list", R"([[1, 2], 3])", "[[1,2],3]", ""},
                                           ValueTextCase{"object", R"({"a": 1})", R"({"a":1})", ""},
                                           ValueTextCase{"null", "null", "", ""},
                                           ValueTextCase{"true", "true", "true", ""},
                                           ValueTextCase{"number", "1.50", "1.50", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchTexts, StringItemsKeepsStrings) {
    auto parsed = tal::json::parse(R"(["a", 1, null, "b"])");
    // Items of other kinds are skipped without an error, and a string on its own does not count as
    // a list of one.
    EXPECT_EQ(talvio::string_items(*parsed.value), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(talvio::string_items(tal::json::Value::string("a")).empty());
}

}  // namespace

namespace {

// No ranking is handed in, so the search uses its own. The test stands outside the fixture and
// therefore clears the memo itself, before and after.
TEST(SearchEngine, RanksTheModelsCapabilities) {
    talvio::clear_search_memo();
    auto hits = talvio::search_model("ACE richness estimator", 3);
    ASSERT_FALSE(hits.empty());
    ASSERT_LE(hits.size(), 3u);
    EXPECT_EQ(hits[0].key, "bio_ace");
    EXPECT_EQ(hits[0].name, "ACE species richness estimator");
    EXPECT_EQ(hits[0].topic, "Ecology");
    EXPECT_GT(hits[0].score, 0.0f);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i - 1].score, hits[i].score);
    talvio::clear_search_memo();
}

}  // namespace
