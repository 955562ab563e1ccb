// Figures drawn from many runs along or around a sequence: the sliding-window profile, the
// restriction map and gel, and the titration curves of the isoelectric point.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/kit_chart.hpp"
#include "figures/sequence_figures.hpp"
#include "framework/figure_input.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;
using figs::Point;
using figs::shortest;
using Letters = std::vector<char32_t>;

// Samples the model repeatedly and draws what it returns as a profile, a gel and titration curves;
// the restriction map alone is drawn from the answer without further runs. The profile spends one
// run per window, the gel one per enzyme and the titration figure one per pH value and peptide. A
// failed run is skipped, and each of these builders then checks that what it cannot do without is
// left. The context counts runs against a limit, and the number still free is given as 0 once the
// limit is reached, since the unsigned difference would otherwise wrap to a huge value.
uint32_t runs_left(const tal::FigureContext& context) {
    return context.runs >= context.run_limit ? 0 : context.run_limit - context.runs;
}

// Sampling stops while a few runs are still left for the answer's other figures.
constexpr uint32_t window_reserve = 5;
// An upper bound on the windows sampled; longer sequences are covered with a wider step, not cut
// off.
constexpr size_t max_windows = 300;

std::string joined_numbers(const std::vector<double>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + figs::format_number(6, values[i]);
    return out;
}

// One enzyme's digest. The number of sites stays 0 when the run returns none, and the fragments
// then decide alone what is drawn in the lane.
struct Lane {
    std::string name;
    uint64_t sites = 0;
    std::vector<double> fragments;
};

// One peptide's titration curve with the pH at which its net charge is zero.
struct Curve {
    std::string peptide;
    std::vector<Point> points;
    // Place in the list of peptides, which selects the colours. It is stored because a peptide can
    // be dropped, after which the position among the curves would no longer match.
    size_t k = 0;
    // Empty when a reference peptide's own run fails; its curve is then drawn without a dot.
    std::optional<double> isoelectric_point;
};

// The net charge over the pH grid 0, 0.25, ..., 14, each value (i / 56) × 14 and one run of the
// model's net-charge capability; grid values whose run fails give no point.
std::vector<Point> net_charge_points(tal::FigureContext& context, const std::string& peptide) {
    std::vector<Point> points;
    for (int i = 0; i <= 56; ++i) {
        // Dividing first and scaling after makes the last value exactly 14; i = 28 gives pH 7.
        // Both ends are included, which makes 57 values.
        double ph = (static_cast<double>(i) / 56) * 14;
        std::optional<tal::SolveOutcome> run = tal::solve_other_capability(
            context, "bio_protein_net_charge",
            {{"seq", tal::InputValue::text(peptide)}, {"pH", tal::InputValue::number(ph)}});
        if (!run) continue;
        if (std::optional<double> charge = tal::outcome_number(*run, "charge")) points.emplace_back(ph, *charge);
    }
    return points;
}

}  // namespace

// Runs the model on windows cut from the sequence, plots each value at its window's centre and
// sets the whole sequence's value from the answer against them as a level line.
Figure window_plot_figure(tal::FigureContext& context, const WindowPlotSetup& setup) {
    std::optional<Letters> letters = read_text_input(context, "seq", 100000);
    if (!letters) return std::nullopt;
    std::optional<double> whole = tal::outcome_number(context.answer, setup.value_name);
    if (!whole) return std::nullopt;
    size_t n = letters->size();
    size_t w = setup.window;
    // An empty window has no centre, and one longer than the sequence would make the unsigned n -
    // w + 1 below wrap.
    if (w == 0 || n < w) return std::nullopt;
    size_t positions = n - w + 1;
    // Division rounded up, so that no more than 300 windows are taken: 1000 positions give (1000 +
    // 299) / 300 = 4, hence 250 windows, while 300 positions still give a step of 1.
    size_t step = std::max<size_t>(1, (positions + max_windows - 1) / max_windows);
    std::vector<Point> points;
    for (size_t i = 0; i < positions; i += step) {
        // Checked before every run. Windows are taken from left to right, so stopping here keeps
        // the points gathered so far and leaves the right end of the profile without any.
        if (runs_left(context) < window_reserve) break;
        std::string window = figs::string_from_chars(std::span(*letters).subspan(i, w));
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"seq", tal::InputValue::text(std::move(window))}});
        if (!run) continue;
        // The centre in positions counted from 1: the first window of 5 letters is centred at 0 +
        // 1 + 2 = 3. An even width falls between two letters, so 4 letters give 2.5.
        if (std::optional<double> v = tal::outcome_number(*run, setup.value_name))
            points.emplace_back(static_cast<double>(i) + 1 + (static_cast<double>(w) - 1) / 2, *v);
    }
    if (points.size() < 2) return std::nullopt;
    Point highest = points.front();
    // The strict comparison keeps the leftmost window when several share the highest value.
    for (const Point& p : points)
        if (p.second > highest.second) highest = p;
    // The level lines count towards the vertical range too; otherwise a reference far from all
    // window values would lie outside the frame.
    std::vector<double> extra = {*whole};
    if (setup.reference) extra.push_back(setup.reference->value);
    figs::Plot plot = figs::plot_frame(
        {1, static_cast<double>(n)}, figs::finite_range(figs::collect_values(points, extra)), false, false, false, true,
        "position in the sequence (window centre)", setup.y_title, "whole sequence: " + sig4(*whole));
    figs::draw_curve(plot, points, "talp-c", "", false);
    // Dots are drawn only while there is room to tell them apart; beyond 60 points the line alone
    // is clearer.
    if (points.size() <= 60) figs::draw_dots(plot, points, "talp-d", 3);
    Point ends[] = {{1, *whole}, {static_cast<double>(n), *whole}};
    figs::draw_curve(plot, ends, "talp-c2", "whole sequence", true);
    // After the lines, so that its label is placed clear of them.
    if (setup.reference) figs::draw_reference_line(plot, setup.reference->label, setup.reference->value);
    figs::draw_marker(plot, fmt::format("{} at {}", sig4(highest.second), sig4(highest.first)), highest.first,
                      highest.second);
    std::string caption = fmt::format(
        "{} along the {}-residue sequence: each point is the model's value for one {}-letter window ({} windows); "
        "line: the whole sequence, {}. Marked: the highest window, centred at {}, {}.",
        setup.quantity, n, w, points.size(), sig4(*whole), sig4(highest.first), sig4(highest.second));
    return tal::make_model_figure(context, "profile", setup.title, figs::plot_height, caption, figs::finish_plot(plot));
}

// Lays the returned fragments end to end along a bar and marks the returned cut positions on it,
// after checking that the fragments add up to the sequence.
Figure restriction_map_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 100000);
    std::optional<std::string> enzyme = tal::input_text(context, "enzyme");
    if (!letters || !enzyme) return std::nullopt;
    // Missing positions are read as no cuts, so an uncut sequence can still be drawn as one
    // fragment. The fragments themselves are required.
    std::vector<double> positions =
        tal::outcome_number_list(context.answer.values, "positions").value_or(std::vector<double>{});
    std::optional<std::vector<double>> fragments = tal::outcome_number_list(context.answer.values, "fragments");
    if (!fragments) return std::nullopt;
    double n = static_cast<double>(letters->size());
    double sum = 0;
    for (double f : *fragments) sum += f;
    // Lengths count whole bases, so half a base of tolerance absorbs rounding but not a lost base.
    // The negated form also refuses a sum that is not a number.
    if (!(std::fabs(sum - n) <= 0.5)) return std::nullopt;
    // Maps a count of bases from the left end to x: 0 gives 40, half the sequence 260 and its full
    // length 480.
    auto X = [n](double k) { return 40 + 440 * k / n; };
    // The heading has a row of its own; under it the cut positions, the map, the fragments' lengths
    // and the two ends, each row's labels placed clear of each other by the one placer.
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">{} cuts: {}</text>",
                                   figs::svg_escape(*enzyme), positions.size());
    static constexpr std::string_view fragment_classes[] = {"talp-b", "talp-b2", "talp-b3", "talp-b4"};
    constexpr double map_top = 54, map_bottom = 74, cut_top = 48, cut_bottom = 80;
    // Running start of the next fragment, in bases. The fragments must therefore come in their
    // order along the sequence, or the cut marks would not meet their edges.
    double a = 0;
    std::vector<std::pair<double, std::string>> lengths;
    for (size_t i = 0; i < fragments->size(); ++i) {
        double b = a + (*fragments)[i];
        // A fragment is at least 1 px wide, so that a few bases in a long sequence do not vanish.
        body += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                            fragment_classes[i % 4], fixed1(X(a)), shortest(map_top),
                            fixed1(std::max(X(b) - X(a), 1.0)), shortest(map_bottom - map_top));
        lengths.emplace_back((X(a) + X(b)) / 2, figs::format_number(6, (*fragments)[i]) + " bp");
        a = b;
    }
    // A cut mark crosses the fragments' shades: it takes the ink of lines on cells.
    for (double p : positions)
        body += fmt::format("<path class=\"talp-k talp-hk\" d=\"M{0},{1} L{0},{2}\"/>", fixed1(X(p - 1)), shortest(cut_top),
                            shortest(cut_bottom));
    // Hands the placer everything drawn so far and appends the label to the same body, so each
    // label also avoids those before it. It has to be called after the shapes and marks are in the
    // body, or they would not be taken into account.
    auto place = [&body](std::string text, std::string_view css_class, double font_px, tal::DrawnPoint at,
                         tal::DrawnBox room) {
        tal::LabelRequest request;
        request.text = std::move(text);
        request.css_class = std::string(css_class);
        request.font_px = font_px;
        request.at = at;
        request.room = room;
        request.centred = true;
        body += tal::place_label(body, request).svg;
    };
    for (double p : positions)
        place(figs::format_number(6, p), "talp-t", 11, {X(p - 1), cut_top}, {0, 30, 520, cut_top});
    for (const auto& [x, text] : lengths) place(text, "talp-vt", 0, {x, map_bottom + 4}, {0, map_bottom + 4, 520, 100});
    body += "<text class=\"talp-t\" x=\"40\" y=\"110\" style=\"font-size:11px\">1</text>";
    body += fmt::format(
        "<text class=\"talp-t\" x=\"480\" y=\"110\" text-anchor=\"end\" style=\"font-size:11px\">{}</text>",
        figs::format_number(6, n));
    std::string caption = fmt::format(
        "{} digest of the {}-base sequence (5' to 3'): the model returns {} cut positions ({}, the first base after "
        "each cut) and the fragment lengths {} bp, each fragment shaded in its own colour.",
        *enzyme, letters->size(), positions.size(), joined_numbers(positions), joined_numbers(*fragments));
    return tal::make_model_figure(
        context, "digest", fmt::format("Restriction map: where {} cuts the sequence", *enzyme), 124, caption, body);
}

// Repeats the digest for every enzyme the model offers and draws the user's enzyme first, followed
// by the ones that cut most often.
Figure restriction_gel_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 100000);
    std::optional<std::string> enzyme = tal::input_text(context, "enzyme");
    if (!letters || !enzyme || context.model == nullptr) return std::nullopt;
    const tal::ProcedureInput* input = nullptr;
    // Finds the "enzyme" input of the procedure that is being answered, since its choices are the
    // enzymes to run. The pointer refers into the context's model and is not owned here.
    for (const tal::Procedure& procedure : context.model->procedures) {
        if (procedure.key != context.key) continue;
        for (const tal::ProcedureInput& candidate : procedure.inputs)
            if (candidate.symbol == "enzyme") {
                input = &candidate;
                break;
            }
        break;
    }
    if (input == nullptr) return std::nullopt;
    double n = static_cast<double>(letters->size());
    std::vector<Lane> lanes;
    for (const std::string& choice : input->choices) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"enzyme", tal::InputValue::text(choice)}});
        if (!run) continue;
        // A run without a fragment list is shown as one uncut piece of the full length.
        Lane lane{choice, 0, tal::outcome_number_list(run->values, "fragments").value_or(std::vector<double>{n})};
        if (std::optional<double> sites = tal::outcome_number(*run, "n_sites"))
            lane.sites = tal::saturating_u64(*sites);
        lanes.push_back(std::move(lane));
    }
    // The typed name may differ from the listed choice in letter case. When no lane matches,
    // perhaps because that enzyme's own run failed, there is no figure, as the gel is built around
    // this lane.
    auto own = std::find_if(lanes.begin(), lanes.end(),
                            [&](const Lane& lane) { return tal::text::ascii_equal_ignoring_case(lane.name, *enzyme); });
    if (own == lanes.end()) return std::nullopt;
    // The user's lane is copied and removed before sorting, so it stays first however few sites it
    // has and does not appear twice.
    std::vector<Lane> shown = {*own};
    lanes.erase(own);
    // The stable sort keeps the model's own order among enzymes with equally many sites, so the
    // choice of the 7 that follow does not vary between runs.
    std::stable_sort(lanes.begin(), lanes.end(), [](const Lane& a, const Lane& b) { return a.sites > b.sites; });
    for (size_t i = 0; i < lanes.size() && i < 7; ++i) shown.push_back(lanes[i]);
    std::vector<double> lengths;
    for (const Lane& lane : shown)
        for (double f : lane.fragments)
            if (f > 0) lengths.push_back(f);
    auto [lo, hi] = figs::positive_range(lengths);
    // On a logarithmic axis a margin is a factor, not a sum: lengths from 300 to 3000 get an axis
    // from 200 to 4500.
    double a = lo / 1.5;
    double b = hi * 1.5;
    if (a > b) std::swap(a, b);
    if (!(a > 0)) a = b / 100;
    // The low end sits at y 290 and the high end at y 50, so short fragments lie lowest, as on a
    // gel. Should the ends coincide, the axis takes a factor of ten on either side.
    figs::Axis axis = a < b ? figs::Axis{a, b, 290, 50, true} : figs::Axis{a / 10, a * 10, 290, 50, true};
    std::string body = "<text class=\"talp-mt\" x=\"16\" y=\"22\">fragment lengths (bp), one lane per enzyme</text>";
    for (double t : tal::tick_values(axis, tal::model_ticks)) {
        double y = tal::axis_position(axis, t);
        body += fmt::format("<line class=\"talp-g\" x1=\"70\" y1=\"{0}\" x2=\"504\" y2=\"{0}\"/>", fixed1(y));
        body += fmt::format("<text class=\"talp-t\" x=\"64\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(y + 5),
                            figs::svg_escape(sig4(t)));
    }
    // The lanes share 430 px, of which 8 px each is the gap to the next: 8 lanes are 53.75 px
    // apart.
    double w = 430 / static_cast<double>(shown.size());
    std::vector<std::string> lane_texts;
    for (size_t k = 0; k < shown.size(); ++k) {
        const Lane& lane = shown[k];
        double x = 74 + static_cast<double>(k) * w;
        // A band is drawn in the ink of text on fills, which stands out from its lane in both themes
        // (the bars' translucent colours are barely seen on a lane in the light one); the user's
        // enzyme is told apart by its lane, tinted in the first series colour.
        body += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"46\" width=\"{}\" height=\"248\"/>",
                            k == 0 ? "talp-s" : "talp-ka", fixed1(x), fixed1(w - 8));
        std::vector<double> drawn;
        for (double f : lane.fragments) {
            // Fragments of nearly equal length would cover each other, so they share a band: two
            // of 500 bases are drawn once. The site count under the lane still tells how often the
            // enzyme cuts.
            if (std::any_of(drawn.begin(), drawn.end(), [f](double d) { return std::fabs(d - f) < 0.5; })) continue;
            drawn.push_back(f);
            // The band is 5 px high and raised by half of that, which centres it on its length,
            // with 6 px of lane left free on either side.
            body += fmt::format("<rect class=\"talp-ht\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"5\"/>",
                                fixed1(x + 6), fixed1(tal::axis_position(axis, f) - 2.5), fixed1(w - 20));
        }
        std::string c = fixed1(x + (w - 8) / 2);
        body += fmt::format(
            "<text class=\"talp-bt\" x=\"{}\" y=\"312\" text-anchor=\"middle\" style=\"font-size:11px\">{}</text>", c,
            figs::svg_escape(tal::shorten_text(lane.name, 8)));
        body += fmt::format(
            "<text class=\"talp-t\" x=\"{}\" y=\"328\" text-anchor=\"middle\" style=\"font-size:11px\">{} cut{}</text>",
            c, lane.sites, lane.sites == 1 ? "" : "s");
        lane_texts.push_back(fmt::format("{} {}", lane.name, lane.sites));
    }
    std::string caption = fmt::format(
        "Fragments of the {}-base sequence cut by {} enzymes, its own ({}) first and then those of the model's enzymes "
        "that cut it most, one lane each, on a logarithmic length axis as on a gel: every band is a fragment length the "
        "model returns. Number of sites: {}.",
        letters->size(), shown.size(), *enzyme, fmt::join(lane_texts, ", "));
    return tal::make_model_figure(context, "gel", "Restriction fragments of one sequence under several enzymes", 340,
                                  caption, body);
}

// Draws the net charge against pH for the given peptide and two fixed references. With all three
// curves this takes 3 × 57 runs, plus one for each reference's isoelectric point, 173 in all.
Figure isoelectric_point_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 2000);
    if (!letters) return std::nullopt;
    std::optional<double> pi = tal::outcome_number(context.answer, "pI");
    std::optional<double> charge7 = tal::outcome_number(context.answer, "charge_at_7");
    if (!pi || !charge7) return std::nullopt;
    std::string given = figs::string_from_chars(*letters);
    const std::string peptides[] = {given, "DDEEK", "KKRHA"};
    std::vector<Curve> curves;
    for (size_t k = 0; k < 3; ++k) {
        // A reference equal to the given peptide would draw the same curve twice and waste its
        // runs.
        if (k > 0 && peptides[k] == given) continue;
        Curve curve{peptides[k], net_charge_points(context, peptides[k]), k, std::nullopt};
        if (curve.points.size() < 2) continue;
        // The given peptide's value comes from the answer itself, so the dot agrees with the
        // reported number and costs no run.
        if (k == 0) {
            curve.isoelectric_point = *pi;
        } else if (std::optional<tal::SolveOutcome> run = tal::solve_other_capability(
                       context, "bio_isoelectric_point", {{"seq", tal::InputValue::text(peptides[k])}})) {
            curve.isoelectric_point = tal::outcome_number(*run, "pI");
        }
        curves.push_back(std::move(curve));
    }
    // Curves are stored in the order of the peptides, so looking at the first is enough to know
    // whether the given one survived. References alone would not answer the question.
    if (curves.empty() || curves.front().k != 0) return std::nullopt;
    std::vector<double> charges;
    for (const Curve& curve : curves)
        for (const Point& p : curve.points) charges.push_back(p.second);
    // Zero is always part of the range, so the zero line and the dots on it stay inside the frame
    // even if every charge has the same sign.
    charges.push_back(0);
    figs::Plot plot = figs::plot_frame({0, 14}, figs::finite_range(charges), false, false, false, true, "pH",
                                       "net charge",
                                       fmt::format("{}: pI = {}", tal::shorten_text(given, 12), sig4(*pi)));
    figs::draw_reference_line(plot, "", 0);
    static constexpr std::string_view curve_classes[] = {"talp-c", "talp-c2", "talp-c3"};
    static constexpr std::string_view dot_classes[] = {"talp-d", "talp-d2", "talp-d3"};
    std::vector<std::string> listed;
    for (const Curve& curve : curves) {
        figs::draw_curve(plot, curve.points, curve_classes[curve.k], tal::shorten_text(curve.peptide, 10), false);
        if (curve.isoelectric_point) {
            // The isoelectric point is the pH of zero net charge, so its dot belongs on the zero
            // line and should meet the curve's crossing there.
            Point dot[] = {{*curve.isoelectric_point, 0}};
            figs::draw_dots(plot, dot, dot_classes[curve.k], 4.5);
        }
        listed.push_back(
            fmt::format("{} pI = {}", curve.peptide, curve.isoelectric_point ? sig4(*curve.isoelectric_point) : ""));
    }
    figs::draw_marker(plot, sig4(*charge7) + " at pH 7", 7, *charge7);
    std::string caption = fmt::format(
        "Net charge against pH for the given peptide and two references (an acidic DDEEK, a basic KKRHA), each curve "
        "57 runs of the model's net-charge capability; the dot on the zero line is the isoelectric point the model "
        "returns: {}. Marked: the given peptide carries {} at pH 7 (charge_at_7).",
        fmt::join(listed, ", "), sig4(*charge7));
    return tal::make_model_figure(context, "titration", "Isoelectric points: net charge against pH", figs::plot_height,
                                  caption, figs::finish_plot(plot));
}

}  // namespace bio
