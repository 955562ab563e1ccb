// Genotype counts against Hardy-Weinberg proportions: observed beside expected counts, the De Finetti
// triangle with the equilibrium curve traced by the model, and the exact test over every
// heterozygote count the allele counts allow.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

using figs::fixed1;
using figs::Point;

// The observed point's ring: no fill, a rim wide enough to read beside the expected point's disc.
constexpr std::string_view hollow_marker = "fill:none;stroke-width:2";

// Counts of up to three 64-bit integers and their doubles cannot overflow here.
using Wide = __int128;

// Each configuration costs one run of the model as well as one bar, so this bounds the work along
// with the width.
constexpr size_t max_configurations = 60;
// The p-value dots, and the room (in probability) kept above 1 so that a p-value of 1 stands clear of
// the frame's top edge.
constexpr double p_dot_radius = 3.5;
constexpr double dot_gap = 0.025;
// The triangle is equilateral: the base is 430 - 90 = 340 and the height 360 - 65.56 = 294.44,
// which is 340 * sqrt(3) / 2. The fixed positions of the corner letters in de_finetti_figure
// follow these numbers and must move with them.
constexpr TriangleCorners genotype_triangle = {{90, 360}, {260, 65.56}, {430, 360}};  // AA, Aa, aa

std::string count_text(double x) { return figs::format_number(6, x); }

// Writes a 128-bit integer in decimal, for which std::to_string has no overload. Digits come out
// lowest first and are reversed at the end: -120 collects 0, 2, 1 and the sign, then reads "-120".
std::string wide_text(Wide x) {
    // Zero needs its own answer, since the loop below would produce no digit for it.
    if (x == 0) return "0";
    bool negative = x < 0;
    std::string digits;
    while (x != 0) {
        int d = static_cast<int>(x % 10);
        // The remainder takes the sign of x, so each digit is made positive by itself. Negating x
        // as a whole would overflow for the lowest 128-bit value, which has no positive
        // counterpart.
        digits += static_cast<char>('0' + (d < 0 ? -d : d));
        x /= 10;
    }
    if (negative) digits += '-';
    return {digits.rbegin(), digits.rend()};
}

// The typed counts in the order AA, Aa, aa, which expected_counts, genotype_point and the captions
// share. One missing count discards all three.
std::optional<std::array<double, 3>> observed_counts(const tal::FigureContext& context) {
    std::optional<double> aa_hom = typed_number(context, "n_AA");
    std::optional<double> het = typed_number(context, "n_Aa");
    std::optional<double> aa = typed_number(context, "n_aa");
    if (!aa_hom || !het || !aa) return std::nullopt;
    return std::array<double, 3>{*aa_hom, *het, *aa};
}

// Takes an outcome rather than the context, so that it reads the given answer and the re-runs that
// trace the curve alike.
std::optional<std::array<double, 3>> expected_counts(const tal::SolveOutcome& outcome) {
    std::optional<double> aa_hom = tal::outcome_number(outcome, "exp_AA");
    std::optional<double> het = tal::outcome_number(outcome, "exp_Aa");
    std::optional<double> aa = tal::outcome_number(outcome, "exp_aa");
    if (!aa_hom || !het || !aa) return std::nullopt;
    return std::array<double, 3>{*aa_hom, *het, *aa};
}

// The population (AA, Aa, aa) as the point its genotype frequencies give in the triangle.
Point genotype_point(const std::array<double, 3>& counts) {
    // The total must not be zero. Dividing the weighted point by it makes the position depend on
    // frequencies alone, so populations of different sizes can share the triangle: 25, 50, 25
    // gives x = (25 * 90 + 50 * 260 + 25 * 430) / 100 = 260 and y = 212.78.
    double total = counts[0] + counts[1] + counts[2];
    Point p = triangle_point(genotype_triangle, counts[0], counts[1], counts[2]);
    return {p.first / total, p.second / total};
}

// Converts back to the 64-bit integer the model's inputs take; a value outside that range gives
// nothing, and the caller skips that configuration instead of running it with a wrapped count.
std::optional<tal::InputValue> whole_count(Wide x) {
    if (x < INT64_MIN || x > INT64_MAX) return std::nullopt;
    return tal::InputValue::integer(static_cast<int64_t>(x));
}

}  // namespace

// Draws only numbers found in the inputs and the answer, without running the model again; one
// missing number means no figure.
Figure hardy_weinberg_bars_figure(tal::FigureContext& context) {
    std::optional<std::array<double, 3>> observed = observed_counts(context);
    std::optional<std::array<double, 3>> expected = expected_counts(context.answer);
    if (!observed || !expected) return std::nullopt;
    std::optional<double> chi2 = tal::outcome_number(context.answer, "chi2");
    std::optional<double> p_value = tal::outcome_number(context.answer, "p_value");
    if (!chi2 || !p_value) return std::nullopt;
    // The order fixes the indices the caption uses below: 0 is p, 1 is q, 2 is Ho, 3 is He and 4
    // is F. A name added or moved here changes what the caption prints.
    const char* names[] = {"p", "q", "Ho", "He", "F"};
    std::array<double, 5> values{};
    for (size_t i = 0; i < 5; ++i) {
        std::optional<double> v = tal::outcome_number(context.answer, names[i]);
        if (!v) return std::nullopt;
        values[i] = *v;
    }
    auto group = [](std::string name, const std::array<double, 3>& counts) {
        tal::BarGroup g{std::move(name), {}};
        // A count that is not a number has no bar rather than a bar at a coordinate that cannot be drawn.
        for (double c : counts) g.values.push_back(std::isfinite(c) ? std::optional<double>(c) : std::nullopt);
        return g;
    };
    std::string heading = fmt::format("chi2 = {}, p-value {}", sig4(*chi2), sig4(*p_value));
    std::string body = tal::bar_chart_svg({"AA", "Aa", "aa"},
                                          {group("observed", *observed), group("expected", *expected)}, {}, "genotype",
                                          "count", heading);
    std::string caption = fmt::format(
        "Observed genotype counts AA = {}, Aa = {}, aa = {} beside the counts expected under Hardy-Weinberg "
        "equilibrium, computed by the model from the allele frequencies p = {}, q = {}: {}, {}, {}. chi2 = {}, "
        "p-value {}; observed heterozygosity {} against expected {} (F = {}).",
        count_text((*observed)[0]), count_text((*observed)[1]), count_text((*observed)[2]), sig4(values[0]),
        sig4(values[1]), sig4((*expected)[0]), sig4((*expected)[1]), sig4((*expected)[2]), sig4(*chi2), sig4(*p_value),
        sig4(values[2]), sig4(values[3]), sig4(values[4]));
    return tal::make_model_figure(context, "bars", "Hardy-Weinberg: observed against expected genotypes", 340, caption,
                                  body);
}

// Traces the equilibrium curve by running the model on a series of made-up populations, then
// places the given population and its expected counterpart on the same triangle.
Figure de_finetti_figure(tal::FigureContext& context) {
    std::optional<std::array<double, 3>> observed = observed_counts(context);
    std::optional<std::array<double, 3>> expected = expected_counts(context.answer);
    // The sum is a divisor in genotype_point. Writing the test as a negated "greater than" turns
    // away a sum that is not a number as well as zero or less.
    if (!observed || !expected || !((*observed)[0] + (*observed)[1] + (*observed)[2] > 0)) return std::nullopt;
    std::vector<Point> curve;
    // Populations of 1000 without heterozygotes reach every allele frequency from 0 to 1 in steps
    // of 0.02 with whole counts. At i = 25 the counts are 500, 0, 500, so p = 0.5 and the
    // equilibrium counts are 250, 500, 250.
    for (int64_t i = 0; i <= 50; ++i) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"n_AA", tal::InputValue::integer(20 * i)},
                      {"n_Aa", tal::InputValue::integer(0)},
                      {"n_aa", tal::InputValue::integer(1000 - 20 * i)}});
        // A failed run leaves out its point and the curve joins its neighbours directly; the
        // caption therefore quotes curve.size() rather than a fixed 51.
        if (!run) continue;
        if (std::optional<std::array<double, 3>> e = expected_counts(*run)) curve.push_back(genotype_point(*e));
    }
    if (curve.size() < 3) return std::nullopt;
    std::optional<double> chi2 = tal::outcome_number(context.answer, "chi2");
    std::optional<double> p_value = tal::outcome_number(context.answer, "p_value");
    if (!chi2 || !p_value) return std::nullopt;
    std::string s = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">chi2 = {}, p-value {}</text>", sig4(*chi2),
                                sig4(*p_value));
    // The corners go left, right, top, and the closing Z adds the side from the top back to the
    // left.
    const Point corners[] = {genotype_triangle.p1, genotype_triangle.p3, genotype_triangle.p2};
    s += fmt::format("<path class=\"talp-k\" d=\"{}Z\"/>", polyline_path_data(corners));
    s += fmt::format("<path class=\"talp-c\" d=\"{}\"/>", polyline_path_data(curve));
    Point e = genotype_point(*expected);
    Point o = genotype_point(*observed);
    s += fmt::format("<circle class=\"talp-d3\" cx=\"{}\" cy=\"{}\" r=\"5\"/>", fixed1(e.first), fixed1(e.second));
    // The observed point is drawn after the expected one and hollow, so that where the two coincide
    // (a population at equilibrium) the expected point shows inside its ring.
    s += fmt::format("<circle class=\"talp-m talp-hk\" cx=\"{}\" cy=\"{}\" r=\"6\" style=\"{}\"/>", fixed1(o.first),
                     fixed1(o.second), hollow_marker);
    // The letters stand 6 units outside the lower corners and about 8 above the top one.
    s += "<text class=\"talp-bt\" x=\"84.0\" y=\"364.0\" text-anchor=\"end\">AA</text>";
    s += "<text class=\"talp-bt\" x=\"436.0\" y=\"364.0\">aa</text>";
    s += "<text class=\"talp-bt\" x=\"260.0\" y=\"57.6\" text-anchor=\"middle\">Aa</text>";
    std::string counts = fmt::format("{}, {}, {}", count_text((*observed)[0]), count_text((*observed)[1]),
                                     count_text((*observed)[2]));
    s += fmt::format(
        "<circle class=\"talp-m talp-hk\" cx=\"24\" cy=\"390\" r=\"6\" style=\"{}\"/><text class=\"talp-lt\" x=\"36\" "
        "y=\"395\">observed ({})</text>",
        hollow_marker, figs::svg_escape(counts));
    s += "<circle class=\"talp-d3\" cx=\"270\" cy=\"390\" r=\"5\"/><text class=\"talp-lt\" x=\"282\" "
         "y=\"395\">expected under Hardy-Weinberg</text>";
    s += "<text class=\"talp-lt\" x=\"420\" y=\"60\" text-anchor=\"middle\">curve: Hardy-Weinberg</text>";
    std::string caption = fmt::format(
        "De Finetti diagram: a population is a point of the triangle whose distances to the sides are its genotype "
        "frequencies (AA, Aa, aa at the corners). The curve joins the Hardy-Weinberg proportions the model returns as "
        "expected counts (populations of 1000 at {} allele frequencies). Marked: the given counts AA = {}, Aa = {}, "
        "aa = {} (observed frequencies) beside their expected point ({}, {}, {}).",
        curve.size(), count_text((*observed)[0]), count_text((*observed)[1]), count_text((*observed)[2]),
        sig4((*expected)[0]), sig4((*expected)[1]), sig4((*expected)[2]));
    return tal::make_model_figure(context, "triangle", "De Finetti diagram: genotypes against Hardy-Weinberg", 410,
                                  caption, s);
}

// Lists every heterozygote count possible with the given allele counts and runs the model on each.
// With 5 AA, 3 Aa and 2 aa there are 10 individuals and 13 copies of A, so the possible counts are
// 1, 3, 5 and 7.
Figure hw_exact_test_figure(tal::FigureContext& context) {
    std::optional<std::array<double, 3>> observed = observed_counts(context);
    if (!observed) return std::nullopt;
    // Whole counts saturate at the ends of the 64-bit range; their sums are taken in 128 bits, so
    // even saturated counts give a population too large to draw rather than an overflow.
    Wide hom_a = tal::saturating_i64((*observed)[0]);
    Wide het = tal::saturating_i64((*observed)[1]);
    Wide hom_b = tal::saturating_i64((*observed)[2]);
    Wide n = hom_a + het + hom_b;
    // Each AA carries two copies of A and each Aa one; the other allele has the rest of the 2n
    // copies.
    Wide copies_a = 2 * hom_a + het;
    Wide copies_b = 2 * n - copies_a;
    // Every heterozygote uses one copy of each allele, so the rarer allele sets the limit: 13 and
    // 7 copies allow at most 7.
    Wide highest = std::min(copies_a, copies_b);
    // Copies of A outside heterozygotes come in pairs, so the heterozygote count is odd or even as
    // copies_a is. The copies sum to 2n, hence copies_b has the same parity and highest is itself
    // a possible count.
    Wide parity = copies_a % 2 == 0 ? 0 : 1;
    // Counts from parity to highest in steps of 2: (7 - 1) / 2 + 1 = 4. Negative inputs can push
    // highest below parity, which counts as no configuration.
    Wide configurations = highest < parity ? 0 : (highest - parity) / 2 + 1;
    // This must come before the loop, which runs the model once per configuration. A sample with
    // only one allele has a single configuration and nothing to compare, so it gets no figure.
    if (n == 0 || configurations < 2 || configurations > static_cast<Wide>(max_configurations)) return std::nullopt;
    std::vector<Wide> kept;
    std::vector<Point> probabilities;
    std::vector<Point> p_values;
    for (Wide k = parity; k <= highest; k += 2) {
        // Both allele counts stay fixed while k changes. For k = 3 this gives (13 - 3) / 2 = 5 AA
        // and 10 - 3 - 5 = 2 aa, the example's own counts.
        Wide hom_a_k = (copies_a - k) / 2;
        Wide hom_b_k = n - k - hom_a_k;
        if (hom_b_k < 0) continue;
        std::optional<tal::InputValue> a = whole_count(hom_a_k);
        std::optional<tal::InputValue> h = whole_count(k);
        std::optional<tal::InputValue> b = whole_count(hom_b_k);
        if (!a || !h || !b) continue;
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"n_AA", *a}, {"n_Aa", *h}, {"n_aa", *b}});
        if (!run) continue;
        // Both numbers are required before anything is stored, so kept, probabilities and p_values
        // stay in step and one index serves all three.
        std::optional<double> p_observed = tal::outcome_number(*run, "p_observed");
        std::optional<double> p_value = tal::outcome_number(*run, "p_value");
        if (!p_observed || !p_value) continue;
        kept.push_back(k);
        probabilities.emplace_back(static_cast<double>(k), *p_observed);
        p_values.emplace_back(static_cast<double>(k), *p_value);
    }
    // Runs may have failed since the earlier check, so the points that remain are counted again.
    if (probabilities.size() < 2) return std::nullopt;
    std::optional<double> answer_p = tal::outcome_number(context.answer, "p_value");
    if (!answer_p) return std::nullopt;
    // Only a strictly greater probability replaces the current one, so of two equal peaks the one
    // with fewer heterozygotes is marked.
    Point likeliest = probabilities.front();
    for (const Point& p : probabilities)
        if (p.second > likeliest.second) likeliest = p;
    // Points were added in increasing k, so the first and last give the range; the axis adds 1 on
    // each side to leave room for the outer bars.
    double first = probabilities.front().first;
    double last = probabilities.back().first;
    std::string given_het = wide_text(het);
    figs::Plot plot = figs::plot_frame(
        {first - 1, last + 1}, {0, 1 + dot_gap}, false, false, false, false, "number of heterozygotes", "probability",
        fmt::format("given Aa = {}: p-value {}", given_het, sig4(*answer_p)), p_values, p_dot_radius);
    // Bars take 60% of their share of the width, up to 36: 20 bars get 380 / 20 * 0.6 = 11.4,
    // while 4 bars would get 57 and are held at 36.
    double width = std::min(380 / static_cast<double>(probabilities.size()) * 0.6, 36.0);
    // The highlighted bar is found by comparing whole numbers in kept, not the doubles used for
    // plotting. Bars are drawn first so that the curve and its dots lie over them.
    for (size_t i = 0; i < kept.size(); ++i)
        draw_bar_segment(plot, probabilities[i].first, 0, probabilities[i].second,
                         kept[i] == het ? "talp-b" : "talp-b4", width);
    figs::draw_curve(plot, p_values, "talp-c2", "two-sided p-value", false);
    figs::draw_dots(plot, p_values, "talp-d2", p_dot_radius);
    // draw_curve is given its legend text, but draw_bar_segment takes none, so the entry for the
    // bars is added by hand, before finish_plot.
    plot.legend.push_back({"talp-c4", "probability (bars)"});
    std::string marked = fmt::format("{}: {}", count_text(likeliest.first), sig4(likeliest.second));
    figs::draw_marker(plot, marked, likeliest.first, likeliest.second);
    // The p-value quoted here and in the header comes from the given answer, not from the re-run
    // of the same configuration.
    std::string caption = fmt::format(
        "Exact Hardy-Weinberg test for {} individuals carrying {} copies of allele A: for every possible number of "
        "heterozygotes, the model's probability of that configuration (bars) and its two-sided exact p-value (dots). "
        "Too few or too many heterozygotes are both improbable. Marked: the most probable count, {}, {}. The given "
        "counts "
        "(AA {}, Aa {}, aa {}) give p-value {} (highlighted bar).",
        wide_text(n), wide_text(copies_a), count_text(likeliest.first), sig4(likeliest.second), wide_text(hom_a),
        given_het, wide_text(hom_b), sig4(*answer_p));
    return tal::make_model_figure(context, "bars", "Exact Hardy-Weinberg test: every heterozygote count", 340, caption,
                                  figs::finish_plot(plot));
}

}  // namespace bio
