// The distance procedures: trees from a distance matrix (UPGMA, neighbour joining) and the
// substitution-model distances of two aligned DNA sequences (Jukes-Cantor, Kimura).
#include <fmt/format.h>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "procedures/phylogenetics.hpp"
#include "procedures/sequence_check.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/format_value.hpp"

namespace bio {

namespace msg {
constexpr std::string_view matrix_shape = "{} must be a square matrix of {} to {} taxa";
constexpr std::string_view matrix_diagonal = "{}: the diagonal must be 0";
constexpr std::string_view matrix_asymmetric = "{} must be symmetric";
constexpr std::string_view matrix_not_positive = "{}: distances between different taxa must be positive";
constexpr std::string_view upgma_tie = "two pairs tie at the closest distance: the tree is not unique";
constexpr std::string_view nj_tie = "two pairs tie in the neighbour-joining criterion: the tree is not unique";
constexpr std::string_view pair_unaligned = "the two aligned sequences must have the same length (no gaps)";
constexpr std::string_view jc_saturated =
    "p >= 0.75: the sequences are saturated and the Jukes-Cantor distance is undefined";
constexpr std::string_view kimura_undefined = "too many differences: the Kimura distance is undefined";
}  // namespace msg

using tal::py::ValuePair;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Distances whose sums pass the float range leave no value to choose by (every criterion NaN);
// the user hears why rather than a runtime message about an empty minimum.
constexpr std::string_view too_large = "D: the distances are too large to build a tree from";

ValueResult tidy_dict(std::vector<ValuePair> entries) { return tidy_outputs(py::make_dict(std::move(entries))); }

// The runtime's sum() of floats: compensated, in the order given.
tal::PyResult<double> runtime_sum(const std::vector<double>& values) {
    // Python's sum() starts from the integer 0, so an empty list totals an int and needs the
    // conversion.
    PyValue total = TRY(py::builtin_sum(py::make_float_list(values)));
    return total.is(py::Kind::Float) ? total.as_float() : static_cast<double>(total.as_int());
}

// min() and max() as the runtime finds them: the first of equal extremes, a later value taking
// the place only when strictly beyond.
double first_minimum(const std::vector<double>& values) {
    // The list must not be empty. A NaN in first place stays the result, since no comparison with
    // it is true; the isnan tests of the tree builders rely on this.
    double best = values.front();
    for (double v : values)
        if (v < best) best = v;
    return best;
}
double first_maximum(const std::vector<double>& values) {
    double best = values.front();
    for (double v : values)
        if (best < v) best = v;
    return best;
}

// Both tree procedures enter here, UPGMA with a minimum of 2 taxa and neighbour joining with 3;
// the upper limit is 30 for both. The checked rows already hold floats, so as_float needs no test
// of its own.
tal::PyResult<Matrix> validated_matrix(const PyValue& D, int64_t minimum) {
    PyValue rows = TRY(check_distance_matrix(D, str_value("D"), int_value(minimum), int_value(30)));
    Matrix matrix;
    for (const PyValue& row : list_items(rows)) {
        std::vector<double> values;
        for (const PyValue& x : list_items(row)) values.push_back(x.as_float());
        matrix.push_back(std::move(values));
    }
    return matrix;
}

tal::PyError fail_error(std::string_view message) { return tal::PyError{tal::ErrorKind::Value, std::string(message)}; }

// More than one value within 1e-12 * scale of the best, ends included.
bool count_near_ties(const std::vector<double>& values, double best, double scale) {
    // The best value matches itself, so a count of 1 is the normal case and 2 means a tie. With a
    // scale of 10, values 4 and 4 + 5e-12 tie, as the tolerance is 1e-11. A NaN is within no
    // tolerance and is not counted.
    const double tolerance = 1e-12 * scale;
    int count = 0;
    for (double v : values)
        if (std::abs(v - best) <= tolerance) ++count;
    return 1 < count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The distance matrix

ValueResult check_distance_matrix(const PyValue& matrix, const PyValue& name, const PyValue& minimum,
                                  const PyValue& maximum) {
    const std::string label = TRY(py::format_value(name, ""));
    PyValue n = TRY(py::builtin_len(matrix));
    bool square = TRY(py::less_equal(minimum, n));
    if (square) square = TRY(py::less_equal(n, maximum));
    const int64_t size = n.as_int();
    if (square) {
        // Every row's length is read before any verdict, so a row that has no length gives its
        // runtime error even when an earlier row is already too short. The loop runs only for an
        // accepted size, which bounds the work by `maximum`.
        std::vector<bool> fits;
        for (int64_t i = 0; i < size; ++i) {
            PyValue row = TRY(py::get_item(matrix, int_value(i)));
            PyValue length = TRY(py::builtin_len(row));
            fits.push_back(py::values_equal(length, n));
        }
        for (bool fit : fits) square = square && fit;
    }
    if (!square) {
        std::string low = TRY(py::format_value(minimum, ""));
        std::string high = TRY(py::format_value(maximum, ""));
        return fail(fmt::format(msg::matrix_shape, label, low, high));
    }
    auto entry = [&](int64_t i, int64_t j) -> ValueResult {
        PyValue row = TRY(py::get_item(matrix, int_value(i)));
        return py::get_item(row, int_value(j));
    };
    // Row i is finished before row i + 1 starts, and this decides which message the user sees. If
    // the entries (0, 1) and (1, 0) differ and the diagonal entry (1, 1) is not 0, the asymmetry
    // is reported.
    for (int64_t i = 0; i < size; ++i) {
        PyValue diagonal = TRY(entry(i, i));
        if (!py::values_equal(diagonal, int_value(0))) return fail(fmt::format(msg::matrix_diagonal, label));
        for (int64_t j = i + 1; j < size; ++j) {
            PyValue above = TRY(entry(i, j));
            PyValue below = TRY(entry(j, i));
            if (!py::values_equal(above, below)) return fail(fmt::format(msg::matrix_asymmetric, label));
            // Only the upper entry needs the sign test, because the lower one has just been found
            // equal to it.
            bool positive = TRY(py::less_than(int_value(0), above));
            if (!positive) return fail(fmt::format(msg::matrix_not_positive, label));
        }
    }
    // Conversion waits until every check has passed, so the comparisons above see the values as
    // the user gave them.
    ValueVector rows;
    for (int64_t i = 0; i < size; ++i) {
        ValueVector values;
        for (int64_t j = 0; j < size; ++j) {
            PyValue x = TRY(entry(i, j));
            push_value(values, TRY(py::builtin_float(x)));
        }
        push_value(rows, py::make_list(std::move(values)));
    }
    return py::make_list(std::move(rows));
}

// ---------------------------------------------------------------------------------------------
// UPGMA: merge the closest clusters, the merged cluster's distances the size-weighted averages of
// its parts'; refused whenever the closest distance is shared.

tal::PyResult<std::vector<UpgmaJoin>> upgma_joins(const DistanceMatrix& matrix, double margin) {
    // For distances d(0,1) = 2, d(0,2) = 6 and d(1,2) = 8, the first join takes 0 and 1 at height
    // 1 and makes cluster 3. Its distance to 2 is (1 * 6 + 1 * 8) / 2 = 7, so the second join
    // takes 2 and 3 at height 3.5.
    const size_t n = matrix.size();
    struct Pair {
        size_t p, q;  // live cluster ids, p < q
        double d;
    };
    std::vector<std::pair<size_t, int64_t>> sizes;  // cluster id and size, in insertion order
    std::vector<Pair> pairs;
    for (size_t i = 0; i < n; ++i) sizes.emplace_back(i, 1);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) pairs.push_back({i, j, matrix[i][j]});
    auto distances = [&] {
        std::vector<double> values;
        for (const Pair& pair : pairs) values.push_back(pair.d);
        return values;
    };
    // first_maximum reads the front of its list, so there must be at least one pair.
    if (pairs.empty()) return fail_error(too_large);
    // The scale is taken once from the input and kept for all joins, so the tie tolerance does not
    // shrink as clusters merge.
    const double scale = first_maximum(distances());
    std::vector<UpgmaJoin> joins;
    size_t next_id = n;
    // Pairs are stored with the smaller id first, so the two ids are put in that order before the
    // search. A miss would mean that `pairs` and `sizes` no longer describe the same live
    // clusters, hence the panic.
    auto distance_of = [&](size_t a, size_t b) {
        size_t p = std::min(a, b), q = std::max(a, b);
        for (const Pair& pair : pairs)
            if (pair.p == p && pair.q == q) return pair.d;
        TAL_PANIC("a live pair without a distance");
    };
    auto size_of = [&](size_t id) {
        for (const auto& [cluster, size] : sizes)
            if (cluster == id) return size;
        TAL_PANIC("a cluster without a size");
    };
    while (sizes.size() > 1) {
        const std::vector<double> values = distances();
        const double best = first_minimum(values);
        // Ties are judged afresh at every join, on the averaged distances too, and one tie refuses
        // the whole tree rather than returning the joins made so far.
        if (count_near_ties(values, best, scale)) return fail_error(msg::upgma_tie);
        if (std::isnan(best)) return fail_error(too_large);
        // Pairs in scan order (by ids, which is the order of the active list): the first one
        // closer than the best so far by more than the margin wins.
        std::vector<const Pair*> scan;
        // The scan holds pointers into `pairs`, so it is valid only until that vector changes
        // further down.
        for (const Pair& pair : pairs) scan.push_back(&pair);
        std::sort(scan.begin(), scan.end(), [](const Pair* x, const Pair* y) {
            return std::pair{x->p, x->q} < std::pair{y->p, y->q};
        });
        const Pair* closest = nullptr;
        // Starting from infinity means that an infinite or NaN distance can never be chosen.
        // `closest` then stays null if no finite distance is found, which the test after the loop
        // turns into an error.
        double closest_d = std::numeric_limits<double>::infinity();
        for (const Pair* pair : scan)
            if (pair->d < closest_d - margin) {
                closest = pair;
                closest_d = pair->d;
            }
        if (!closest) return fail_error(too_large);
        // The ids are copied out here because `closest` points into `pairs`, which is about to be
        // erased from and extended.
        const size_t a = closest->p, b = closest->q;
        joins.push_back({a, b, closest_d / 2});
        const size_t merged = next_id++;
        const int64_t size_a = size_of(a), size_b = size_of(b);
        std::vector<Pair> added;
        // The new distances are gathered in `added` while the old pairs of a and b are still in
        // place, since distance_of looks them up for each remaining cluster. Ids only grow, so
        // `merged` is larger than any k and {k, merged} keeps the p < q order.
        for (const auto& [k, size] : sizes) {
            if (k == a || k == b) continue;
            double da = distance_of(a, k), db = distance_of(b, k);
            double d = (static_cast<double>(size_a) * da + static_cast<double>(size_b) * db) /
                       static_cast<double>(size_a + size_b);
            added.push_back({k, merged, d});
        }
        std::erase_if(sizes, [&](const auto& entry) { return entry.first == a || entry.first == b; });
        sizes.emplace_back(merged, size_a + size_b);
        // Every pair that touches a or b goes, including the pair just joined; a leftover could be
        // picked again for a cluster that no longer has a size.
        std::erase_if(pairs,
                      [&](const Pair& pair) { return pair.p == a || pair.q == a || pair.p == b || pair.q == b; });
        pairs.insert(pairs.end(), added.begin(), added.end());
    }
    return joins;
}

ValueResult compute_bio_upgma(PyValue D, PyValue /*option*/) {
    const Matrix matrix = TRY(validated_matrix(D, 2));
    const std::vector<UpgmaJoin> joins = TRY(upgma_joins(matrix, 0.0));
    std::vector<double> heights;
    for (const UpgmaJoin& join : joins) heights.push_back(join.height);
    // The last join is the root, so its height is read in join order, before the sorted copy is
    // made. At least 2 taxa were required, so there is at least one join.
    PyValue root_height = float_value(heights.back());
    PyValue sorted = TRY(py::builtin_sorted(py::make_float_list(heights), false));
    return tidy_dict({{str_value("root_height"), root_height}, {str_value("heights"), sorted}});
}

// ---------------------------------------------------------------------------------------------
// Neighbour joining (Saitou and Nei): the total tree length and each taxon's terminal branch.
// Negative branch lengths stay as computed.

namespace {

// The distances of a joining between its nodes: the taxa first, then each node a join adds.
struct NjTable {
    // The row width of the square table, which is stored row by row: cell (a, b) is at a * nodes +
    // b.
    size_t nodes = 0;
    std::vector<double> cells;
    double& at(size_t a, size_t b) { return cells[a * nodes + b]; }
};

// The join criterion of one pair of active nodes.
struct Criterion {
    // Node ids, not positions in the active list.
    size_t a, b;
    double q;
};

// Each active node's sum of distances to the other active nodes.
tal::PyResult<std::vector<double>> row_sums(NjTable& t, const std::vector<size_t>& active, const NjRules& rules) {
    // Indexed by node id, so it covers the whole table; nodes that are not active keep 0 and are
    // not read by the criterion.
    std::vector<double> R(t.nodes, 0.0);
    for (size_t a : active) {
        std::vector<double> row;
        for (size_t k : active)
            if (k != a) row.push_back(t.at(a, k));
        if (rules.plain_sums) {
            // The two ways of adding can differ in the last bits, because the runtime's sum()
            // compensates for rounding and this loop does not.
            for (double x : row) R[a] += x;
        } else {
            R[a] = TRY(runtime_sum(row));
        }
    }
    return R;
}

// Q of every pair of active nodes, in the order the pairs are scanned.
std::vector<Criterion> join_criteria(NjTable& t, const std::vector<size_t>& active, const std::vector<double>& R) {
    const size_t r = active.size();
    std::vector<Criterion> Q;
    for (size_t p = 0; p < r; ++p)
        for (size_t s = p + 1; s < r; ++s) {
            size_t a = active[p], b = active[s];
            // A low value marks two nodes that are close to each other but far from the rest. With
            // r = 4, a distance of 3 and row sums 15 and 16, it is 2 * 3 - 15 - 16 = -25.
            Q.push_back({a, b, (static_cast<double>(r - 2) * t.at(a, b) - R[a]) - R[b]});
        }
    return Q;
}

// The first pair scanned below the best so far by more than the margin.
std::optional<std::pair<size_t, size_t>> chosen_pair(const std::vector<Criterion>& Q, double margin) {
    // Stays empty when no criterion is below infinity, as when all are NaN; the caller must test
    // for that.
    std::optional<std::pair<size_t, size_t>> chosen;
    double chosen_q = std::numeric_limits<double>::infinity();
    for (const Criterion& c : Q)
        if (c.q < chosen_q - margin) {
            chosen = std::pair{c.a, c.b};
            chosen_q = c.q;
        }
    return chosen;
}

// Whether every pair at the minimum (within the tolerance) gives the same tree as the chosen one:
// the pair itself, or with four nodes left the other two, whose join is the same split.
bool join_is_unique(const std::vector<Criterion>& Q, const std::vector<size_t>& active,
                    std::pair<size_t, size_t> chosen, double qmin, double tolerance) {
    const auto [i, j] = chosen;
    std::vector<std::pair<size_t, size_t>> allowed = {{i, j}};
    // Four nodes have one inner branch, so joining 0 and 1 separates them from 2 and 3 just as
    // joining 2 and 3 does. Both pairs then reach the same minimum without making the tree
    // ambiguous.
    if (active.size() == 4) {
        std::vector<size_t> others;
        for (size_t k : active)
            if (k != i && k != j) others.push_back(k);
        // The others are collected in active order, the order in which join_criteria forms its
        // pairs, so the plain pair comparison below can match them.
        allowed.emplace_back(others[0], others[1]);
    }
    bool unique = true;
    for (const Criterion& c : Q) {
        // Pairs clearly above the minimum do not matter here. The negated form also skips a NaN
        // criterion.
        if (!(std::abs(c.q - qmin) <= tolerance)) continue;
        bool listed = false;
        for (const auto& pair : allowed) listed = listed || pair == std::pair{c.a, c.b};
        unique = unique && listed;
    }
    return unique;
}

}  // namespace

tal::PyResult<NeighbourJoining> neighbour_joining(const DistanceMatrix& matrix, const NjRules& rules) {
    const double margin = rules.margin;
    const size_t n = matrix.size();
    // The code below needs this: with no rows first_maximum would have nothing to read, and with
    // one there would be no second cluster at the end.
    if (n < 3) return fail_error(too_large);
    // Each join removes two nodes and adds one, so going from n clusters to 2 adds n - 2 nodes.
    // The highest id is 2n - 3, which fits in a table of 2n.
    const size_t nodes = 2 * n;
    NjTable table{nodes, std::vector<double>(nodes * nodes, 0.0)};
    auto at = [&](size_t a, size_t b) -> double& { return table.at(a, b); };
    std::vector<double> initial;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j) {
                at(i, j) = matrix[i][j];
                initial.push_back(matrix[i][j]);
            }
    const double scale = first_maximum(initial);
    std::vector<size_t> active;
    for (size_t i = 0; i < n; ++i) active.push_back(i);
    // Optional, so that a taxon whose branch was not set cannot pass as one of length 0. Each
    // taxon gets its value when it is joined or when it is among the last clusters, which is why
    // value() can be called at the end.
    std::vector<std::optional<double>> terminal(n);
    NeighbourJoining out;
    size_t next_node = n;
    while (active.size() > 2) {
        const size_t r = active.size();
        if (r == 3) {
            out.last_three = {active[0], active[1], active[2]};
            if (rules.meet_at_three) {
                const auto [a, b, c] = out.last_three;
                // Three distances fix three branches. With d(a,b) = 3, d(a,c) = 4 and d(b,c) = 5,
                // the branch of a is (3 + 4 - 5) / 2 = 1, and the others are 3 - 1 = 2 and 4 - 1 =
                // 3.
                const double la = (at(a, b) + at(a, c) - at(b, c)) / 2;
                out.meeting = {la, at(a, b) - la, at(a, c) - la};
                for (size_t k = 0; k < 3; ++k)
                    if (out.last_three[k] < n) terminal[out.last_three[k]] = out.meeting[k];
                for (double length : out.meeting) out.branches.push_back(length);
                for (const std::optional<double>& length : terminal) out.terminal.push_back(length.value());
                return out;
            }
        }
        const std::vector<double> R = TRY(row_sums(table, active, rules));
        const std::vector<Criterion> Q = join_criteria(table, active, R);
        std::vector<double> values;
        for (const Criterion& c : Q) values.push_back(c.q);
        const double qmin = first_minimum(values);
        // This test comes before the choice because chosen_pair skips a NaN and could still return
        // another pair.
        if (std::isnan(qmin)) return fail_error(too_large);
        const std::optional<std::pair<size_t, size_t>> chosen = chosen_pair(Q, margin);
        if (!chosen) return fail_error(too_large);
        const auto [i, j] = *chosen;
        // The criterion combines more distances as r grows, so the allowance for rounding grows
        // with it.
        const double tolerance = (1e-12 * scale) * static_cast<double>(r);
        // With three nodes left every pair has the same criterion, minus the sum of the three
        // distances, and all lead to the same tree. Testing for ties there would refuse every
        // matrix.
        if (r != 3 && !join_is_unique(Q, active, *chosen, qmin, tolerance)) return fail_error(msg::nj_tie);
        const double dij = at(i, j);
        // Half the distance, shifted towards the node that lies farther from the rest. With r = 3,
        // a distance of 3 and row sums 7 and 8, li = 1.5 - 1 / 2 = 1 and lj = 2. Taking lj as the
        // remainder makes the two add up to dij, apart from rounding.
        const double li = dij / 2 + (R[i] - R[j]) / static_cast<double>(2 * (r - 2));
        const double lj = dij - li;
        out.joins.push_back({i, j, li, lj});
        for (auto [node, length] : {std::pair{i, li}, std::pair{j, lj}}) {
            out.branches.push_back(length);
            // Ids below n are taxa; a branch to a joined node counts in `branches` only.
            if (node < n) terminal[node] = length;
        }
        const size_t u = next_node++;
        for (size_t k : active) {
            if (k == i || k == j) continue;
            // The mean of the two paths to k, less the part between i and j. It is written both
            // ways round because later reads use either order.
            double v = ((at(i, k) + at(j, k)) - dij) / 2;
            at(u, k) = v;
            at(k, u) = v;
        }
        std::erase_if(active, [&](size_t k) { return k == i || k == j; });
        active.push_back(u);
    }
    // Exactly two nodes remain, and the single branch between them closes the tree. It is added to
    // `branches` once, but it is the terminal branch of both ends if both are taxa.
    const size_t a = active[0], b = active[1];
    out.end_a = a;
    out.end_b = b;
    out.end_length = at(a, b);
    out.branches.push_back(at(a, b));
    for (size_t node : {a, b})
        if (node < n) terminal[node] = at(a, b);
    for (const std::optional<double>& length : terminal) out.terminal.push_back(length.value());
    return out;
}

ValueResult compute_bio_neighbor_joining(PyValue D, PyValue /*option*/) {
    const Matrix matrix = TRY(validated_matrix(D, 3));
    const NeighbourJoining tree = TRY(neighbour_joining(matrix, NjRules{}));
    // `branches` holds each branch once, so its sum is the tree length; summing `terminal` would
    // leave out the inner branches.
    const double total = TRY(runtime_sum(tree.branches));
    return tidy_dict(
        {{str_value("total_length"), float_value(total)}, {str_value("branch"), py::make_float_list(tree.terminal)}});
}

// ---------------------------------------------------------------------------------------------
// Substitution-model distances

namespace {

struct DnaPair {
    std::string a, b;
};

tal::PyResult<DnaPair> read_dna_pair(const PyValue& seq1, const PyValue& seq2) {
    PyValue a = TRY(check_sequence(seq1, "seq1", kind::dna));
    PyValue b = TRY(check_sequence(seq2, "seq2", kind::dna));
    const std::string& first = a.as<py::PyStr>().text;
    const std::string& second = b.as<py::PyStr>().text;
    // Checked after both sequences have passed on their own, so a bad letter is reported before a
    // difference in length. The loops of both distances index b by the positions of a and depend
    // on this.
    if (first.size() != second.size()) return tal::PyError{tal::ErrorKind::Value, std::string(msg::pair_unaligned)};
    return DnaPair{first, second};
}

bool is_purine(char c) { return c == 'A' || c == 'G'; }

}  // namespace

ValueResult compute_bio_jukes_cantor_distance(PyValue seq1, PyValue seq2) {
    DnaPair pair = TRY(read_dna_pair(seq1, seq2));
    int64_t differing = 0;
    for (size_t i = 0; i < pair.a.size(); ++i) differing += pair.a[i] != pair.b[i] ? 1 : 0;
    const double p = static_cast<double>(differing) / static_cast<double>(pair.a.size());
    // At 0.75 the logarithm's argument 1 - 4p/3 reaches 0. Written as a negation, the test refuses
    // a NaN as well.
    if (!(p < 0.75)) return fail(msg::jc_saturated);
    // log1p keeps the digits that forming 1 - 4p/3 first would lose for a small p. One difference
    // in four letters gives p = 0.25 and d = -0.75 * ln(2/3), about 0.304.
    const double d = -0.75 * std::log1p((-4.0 * p) / 3.0);
    return tidy_dict({{str_value("p"), float_value(p)}, {str_value("d"), float_value(d)}});
}

ValueResult compute_bio_kimura_distance(PyValue seq1, PyValue seq2) {
    DnaPair pair = TRY(read_dna_pair(seq1, seq2));
    const double n = static_cast<double>(pair.a.size());
    int64_t transitions = 0, transversions = 0;
    for (size_t i = 0; i < pair.a.size(); ++i) {
        char x = pair.a[i], y = pair.b[i];
        if (x == y) continue;
        // Two different letters of the same class, such as A and G, are a transition; a change
        // between classes, such as A and C, is a transversion.
        if (is_purine(x) == is_purine(y)) ++transitions;
        else ++transversions;
    }
    const double P = static_cast<double>(transitions) / n;
    const double Q = static_cast<double>(transversions) / n;
    // Both logarithms need an argument above 0, and the first condition does not imply the second:
    // P = 0 with Q = 0.6 gives 0.4 here but -0.2 in the next test.
    bool defined = 0 < (1 - 2 * P) - Q;
    if (defined) defined = 0 < 1 - 2 * Q;
    if (!defined) return fail(msg::kimura_undefined);
    // One transition and one transversion in ten letters give P = Q = 0.1, so d = -0.5 * ln 0.7 -
    // 0.25 * ln 0.8, about 0.234.
    const double d = -0.5 * std::log((1 - 2 * P) - Q) - 0.25 * std::log(1 - 2 * Q);
    return tidy_dict({{str_value("d"), float_value(d)}});
}

}  // namespace bio
