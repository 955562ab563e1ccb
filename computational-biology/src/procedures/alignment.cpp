#include "procedures/alignment.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/dispatch.hpp"
#include "framework/function_value.hpp"
#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "procedures/letter_codes.hpp"
#include "procedures/sequence_check.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tables/tables.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

enum class AlignMode : uint8_t { Global, Local, Semiglobal };

constexpr std::string_view k_global = "global";
constexpr std::string_view k_local = "local";
constexpr std::string_view k_semiglobal = "semiglobal";

// The callers pass one of the three mode texts; anything else is a defect of the caller.
AlignMode mode_of(const PyValue& mode) {
    TAL_VERIFY(mode.is(tal::py::Kind::Str));
    const std::string& text = mode.as<tal::py::PyStr>().text;
    if (text == k_global) return AlignMode::Global;
    if (text == k_local) return AlignMode::Local;
    TAL_VERIFY(text == k_semiglobal);
    return AlignMode::Semiglobal;
}

// A table of n + 1 rows and m + 1 columns: a runtime list of row lists, every row its own list.
// The rows stay reachable through `rows` for the cell loop, which reads and writes them in place;
// nothing else holds a reference to them while the engine runs.
struct Table {
    PyValue value;
    std::vector<ValueVector*> rows;
};

Table make_table(int64_t n, int64_t m, const PyValue& fill) {
    ValueVector row_values;
    row_values.reserve(static_cast<size_t>(n + 1));
    for (int64_t i = 0; i <= n; ++i)
        row_values.push_back(tal::py::make_list(ValueVector(static_cast<size_t>(m + 1), fill)));
    Table table;
    table.rows.reserve(row_values.size());
    for (const PyValue& row : row_values) table.rows.push_back(&row.as<tal::py::PyList>().items);
    table.value = tal::py::make_list(std::move(row_values));
    return table;
}

// max(x, y) as Python takes it: y replaces x only when it is strictly greater, so of equal
// values the first one stays.
tal::PyResult<PyValue*> max_of(PyValue& x, PyValue& y) {
    bool greater = TRY(tal::py::less_than(x, y));
    return greater ? &y : &x;
}

// open + (k - 1) * extend, the score of a leading gap of k positions along an edge.
ValueResult edge_gap(int64_t k, const PyValue& open, const PyValue& extend) {
    PyValue further = TRY(tal::py::sub_values(tal::py::make_int(k), tal::py::make_int(1)));
    PyValue extension = TRY(tal::py::mul_values(further, extend));
    return tal::py::add_values(open, extension);
}

ValueResult match_score(const PyValue& match, const PyValue& mismatch, std::span<const PyValue> args) {
    static const PyValue none;
    const PyValue& a = args.size() >= 1 ? args[0] : none;
    const PyValue& b = args.size() >= 2 ? args[1] : none;
    return tal::py::values_equal(a, b) ? tal::py::clone_value(match) : tal::py::clone_value(mismatch);
}

// A condition that must hold, or the Value error with the whole sentence.
ValueResult require_that(bool cond, std::string_view message) {
    return require(tal::py::make_bool(cond), str_value(message));
}

// open <= 0 and extend <= 0, with extend compared only when open passes.
ValueResult check_gap_scores(const PyValue& open, const PyValue& extend) {
    bool ok = TRY(tal::py::less_equal(open, tal::py::make_int(0)));
    if (ok) ok = TRY(tal::py::less_equal(extend, tal::py::make_int(0)));
    return require_that(ok, msg::gap_scores_not_negative);
}

ValueResult check_match_positive(const PyValue& match) {
    bool ok = TRY(tal::py::less_than(tal::py::make_int(0), match));
    return require_that(ok, msg::local_match_not_positive);
}

// The scoring parameters by name, in the order their messages are checked.
PyValue parameters(std::initializer_list<std::pair<std::string_view, const PyValue*>> named) {
    std::vector<tal::py::ValuePair> entries;
    for (const auto& [name, value] : named) entries.emplace_back(str_value(name), *value);
    return tal::py::make_dict(std::move(entries));
}

using NamedScores = std::initializer_list<std::pair<std::string_view, const PyValue*>>;

// A path through the tables adds at most len(seq1) + len(seq2) scores, so no cell can pass that
// many times the largest score in magnitude. Where that bound leaves the float range the tables
// would fill with infinities and NaN and the answer would be no number at all: such scores are
// refused, naming the largest. `fixed_largest` is the largest magnitude of a substitution table.
ValueResult check_score_range(const PyValue& s1, const PyValue& s2, NamedScores named, double fixed_largest = 0.0) {
    PyValue n = TRY(tal::py::builtin_len(s1));
    PyValue m = TRY(tal::py::builtin_len(s2));
    const double steps = static_cast<double>(n.as_int() + m.as_int());
    double largest = fixed_largest;
    std::string_view largest_name = named.begin()->first;
    for (const auto& [name, value] : named) {
        // An int too large for a float is as much too large as an infinite score.
        auto as_float = tal::py::builtin_float(*value);
        double magnitude = as_float ? std::fabs(as_float->as_float()) : std::numeric_limits<double>::infinity();
        if (magnitude > largest) {
            largest = magnitude;
            largest_name = name;
        }
    }
    // Half the float range leaves room for the rounding of the sums.
    bool fits = steps * largest <= std::numeric_limits<double>::max() / 2;
    if (fits) return PyValue();
    return tal::PyError{tal::ErrorKind::Value, fmt::format(msg::score_too_large, largest_name)};
}

ValueResult score_result(PyValue key, PyValue score) {
    std::vector<tal::py::ValuePair> entries;
    entries.emplace_back(std::move(key), std::move(score));
    return tidy_outputs(tal::py::make_dict(std::move(entries)));
}

// The three linear-gap capabilities: one gap score serves as opening and extension score.
ValueResult linear_gap_score(const PyValue& seq1, const PyValue& seq2, const PyValue& match, const PyValue& mismatch,
                             const PyValue& gap, std::string_view mode) {
    PyValue s1 = TRY(check_sequence(seq1, "seq1", kind::any));
    PyValue s2 = TRY(check_sequence(seq2, "seq2", kind::any));
    TRY(check_alignment_size(s1, s2, parameters({{"match", &match}, {"mismatch", &mismatch}, {"gap", &gap}})));
    bool gap_ok = TRY(tal::py::less_equal(gap, tal::py::make_int(0)));
    TRY(require_that(gap_ok, msg::gap_score_not_negative));
    if (mode == k_local) TRY(check_match_positive(match));
    TRY(check_score_range(s1, s2, {{"match", &match}, {"mismatch", &mismatch}, {"gap", &gap}}));
    if (only_checking_inputs()) return PyValue();
    PyValue key = str_value("score");
    PyValue scorer = make_match_scorer(match, mismatch);
    PyValue score = TRY(align_score(s1, s2, scorer, gap, gap, str_value(mode)));
    return score_result(std::move(key), std::move(score));
}

// The two affine-gap capabilities with match and mismatch scores.
ValueResult affine_gap_score(const PyValue& seq1, const PyValue& seq2, const PyValue& match, const PyValue& mismatch,
                             const PyValue& open, const PyValue& extend, std::string_view mode) {
    PyValue s1 = TRY(check_sequence(seq1, "seq1", kind::any));
    PyValue s2 = TRY(check_sequence(seq2, "seq2", kind::any));
    TRY(check_alignment_size(
        s1, s2, parameters({{"match", &match}, {"mismatch", &mismatch}, {"open", &open}, {"extend", &extend}})));
    TRY(check_gap_scores(open, extend));
    if (mode == k_local) TRY(check_match_positive(match));
    TRY(check_score_range(s1, s2, {{"match", &match}, {"mismatch", &mismatch}, {"open", &open}, {"extend", &extend}}));
    if (only_checking_inputs()) return PyValue();
    PyValue scorer = make_match_scorer(match, mismatch);
    PyValue score = TRY(align_score(s1, s2, scorer, open, extend, str_value(mode)));
    return score_result(str_value("score"), std::move(score));
}

// The two protein capabilities: BLOSUM62 substitution scores, affine gaps.
ValueResult blosum62_score_of(const PyValue& seq1, const PyValue& seq2, const PyValue& open, const PyValue& extend,
                              std::string_view mode) {
    PyValue s1 = TRY(check_sequence(seq1, "seq1", kind::protein));
    PyValue s2 = TRY(check_sequence(seq2, "seq2", kind::protein));
    TRY(check_alignment_size(s1, s2, parameters({{"open", &open}, {"extend", &extend}})));
    TRY(check_gap_scores(open, extend));
    TRY(check_score_range(s1, s2, {{"open", &open}, {"extend", &extend}}, blosum62_largest_score));
    if (only_checking_inputs()) return PyValue();
    PyValue scorer = tables::blosum62_pair_score();
    PyValue score = TRY(align_score(s1, s2, scorer, open, extend, str_value(mode)));
    return score_result(str_value("score"), std::move(score));
}

// The cell recursions on runtime values: three tables of runtime lists, every operation one
// runtime call. This is the reference form; the plain-number form below must agree with it.
ValueResult align_values(AlignMode how, const ValueVector& letters1, const ValueVector& letters2, const PyValue& score,
                         const PyValue& open, const PyValue& extend, const ValueVector& row_edge,
                         const ValueVector& column_edge) {
    const auto n = static_cast<int64_t>(letters1.size());
    const auto m = static_cast<int64_t>(letters2.size());
    Table H = make_table(n, m, tal::py::make_float(0.0));
    Table E = make_table(n, m, NEG_INF());
    Table F = make_table(n, m, NEG_INF());

    if (how == AlignMode::Global) {
        for (int64_t i = 1; i <= n; ++i) {
            const PyValue& g = column_edge[static_cast<size_t>(i - 1)];
            (*H.rows[i])[0] = g;
            (*F.rows[i])[0] = g;
        }
        for (int64_t j = 1; j <= m; ++j) {
            const PyValue& g = row_edge[static_cast<size_t>(j - 1)];
            (*H.rows[0])[j] = g;
            (*E.rows[0])[j] = g;
        }
    }

    PyValue best = tal::py::make_float(0.0);
    const PyValue zero = tal::py::make_int(0);
    std::array<PyValue, 2> pair;
    for (int64_t i = 1; i <= n; ++i) {
        ValueVector& h_row = *H.rows[i];
        const ValueVector& h_above = *H.rows[i - 1];
        ValueVector& e_row = *E.rows[i];
        ValueVector& f_row = *F.rows[i];
        const ValueVector& f_above = *F.rows[i - 1];
        pair[0] = letters1[static_cast<size_t>(i - 1)];
        for (int64_t j = 1; j <= m; ++j) {
            PyValue e_extend = TRY(tal::py::add_values(e_row[j - 1], extend));
            PyValue e_open = TRY(tal::py::add_values(h_row[j - 1], open));
            PyValue* e = TRY(max_of(e_extend, e_open));
            PyValue f_extend = TRY(tal::py::add_values(f_above[j], extend));
            PyValue f_open = TRY(tal::py::add_values(h_above[j], open));
            PyValue* f = TRY(max_of(f_extend, f_open));
            pair[1] = letters2[static_cast<size_t>(j - 1)];
            PyValue s = TRY(tal::py::call_value(score, pair));
            PyValue d = TRY(tal::py::add_values(h_above[j - 1], s));
            // max(d, e, f), taken in that order.
            PyValue* h = TRY(max_of(d, *e));
            h = TRY(max_of(*h, *f));
            PyValue floored;
            if (how == AlignMode::Local) {
                bool negative = TRY(tal::py::less_than(*h, zero));
                if (negative) {
                    floored = tal::py::make_float(0.0);
                    h = &floored;
                }
            }
            bool better = TRY(tal::py::less_than(best, *h));
            if (better) best = *h;
            // h may be e or f itself, so it is copied before they move.
            h_row[j] = *h;
            e_row[j] = std::move(*e);
            f_row[j] = std::move(*f);
        }
    }

    switch (how) {
    case AlignMode::Global: return (*H.rows[n])[m];
    case AlignMode::Local: return best;
    case AlignMode::Semiglobal: {
        // The last row, then the last column: trailing gaps of either sequence are free.
        ValueVector ends(H.rows[n]->begin(), H.rows[n]->end());
        for (int64_t i = 0; i <= n; ++i) ends.push_back((*H.rows[i])[m]);
        PyValue candidates[] = {tal::py::make_list(std::move(ends))};
        return tal::py::min_max(candidates, true);
    }
    }
    TAL_PANIC("unknown alignment mode");
}

// A cell of the plain-number form: an int or a float of the runtime, held as a double. Every int
// that can arise stays below 2^53 in magnitude (see `plain_scores`), so the double holds it
// exactly, and the runtime's own rules for these kinds are then plain double arithmetic: int + int
// is exact, int + float and an int compared with a float take the int as a double.
struct Plain {
    double v;
    bool is_int;
};

Plain plain_add(Plain a, Plain b) { return Plain{a.v + b.v, a.is_int && b.is_int}; }

std::optional<Plain> plain_of(const PyValue& v) {
    if (v.is(tal::py::Kind::Int)) return Plain{static_cast<double>(v.as_int()), true};
    if (v.is(tal::py::Kind::Float)) return Plain{v.as_float(), false};
    return std::nullopt;
}

PyValue value_of(Plain p) { return p.is_int ? tal::py::make_int(static_cast<int64_t>(p.v)) : tal::py::make_float(p.v); }

// What the plain-number form needs: each letter as an index into the substitution scores of every
// pair of letters that occurs, and the gap scores.
struct PlainScores {
    std::vector<uint32_t> index1, index2;
    size_t width = 0;         // the distinct letters of the second sequence
    std::vector<Plain> pair;  // row: letter of the first sequence; column: of the second
    Plain open{}, extend{};
};

// The plain-number form applies when every score is an int or a float, every sum a path through
// the tables can make stays where a double holds an int exactly, and the substitution scores are
// a fixed table of letter pairs that costs no work units. Otherwise it is nullopt and the runtime
// values do the work. A scorer called here is called again by the value form, so it must be one
// that gives the same answer every time, as the substitution scores of this module do.
std::optional<PlainScores> plain_scores(std::string_view text1, std::string_view text2, const PyValue& score,
                                        const PyValue& open, const PyValue& extend, const ValueVector& row_edge,
                                        const ValueVector& column_edge) {
    PlainScores out;
    auto o = plain_of(open);
    auto x = plain_of(extend);
    if (!o || !x) return std::nullopt;
    out.open = *o;
    out.extend = *x;
    double largest = std::max(std::fabs(o->v), std::fabs(x->v));
    for (const ValueVector* edge : {&row_edge, &column_edge})
        for (const PyValue& g : *edge)
            if (!plain_of(g)) return std::nullopt;
    LetterCodes codes1, codes2;
    out.index1 = codes1.encode_text(text1);
    out.index2 = codes2.encode_text(text2);
    out.width = codes2.size();
    out.pair.reserve(codes1.size() * codes2.size());
    const tal::py::WorkLimit before = tal::py::work_limit();
    std::array<PyValue, 2> args;
    for (uint32_t a = 0; a < codes1.size(); ++a) {
        args[0] = tal::py::make_str(codes1.text(a));
        for (uint32_t b = 0; b < codes2.size(); ++b) {
            args[1] = tal::py::make_str(codes2.text(b));
            auto s = tal::py::call_value(score, args);
            std::optional<Plain> p = s ? plain_of(*s) : std::nullopt;
            if (!p || tal::py::work_limit().counter != before.counter) {
                tal::py::work_limit() = before;
                return std::nullopt;
            }
            largest = std::max(largest, std::fabs(p->v));
            out.pair.push_back(*p);
        }
    }
    // No cell sums more than len(seq1) + len(seq2) + 1 scores.
    const double steps = static_cast<double>(out.index1.size() + out.index2.size() + 1);
    if (!(steps * largest <= 0x1p52)) return std::nullopt;
    return out;
}

// How a table keeps its cells on machine numbers. Each form gives the runtime's result for the
// scores it takes, bit for bit and of the same kind: `add` is the runtime's + of a cell and a
// score, `greater(y, x)` whether max(x, y) takes y (only when it is strictly greater, so of equal
// values the first stays).
//
// Every score an int: a cell is 4 v + 1 for the int v and 4 v for the float v (the tables begin
// with the float 0.0, so both kinds occur). No sum passes 2^52 in size (see `plain_scores`), so
// the code is exact in 64 bits, an int score added as 4 s keeps the cell's kind, and values differ
// by at least 4 where they differ at all: y's value is greater than x's exactly when y > x + 1.
// Minus infinity (a float) is a value far below any sum; a table's answer never is one.
struct IntCells {
    using Cell = int64_t;
    static Cell score(Plain p) { return 4 * static_cast<int64_t>(p.v); }
    static Cell edge(Plain p) { return 4 * static_cast<int64_t>(p.v) + 1; }
    static constexpr Cell zero_float = 0;
    static constexpr Cell minus_infinity = std::numeric_limits<int64_t>::min() / 4;
    static Cell add(Cell cell, Cell score) { return cell + score; }
    static bool greater(Cell y, Cell x) { return y > x + 1; }
    // A cell below zero becomes the float 0.0 (whose code is 0), without a branch.
    static Cell at_least_zero(Cell cell) { return std::max<Cell>(cell, 0); }
    static PyValue value(Cell cell) {
        const int64_t v = cell >> 2;  // the floor of cell / 4, as cell - v * 4 is its kind bit
        return (cell & 1) != 0 ? tal::py::make_int(v) : tal::py::make_float(static_cast<double>(v));
    }
};

// Every score a float: every cell is a float, and the runtime's operations are the double's own.
struct FloatCells {
    using Cell = double;
    static Cell score(Plain p) { return p.v; }
    static Cell edge(Plain p) { return p.v; }
    static constexpr Cell zero_float = 0.0;
    static constexpr Cell minus_infinity = -std::numeric_limits<double>::infinity();
    static Cell add(Cell cell, Cell score) { return cell + score; }
    static bool greater(Cell y, Cell x) { return y > x; }
    // A cell below zero becomes 0.0 and -0.0 stays: 0.0 > cell ? 0.0 : cell, which is what the
    // processor's max of two doubles computes, without a branch the scores would mispredict.
    static Cell at_least_zero(Cell cell) {
#if defined(__SSE2__)
        return _mm_cvtsd_f64(_mm_max_sd(_mm_setzero_pd(), _mm_set_sd(cell)));
#else
        return 0.0 > cell ? 0.0 : cell;
#endif
    }
    static PyValue value(Cell cell) { return tal::py::make_float(cell); }
};

// Ints and floats together: a cell is a double and its kind.
struct MixedCells {
    using Cell = Plain;
    static Cell score(Plain p) { return p; }
    static Cell edge(Plain p) { return p; }
    static constexpr Cell zero_float{0.0, false};
    static constexpr Cell minus_infinity{-std::numeric_limits<double>::infinity(), false};
    static Cell add(Cell cell, Cell score) { return plain_add(cell, score); }
    static bool greater(Cell y, Cell x) { return x.v < y.v; }
    static Cell at_least_zero(Cell cell) { return cell.v < 0.0 ? zero_float : cell; }
    static PyValue value(Cell cell) { return value_of(cell); }
};

// max(x, y) as Python takes it.
template <class Cells>
typename Cells::Cell larger(typename Cells::Cell x, typename Cells::Cell y) {
    return Cells::greater(y, x) ? y : x;
}

// The cell recursions on machine numbers, one row at a time: the same operations in the same
// order as `align_values`, so the same result of the same kind, in memory of two rows instead of
// three tables. One kernel serves every gap model (a linear gap is an opening score equal to its
// extension) and every mode.
template <class Cells, AlignMode how>
PyValue align_table(const PlainScores& scores, const ValueVector& row_edge, const ValueVector& column_edge) {
    using Cell = typename Cells::Cell;
    const size_t n = scores.index1.size();
    const size_t m = scores.index2.size();
    std::vector<Cell> pair(scores.pair.size());
    for (size_t k = 0; k < pair.size(); ++k) pair[k] = Cells::score(scores.pair[k]);
    std::vector<Cell> h_above(m + 1, Cells::zero_float), h_row(m + 1, Cells::zero_float);
    std::vector<Cell> f_row(m + 1, Cells::minus_infinity);
    if constexpr (how == AlignMode::Global)
        for (size_t j = 1; j <= m; ++j) h_above[j] = Cells::edge(*plain_of(row_edge[j - 1]));
    std::vector<Cell> last_column;
    if constexpr (how == AlignMode::Semiglobal) {
        last_column.resize(n + 1);
        last_column[0] = h_above[m];
    }

    Cell best = Cells::zero_float;
    const Cell open = Cells::score(scores.open), extend = Cells::score(scores.extend);
    const uint32_t* const index2 = scores.index2.data();
    for (size_t i = 1; i <= n; ++i) {
        if constexpr (how == AlignMode::Global) h_row[0] = Cells::edge(*plain_of(column_edge[i - 1]));
        else h_row[0] = Cells::zero_float;
        Cell e_left = Cells::minus_infinity;
        const Cell* const pair_row = pair.data() + scores.index1[i - 1] * scores.width;
        Cell* const h = h_row.data();
        const Cell* const above = h_above.data();
        Cell* const f_of = f_row.data();
        for (size_t j = 1; j <= m; ++j) {
            const Cell e = larger<Cells>(Cells::add(e_left, extend), Cells::add(h[j - 1], open));
            const Cell f = larger<Cells>(Cells::add(f_of[j], extend), Cells::add(above[j], open));
            const Cell d = Cells::add(above[j - 1], pair_row[index2[j - 1]]);
            Cell cell = larger<Cells>(larger<Cells>(d, e), f);
            if constexpr (how == AlignMode::Local) {
                cell = Cells::at_least_zero(cell);
                best = larger<Cells>(best, cell);
            }
            h[j] = cell;
            e_left = e;
            f_of[j] = f;
        }
        if constexpr (how == AlignMode::Semiglobal) last_column[i] = h_row[m];
        std::swap(h_above, h_row);
    }

    if constexpr (how == AlignMode::Global) return Cells::value(h_above[m]);
    if constexpr (how == AlignMode::Local) return Cells::value(best);
    // The last row, then the last column: trailing gaps of either sequence are free. The first of
    // equal maxima stays, as in max().
    Cell top = h_above[0];
    for (size_t j = 1; j <= m; ++j) top = larger<Cells>(top, h_above[j]);
    for (const Cell& cell : last_column) top = larger<Cells>(top, cell);
    return Cells::value(top);
}

// Where every cell is a float of a whole value and none is -0.0, equal cells cannot be told apart:
// which of two equal candidates max() keeps changes nothing, so the maxima may be taken in any
// order, and the cells are exact in 64-bit ints (no sum passes 2^52 in size). That is the case in
// local and semiglobal mode, whose tables begin with the float 0.0 (a float plus an int is a
// float), and in global mode when every score is a float; no -0.0 arises from scores that hold
// none, as a sum is -0.0 only when both its terms are. The recursion then keeps off its one chain
// from cell to cell all it can: max(diagonal, above) does not wait for the cell before. With a
// linear gap a cell is never below its own gap-ending cell (H = max(D, E, F) >= E), so the gap
// tables reduce to the cell before and the cell above, plus the gap.
template <AlignMode how, bool linear>
PyValue align_whole_floats(const PlainScores& scores, const ValueVector& row_edge, const ValueVector& column_edge) {
    using Cell = int64_t;
    const size_t n = scores.index1.size();
    const size_t m = scores.index2.size();
    auto whole = [](Plain p) { return static_cast<Cell>(p.v); };
    std::vector<Cell> pair(scores.pair.size());
    for (size_t k = 0; k < pair.size(); ++k) pair[k] = whole(scores.pair[k]);
    // Far below any sum, and far enough above the lowest int that a gap added to it cannot wrap.
    constexpr Cell minus_infinity = std::numeric_limits<Cell>::min() / 4;
    std::vector<Cell> h_above(m + 1, 0), h_row(m + 1, 0);
    std::vector<Cell> f_row(linear ? 0 : m + 1, minus_infinity);
    if constexpr (how == AlignMode::Global)
        for (size_t j = 1; j <= m; ++j) h_above[j] = whole(*plain_of(row_edge[j - 1]));
    std::vector<Cell> last_column;
    if constexpr (how == AlignMode::Semiglobal) {
        last_column.resize(n + 1);
        last_column[0] = h_above[m];
    }
    Cell best = 0;
    const Cell open = whole(scores.open), extend = whole(scores.extend);
    const uint32_t* const index2 = scores.index2.data();
    for (size_t i = 1; i <= n; ++i) {
        if constexpr (how == AlignMode::Global) h_row[0] = whole(*plain_of(column_edge[i - 1]));
        else h_row[0] = 0;
        const Cell* const pair_row = pair.data() + scores.index1[i - 1] * scores.width;
        Cell* const h = h_row.data();
        const Cell* const above = h_above.data();
        Cell left = h[0];
        Cell e_left = minus_infinity;
        for (size_t j = 1; j <= m; ++j) {
            const Cell d = above[j - 1] + pair_row[index2[j - 1]];
            Cell cell;
            if constexpr (linear) {
                cell = std::max(std::max(d, above[j] + open), left + open);
            } else {
                const Cell f = std::max(f_row[j] + extend, above[j] + open);
                f_row[j] = f;
                const Cell e = std::max(e_left + extend, left + open);
                e_left = e;
                cell = std::max(std::max(d, f), e);
            }
            if constexpr (how == AlignMode::Local) {
                cell = std::max<Cell>(cell, 0);
                best = std::max(best, cell);
            }
            h[j] = cell;
            left = cell;
        }
        if constexpr (how == AlignMode::Semiglobal) last_column[i] = h_row[m];
        std::swap(h_above, h_row);
    }
    Cell answer = best;
    if constexpr (how == AlignMode::Global) answer = h_above[m];
    if constexpr (how == AlignMode::Semiglobal) {
        answer = *std::max_element(h_above.begin(), h_above.end());
        answer = std::max(answer, *std::max_element(last_column.begin(), last_column.end()));
    }
    return tal::py::make_float(static_cast<double>(answer));
}

// Whether every cell of the table is a float of a whole value other than -0.0 (see
// `align_whole_floats`).
bool cells_are_whole_floats(AlignMode how, const PlainScores& scores, const ValueVector& row_edge,
                            const ValueVector& column_edge) {
    bool floats = true;
    auto whole = [&](Plain p) {
        floats = floats && !p.is_int;
        return std::trunc(p.v) == p.v && !(p.v == 0.0 && std::signbit(p.v));
    };
    bool all_whole = whole(scores.open) && whole(scores.extend);
    for (const Plain& p : scores.pair) all_whole = all_whole && whole(p);
    for (const ValueVector* edge : {&row_edge, &column_edge})
        for (const PyValue& g : *edge) all_whole = all_whole && whole(*plain_of(g));
    return all_whole && (how != AlignMode::Global || floats);
}

PyValue align_whole_floats_in(AlignMode how, const PlainScores& scores, const ValueVector& row_edge,
                              const ValueVector& column_edge) {
    const bool linear = scores.open.v == scores.extend.v;
    switch (how) {
    case AlignMode::Global:
        return linear ? align_whole_floats<AlignMode::Global, true>(scores, row_edge, column_edge)
                      : align_whole_floats<AlignMode::Global, false>(scores, row_edge, column_edge);
    case AlignMode::Local:
        return linear ? align_whole_floats<AlignMode::Local, true>(scores, row_edge, column_edge)
                      : align_whole_floats<AlignMode::Local, false>(scores, row_edge, column_edge);
    case AlignMode::Semiglobal:
        return linear ? align_whole_floats<AlignMode::Semiglobal, true>(scores, row_edge, column_edge)
                      : align_whole_floats<AlignMode::Semiglobal, false>(scores, row_edge, column_edge);
    }
    TAL_PANIC("unknown alignment mode");
}

template <class Cells>
PyValue align_table_in(AlignMode how, const PlainScores& scores, const ValueVector& row_edge,
                       const ValueVector& column_edge) {
    switch (how) {
    case AlignMode::Global: return align_table<Cells, AlignMode::Global>(scores, row_edge, column_edge);
    case AlignMode::Local: return align_table<Cells, AlignMode::Local>(scores, row_edge, column_edge);
    case AlignMode::Semiglobal: return align_table<Cells, AlignMode::Semiglobal>(scores, row_edge, column_edge);
    }
    TAL_PANIC("unknown alignment mode");
}

// The plain-number form: the work units the value form would charge in the cells are charged at
// once; when they would pass the limit it is nullopt, and the value form runs and stops where it
// must. The cells are ints where every score is one, floats where every score is one, and both
// kinds with their kind beside them otherwise.
std::optional<PyValue> align_plain(AlignMode how, const PlainScores& scores, const ValueVector& row_edge,
                                   const ValueVector& column_edge) {
    const size_t n = scores.index1.size();
    const size_t m = scores.index2.size();
    // Per cell: five additions and four comparisons, the test against zero (local mode) and the
    // comparison with the best score; in semiglobal mode the max over the last row and column
    // compares each of those n + m + 2 cells but the first.
    const uint64_t units_per_cell = how == AlignMode::Local ? 11 : 10;
    tal::py::WorkLimit& work = tal::py::work_limit();
    const uint64_t cells = static_cast<uint64_t>(n) * m;
    const uint64_t end_units = how == AlignMode::Semiglobal ? n + m + 1 : 0;
    if (work.counter > work.limit || (work.limit - work.counter) < end_units ||
        (cells != 0 && (work.limit - work.counter - end_units) / cells < units_per_cell))
        return std::nullopt;

    bool all_ints = scores.open.is_int && scores.extend.is_int;
    bool all_floats = !scores.open.is_int && !scores.extend.is_int;
    for (const Plain& p : scores.pair) {
        all_ints = all_ints && p.is_int;
        all_floats = all_floats && !p.is_int;
    }
    // Outside global mode every cell is a float, whatever the scores' kinds: the tables begin with
    // the float 0.0. In global mode the edges are sums of the gap scores, of their kinds.
    PyValue result;
    if (cells_are_whole_floats(how, scores, row_edge, column_edge))
        result = align_whole_floats_in(how, scores, row_edge, column_edge);
    else if (all_floats || how != AlignMode::Global)
        result = align_table_in<FloatCells>(how, scores, row_edge, column_edge);
    else if (all_ints) result = align_table_in<IntCells>(how, scores, row_edge, column_edge);
    else result = align_table_in<MixedCells>(how, scores, row_edge, column_edge);
    work.counter += cells * units_per_cell + end_units;
    return result;
}

}  // namespace

PyValue NEG_INF() {
    // A float lives inside the value itself, so every thread's copy is its own.
    return tal::py::make_float(-std::numeric_limits<double>::infinity());
}

ValueResult check_alignment_size(const PyValue& seq1, const PyValue& seq2, const PyValue& params) {
    PyValue n = TRY(tal::py::builtin_len(seq1));
    PyValue m = TRY(tal::py::builtin_len(seq2));
    PyValue cells = TRY(tal::py::mul_values(n, m));
    bool fits = TRY(tal::py::less_equal(cells, tal::py::make_int(max_alignment_cells)));
    TRY(require_that(fits, msg::sequences_too_long));
    PyValue pairs = TRY(tal::py::call_method(params, "items", {}));
    ValueVector items = TRY(tal::py::collect_items(pairs));
    for (const PyValue& pair : items) {
        const ValueVector& name_value = pair.as<tal::py::PyTuple>().items;
        TRY(check_finite(name_value[0], tal::py::make_tuple({name_value[1]})));
    }
    return PyValue();
}

PyValue make_match_scorer(PyValue match, PyValue mismatch) {
    return make_function([match = std::move(match), mismatch = std::move(mismatch)](std::span<const PyValue> args) {
        return match_score(match, mismatch, args);
    });
}

ValueResult align_score(const PyValue& seq1, const PyValue& seq2, const PyValue& score, const PyValue& open,
                        const PyValue& extend, const PyValue& mode) {
    const AlignMode how = mode_of(mode);
    PyValue n_value = TRY(tal::py::builtin_len(seq1));
    PyValue m_value = TRY(tal::py::builtin_len(seq2));
    const int64_t n = n_value.as_int();
    const int64_t m = m_value.as_int();

    // The leading gaps along both edges (global mode only), in the order the tables take them.
    ValueVector row_edge, column_edge;
    if (how == AlignMode::Global) {
        for (int64_t i = 1; i <= n; ++i) column_edge.push_back(TRY(edge_gap(i, open, extend)));
        for (int64_t j = 1; j <= m; ++j) row_edge.push_back(TRY(edge_gap(j, open, extend)));
    }
    if (seq1.is(tal::py::Kind::Str) && seq2.is(tal::py::Kind::Str)) {
        auto scores = plain_scores(seq1.as<tal::py::PyStr>().text, seq2.as<tal::py::PyStr>().text, score, open, extend,
                                   row_edge, column_edge);
        if (scores && scores->index1.size() == static_cast<size_t>(n) &&
            scores->index2.size() == static_cast<size_t>(m)) {
            if (auto fast = align_plain(how, *scores, row_edge, column_edge)) return std::move(*fast);
        }
    }
    // The letters as one-letter texts, taken once instead of by index in every cell.
    ValueVector letters1 = TRY(tal::py::collect_items(seq1));
    ValueVector letters2 = TRY(tal::py::collect_items(seq2));
    return align_values(how, letters1, letters2, score, open, extend, row_edge, column_edge);
}

ValueResult compute_bio_global_alignment_score(PyValue seq1, PyValue seq2, PyValue match, PyValue mismatch,
                                               PyValue gap) {
    return linear_gap_score(seq1, seq2, match, mismatch, gap, k_global);
}

ValueResult compute_bio_local_alignment_score(PyValue seq1, PyValue seq2, PyValue match, PyValue mismatch,
                                              PyValue gap) {
    return linear_gap_score(seq1, seq2, match, mismatch, gap, k_local);
}

ValueResult compute_bio_semiglobal_alignment_score(PyValue seq1, PyValue seq2, PyValue match, PyValue mismatch,
                                                   PyValue gap) {
    return linear_gap_score(seq1, seq2, match, mismatch, gap, k_semiglobal);
}

ValueResult compute_bio_global_alignment_affine(PyValue seq1, PyValue seq2, PyValue match, PyValue mismatch,
                                                PyValue open, PyValue extend) {
    return affine_gap_score(seq1, seq2, match, mismatch, open, extend, k_global);
}

ValueResult compute_bio_local_alignment_affine(PyValue seq1, PyValue seq2, PyValue match, PyValue mismatch,
                                               PyValue open, PyValue extend) {
    return affine_gap_score(seq1, seq2, match, mismatch, open, extend, k_local);
}

ValueResult compute_bio_protein_global_blosum62(PyValue seq1, PyValue seq2, PyValue open, PyValue extend) {
    return blosum62_score_of(seq1, seq2, open, extend, k_global);
}

ValueResult compute_bio_protein_local_blosum62(PyValue seq1, PyValue seq2, PyValue open, PyValue extend) {
    return blosum62_score_of(seq1, seq2, open, extend, k_local);
}

}  // namespace bio
