// The input distance matrix of a tree-building capability as a heat table, rows and columns
// numbered, with the answer's one-number-per-taxon list as a last column when there is one.
#include <fmt/format.h>

#include "figures/genetics_tree_figures.hpp"
#include "tal/figures/records.hpp"

namespace bio {

namespace {
// Above this size the figure is refused outright; the matrix is not cut down to fit.
constexpr size_t max_taxa = 12;
}

// Gives nothing when D cannot be read, when it has more than max_taxa rows, or when the returned
// list does not hold one value per row. That last check has to come before the loop, which reads
// returned->values[k] for each row.
Figure distance_matrix_figure(tal::FigureContext& context, std::string_view title,
                              const std::optional<ReturnedColumn>& returned, std::string_view caption_tail) {
    std::optional<tal::Matrix> d = tal::input_matrix(context, "D");
    if (!d) return std::nullopt;
    size_t n = d->size();
    if (n > max_taxa) return std::nullopt;
    if (returned && returned->values.size() != n) return std::nullopt;
    std::vector<std::vector<figs::TableCell>> cells;
    std::vector<std::string> labels;
    for (size_t k = 0; k < n; ++k) {
        std::vector<figs::TableCell> row((*d)[k].begin(), (*d)[k].end());
        if (returned) {
            // The empty cell sets the answer apart from the distances: for 3 taxa a row is three
            // distances, a blank and the returned value. The column headings below must gain the
            // same two entries in the same order.
            row.emplace_back(std::nullopt);
            row.emplace_back(returned->values[k]);
        }
        cells.push_back(std::move(row));
        labels.push_back(std::to_string(k + 1));
    }
    std::vector<std::string> columns = labels;
    if (returned) {
        columns.emplace_back();
        columns.push_back(returned->name);
    }
    figs::Drawn table = figs::matrix_table_svg(cells, labels, columns, "taxon", "", caption_tail, std::nullopt, {}, 4);
    std::string caption = fmt::format(
        "The matrices of the inputs given as a heat map (rows and columns numbered; each cell shaded by its "
        "magnitude): D (input){}. {}.",
        returned ? fmt::format(" and {} (returned, the last column)", returned->name) : std::string(), caption_tail);
    return tal::make_model_figure(context, "matrix", title, table.y, caption, table.body);
}

}  // namespace bio
