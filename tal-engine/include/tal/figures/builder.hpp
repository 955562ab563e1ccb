#pragma once
// figures/builder: one figure request to the figure list of an answer. The builder establishes the
// solved baseline, reads it once for every figure, screens the model's own figures and then tries
// the engine's generic figure kinds in their fixed order under one evaluation budget.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/entry.hpp"
#include "tal/figures/budget.hpp"
#include "tal/figures/candidates.hpp"
#include "tal/figures/readings.hpp"
#include "tal/figures/records.hpp"
#include "tal/pack.hpp"

namespace tal {

// What every generic figure reads about the answer; made once per request.
struct EngineFigureContext {
    std::string primary_name;
    std::vector<AnswerOutput> outputs;
    std::vector<QuantityRef> tracked;
    std::string answer_summary;
    std::vector<InputSpec> input_specs;
    std::optional<std::string> text_output_name;
    InputList inputs;
};

// The drawers of the generic figure kinds, one slot per kind; an empty slot draws nothing.
using CandidateRanker =
    std::function<std::vector<SweepCandidate>(const EngineFigureContext&, FigureBudget&, std::vector<SweepCandidate>)>;
using CurveDrawer = std::function<std::optional<DrawnFigure>(const EngineFigureContext&, FigureBudget&,
                                                             const SweepCandidate&, size_t points)>;
using FigureDrawer = std::function<std::optional<DrawnFigure>(const EngineFigureContext&, FigureBudget&)>;
using FigureListDrawer = std::function<std::vector<DrawnFigure>(const EngineFigureContext&, FigureBudget&)>;
using BarsDrawer = std::function<std::optional<DrawnFigure>(const EngineFigureContext&, size_t minimum_count)>;
using RootsDrawer = std::function<std::optional<DrawnFigure>(const EngineFigureContext&, FigureBudget&,
                                                             const std::vector<SweepCandidate>& ranked)>;
using DecisionDrawer = std::function<std::optional<DrawnFigure>(const EngineFigureContext&, FigureBudget&,
                                                                const SweepCandidate&, const SweepCandidate&)>;

struct GenericKinds {
    CandidateRanker probe;     // empty: the candidates keep their order
    CurveDrawer curve;         // "curve", or "sensitivity" for an element of a list or matrix
    FigureDrawer choice;       // "bars"
    FigureDrawer truth;        // "truth"
    FigureListDrawer punnett;  // "punnett"
    // The structural group, at most two of them pushed.
    FigureDrawer graph;              // "graph"
    FigureDrawer points;             // "points"
    RootsDrawer complex_roots;       // "complex"
    FigureDrawer series;             // "series"
    FigureDrawer matrix;             // "matrix"
    BarsDrawer component_bars;       // "bars"
    FigureDrawer letter_shifts;      // "series"
    DecisionDrawer decision;         // "decision"
    FigureDrawer prefix;             // "series"
    BarsDrawer values_side_by_side;  // "bars"
};

// The engine's table of generic kinds.
const GenericKinds& engine_figure_kinds();

inline constexpr size_t max_model_figures = 4;
inline constexpr uint32_t model_figure_run_limit = 400;

struct FigureBuildRequest {
    std::string key;
    InputList inputs;
    std::optional<double> ms;
    std::optional<std::string> target;
    std::optional<uint64_t> budget;
    std::optional<SolveOutcome> baseline;  // a cached answer of exactly this request
    uint64_t baseline_steps = 0;
    bool clock = true;
};

// True when a model figure's document carries a non-finite number ("NaN", inf" or ="inf).
bool has_non_finite_text(std::string_view svg);

// The figure list of one request, and where the clock cut it: the title (or, for a figure without a
// sweep, the kind) of the figure in progress when the 250 ms ran out. That figure and every generic
// figure after it are left out; the same request with the clock switched off draws them.
struct FigureList {
    std::vector<FigureRecord> records;
    std::optional<std::string> cut_at;
};

FigureList build_figure_list(const Model& model, const FigureBuildRequest& request,
                             const GenericKinds& kinds = engine_figure_kinds(),
                             const MonotonicClock& clock = figure_work_clock_source());

// The figure list: the model's figures (at most 4), then the engine's (at most 4); empty when the
// baseline is not solved or has no outputs.
std::vector<FigureRecord> build_figures(const Model& model, const FigureBuildRequest& request,
                                        const GenericKinds& kinds = engine_figure_kinds(),
                                        const MonotonicClock& clock = figure_work_clock_source());

}  // namespace tal
