/*
 * Builds the ordered list of figures that go with one solved answer. It takes or computes the
 * baseline solution, derives the shared drawing context from it, and puts the model's own figures
 * ahead of the generic ones. EngineFigures then tries the generic kinds in a fixed order, with one
 * FigureBudget shared by the drawers that solve further points. When the clock stops that budget,
 * the figure in progress is dropped and its name goes out with the list as cut_at.
 */
#include "tal/clamp.hpp"
#include "tal/figures/builder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/answer_figures.hpp"
#include "tal/figures/choice.hpp"
#include "tal/figures/complex_roots.hpp"
#include "tal/figures/curve.hpp"
#include "tal/figures/decision.hpp"
#include "tal/figures/graph.hpp"
#include "tal/figures/points.hpp"
#include "tal/figures/probe.hpp"
#include "tal/figures/punnett.hpp"
#include "tal/figures/series.hpp"
#include "tal/figures/text_figures.hpp"
#include "tal/figures/truth.hpp"

namespace tal {

namespace {

constexpr size_t structural_figures = 2;
constexpr size_t enough_engine_figures = 3;
constexpr double first_curve_share = 0.4;
constexpr double later_curve_share = 0.6;
constexpr uint64_t min_sweep_points = 9;
constexpr uint64_t max_first_curve_points = 41;
constexpr uint64_t max_later_curve_points = 29;
constexpr uint64_t min_later_curve_points = 5;

// min(max(trunc(share × left), min(left, 9)), cap)
uint64_t curve_points(uint64_t left, double share, uint64_t cap) {
    uint64_t part = static_cast<uint64_t>(share * static_cast<double>(left));
    return clamp_between(part, std::min(left, min_sweep_points), cap);
}

const char* curve_kind(const SweepCandidate& candidate) {
    return candidate.location == CandidateLocation::Element ? "sensitivity" : "curve";
}

bool is_element_or_text_number(const SweepCandidate& candidate) {
    return candidate.location == CandidateLocation::Element || candidate.text_number.has_value();
}

// The model's own drawing code gets a run limit in its context instead of the FigureBudget. A
// record with non-finite numbers is skipped without using up one of the max_model_figures places.
std::vector<FigureRecord> model_figures(const Model& model, const FigureBuildRequest& request,
                                        const SolveOutcome& baseline) {
    std::vector<FigureRecord> kept;
    if (!model.figure_entry) return kept;
    FigureContext context;
    context.model = &model;
    context.key = request.key;
    context.inputs = clone_inputs(request.inputs);
    context.answer = baseline;
    context.target = request.target;
    context.runs = 0;
    context.run_limit = model_figure_run_limit;
    for (FigureRecord& record : model.figure_entry(context)) {
        if (kept.size() >= max_model_figures) break;
        if (!has_non_finite_text(record.svg)) kept.push_back(std::move(record));
    }
    return kept;
}

// Collects the generic figures for one answer. It holds references to the kinds, the context and
// the budget, so the caller must keep all three alive while it is in use. After a step that may
// spend the budget, cut must be asked before the result is pushed.
class EngineFigures {
public:
    EngineFigures(const GenericKinds& kinds, const EngineFigureContext& context, FigureBudget& budget, std::string slug,
                  std::string inputs_text)
        : m_kinds(kinds),
          m_context(context),
          m_budget(budget),
          m_slug(std::move(slug)),
          m_inputs_text(std::move(inputs_text)) {}

    void push(const char* kind, std::optional<DrawnFigure> drawn) {
        push_figure(m_inputs_text, m_slug, m_list, kind, std::move(drawn));
    }
    size_t count() const { return m_list.size(); }
    std::vector<FigureRecord> take() { return std::move(m_list); }

    std::optional<DrawnFigure> draw(const FigureDrawer& drawer) {
        return drawer ? drawer(m_context, m_budget) : std::nullopt;
    }
    // Bars are drawn from the context alone, without the budget, which is why run does not ask cut
    // after them.
    std::optional<DrawnFigure> bars(const BarsDrawer& drawer, size_t minimum_count) {
        return drawer ? drawer(m_context, minimum_count) : std::nullopt;
    }
    // False means either that no curve came out or that the clock stopped it; callers look at
    // m_cut_at to tell the two apart.
    bool curve(const SweepCandidate& candidate, uint64_t points) {
        if (!m_kinds.curve) return false;
        std::optional<DrawnFigure> drawn = m_kinds.curve(m_context, m_budget, candidate, points);
        if (cut(curve_figure_title(m_context, candidate))) return false;
        bool drawn_one = drawn.has_value();
        push(curve_kind(candidate), std::move(drawn));
        return drawn_one;
    }

    // Once the clock has stopped the budget, the figure in progress is left out (a sweep cut short
    // shows fewer points than the same answer gets on a quiet machine), nothing after it is tried,
    // and the list says where it was cut.
    bool cut(std::string_view name) {
        if (!m_budget.clock_stopped) return false;
        // Only the first name is kept, so cut_at tells where the stop was first noticed.
        if (!m_cut_at) m_cut_at = std::string(name);
        return true;
    }
    const std::optional<std::string>& cut_at() const { return m_cut_at; }

    // The generic kinds in their fixed order.
    void run(std::vector<SweepCandidate> candidates, bool model_figures_kept) {
        // The clock may have run out while the candidates were ranked.
        if (!candidates.empty() && cut(curve_figure_title(m_context, candidates.front()))) return;
        bool first_curve = false;
        if (!candidates.empty()) {
            if (budget_refuses(m_budget)) {
                if (cut(curve_figure_title(m_context, candidates.front()))) return;
                // The budget is used up by count or steps, not by time. Emptying the list rules
                // out the decision grid and the later curves, while kinds that need no candidates
                // are still tried.
                candidates.clear();
            } else {
                first_curve = curve(candidates.front(), curve_points(evaluations_left(m_budget), first_curve_share,
                                                                     max_first_curve_points));
                if (m_cut_at) return;
            }
        }
        // The pattern from here on is draw, ask cut, then push. Pushing first would let a figure
        // drawn from too few points into the list.
        std::optional<DrawnFigure> choice = draw(m_kinds.choice);
        if (cut("the bars of the choices")) return;
        push("bars", std::move(choice));
        std::optional<DrawnFigure> truth = draw(m_kinds.truth);
        if (cut("the truth table")) return;
        push("truth", std::move(truth));
        if (m_kinds.punnett) {
            std::vector<DrawnFigure> squares = m_kinds.punnett(m_context, m_budget);
            if (cut("the Punnett squares")) return;
            for (DrawnFigure& drawn : squares) push("punnett", std::move(drawn));
        }
        if (!structural_group(candidates)) return;
        // The grid varies two inputs at once. It needs a shading quantity on the first candidate,
        // and two inputs that are swept whole, not an entry of a vector or matrix or a number
        // inside a text.
        if (candidates.size() >= 2 && candidates[0].shade_by && !is_element_or_text_number(candidates[0]) &&
            !is_element_or_text_number(candidates[1]) && m_kinds.decision) {
            std::optional<DrawnFigure> grid = m_kinds.decision(m_context, m_budget, candidates[0], candidates[1]);
            if (cut("the decision grid")) return;
            push("decision", std::move(grid));
        }
        // count covers the generic figures only; the model's own figures do not bring this stop
        // any nearer.
        if (count() >= enough_engine_figures) return;
        if (!more_curves(candidates, first_curve)) return;
        if (count() < 2) {
            std::optional<DrawnFigure> prefix = draw(m_kinds.prefix);
            if (cut("the figures of the prefixes")) return;
            push("series", std::move(prefix));
        }
        // From here the fillers come in, each tried only while the list is still short. A lone
        // value is enough for bars only when there is no other figure at all, the model's own
        // included.
        if (count() < 2) push("bars", bars(m_kinds.values_side_by_side, 2));
        if (count() == 0 && !model_figures_kept) {
            push("bars", bars(m_kinds.component_bars, 1));
            if (count() == 0) push("bars", bars(m_kinds.values_side_by_side, 1));
        }
    }

private:
    // False when the clock stopped it.
    bool structural_group(const std::vector<SweepCandidate>& ranked) {
        // Every member is drawn first; only then are the first two that exist pushed.
        std::vector<std::pair<const char*, std::optional<DrawnFigure>>> drawn;
        drawn.emplace_back("graph", draw(m_kinds.graph));
        drawn.emplace_back("points", draw(m_kinds.points));
        drawn.emplace_back("complex",
                           m_kinds.complex_roots ? m_kinds.complex_roots(m_context, m_budget, ranked) : std::nullopt);
        // Since pushing waits until the end, a graph or points figure already drawn is dropped as
        // well when the clock has stopped by now.
        if (cut("the roots in the complex plane")) return false;
        drawn.emplace_back("series", draw(m_kinds.series));
        drawn.emplace_back("matrix", draw(m_kinds.matrix));
        drawn.emplace_back("bars", bars(m_kinds.component_bars, 2));
        drawn.emplace_back("series", draw(m_kinds.letter_shifts));
        size_t pushed = 0;
        for (auto& [kind, figure] : drawn) {
            if (!figure || pushed >= structural_figures) continue;
            push(kind, std::move(figure));
            ++pushed;
        }
        return true;
    }

    // False when the clock stopped them.
    bool more_curves(const std::vector<SweepCandidate>& candidates, bool first_curve) {
        // If the opening curve failed, the top candidate gets another try here, with the later
        // share and cap.
        size_t next = first_curve ? 1 : 0;
        if (candidates.size() <= next) return true;
        // evaluations_left may itself find that the clock has run out, hence the cut that follows
        // before the points are used.
        uint64_t points = curve_points(evaluations_left(m_budget), later_curve_share, max_later_curve_points);
        if (cut(curve_figure_title(m_context, candidates[next]))) return false;
        // Given the floor in curve_points, this happens only when fewer than 5 evaluations are
        // left: 5 left still give 5 points.
        if (points < min_later_curve_points) return true;
        if (curve(candidates[next], points)) return true;
        if (m_cut_at) return false;
        ++next;
        if (next >= candidates.size() || count() >= enough_engine_figures) return true;
        // The failed attempt may have used evaluations, so the points are worked out afresh.
        points = curve_points(evaluations_left(m_budget), later_curve_share, max_later_curve_points);
        if (cut(curve_figure_title(m_context, candidates[next]))) return false;
        if (points >= min_later_curve_points) curve(candidates[next], points);
        return !m_cut_at;
    }

    const GenericKinds& m_kinds;
    const EngineFigureContext& m_context;
    FigureBudget& m_budget;
    std::string m_slug;
    std::string m_inputs_text;
    std::vector<FigureRecord> m_list;
    std::optional<std::string> m_cut_at;
};

}  // namespace

const GenericKinds& engine_figure_kinds() {
    // The drawers of the generic kinds fill their slots here as they are built.
    static const GenericKinds kinds = [] {
        GenericKinds k;
        k.probe = [](const EngineFigureContext& context, FigureBudget& budget, std::vector<SweepCandidate> list) {
            return probe_candidates(context, budget, std::move(list));
        };
        k.curve = curve_figure;
        k.choice = choice_figure;
        k.truth = truth_table_figure;
        k.punnett = punnett_figure;
        k.complex_roots = complex_roots_figure;
        // These small wrappers drop the budget argument, because the drawers behind them work from
        // the context alone.
        k.graph = [](const EngineFigureContext& context, FigureBudget&) { return graph_figure(context); };
        k.points = [](const EngineFigureContext& context, FigureBudget&) { return points_figure(context); };
        k.series = [](const EngineFigureContext& context, FigureBudget&) { return series_figure(context); };
        k.matrix = [](const EngineFigureContext& context, FigureBudget&) { return matrix_figure(context); };
        k.component_bars = component_bars_figure;
        k.letter_shifts = [](const EngineFigureContext& context, FigureBudget&) {
            return letter_shift_figure(context);
        };
        k.prefix = prefix_figure;
        k.decision = decision_grid_figure;
        k.values_side_by_side = values_side_by_side_figure;
        return k;
    }();
    return kinds;
}

// "inf" counts only where it touches the quote of an attribute, as in x="-inf" or points="inf 3",
// so a caption with the word "information" passes. "NaN" counts anywhere in the text.
bool has_non_finite_text(std::string_view svg) {
    return svg.find("NaN") != std::string_view::npos || svg.find("inf\"") != std::string_view::npos ||
           svg.find("=\"inf") != std::string_view::npos;
}

FigureList build_figure_list(const Model& model, const FigureBuildRequest& request,
                                        const GenericKinds& kinds, const MonotonicClock& clock) {
    FigureBudget budget = make_figure_budget(model, request.key, request.target, request.budget, request.ms,
                                             request.clock, clock);
    std::optional<SolveOutcome> baseline;
    // A solved baseline handed in by the caller saves one evaluation. One with any other outcome
    // is ignored and the point is solved again, which also measures the cost of a solve.
    if (request.baseline && request.baseline->outcome == OutcomeCode::Solved) {
        baseline = request.baseline;
        use_cached_baseline(budget, request.baseline_steps);
    } else {
        baseline = evaluate_point(budget, request.inputs);
    }
    // Without a solved baseline there is nothing to draw from, so the list is empty and the
    // model's own figures are not tried either.
    if (!baseline) return {};

    EngineFigureContext context;
    context.outputs = answer_outputs(model, request.key, *baseline);
    if (context.outputs.empty()) return {};
    context.primary_name = primary_name(model, request.key, *baseline);
    // The order matters: the tracked quantities need the primary name, and the summary needs both.
    context.tracked = tracked_quantities(context.outputs, context.primary_name);
    context.text_output_name = text_output_name(context.outputs);
    context.answer_summary = answer_summary(context.outputs, context.primary_name, context.tracked);
    context.input_specs = input_specs(model, request.key);
    context.inputs = clone_inputs(request.inputs);

    std::vector<FigureRecord> figures = model_figures(model, request, *baseline);
    // The time the model's own figures took is not charged to the generic ones.
    restart_budget_clock(budget);
    EngineFigures engine(kinds, context, budget, slug_key(request.key), describe_inputs(request.inputs));
    // The probe may spend evaluations on ranking the candidates, so run asks for the evaluations
    // left again instead of reusing this number.
    std::vector<SweepCandidate> candidates = collect_candidates(request.inputs, context.input_specs,
                                                                evaluations_left(budget));
    if (kinds.probe) candidates = kinds.probe(context, budget, std::move(candidates));
    // Must be read before the two lists are joined: the last fallback bars depend on whether the
    // model gave figures of its own.
    engine.run(std::move(candidates), !figures.empty());
    FigureList list;
    list.cut_at = engine.cut_at();
    for (FigureRecord& record : engine.take()) figures.push_back(std::move(record));
    list.records = std::move(figures);
    return list;
}

// For callers that need only the records; where the list was cut is dropped here.
std::vector<FigureRecord> build_figures(const Model& model, const FigureBuildRequest& request,
                                        const GenericKinds& kinds, const MonotonicClock& clock) {
    return build_figure_list(model, request, kinds, clock).records;
}

}  // namespace tal
