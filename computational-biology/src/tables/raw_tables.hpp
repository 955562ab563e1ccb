#pragma once
// raw_tables: the biology reference tables as plain constant data.
//
// Each array holds its table's entries in the table's insertion order. That order is part of
// every table's contract: dictionary lookups on the value runtime scan keys one by one in
// insertion order, and some readers show the keys in that order (the restriction-sites
// procedure lists the enzyme names in its rejection message). The runtime tables are built from
// these arrays, entry by entry, without sorting or deduplication.
//
// Every floating-point literal is written with the decimal digits of the published table, so
// each value is the double nearest to that decimal.
#include <array>
#include <cstdint>
#include <string_view>

namespace bio::tables::raw {

// One residue or nucleotide and its average mass in g/mol.
struct MassEntry {
    const char* letter;  // one upper-case letter
    double mass;
};

// Free amino acids, in the order A C D E F G H I K L M N P Q R S T V W Y.
extern const std::array<MassEntry, 20> amino_acid_masses;
// Deoxynucleoside monophosphates A C G T.
extern const std::array<MassEntry, 4> dna_masses;
// Nucleoside monophosphates A C G U.
extern const std::array<MassEntry, 4> rna_masses;
// Removed once per bond of a linear chain.
extern const double water_mass;

// One entry of a complement map for the text method translate: a character code and the
// character code of its complementary base.
struct ComplementEntry {
    int code;
    int complement;
};

// A C G T U to T G C A A: U is mapped too, so RNA input gives DNA letters.
extern const std::array<ComplementEntry, 5> dna_complement;
// A C G U to U G C A; T has no entry and passes through translate unchanged.
extern const std::array<ComplementEntry, 4> rna_complement;

// A restriction enzyme: its recognition site on the top strand (5' to 3') and the cut offset,
// the number of site letters before the cut on the top strand.
struct RestrictionEnzyme {
    const char* name;  // spelled and capitalised as the enzyme's published name
    const char* site;
    int offset;
};

extern const std::array<RestrictionEnzyme, 27> restriction_enzymes;

// A square table over 20 amino-acid letters: row letter first, then column letter.
using ResidueMatrix = std::array<std::array<double, 20>, 20>;

// Dipeptide instability weights: diwv_weights[i][j] is the weight of the dipeptide made of
// letter i followed by letter j of diwv_letters. Rows and columns share one letter order,
// which is not alphabetical; the table is not symmetric.
extern const std::string_view diwv_letters;
extern const ResidueMatrix diwv_weights;

// One amino acid and its Kyte-Doolittle hydropathy.
struct HydropathyEntry {
    const char* letter;
    double hydropathy;
};

// In the order A R N D C Q E G H I L K M F P S T W Y V.
extern const std::array<HydropathyEntry, 20> kyte_doolittle;

// Residue groups of the secondary-structure fractions, as texts: readers count every letter
// of a group in its written order. L is in both the helix and the sheet group.
extern const std::string_view helix_residues;
extern const std::string_view turn_residues;
extern const std::string_view sheet_residues;

// A text key and a float value.
struct NamedFloat {
    const char* key;
    double value;
};

// The logarithm bases of the Shannon index, keyed by the exact texts of its base choices.
extern const std::array<NamedFloat, 3> log_bases;

// Whether a table number is built as an integer or a float on the runtime: a few
// thermodynamic terms are the integer 0, which prints and compares as an int.
enum class NumberKind : std::uint8_t { Int, Float };

struct TableNumber {
    NumberKind kind;
    double value;  // for Int, a whole number held exactly
};

// One nearest-neighbour term: enthalpy in kcal/mol and entropy in cal/(K mol).
struct NnParameter {
    const char* key;
    TableNumber delta_h;
    TableNumber delta_s;
};

// Initiation terms, the symmetry correction, then the ten stacks. A stack key is the two
// letters read 5' to 3', a slash and their complements in the same order; a step that is not
// a key is found under the key reversed character by character.
extern const std::array<NnParameter, 17> nn_parameters;

// One codon written as DNA and its one-letter amino acid, "*" for a stop codon.
struct CodonEntry {
    const char* codon;
    const char* amino_acid;
};

// The standard genetic code, first letter T C A G, then second, then third letter in the same
// order: TTT, TTC, TTA, TTG, TCT, ..., GGG.
extern const std::array<CodonEntry, 64> codon_table;

// BLOSUM62 over the 20 standard amino acids: blosum62_scores[i][j] is the score of letter i of
// blosum62_letters against letter j. Whole numbers, symmetric; stored as doubles because the
// runtime table holds floats.
extern const std::string_view blosum62_letters;
extern const ResidueMatrix blosum62_scores;

}  // namespace bio::tables::raw
