/*
 * Draws figures for text inputs. prefix_figure shows how the first tracked quantity changes as one
 * text grows (prefix_line) or as two texts grow together (prefix_grid), and re-evaluates the model
 * through value_at for each shortened text within the figure budget. letter_shift_figure needs no
 * evaluation: it compares the letters of a text input with those of a text output. In the prefix
 * figures, prefix_room gives the largest length, prefix_lengths picks lengths up to it, and
 * prefix_of cuts the text; these must agree on what counts as a letter.
 */
#include "tal/figures/text_figures.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/heat_map.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/line_plot.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t min_prefix_text = 3;
constexpr size_t max_prefix_text = 400;
constexpr size_t max_prefix_inputs = 2;
constexpr uint64_t max_line_points = 40;
constexpr uint64_t max_grid_side = 10;
constexpr size_t title_length = 50;
constexpr size_t max_shift_positions = 40;
constexpr size_t max_shift_letters = 400;

using text::is_ascii_letter;

// The blank-separated words of a text.
std::vector<std::u32string> words_of(std::string_view s) {
    // Starts with one empty word open for letters. A blank opens a new word only when the current
    // one has letters, so leading and repeated blanks add nothing, and an empty word left at the
    // end is removed below.
    std::vector<std::u32string> words(1);
    for (char32_t c : text::code_points(s)) {
        if (c != U' ') words.back().push_back(c);
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// Whether the text is several sequences of one length side by side (an alignment): its prefixes
// then take the first letters of every one of them.
bool is_aligned_words(std::string_view s) {
    std::vector<std::u32string> words = words_of(s);
    // A single word is not an alignment, so ordinary one-word input takes the plain route in
    // prefix_room and prefix_of.
    if (words.size() < 2) return false;
    for (const std::u32string& w : words)
        if (w.size() != words.front().size()) return false;
    return true;
}

// How many letters a prefix can hold: the length of each sequence of an alignment, else the letters
// of the text; blanks are never counted.
size_t prefix_room(std::string_view s) {
    std::vector<std::u32string> words = words_of(s);
    if (is_aligned_words(s)) return words.front().size();
    size_t letters = 0;
    for (const std::u32string& w : words) letters += w.size();
    return letters;
}

// The prefix of k letters: the first k letters of every sequence of an alignment, else the text up
// to its k-th letter, the blanks between its words kept as written.
std::string prefix_of(std::string_view s, size_t k) {
    std::string out;
    // For "ACGT TGCA" and k = 2 this gives "AC TG". The unaligned text "to bed" with k = 3 gives
    // "to b" through the loop further down, where the blank is copied but not counted.
    if (is_aligned_words(s)) {
        for (const std::u32string& word : words_of(s)) {
            if (!out.empty()) out += ' ';
            for (size_t i = 0; i < k && i < word.size(); ++i) text::append_utf8(out, word[i]);
        }
        return out;
    }
    size_t taken = 0;
    for (char32_t c : text::code_points(s)) {
        // Tested before the character is copied, so a blank that follows the k-th letter is left
        // out.
        if (taken >= k) break;
        if (c != U' ') ++taken;
        text::append_utf8(out, c);
    }
    return out;
}

// The plotted quantity at these texts; the baseline answer when every text is whole.
std::optional<double> value_at(const EngineFigureContext& context, FigureBudget& budget,
                               const std::vector<std::pair<std::string, std::string>>& texts, bool whole) {
    const QuantityRef& plotted = context.tracked.front();
    // The full input was already solved for the baseline, so its value is read from the context's
    // outputs and costs no evaluation.
    if (whole) return quantity_number(context.outputs, plotted);
    InputList inputs = clone_inputs(context.inputs);
    // Each replacement builds on the result of the one before, so in a grid both texts are
    // shortened in the same evaluation.
    for (const auto& [name, value] : texts) inputs = inputs_with_text(inputs, name, value);
    std::optional<SolveOutcome> outcome = evaluate_point(budget, inputs);
    if (!outcome) return std::nullopt;
    return quantity_number(answer_outputs(*budget.model, budget.key, *outcome), plotted);
}

std::optional<DrawnFigure> prefix_line(const EngineFigureContext& context, FigureBudget& budget,
                                       const std::pair<std::string, std::string>& input, const std::string& label) {
    const auto& [name, s] = input;
    size_t a = prefix_room(s);
    // The count of lengths is held to the evaluations left and to 40. The last length is the full
    // one, which value_at answers from the baseline.
    std::vector<size_t> lengths = prefix_lengths(a, std::min(evaluations_left(budget), max_line_points));
    PlotSeries series{"", {}};
    double lo = INFINITY, hi = -INFINITY;
    size_t present = 0;
    for (size_t k : lengths) {
        std::optional<double> v = value_at(context, budget, {{name, prefix_of(s, k)}}, k == a);
        // A length without a value still gets a point, marked as not present, and its 0.0 is only
        // a filler. It is kept out of lo and hi, which the flatness test below uses.
        series.points.push_back(PathPoint{v.has_value(), static_cast<double>(k), v.value_or(0.0)});
        if (!v) continue;
        ++present;
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
    }
    std::optional<double> b0 = quantity_number(context.outputs, context.tracked.front());
    // A line needs at least three values, a spread above a relative 1e-12 and a baseline value.
    // The negated comparison also rejects a NaN spread, such as the one from infinite values at
    // both ends.
    if (present < 3 || !(hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi))) || !b0) return std::nullopt;
    LinePlot plot;
    plot.x_low = 1;
    plot.x_high = static_cast<double>(a);
    plot.series = {std::move(series)};
    plot.x_title = is_aligned_words(s) ? fmt::format("Letters of each sequence in {}", name)
                                       : fmt::format("Length of the prefix of {}", name);
    plot.y_title = quantity_axis_label(context.outputs, context.tracked.front());
    // The marker sits at the full length and the baseline value, the same place as the curve's
    // last point.
    plot.marker = std::pair{static_cast<double>(a), *b0};
    plot.marker_label = "your full input";
    plot.header = context.answer_summary;
    plot.points = true;
    std::string plain = drop_parenthesized_tail(label);
    DrawnFigure figure;
    figure.body = line_plot_svg(plot);
    figure.title = fmt::format("{} for growing prefixes of {}", shorten_title(plain, title_length), name);
    figure.caption = fmt::format(
        "{} for the first 1, 2, ... letters of {}{}; the last point is your full input ({} = {}).",
        capitalize_first(plain), is_aligned_words(s) ? "each sequence in " : "", name,
        quantity_ref_text(context.tracked.front()), format_significant(4, *b0));
    return figure;
}

std::optional<DrawnFigure> prefix_grid(const EngineFigureContext& context, FigureBudget& budget,
                                       const std::pair<std::string, std::string>& first,
                                       const std::pair<std::string, std::string>& second, const std::string& label) {
    // A grid of side m takes m * m cells, so the side is the whole part of the square root of the
    // evaluations left: 30 left gives 5, or 25 cells. Fewer than 9 left gives no figure, and the
    // side stops at 10.
    auto m = static_cast<uint64_t>(std::floor(std::sqrt(static_cast<double>(evaluations_left(budget)))));
    if (m < 3) return std::nullopt;
    size_t n = std::min(m, max_grid_side);
    size_t a = prefix_room(first.second), b = prefix_room(second.second);
    std::vector<size_t> rows = prefix_lengths(a, n), columns = prefix_lengths(b, n);
    // Cells start as NaN, and those whose evaluation yields no value keep it, so the grid stays
    // rectangular for the heat map.
    std::vector<std::vector<double>> grid(
        rows.size(), std::vector<double>(columns.size(), std::numeric_limits<double>::quiet_NaN()));
    size_t finite = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < columns.size(); ++j) {
            // Only the cell where both prefixes are complete reads the baseline; a full row text
            // with a shortened column text is still evaluated. As both length lists end at their
            // full length, that cell is the bottom-right one named in the caption.
            std::optional<double> v = value_at(
                context, budget,
                {{first.first, prefix_of(first.second, rows[i])}, {second.first, prefix_of(second.second, columns[j])}},
                rows[i] == a && columns[j] == b);
            if (!v) continue;
            grid[i][j] = *v;
            finite += std::isfinite(*v);
        }
    // A value may be present yet infinite or NaN, so only finite cells count towards the four that
    // are needed.
    if (finite < 4) return std::nullopt;
    std::string plain = drop_parenthesized_tail(label);
    DrawnFigure figure;
    const GridLabels row_labels = prefix_labels(first.second, rows), column_labels = prefix_labels(second.second, columns);
    figure.body = heat_map_svg(grid, row_labels.texts, column_labels.texts, context.answer_summary, row_labels.marks,
                               column_labels.marks);
    figure.title = fmt::format("{} for the prefixes of {} and {}", shorten_title(plain, title_length), first.first,
                               second.first);
    figure.caption = fmt::format(
        "Each cell: {} for the first letters of {} (row, its last letters shown) and of {} (column); the "
        "bottom-right cell is your full input.",
        lowercase_first_word(plain), first.first, second.first);
    return figure;
}

// Drops everything but ASCII letters, so digits, blanks and punctuation do not shift the positions
// that letter_shift_figure compares.
std::u32string letters_of(std::string_view s) {
    std::u32string out;
    for (char32_t c : text::code_points(s))
        if (is_ascii_letter(c)) out.push_back(c);
    return out;
}

char32_t upper(char32_t c) { return text::ascii_upper(c); }

}  // namespace

// Picks up to n lengths from 1 to a, with a as the last whenever a is above zero. With n >= a that
// is each length; with n of 0 or 1 it is a alone. Otherwise they are spread evenly in whole
// numbers: a = 10 and n = 4 give 1, 4, 7, 10.
std::vector<size_t> prefix_lengths(size_t a, size_t n) {
    std::vector<size_t> lengths;
    if (n >= a) {
        for (size_t k = 1; k <= a; ++k) lengths.push_back(k);
    } else if (n <= 1) {
        lengths.push_back(a);
    } else {
        for (size_t i = 0; i < n; ++i) {
            size_t k = i * (a - 1) / (n - 1) + 1;
            if (lengths.empty() || lengths.back() != k) lengths.push_back(k);
        }
    }
    return lengths;
}

// texts and marks run parallel to lengths: entry i holds the prefix itself and its length as a
// number.
GridLabels prefix_labels(std::string_view s, const std::vector<size_t>& lengths) {
    GridLabels labels;
    for (size_t k : lengths) {
        labels.texts.push_back(prefix_of(s, k));
        labels.marks.push_back(fmt::format("{}", k));
    }
    return labels;
}

std::vector<std::pair<std::string, std::string>> prefix_text_inputs(const InputList& inputs,
                                                                    const std::vector<InputSpec>& specs) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& [name, value] : inputs) {
        // The first two suitable inputs, in input order, are used; later ones are not looked at.
        if (found.size() >= max_prefix_inputs) break;
        const InputSpec* spec = spec_named(specs, name);
        if (spec == nullptr || spec->type != "text") continue;
        std::optional<std::string> s = input_value_text(value);
        if (!s) continue;
        // Blanks count towards the limits of 3 and 400 here although prefix_room leaves them out.
        // So "a b" passes with room for only 2 letters, and prefix_line then gives no figure as it
        // needs three values.
        size_t count = text::char_count(*s);
        if (count < min_prefix_text || count > max_prefix_text) continue;
        bool letters = true;
        // One character that is neither a letter nor a blank rules the whole text out, so inputs
        // with digits or punctuation are not cut into prefixes.
        for (char32_t c : text::code_points(*s))
            letters = letters && (is_ascii_letter(c) || c == U' ' || (c >= 0xAA && text::is_alphabetic(c)));
        if (letters) found.emplace_back(name, std::move(*s));
    }
    return found;
}

// One suitable text gives a line and two give a grid. Without a tracked quantity there is nothing
// to plot, and value_at reads the front of that list unchecked, so the test has to come first.
std::optional<DrawnFigure> prefix_figure(const EngineFigureContext& context, FigureBudget& budget) {
    if (context.tracked.empty()) return std::nullopt;
    auto texts = prefix_text_inputs(context.inputs, context.input_specs);
    if (texts.empty()) return std::nullopt;
    std::string label = quantity_label(context.outputs, context.tracked.front());
    if (texts.size() == 1) return prefix_line(context, budget, texts[0], label);
    return prefix_grid(context, budget, texts[0], texts[1], label);
}

// Returns the first pairing of a text input with a string output that has the same number of
// letters, from 2 to 400, and differs in more than case. Pairs are tried input by input, and
// within each input in output order.
std::optional<DrawnFigure> letter_shift_figure(const EngineFigureContext& context) {
    if (context.inputs.empty() || context.input_specs.empty()) return std::nullopt;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "text") continue;
        std::optional<std::string> s = input_value_text(value);
        if (!s) return std::nullopt;
        std::u32string in = letters_of(*s);
        size_t count = in.size();
        for (const AnswerOutput& output : context.outputs) {
            if (!output.value.is_string()) continue;
            std::u32string out = letters_of(output.value.text());
            if (out.size() != count || count < 2 || count > max_shift_letters) continue;
            bool same = true;
            for (size_t i = 0; i < count; ++i) same = same && upper(in[i]) == upper(out[i]);
            // An output that only repeats the input, perhaps in other case, would show a shift of
            // zero throughout, so the next output is tried.
            if (same) continue;
            std::vector<std::string> categories;
            BarGroup group{"", {}};
            for (size_t i = 0; i < std::min(count, max_shift_positions); ++i) {
                // The remainder of a negative number is negative in C++, so 26 is added and the
                // remainder taken again to land in 0..25. Y to B is 66 - 89 = -23, which becomes
                // 3, and A to D is 3 directly.
                int shift = ((static_cast<int>(upper(out[i])) - static_cast<int>(upper(in[i]))) % 26 + 26) % 26;
                std::string label;
                text::append_utf8(label, in[i]);
                text::append_utf8(label, out[i]);
                categories.push_back(std::move(label));
                group.values.push_back(static_cast<double>(shift));
            }
            DrawnFigure figure;
            figure.body = bar_chart_svg(categories, {group}, {}, "Letter (in, out)", "Shift in the alphabet",
                                        context.answer_summary);
            figure.title = fmt::format("How far each letter of {} moves", name);
            // The caption spells out 40 as text, so it must be changed together with
            // max_shift_positions.
            figure.caption = fmt::format(
                "For each letter of {} and the same position of {}: how many places along the alphabet (A to Z, "
                "wrapping round) it moved{}.",
                name, output.name, count > max_shift_positions ? " (first 40 letters)" : "");
            return figure;
        }
    }
    return std::nullopt;
}

}  // namespace tal
