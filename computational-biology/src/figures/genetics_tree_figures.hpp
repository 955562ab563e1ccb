#pragma once
// genetics_tree_figures: figures shared by the tree and genetics figures: the distance matrix, the trees of
// neighbour joining and Faith's diversity, the genotype Punnett square and the pedigree.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/kit_builder.hpp"

namespace bio {

// ---- Bars over counts that span orders of magnitude ----

// A list of numbers as a JSON-array input of a re-run; a non-finite number becomes null.
tal::InputValue number_list_input(std::span<const double> values);
// A plot whose x axis holds n categories (category i centred at i + 0.5, no ticks) and whose y axis
// is logarithmic from the smaller to the larger of a and b, widened by 1.25 at both ends.
figs::Plot log_bar_frame(size_t n, std::string_view y_title, std::string_view header, double a, double b);
// One bar at data x from y0 to y1 (either order), clamped to the frame; nothing when not drawable.
void draw_bar_segment(figs::Plot& plot, double x, double y0, double y1, std::string_view css_class, double width);
struct CategoryLabel {
    double x = 0;
    std::string label;
};
// Labels under the frame at data x positions, cut to 10 characters.
void draw_category_labels(figs::Plot& plot, const std::vector<CategoryLabel>& items);

// ---- Bars of labelled values ----

// One bar per labelled value on a linear axis that always includes 0, each value written on its
// bar, labels horizontal or rotated, whichever fits; the i-th class colours the i-th bar ("talp-b"
// past the end of the list). Nothing for no labels, mismatched lists or a value that is not finite.
// The body is meant for a "bars" figure of height 340.
std::optional<std::string> value_bar_chart(const std::vector<std::string>& labels, const std::vector<double>& values,
                                           const std::vector<std::string>& classes, std::string_view y_title,
                                           std::string_view header);
// The text cut at every comma, each piece trimmed and stripped of blanks; empty pieces kept
// ('A-B, C D ,E,' gives "A-B", "CD", "E" and "").
std::vector<std::string> compact_comma_pieces(std::string_view text);

// A returned list shown as the matrix's last column, headed by its name.
struct ReturnedColumn {
    std::string name;
    std::vector<double> values;
};

Figure distance_matrix_figure(tal::FigureContext& context, std::string_view title,
                              const std::optional<ReturnedColumn>& returned, std::string_view caption_tail);
Figure genotype_punnett_figure(tal::FigureContext& context);
Figure faith_pd_tree_figure(tal::FigureContext& context);
Figure nj_tree_figure(tal::FigureContext& context);
Figure pedigree_figure(tal::FigureContext& context);

}  // namespace bio
