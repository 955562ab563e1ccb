// The standard genetic code: 64 DNA codons to one-letter amino acids, "*" for the three stops.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

// Codons beginning with T come first and those beginning with G last; a lookup scans the keys
// in this order.
const std::array<CodonEntry, 64> codon_table = {{
    {"TTT", "F"}, {"TTC", "F"}, {"TTA", "L"}, {"TTG", "L"}, {"TCT", "S"}, {"TCC", "S"}, {"TCA", "S"}, {"TCG", "S"},
    {"TAT", "Y"}, {"TAC", "Y"}, {"TAA", "*"}, {"TAG", "*"}, {"TGT", "C"}, {"TGC", "C"}, {"TGA", "*"}, {"TGG", "W"},
    {"CTT", "L"}, {"CTC", "L"}, {"CTA", "L"}, {"CTG", "L"}, {"CCT", "P"}, {"CCC", "P"}, {"CCA", "P"}, {"CCG", "P"},
    {"CAT", "H"}, {"CAC", "H"}, {"CAA", "Q"}, {"CAG", "Q"}, {"CGT", "R"}, {"CGC", "R"}, {"CGA", "R"}, {"CGG", "R"},
    {"ATT", "I"}, {"ATC", "I"}, {"ATA", "I"}, {"ATG", "M"}, {"ACT", "T"}, {"ACC", "T"}, {"ACA", "T"}, {"ACG", "T"},
    {"AAT", "N"}, {"AAC", "N"}, {"AAA", "K"}, {"AAG", "K"}, {"AGT", "S"}, {"AGC", "S"}, {"AGA", "R"}, {"AGG", "R"},
    {"GTT", "V"}, {"GTC", "V"}, {"GTA", "V"}, {"GTG", "V"}, {"GCT", "A"}, {"GCC", "A"}, {"GCA", "A"}, {"GCG", "A"},
    {"GAT", "D"}, {"GAC", "D"}, {"GAA", "E"}, {"GAG", "E"}, {"GGT", "G"}, {"GGC", "G"}, {"GGA", "G"}, {"GGG", "G"},
}};

}  // namespace bio::tables::raw
