#pragma once
// phylogenetics: tree counts; the tree procedures over Newick texts (Robinson-Foulds distance,
// Faith's phylogenetic diversity, Fitch parsimony); the distance-matrix trees (UPGMA, neighbour
// joining); and the substitution-model distances of two aligned DNA sequences.
//
// Each compute function takes the pack inputs in pack order (and, where the dispatcher passes one,
// an option it ignores) and returns its result dict or a runtime error; a Value error is the
// user's message.
#include <array>
#include <cstddef>
#include <vector>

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

// The trees of a distance matrix as C++ results, for the procedures and for the figures that draw
// them. Taxa are clusters 0..n-1; the k-th join makes cluster n + k. Both refuse (a Value error, the
// procedure's message) where the tree is not unique. Pairs are scanned in the order of the active
// list; a pair replaces the best so far only when it is better by more than `margin`: the
// procedures pass 0 (the first exact best wins), the figures the 1e-12 of their drawings, which
// decides between the joins that tie by nature (the two pairs of four clusters) and at distances
// so small that the procedure's tie test, relative to the largest distance, lets them through.
using DistanceMatrix = std::vector<std::vector<double>>;

struct UpgmaJoin {
    size_t a = 0;  // the two clusters joined, a < b
    size_t b = 0;
    double height = 0;  // of the new node: half the distance between a and b
};
tal::PyResult<std::vector<UpgmaJoin>> upgma_joins(const DistanceMatrix& d, double margin);

struct NjJoin {
    size_t a = 0;  // the two clusters joined, in the order chosen
    size_t b = 0;
    double length_a = 0;  // the branches from the new node to a and to b
    double length_b = 0;
};
// How a caller's joining is done. The procedure's answer sums each row as the runtime's sum() does
// and joins down to two clusters; the drawing sums in row order and ends where the last three
// clusters meet (one point, three branches), as it draws the tree.
struct NjRules {
    double margin = 0;
    bool plain_sums = false;
    bool meet_at_three = false;
};
struct NeighbourJoining {
    std::vector<NjJoin> joins;
    std::array<size_t, 3> last_three{};  // the clusters left before the last join, in their order
    std::array<double, 3> meeting{};     // with meet_at_three: their branches to the meeting point
    size_t end_a = 0;                    // else the two clusters left at the end and the branch between them
    size_t end_b = 0;
    double end_length = 0;
    std::vector<double> terminal;  // per taxon, the branch that ends at it
    std::vector<double> branches;  // every branch length in the order made
};
tal::PyResult<NeighbourJoining> neighbour_joining(const DistanceMatrix& d, const NjRules& rules);

// The distance matrix as new rows of floats, or the Value error of its first failing check: the
// size (minimum to maximum taxa, square), then row by row the diagonal, symmetry and positivity.
ValueResult check_distance_matrix(const PyValue& matrix, const PyValue& name, const PyValue& minimum,
                                  const PyValue& maximum);

}  // namespace bio
