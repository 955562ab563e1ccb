// The effective size of a population whose census size changes from generation to generation:
// the sizes as bars on a logarithmic axis, with the returned Ne (their harmonic mean) drawn far
// below the arithmetic mean whenever one generation was a bottleneck.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

// The capability takes up to 200 generations; more than 40 bars would be too thin to read.
constexpr size_t max_generations = 40;

}  // namespace

Figure fluctuating_ne_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> sizes = tal::input_numbers(context, "sizes");
    std::optional<double> ne = tal::outcome_number(context.answer, "Ne");
    std::optional<double> retained = tal::outcome_number(context.answer, "retained");
    if (!sizes || !ne || !retained) return std::nullopt;
    size_t n = sizes->size();
    if (n == 0 || n > max_generations) return std::nullopt;
    for (double size : *sizes)
        if (!(size > 0)) return std::nullopt;
    double mean = std::accumulate(sizes->begin(), sizes->end(), 0.0) / static_cast<double>(n);
    std::vector<double> shown = *sizes;
    shown.push_back(*ne);
    auto [low, high] = figs::positive_range(shown);
    double floor = low * 0.5;
    figs::Plot plot = log_bar_frame(n, "census size (logarithmic)", "Ne = " + sig4(*ne), floor, high * 2);
    double count = static_cast<double>(n);
    double width = std::min(416 / count * 0.6, 60.0);
    for (size_t i = 0; i < n; ++i)
        draw_bar_segment(plot, static_cast<double>(i) + 0.5, floor, (*sizes)[i], "talp-b4", width);
    std::array<figs::Point, 2> mean_line = {{{0, mean}, {count, mean}}};
    figs::draw_curve(plot, mean_line, "talp-c4", "arithmetic mean", true);
    std::array<figs::Point, 2> ne_line = {{{0, *ne}, {count, *ne}}};
    figs::draw_curve(plot, ne_line, "talp-c", "Ne (harmonic mean)", false);
    std::vector<CategoryLabel> labels;
    for (size_t i = 0; i < n; i += n <= 20 ? 1 : 5)
        labels.push_back({static_cast<double>(i) + 0.5, std::to_string(i + 1)});
    draw_category_labels(plot, labels);
    figs::draw_label(plot, "middle", "talp-l", "generation", 292, 326);
    std::string caption = fmt::format(
        "Census sizes {} in successive generations (logarithmic axis): the model returns the effective size Ne = {}, "
        "the harmonic mean, which a bottleneck drags below the arithmetic mean {} (computed from the sizes for "
        "comparison); heterozygosity retained {}.",
        figs::format_list(*sizes), sig4(*ne), sig4(mean), sig4(*retained));
    return tal::make_model_figure(context, "bars", "Effective size of a fluctuating population", 340, caption,
                                  figs::finish_plot(plot));
}

}  // namespace bio
