/*
 * Pins the scores and the order that a search gives to the entries of a model, and how one typed
 * word is widened to words of the vocabulary. A query term is a list of alternatives with weights:
 * term_alternatives makes such lists, and the ranking tests write them by hand. For each term an
 * entry scores the best product of field weight, alternative weight and idf, and a bonus of up to
 * 4.0 follows for name words matched exactly. The last tests compare the bounded edit distance
 * with a plain full table.
 */
#include "tal/ask/ranking.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask_test_models.hpp"
#include "tal/ask/term_alternatives.hpp"

namespace {

using ask_test::model_of;
using tal::ask::build_search_index;
using tal::ask::QueryTerm;
using tal::ask::rank_entries;
using tal::ask::RankedEntry;
using tal::ask::SearchIndex;
using tal::ask::term_alternatives;

QueryTerm exact(const std::string& word) { return {{word, 1.0f}}; }

// Keys of the ranking, best first.
std::vector<std::string> keys(const SearchIndex& index, const std::vector<RankedEntry>& ranked) {
    std::vector<std::string> out;
    for (const RankedEntry& r : ranked) out.push_back(index.entries[r.entry].key);
    return out;
}

class RankEntries : public ::testing::Test {
protected:
    // "enzyme" is in the name and the method of one entry; "rate" in the method of two.
    SearchIndex index = build_search_index(model_of({
        {"bio_enzyme", "Enzyme", "enzyme rate from substrate", ""},
        {"bio_shannon", "Shannon diversity index", "diversity of counts", ""},
        {"bio_other", "The", "rate and count", ""},
        {"bio_simpson", "Simpson index", "counts", ""},
    }));
    // at() throws for a word that is not in the index, so a mistyped word fails the test and does
    // not count as zero.
    float idf(const char* word) const { return index.idf.at(word); }
    float score_of(const std::vector<RankedEntry>& ranked, const std::string& key) const {
        for (const RankedEntry& r : ranked)
            if (index.entries[r.entry].key == key) return r.score;
        // Marks an entry that the ranking does not list.
        return -1.0f;
    }
};

TEST_F(RankEntries, CountsTheBestFieldOfEachTermOnce) {
    auto ranked = rank_entries(index, {exact("enzyme")});
    ASSERT_EQ(keys(index, ranked), std::vector<std::string>{"bio_enzyme"});
    // Name (4.0) beats method (0.7) and key (3.5); they are not added; the whole name is matched.
    float retrieval = 4.0f * 1.0f * idf("enzyme");
    // The bonus is 4.0 times the covered share of the name's idf mass, here the whole of it.
    // EXPECT_EQ compares floats exactly, so the expected value keeps this order of operations; a
    // regrouped formula could differ in the last bit.
    EXPECT_EQ(ranked[0].score, (idf("enzyme") * 4.0f) / idf("enzyme") + retrieval);
}

TEST_F(RankEntries, TakesTheLargerOfTwoAlternativesOfOneTerm) {
    // The three alternatives are worth 4.0, 2.8 and 0.49 times their word's idf: the first two
    // reach the name, while "substrate" is found just in the method, at 0.7 * 0.7. The largest
    // counts and the others add nothing.
    QueryTerm term = {{"enzyme", 1.0f}, {"enzyme", 0.7f}, {"substrate", 0.7f}};
    auto ranked = rank_entries(index, {term});
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].score, 4.0f * 1.0f * idf("enzyme") + 4.0f);
}

TEST_F(RankEntries, CountsARepeatedWordTwiceButItsNameBonusOnce) {
    auto ranked = rank_entries(index, {exact("rate"), exact("rate")});
    // Both entries hold "rate" in the method alone and score the same, so their keys decide the
    // order.
    EXPECT_EQ(keys(index, ranked), (std::vector<std::string>{"bio_enzyme", "bio_other"}));
    float once = 0.7f * 1.0f * idf("rate");
    EXPECT_EQ(ranked[0].score, once + once);  // the name holds no "rate"
    auto named = rank_entries(index, {exact("enzyme"), exact("enzyme")});
    // The repeated word doubles the retrieval part to 8.0 times the idf, but the name is still
    // covered once and the bonus stays at 4.0.
    float twice = 4.0f * idf("enzyme") + 4.0f * idf("enzyme");
    EXPECT_EQ(named[0].score, 4.0f + twice);
}

TEST_F(RankEntries, RewardsCoveredNameWords) {
    auto all = rank_entries(index, {exact("shannon"), exact("diversity"), exact("index")});
    float retrieval = 0.0f;
    // The sum runs in the order of the query terms, since adding floats in another order can round
    // differently.
    for (const char* w : {"shannon", "diversity", "index"}) retrieval = retrieval + 4.0f * 1.0f * idf(w);
    EXPECT_EQ(score_of(all, "bio_shannon"), 4.0f + retrieval);

    auto one = rank_entries(index, {exact("diversity")});
    // Position 1 is bio_shannon, the second entry of the fixture's model, so reordering that list
    // breaks this line. One of three name words is covered, and the bonus is that word's part of
    // the mass.
    float mass = index.name_words[1].mass;
    EXPECT_EQ(score_of(one, "bio_shannon"), (idf("diversity") * 4.0f) / mass + 4.0f * idf("diversity"));

    // A looser alternative reaches the name field but earns no bonus.
    auto loose = rank_entries(index, {{{"diversity", 0.7f}}});
    EXPECT_EQ(score_of(loose, "bio_shannon"), 4.0f * 0.7f * idf("diversity"));
}

TEST_F(RankEntries, LeavesAnEntryWithoutNameWordsUnchanged) {
    // The name "The" is a stop word and leaves no name words to cover, so the method match stands
    // alone without a bonus.
    auto ranked = rank_entries(index, {exact("count")});
    EXPECT_EQ(score_of(ranked, "bio_other"), 0.7f * idf("count"));
}

TEST_F(RankEntries, ListsOnlyEntriesReachedAndBreaksTiesByKey) {
    EXPECT_TRUE(rank_entries(index, {}).empty());
    // A term without alternatives, written {}, is accepted and reaches no entry, just like a word
    // that is not in the index.
    EXPECT_TRUE(rank_entries(index, {exact("xyzzy"), {}}).empty());
    EXPECT_TRUE(rank_entries(build_search_index(tal::Model()), {exact("rate")}).empty());

    // All four entries match "same" in the method and score alike. They are given out of key
    // order, and a key that is a prefix of another, such as "bio_ac" of "bio_ace", must come
    // first.
    SearchIndex ties = build_search_index(model_of({
        {"bio_chao1", "x", "same", ""},
        {"bio_ace", "y", "same", ""},
        {"bio_acex", "z", "same", ""},
        {"bio_ac", "w", "same", ""},
    }));
    EXPECT_EQ(keys(ties, rank_entries(ties, {exact("same")})),
              (std::vector<std::string>{"bio_ac", "bio_ace", "bio_acex", "bio_chao1"}));
}

// The last argument says whether the word is still being typed, which raises a prefix match from
// 0.7 to 0.85. "enzym" is also one edit away from "enzyme", but the better prefix weight is the
// one kept.
TEST(TermAlternatives, MatchesExactPrefixAndNearWords) {
    const std::vector<std::string> vocabulary = {"enzyme"};
    using T = QueryTerm;
    EXPECT_EQ(term_alternatives(vocabulary, "enzyme", false), (T{{"enzyme", 1.0f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "enzym", false), (T{{"enzyme", 0.7f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "enzym", true), (T{{"enzyme", 0.85f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "enzime", false), (T{{"enzyme", 0.65f}}));
    // Swapped letters cost two edits, one more than a six-letter word is allowed.
    EXPECT_EQ(term_alternatives(vocabulary, "enzmye", false), T{});
    EXPECT_EQ(term_alternatives(vocabulary, "enz", false), (T{{"enzyme", 0.7f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "en", false), T{});
    EXPECT_EQ(term_alternatives(vocabulary, "en", true), (T{{"enzyme", 0.85f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "e", true), T{});
    EXPECT_EQ(term_alternatives({}, "enzyme", true), T{});

    // Nine letters allow two edits: "diversty" is one away (0.65), "divarsyty" two (0.5), and
    // "divxrsxtx" three and left out.
    const std::vector<std::string> long_words = {"diversity", "diversty", "divarsyty", "divxrsxtx"};
    EXPECT_EQ(term_alternatives(long_words, "diversity", false),
              (T{{"diversity", 1.0f}, {"diversty", 0.65f}, {"divarsyty", 0.5f}}));
}

TEST(TermAlternatives, TwoCharacterWordsExtendOnlyWhileTyped) {
    const std::vector<std::string> vocabulary = {"t", "th", "theta", "thermal", "other"};
    using T = QueryTerm;
    // "other" contains "th" but does not begin with it, so it is no match.
    EXPECT_EQ(term_alternatives(vocabulary, "th", true), (T{{"th", 1.0f}, {"theta", 0.85f}, {"thermal", 0.85f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "th", false), (T{{"th", 1.0f}}));
    EXPECT_EQ(term_alternatives(vocabulary, "t", true), (T{{"t", 1.0f}}));
}

TEST(TermAlternatives, ComparesOnlyTheFirstFortyCharacters) {
    const std::string stem(40, 'a');
    const std::vector<std::string> vocabulary = {stem + "b"};
    // The first forty characters agree, which makes the distance 0, yet the words are not equal.
    // The match therefore gets the near-word weight 0.65 and not 1.0.
    EXPECT_EQ(term_alternatives(vocabulary, stem + "c", false), (QueryTerm{{stem + "b", 0.65f}}));
    EXPECT_EQ(tal::ask::bounded_edit_distance(stem + "xyz", stem + "b", 2), 0u);
}

TEST(TermAlternatives, KeepsTheFortyBestInByteOrder) {
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 50; ++i) vocabulary.push_back("word" + std::to_string(100 + i));
    vocabulary.push_back("wore");
    std::sort(vocabulary.begin(), vocabulary.end());
    QueryTerm term = term_alternatives(vocabulary, "word", false);
    // Of the 51 matches, fifty are prefix matches at 0.7 and "wore" is one edit away at 0.65.
    // Equal weights go in byte order, so the cut after forty leaves word100 to word139.
    ASSERT_EQ(term.size(), 40u);
    EXPECT_EQ(term.front().word, "word100");
    EXPECT_EQ(term.back().word, "word139");
    // The vocabulary is given out of byte order here, and the higher weight still puts "word1"
    // first.
    EXPECT_EQ(term_alternatives({"wore", "word1"}, "word", false), (QueryTerm{{"word1", 0.7f}, {"wore", 0.65f}}));
}

}  // namespace

namespace {

// The plain full-table edit distance, as the reference for the banded one.
size_t full_distance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits between the first i bytes of a and the first j bytes of b.
    // Row 0 and column 0 are the distances from an empty string and must be filled before the
    // loops below read them.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
}

TEST(BoundedEditDistance, AgreesWithTheFullTableWithinItsLimit) {
    const std::string words[] = {"",         "a",      "ab",      "ba",      "abc",       "acb",
                                 "enzyme",   "enzmye", "enzime",  "enzymes", "diversity", "divarsyty",
                                 "diversty", "kitten", "sitting", "μs",      "mus",       "ms"};
    for (const std::string& a : words)
        for (const std::string& b : words)
            for (size_t limit : {0u, 1u, 2u, 3u}) {
                // Past its limit the bounded version reports limit + 1 and not the true distance:
                // "kitten" and "sitting" are 3 apart, which gives 2 at limit 1.
                size_t expected = std::min(full_distance(a, b), limit + 1);
                // Byte-wise reference: only compare words whose characters are single bytes.
                if (a.find("μ") != std::string::npos || b.find("μ") != std::string::npos) continue;
                EXPECT_EQ(tal::ask::bounded_edit_distance(a, b, limit), expected) << a << " " << b << " " << limit;
            }
    // Distances count characters: replacing the two-byte "μ" by "m" is one edit, where a count of
    // bytes would give two.
    EXPECT_EQ(tal::ask::bounded_edit_distance("μs", "ms", 2), 1u);
    EXPECT_EQ(tal::ask::bounded_edit_distance("μs", "mus", 2), 2u);
}

}  // namespace
