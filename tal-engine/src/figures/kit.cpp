/*
 * Works out how far a figure's axes reach, where their ticks fall and which pixel a value lands
 * on, and splits a text into pairs of letters. The ends are widened first, then ticks and
 * positions are read from the same axis, so each step has to treat its log flag alike, in base 10.
 * The tick rules switch between variants of one reckoning.
 */
#include "tal/clamp.hpp"
#include "tal/figures/kit.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// The step is above about span / 7.5, so an ordinary range has at most eight ticks. The cap ends
// the loop when low is so large that adding the step no longer changes t.
constexpr size_t max_linear_ticks = 12;

// 10^e by repeated multiplication, the reciprocal for a negative e; stops once infinite.
double power_of_ten(int64_t e) {
    double x = 1.0;
    int64_t n = e < 0 ? -e : e;
    for (int64_t i = 0; i < n && std::isfinite(x); ++i) x *= 10.0;
    return e < 0 ? 1.0 / x : x;
}

// A decade exponent: saturated to 32 bits, and held within the guard when the rules say so.
int64_t decade(double exponent, const TickRules& rules) {
    // The 32-bit bounds keep the negation in power_of_ten and the decade count in log_ticks from
    // overflowing.
    int64_t e = std::clamp<int64_t>(saturating_i64(exponent), INT32_MIN, INT32_MAX);
    return rules.clamp_decades ? clamp_between(e, -rules.decade_guard, rules.decade_guard) : e;
}

std::vector<double> log_ticks(double low, double high, const TickRules& rules) {
    int64_t a = decade(std::ceil(std::log10(low)), rules);
    int64_t b = decade(std::floor(std::log10(high)), rules);
    std::vector<double> ticks;
    if (b >= a) {
        // The count of decades over six, rounded up, so at most six ticks: 1 to 1e12 has 13
        // decades, k is 3, and five ticks result.
        int64_t k = std::max<int64_t>(1, (b - a + 1 + 5) / 6);
        for (int64_t p = a; p <= b; p += k) ticks.push_back(power_of_ten(p));
    }
    if (!rules.one_two_five_fill) {
        // With no decade inside, the one tick is the geometric middle: 2 to 8 gives 4.
        if (b < a) return {std::sqrt(high / low) * low};
        return ticks;
    }
    if (ticks.size() >= 2) return ticks;
    ticks.clear();
    // The fill replaces fewer than two decades by 1, 2 and 5 times each decade, so 2 to 30 gets 2,
    // 5, 10 and 20. The guard bounds the loop even where the rules leave decades unclamped.
    int64_t from = std::max(decade(std::floor(std::log10(low)), rules), -rules.decade_guard);
    int64_t to = std::min(decade(std::ceil(std::log10(high)), rules), rules.decade_guard);
    for (int64_t e = from; e <= to; ++e) {
        double p = power_of_ten(e);
        for (double v : {p, 2 * p, 5 * p})
            if (v >= low && v <= high) ticks.push_back(v);
    }
    return ticks;
}

}  // namespace

FigureAxis axis_holding(FigureAxis axis, const std::vector<double>& values, double radius_px) {
    const double span = std::fabs(axis.high_px - axis.low_px);
    // Above four radii, share stays below a quarter, so both margins fit and 1 - share cannot near
    // zero. The negated tests also turn away NaN.
    if (!(span > 4 * radius_px) || !(axis.high > axis.low)) return axis;
    // On a logarithmic axis the same reckoning holds for the logarithms.
    auto to = [&](double v) { return axis.log ? std::log10(v) : v; };
    auto from = [&](double v) { return axis.log ? std::pow(10.0, v) : v; };
    double lo = to(axis.low), hi = to(axis.high);
    double least = INFINITY, most = -INFINITY;
    for (double v : values) {
        if (!std::isfinite(v) || (axis.log && !(v > 0))) continue;
        least = std::min(least, to(v));
        most = std::max(most, to(v));
    }
    if (!(least <= most) || !std::isfinite(lo) || !std::isfinite(hi)) return axis;
    const double share = radius_px / span;
    // The new end that leaves `share` of the whole length between it and the extreme value; the
    // other end's move changes the length, so the two are worked out together.
    const double new_lo = std::min(lo, least), new_hi = std::max(hi, most);
    double a = new_lo, b = new_hi;
    // Each margin is a share of a length that the margin itself adds to. With an axis from 0 to
    // 10, share 0.1 and a value at 10, b goes 11, 11.1, 11.11, 11.111.
    for (int round = 0; round < 4; ++round) {
        const double length = b - a;
        if (!(length > 0)) break;
        a = std::min(new_lo, least - share * length);
        b = std::max(new_hi, most + share * length);
    }
    const double length = b - a;
    if (length > 0) {
        // Solves least - a = share * (b - a) for a, closing the gap the rounds leave. The next
        // line does the same for b, which ends at 10 / 0.9 in the example.
        if (least - a < share * length) a = (least - share * b) / (1 - share);
        if (b - most < share * (b - a)) b = (most - share * a) / (1 - share);
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !(b > a)) return axis;
    axis.low = from(a);
    axis.high = from(b);
    return axis;
}

// A value beyond the ends lands beyond the pixels, as nothing is clamped. low_px may exceed
// high_px, and on a log axis the value has to be positive.
double axis_position(const FigureAxis& axis, double value) {
    double f = axis.log ? (std::log10(value) - std::log10(axis.low)) / (std::log10(axis.high) - std::log10(axis.low))
                        : (value - axis.low) / (axis.high - axis.low);
    return axis.low_px + f * (axis.high_px - axis.low_px);
}

std::vector<double> linear_ticks(double low, double high, const TickRules& rules) {
    double span = high - low;
    if (!(span > 0) || !std::isfinite(span)) return {low};
    double raw = span / 5;
    double e = rules.pow_step ? std::pow(10.0, std::floor(std::log10(raw)))
                              : power_of_ten(decade(std::floor(std::log10(raw)), TickRules{.clamp_decades = false}));
    double r = raw / e;
    // Rounds the rough step to 1, 2, 5 or 10 times its decade: 0 to 10 gives raw 2, e 1 and step
    // 2, so six ticks.
    double step = r < 1.5 ? e : r < 3 ? e * 2 : r < 7 ? e * 5 : e * 10;
    std::vector<double> ticks;
    double limit = high + 1e-9 * step;
    for (double t = std::ceil(low / step) * step; t <= limit && ticks.size() < max_linear_ticks; t += step)
        ticks.push_back(std::fabs(t) < 1e-9 * step ? 0.0 : t);
    if (ticks.empty() && rules.never_empty) ticks.push_back(low);
    return ticks;
}

std::vector<double> tick_values(const FigureAxis& axis, const TickRules& rules) {
    return axis.log ? log_ticks(axis.low, axis.high, rules) : linear_ticks(axis.low, axis.high, rules);
}

std::string sig4(double x) { return format_significant(4, x); }

// Case may differ within a pair, so "AaBB" is two pairs. Empty, odd-length or non-letter text
// gives the default fault; the first unlike pair, as in "AaBc", gives one that carries its two
// letters.
std::variant<std::vector<LetterPair>, LetterPairsFault> read_letter_pairs(std::string_view text) {
    using text::ascii_upper;
    if (text.empty() || text.size() % 2 != 0 || !std::all_of(text.begin(), text.end(), text::is_ascii_letter))
        return LetterPairsFault{};
    std::vector<LetterPair> pairs;
    for (size_t i = 0; i < text.size(); i += 2) {
        if (ascii_upper(text[i]) != ascii_upper(text[i + 1])) return LetterPairsFault{true, text[i], text[i + 1]};
        pairs.emplace_back(text[i], text[i + 1]);
    }
    return pairs;
}

}  // namespace tal
