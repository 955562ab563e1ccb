/*
 * Re-solves the problem at a few values of each candidate input, to find which inputs move the
 * answer and how strongly. probe_candidates passes the candidates one by one to a CandidateProbe,
 * which tries groups of values in turn and stops at the first group that changes a number or a
 * short text. That group then decides how the candidate is swept and what is plotted, and the size
 * of the change decides its rank. The solves share one FigureBudget, so earlier candidates can
 * leave less for later ones. When too little is left at the start, the first candidate is returned
 * unprobed.
 */
#include "tal/figures/probe.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "tal/figures/labels.hpp"
#include "tal/figures/sweep.hpp"

namespace tal {

namespace {

constexpr uint64_t min_left_to_probe = 10;
constexpr uint64_t min_left_per_group = 3;
// Compared only between groups, so a group once begun runs to its end. A real x0 = 2.5 can use 6 +
// 4 + 2 = 12 tries, still begin the geometric group, and finish at 16.
constexpr size_t max_ordinary_tries = 14;
// Counts answered neighbours only; refused ones do not bring the scan closer to its end.
constexpr size_t max_neighbours_solved = 8;
constexpr int neighbour_reach = 40;
// The least relative change that counts as a change, so that rounding noise between two solves
// does not pass for an effect.
constexpr double moved = 1e-9;
constexpr double few_left_factors[] = {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125};

enum class GroupKind { Local, Wide, Geometric, Neighbours };

struct ProbeGroup {
    std::optional<double> step;
    std::vector<double> values;
    GroupKind kind = GroupKind::Local;
};

struct Ranked {
    double score = 0;
    SweepCandidate candidate;
};

bool whole_input(const SweepCandidate& c) { return c.location == CandidateLocation::WholeInput && !c.text_number; }

// What the probe learnt of fractional values of a candidate that may take whole numbers only.
struct FractionEvidence {
    bool solved = false;        // some fraction was answered: the quantity is real-valued
    bool refused_near = false;  // a fraction within 1 of the user's value was refused
    // Whole values tell nothing about fractions and are ignored. So is a refusal 1 or more away:
    // with x0 = 3, a refused 2.7 counts as near, a refused 1.8 does not.
    void note(double x0, double v, bool answered) {
        if (is_whole_value(v)) return;
        if (answered) solved = true;
        else if (std::fabs(v - x0) < 1) refused_near = true;
    }
};

// Prepares a candidate without solving anything. Since no effect is measured, what to track and
// shade by comes straight from the context, where accept would choose it from the results. If
// neither branch below applies, explicit_values stays as it was.
SweepCandidate with_few_evaluations(const EngineFigureContext& context, SweepCandidate c, uint64_t left) {
    c.tracked = context.tracked;
    c.shade_by = context.text_output_name;
    double x0 = c.value;
    if (c.integer && whole_input(c) && x0 >= 16 && left <= 2) {
        double minimum = c.has_minimum ? c.minimum : 0;
        std::vector<double> kept;
        // For x0 = 20 and minimum 0 this keeps 10, 5, 15, 3, 8, 1 and 18; the last factor gives 1
        // again and is dropped. The values stay in the order of the factors, not sorted by size.
        for (double f : few_left_factors) {
            double r = std::round(x0 * f);
            if (r >= minimum && r < x0 && std::find(kept.begin(), kept.end(), r) == kept.end()) kept.push_back(r);
        }
        c.explicit_values = std::move(kept);
        c.geometric = true;
    } else if (!c.integer && !(x0 == 0) && left <= 5) {
        // Zero is excluded above because both products would be zero again.
        c.explicit_values = std::vector<double>{0.7 * x0, 1.3 * x0};
    }
    return c;
}

// The inclusive range within which ordinary probe values of a whole-number input must lie. For x0
// = 7 the half-width is ceil(5.25) = 6, giving 1 to 13. For x0 = 2 it is raised to 4, and the
// lower end is held at 0, giving 0 to 6.
std::pair<double, double> whole_span(const SweepCandidate& c) {
    double x0 = c.value, low, high;
    if (x0 >= 10) {
        low = x0 - 20;
        high = x0 + 20;
    } else {
        double a = std::max(std::ceil(0.75 * std::fabs(x0)), 4.0);
        low = x0 - a;
        high = x0 + a;
        if (x0 >= 0) low = std::max(low, 0.0);
    }
    if (c.has_minimum) low = std::max(low, c.minimum);
    if (c.has_maximum) high = std::min(high, c.maximum);
    if (!(low < high)) high = low + 4;
    return {low, high};
}

// Lists the values to try, in order of preference: probe takes the first group that shows an
// effect, so reordering the groups changes how candidates are swept. The kind and step of the
// chosen group are copied to the candidate by accept.
std::vector<ProbeGroup> probe_groups(const SweepCandidate& c) {
    double x0 = c.value;
    std::vector<ProbeGroup> groups;
    if (!c.integer) {
        if (x0 != 0) {
            // Pairs at 40 %, 10 % and 1 % from the user's value. The narrower ones matter when the
            // wider ones are refused or change nothing.
            for (auto [below, above] : {std::pair{0.6, 1.4}, std::pair{0.9, 1.1}, std::pair{0.99, 1.01}})
                groups.push_back({std::nullopt, {below * x0, above * x0}, GroupKind::Local});
        } else {
            // Factors of zero would all give zero, so fixed offsets stand in for them.
            groups.push_back({std::nullopt, {-0.5, 0.5}, GroupKind::Local});
            groups.push_back({std::nullopt, {-0.05, 0.05}, GroupKind::Local});
        }
        // A small multiple of one half may belong to a quantity that accepts only such values. For
        // x0 = 2.5 this tries 2 and 3, then 1.5 and 3.5, and the step goes with the group so that
        // a sweep can keep to that grid.
        if (std::fabs(x0) <= 50 && 2 * x0 == std::floor(2 * x0) && whole_input(c)) {
            groups.push_back({0.5, {x0 - 0.5, x0 + 0.5}, GroupKind::Local});
            groups.push_back({1.0, {x0 - 1, x0 + 1}, GroupKind::Local});
        }
        // Reaches across zero: x0 = 4 gives -4 and 12.
        double d = x0 == 0 ? 3 : 2 * std::fabs(x0);
        groups.push_back({std::nullopt, {x0 - d, x0 + d}, GroupKind::Wide});
        // Scaling by factors needs a positive start. For x0 = 6 the values are 0.6, 60, 2 and 18.
        if (x0 > 0 && !c.text_number && !c.matrix)
            groups.push_back({std::nullopt, {x0 / 10, 10 * x0, x0 / 3, 3 * x0}, GroupKind::Geometric});
        return groups;
    }
    // The first offset grows with the value, so that a large number is not judged by a step of 1
    // alone: x0 = 20 tries 12 and 28 before 19 and 21.
    double s = std::max(1.0, std::round(0.4 * std::fabs(x0)));
    for (double k : {s, 1.0, 2.0, 3.0, 4.0, 6.0}) groups.push_back({std::nullopt, {x0 - k, x0 + k}, GroupKind::Local});
    if (std::fabs(x0) >= 10 && whole_input(c)) {
        ProbeGroup neighbours{std::nullopt, {}, GroupKind::Neighbours};
        // Alternates below and above while moving outward (12 gives 11, 13, 10, 14), so the first
        // answered values are the nearest ones. This suits a quantity that accepts only scattered
        // whole numbers.
        for (int k = 1; k <= neighbour_reach; ++k) {
            neighbours.values.push_back(x0 - k);
            neighbours.values.push_back(x0 + k);
        }
        groups.push_back(std::move(neighbours));
    }
    return groups;
}

// The numbers and short texts one solved probe value gives.
struct Probed {
    // Entry i of numbers belongs to m_quantities[i], entry i of texts to m_reported[i]; an empty
    // entry means that the solve gave no such value.
    std::vector<std::optional<double>> numbers;
    std::vector<std::optional<std::string>> texts;
};

// Probes candidates against the user's own answer, whose numbers and texts are read once at
// construction. It keeps references to the context and the budget, so both must outlive it.
class CandidateProbe {
public:
    CandidateProbe(const EngineFigureContext& context, FigureBudget& budget)
        : m_context(context),
          m_budget(budget),
          m_quantities(probe_quantities(context.outputs, context.tracked)),
          m_reported(reported_outputs(context.outputs, context.text_output_name)) {}

    // Gives the candidate, set up for sweeping, with its score, or nothing if no group that was
    // tried had an effect.
    std::optional<Ranked> probe(SweepCandidate c) {
        auto [low, high] = whole_span(c);
        size_t tried = 0;
        FractionEvidence fractions;
        for (const ProbeGroup& group : probe_groups(c)) {
            bool neighbours = group.kind == GroupKind::Neighbours;
            // Skips the group and does not end the loop, because the neighbour group comes last
            // and is exempt from the limit on tries.
            if (evaluations_left(m_budget) < min_left_per_group || (tried >= max_ordinary_tries && !neighbours))
                continue;
            std::vector<Probed> solved;
            for (double v : group.values) {
                if (neighbours) {
                    if (solved.size() >= max_neighbours_solved || evaluations_left(m_budget) < min_left_per_group)
                        break;
                    // Neighbours reach beyond whole_span, so the candidate's own limits are tested
                    // here. For x0 = 30 the span is 10 to 50, while neighbours run from -10 to 70.
                    if ((c.has_minimum && v < c.minimum) || (c.has_maximum && v > c.maximum)) continue;
                } else if (c.integer && (v < low || v > high || v == c.value)) {
                    continue;
                }
                ++tried;
                std::optional<Probed> p = try_value(c, v);
                fractions.note(c.value, v, p.has_value());
                if (p) solved.push_back(std::move(*p));
            }
            std::vector<double> r = ratios(solved);
            std::vector<bool> changed = changed_texts(solved);
            double score = 0;
            for (double x : r) score = std::max(score, x);
            // A ratio is at most 1, so a changed text lifts the candidate to at least the level of
            // the strongest purely numeric change.
            if (std::find(changed.begin(), changed.end(), true) != changed.end()) score += 1;
            if (!(score > moved)) continue;
            // accept overwrites the step and the sweep flags, so it must run before the adjustment
            // to whole numbers.
            accept(c, group, r, changed);
            // A refused fraction next to the user's value, and none answered: the quantity takes whole
            // numbers only, and a sweep at fractions would leave lone points between refusals.
            if (may_take_whole_numbers_only(c) && fractions.refused_near && !fractions.solved) sweep_whole_numbers(c);
            return Ranked{score, std::move(c)};
        }
        return std::nullopt;
    }

private:
    // Solves with the candidate set to v. A refused solve gives nothing, which probe also records
    // as evidence about fractions.
    std::optional<Probed> try_value(const SweepCandidate& c, double v) {
        std::optional<SolveOutcome> outcome = evaluate_point(m_budget, inputs_with_number(m_context.inputs, c, v));
        if (!outcome) return std::nullopt;
        std::vector<AnswerOutput> outputs = answer_outputs(*m_budget.model, m_budget.key, *outcome);
        Probed p;
        for (const auto& [ref, baseline] : m_quantities) p.numbers.push_back(quantity_number(outputs, ref));
        for (const auto& [name, baseline] : m_reported) {
            std::optional<std::string> text;
            for (const AnswerOutput& o : outputs)
                if (o.name == name) {
                    text = short_value_text(o.value);
                    break;
                }
            // Pushed even when empty, to keep the positions in line with m_reported.
            p.texts.push_back(std::move(text));
        }
        return p;
    }

    // The largest relative change of each quantity over the solved values, from 0 to 1: going from
    // 10 to 30 gives 20 / 40 = 0.5, and a change of sign gives 1. A quantity without a baseline
    // stays at 0.
    std::vector<double> ratios(const std::vector<Probed>& solved) const {
        std::vector<double> r(m_quantities.size(), 0.0);
        for (size_t i = 0; i < m_quantities.size(); ++i) {
            const std::optional<double>& a = m_quantities[i].second;
            if (!a) continue;
            for (const Probed& p : solved) {
                if (!p.numbers[i]) continue;
                double b = *p.numbers[i];
                // The tiny term avoids 0 / 0 when both values are zero.
                double ratio = std::fabs(*a - b) / (std::fabs(*a) + std::fabs(b) + 1e-300);
                if (!std::isnan(ratio)) r[i] = std::max(r[i], ratio);
            }
        }
        return r;
    }

    // A text that is missing from a solve differs from its baseline too, so it counts as changed.
    std::vector<bool> changed_texts(const std::vector<Probed>& solved) const {
        std::vector<bool> changed(m_reported.size(), false);
        for (size_t i = 0; i < m_reported.size(); ++i)
            for (const Probed& p : solved)
                if (p.texts[i] != std::optional<std::string>(m_reported[i].second)) changed[i] = true;
        return changed;
    }

    // Records on the candidate how the effective group was spaced and which outputs responded to
    // it.
    void accept(SweepCandidate& c, const ProbeGroup& group, const std::vector<double>& r,
                const std::vector<bool>& changed) const {
        c.wide = group.kind == GroupKind::Wide;
        c.geometric = group.kind == GroupKind::Geometric;
        c.scan_outward = group.kind == GroupKind::Neighbours;
        c.step = group.step;
        const std::vector<QuantityRef>& tracked = m_context.tracked;
        // Tracked elements of a list are kept whether or not they moved; a tracked single output
        // has to have moved.
        bool keep_tracked = !tracked.empty() && tracked.front().index.has_value();
        if (!keep_tracked && !tracked.empty())
            for (size_t i = 0; i < m_quantities.size(); ++i)
                if (m_quantities[i].first == tracked.front()) {
                    keep_tracked = r[i] > moved;
                    break;
                }
        if (keep_tracked) {
            c.tracked = tracked;
        } else {
            c.tracked.clear();
            double best = moved;
            // Takes the output that moved most, the later one on a tie. If only a text changed,
            // tracked stays empty.
            for (size_t i = 0; i < r.size(); ++i)
                if (r[i] > moved && r[i] >= best) {
                    best = r[i];
                    c.tracked = {m_quantities[i].first};
                }
        }
        c.shade_by = m_context.text_output_name;
        // reported_outputs puts the context's own text output first, so that one wins whenever it
        // changed.
        for (size_t i = 0; i < changed.size(); ++i)
            if (changed[i]) {
                c.shade_by = m_reported[i].first;
                break;
            }
    }

    const EngineFigureContext& m_context;
    FigureBudget& m_budget;
    std::vector<std::pair<QuantityRef, std::optional<double>>> m_quantities;
    std::vector<std::pair<std::string, std::string>> m_reported;
};

}  // namespace

// Returns the candidates that had an effect, strongest first. Those without one are dropped, so
// the result can be empty even when the input was not.
std::vector<SweepCandidate> probe_candidates(const EngineFigureContext& context, FigureBudget& budget,
                                             std::vector<SweepCandidate> candidates) {
    if (candidates.empty()) return candidates;
    uint64_t left = evaluations_left(budget);
    if (left < min_left_to_probe) return {with_few_evaluations(context, std::move(candidates.front()), left)};
    CandidateProbe probe(context, budget);
    std::vector<Ranked> ranked;
    for (SweepCandidate& c : candidates) {
        if (evaluations_left(budget) < min_left_per_group) continue;
        if (std::optional<Ranked> r = probe.probe(std::move(c))) ranked.push_back(std::move(*r));
    }
    // The score is negated to put the largest first; equal scores keep the order in which the
    // candidates came.
    stable_sort_by(ranked, [](const Ranked& r) { return -r.score; });
    std::vector<SweepCandidate> out;
    out.reserve(ranked.size());
    for (Ranked& r : ranked) out.push_back(std::move(r.candidate));
    return out;
}

}  // namespace tal
