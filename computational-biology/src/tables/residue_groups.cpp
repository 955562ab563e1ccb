// Residue groups of the secondary-structure fractions and the logarithm bases of the Shannon index.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

const std::string_view helix_residues = "EMALK";
const std::string_view turn_residues = "NPGSD";
const std::string_view sheet_residues = "VIYFWLT";

// "e" holds the double nearest to Euler's number, whose natural logarithm is exactly 1.0, so
// an index in base e equals the natural-logarithm index bit for bit.
const std::array<NamedFloat, 3> log_bases = {{
    {"e", 2.718281828459045},
    {"2", 2.0},
    {"10", 10.0},
}};

}  // namespace bio::tables::raw
