#pragma once
// figures/sweep: the small pieces the generic figures share: the values at which a varied input is
// evaluated and their order, a short name of the varied input, equal-scale axes in the plane, SVG
// path data of a list of points, and the legend row.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/figures/candidates.hpp"
#include "tal/figures/document.hpp"

namespace tal {

struct PathPoint {
    bool present = true;
    double x = 0.0;
    double y = 0.0;
};

struct LegendItem {
    std::string label;
    std::string css_class;
};

// A stable sort by a key with plain less-than: insertion for up to 20 items, merging beyond. Never
// std::sort: a NaN key would break its ordering contract.
template <typename T, typename Key>
void stable_sort_by(std::vector<T>& items, Key key) {
    auto insertion = [&](size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i) {
            T item = std::move(items[i]);
            size_t j = i;
            while (j > from && key(item) < key(items[j - 1])) {
                items[j] = std::move(items[j - 1]);
                --j;
            }
            items[j] = std::move(item);
        }
    };
    constexpr size_t run = 20;
    size_t n = items.size();
    for (size_t from = 0; from < n; from += run) insertion(from, std::min(from + run, n));
    std::vector<T> scratch;
    scratch.reserve(n);
    for (size_t width = run; width < n; width *= 2) {
        for (size_t from = 0; from + width < n; from += 2 * width) {
            size_t mid = from + width, to = std::min(from + 2 * width, n);
            scratch.clear();
            size_t a = from, b = mid;
            while (a < mid && b < to)
                scratch.push_back(std::move(key(items[b]) < key(items[a]) ? items[b++] : items[a++]));
            while (a < mid) scratch.push_back(std::move(items[a++]));
            while (b < to) scratch.push_back(std::move(items[b++]));
            std::move(scratch.begin(), scratch.end(), items.begin() + static_cast<std::ptrdiff_t>(from));
        }
    }
}

// Ascending, stable, plain less-than (a NaN stays where the comparisons leave it).
void sort_ascending(std::vector<double>& values);

std::pair<double, double> sweep_range(const SweepCandidate& candidate);
// A finite number without a fractional part.
bool is_whole_value(double x);
// An entry of a list or matrix of whole numbers (counts, say), not yet known to take whole numbers
// only: a capability may refuse fractions there, which its pack cannot say.
bool may_take_whole_numbers_only(const SweepCandidate& candidate);
// From then on swept at distinct whole numbers, as an integer input is.
void sweep_whole_numbers(SweepCandidate& candidate);
// About n values across the sweep range, with the user's value among them.
std::vector<double> candidate_values(const SweepCandidate& candidate, size_t n);
// 0, n − 1, then the midpoints breadth first: 9 gives 0, 8, 4, 2, 6, 1, 3, 5, 7.
std::vector<size_t> evaluation_order(size_t n);
// "x", "x[3]", "D[2,2]" or "the number in label".
std::string candidate_ref_text(const SweepCandidate& candidate);

// Ranges with one scale across and up for the plot area 408 by 234.
std::pair<FigureAxis, FigureAxis> plane_axes(const std::vector<double>& xs, const std::vector<double>& ys);

// "M96.0,278.0 L..." with the pen lifted at absent or undrawable points and across sign jumps.
std::string path_data(const std::vector<PathPoint>& points, const FigureAxis& x, const FigureAxis& y);

// At most the last four labelled items, right-aligned at 504.
void draw_legend(std::string& svg, const std::vector<LegendItem>& items);

// The class of position i in a family of four ("talp-c", "talp-c2", ...).
std::string cycle_class(std::string_view family, size_t i);

}  // namespace tal
