// Question reading on the biology pack: the asked output of documented questions and the
// candidate readings of questions that no documented question matches.
#include <gtest/gtest.h>

#include <algorithm>

#include "bio/lib.hpp"
#include "tal/ask/candidates.hpp"
#include "tal/ask/documented_form.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/target.hpp"

namespace {

using namespace tal::ask;

// Tests two steps of question reading directly, without going through read_question. find_target
// gets one procedure and the question's tokens and names the output asked for, or nothing;
// read_candidates gets the whole model, its search index and the tokens, and returns a complete
// outcome. procedure_of() throws on an unknown key, so a mistyped key in the table fails its case
// instead of reading past the end of the list.
const tal::Procedure& procedure_of(std::string_view key) {
    const auto& procedures = bio::model_entry().procedures;
    auto p = std::find_if(procedures.begin(), procedures.end(), [&](const tal::Procedure& x) { return x.key == key; });
    if (p == procedures.end()) throw std::runtime_error("no procedure " + std::string(key));
    return *p;
}

// The name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
struct TargetCase {
    const char* name;
    const char* key;
    const char* question;
    // nullopt is a result in its own right: the question must not settle on an output.
    std::optional<std::string> target;
};
class PackTarget : public ::testing::TestWithParam<TargetCase> {};
TEST_P(PackTarget, AskedOutput) {
    const auto& c = GetParam();
    EXPECT_EQ(find_target(procedure_of(c.key), tokenize_question(c.question)), c.target);
}
// Close wordings for one capability part ways here: "p-distance" selects p_distance, while "what
// is the proportion?" must stay undecided. Likewise "Shannon diversity" names no output, but
// "Shannon index" gives H.
INSTANTIATE_TEST_SUITE_P(
    Table, PackTarget,
    ::testing::Values(
        TargetCase{"chao1", "bio_chao1", "Chao1: counts = [1, 1, 1, 2, 2, 5, 10], form = classic", "chao1"},
        TargetCase{"ace", "bio_ace", "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10",
                   "ace"},
        TargetCase{"kmer", "bio_kmer_counts", "k-mer counts: seq = ATATAT, k = 2", "max_count"},
        TargetCase{"p_distance", "bio_hamming_distance", "p-distance: seq1 = ACGT, seq2 = ACGT", "p_distance"},
        TargetCase{"proportion_tied", "bio_hamming_distance", "what is the proportion?", std::nullopt},
        TargetCase{"shannon_none", "bio_shannon_diversity", "Shannon diversity: counts = [10, 10, 10, 10], base = e",
                   std::nullopt},
        TargetCase{"shannon_verify", "bio_shannon_diversity", "verify Shannon index counts [1, 2, 3] with base 2", "H"},
        TargetCase{"distinct_kmers", "bio_kmer_counts", "what are the distinct k-mers of ATAT?", "distinct"}),
    [](const auto& info) { return std::string(info.param.name); });

tal::json::Value read(std::string_view question) {
    const tal::Model& model = bio::model_entry();
    auto tokens = tokenize_question(question);
    auto index = search_index(model);
    // The span is half open and subspan takes a length, hence end - start: a start of 2 and an end
    // of 7 would pass 5 tokens.
    auto [start, end] = question_span(tokens);
    return read_candidates(model, *index, tokens, std::span<const QuestionToken>(tokens).subspan(start, end - start));
}

TEST(PackCandidates, IgnoreChangesTheMeaning) {
    // The counts and the form are both given, so the refusal has to come from the word "ignore"
    // and not from a missing input.
    tal::json::Value outcome = read("Chao1 estimate for counts 1, 1, 2, 5 and 9 with form classic, ignore singletons");
    EXPECT_EQ(outcome.find("outcome")->text(), "NEEDS_INPUT");
    EXPECT_NE(outcome.find("message")->text().find(
                  "the word 'ignore' changes the meaning in a way this reader does not read"),
              std::string::npos)
        << outcome.find("message")->text();
}

// The negations are the planner's own list, and any apostrophe is left out of them.
TEST(PackCandidates, EveryNegationChangesTheMeaning) {
    // The first word is written with U+02BC and the second with the plain ASCII apostrophe; both
    // must vanish, so needn't is reported as neednt.
    const std::pair<const char*, const char*> written_and_read[] = {
        {"don\u02BCt", "dont"}, {"needn't", "neednt"}, {"nah", "nah"}, {"never", "never"}};
    for (const auto& [written, read_as] : written_and_read) {
        tal::json::Value outcome = read(std::string("Chao1 estimate for counts 1, 1, 2, 5 and 9 with form classic, ") +
                                        written + " round");
        EXPECT_EQ(outcome.find("outcome")->text(), "NEEDS_INPUT") << written;
        EXPECT_NE(outcome.find("message")->text().find(std::string("the word '") + read_as + "' changes the meaning"),
                  std::string::npos)
            << outcome.find("message")->text();
    }
}

TEST(PackCandidates, WordsOfNoCapability) {
    // Words that match nothing end as UNRECOGNIZED_FORMAT, unlike the negations above, which end
    // as NEEDS_INPUT.
    tal::json::Value outcome = read("xyzzy plugh");
    EXPECT_EQ(outcome.find("outcome")->text(), "UNRECOGNIZED_FORMAT");
    EXPECT_EQ(
        outcome.find("message")->text(),
        "No capability of this model matches these words. Search the capabilities or use one of the documented examples.");
}

TEST(PackCandidates, PlainQuestionIsSolved) {
    // Neither value is written with a symbol and "=", so the reader must place the list and the
    // word "classic" by itself.
    tal::json::Value outcome = read(
        "What is the Chao1 estimated species richness of [1, 1, 2, 5, 9] with the classic form?");
    EXPECT_EQ(outcome.find("capability")->text(), "bio_chao1") << tal::json::write(outcome);
    EXPECT_EQ(outcome.find("outcome")->text(), "SOLVED") << tal::json::write(outcome);
}

}  // namespace
