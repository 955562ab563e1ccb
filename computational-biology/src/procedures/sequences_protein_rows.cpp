/*
 * Binds the public name of each mass, melting, charge, composition and distance procedure to its
 * compute function, through an unpack_arguments instantiation and a list of argument names.
 * sequence_rows copies these rows in behind the nucleic-acid ones, so their order here carries
 * over to the combined list.
 */
#include "procedures/sequences_protein.hpp"
#include "procedures/sequences_rows.hpp"

namespace bio {

std::span<const DispatchRow> protein_rows() {
    // Static because the caller gets only a view: the rows are built once, on the first call, and
    // outlive every span handed out. A plain local would leave the span dangling.
    static const std::vector<DispatchRow> rows = {
        {"bio_nucleic_acid_mass", unpack_arguments<&compute_bio_nucleic_acid_mass>, {"seq", "molecule", "strands"}},
        {"bio_protein_mass", unpack_arguments<&compute_bio_protein_mass>, {"seq"}},
        {"bio_protein_extinction", unpack_arguments<&compute_bio_protein_extinction>, {"seq"}},
        {"bio_tm_wallace", unpack_arguments<&compute_bio_tm_wallace>, {"seq"}},
        {"bio_tm_nearest_neighbor",
         unpack_arguments<&compute_bio_tm_nearest_neighbor>,
         {"seq", "Na", "dnac1", "dnac2"}},
        {"bio_protein_net_charge", unpack_arguments<&compute_bio_protein_net_charge>, {"seq", "pH"}},
        {"bio_isoelectric_point", unpack_arguments<&compute_bio_isoelectric_point>, {"seq"}},
        {"bio_amino_acid_composition", unpack_arguments<&compute_bio_amino_acid_composition>, {"seq"}},
        {"bio_aromaticity", unpack_arguments<&compute_bio_aromaticity>, {"seq"}},
        {"bio_gravy", unpack_arguments<&compute_bio_gravy>, {"seq"}},
        {"bio_instability_index", unpack_arguments<&compute_bio_instability_index>, {"seq"}},
        {"bio_secondary_structure_fraction", unpack_arguments<&compute_bio_secondary_structure_fraction>, {"seq"}},
        {"bio_hamming_distance", unpack_arguments<&compute_bio_hamming_distance>, {"seq1", "seq2"}},
        {"bio_edit_distance", unpack_arguments<&compute_bio_edit_distance>, {"seq1", "seq2"}},
    };
    return rows;
}

}  // namespace bio
