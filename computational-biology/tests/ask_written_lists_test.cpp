// Lists, brackets and choices in questions on the biology pack: a list whose commas are of two
// kinds and a bracket that does not pair are refused with a message that says why, whatever the
// wording; a list of one kind of comma and a choice written with "-" or blanks are answered as
// solving the values as listed.
#include <gtest/gtest.h>

#include <string>

#include "bio/lib.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

using tal::json::Value;

std::string text_of(const Value& object, const char* key) {
    const Value* found = object.find(key);
    return found && found->is_string() ? found->text() : std::string();
}

struct RefusedCase {
    const char* name;
    const char* question;
    const char* outcome;
    const char* reason;  // the part of the message that says why
};
class AskRefusesUnreadableLists : public ::testing::TestWithParam<RefusedCase> {};
TEST_P(AskRefusesUnreadableLists, NamesWhy) {
    const RefusedCase& c = GetParam();
    const Value out = tal::ask::read_question(bio::model_entry(), c.question);
    EXPECT_EQ(text_of(out, "outcome"), c.outcome) << tal::json::write(out);
    EXPECT_NE(text_of(out, "message").find(c.reason), std::string::npos) << text_of(out, "message");
}
INSTANTIATE_TEST_SUITE_P(
    Table, AskRefusesUnreadableLists,
    ::testing::Values(
        // The meaning's value is refused on its own, never taken into the sequence before it or read.
        RefusedCase{"sequence_then_a_meaning_with_a_mark",
                    "k-mer counts of seq = ACGTACGT with a k-mer length of about 2", "NEEDS_INPUT",
                    "'about' between k and 2 is not read"},
        RefusedCase{"number_then_a_meaning_with_words_after",
                    "Time to conversion: S0 = 10, Vmax = 1, X = 0.5 and the "
                    "Michaelis constant is 2 in thousands",
                    "NEEDS_INPUT", "'in thousands' after 2 is not read"},
        // Prose after a sequence that names no value stays the sequence's, for its reader to refuse.
        RefusedCase{"sequence_then_prose", "k-mer counts of seq = ACGTACGT with a k-mer length of the sequence",
                    "NEEDS_INPUT", "it needs: k"},
        // A thanks phrase after letters the value may hold is read two ways, as at the planner.
        RefusedCase{"many_thanks_after_any_letters", "Edit distance: seq1 = KITTEN, seq2 = SITTING many thanks",
                    "NEEDS_INPUT", "'many' after SITTING may be read two ways"},
        RefusedCase{"thousands_in_a_list", "Shannon diversity: counts = [1,200, 850, 3,400, 75], base = e",
                    "NEEDS_INPUT",
                    "the list '[1,200, 850, 3,400, 75]' has commas of two kinds: '1,200' may be one number, written "
                    "with a thousands separator or a decimal comma, or two numbers"},
        RefusedCase{"decimal_commas_in_two_lists",
                    "Michaelis-Menten fit: S = [1,5, 2,5, 5,5, 10,5], v = [1,2, 2,4, 3,1, 3,6]", "NEEDS_INPUT",
                    "'[1,2, 2,4, 3,1, 3,6]' has commas of two kinds: '1,2' may be one number"},
        RefusedCase{"thousands_without_brackets",
                    "Effective size of a fluctuating population: sizes = 1,200, 80, 3,500", "NEEDS_INPUT",
                    "the list '1,200, 80, 3,500' has commas of two kinds: '1,200'"},
        RefusedCase{"free_wording_other_order",
                    "What is the ACE richness for rare_threshold = 10 and counts = 12, 3,5, 7, 11, 20?", "NEEDS_INPUT",
                    "'12, 3,5, 7, 11, 20' has commas of two kinds: '3,5'"},
        RefusedCase{"in_round_brackets", "Shannon diversity: counts = (1,200, 850, 3,400, 75), base = e", "NEEDS_INPUT",
                    "has commas of two kinds: '1,200'"},
        RefusedCase{"matrix_row", "UPGMA tree heights: D = [[0, 2,5, 4], [2,5, 0, 4], [4, 4, 0]]", "NEEDS_INPUT",
                    "has commas of two kinds: '2,5'"},
        RefusedCase{"open_pedigree",
                    "Inbreeding coefficient F: pedigree = [P-S, Q-S, P-D, Q-D, S-X, D-X, individual = X",
                    "INVALID_INPUT", "the '[' of '[P-S, Q-S, P-D, Q-D, S-X, D-X' is not closed"},
        RefusedCase{"list_after_a_carrier", "Shannon diversity: counts is [1,200, 850, 3,400, 75], base = e",
                    "NEEDS_INPUT", "the list '[1,200, 850, 3,400, 75]' has commas of two kinds"},
        RefusedCase{"mark_after_a_carrier", "Map distance: r = 0.2, map is ≈ kosambi", "NEEDS_INPUT",
                    "map is ≈ kosambi: '≈' between map and kosambi is not read"},
        // After a choice's symbol and a carrier, a word that is none of its choices is refused as
        // solving it is, never answered with the choice the symbol itself spells.
        RefusedCase{"no_choice_after_a_carrier", "Number of phylogenetic trees: n = 8, rooted is default",
                    "NEEDS_INPUT", "rooted is default: one of rooted, unrooted; got 'default'"},
        RefusedCase{"mark_for_a_choice_after_a_carrier", "Number of phylogenetic trees: n = 8, rooted of !+percent-",
                    "NEEDS_INPUT", "one of rooted, unrooted; got '!+percent-'"},
        RefusedCase{"soft_hyphen_in_a_choice",
                    "Simpson diversity: counts = [10, 10, 10, 10], estimator is i\u00adnfinite", "NEEDS_INPUT",
                    "has an invisible character (a soft hyphen) inside it"},
        RefusedCase{"two_choices_in_a_documented_slot",
                    "Number of phylogenetic trees: n = 8, rooted = unrooted, rooted", "NEEDS_INPUT",
                    "one of rooted, unrooted; got 'unrooted, rooted'"},
        RefusedCase{"marks_before_a_choice_after_a_text",
                    "Restriction sites: seq = AAGAATTCTTGAATTCGGATCC, enzyme is "
                    "about EcoRI",
                    "NEEDS_INPUT", "'about' between enzyme and EcoRI is not read"},
        RefusedCase{"number_word_after_a_carrier", "k-mer counts: seq = ATATAT, k is nan", "NEEDS_INPUT",
                    "k is nan: 'nan' is not a number"},
        RefusedCase{"numbered_lines_after_a_carrier", "Shannon diversity: counts of 1) 40\n2) 35\n3) 25, base = 2",
                    "NEEDS_INPUT", "numbers its lines ('1)')"},
        RefusedCase{"open_list_last", "Shannon diversity: base = 2, counts = [10, 20, 30", "INVALID_INPUT",
                    "the '[' of '[10, 20, 30' is not closed"},
        RefusedCase{"open_tree", "Robinson-Foulds distance: tree1 = ((A,B),(C,D), tree2 = ((A,C),(B,D))",
                    "INVALID_INPUT", "the '(' of '((A,B),(C,D)' is not closed"},
        RefusedCase{"never_opened", "Shannon diversity: counts = 10, 20, 30], base = 2", "INVALID_INPUT",
                    "the ']' at the end of '10, 20, 30]' closes no open bracket"},
        // Text after a tree's ";" and lines pasted with their numbering are refused as solving the
        // same text refuses them, never dropped or read apart.
        RefusedCase{"comment_after_a_tree",
                    "Faith's phylogenetic diversity: tree = ((A:1.5,B:0.5):2,(C:1,D:3):1); // RAxML best tree, "
                    "taxa = A C",
                    "INVALID_INPUT", "unreadable text after the tree"},
        RefusedCase{"comment_after_the_last_tree",
                    "Faith's phylogenetic diversity: taxa = A C, tree = ((A:1.5,B:0.5):2,(C:1,D:3):1); // best tree",
                    "INVALID_INPUT", "unreadable text after the tree"},
        RefusedCase{"numbered_lines", "Shannon diversity: counts =\n1. 40\n2. 35\n3. 25", "NEEDS_INPUT",
                    "numbers its lines ('1.'): write only the values, without their numbers"},
        RefusedCase{"lines_numbered_with_a_bracket", "Shannon diversity: counts = 1) 40\n2) 35\n3) 25", "NEEDS_INPUT",
                    "numbers its lines ('1)'): write only the values, without their numbers"},
        RefusedCase{"lines_numbered_with_a_bracket_after_a_colon", "Shannon diversity: counts: 1) 40\n2) 35, base = e",
                    "NEEDS_INPUT", "numbers its lines ('1)'): write only the values, without their numbers"},
        RefusedCase{"bracket_after_numbered_lines", "Shannon diversity: counts = 1) 40\n2) 35, base = e)",
                    "INVALID_INPUT", "the ')' at the end of 'e)' closes no open bracket"},
        RefusedCase{"never_opened_after_a_heading_colon", "Shannon diversity index: counts: 10, 20, 30]",
                    "INVALID_INPUT", "the ']' at the end of '10, 20, 30]' closes no open bracket"},
        RefusedCase{"em_dash_in_a_list", "Shannon diversity: counts = [40, \u201435, 25], base = e", "INVALID_INPUT",
                    "'\u201435' is not a number"},
        RefusedCase{"closed_by_another_kind",
                    "Inbreeding coefficient: pedigree = [P-S, Q-S, P-D, R-D, S-X, D-X), individual = X",
                    "INVALID_INPUT", "the ')' at the end of"}),
    [](const auto& info) { return std::string(info.param.name); });

// An input whose written value is refused takes no list written after it: the numbers after the
// numbered lines are no value of counts.
TEST(AskRefusesUnreadableLists, ARefusedInputTakesNoLaterList) {
    for (const char* question : {"Shannon diversity: counts = 1) 10\n2) 20, 30, 40, 50",
                                 "Shannon diversity: counts = 1. 10\n2. 20, 30, 40, 50, base = 2"}) {
        const Value out = tal::ask::read_question(bio::model_entry(), question);
        EXPECT_EQ(text_of(out, "outcome"), "NEEDS_INPUT") << question;
        const Value* inputs = out.find("inputs");
        ASSERT_NE(inputs, nullptr) << question;
        EXPECT_EQ(inputs->find("counts"), nullptr) << tal::json::write(out);
        EXPECT_NE(text_of(out, "message").find("numbers its lines"), std::string::npos) << text_of(out, "message");
    }
}

// What solving the listed values gives: the question must be answered alike.
Value solved(const char* request) { return *tal::json::parse(tal::solve_json(bio::model_entry(), request)).value; }

struct ReadCase {
    const char* name;
    const char* question;
    const char* request;  // solving the values as the capability lists them
};
class AskReadsListsAndChoices : public ::testing::TestWithParam<ReadCase> {};
TEST_P(AskReadsListsAndChoices, AsSolvingTheListedValues) {
    const ReadCase& c = GetParam();
    const Value out = tal::ask::read_question(bio::model_entry(), c.question);
    const Value expected = solved(c.request);
    ASSERT_EQ(text_of(out, "outcome"), "SOLVED") << tal::json::write(out);
    ASSERT_NE(out.find("answer"), nullptr);
    EXPECT_EQ(tal::json::write(*out.find("answer")->find("values")), tal::json::write(*expected.find("values")));
}
INSTANTIATE_TEST_SUITE_P(
    Table, AskReadsListsAndChoices,
    ::testing::Values(
        ReadCase{
            "closed_pedigree", "Inbreeding coefficient F: pedigree = [P-S, Q-S, P-D, Q-D, S-X, D-X], individual = X",
            R"({"key": "bio_pedigree_inbreeding", "inputs": {"pedigree": "P-S, Q-S, P-D, Q-D, S-X, D-X", "individual": "X"}})"},
        // Words without meaning after the last value are read as nothing: the documented question
        // is answered as if they were not there.
        ReadCase{
            "documented_question_then_thanks",
            "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1 thanks",
            R"({"key": "bio_global_alignment_score", "inputs": {"seq1": "GATTACA", "seq2": "GCATGCU", "match": 1, "mismatch": -1, "gap": -1}})"},
        ReadCase{
            "documented_question_then_thx",
            "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1 thx",
            R"({"key": "bio_global_alignment_score", "inputs": {"seq1": "GATTACA", "seq2": "GCATGCU", "match": 1, "mismatch": -1, "gap": -1}})"},
        ReadCase{
            "documented_question_then_ok",
            "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1 ok",
            R"({"key": "bio_global_alignment_score", "inputs": {"seq1": "GATTACA", "seq2": "GCATGCU", "match": 1, "mismatch": -1, "gap": -1}})"},
        ReadCase{
            "documented_question_then_many_thanks",
            "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1, many thanks!",
            R"({"key": "bio_global_alignment_score", "inputs": {"seq1": "GATTACA", "seq2": "GCATGCU", "match": 1, "mismatch": -1, "gap": -1}})"},
        ReadCase{
            "documented_question_then_a_closing_clause",
            "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1, right away!",
            R"({"key": "bio_global_alignment_score", "inputs": {"seq1": "GATTACA", "seq2": "GCATGCU", "match": 1, "mismatch": -1, "gap": -1}})"},
        // The thanks phrases after a sequence the value cannot hold them in, and after a leaf of the
        // name of their first word, which the value holds.
        ReadCase{"many_thanks_after_dna", "GC content: seq = GATTACA many thanks",
                 R"({"key": "bio_gc_content", "inputs": {"seq": "GATTACA"}})"},
        ReadCase{"big_thanks_after_dna", "GC content: seq = GATTACA, big thanks!",
                 R"({"key": "bio_gc_content", "inputs": {"seq": "GATTACA"}})"},
        ReadCase{"yes_please_after_dna", "GC content: seq = GATTACA yes please",
                 R"({"key": "bio_gc_content", "inputs": {"seq": "GATTACA"}})"},
        ReadCase{
            "leaf_many_before_thanks",
            "Faith's phylogenetic diversity: tree = ((many:1,hs:2):3,(mm:4,ta:5):6), taxa = hs many thanks",
            R"x({"key": "bio_faith_pd", "inputs": {"tree": "((many:1,hs:2):3,(mm:4,ta:5):6)", "taxa": "hs many"}})x"},
        // A choice holds no word of a sentence, in any case: the planner reads it alike.
        ReadCase{"sign_off_in_capitals_after_a_choice", "Map distance: r = 0.2, map = kosambi MATE",
                 R"({"key": "bio_map_distance", "inputs": {"r": 0.2, "map": "kosambi"}})"},
        ReadCase{"commas_without_blanks", "Shannon diversity: counts = [1,2,3], base = e",
                 R"({"key": "bio_shannon_diversity", "inputs": {"counts": [1, 2, 3], "base": "e"}})"},
        ReadCase{"commas_with_blanks", "Shannon diversity: counts = [1, 2, 3], base = e",
                 R"({"key": "bio_shannon_diversity", "inputs": {"counts": [1, 2, 3], "base": "e"}})"},
        ReadCase{"choice_with_a_dash", "Chao1: counts = [1, 1, 2, 3, 5, 8], form = bias-corrected",
                 R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "bias_corrected"}})"},
        ReadCase{"choice_with_a_blank", "Chao1: counts = [1, 1, 2, 3, 5, 8], form = bias corrected",
                 R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "bias_corrected"}})"},
        ReadCase{"choice_in_capitals", "Chao1: counts = [1, 1, 2, 3, 5, 8], form = Bias-Corrected",
                 R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "bias_corrected"}})"},
        // A carrier word between a symbol and its value is read as "=" is, for every kind of input.
        ReadCase{"choice_after_is_in_prose", "what is the map distance when map is kosambi and r = 0.2",
                 R"({"key": "bio_map_distance", "inputs": {"r": 0.2, "map": "kosambi"}})"},
        ReadCase{"list_and_choice_after_is", "Shannon diversity: counts is [50, 30, 20], base is 2",
                 R"({"key": "bio_shannon_diversity", "inputs": {"counts": [50, 30, 20], "base": "2"}})"},
        ReadCase{"numbers_after_each_carrier", "Hardy-Weinberg test: n_AA of 298, n_Aa equals 489, n_aa to 213",
                 R"({"key": "bio_hardy_weinberg_test", "inputs": {"n_AA": 298, "n_Aa": 489, "n_aa": 213}})"},
        ReadCase{
            "pairs_and_name_after_is",
            "Inbreeding coefficient F: pedigree is [P-S, Q-S, P-D, Q-D, S-X, D-X], individual is X",
            R"({"key": "bio_pedigree_inbreeding", "inputs": {"pedigree": "P-S, Q-S, P-D, Q-D, S-X, D-X", "individual": "X"}})"},
        // "n is the number of taxa" is prose: n keeps the value written for it.
        ReadCase{"symbol_then_prose", "Number of phylogenetic trees: rooted = unrooted, n = 5; n is the number of taxa",
                 R"({"key": "bio_tree_count", "inputs": {"n": 5, "rooted": "unrooted"}})"},
        // A choice ends where the clause's prose begins, in a documented question's slot too.
        ReadCase{"choice_then_a_clause",
                 "Number of phylogenetic trees: n = 8, rooted = unrooted, where n is the number "
                 "of taxa",
                 R"({"key": "bio_tree_count", "inputs": {"n": 8, "rooted": "unrooted"}})"},
        ReadCase{"carried_choice_then_a_clause",
                 "Number of phylogenetic trees: n = 8, rooted is unrooted, where n is "
                 "the number of taxa",
                 R"({"key": "bio_tree_count", "inputs": {"n": 8, "rooted": "unrooted"}})"},
        // A capital letter after a carrier is no article, and a choice may be written in words.
        ReadCase{"taxa_after_a_carrier",
                 "Faith's phylogenetic diversity: tree = ((A:1,B:2):3,(C:4,D:5):6), taxa is\tA C\t",
                 R"x({"key": "bio_faith_pd", "inputs": {"tree": "((A:1,B:2):3,(C:4,D:5):6)", "taxa": "A C"}})x"},
        ReadCase{"choice_in_words_after_a_carrier", "Chao1: counts = [1, 1, 2, 3, 5, 8], form is bias corrected",
                 R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "bias_corrected"}})"},
        // A text ends where words lead on to the next input named by its meaning and a value.
        ReadCase{"sequence_then_a_meaning", "k-mer counts of seq = ACGTACGT with a k-mer length of 2",
                 R"({"key": "bio_kmer_counts", "inputs": {"seq": "ACGTACGT", "k": 2}})"},
        ReadCase{"number_then_a_meaning",
                 "Time to conversion: S0 = 10, Vmax = 1, X = 0.5 and the Michaelis constant is 2",
                 R"({"key": "bio_michaelis_menten_time", "inputs": {"S0": 10, "Vmax": 1, "X": 0.5, "Km": 2}})"},
        ReadCase{"sequence_then_a_clause_and_a_meaning", "k-mer counts of seq = ACGTACGT, where the k-mer length is 2.",
                 R"({"key": "bio_kmer_counts", "inputs": {"seq": "ACGTACGT", "k": 2}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two Chao1 forms differ on these counts, so reading the choice is seen in the answer.
TEST(AskReadsListsAndChoices, ChoiceChangesTheAnswer) {
    const Value classic = solved(
        R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "classic"}})");
    const Value corrected = solved(
        R"({"key": "bio_chao1", "inputs": {"counts": [1, 1, 2, 3, 5, 8], "form": "bias_corrected"}})");
    EXPECT_NE(tal::json::write(*classic.find("values")), tal::json::write(*corrected.find("values")));
}

TEST(AskReadsListsAndChoices, ClosedPedigreeIsAQuarter) {
    const Value out = tal::ask::read_question(
        bio::model_entry(), "Inbreeding coefficient F: pedigree = [P-S, Q-S, P-D, Q-D, S-X, D-X], individual = X");
    ASSERT_NE(out.find("answer"), nullptr) << tal::json::write(out);
    EXPECT_EQ(tal::json::write(*out.find("answer")->find("value")), "0.25");
}

}  // namespace
