// The nucleic-acid capabilities of the sequence topic: GC content, k-mer counts, restriction
// sites, reverse complement, transcription, translation and the longest open reading frame.
// Each case goes through the engine's JSON solve entry with the inputs as a user types them; the
// procedures' own checks are also run by calling the compute functions directly, since the
// engine's coercion stops some values (an unlisted choice, k = 0) before the procedure sees them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "procedures/sequences_nucleic.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/py/value.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// One solve request: the capability, its inputs as typed, and either the output values (each
// output's name and its compact JSON text, in output order) or the rejection message.
struct SolveCase {
    const char* name;
    const char* key;
    // Every input is text, numbers too: k is given as "2" and left to the engine to convert, which
    // lets a row hold 2.5 or an empty sequence.
    std::vector<std::pair<const char*, std::string>> inputs;
    // Compared as written JSON, so the form counts: a text output carries its quotes, and a
    // whole-valued float is 1.0, not 1.
    std::vector<std::pair<const char*, const char*>> values;
    // Set for a rejection, in which case values is not looked at; without it the request must be
    // solved.
    std::optional<std::string> message;
};

// Builds an object of two members, such as
// {"key":"bio_kmer_counts","inputs":{"seq":"ATATAT","k":"2"}}, with each input as a JSON string.
std::string request_text(const SolveCase& c) {
    tal::json::Value inputs = tal::json::Value::object();
    for (const auto& [name, typed] : c.inputs) inputs.add(name, tal::json::Value::string(typed));
    tal::json::Value request = tal::json::Value::object();
    request.add("key", tal::json::Value::string(c.key));
    request.add("inputs", std::move(inputs));
    return tal::json::write(request);
}

class NucleicSolve : public ::testing::TestWithParam<SolveCase> {
protected:
    // The model must be registered before the test body asks for model_entry. Googletest makes
    // each instantiation below a suite of its own, so this runs once for each of them, and
    // register_model has to bear repeated calls in one process.
    static void SetUpTestSuite() { bio::register_model(); }
};

TEST_P(NucleicSolve, GivesTheValuesOrTheMessage) {
    const auto& c = GetParam();
    std::string answer = tal::solve_json(bio::model_entry(), request_text(c));
    auto parsed = tal::json::parse(answer);
    ASSERT_TRUE(parsed.ok()) << answer;
    const tal::json::Value& outcome = *parsed.value;
    if (c.message) {
        EXPECT_EQ(outcome.find("outcome")->text(), "INVALID_INPUT") << answer;
        EXPECT_EQ(outcome.find("message")->text(), *c.message);
        return;
    }
    ASSERT_EQ(outcome.find("outcome")->text(), "SOLVED") << answer;
    const tal::json::Value* values = outcome.find("values");
    ASSERT_NE(values, nullptr) << answer;
    // Each row of the answer's values is a pair of the output's name and its value. The value is
    // written back to text so that it can be compared with the table's; comparing whole lists also
    // catches an output that is missing, extra or out of order.
    std::vector<std::pair<std::string, std::string>> got;
    for (const tal::json::Value& row : values->items())
        got.emplace_back(row.items().at(0).text(), tal::json::write(row.items().at(1)));
    std::vector<std::pair<std::string, std::string>> want;
    for (const auto& [name, value] : c.values) want.emplace_back(name, value);
    EXPECT_EQ(got, want) << answer;
}

using Inputs = std::vector<std::pair<const char*, std::string>>;
using Values = std::vector<std::pair<const char*, const char*>>;

SolveCase solved(const char* name, const char* key, Inputs inputs, Values values) {
    return SolveCase{name, key, std::move(inputs), std::move(values), std::nullopt};
}
// The engine reports a procedure's rejection after the capability's name, as a sentence.
const std::vector<std::pair<std::string, std::string>>& capability_names() {
    // Built on first use, so the table is ready whenever a row asks for it. The names must equal
    // the model's own, since they stand at the head of each expected procedure rejection.
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"bio_gc_content", "GC content of a nucleic acid"},
        {"bio_kmer_counts", "k-mer counts of a sequence"},
        {"bio_restriction_sites", "Restriction sites and fragments"},
        {"bio_reverse_complement", "Reverse complement of a DNA sequence"},
        {"bio_transcription", "Transcription of DNA into mRNA"},
        {"bio_translation", "Translation with the standard genetic code"},
        {"bio_longest_orf", "Longest open reading frame"},
    };
    return names;
}
std::string engine_message(const char* key, const char* message) {
    // k is a std::string, so this compares the characters and not two pointers. For bio_gc_content
    // and nuc_message the result begins "GC content of a nucleic acid: seq must be" and ends with
    // a full stop.
    for (const auto& [k, name] : capability_names())
        if (k == key) return name + ": " + message + ".";
    ADD_FAILURE() << key;
    return {};
}
// For a rule of the procedure itself: message is the bare text the procedure gives, and
// engine_message puts the name before it and the full stop after it.
SolveCase rejected(const char* name, const char* key, Inputs inputs, const char* message) {
    return SolveCase{name, key, std::move(inputs), {}, engine_message(key, message)};
}
// A rejection by the engine's own checks, before the procedure runs.
SolveCase refused(const char* name, const char* key, Inputs inputs, const char* message) {
    // The message is expected word for word; it starts with the input's name instead of the
    // capability's and already ends in its full stop.
    return SolveCase{name, key, std::move(inputs), {}, message};
}

// The procedure's own wording, with the enzymes in its own order. The engine's refusal in the
// restriction rows lists the same 27 names alphabetically, so a new enzyme changes both texts.
constexpr const char* all_enzymes =
    "enzyme must be one of EcoRI, BamHI, HindIII, PstI, SmaI, KpnI, SacI, XbaI, SalI, XhoI, NotI, EcoRV, NcoI, "
    "NdeI, HaeIII, AluI, TaqI, MspI, ClaI, BglII, SpeI, NheI, ApaI, SphI, MluI, ScaI, PvuII";
// These texts carry no final stop: in the solve rows engine_message adds it, and the direct rows
// compare several of them as they stand.
constexpr const char* nuc_message = "seq must be a DNA (A, C, G, T) or RNA (A, C, G, U) sequence, not a mixture";
constexpr const char* dna_message = "seq must be a DNA sequence of A, C, G and T only";
constexpr const char* kmer_message = "k must be a whole number between 1 and the sequence length";
constexpr const char* codon_message = "the sequence length must be a multiple of 3 (whole codons read in frame 1)";

// gc_fraction is the count of G and C over the length: ATGCGCGA has 5 in 8 letters, 0.625. It is a
// float even at the ends of its range, while gc_count is whole. A surrounding blank is gone by the
// time the sequence is checked; one inside remains and is rejected. The length limit is reported
// in the engine's words here, not in those of the sequence check.
INSTANTIATE_TEST_SUITE_P(
    GcContent, NucleicSolve,
    ::testing::Values(
        solved("dna_example", "bio_gc_content", {{"seq", "ATGCGCGA"}}, {{"gc_fraction", "0.625"}, {"gc_count", "5"}}),
        solved("rna_example", "bio_gc_content", {{"seq", "GGAUCUUCGGAUCU"}},
               {{"gc_fraction", "0.5"}, {"gc_count", "7"}}),
        solved("unrounded_two_thirds", "bio_gc_content", {{"seq", "ACG"}},
               {{"gc_fraction", "0.6666666666666666"}, {"gc_count", "2"}}),
        solved("all_gc_is_float_one", "bio_gc_content", {{"seq", "GGCC"}}, {{"gc_fraction", "1.0"}, {"gc_count", "4"}}),
        solved("no_gc_is_float_zero", "bio_gc_content", {{"seq", "AATT"}}, {{"gc_fraction", "0.0"}, {"gc_count", "0"}}),
        solved("lower_case", "bio_gc_content", {{"seq", "acgt"}}, {{"gc_fraction", "0.5"}, {"gc_count", "2"}}),
        rejected("mixture", "bio_gc_content", {{"seq", "ACGTU"}}, nuc_message),
        // Blanks around a value, and a pasted sequence's final line break, are no part of it.
        solved("leading_blank", "bio_gc_content", {{"seq", " ACGT"}}, {{"gc_fraction", "0.5"}, {"gc_count", "2"}}),
        solved("final_line_break", "bio_gc_content", {{"seq", "ACGT\r\n"}},
               {{"gc_fraction", "0.5"}, {"gc_count", "2"}}),
        rejected("blank_inside", "bio_gc_content", {{"seq", "AC GT"}}, nuc_message),
        // Brackets in a sequence are no tree's comment: the message says what a sequence may hold.
        rejected("brackets", "bio_gc_content", {{"seq", "(ATGC)[3]"}}, nuc_message),
        refused("over_the_limit", "bio_gc_content", {{"seq", std::string(100001, 'A')}},
                "seq: allows at most 100000 entries, got 100001.")),
    row_name<SolveCase>);

// A sequence of n letters has n - k + 1 windows, overlaps included: ATATAT with k = 2 gives AT,
// TA, AT, TA, AT, so total 5, distinct 2 and AT at 3. Ties go to the alphabetically first window,
// as in GATTACA with k = 3, where all 5 occur once and ACA wins. ATATU with k = 8 breaks two
// rules, and the sequence is the one reported.
INSTANTIATE_TEST_SUITE_P(
    KmerCounts, NucleicSolve,
    ::testing::Values(
        solved("atatat_k2", "bio_kmer_counts", {{"seq", "ATATAT"}, {"k", "2"}},
               {{"total", "5"}, {"distinct", "2"}, {"max_count", "3"}, {"most_frequent", "\"AT\""}}),
        solved("atatat_k3", "bio_kmer_counts", {{"seq", "ATATAT"}, {"k", "3"}},
               {{"total", "4"}, {"distinct", "2"}, {"max_count", "2"}, {"most_frequent", "\"ATA\""}}),
        solved("gattaca_k3_ties_alphabetical", "bio_kmer_counts", {{"seq", "GATTACA"}, {"k", "3"}},
               {{"total", "5"}, {"distinct", "5"}, {"max_count", "1"}, {"most_frequent", "\"ACA\""}}),
        solved("gattaca_k4", "bio_kmer_counts", {{"seq", "GATTACA"}, {"k", "4"}},
               {{"total", "4"}, {"distinct", "4"}, {"max_count", "1"}, {"most_frequent", "\"ATTA\""}}),
        solved("k_is_the_length", "bio_kmer_counts", {{"seq", "gattaca"}, {"k", "7"}},
               {{"total", "1"}, {"distinct", "1"}, {"max_count", "1"}, {"most_frequent", "\"GATTACA\""}}),
        solved("aaaa_k1", "bio_kmer_counts", {{"seq", "AAAA"}, {"k", "1"}},
               {{"total", "4"}, {"distinct", "1"}, {"max_count", "4"}, {"most_frequent", "\"A\""}}),
        solved("acgu_k1", "bio_kmer_counts", {{"seq", "ACGU"}, {"k", "1"}},
               {{"total", "4"}, {"distinct", "4"}, {"max_count", "1"}, {"most_frequent", "\"A\""}}),
        rejected("k_longer_than_sequence", "bio_kmer_counts", {{"seq", "ATATAT"}, {"k", "8"}}, kmer_message),
        refused("k_zero_stopped_by_the_engine", "bio_kmer_counts", {{"seq", "ATATAT"}, {"k", "0"}},
                "k: must be at least 1, got 0."),
        refused("k_fraction_stopped_by_the_engine", "bio_kmer_counts", {{"seq", "ATATAT"}, {"k", "2.5"}},
                "k: expected a whole number written exactly, got '2.5'."),
        refused("empty_seq_stopped_by_the_engine", "bio_kmer_counts", {{"seq", ""}, {"k", "2"}},
                "seq: needs at least 1 entries, got 0."),
        rejected("sequence_checked_before_k", "bio_kmer_counts", {{"seq", "ATATU"}, {"k", "8"}}, nuc_message)),
    row_name<SolveCase>);

// A position is the 1-based place of the first letter after a cut, and the fragments add up to the
// sequence length. EcoRI cuts GAATTC after its G: in the 22 letters of the first row the sites
// start at letters 3 and 11, giving positions 4 and 12 and fragments 3, 8 and 11. PstI cuts after
// five letters, so a site at letter 4 gives 9. Overlapping sites both count: the two NotI sites
// share letters 7 and 8. No site leaves one fragment, the whole text.
INSTANTIATE_TEST_SUITE_P(
    RestrictionSites, NucleicSolve,
    ::testing::Values(
        solved("ecori_two_sites", "bio_restriction_sites", {{"seq", "AAGAATTCTTGAATTCGGATCC"}, {"enzyme", "EcoRI"}},
               {{"n_sites", "2"}, {"positions", "[4,12]"}, {"fragments", "[3,8,11]"}}),
        solved("choice_matched_without_case", "bio_restriction_sites",
               {{"seq", "AAGAATTCTTGAATTCGGATCC"}, {"enzyme", "ecori"}},
               {{"n_sites", "2"}, {"positions", "[4,12]"}, {"fragments", "[3,8,11]"}}),
        solved("psti_offset_5", "bio_restriction_sites", {{"seq", "AAACTGCAGTTT"}, {"enzyme", "PstI"}},
               {{"n_sites", "1"}, {"positions", "[9]"}, {"fragments", "[8,4]"}}),
        solved("bamhi_near_the_end", "bio_restriction_sites", {{"seq", "AAGAATTCTTGAATTCGGATCC"}, {"enzyme", "BamHI"}},
               {{"n_sites", "1"}, {"positions", "[18]"}, {"fragments", "[17,5]"}}),
        solved("no_site", "bio_restriction_sites", {{"seq", "AAACTGCAGTTT"}, {"enzyme", "EcoRI"}},
               {{"n_sites", "0"}, {"positions", "[]"}, {"fragments", "[12]"}}),
        solved("shorter_than_the_site", "bio_restriction_sites", {{"seq", "GAA"}, {"enzyme", "EcoRI"}},
               {{"n_sites", "0"}, {"positions", "[]"}, {"fragments", "[3]"}}),
        solved("overlapping_noti", "bio_restriction_sites", {{"seq", "GCGGCCGCGGCCGC"}, {"enzyme", "NotI"}},
               {{"n_sites", "2"}, {"positions", "[3,9]"}, {"fragments", "[2,6,6]"}}),
        solved("site_at_the_start", "bio_restriction_sites", {{"seq", "GAATTC"}, {"enzyme", "EcoRI"}},
               {{"n_sites", "1"}, {"positions", "[2]"}, {"fragments", "[1,5]"}}),
        solved("lower_case", "bio_restriction_sites", {{"seq", "aagaattc"}, {"enzyme", "EcoRI"}},
               {{"n_sites", "1"}, {"positions", "[4]"}, {"fragments", "[3,5]"}}),
        refused("unlisted_enzyme_stopped_by_the_engine", "bio_restriction_sites",
                {{"seq", "GAATTC"}, {"enzyme", "Foo"}},
                "enzyme: one of AluI, ApaI, BamHI, BglII, ClaI, EcoRI, EcoRV, HaeIII, HindIII, KpnI, MluI, MspI, NcoI, "
                "NdeI, NheI, NotI, PstI, PvuII, SacI, SalI, ScaI, SmaI, SpeI, SphI, TaqI, XbaI, XhoI; got 'Foo'."),
        rejected("rna_letters", "bio_restriction_sites", {{"seq", "GAAUUC"}, {"enzyme", "EcoRI"}}, dna_message)),
    row_name<SolveCase>);

// The template strand is read as its reverse complement: TTAAGCCAT becomes ATGGCTTAA and then
// AUGGCUUAA, the same mRNA that the coding strand gives by T to U alone. With show, a stop is
// written as * and counted, and reading goes on: AUG UUU UGG UAA GGC is MFW*G, length 5. With
// truncate the protein ends before the first stop, MFW, length 3, and a stop at the start leaves
// it empty. ATGUC is both a mixture and 5 letters long; the mixture is reported.
INSTANTIATE_TEST_SUITE_P(
    Transforms, NucleicSolve,
    ::testing::Values(
        solved("revcomp_example", "bio_reverse_complement", {{"seq", "ATGCCGTA"}}, {{"revcomp", "\"TACGGCAT\""}}),
        solved("revcomp_palindrome", "bio_reverse_complement", {{"seq", "GAATTC"}}, {{"revcomp", "\"GAATTC\""}}),
        solved("revcomp_lower_case", "bio_reverse_complement", {{"seq", "aaccgt"}}, {{"revcomp", "\"ACGGTT\""}}),
        rejected("revcomp_rna", "bio_reverse_complement", {{"seq", "AUGC"}}, dna_message),
        solved("coding_strand", "bio_transcription", {{"seq", "ATGGCTTAA"}, {"strand", "coding"}},
               {{"mrna", "\"AUGGCUUAA\""}}),
        solved("template_strand", "bio_transcription", {{"seq", "TTAAGCCAT"}, {"strand", "template"}},
               {{"mrna", "\"AUGGCUUAA\""}}),
        refused("unlisted_strand_stopped_by_the_engine", "bio_transcription", {{"seq", "ATG"}, {"strand", "sense"}},
                "strand: one of coding, template; got 'sense'."),
        solved("translation_show_example", "bio_translation", {{"seq", "ATGGCCATTGTAATGGGCCGCTGA"}, {"stops", "show"}},
               {{"protein", "\"MAIVMGR*\""}, {"length", "8"}}),
        solved("translation_mrna_show", "bio_translation", {{"seq", "AUGUUUUGGUAAGGC"}, {"stops", "show"}},
               {{"protein", "\"MFW*G\""}, {"length", "5"}}),
        solved("translation_mrna_truncate", "bio_translation", {{"seq", "AUGUUUUGGUAAGGC"}, {"stops", "truncate"}},
               {{"protein", "\"MFW\""}, {"length", "3"}}),
        solved("translation_stop_at_the_end_show", "bio_translation", {{"seq", "ATGAGATGA"}, {"stops", "show"}},
               {{"protein", "\"MR*\""}, {"length", "3"}}),
        solved("translation_stop_at_the_end_truncate", "bio_translation", {{"seq", "ATGAGATGA"}, {"stops", "truncate"}},
               {{"protein", "\"MR\""}, {"length", "2"}}),
        solved("translation_first_codon_stop", "bio_translation", {{"seq", "TAAATG"}, {"stops", "truncate"}},
               {{"protein", "\"\""}, {"length", "0"}}),
        rejected("translation_partial_codon", "bio_translation", {{"seq", "ATGGC"}, {"stops", "show"}}, codon_message),
        refused("unlisted_stops_stopped_by_the_engine", "bio_translation", {{"seq", "ATG"}, {"stops", "hide"}},
                "stops: one of show, truncate; got 'hide'."),
        rejected("translation_mixture_before_length", "bio_translation", {{"seq", "ATGUC"}, {"stops", "show"}},
                 nuc_message)),
    row_name<SolveCase>);

// length_nt takes in the start and stop codons, and protein_length leaves the stop out: ATG AAA
// TTT GGG TAA is 15 letters and 15 / 3 - 1 = 4 residues. Both strands are scanned: TTACATCCCAT has
// no ATG itself, but its reverse complement ATGGGATGTAA holds ATGTAA from letter 6. An ATG inside
// an open frame begins no second one, and one that never meets a stop counts nothing, so ATG alone
// gives 0 for all three outputs.
INSTANTIATE_TEST_SUITE_P(
    LongestOrf, NucleicSolve,
    ::testing::Values(solved("example_frame_2", "bio_longest_orf", {{"seq", "CCATGAAATTTGGGTAACC"}},
                             {{"length_nt", "15"}, {"protein_length", "4"}, {"orf_count", "1"}}),
                      solved("on_the_reverse_complement", "bio_longest_orf", {{"seq", "TTACATCCCAT"}},
                             {{"length_nt", "6"}, {"protein_length", "1"}, {"orf_count", "1"}}),
                      solved("no_atg", "bio_longest_orf", {{"seq", "ACGTACGT"}},
                             {{"length_nt", "0"}, {"protein_length", "0"}, {"orf_count", "0"}}),
                      solved("nested_atg_starts_nothing", "bio_longest_orf", {{"seq", "ATGATGTAA"}},
                             {{"length_nt", "9"}, {"protein_length", "2"}, {"orf_count", "1"}}),
                      solved("second_stop_counts_nothing", "bio_longest_orf", {{"seq", "ATGTAATAA"}},
                             {{"length_nt", "6"}, {"protein_length", "1"}, {"orf_count", "1"}}),
                      solved("two_orfs_in_frame_0", "bio_longest_orf", {{"seq", "ATGAAATAGATGTGA"}},
                             {{"length_nt", "9"}, {"protein_length", "2"}, {"orf_count", "2"}}),
                      solved("shortest_orf", "bio_longest_orf", {{"seq", "ATGTAA"}},
                             {{"length_nt", "6"}, {"protein_length", "1"}, {"orf_count", "1"}}),
                      solved("start_codon_alone", "bio_longest_orf", {{"seq", "ATG"}},
                             {{"length_nt", "0"}, {"protein_length", "0"}, {"orf_count", "0"}}),
                      solved("two_letters", "bio_longest_orf", {{"seq", "AT"}},
                             {{"length_nt", "0"}, {"protein_length", "0"}, {"orf_count", "0"}}),
                      solved("lower_case", "bio_longest_orf", {{"seq", "atgtaa"}},
                             {{"length_nt", "6"}, {"protein_length", "1"}, {"orf_count", "1"}}),
                      rejected("rna_letters", "bio_longest_orf", {{"seq", "AUGUAA"}}, dna_message)),
    row_name<SolveCase>);

// The procedures' own checks, for values the engine's coercion would already have refused.
struct DirectCase {
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything; each builds
    // its inputs when the test runs, not when the table is made.
    ValueResult (*run)();
    Expected expected;
};

class NucleicDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(NucleicDirect, ChecksItsOwnInputs) {
    const auto& c = GetParam();
    expect_result(c.run(), c.expected);
}

// Messages come without the capability's name and final stop, which the engine adds. A k of 2.0 is
// refused though it is whole, while true counts as 1: ATATAT then has 6 windows, A and T three
// times each, and A comes first. The enzyme must match exactly here; the solve row with ecori
// passes because the engine matches the choice first. Rows with two bad inputs fix the order of
// the checks: the sequence, then for translation the whole codons, then the other input.
INSTANTIATE_TEST_SUITE_P(
    OwnMessages, NucleicDirect,
    ::testing::Values(
        DirectCase{"kmer_k_zero", [] { return bio::compute_bio_kmer_counts(S("ATATAT"), I(0)); },
                   Fails(ErrorKind::Value, kmer_message)},
        DirectCase{"kmer_k_negative", [] { return bio::compute_bio_kmer_counts(S("ATATAT"), I(-2)); },
                   Fails(ErrorKind::Value, kmer_message)},
        DirectCase{"kmer_k_float_refused", [] { return bio::compute_bio_kmer_counts(S("ATATAT"), F(2.0)); },
                   Fails(ErrorKind::Value, kmer_message)},
        DirectCase{"kmer_k_bool_is_an_integer", [] { return bio::compute_bio_kmer_counts(S("ATATAT"), B(true)); },
                   Repr("{'total': 6, 'distinct': 2, 'max_count': 3, 'most_frequent': 'A'}")},
        DirectCase{"kmer_bad_sequence_first", [] { return bio::compute_bio_kmer_counts(S(""), I(0)); },
                   Fails(ErrorKind::Value, "seq must be a sequence of letters")},
        DirectCase{"restriction_unknown_enzyme",
                   [] { return bio::compute_bio_restriction_sites(S("AAGAATTC"), S("Foo")); },
                   Fails(ErrorKind::Value, all_enzymes)},
        DirectCase{"restriction_enzyme_case_matters",
                   [] { return bio::compute_bio_restriction_sites(S("AAGAATTC"), S("ecori")); },
                   Fails(ErrorKind::Value, all_enzymes)},
        DirectCase{"restriction_enzyme_not_text",
                   [] { return bio::compute_bio_restriction_sites(S("AAGAATTC"), I(1)); },
                   Fails(ErrorKind::Value, all_enzymes)},
        DirectCase{"restriction_sequence_first",
                   [] { return bio::compute_bio_restriction_sites(S("GAAUUC"), S("Foo")); },
                   Fails(ErrorKind::Value, dna_message)},
        DirectCase{"transcription_sense", [] { return bio::compute_bio_transcription(S("ATG"), S("sense")); },
                   Fails(ErrorKind::Value, "strand must be coding or template")},
        DirectCase{"transcription_capital_coding", [] { return bio::compute_bio_transcription(S("ATG"), S("Coding")); },
                   Fails(ErrorKind::Value, "strand must be coding or template")},
        DirectCase{"transcription_sequence_first", [] { return bio::compute_bio_transcription(S("AUG"), S("sense")); },
                   Fails(ErrorKind::Value, dna_message)},
        DirectCase{"translation_unknown_stops", [] { return bio::compute_bio_translation(S("ATG"), S("hide")); },
                   Fails(ErrorKind::Value, "stops must be show or truncate")},
        DirectCase{"translation_length_before_stops",
                   [] { return bio::compute_bio_translation(S("ATGGC"), S("hide")); },
                   Fails(ErrorKind::Value, codon_message)},
        DirectCase{"translation_show_goes_past_stops",
                   [] { return bio::compute_bio_translation(S("TAGTGGTAA"), S("show")); },
                   Repr("{'protein': '*W*', 'length': 3}")},
        DirectCase{"orf_not_a_text", [] { return bio::compute_bio_longest_orf(I(3)); },
                   Fails(ErrorKind::Value, "seq must be a sequence of letters")}),
    row_name<DirectCase>);

// Random cases, computed once by Debian's /usr/bin/python3 with Biopython 1.80 (gc_fraction,
// Seq.reverse_complement, transcribe, translate with and without to_stop, Restriction search on a
// linear sequence) and, for the k-mer tally and the six-frame scan, by plain Python following the
// same steps; frozen here so that the tests need neither.
struct FrozenCase {
    const char* name;
    // Chooses the function in compute_by_key; arg is passed on only for the four capabilities with
    // a second input.
    const char* key;
    const char* seq;
    PyValue arg;  // the second input, None for one-input capabilities
    // The repr of the whole result dict, so the order of the keys and each digit of a float count.
    const char* expected;
};

// Calls the procedure without the engine's coercion, so arg must already have the type the
// procedure wants, such as I(5) for k.
ValueResult compute_by_key(const FrozenCase& c) {
    std::string key = c.key;
    if (key == "bio_gc_content") return bio::compute_bio_gc_content(S(c.seq));
    if (key == "bio_kmer_counts") return bio::compute_bio_kmer_counts(S(c.seq), c.arg);
    if (key == "bio_restriction_sites") return bio::compute_bio_restriction_sites(S(c.seq), c.arg);
    if (key == "bio_reverse_complement") return bio::compute_bio_reverse_complement(S(c.seq));
    if (key == "bio_transcription") return bio::compute_bio_transcription(S(c.seq), c.arg);
    if (key == "bio_translation") return bio::compute_bio_translation(S(c.seq), c.arg);
    if (key == "bio_longest_orf") return bio::compute_bio_longest_orf(S(c.seq));
    // An unknown key becomes an error, and as each row expects a value, the row then fails instead
    // of passing unnoticed.
    return tal::PyError{ErrorKind::Other, "no such key"};
}

class NucleicFrozen : public ::testing::TestWithParam<FrozenCase> {};

TEST_P(NucleicFrozen, AgreesWithTheReference) {
    const auto& c = GetParam();
    expect_result(compute_by_key(c), Repr(c.expected));
}

// Some rows can be checked by hand or against each other. In restriction_random_PstI the fragments
// 7 + 9 + 14 + 10 + 1 are the 41 letters of the text, and the last cut leaves one letter.
// transcription_random_1 is revcomp_random_1 with U for T, as it reads the template strand.
// translation_random_3 meets UGA as its ninth codon, so 8 residues remain. Values copied from the
// procedures' own output would no longer be an independent reference.
INSTANTIATE_TEST_SUITE_P(
    FromPython, NucleicFrozen,
    ::testing::Values(
        FrozenCase{"gc_random_0", "bio_gc_content", "GGTTAAGCGAAAAACGAGACATAGACAACTCAAATGGG", N(),
                   "{'gc_fraction': 0.42105263157894735, 'gc_count': 16}"},
        FrozenCase{"gc_random_1", "bio_gc_content", "CAAATAGATATCCTAGTTCTTGGTGTGAAATCTCAAGACCCGAAATTAATATCAC", N(),
                   "{'gc_fraction': 0.34545454545454546, 'gc_count': 19}"},
        FrozenCase{"gc_random_2", "bio_gc_content", "CATTAGTATAGTCAGAAGCCGTGCAAGT", N(),
                   "{'gc_fraction': 0.42857142857142855, 'gc_count': 12}"},
        FrozenCase{"gc_random_3", "bio_gc_content", "AGCGGGCAATTAACGGGCCAGTACATCATAGTGCTAACTCTATAGGCACCGAAACAGCT", N(),
                   "{'gc_fraction': 0.4915254237288136, 'gc_count': 29}"},
        FrozenCase{"kmer_random_0", "bio_kmer_counts", "GAAACGCCUAUCGCACA", I(5),
                   "{'total': 13, 'distinct': 13, 'max_count': 1, 'most_frequent': 'AAACG'}"},
        FrozenCase{"kmer_random_1", "bio_kmer_counts", "TATCACATCTCGACACGGTAGACCGCTGTTACGAAGTTCTAAAGAGC", I(4),
                   "{'total': 44, 'distinct': 44, 'max_count': 1, 'most_frequent': 'AAAG'}"},
        FrozenCase{"kmer_random_2", "bio_kmer_counts", "GUUUAUCCGAGCUACUCAAUCCACGUCCUAACACACGAUCUGUUUUCCUC", I(5),
                   "{'total': 46, 'distinct': 46, 'max_count': 1, 'most_frequent': 'AACAC'}"},
        FrozenCase{"kmer_random_3", "bio_kmer_counts", "AGATCATGTCTGTATTCCGCTATTCTAAT", I(2),
                   "{'total': 28, 'distinct': 14, 'max_count': 5, 'most_frequent': 'AT'}"},
        FrozenCase{"kmer_random_4", "bio_kmer_counts", "CAAAUGGGCGUAUUGCUA", I(3),
                   "{'total': 16, 'distinct': 16, 'max_count': 1, 'most_frequent': 'AAA'}"},
        FrozenCase{"kmer_random_5", "bio_kmer_counts", "GAGTGAAAGCGAGCAGAAGGGGGAGTTGGGGGGTCTAGGGGGACGGGGA", I(5),
                   "{'total': 45, 'distinct': 39, 'max_count': 4, 'most_frequent': 'GGGGG'}"},
        FrozenCase{"restriction_random_EcoRI", "bio_restriction_sites", "GATAGAATTCCAAATATTATGAATTCGATGTGA", S("EcoRI"),
                   "{'n_sites': 2, 'positions': [6, 22], 'fragments': [5, 16, 12]}"},
        FrozenCase{"restriction_random_PstI", "bio_restriction_sites", "CTCTGCAGGTCCTGCAGTTATTGCACTGCAGGGTGCTGCAG",
                   S("PstI"), "{'n_sites': 4, 'positions': [8, 17, 31, 41], 'fragments': [7, 9, 14, 10, 1]}"},
        FrozenCase{"restriction_random_NotI", "bio_restriction_sites", "AGTGTTGCGGCCGCCGCGGCGGCCGCCCGTCGCCGCGGCCGC",
                   S("NotI"), "{'n_sites': 3, 'positions': [9, 21, 37], 'fragments': [8, 12, 16, 6]}"},
        FrozenCase{"restriction_random_HaeIII", "bio_restriction_sites", "CCTTATAAAAAGGCCGGGCCGAACTAACGGCC",
                   S("HaeIII"), "{'n_sites': 3, 'positions': [14, 19, 31], 'fragments': [13, 5, 12, 2]}"},
        FrozenCase{"restriction_random_KpnI", "bio_restriction_sites", "CCGATGAGGTACCCTGGTACCCTCAAGGTACC", S("KpnI"),
                   "{'n_sites': 3, 'positions': [13, 21, 32], 'fragments': [12, 8, 11, 1]}"},
        FrozenCase{"restriction_random_EcoRV", "bio_restriction_sites", "GTCGTTCCGATATCTAGCACGATATCCAGTTGATATCGATATC",
                   S("EcoRV"), "{'n_sites': 4, 'positions': [12, 24, 35, 41], 'fragments': [11, 12, 11, 6, 3]}"},
        FrozenCase{"restriction_random_TaqI", "bio_restriction_sites", "GCTTTCTATCGATCGACTCGAGTGCTCGA", S("TaqI"),
                   "{'n_sites': 4, 'positions': [10, 14, 19, 27], 'fragments': [9, 4, 5, 8, 3]}"},
        FrozenCase{"restriction_random_PvuII", "bio_restriction_sites",
                   "GTTCTGCAGCTGCACTATCAGCTGACGTTCCCCAGCTGAGACAGCTG", S("PvuII"),
                   "{'n_sites': 4, 'positions': [10, 22, 36, 45], 'fragments': [9, 12, 14, 9, 3]}"},
        FrozenCase{"revcomp_random_0", "bio_reverse_complement", "CAACGCGGGTATAGTGGTCTCGTCGTAC", N(),
                   "{'revcomp': 'GTACGACGAGACCACTATACCCGCGTTG'}"},
        FrozenCase{"transcription_random_0", "bio_transcription", "CAACGCGGGTATAGTGGTCTCGTCGTAC", S("coding"),
                   "{'mrna': 'CAACGCGGGUAUAGUGGUCUCGUCGUAC'}"},
        FrozenCase{"revcomp_random_1", "bio_reverse_complement", "GACACACTTGTCACATTACTTAAGG", N(),
                   "{'revcomp': 'CCTTAAGTAATGTGACAAGTGTGTC'}"},
        FrozenCase{"transcription_random_1", "bio_transcription", "GACACACTTGTCACATTACTTAAGG", S("template"),
                   "{'mrna': 'CCUUAAGUAAUGUGACAAGUGUGUC'}"},
        FrozenCase{"revcomp_random_2", "bio_reverse_complement", "TGCGGCTAATGGAAAT", N(),
                   "{'revcomp': 'ATTTCCATTAGCCGCA'}"},
        FrozenCase{"transcription_random_2", "bio_transcription", "TGCGGCTAATGGAAAT", S("coding"),
                   "{'mrna': 'UGCGGCUAAUGGAAAU'}"},
        FrozenCase{"revcomp_random_3", "bio_reverse_complement", "CTTAGCTAACG", N(), "{'revcomp': 'CGTTAGCTAAG'}"},
        FrozenCase{"transcription_random_3", "bio_transcription", "CTTAGCTAACG", S("template"),
                   "{'mrna': 'CGUUAGCUAAG'}"},
        FrozenCase{"translation_random_0", "bio_translation", "GAGACTGCAAAAAAGGCTTGCTTC", S("show"),
                   "{'protein': 'ETAKKACF', 'length': 8}"},
        FrozenCase{"translation_random_1", "bio_translation", "AGAGGAGTGCGAATATATGTGATACCTCAGGGA", S("truncate"),
                   "{'protein': 'RGVRIYVIPQG', 'length': 11}"},
        FrozenCase{"translation_random_2", "bio_translation", "CTACCTCCATATGTGGGGTGAAATCATAGGGCAGCCGATCGGGAATTCTGA",
                   S("show"), "{'protein': 'LPPYVG*NHRAADREF*', 'length': 17}"},
        FrozenCase{"translation_random_3", "bio_translation", "UUUAAACGUCCCAGUGUCUUAUUAUGAAAAUUCUUAGAAAGACUCACGUCU",
                   S("truncate"), "{'protein': 'FKRPSVLL', 'length': 8}"},
        FrozenCase{"translation_random_4", "bio_translation",
                   "CAGCAAUUAUAGGAGGCCACGUACCUAGAGUCCAAUCCCGCUUCAGCGUCAUUCCUGGGA", S("show"),
                   "{'protein': 'QQL*EATYLESNPASASFLG', 'length': 20}"},
        FrozenCase{"translation_random_5", "bio_translation", "GGGAUCUCCAUCGUCGUUCGAACUGUGUUGUAUCCGAUCUGUGACCUA",
                   S("truncate"), "{'protein': 'GISIVVRTVLYPICDL', 'length': 16}"},
        FrozenCase{"orf_random_0", "bio_longest_orf", "ATGCTCATCATTGAATGCATGATTATAAATCTTAATGCTGA", N(),
                   "{'length_nt': 21, 'protein_length': 6, 'orf_count': 1}"},
        FrozenCase{"orf_random_1", "bio_longest_orf", "TCTGATGTTGTCATGCGGCATC", N(),
                   "{'length_nt': 0, 'protein_length': 0, 'orf_count': 0}"},
        FrozenCase{"orf_random_2", "bio_longest_orf", "TGACATCATTTATTATAATATAATGAAGCTAACATGAG", N(),
                   "{'length_nt': 30, 'protein_length': 9, 'orf_count': 2}"},
        FrozenCase{"orf_random_3", "bio_longest_orf", "ACATTAGGCATGCATGTGACATCCCCTAGCATTTACATTTA", N(),
                   "{'length_nt': 12, 'protein_length': 3, 'orf_count': 3}"},
        FrozenCase{"orf_random_4", "bio_longest_orf", "GTTCATTTATTAGCCATTAATAAATGTAGAGCTCTGCTGACGGATGTAGTGA", N(),
                   "{'length_nt': 15, 'protein_length': 4, 'orf_count': 3}"},
        FrozenCase{"orf_random_5", "bio_longest_orf", "ATGTGATGATAGTAATAGTCTGATGATAG", N(),
                   "{'length_nt': 18, 'protein_length': 5, 'orf_count': 2}"}),
    row_name<FrozenCase>);

// The result is a list of lengths in frame order, not sorted by size: 6 from letters 1 to 6 in
// frame 0, then 9 from letters 8 to 16 in frame 1. The text has 16 letters, so the ATG at letter
// 13 has a single letter after it and cannot close.
TEST(ScanOrfs, FramesInOrderAndOpenFramesDropped) {
    // Frame 0 closes an ORF of 6, then opens again at the last ATG and never meets a stop, which
    // counts nothing; frame 1 holds one of 9; frame 2 has no ATG.
    expect_result(bio::scan_orfs(S("ATGTAAAATGAAATGA")), Repr("[6, 9]"));
    expect_result(bio::STOP_CODONS(), Repr("('TAA', 'TAG', 'TGA')"));
}

}  // namespace

namespace {

// The k-mer counts as a tally of the windows' own texts: the dict of the plain definition, its
// order of first occurrence, its max, and the alphabetically first of the tied windows.
std::string kmer_counts_by_slices(const std::string& text, size_t k) {
    // Needs 1 <= k <= text.size(): the total, text.size() - k + 1, is unsigned and only makes
    // sense in that range, which the caller keeps to. order holds each distinct window once, so
    // its size is the distinct count.
    std::vector<std::string> order;
    std::map<std::string, int64_t> counts;
    for (size_t i = 0; i + k <= text.size(); ++i) {
        const std::string window = text.substr(i, k);
        // operator[] puts a new window in at 0, and the old value is tested before the increment
        // counts, so a window is listed only at its first sight.
        if (counts[window]++ == 0) order.push_back(window);
    }
    int64_t best = 0;
    for (const std::string& w : order) best = std::max(best, counts[w]);
    // Stays empty until a window reaches best; no window is empty, as k is at least 1, so empty
    // can mean none yet. For ATATAT with k = 3, ATA and TAT both count 2, and ATA stays since TAT
    // is not smaller.
    std::string first;
    for (const std::string& w : order)
        if (counts[w] == best && (first.empty() || w < first)) first = w;
    // Written exactly as the dict's repr, keys in the same order, since the comparison is between
    // texts.
    return "{'total': " + std::to_string(text.size() - k + 1) + ", 'distinct': " + std::to_string(order.size()) +
           ", 'max_count': " + std::to_string(best) + ", 'most_frequent': '" + first + "'}";
}

}  // namespace

TEST(KmerCounts, AgreeWithATallyOfSlicesAtEveryWidth) {
    std::mt19937_64 random(7);
    std::vector<std::string> texts = {"A", "ATATAT", "AAAAAAAA", "ACGTACGTTGCA", "GGGCCCGGGCCCAAAT"};
    for (size_t length : {17, 64, 200}) {
        std::string t(length, 'A');
        for (char& c : t) c = "AC"[random() % 2];  // two letters: ties at every width
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const size_t n = t.size();
        // The widths cover both ends and the middle. For the text A, n / 2 and n - 1 are 0 and the
        // widths 2 and 3 are too large, so only k = 1 runs; n - 1 cannot wrap, as no text is
        // empty.
        for (size_t k : {size_t{1}, size_t{2}, size_t{3}, n / 2, n - 1, n}) {
            if (k < 1 || k > n) continue;
            expect_result(bio::compute_bio_kmer_counts(S(t.c_str()), I(static_cast<int64_t>(k))),
                          Repr(kmer_counts_by_slices(t, k)));
        }
    }
}

TEST(KmerCounts, AWorkLimitTooSmallStopsItAsTheAdditionsWould) {
    // A reference, not a copy: assigning to limit changes the budget that the compute function
    // itself draws on.
    auto& limit = tal::py::work_limit();
    const tal::py::WorkLimit saved = limit;
    // ATATAT, k = 2: 5 windows, 2 distinct (1 comparison), 1 tied (none), the two sums of the total.
    limit = tal::py::WorkLimit{};
    ASSERT_TRUE(bio::compute_bio_kmer_counts(S("ATATAT"), I(2)).has_value());
    // What a full run costs, read from the counter after a run with a fresh limit, so the test
    // needs no fixed number that would go stale with the cost.
    const uint64_t needed = limit.counter;
    // Exactly enough must pass, and one unit less must already fail. The values are unsigned, so
    // needed has to be at least 3 for needed - 3 not to wrap.
    for (uint64_t room : {needed, needed - 1, needed - 3, uint64_t{0}}) {
        // A fresh object clears the counter and the hit flag of the round before; otherwise the
        // costs would add up across rounds.
        limit = tal::py::WorkLimit{};
        limit.limit = room;
        auto r = bio::compute_bio_kmer_counts(S("ATATAT"), I(2));
        EXPECT_EQ(r.has_value(), room == needed) << room;
        EXPECT_EQ(limit.hit, room != needed) << room;
        if (!r.has_value()) {
            EXPECT_EQ(r.error().message, "work limit");
        }
    }
    // The limit outlives this test, and the last round left it with no room at all.
    limit = saved;
}

// A tally of n windows of n/2 letters holds positions, not copies: 100,000 letters at k = 50,000
// would copy 2.5 GB. Measured in a child process, whose growth of the resident set is its own.
TEST(KmerCounts, HalfTheTextAsTheWidthTakesLittleMemory) {
    std::string t(100000, 'A');
    std::mt19937_64 random(11);
    // With random letters, windows of 50000 are as good as surely all different, so the tally gets
    // about as many entries as it can.
    for (char& c : t) c = "ACGT"[random() % 4];
    int pipe_ends[2];
    // The pipe has to exist before the fork so that parent and child share it; the child's figure
    // comes back through it.
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Returns a field of /proc/self/status in kB, or -1 if no line has it. rfind with position
        // 0 matches only at the start of the line; stol skips the blanks after the name and stops
        // at the unit.
        auto status_kb = [](const char* field) {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
            return -1L;
        };
        // Taken just before the call, so that the text and the test program's own pages are not
        // charged to the tally.
        const long before = status_kb("VmRSS:");
        auto r = bio::compute_bio_kmer_counts(S(t.c_str()), I(50000));
        // VmHWM is the highest resident size reached, so memory freed before the call returned
        // counts too; the current size would miss it.
        const long peak = status_kb("VmHWM:");
        // -1 stands for a failed computation, which the parent's ASSERT_GE turns into a failure
        // instead of taking it for a small growth.
        const long grown = r.has_value() ? peak - before : -1;
        [[maybe_unused]] ssize_t written = write(pipe_ends[1], &grown, sizeof grown);
        // Leaves at once, without returning into googletest, where the child would go on with the
        // remaining tests, and without flushing output buffers copied from the parent.
        _exit(0);
    }
    // The parent's own write end has to be closed: if the child dies without writing, read then
    // returns 0 and the assertion fails, whereas an open end would leave the parent waiting for
    // good.
    close(pipe_ends[1]);
    long grown = -2;
    ASSERT_EQ(read(pipe_ends[0], &grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GE(grown, 0);
    // The bound is 100 MB, given in kB. There are 100000 - 50000 + 1 = 50001 windows, so one
    // position for each takes a small part of it, while copies of the windows would go far beyond
    // it.
    EXPECT_LT(grown, 100 * 1024) << "kB";
}
