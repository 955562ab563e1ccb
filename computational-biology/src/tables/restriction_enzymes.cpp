// The restriction enzymes the restriction-sites procedure knows.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

// NOTE: this order is visible: a name that is not listed is rejected with all names in this
// order, so the table is not sorted (the model pack sorts its own list of choices).
const std::array<RestrictionEnzyme, 27> restriction_enzymes = {{
    {"EcoRI", "GAATTC", 1}, {"BamHI", "GGATCC", 1}, {"HindIII", "AAGCTT", 1}, {"PstI", "CTGCAG", 5},
    {"SmaI", "CCCGGG", 3},  {"KpnI", "GGTACC", 5},  {"SacI", "GAGCTC", 5},    {"XbaI", "TCTAGA", 1},
    {"SalI", "GTCGAC", 1},  {"XhoI", "CTCGAG", 1},  {"NotI", "GCGGCCGC", 2},  {"EcoRV", "GATATC", 3},
    {"NcoI", "CCATGG", 1},  {"NdeI", "CATATG", 2},  {"HaeIII", "GGCC", 2},    {"AluI", "AGCT", 2},
    {"TaqI", "TCGA", 1},    {"MspI", "CCGG", 1},    {"ClaI", "ATCGAT", 2},    {"BglII", "AGATCT", 1},
    {"SpeI", "ACTAGT", 1},  {"NheI", "GCTAGC", 1},  {"ApaI", "GGGCCC", 5},    {"SphI", "GCATGC", 5},
    {"MluI", "ACGCGT", 1},  {"ScaI", "AGTACT", 3},  {"PvuII", "CAGCTG", 3},
}};

}  // namespace bio::tables::raw
