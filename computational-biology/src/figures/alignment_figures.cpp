// The alignment table: every cell is a run of the capability on two prefixes, so the table shows
// what the model computes rather than a second implementation of its recurrence.
#include "figures/alignment_figures.hpp"

#include <fmt/format.h>

#include <cmath>

#include "figures/kit_chart.hpp"
#include "tal/figures/records.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::CellPosition;
using figs::TableCell;
using Table = std::vector<std::vector<TableCell>>;

// Each inner cell costs a run of the model, so 16 by 16 letters caps a figure at 256 runs.
constexpr size_t max_prefix = 16;
constexpr double trace_tolerance = 1e-9;

std::optional<std::vector<char32_t>> trimmed_chars(const tal::FigureContext& context, std::string_view name) {
    std::optional<std::string> text = tal::input_text(context, name);
    if (!text) return std::nullopt;
    return figs::collect_chars(tal::text::trim(*text));
}

std::vector<std::string> label_letters(const std::vector<char32_t>& chars) {
    std::vector<std::string> labels;
    for (char32_t c : chars) labels.push_back(figs::string_from_chars(std::span(&c, 1)));
    return labels;
}

void prepend_label(std::vector<std::string>& labels, std::string first) {
    labels.insert(labels.begin(), std::move(first));
}

// Amounts added to a neighbouring cell's value on each kind of move. They are signed: an edit
// distance adds 0, 1 and 1, while a score takes its gap value as given, so a penalty must already
// be negative.
struct Costs {
    double match;
    double mismatch;
    double gap;
};

// One path back from the bottom-right cell to (0, 0) through cells that satisfy the recurrence,
// preferring the diagonal, then up, then left; nothing when some cell has no explaining move.
std::optional<std::vector<CellPosition>> trace_path(const Table& table, const std::vector<char32_t>& a,
                                                    const std::vector<char32_t>& b, const Costs& costs) {
    // i and j are prefix lengths and table indexes at once, so the table must include the edge row
    // and column.
    size_t i = a.size();
    size_t j = b.size();
    std::vector<CellPosition> path = {{i, j}};
    // An empty cell explains nothing, which keeps the path on filled cells and makes the
    // dereference below valid after each move; the starting corner is the caller's to check.
    auto explains = [&](size_t r, size_t c, double step, double v) {
        return table[r][c] && std::fabs(*table[r][c] + step - v) < trace_tolerance;
    };
    while (i > 0 || j > 0) {
        double v = *table[i][j];
        // Letter i of a prefix is a[i - 1]. For AC against AG as an edit distance, the corner
        // holds 1 and its diagonal neighbour 0: 0 + mismatch 1 = 1, so the path goes (2, 2), (1,
        // 1), (0, 0).
        if (i > 0 && j > 0 && explains(i - 1, j - 1, a[i - 1] == b[j - 1] ? costs.match : costs.mismatch, v)) {
            --i;
            --j;
        } else if (i > 0 && explains(i - 1, j, costs.gap, v)) {
            --i;
        } else if (j > 0 && explains(i, j - 1, costs.gap, v)) {
            --j;
        } else {
            return std::nullopt;
        }
        path.push_back({i, j});
    }
    return path;
}

std::vector<CellPosition> copy_path_points(const std::vector<CellPosition>& traced) { return traced; }

std::string_view edge_note(DpTableMode mode) {
    switch (mode) {
    case DpTableMode::EditDistance: return "; the top row and left column are the distances to the empty string";
    case DpTableMode::GlobalLinear: return "; the top row and left column are the all-gap scores";
    case DpTableMode::GlobalPrefixes: return "";
    case DpTableMode::Semiglobal: return "; end gaps are free, so the edge row and column are 0";
    case DpTableMode::Local: return "; a local score is never below 0, so the edge row and column are 0";
    }
    return "";
}

}  // namespace

// Fills the table, requires its corner to reproduce the returned answer, then picks the cells to
// outline or ring for the mode. Size and run budget are checked before the first run, so a table
// that is too large costs nothing.
Figure dp_table_figure(tal::FigureContext& context, DpTableMode mode, std::string_view title,
                       std::string_view caption_head) {
    std::optional<std::vector<char32_t>> first = trimmed_chars(context, "seq1");
    std::optional<std::vector<char32_t>> second = trimmed_chars(context, "seq2");
    if (!first || !second) return std::nullopt;
    std::string_view value_name = mode == DpTableMode::EditDistance ? "distance" : "score";
    std::optional<double> answer = tal::outcome_number(context.answer, value_name);
    if (!answer) return std::nullopt;
    size_t n = first->size();
    size_t m = second->size();
    if (n == 0 || m == 0 || n > max_prefix || m > max_prefix) return std::nullopt;
    // left is unsigned, so the limit is compared before subtracting: once runs has passed it, the
    // difference would wrap to a huge budget.
    uint32_t left = context.runs >= context.run_limit ? 0 : context.run_limit - context.runs;
    if (left < n * m + 2) return std::nullopt;
    std::optional<double> gap = tal::si_value_of(context.answer.si, "gap");
    bool edges = mode != DpTableMode::GlobalPrefixes;
    // Without edges the pair (i, j) sits at [i - 1][j - 1]. For 3 and 4 letters the table is 4 by
    // 5 with edges and 3 by 4 without.
    size_t offset = edges ? 0 : 1;
    Table table(n + 1 - offset, std::vector<TableCell>(m + 1 - offset));
    if (edges) {
        // Edge cells stand for an empty prefix and are filled by formula, without a run. With a
        // gap of -2, index 3 of a linear global alignment holds 3 * -2 = -6; without a gap value
        // it stays empty.
        auto edge = [&](size_t index) -> TableCell {
            double k = static_cast<double>(index);
            if (mode == DpTableMode::EditDistance) return k;
            if (mode == DpTableMode::GlobalLinear) return gap ? TableCell(k * *gap) : std::nullopt;
            return 0.0;
        };
        for (size_t j = 0; j <= m; ++j) table[0][j] = edge(j);
        for (size_t i = 0; i <= n; ++i) table[i][0] = edge(i);
    }
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
                context, {{"seq1", tal::InputValue::text(figs::string_from_chars(std::span(*first).first(i)))},
                          {"seq2", tal::InputValue::text(figs::string_from_chars(std::span(*second).first(j)))}});
            if (run) table[i - offset][j - offset] = tal::outcome_number(*run, value_name);
        }
    CellPosition corner{n - offset, m - offset};
    const TableCell& last = table[corner.row][corner.column];
    // The last cell is a fresh run on the full sequences and must agree with the answer: relative
    // 1e-9 for large values, absolute below 1, so 250 allows 2.5e-7. The negated <= refuses a NaN
    // as well.
    if (!last || !(std::fabs(*last - *answer) <= std::max(std::fabs(*answer), 1.0) * 1e-9)) return std::nullopt;
    std::vector<CellPosition> path;
    std::optional<CellPosition> ring = corner;
    bool traced = false;
    if (mode == DpTableMode::EditDistance || mode == DpTableMode::GlobalLinear) {
        std::optional<Costs> costs;
        if (mode == DpTableMode::EditDistance) {
            costs = Costs{0, 1, 1};
        } else {
            std::optional<double> match = tal::si_value_of(context.answer.si, "match");
            std::optional<double> mismatch = tal::si_value_of(context.answer.si, "mismatch");
            if (!match || !mismatch || !gap) return std::nullopt;
            costs = Costs{*match, *mismatch, *gap};
        }
        // A failed trace does not drop the figure: the path stays empty and the closing sentence
        // falls back to the one about the ringed corner.
        if (std::optional<std::vector<CellPosition>> found = trace_path(table, *first, *second, *costs)) {
            path = copy_path_points(*found);
            traced = true;
        }
    } else if (mode == DpTableMode::Local) {
        // The ring is cleared first because an empty ring keeps the outer loop going; break leaves
        // the inner loop alone. Row order decides between equal cells: an optimum at (2, 5) and
        // (4, 3) is ringed at (2, 5).
        ring.reset();
        for (size_t r = 0; r < table.size() && !ring; ++r)
            for (size_t c = 0; c < table[r].size(); ++c)
                if (table[r][c] && std::fabs(*table[r][c] - *answer) < trace_tolerance) {
                    ring = CellPosition{r, c};
                    break;
                }
    }
    std::vector<std::string> row_labels = label_letters(*first);
    std::vector<std::string> column_labels = label_letters(*second);
    if (edges) {
        prepend_label(row_labels, "-");
        prepend_label(column_labels, "-");
    }
    std::string value_text = figs::format_number(6, *answer);
    figs::Drawn drawn = figs::matrix_table_svg(table, row_labels, column_labels, "first sequence (prefix length down)",
                                               "second sequence (prefix length across)",
                                               fmt::format("{} = {}", value_name, value_text), ring, path, 4);
    std::string closing;
    if (traced)
        closing = fmt::format(
            "The outlined cells trace one optimal path back through cells that satisfy the recurrence; the ringed "
            "bottom-right cell is the returned {} {}.",
            value_name, value_text);
    else if (mode == DpTableMode::Local)
        closing = fmt::format(
            "The ringed cell is the first where the returned optimum {} is reached: where the best local alignment ends.",
            value_text);
    else closing = fmt::format("The ringed bottom-right cell is the returned {} {}.", value_name, value_text);
    // n * m leaves out the edge cells, which are no runs. The edge note brings its own semicolon,
    // so an empty note leaves no stray punctuation.
    std::string caption = fmt::format(
        "{} of {} against {} as a table: cell (i, j) is the model's {} of the first i letters of the first sequence "
        "and the first j letters of the second ({} runs){}. {}",
        caption_head, figs::string_from_chars(*first), figs::string_from_chars(*second), value_name, n * m,
        edge_note(mode), closing);
    return tal::make_model_figure(context, "table", title, drawn.y, caption, drawn.body);
}

}  // namespace bio
