#pragma once
// phylogenetics: tree counts; the tree procedures over Newick texts (Robinson-Foulds distance,
// Faith's phylogenetic diversity, Fitch parsimony); the distance-matrix trees (UPGMA, neighbour
// joining); and the substitution-model distances of two aligned DNA sequences.
//
// Each compute function takes the pack inputs in pack order (and, where the dispatcher passes one,
// an option it ignores) and returns its result dict or a runtime error; a Value error is the
// user's message.
#include "tal/py/value.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;

ValueResult compute_bio_tree_count(PyValue n, PyValue rooted);
ValueResult compute_bio_robinson_foulds(PyValue tree1, PyValue tree2, PyValue option);
ValueResult compute_bio_faith_pd(PyValue tree, PyValue taxa, PyValue option);
ValueResult compute_bio_fitch_parsimony(PyValue tree, PyValue states, PyValue option);
ValueResult compute_bio_upgma(PyValue D, PyValue option);
ValueResult compute_bio_neighbor_joining(PyValue D, PyValue option);
ValueResult compute_bio_jukes_cantor_distance(PyValue seq1, PyValue seq2);
ValueResult compute_bio_kimura_distance(PyValue seq1, PyValue seq2);

// The distance matrix as new rows of floats, or the Value error of its first failing check: the
// size (minimum to maximum taxa, square), then row by row the diagonal, symmetry and positivity.
ValueResult check_distance_matrix(const PyValue& matrix, const PyValue& name, const PyValue& minimum,
                                  const PyValue& maximum);

}  // namespace bio
