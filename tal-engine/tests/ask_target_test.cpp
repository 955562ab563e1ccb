/*
 * Checks which output of a procedure a question asks for. Small procedures are built by the
 * functions below, and each question is split by tokens before it reaches the code under test. One
 * table drives find_target, which returns an output symbol or nothing; a second drives
 * asked_result, which also weighs results written out in the question and can return a doubt in
 * place of a target. The closing tests take the helpers one at a time: the words asked for, the
 * scoring of one output, and the outputs a single word names.
 */
#include <gtest/gtest.h>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/target.hpp"

namespace {

using namespace tal::ask;
using ask_fixtures::out;
using ask_fixtures::procedure;
using ask_fixtures::tokens;

// Copies of the names, primaries and outputs of capabilities of the biology pack.
tal::Procedure chao1() {
    // The third argument is the symbol of the primary output, the one chosen when a question
    // merely repeats the procedure's name. The last argument lists the outputs as symbol and
    // meaning, and their order gives the indexes that the helper tests use.
    return procedure("bio_chao1", "Chao1 species richness estimator", "chao1", {},
                     {out("chao1", "estimated species richness"), out("s_obs", "observed number of species"),
                      out("singletons", "species seen once (F1)"), out("doubletons", "species seen twice (F2)")});
}
tal::Procedure ace() {
    return procedure("bio_ace", "ACE species richness estimator", "ace", {},
                     {out("ace", "estimated species richness")});
}
tal::Procedure coalescent() {
    return procedure("bio_coalescent_times", "Expected coalescence times", "t_mrca", {},
                     {out("t_mrca", "expected TMRCA in generations"), out("t_total", "expected total branch length")});
}
// The primary output, distinct, is not the first in the list, so a result of "distinct" cannot
// come from simply taking the first output.
tal::Procedure kmers() {
    return procedure("bio_kmer_counts", "k-mer counts of a sequence", "distinct", {},
                     {out("total", "number of overlapping k-mers (n - k + 1)"),
                      out("distinct", "number of distinct k-mers"),
                      out("max_count", "count of the most frequent k-mer"),
                      out("most_frequent", "most frequent k-mer (alphabetically first among ties)")});
}
// Two meanings begin with "proportion" and all three contain "sites", which gives the ties that
// several tests below rely on.
tal::Procedure hamming() {
    return procedure("bio_hamming_distance", "p-distance (Hamming) between aligned sequences", "mismatches", {},
                     {out("mismatches", "number of differing sites"),
                      out("p_distance", "proportion of differing sites"),
                      out("identity", "proportion of identical sites")});
}
tal::Procedure shannon() {
    return procedure("bio_shannon_diversity", "Shannon diversity index", "H", {},
                     {out("H", "Shannon index H' in the stated base"),
                      out("evenness", "Pielou's evenness J' = H'/ln S"),
                      out("effective_number", "effective number of species exp(H') (Hill number of order 1)")});
}
tal::Procedure simpson() {
    return procedure("bio_simpson_diversity", "Simpson diversity indices", "simpson", {},
                     {out("D", "Simpson's dominance D"), out("simpson", "Simpson's diversity 1 - D"),
                      out("inverse", "inverse Simpson 1/D")});
}
tal::Procedure single_output() { return procedure("one", "One output", "x", {}, {out("x", "plain thing")}); }
tal::Procedure no_outputs() { return procedure("none", "Nothing out", "", {}, {}); }

// The procedure is held as a function pointer, so each test builds a fresh one when it runs. An
// empty target means that no output may be chosen.
struct TargetCase {
    const char* name;
    tal::Procedure (*procedure)();
    const char* question;
    std::optional<std::string> target;
};
class FindTarget : public ::testing::TestWithParam<TargetCase> {};
TEST_P(FindTarget, PicksTheAskedOutput) {
    const auto& c = GetParam();
    EXPECT_EQ(find_target(c.procedure(), tokens(c.question)), c.target);
}
// Several rows differ in one respect. "Richness estimator" reaches the end of the ACE name and
// gives its primary, while "Shannon diversity" stops before "index" and gives nothing. "What is
// p?" finds p_distance, but adding q leaves no winner. With a single output, "verify that all is
// well" shares no word with it and gives nothing, while "verify the plain thing" gives x.
// "Proportion" fits two outputs of hamming equally, so neither is picked. The lambda names each
// test after its row, so row names must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTarget,
    ::testing::Values(
        TargetCase{"symbol_names_output", chao1, "Chao1: counts = [1, 1, 1, 2, 2, 5, 10], form = classic", "chao1"},
        TargetCase{"name_rule_gives_primary", ace,
                   "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10", "ace"},
        TargetCase{"name_rule_kept_plural", coalescent, "Coalescent times: n = 2, Ne = 1000", "t_mrca"},
        TargetCase{"meaning_head_names_output", kmers, "k-mer counts: seq = ATATAT, k = 2", "max_count"},
        TargetCase{"symbol_piece_names_output", hamming, "p-distance: seq1 = ACGT, seq2 = ACGT", "p_distance"},
        TargetCase{"nothing_named_name_ends_otherwise", shannon,
                   "Shannon diversity: counts = [10, 10, 10, 10], base = e", std::nullopt},
        TargetCase{"tied_with_unasked_words", hamming, "what is the proportion?", std::nullopt},
        TargetCase{"overlap_decides", kmers, "what are the distinct k-mers?", "distinct"},
        TargetCase{"checking_verb_goes_to_fallback", shannon, "verify Shannon index counts [1, 2]", "H"},
        TargetCase{"single_letter_head", hamming, "what is p?", "p_distance"},
        TargetCase{"all_single_letters_fall_back_no_winner", hamming, "what is p q?", std::nullopt},
        TargetCase{"fallback_one_output_zero", single_output, "verify that all is well", std::nullopt},
        TargetCase{"fallback_one_output_counted", single_output, "verify the plain thing", "x"},
        TargetCase{"fallback_equal_counts", hamming, "verify the proportion of sites", std::nullopt},
        TargetCase{"no_outputs", no_outputs, "what is the thing?", std::nullopt},
        TargetCase{"only_named_output_is_candidate", simpson, "what is the inverse simpson diversity?", "simpson"}),
    [](const auto& info) { return std::string(info.param.name); });

tal::Procedure richness() {
    return procedure(
        "bio_richness_indices", "Margalef and Menhinick richness indices", "margalef", {},
        {out("margalef", "Margalef's index (S - 1)/ln N"), out("menhinick", "Menhinick's index S/sqrt(N)")});
}
// The symbol He becomes a stop word in lower case, and p is both a symbol of its own and a part of
// p_value. The primary, chi2, stands second.
tal::Procedure hardy_weinberg() {
    return procedure("bio_hardy_weinberg_test", "Hardy-Weinberg chi-square test", "chi2", {},
                     {out("p", "frequency of allele A"), out("chi2", "chi-square statistic"),
                      out("p_value", "p-value (chi-square, 1 degree of freedom)"), out("Ho", "observed heterozygosity"),
                      out("He", "expected heterozygosity 2pq")});
}
// The name contains the primary symbol FST, and the meaning of FST mentions both other symbols, so
// finding a symbol somewhere in the text is not enough to decide.
tal::Procedure fixation() {
    return procedure("bio_fst", "Fixation index FST from subpopulation allele frequencies", "FST", {},
                     {out("HS", "mean expected heterozygosity within subpopulations"),
                      out("HT", "expected heterozygosity of the pooled population"),
                      out("FST", "fixation index (HT - HS)/HT")});
}

// In each row below exactly one of target and doubt is set: either a result is chosen, or the text
// says why none was.
struct AskedCase {
    const char* name;
    tal::Procedure (*procedure)();
    const char* question;
    std::optional<std::string> target;
    std::optional<std::string> doubt;
};
class AskedResultTable : public ::testing::TestWithParam<AskedCase> {};
// The doubt is compared as a whole sentence, so rewording the message breaks these rows.
TEST_P(AskedResultTable, HeadsWithTheResultNamedOrDoubts) {
    const auto& c = GetParam();
    const AskedResult asked = asked_result(c.procedure(), tokens(c.question));
    EXPECT_EQ(asked.target, c.target);
    EXPECT_EQ(asked.doubt, c.doubt);
}
// A result written outside the procedure's name beats the primary: "test He" gives He, while "test
// he" stays with chi2. FST inside "Fixation index FST" counts as part of the name, but HT in front
// of it is a request. "He or Ho" names two results and raises a doubt, as does "statistic He",
// where "statistic" points to chi2 and He to another output. In "counts = D inverse" both words
// belong to a value and name nothing. The "counts" of "k-mer counts" is used up by the name, so
// "most frequent k-mer" after it gives most_frequent, not max_count.
INSTANTIATE_TEST_SUITE_P(
    Table, AskedResultTable,
    ::testing::Values(
        AskedCase{"nothing_written_is_find_target", simpson, "Simpson diversity indices: counts = [1, 2]", "simpson",
                  std::nullopt},
        AskedCase{"symbol_after_the_name", simpson, "Simpson diversity D: counts = [1, 2]", "D", std::nullopt},
        AskedCase{"symbol_inside_the_name_is_the_name", fixation, "Fixation index FST: p = [0.2, 0.8]", "FST",
                  std::nullopt},
        AskedCase{"symbol_after_a_name_holding_another", fixation, "HT of the fixation index FST for p = [0.2, 0.8]",
                  "HT", std::nullopt},
        AskedCase{"meaning_over_the_head_of_another", richness, "Richness indices Menhinick index: counts = [1, 2]",
                  "menhinick", std::nullopt},
        AskedCase{"meaning_holding_another", kmers, "count of the most frequent k-mer for seq = ATAT, k = 2",
                  "max_count", std::nullopt},
        AskedCase{"name_run_is_no_part_of_a_meaning", kmers, "k-mer counts most frequent k-mer: seq = ATAT, k = 2",
                  "most_frequent", std::nullopt},
        AskedCase{"symbol_over_the_name_rule", hardy_weinberg, "Hardy-Weinberg chi-square test He: n_AA = 1", "He",
                  std::nullopt},
        AskedCase{"stop_word_names_only_in_the_symbols_case", hardy_weinberg,
                  "Hardy-Weinberg chi-square test he: n_AA = 1", "chi2", std::nullopt},
        AskedCase{"symbol_and_generic_word_are_one_name", hardy_weinberg, "Hardy-Weinberg chi-square test p value",
                  "p_value", std::nullopt},
        AskedCase{"two_results_written", hardy_weinberg, "Hardy-Weinberg chi-square test He or Ho: n_AA = 1",
                  std::nullopt, "the question names the results He and Ho: ask for one"},
        AskedCase{"written_against_the_asked_words", hardy_weinberg,
                  "Hardy-Weinberg chi-square test statistic He: n_AA = 1", std::nullopt,
                  "the question names the result He, but asks for chi2"},
        AskedCase{"words_of_a_value_name_nothing", simpson, "Simpson diversity indices: counts = D inverse", "simpson",
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AskedWords, AddHyphenPiecesAndDropGenericWords) {
    // The hyphenated word comes first in the singular, followed by its pieces. "seq" after the
    // colon is not among the asked words.
    EXPECT_EQ(asked_words(tokens("k-mers counts: seq")), (std::vector<std::string>{"k-mer", "k", "mer", "count"}));
    // "Number" and "species" are too general to tell outputs apart, so with the stop words gone
    // the list is empty.
    EXPECT_EQ(asked_words(tokens("what is the number of species")), (std::vector<std::string>{}));
}

TEST(TargetCandidate, CountsLoneCapitalLettersApartFromWords) {
    tal::Procedure p = simpson();
    std::vector<std::string> asked{"inverse", "simpson"};
    WordSet asked_set(asked.begin(), asked.end());
    // Index 1 is the output simpson, whose meaning is "Simpson's diversity 1 - D". The list and
    // the set of asked words must hold the same words, so the set is built from the list.
    auto candidate = target_candidate(1, output_word_set(p.outputs[1]), "simpson", asked, asked_set, p);
    ASSERT_TRUE(candidate);
    // Of the two asked words, simpson is in this output's words and inverse is not.
    EXPECT_EQ(candidate->overlap, 1u);
    // The one D in the meaning counts twice, as a word in lower case and as a lone capital.
    EXPECT_EQ(candidate->unasked, 3u);  // diversity, d and the letter D
    // A word that the output does not contain gives no candidate at all, rather than one with zero
    // overlap.
    EXPECT_FALSE(target_candidate(1, output_word_set(p.outputs[1]), "absent", asked, asked_set, p));
}

TEST(OutputNamedBy, MeaningHeadOrSymbolPiece) {
    tal::Procedure p = hamming();
    // The result holds indexes into outputs, and more than one output may match: p_distance and
    // identity both have meanings that begin with this word.
    EXPECT_EQ(output_named_by(p.outputs, "proportion"), (std::vector<size_t>{1, 2}));
    // The match comes from the symbol p_distance, split at its underscore, as no meaning here
    // contains "distance".
    EXPECT_EQ(output_named_by(p.outputs, "distance"), (std::vector<size_t>{1}));
    // "Sites" ends all three meanings but begins none and is no piece of a symbol, so being
    // mentioned does not count as being named.
    EXPECT_EQ(output_named_by(p.outputs, "site"), (std::vector<size_t>{}));
}

}  // namespace
