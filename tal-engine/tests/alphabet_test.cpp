// The letters a text input is written in come from its declared alphabet alone: a word is a value's
// possible letters only where every character belongs to that alphabet, and the words of the
// input's meaning ("internal", "protein") never decide it.
#include "tal/engine/alphabet.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tal/engine/value_text.hpp"

namespace {

using tal::Alphabet;

TEST(Alphabet, IsNamedOnlyAsDeclared) {
    EXPECT_EQ(tal::alphabet_named("letters"), Alphabet::Letters);
    EXPECT_EQ(tal::alphabet_named("protein"), Alphabet::Protein);
    EXPECT_EQ(tal::alphabet_named("DNA"), Alphabet::Dna);
    EXPECT_EQ(tal::alphabet_named("RNA"), Alphabet::Rna);
    EXPECT_EQ(tal::alphabet_named("nucleic acid"), Alphabet::Nucleic);
    for (const char* other : {"", "dna", "Protein", "protein sequence", "nucleic", "any letters", " DNA"})
        EXPECT_EQ(tal::alphabet_named(other), std::nullopt) << other;
}

struct InputCase {
    const char* name;
    const char* type;
    const char* meaning;
    const char* declared;
    Alphabet alphabet;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputAlphabets : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputAlphabets, ComeFromTheDeclarationNeverFromTheMeaning) {
    const InputCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = "seq";
    input.type = c.type;
    input.meaning = c.meaning;
    input.alphabet = c.declared;
    EXPECT_EQ(tal::input_alphabet(input), c.alphabet);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputAlphabets,
    ::testing::Values(InputCase{"rna_inside_a_word", "text", "internal node label", "", Alphabet::None},
                      InputCase{"protein_named_undeclared", "text", "protein sequence", "", Alphabet::None},
                      InputCase{"declared_against_the_meaning", "text", "RNA sequence", "DNA", Alphabet::Dna},
                      InputCase{"name_with_an_alphabet", "text", "name of the individual", "letters",
                                Alphabet::Letters},
                      InputCase{"nucleic_acid", "text", "sequence", "nucleic acid", Alphabet::Nucleic},
                      InputCase{"rna", "text", "sequence", "RNA", Alphabet::Rna},
                      InputCase{"protein", "text", "sequence", "protein", Alphabet::Protein},
                      InputCase{"unknown_name", "text", "DNA sequence", "dna", Alphabet::None},
                      InputCase{"not_a_text_input", "vector", "protein masses", "protein", Alphabet::None},
                      InputCase{"a_choice", "choice", "DNA or RNA", "nucleic acid", Alphabet::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Each word against each alphabet: "-" where it holds no word, else which of letters, protein,
// DNA, RNA and nucleic acid hold it, in that order ("LPDRN" is all five).
struct WordCase {
    const char* word;
    const char* held;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.word; }

class AlphabetWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(AlphabetWords, HoldAWordOnlyOfTheirLetters) {
    const WordCase& c = GetParam();
    std::string held;
    const std::pair<Alphabet, char> alphabets[] = {{Alphabet::Letters, 'L'},
                                                   {Alphabet::Protein, 'P'},
                                                   {Alphabet::Dna, 'D'},
                                                   {Alphabet::Rna, 'R'},
                                                   {Alphabet::Nucleic, 'N'}};
    for (const auto& [alphabet, mark] : alphabets)
        if (tal::in_alphabet(c.word, alphabet)) held += mark;
    EXPECT_FALSE(tal::in_alphabet(c.word, Alphabet::None)) << c.word;
    EXPECT_EQ(held.empty() ? "-" : held, c.held) << c.word;
}

INSTANTIATE_TEST_SUITE_P(Table, AlphabetWords,
                         ::testing::Values(WordCase{"ta", "LPDN"}, WordCase{"TA", "LPDN"}, WordCase{"ty", "LP"},
                                           WordCase{"gattaca", "LPDN"}, WordCase{"ug", "LRN"}, WordCase{"acgu", "LRN"},
                                           WordCase{"acgtu", "LN"}, WordCase{"mate", "LP"}, WordCase{"box", "L"},
                                           WordCase{"internal", "LP"}, WordCase{"MKTAYIAKQR", "LP"},
                                           WordCase{"\u00e9t\u00e9", "L"}, WordCase{"a1", "-"}, WordCase{"a-b", "-"},
                                           WordCase{"", "-"}, WordCase{"\u0391", "L"}));

// What a value of the input would read a word as, by the declared alphabet: the same meaning gives
// another reading when the declaration differs.
TEST(Alphabet, SaysWhatAWordWouldBeReadAs) {
    tal::ProcedureInput input;
    input.symbol = "seq";
    input.type = "text";
    input.meaning = "internal sequence";
    EXPECT_EQ(tal::word_held_as(input, "ta", {}), std::nullopt);
    input.alphabet = "protein";
    EXPECT_EQ(tal::word_held_as(input, "ty", {}), "letters of a protein");
    input.alphabet = "DNA";
    EXPECT_EQ(tal::word_held_as(input, "ty", {}), std::nullopt);
    EXPECT_EQ(tal::word_held_as(input, "ta", {}), "letters of a nucleic acid");
    input.alphabet = "RNA";
    EXPECT_EQ(tal::word_held_as(input, "ta", {}), std::nullopt);
    input.alphabet = "letters";
    EXPECT_EQ(tal::word_held_as(input, "mate", {}), "letters");
    // A name written for another input is read as that name first.
    EXPECT_EQ(tal::word_held_as(input, "ty", {"((Hs,Ty),Mm)"}), "the name 'Ty' written for another input");
}

}  // namespace
