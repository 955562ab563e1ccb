// Which letters each text input of the model takes: every text input is a row of this table, its
// alphabet is the one the model's description declares, and a word is read as the value's possible
// letters by that alphabet alone. A row whose meaning or alphabet moves, or an input without a row,
// fails here, so a new meaning ("internal", "name of the RNA") cannot change what a value holds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "pack_document.hpp"
#include "tal/engine/alphabet.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace {

using A = tal::Alphabet;

// One expected text input. Key and symbol identify it together, since a symbol such as seq1 occurs
// under many procedures; meaning and alphabet are what the test holds the model to. The table has
// static storage, so pointers to its rows stay valid for the whole run.
struct TextInput {
    // The test puts the prefix back before the lookup, so gc_content here is matched with
    // bio_gc_content; a key written with its prefix would match nothing.
    const char* key;  // without the model's "bio_"
    const char* symbol;
    // Compared character for character with the model's text, so rewording an input in the pack
    // needs the same edit here.
    const char* meaning;
    // A::None marks a text that is not read as letters, such as an individual's name or a Newick
    // tree; held_as then gives no reading for any of the words.
    A alphabet;
};

// Every text input of the model, in pack order.
constexpr TextInput text_inputs[] = {
    {"gc_content", "seq", "DNA or RNA sequence", A::Nucleic},
    {"kmer_counts", "seq", "DNA or RNA sequence", A::Nucleic},
    {"restriction_sites", "seq", "linear DNA sequence 5'->3'", A::Dna},
    {"reverse_complement", "seq", "DNA sequence 5'->3' (A, C, G, T)", A::Dna},
    {"transcription", "seq", "DNA strand 5'->3' (A, C, G, T)", A::Dna},
    {"translation", "seq", "DNA or mRNA sequence 5'->3', length a multiple of 3", A::Nucleic},
    {"longest_orf", "seq", "DNA sequence 5'->3'", A::Dna},
    {"nucleic_acid_mass", "seq", "DNA or RNA sequence", A::Nucleic},
    {"protein_mass", "seq", "protein sequence (20 standard one-letter codes)", A::Protein},
    {"protein_extinction", "seq", "protein sequence", A::Protein},
    {"tm_wallace", "seq", "DNA primer sequence", A::Dna},
    {"tm_nearest_neighbor", "seq", "DNA sequence 5'->3'", A::Dna},
    {"protein_net_charge", "seq", "protein sequence", A::Protein},
    {"isoelectric_point", "seq", "protein sequence", A::Protein},
    {"amino_acid_composition", "seq", "protein sequence", A::Protein},
    {"aromaticity", "seq", "protein sequence", A::Protein},
    {"gravy", "seq", "protein sequence", A::Protein},
    {"instability_index", "seq", "protein sequence (at least 2 residues)", A::Protein},
    {"secondary_structure_fraction", "seq", "protein sequence", A::Protein},
    {"hamming_distance", "seq1", "first aligned sequence", A::Letters},
    {"hamming_distance", "seq2", "second aligned sequence (same length)", A::Letters},
    {"edit_distance", "seq1", "first sequence", A::Letters},
    {"edit_distance", "seq2", "second sequence", A::Letters},
    {"global_alignment_score", "seq1", "first sequence", A::Letters},
    {"global_alignment_score", "seq2", "second sequence", A::Letters},
    {"local_alignment_score", "seq1", "first sequence", A::Letters},
    {"local_alignment_score", "seq2", "second sequence", A::Letters},
    {"semiglobal_alignment_score", "seq1", "first sequence", A::Letters},
    {"semiglobal_alignment_score", "seq2", "second sequence", A::Letters},
    {"global_alignment_affine", "seq1", "first sequence", A::Letters},
    {"global_alignment_affine", "seq2", "second sequence", A::Letters},
    {"local_alignment_affine", "seq1", "first sequence", A::Letters},
    {"local_alignment_affine", "seq2", "second sequence", A::Letters},
    {"protein_global_blosum62", "seq1", "first protein sequence", A::Protein},
    {"protein_global_blosum62", "seq2", "second protein sequence", A::Protein},
    {"protein_local_blosum62", "seq1", "first protein sequence", A::Protein},
    {"protein_local_blosum62", "seq2", "second protein sequence", A::Protein},
    {"watterson_theta", "seqs", "aligned DNA sequences separated by spaces", A::Dna},
    {"nucleotide_diversity", "seqs", "aligned DNA sequences separated by spaces", A::Dna},
    {"tajima_d", "seqs", "aligned DNA sequences separated by spaces (at least 4)", A::Dna},
    {"pedigree_inbreeding", "individual", "name of the individual", A::None},
    {"cross_phenotype_ratio", "parent1", "genotype of the first parent, one letter pair per locus (e.g. AaBb)",
     A::Letters},
    {"cross_phenotype_ratio", "parent2", "genotype of the second parent, the same loci in the same order", A::Letters},
    {"cross_genotype_probability", "parent1", "genotype of the first parent, one letter pair per locus (e.g. AaBb)",
     A::Letters},
    {"cross_genotype_probability", "parent2", "genotype of the second parent, the same loci in the same order",
     A::Letters},
    {"cross_genotype_probability", "offspring", "offspring genotype asked about, the same loci in the same order",
     A::Letters},
    {"robinson_foulds", "tree1", "first tree in Newick format", A::None},
    {"robinson_foulds", "tree2", "second tree in Newick format, on the same taxa", A::None},
    {"faith_pd", "tree", "rooted tree in Newick format with branch lengths", A::None},
    {"faith_pd", "taxa", "observed taxa (leaf names separated by spaces)", A::None},
    {"fitch_parsimony", "tree", "rooted bifurcating tree in Newick format", A::None},
    {"fitch_parsimony", "states", "aligned sequence of each leaf, written name:SEQUENCE separated by spaces", A::None},
    {"jukes_cantor_distance", "seq1", "first aligned DNA sequence", A::Dna},
    {"jukes_cantor_distance", "seq2", "second aligned DNA sequence", A::Dna},
    {"kimura_distance", "seq1", "first aligned DNA sequence", A::Dna},
    {"kimura_distance", "seq2", "second aligned DNA sequence", A::Dna},
};

// Loads the bundled pack on the first call and gives later calls the same object, so the parsing
// is done once however often the test asks for the model.
const tal::Model& model() {
    static const tal::Model loaded = [] {
        auto text = bio::bundled_pack_text();
        EXPECT_TRUE(text.has_value());
        auto pack = tal::load_pack(*text);
        // The error is read only when the check fails, because GoogleTest evaluates the streamed
        // part in the failing branch alone.
        EXPECT_TRUE(pack.has_value()) << pack.error().message;
        // Returned by value because pack ends with the lambda; the static then owns the model that
        // callers refer to.
        return *pack;
    }();
    return loaded;
}

// What a value of each alphabet reads a few words as: "ta" holds DNA's and a protein's letters,
// "ty" a protein's only, "ug" RNA's, "box" any letters only.
std::optional<std::string> held_as(A alphabet, std::string_view word) {
    // Dna, Rna and Nucleic share one phrase, so the phrase cannot tell them apart; which words
    // they hold does that. A::None has no entry, so at() would throw for it if this map were read
    // before the membership test below.
    const std::map<A, std::string> reading = {{A::Letters, "letters"},
                                              {A::Protein, "letters of a protein"},
                                              {A::Dna, "letters of a nucleic acid"},
                                              {A::Rna, "letters of a nucleic acid"},
                                              {A::Nucleic, "letters of a nucleic acid"}};
    // T is no RNA letter and U no DNA letter, Y is an amino acid code but no base, and B, O and X
    // are outside the twenty standard residues. Together the four words give each alphabet its own
    // pattern: Letters holds all four, Protein ta and ty, Nucleic ta and ug, Dna only ta, Rna only
    // ug, None nothing.
    const std::map<std::string_view, std::set<A>> holders = {{"ta", {A::Letters, A::Protein, A::Dna, A::Nucleic}},
                                                             {"ty", {A::Letters, A::Protein}},
                                                             {"ug", {A::Letters, A::Rna, A::Nucleic}},
                                                             {"box", {A::Letters}}};
    // Has to come before the phrase lookup: None is in no set, so it leaves here. A word outside
    // the four makes at() throw, so a word added to the test's loop needs an entry in holders too.
    if (!holders.at(word).contains(alphabet)) return std::nullopt;
    return reading.at(alphabet);
}

// Compares table and model in both directions: the walk over the model finds inputs without a row,
// and the final count finds rows that no input matched. The checks record a failure and go on, so
// one run reports several differences instead of stopping at the first.
TEST(InputAlphabets, EveryTextInputTakesTheLettersItsDescriptionDeclares) {
    std::map<std::pair<std::string, std::string>, const TextInput*> rows;
    // emplace leaves an existing entry alone and returns false in second, which is how a repeated
    // row is noticed. The repeated row is then missing from the map, so the count at the end falls
    // short as well.
    for (const TextInput& row : text_inputs)
        EXPECT_TRUE(rows.emplace(std::pair{std::string("bio_") + row.key, std::string(row.symbol)}, &row).second)
            << row.key << " " << row.symbol << " has two rows";
    size_t seen = 0;
    for (const tal::Procedure& procedure : model().procedures)
        for (const tal::ProcedureInput& input : procedure.inputs) {
            const std::string where = procedure.key + " " + input.symbol;
            // Inputs of other types need no row. They leave before the lookup, otherwise each
            // would be reported as missing from the table.
            if (input.type != "text") {
                EXPECT_EQ(input.alphabet, "") << where << " is no text input and declares an alphabet";
                continue;
            }
            const auto row = rows.find({procedure.key, input.symbol});
            if (row == rows.end()) {
                ADD_FAILURE() << where << " (" << input.meaning << ") has no row";
                // There is no row to compare with, and row->second must not be read at end().
                continue;
            }
            // Counted before the comparisons, so a row whose meaning has moved still counts as
            // found and does not also upset the total.
            ++seen;
            const TextInput& c = *row->second;
            EXPECT_EQ(input.meaning, c.meaning) << where;
            // A declaration names one of the alphabets, or there is none.
            EXPECT_TRUE(input.alphabet.empty() || tal::alphabet_named(input.alphabet))
                << where << ": " << input.alphabet;
            // The check above only asks that a declared name is known; a declaration changed from
            // one valid name to another passes there and fails here.
            EXPECT_EQ(tal::input_alphabet(input), c.alphabet) << where;
            // Tests the reading itself and not just the label. For a Dna row, ta must give
            // "letters of a nucleic acid" while ty, ug and box give nullopt; for a None row all
            // four give nullopt.
            for (std::string_view word : {"ta", "ty", "ug", "box"})
                EXPECT_EQ(tal::word_held_as(input, word, {}), held_as(c.alphabet, word)) << where << ": " << word;
        }
    // If an input leaves the pack and its row stays, seen ends one below the table's size.
    EXPECT_EQ(seen, std::size(text_inputs)) << "a row names no text input of the model";
}

}  // namespace
