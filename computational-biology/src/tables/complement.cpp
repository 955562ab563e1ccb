// Complement maps of nucleic-acid letters, keyed by character code for the text method translate.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

const std::array<ComplementEntry, 5> dna_complement = {{
    {'A', 'T'},
    {'C', 'G'},
    {'G', 'C'},
    {'T', 'A'},
    {'U', 'A'},
}};

const std::array<ComplementEntry, 4> rna_complement = {{
    {'A', 'U'},
    {'C', 'G'},
    {'G', 'C'},
    {'U', 'A'},
}};

}  // namespace bio::tables::raw
