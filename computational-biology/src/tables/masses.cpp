// Average masses of protein and nucleic-acid units and of water, in g/mol.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

// Masses of the free amino acids: a chain loses one water per peptide bond.
const std::array<MassEntry, 20> amino_acid_masses = {{
    {"A", 89.0932},  {"C", 121.1582}, {"D", 133.1027}, {"E", 147.1293}, {"F", 165.1891},
    {"G", 75.0666},  {"H", 155.1546}, {"I", 131.1729}, {"K", 146.1876}, {"L", 131.1729},
    {"M", 149.2113}, {"N", 132.1179}, {"P", 115.1305}, {"Q", 146.1445}, {"R", 174.201},
    {"S", 105.0926}, {"T", 119.1192}, {"V", 117.1463}, {"W", 204.2252}, {"Y", 181.1885},
}};

const std::array<MassEntry, 4> dna_masses = {{
    {"A", 331.2218},
    {"C", 307.1971},
    {"G", 347.2212},
    {"T", 322.2085},
}};

const std::array<MassEntry, 4> rna_masses = {{
    {"A", 347.2212},
    {"C", 323.1965},
    {"G", 363.2206},
    {"U", 324.1813},
}};

const double water_mass = 18.0153;

}  // namespace bio::tables::raw
