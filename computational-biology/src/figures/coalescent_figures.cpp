// The expected genealogy of eight gene copies: one level for each coalescence at the time the
// model's own coalescent capability gives for 2 to 8 copies, the lineages joining pairwise at
// those levels up to their common ancestor. The given n shows in the value row and the caption.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/phylogeny_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

using figs::fixed1;

constexpr int copies = 8;
// Levels whose labels would overlap leave theirs out.
constexpr double label_gap = 13;

// Pixel height of a time, t = 0 at y 290 and t = T8 at y 50. Written in this order so that the
// tips and the ancestor land on exactly 290 and 50.
double time_y(double t, double t8) { return t * (-240) / t8 + 290; }

double tip_x(int k) { return 110 + k * 340.0 / 7; }

struct Lineage {
    double x = 0;
    double t = 0;
};

std::string vertical(double x, double y1, double y2) {
    return fmt::format("<path class=\"talp-k\" d=\"M{0},{1} L{0},{2}\"/>", fixed1(x), fixed1(y1), fixed1(y2));
}

// The typed "n" as a number: an integer as itself, a boolean as 1 or 0, anything else as NaN.
double number_of_input(const tal::TypedInput& input) {
    switch (input.kind()) {
    case tal::TypedInput::Kind::Int: return static_cast<double>(std::get<int64_t>(input.value));
    case tal::TypedInput::Kind::Bool: return std::get<bool>(input.value) ? 1.0 : 0.0;
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace

Figure coalescent_genealogy_figure(tal::FigureContext& context) {
    std::optional<double> ne = tal::si_value_of(context.answer.si, "Ne");
    std::optional<double> t_given = tal::outcome_number(context.answer, "t_mrca");
    if (!ne || !std::isfinite(*ne) || !t_given) return std::nullopt;
    // times[k] = T(k), the expected time to the common ancestor of k copies.
    std::array<double, copies + 1> times{};
    for (int k = 2; k <= copies; ++k) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(context,
                                                                              {{"n", tal::InputValue::integer(k)}});
        std::optional<double> t = run ? tal::outcome_number(*run, "t_mrca") : std::nullopt;
        if (!t) return std::nullopt;
        times[k] = *t;
    }
    const double t8 = times[copies];
    if (!(t8 > 0)) return std::nullopt;
    std::optional<tal::TypedInput> n_input = tal::typed_input(context, "n");
    if (!n_input) return std::nullopt;

    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">Ne = {}: T(8) = {} generations</text>",
                                   sig4(*ne), sig4(t8));
    std::vector<Lineage> lineages;
    for (int k = 0; k < copies; ++k) lineages.push_back({tip_x(k), 0});
    double last_label_y = std::numeric_limits<double>::infinity();
    size_t seed = 1;
    for (size_t j = copies - 1; j >= 1; --j) {
        double t = t8 - times[j];
        double y = time_y(t, t8);
        body += fmt::format("<path class=\"talp-c4\" stroke-dasharray=\"5 4\" d=\"M90,{0} L470,{0}\"/>", fixed1(y));
        if (std::fabs(last_label_y - y) >= label_gap) {
            body += fmt::format(
                "<text class=\"talp-t\" x=\"86\" y=\"{}\" text-anchor=\"end\" style=\"font-size:11px\">{}</text>",
                fixed1(y + 4), sig4(t));
            last_label_y = y;
        }
        // Which pair joins is fixed by the seed, not by the data: the tree only shows the times.
        size_t i = seed % j;
        Lineage a = lineages[i];
        Lineage b = lineages[i + 1];
        body += vertical(a.x, time_y(a.t, t8), y);
        body += vertical(b.x, time_y(b.t, t8), y);
        body += fmt::format("<path class=\"talp-k\" d=\"M{},{} L{},{}\"/>", fixed1(a.x), fixed1(y), fixed1(b.x),
                            fixed1(y));
        lineages[i] = {(a.x + b.x) / 2, t};
        lineages.erase(lineages.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        seed += 2;
    }
    double root_x = lineages[0].x;
    double root_y = time_y(t8, t8);
    // The stub above the root leaves from the marker's rim: the marker would hide the rest.
    body += vertical(root_x, root_y - 6, root_y - 10);
    body += fmt::format("<circle class=\"talp-m talp-hk\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", fixed1(root_x), fixed1(root_y));
    body += fmt::format("<text class=\"talp-mt\" x=\"{}\" y=\"{}\">MRCA</text>", fixed1(root_x + 10),
                        fixed1(root_y - 4));
    for (int k = 0; k < copies; ++k)
        body += fmt::format("<circle class=\"talp-kd\" cx=\"{}\" cy=\"290\" r=\"3\"/>", fixed1(tip_x(k)));
    body += "<text class=\"talp-lt\" x=\"280\" y=\"312\" text-anchor=\"middle\">8 gene copies sampled now</text>";
    body += "<text class=\"talp-lt\" x=\"16\" y=\"40\">generations back</text>";
    body += figs::draw_value_rows({{"given:", fmt::format("n = {}, t_mrca = {} generations",
                                                          figs::format_number(6, number_of_input(*n_input)),
                                                          sig4(*t_given))}},
                                  334)
                .body;
    std::string caption = fmt::format(
        "Expected genealogy of 8 gene copies in a population of effective size Ne = {}: the dashed levels are the "
        "expected times of the successive coalescences, T(8) - T(j - 1), from the expected times to the most recent "
        "common ancestor T(k) the model returns for k = 2 to 8 (T(1) = 0). Which lineages join at each level is drawn "
        "arbitrarily. The given n has t_mrca = {}.",
        sig4(*ne), sig4(*t_given));
    return tal::make_model_figure(context, "genealogy", "Expected coalescent genealogy of eight gene copies", 344,
                                  caption, body);
}

}  // namespace bio
