#pragma once
// tables: the biology reference tables as runtime values, one copy per thread (table_slot.hpp),
// built entry by entry from the raw data in their published order, and the computations that
// walk them. The computations have no messages of their own: the first failing runtime operation
// ends them and its error is handed on unchanged.
//
// Accessors bear the table's name and give a further reference to this thread's table;
// initialisers (init_ and the name in lower case) give the slot's stored result, or null once the
// thread has released it.
#include "tal/py/value.hpp"

namespace bio::tables {

using tal::py::PyValue;
using tal::py::ValueResult;

// [SECTION] masses (g/mol)
ValueResult AMINO_ACID_MASSES();
ValueResult DNA_MASSES();
ValueResult RNA_MASSES();
ValueResult WATER_MASS();
const ValueResult* init_amino_acid_masses();
const ValueResult* init_dna_masses();
const ValueResult* init_rna_masses();
const ValueResult* init_water_mass();
// The sum of the units' masses minus one water per bond; a unit missing from the table is the
// subscript's Key error.
ValueResult chain_mass(PyValue seq, PyValue table);

// [SECTION] complement maps, character code to character code, for str.translate
ValueResult DNA_COMPLEMENT();
ValueResult RNA_COMPLEMENT();
const ValueResult* init_dna_complement();
const ValueResult* init_rna_complement();
// The reverse complement of a DNA text: translated through DNA_COMPLEMENT, then reversed.
ValueResult complement_dna(const PyValue& text);

// [SECTION] restriction enzymes: name to (site, cut offset)
ValueResult RESTRICTION_ENZYMES();
const ValueResult* init_restriction_enzymes();

// [SECTION] dipeptide instability weights: DIWV[X][Y]
ValueResult DIWV();
const ValueResult* init_diwv();
ValueResult build_diwv();

// [SECTION] Kyte-Doolittle hydropathy
ValueResult KYTE_DOOLITTLE();
const ValueResult* init_kyte_doolittle();

// [SECTION] residue groups and logarithm bases
ValueResult HELIX_RESIDUES();
ValueResult TURN_RESIDUES();
ValueResult SHEET_RESIDUES();
ValueResult LOG_BASES();
const ValueResult* init_helix_residues();
const ValueResult* init_turn_residues();
const ValueResult* init_sheet_residues();
const ValueResult* init_log_bases();

// [SECTION] nearest-neighbour parameters (no accessor: only the melting temperature reads them)
const ValueResult* init_nn_parameters();
// The melting temperature in degrees Celsius of seq and its perfect complement, unrounded. Na in
// mM, dnac1 and dnac2 in nM; salt_correction is tested for truth.
ValueResult nearest_neighbor_tm(PyValue seq, PyValue Na, PyValue dnac1, PyValue dnac2, PyValue salt_correction);

// [SECTION] codon table and translation
ValueResult CODON_TABLE();
const ValueResult* init_codon_table();
// The protein of a DNA text read codon by codon in frame 1; cut before the first stop when
// truncate is true.
ValueResult translate_codons(PyValue seq, PyValue table, PyValue truncate);

// [SECTION] BLOSUM62 (no accessor: blosum62_score reads it)
const ValueResult* init_blosum62();
ValueResult build_blosum62();
// The score of the pair (a, b) as a Float, or the lookup's Key error; no case folding or swapping.
ValueResult blosum62_score(PyValue a, PyValue b);
// A Function value: blosum62_score of its first two arguments (None for a missing one).
PyValue blosum62_pair_score();
ValueResult blosum62_pair_score_once(std::span<const PyValue> args);

}  // namespace bio::tables
