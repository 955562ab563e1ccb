// The expected genealogy of the n gene copies sampled: one level for each coalescence at the time
// the model's own coalescent capability gives for 2 to n copies, the lineages joining pairwise at
// those levels up to their common ancestor. A large sample's first coalescences come so quickly
// that they are drawn as one band, up to the time when 16 lineages remain.
#include <fmt/format.h>

#include <algorithm>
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

// The most lineages drawn one by one; a larger sample starts its tree where this many remain.
constexpr int64_t most_drawn = 16;
// Levels whose labels would overlap leave theirs out.
constexpr double label_gap = 13;

// Pixel height of a time, t = 0 at y 290 and t = top at y 50. Written in this order so that the
// tips and the ancestor land on exactly 290 and 50.
double time_y(double t, double top) { return t * (-240) / top + 290; }

double tip_x(int64_t k, int64_t drawn) { return 110 + static_cast<double>(k) * 340.0 / static_cast<double>(drawn - 1); }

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
    std::optional<tal::TypedInput> n_input = tal::typed_input(context, "n");
    if (!ne || !t_given || !n_input) return std::nullopt;
    double n_value = number_of_input(*n_input);
    if (!(n_value >= 2) || n_value > 1e9 || !std::isfinite(*t_given)) return std::nullopt;
    const auto copies = static_cast<int64_t>(n_value);
    const int64_t drawn = std::min(copies, most_drawn);
    // times[k] = T(k), the expected time to the common ancestor of k copies; T(n) is the answer's own.
    std::vector<double> times(static_cast<size_t>(drawn) + 1, 0.0);
    for (int64_t k = 2; k <= drawn; ++k) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(context,
                                                                              {{"n", tal::InputValue::integer(k)}});
        std::optional<double> t = run ? tal::outcome_number(*run, "t_mrca") : std::nullopt;
        if (!t) return std::nullopt;
        times[static_cast<size_t>(k)] = *t;
    }
    const double top = copies > drawn ? *t_given : times[static_cast<size_t>(drawn)];
    if (!(top > 0)) return std::nullopt;
    // When the drawn lineages remain: at once for a small sample, after the band for a large one.
    const double start = top - times[static_cast<size_t>(drawn)];
    const std::string n_text = std::to_string(copies);

    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">Ne = {}: T({}) = {} generations</text>",
                                   sig4(*ne), n_text, sig4(top));
    if (copies > drawn)
        body += fmt::format("<rect class=\"talp-ka\" x=\"100\" y=\"{}\" width=\"360\" height=\"{}\"/>",
                            fixed1(time_y(start, top)), fixed1(290 - time_y(start, top)));
    std::vector<Lineage> lineages;
    for (int64_t k = 0; k < drawn; ++k) lineages.push_back({tip_x(k, drawn), start});
    double last_label_y = std::numeric_limits<double>::infinity();
    size_t seed = 1;
    for (size_t j = static_cast<size_t>(drawn) - 1; j >= 1; --j) {
        double t = top - times[j];
        double y = time_y(t, top);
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
        body += vertical(a.x, time_y(a.t, top), y);
        body += vertical(b.x, time_y(b.t, top), y);
        body += fmt::format("<path class=\"talp-k\" d=\"M{},{} L{},{}\"/>", fixed1(a.x), fixed1(y), fixed1(b.x),
                            fixed1(y));
        lineages[i] = {(a.x + b.x) / 2, t};
        lineages.erase(lineages.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        seed += 2;
    }
    double root_x = lineages[0].x;
    double root_y = time_y(top, top);
    // The stub above the root leaves from the marker's rim: the marker would hide the rest.
    body += vertical(root_x, root_y - 6, root_y - 10);
    body += fmt::format("<circle class=\"talp-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", fixed1(root_x), fixed1(root_y));
    body += fmt::format("<text class=\"talp-mt\" x=\"{}\" y=\"{}\">MRCA</text>", fixed1(root_x + 10),
                        fixed1(root_y - 4));
    if (copies == drawn)
        for (int64_t k = 0; k < drawn; ++k)
            body += fmt::format("<circle class=\"talp-kd\" cx=\"{}\" cy=\"290\" r=\"3\"/>", fixed1(tip_x(k, drawn)));
    body += fmt::format(
        "<text class=\"talp-lt\" x=\"280\" y=\"312\" text-anchor=\"middle\">{} gene copies sampled "
        "now</text>",
        n_text);
    body += "<text class=\"talp-lt\" x=\"16\" y=\"40\">generations back</text>";
    body += figs::draw_value_rows({{"given:", fmt::format("n = {}, t_mrca = {} generations",
                                                          figs::format_number(6, n_value), sig4(*t_given))}},
                                  334)
                .body;
    std::string band = copies > drawn
                           ? fmt::format(
                                 " The first {} coalescences, until {} lineages remain, lie in the shaded band.",
                                 copies - drawn, drawn)
                           : std::string();
    std::string caption = fmt::format(
        "Expected genealogy of {0} gene copies in a population of effective size Ne = {1}: the dashed levels are the "
        "expected times of the successive coalescences, T({0}) - T(j - 1), from the expected times to the most recent "
        "common ancestor T(k) the model returns for k = 2 to {2} (T(1) = 0){3}. Which lineages join at each level is "
        "drawn arbitrarily.{4} The given n has t_mrca = {5}.",
        n_text, sig4(*ne), drawn, copies > drawn ? fmt::format(" and T({}) its answer", n_text) : std::string(), band,
        sig4(*t_given));
    return tal::make_model_figure(context, "genealogy",
                                  fmt::format("Expected coalescent genealogy of {} gene copies", n_text), 344, caption,
                                  body);
}

}  // namespace bio
