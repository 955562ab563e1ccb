// The sequence validator: upper-casing, the length limit before the alphabet, the alphabet of
// each kind, and messages that start with the input's name.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bio_test_util.hpp"
#include "procedures/sequence_check.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/re_values.hpp"
#include "tal/py/repr.hpp"
#include "tal/text.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// One row of the table: seq and kind go to the check as they stand, and expected holds either the
// repr of the returned text or the error kind with its message. Googletest names each test through
// row_name, so names must be unique within a suite and hold only letters, digits and underscores.
struct CheckCase {
    const char* name;
    PyValue seq;
    // Matched with its case: DNA, RNA, NUC and PROTEIN have alphabets of their own, while dna in
    // the rows below falls to the plain letters rule, where hello passes.
    const char* kind;
    Expected expected;
};

class CheckSequence : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckSequence, AcceptsOrNamesTheRule) {
    const auto& c = GetParam();
    expect_result(bio::check_sequence(c.seq, S("seq"), S(c.kind)), c.expected);
}

// Lengths at the border: 100000 letters pass and 100001 fail. The third text breaks two rules at
// once, one character too many and a digit at the end, so its row can tell which check comes
// first.
const std::string letters_100000(100000, 'A');
const std::string letters_100001(100001, 'A');
const std::string bad_letters_100001 = std::string(100000, 'A') + "1";

Expected dna_phrase() { return Fails(ErrorKind::Value, "seq must be a DNA sequence of A, C, G and T only"); }
Expected rna_phrase() { return Fails(ErrorKind::Value, "seq must be an RNA sequence of A, C, G and U only"); }
// A text passes as NUC when one alphabet covers all of it. ACGA fits both, ACGU only the second,
// and ACGTU neither, since it holds T and U together; ACGN gets the same message for its foreign
// letter.
Expected nuc_phrase() {
    return Fails(ErrorKind::Value, "seq must be a DNA (A, C, G, T) or RNA (A, C, G, U) sequence, not a mixture");
}
Expected protein_phrase() {
    return Fails(ErrorKind::Value, "seq must be a protein sequence of the 20 standard one-letter amino-acid codes");
}
Expected letters_phrase() { return Fails(ErrorKind::Value, "seq must be letters only"); }
// For a value that is no text at all, or an empty one; letters_phrase is for a text with
// characters outside A to Z.
Expected not_letters() { return Fails(ErrorKind::Value, "seq must be a sequence of letters"); }
Expected too_long() { return Fails(ErrorKind::Value, "seq: at most 100000 letters"); }

// The check itself trims nothing: a leading blank or a final line break breaks the alphabet rule.
// The capital E acute, given as two UTF-8 bytes, is a letter but lies outside A to Z, so ANY turns
// it down too.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckSequence,
    ::testing::Values(
        CheckCase{"dna_lower_case_upper_cased", S("acgt"), "DNA", Repr("'ACGT'")},
        CheckCase{"dna_mixed_case", S("AcGt"), "DNA", Repr("'ACGT'")},
        CheckCase{"empty_text", S(""), "DNA", not_letters()}, CheckCase{"number", I(5), "DNA", not_letters()},
        CheckCase{"list", L({S("A")}), "ANY", not_letters()}, CheckCase{"none", N(), "ANY", not_letters()},
        CheckCase{"leading_blank_kept", S(" ACGT"), "DNA", dna_phrase()},
        CheckCase{"trailing_line_break_kept", S("ACGT\n"), "DNA", dna_phrase()},
        CheckCase{"dna_rejects_u", S("ACGU"), "DNA", dna_phrase()},
        CheckCase{"rna_accepts", S("acgu"), "RNA", Repr("'ACGU'")},
        CheckCase{"rna_rejects_t", S("ACGT"), "RNA", rna_phrase()},
        CheckCase{"nuc_dna", S("ACGT"), "NUC", Repr("'ACGT'")},
        CheckCase{"nuc_rna_needs_second_alternative", S("ACGU"), "NUC", Repr("'ACGU'")},
        CheckCase{"nuc_neither_t_nor_u", S("ACGA"), "NUC", Repr("'ACGA'")},
        CheckCase{"nuc_mixture", S("ACGTU"), "NUC", nuc_phrase()},
        CheckCase{"nuc_other_letter", S("ACGN"), "NUC", nuc_phrase()},
        CheckCase{"protein_lower_case", S("mkvl"), "PROTEIN", Repr("'MKVL'")},
        CheckCase{"protein_all_twenty", S("ACDEFGHIKLMNPQRSTVWY"), "PROTEIN", Repr("'ACDEFGHIKLMNPQRSTVWY'")},
        CheckCase{"protein_b", S("MKB"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_j", S("MKJ"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_o", S("MKO"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_u", S("MKU"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_x", S("MKX"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_z", S("MKZ"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_stop", S("MK*"), "PROTEIN", protein_phrase()},
        CheckCase{"protein_hyphen", S("MK-V"), "PROTEIN", protein_phrase()},
        CheckCase{"any_letters", S("hello"), "ANY", Repr("'HELLO'")},
        CheckCase{"any_hyphen", S("AC-GT"), "ANY", letters_phrase()},
        CheckCase{"any_digit", S("ACGT1"), "ANY", letters_phrase()},
        CheckCase{"any_letter_outside_a_to_z", S("ACG\xc3\x89"), "ANY", letters_phrase()},
        CheckCase{"lower_case_kind_is_not_dna", S("hello"), "dna", Repr("'HELLO'")},
        CheckCase{"lower_case_kind_takes_letters_rule", S("AC-GT"), "dna", letters_phrase()},
        CheckCase{"at_the_limit", S(letters_100000.c_str()), "DNA", Repr("'" + letters_100000 + "'")},
        CheckCase{"over_the_limit", S(letters_100001.c_str()), "DNA", too_long()},
        CheckCase{"length_before_letters", S(bad_letters_100001.c_str()), "DNA", too_long()}),
    row_name<CheckCase>);

// Upper-casing is Unicode's: the length limit counts the upper-cased characters.
TEST(CheckSequenceLength, CountsCharactersAfterUpperCasing) {
    // 99999 letters and one sharp s are 100000 characters, within the limit, but upper-casing
    // yields 100001. Kind ANY would accept the two S, so only the length can reject this text.
    std::string text(99999, 'A');
    text += "\xc3\x9f";  // sharp s becomes SS
    expect_result(bio::check_sequence(S(text.c_str()), S("seq"), S("ANY")),
                  Fails(ErrorKind::Value, "seq: at most 100000 letters"));
}

TEST(CheckSequenceName, MessagesUseTheNamesTextForm) {
    expect_result(bio::check_sequence(S("AXG"), "seq2", "DNA"),
                  Fails(ErrorKind::Value, "seq2 must be a DNA sequence of A, C, G and T only"));
    // The name may be another value than text: the integer 7 is written as 7 at the head of the
    // message.
    expect_result(bio::check_sequence(S(""), I(7), S("DNA")),
                  Fails(ErrorKind::Value, "7 must be a sequence of letters"));
}

TEST(CheckSequenceValue, CallersTextIsUnchanged) {
    PyValue seq = S("acgt");
    ASSERT_TRUE(bio::check_sequence(seq, "seq", "DNA").has_value());
    EXPECT_EQ(repr_of(seq), "'acgt'");
}

TEST(AminoAcids, TwentyCodesSharedWithinAThread) {
    PyValue first = bio::AMINO_ACIDS().value();
    PyValue second = bio::AMINO_ACIDS().value();
    EXPECT_EQ(repr_of(first), "'ACDEFGHIKLMNPQRSTVWY'");
    // Equal heap pointers mean that both calls handed out one shared object, not two equal texts.
    EXPECT_EQ(first.heap(), second.heap());
    std::thread other([] {
        // Another thread builds its own copy and validates alike.
        PyValue own = bio::AMINO_ACIDS().value();
        EXPECT_EQ(repr_of(own), "'ACDEFGHIKLMNPQRSTVWY'");
        EXPECT_TRUE(bio::check_sequence(S("mkv"), "seq", "PROTEIN").has_value());
    });
    // Joining before the test ends keeps the thread's failures within this test, and a std::thread
    // destroyed while still joinable would end the process.
    other.join();
}

}  // namespace

namespace {

// The rule as a regular expression of the runtime, which the check reads in one pass over the
// bytes where it can: the text is accepted exactly when fullmatch finds it.
bool regex_accepts(const std::string& upper, const char* kind) {
    const std::string kind_text = kind;
    // The alternation matters for NUC: [ACGTU]+ would let ACGTU through, while fullmatch on the
    // two branches needs one of them to cover the whole text. A kind not named here takes [A-Z]+.
    const std::string pattern = kind_text == "DNA"       ? "[ACGT]+"
                                : kind_text == "RNA"     ? "[ACGU]+"
                                : kind_text == "NUC"     ? "[ACGT]+|[ACGU]+"
                                : kind_text == "PROTEIN" ? "[ACDEFGHIKLMNPQRSTVWY]+"
                                                         : "[A-Z]+";
    const PyValue subject[] = {S(upper.c_str())};
    auto match = tal::py::re_module_call("fullmatch", S(pattern.c_str()), subject);
    // fullmatch gives None when the text does not match, which the default PyValue stands for
    // here; a failed call counts as not accepted.
    return match.has_value() && !tal::py::is_same(*match, PyValue());
}

}  // namespace

TEST(CheckSequenceOnePass, AcceptsExactlyWhatTheRegularExpressionDoes) {
    std::mt19937_64 random(3);
    // Letters of every rule, their lower case, and characters whose upper case is ASCII (long s,
    // dotless i, kelvin sign) or is not (e acute), a blank and a digit.
    const std::vector<std::string> pieces = {"A", "C", "G", "T", "U",      "a",      "u",      "X",      "Z", "M",
                                             "W", "B", "@", "[", "\u017f", "\u0131", "\u212a", "\u00e9", " ", "1"};
    for (int round = 0; round < 3000; ++round) {
        std::string seq;
        // Lengths run from 1 to 12, so neither the empty text nor the length limit comes into play
        // and the alphabets alone decide.
        const size_t length = 1 + random() % 12;
        for (size_t i = 0; i < length; ++i)
            seq += random() % 4 == 0 ? pieces[random() % pieces.size()] : pieces[random() % 5];
        for (const char* kind : {"DNA", "RNA", "NUC", "PROTEIN", "ANY"}) {
            auto checked = bio::check_sequence(S(seq.c_str()), "seq", kind);
            const std::string upper = tal::text::to_upper(seq);
            EXPECT_EQ(checked.has_value(), regex_accepts(upper, kind)) << kind << " " << seq;
            if (checked.has_value()) {
                EXPECT_EQ(tal::py::repr_value(*checked), tal::py::repr_value(S(upper.c_str())));
            }
        }
    }
}
