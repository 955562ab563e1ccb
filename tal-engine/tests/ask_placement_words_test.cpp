/*
 * Checks how texts are reduced to the words used for matching. Words are lower-cased and
 * normalized, so a plural such as "counts" becomes "count", and words that are too short, stop
 * words or too general are dropped by some functions but kept by others. The cases pin those
 * differences, along with where a hyphen, underscore or apostrophe cuts a word. The last test
 * counts the words that two such sets have in common.
 */
#include <gtest/gtest.h>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/placement_words.hpp"

namespace {

using namespace tal::ask;

struct SignificantCase {
    // Becomes the suffix of the generated test's name, so it must be unique in its table and hold
    // just letters, digits and underscores.
    const char* name;
    const char* word;
    bool significant;
};
class SignificantWord : public ::testing::TestWithParam<SignificantCase> {};
TEST_P(SignificantWord, CountsCharactersAndSkipsStopAndGenericWords) {
    EXPECT_EQ(is_significant_word(GetParam().word), GetParam().significant);
}
// The "\xC3\xA9t" row is three bytes but two characters, so a length test on bytes would let it
// through. Four characters, as in "rare", are enough.
INSTANTIATE_TEST_SUITE_P(Table, SignificantWord,
                         ::testing::Values(SignificantCase{"two_letters", "pi", false},
                                           SignificantCase{"two_letters_in_three_bytes", "\xC3\xA9t", false},
                                           SignificantCase{"stop_word", "the", false},
                                           SignificantCase{"generic_word", "data", false},
                                           SignificantCase{"generic_long_word", "measurement", false},
                                           SignificantCase{"plain_word", "species", true},
                                           SignificantCase{"short_plain_word", "rare", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "pi" stays in the set here although is_significant_word refuses it for its length. "values" is
// dropped because the generic check sees the normalized "value".
TEST(AddSignificantWord, NormalizesAndHasNoLengthTest) {
    WordSet set;
    add_significant_word(set, "\xCE\xBC");  // the Greek letter mu
    add_significant_word(set, "values");    // "value" is generic
    add_significant_word(set, "pi");
    EXPECT_EQ(set, (WordSet{"mu", "pi"}));
}

// Each dropped word falls to a different rule: "estimated" to the exclusion set, "of" as a stop
// word, "data" as generic and "xy" for its length.
TEST(FilterSignificantWords, KeepsOrderAndDropsExcluded) {
    WordSet exclusion{"estimated"};
    EXPECT_EQ(filter_significant_words({"chao1", "estimated", "of", "data", "xy", "richness"}, exclusion),
              (std::vector<std::string>{"chao1", "richness"}));
}

struct PartsCase {
    const char* name;
    const char* text;
    // The second member of a part is the whole hyphenated word it was cut from, or nullopt for a
    // word without a hyphen.
    std::vector<WordPart> parts;
};
class SignificantWordParts : public ::testing::TestWithParam<PartsCase> {};
TEST_P(SignificantWordParts, CutsHyphenatedWords) {
    EXPECT_EQ(significant_word_parts(GetParam().text), GetParam().parts);
}
INSTANTIATE_TEST_SUITE_P(
    Table, SignificantWordParts,
    ::testing::Values(
        PartsCase{"hyphenated_then_plain",
                  "half-saturation constant",
                  {{"half", "half-saturation"}, {"saturation", "half-saturation"}, {"constant", std::nullopt}}},
        // normalize_word turns "does" into a significant word, but "does" itself is a stop word.
        PartsCase{"stop_word_before_normalizing", "does", {}},
        PartsCase{"plural_normalized",
                  "Shannon diversity indices",
                  {{"shannon", std::nullopt}, {"diversity", std::nullopt}, {"indice", std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HyphenParts, SplitsLikeAPlainSplit) {
    EXPECT_EQ(hyphen_parts("k-mers"), (std::vector<std::string>{"k", "mer"}));
    EXPECT_EQ(hyphen_parts("counts"), (std::vector<std::string>{"count"}));
    // Two hyphens in a row leave an empty piece between them, so code that walks the pieces must
    // accept empty strings.
    EXPECT_EQ(hyphen_parts("a--b"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(PhraseWords, TreatsUnderscoresAndHyphensAsBlanks) {
    EXPECT_EQ(phrase_words("rare_threshold"), (std::vector<std::string>{"rare", "threshold"}));
    EXPECT_EQ(phrase_words("Michaelis-Menten"), (std::vector<std::string>{"michaelis", "menten"}));
    // An apostrophe is removed without cutting the word, unlike a hyphen or an underscore.
    EXPECT_EQ(phrase_words("Don't stop"), (std::vector<std::string>{"dont", "stop"}));
}

TEST(InputWords, TakesSymbolPiecesWithoutStopWordFilter) {
    // The symbol "N_m" gives the one-letter words "n" and "m", while "of" in the last text is
    // still dropped. "number" occurs in two texts and is held once.
    EXPECT_EQ(input_words(ask_fixtures::in("N_m", "number", "number of breeding males")),
              (WordSet{"n", "m", "number", "breeding", "male"}));
}

TEST(SharedWordCount, IsZeroAgainstAnEmptySet) {
    EXPECT_EQ(shared_word_count({"a", "b"}, {}), 0u);
    EXPECT_EQ(shared_word_count({}, {"a"}), 0u);
    EXPECT_EQ(shared_word_count({"a", "b", "c"}, {"b", "c", "d"}), 2u);
}

}  // namespace
