#pragma once
// sequences_protein: the sequence procedures that weigh, melt, charge and compare: nucleic-acid and
// protein masses, extinction, melting temperatures, net charge and isoelectric point, composition,
// aromaticity, hydropathy, instability, secondary-structure fractions and the two distances.
// Every procedure validates its sequence first and then works on the upper-cased text.
#include "tal/py/value.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

ValueResult compute_bio_nucleic_acid_mass(PyValue seq, PyValue molecule, PyValue strands);
ValueResult compute_bio_protein_mass(PyValue seq);
ValueResult compute_bio_protein_extinction(PyValue seq);

ValueResult compute_bio_tm_wallace(PyValue seq);
ValueResult compute_bio_tm_nearest_neighbor(PyValue seq, PyValue Na, PyValue dnac1, PyValue dnac2);

// The pK tables of the ionisable groups, one copy per thread.
ValueResult POSITIVE_PK();
ValueResult NEGATIVE_PK();
ValueResult N_TERMINAL_PK();
ValueResult C_TERMINAL_PK();
// The Henderson-Hasselbalch net charge of a validated protein at pH.
ValueResult net_charge(const PyValue& seq, const PyValue& pH);
ValueResult compute_bio_protein_net_charge(PyValue seq, PyValue pH);
ValueResult compute_bio_isoelectric_point(PyValue seq);

ValueResult compute_bio_amino_acid_composition(PyValue seq);
ValueResult compute_bio_aromaticity(PyValue seq);

ValueResult compute_bio_gravy(PyValue seq);
ValueResult compute_bio_instability_index(PyValue seq);
// order names the three fractions, paired by position with the helix, turn and sheet groups.
ValueResult compute_bio_secondary_structure_fraction(PyValue seq, PyValue order);

ValueResult compute_bio_hamming_distance(PyValue seq1, PyValue seq2);
ValueResult compute_bio_edit_distance(PyValue seq1, PyValue seq2);
// The unit-cost edit distance of two validated texts, two rows at a time.
ValueResult edit_distance_table(const PyValue& a, const PyValue& b);

}  // namespace bio
