// Allele frequencies over generations: whole trajectories of haploid selection and of a recessive
// lethal, each point a run of the model for another number of generations, the given answer marked.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

std::string num6(double x) { return figs::format_number(6, x); }

// The k-th of `count` times up to T = max(t, floor), k = 1 … count, to the nearest whole number.
std::vector<double> trajectory_times(double t, double floor, int count) {
    double last = std::max(t, floor);
    std::vector<double> times;
    for (int k = 1; k <= count; ++k) times.push_back(std::round(k * last / count));
    return times;
}

// A curve from (0, start): one run per time with the named input set to `value` as a float and "t"
// to the time as a whole number; a run that gives nothing leaves its point out.
std::vector<figs::Point> trajectory(tal::FigureContext& context, std::string_view input, double value, double start,
                                    const std::vector<double>& times, std::string_view output) {
    std::vector<figs::Point> curve = {{0, start}};
    for (double tau : times) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context,
            {{input, tal::InputValue::number(value)}, {"t", tal::InputValue::integer(tal::saturating_i64(tau))}});
        if (!run) continue;
        if (std::optional<double> y = tal::outcome_number(*run, output)) curve.emplace_back(tau, *y);
    }
    return curve;
}

// "t" may be given as any number; a value that cannot be drawn gives no figure.
std::optional<double> finite_generations(const tal::FigureContext& context) {
    std::optional<double> t = typed_number(context, "t");
    if (!t || !std::isfinite(*t)) return std::nullopt;
    return t;
}

}  // namespace

Figure haploid_selection_figure(tal::FigureContext& context) {
    std::optional<double> p0 = tal::si_value_of(context.answer.si, "p0");
    std::optional<double> s = tal::si_value_of(context.answer.si, "s");
    std::optional<double> t = finite_generations(context);
    std::optional<double> p = tal::outcome_number(context.answer, "p_t");
    if (!p0 || !s || !t || !p) return std::nullopt;
    static constexpr double fixed[] = {0.25, 0.5, 1, 2};
    std::vector<double> coefficients = axis_values_with_given(fixed, *s);
    double last = std::max(*t, 40.0);
    std::vector<double> times = trajectory_times(*t, 40, 40);
    figs::Plot plot = figs::plot_frame({0, last}, {0, 1}, false, false, false, false, "generations t", "frequency of A",
                                       fmt::format("p0 = {}, s = {}", sig4(*p0), sig4(*s)));
    static constexpr std::string_view others[] = {"talp-c2", "talp-c3", "talp-c4"};
    std::string listed;
    for (size_t i = 0; i < coefficients.size(); ++i) {
        double si = coefficients[i];
        std::vector<figs::Point> curve = trajectory(context, "s", si, *p0, times, "p_t");
        bool given = std::fabs(si - *s) < 1e-12;
        figs::draw_curve(plot, curve, given ? "talp-c" : others[i % 3],
                         given ? fmt::format("s = {} (given)", sig4(si)) : "s = " + sig4(si), false);
        listed += (i ? ", " : "") + sig4(si);
    }
    figs::draw_marker(plot, fmt::format("t = {}, p = {}", num6(*t), sig4(*p)), *t, *p);
    std::string caption = fmt::format(
        "Spread of a favoured allele under haploid selection from p0 = {} for selection coefficients {} (the given "
        "s = {} among them): each curve is p_t the model returns at 40 times up to {} generations (the start p0 drawn "
        "at t = 0). Marked: the inputs given, t = {}, p = {}.",
        sig4(*p0), listed, sig4(*s), num6(last), num6(*t), sig4(*p));
    return tal::make_model_figure(context, "trajectory", "Haploid selection: allele frequency over generations",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

Figure recessive_lethal_figure(tal::FigureContext& context) {
    std::optional<double> q0 = tal::si_value_of(context.answer.si, "q0");
    std::optional<double> t = finite_generations(context);
    std::optional<double> q = tal::outcome_number(context.answer, "q_t");
    if (!q0 || !t || !q) return std::nullopt;
    // The given start always comes first; the fixed ones follow unless they repeat it.
    std::vector<double> starts = {*q0};
    for (double start : {0.2, 0.05})
        if (!(std::fabs(start - *q0) <= 1e-9)) starts.push_back(start);
    double last = std::max(*t, 60.0);
    std::vector<double> times = trajectory_times(*t, 60, 60);
    double top = std::max(0.0, *std::max_element(starts.begin(), starts.end()));
    figs::Plot plot = figs::plot_frame({0, last}, {0, top}, false, false, false, true, "generations t",
                                       "frequency of the lethal allele q", "q0 = " + sig4(*q0));
    static constexpr std::string_view classes[] = {"talp-c", "talp-c2", "talp-c3"};
    std::string listed;
    for (size_t i = 0; i < starts.size(); ++i) {
        std::vector<figs::Point> curve = trajectory(context, "q0", starts[i], starts[i], times, "q_t");
        figs::draw_curve(plot, curve, classes[i], "q0 = " + sig4(starts[i]) + (i == 0 ? " (given)" : ""), false);
        listed += (i ? ", " : "") + sig4(starts[i]);
    }
    figs::draw_marker(plot, fmt::format("t = {}, q = {}", num6(*t), sig4(*q)), *t, *q);
    std::string caption = fmt::format(
        "Decline of a recessive lethal allele, whose homozygotes die before breeding, from q0 = {}: each curve is q_t "
        "the model returns for t = 1 to {} (q0 drawn at t = 0). Rare alleles hide in heterozygotes and fall ever more "
        "slowly. Marked: the inputs given, q0 = {}, t = {}, q_t = {}.",
        listed, num6(last), sig4(*q0), num6(*t), sig4(*q));
    return tal::make_model_figure(context, "trajectory", "Recessive lethal allele: frequency over generations",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

}  // namespace bio
