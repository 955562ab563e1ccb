// The flux-balance network: metabolites as a row of circles, each reaction an arrow from what it
// consumes to what it makes, labelled with its bounds; the objective's reactions starred.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/kit_chart.hpp"
#include "figures/phylogeny_figures.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

using figs::fixed1;

constexpr size_t max_metabolites = 6;
constexpr size_t max_reactions = 8;

struct ReactionLabel {
    std::string text;
    tal::DrawnPoint at;  // the arrow's free end, or the top of an arc between two metabolites
};

// The reactions' labels, after every arrow is drawn, each centred at its arrow's free end (under it
// first) or over its arc, placed clear of every arrow, circle and label before it.
void place_reaction_labels(std::string& body, const std::vector<ReactionLabel>& labels) {
    for (const ReactionLabel& label : labels) {
        tal::LabelRequest request;
        request.text = label.text;
        request.css_class = "talp-vt";
        request.font_px = 11;
        request.at = label.at;
        request.room = {4, 30, 516, 238};
        request.centred = true;
        body += tal::place_label(body, request).svg;
    }
}

// The head of an arrow coming from (from_x, from_y) to its tip: the path of its triangle and the
// middle of its base, where the shaft ends.
struct ArrowHead {
    double base_x, base_y;
    std::string d;
};

std::string_view arrow_head_class(std::string_view line_class) { return line_class == "talp-c" ? "talp-d" : "talp-kd"; }

ArrowHead arrow_head(double from_x, double from_y, double x2, double y2) {
    const double d = std::max(std::sqrt((x2 - from_x) * (x2 - from_x) + (y2 - from_y) * (y2 - from_y)), 1e-9);
    const double ux = (x2 - from_x) / d, uy = (y2 - from_y) / d;
    const double bx = x2 - 8 * ux, by = y2 - 8 * uy;
    return {bx, by, fmt::format("M{},{} L{},{} L{},{} Z", fixed1(x2), fixed1(y2), fixed1(bx - 5 * uy),
                                fixed1(by + 5 * ux), fixed1(bx + 5 * uy), fixed1(by - 5 * ux))};
}

}  // namespace

void draw_arrow(std::string& body, std::string_view css_class, double x1, double y1, double x2, double y2) {
    const ArrowHead head = arrow_head(x1, y1, x2, y2);
    // The head takes the colour of its shaft, so that an arrow reads as one mark.
    body += fmt::format("<path class=\"{}\" d=\"M{},{} L{},{}\"/><path class=\"{}\" d=\"{}\"/>", css_class,
                        fixed1(x1), fixed1(y1), fixed1(head.base_x), fixed1(head.base_y), arrow_head_class(css_class),
                        head.d);
}

Figure flux_balance_figure(tal::FigureContext& context) {
    std::optional<tal::Matrix> s = tal::input_matrix(context, "S");
    std::optional<std::vector<double>> lb = tal::input_numbers(context, "lb");
    std::optional<std::vector<double>> ub = tal::input_numbers(context, "ub");
    std::optional<std::vector<double>> c = tal::input_numbers(context, "c");
    std::optional<double> objective = tal::outcome_number(context.answer, "objective");
    if (!s || !lb || !ub || !c || !objective || s->empty()) return std::nullopt;
    size_t m = s->size();
    size_t n = s->front().size();
    if (m > max_metabolites || n > max_reactions || lb->size() != n || ub->size() != n || c->size() != n)
        return std::nullopt;
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">optimal objective = {}</text>",
                                   tal::format_significant(4, *objective));
    std::vector<double> x(m);
    for (size_t i = 0; i < m; ++i) {
        x[i] = (static_cast<double>(i) + 0.5) * 360 / static_cast<double>(m) + 80;
        body += fmt::format(
            "<circle class=\"talp-ka\" cx=\"{0}\" cy=\"120\" r=\"18\"/><circle class=\"talp-k\" "
            "cx=\"{0}\" cy=\"120\" r=\"18\"/><text class=\"talp-bt\" x=\"{0}\" y=\"125\" "
            "text-anchor=\"middle\">M{1}</text>",
            fixed1(x[i]), i + 1);
    }
    std::vector<double> uptakes(m, 0), outputs(m, 0);
    std::vector<std::pair<size_t, size_t>> arcs;
    std::vector<ReactionLabel> labels;
    for (size_t j = 0; j < n; ++j) {
        std::optional<size_t> consumed, produced;
        for (size_t i = 0; i < m; ++i) {
            double coefficient = j < (*s)[i].size() ? (*s)[i][j] : 0;
            if (coefficient < 0 && !consumed) consumed = i;
            if (coefficient > 0 && !produced) produced = i;
        }
        bool objective_reaction = (*c)[j] != 0;
        std::string_view cls = objective_reaction ? "talp-c" : "talp-k";
        std::string label = fmt::format("{}R{} [{}, {}]", objective_reaction ? "* " : "", j + 1,
                                        figs::format_number(4, (*lb)[j]), figs::format_number(4, (*ub)[j]));
        if (!consumed && !produced) continue;
        if (!consumed) {
            size_t p = *produced;
            double k = uptakes[p]++;
            draw_arrow(body, cls, x[p] - 20 - 70 * k, 200 + 14 * k, x[p] - 8, 136);
            labels.push_back({label, {x[p] - 20 - 70 * k, 200 + 14 * k}});
        } else if (!produced) {
            size_t q = *consumed;
            double k = outputs[q]++;
            draw_arrow(body, cls, x[q] + 8, 136, x[q] + 20 + 70 * k, 200 + 14 * k);
            labels.push_back({label, {x[q] + 20 + 70 * k, 200 + 14 * k}});
        } else {
            size_t a = *consumed, b = *produced;
            double k = static_cast<double>(std::count_if(arcs.begin(), arcs.end(), [&](const auto& pair) {
                return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
            }));
            arcs.emplace_back(a, b);
            double h = 40 + 30 * k;
            double mid = (x[a] + x[b]) / 2;
            // The arc ends at the base of its head, which points along the arc's last direction
            // (from its control point to the tip on the metabolite's rim).
            const double control_y = 102 - 1.6 * h, tip_x = x[b] - 4, tip_y = 100;
            const ArrowHead head = arrow_head(mid, control_y, tip_x, tip_y);
            body += fmt::format("<path class=\"{}\" fill=\"none\" d=\"M{},102 Q{},{} {},{}\"/><path class=\"{}\" d=\"{}\"/>",
                                cls, fixed1(x[a]), fixed1(mid), fixed1(control_y), fixed1(head.base_x),
                                fixed1(head.base_y), arrow_head_class(cls), head.d);
            labels.push_back({label, {mid, 102 - 0.8 * h}});
        }
    }
    place_reaction_labels(body, labels);
    body +=
        "<text class=\"talp-lt\" x=\"16\" y=\"250\">* the reaction the objective maximises; [lower, upper] flux "
        "bounds</text>";
    std::string caption = fmt::format(
        "The metabolic network of the stoichiometric matrix S ({} metabolites M1 to M{}, {} reactions R1 to R{}, each "
        "arrow running from what a reaction consumes to what it makes; an arrow from or to the border is an uptake or an "
        "output), with the flux bounds [lb, ub]. The starred reaction is the one the objective c maximises; under steady "
        "state the model's flux balance returns objective = {}.",
        m, m, n, n, tal::format_significant(4, *objective));
    return tal::make_model_figure(context, "network", "Flux balance: a small network and its optimal flux", 262,
                                  caption, body);
}

}  // namespace bio
