// The figures of a sample of aligned sequences: the sample itself, one row of letters per sequence
// with its segregating sites marked, under it the values the model returns for it; and Tajima's D
// of the given sample beside three fixed samples whose D has a known sign.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "figures/genetics_tree_figures.hpp"
#include "figures/kit_chart.hpp"
#include "figures/sequence_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::Drawn;
using figs::fixed1;

// These two limits bound the panel: at 40 letters a column is 440 / 40 = 11 units wide, and every
// further sequence adds a strip to the height.
constexpr size_t max_sample_sequences = 12;
constexpr size_t max_sample_length = 40;

bool is_separator(char32_t c) { return c == U',' || tal::text::is_white_space(c); }

// The answer values a panel repeats; nothing unless every one is present.
template <size_t N>
std::optional<std::array<double, N>> answer_numbers(const tal::SolveOutcome& answer,
                                                    const std::array<std::string_view, N>& names) {
    // The values come back in the order of the names, which the callers rely on when they unpack
    // them with structured bindings. N has to be written at the call, as in answer_numbers<2>,
    // because it cannot be deduced from a braced list.
    std::array<double, N> out{};
    for (size_t i = 0; i < N; ++i) {
        std::optional<double> v = tal::outcome_number(answer, names[i]);
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

// The sample of "seqs" when the panel can draw it. Reading stops one sequence past the limit, so a
// sample text of any size costs no more than the panel it cannot have.
std::optional<std::vector<SampleSequence>> read_sample(const tal::FigureContext& context) {
    std::optional<std::string> text = tal::input_text(context, "seqs");
    if (!text) return std::nullopt;
    std::vector<SampleSequence> sample;
    size_t cursor = 0;
    // The bound is <= so that a sample over the limit can be told from one exactly at it. Of 20
    // sequences the loop reads 13 and stops, and 13 fails the test below; with 12, the thirteenth
    // call finds nothing and the loop breaks.
    while (sample.size() <= max_sample_sequences) {
        std::optional<SampleSequence> next = next_sample_sequence(*text, cursor);
        if (!next) break;
        sample.push_back(std::move(*next));
    }
    // Rejecting fewer than two also makes sample[0] below valid.
    if (sample.size() < 2 || sample.size() > max_sample_sequences) return std::nullopt;
    // At least 1, since next_sample_sequence does not return an empty piece; sample_panel divides
    // by this length.
    size_t length = sample[0].size();
    if (length > max_sample_length) return std::nullopt;
    // Equal lengths are what lets sample_panel index each sequence by the column count of the
    // first without a bounds check.
    for (const SampleSequence& s : sample)
        if (s.size() != length) return std::nullopt;
    return sample;
}

struct SampleRun {
    std::string_view label;
    std::string_view seqs;  // empty: the given sample
};

constexpr std::array<SampleRun, 4> tajima_samples = {{
    {"rare variants", "AAAAAAAA TAAAAAAA ATAAAAAA AATAAAAA AAATAAAA AAAATAAA"},
    {"given", ""},
    {"mixed", "AAAAAAAA AAAAAAAT AAAAAATT TAAAAAAA AAAAAATT TTAAAAAA"},
    {"intermediate", "AAAAAAAA AAAAAAAA AAAAAAAA TTTTAAAA TTTTAAAA TTTTAAAA"},
}};

}  // namespace

std::optional<SampleSequence> next_sample_sequence(std::string_view text, size_t& cursor) {
    // For "acgt, ACGA" the first call returns ACGT and leaves the cursor at byte 4, on the comma.
    // The second skips the comma and the space to byte 6, returns ACGA and leaves the cursor at
    // 10, the end; a third returns nothing.
    while (cursor < text.size()) {
        tal::text::Decoded d = tal::text::decode_at(text, cursor);
        if (!is_separator(d.code_point)) break;
        cursor += d.length;
    }
    // Past this test the cursor stands on a character that is no separator, so the piece gets at
    // least one letter.
    if (cursor >= text.size()) return std::nullopt;
    SampleSequence piece;
    while (cursor < text.size()) {
        tal::text::Decoded d = tal::text::decode_at(text, cursor);
        if (is_separator(d.code_point)) break;
        char32_t c = d.code_point;
        piece.push_back(tal::text::ascii_upper(c));
        cursor += d.length;
    }
    return piece;
}

std::string_view sample_letter_class(const std::vector<SampleSequence>& sample, const std::vector<bool>& segregating,
                                     size_t column, char32_t letter) {
    // Tested first, so a differing letter wins over the plain column shading. For the sample AAT,
    // ATT the middle column segregates: the T of the second sequence gets "talp-b", the A of the
    // first "talp-b4". Letters of the first sequence are compared with themselves and so cannot
    // get "talp-b". The bounds tests let a column outside the sample fall through.
    if (!sample.empty() && column < sample[0].size() && letter != sample[0][column]) return "talp-b";
    if (column < segregating.size() && segregating[column]) return "talp-b4";
    return "";
}

// Draws from the top down, each part starting at the y where the one above ended: the marks, one
// strip per sequence, then the caller's rows of values. The sites are worked out here from the
// letters, while rows and caption_tail carry what the model returned.
Figure sample_panel(tal::FigureContext& context, const std::vector<figs::LabelledRow>& rows, std::string_view title,
                    std::string_view caption_tail) {
    std::optional<std::vector<SampleSequence>> read = read_sample(context);
    if (!read) return std::nullopt;
    const std::vector<SampleSequence>& sample = *read;
    size_t length = sample[0].size();
    std::vector<bool> segregating(length, false);
    // Comparing with the first sequence alone is enough: if no letter of a column differs from the
    // first, the column is uniform. The first sequence compared with itself changes nothing.
    for (const SampleSequence& s : sample)
        for (size_t j = 0; j < length; ++j) segregating[j] = segregating[j] || s[j] != sample[0][j];
    size_t sites = static_cast<size_t>(std::count(segregating.begin(), segregating.end(), true));
    // Short samples are capped at 30 units a column, long ones share 440: 8 letters would give 55
    // and get 30, 40 letters get 11.
    double w = std::min(440 / static_cast<double>(length), 30.0);  // pieces are never empty
    std::string body;
    // The mark sits over the middle of a cell w - 2 wide: with w = 30, column 0 is centred at 60 +
    // 14 = 74 and column 2 at 134. This has to agree with where residue_strip puts its letters.
    for (size_t j = 0; j < length; ++j)
        if (segregating[j])
            body += fmt::format("<text class=\"talp-bt\" x=\"{}\" y=\"22\" text-anchor=\"middle\">s</text>",
                                fixed1(60 + static_cast<double>(j) * w + (w - 2) / 2));
    double top = 30;
    auto letter_class = [&sample, &segregating](size_t column, char32_t letter) {
        return sample_letter_class(sample, segregating, column, letter);
    };
    for (size_t k = 0; k < sample.size(); ++k) {
        body += fmt::format(
            "<text class=\"talp-t\" x=\"52\" y=\"{}\" text-anchor=\"end\" style=\"font-size:12px\">{}</text>",
            fixed1(top + 0.66 * w), k + 1);
        // The full length is passed as the row length, so a sequence stays on one row and its
        // columns stay under the marks.
        Drawn strip = figs::residue_strip(sample[k], length, letter_class, top);
        body += strip.body;
        top = strip.y;
    }
    Drawn values = figs::draw_value_rows(rows, top + 16);
    body += values.body;
    std::string caption = fmt::format(
        "A sample of {} aligned sequences; the {} segregating sites (marked s, read from the sample) are shaded where a "
        "sequence differs from the first. {}",
        sample.size(), sites, caption_tail);
    return tal::make_model_figure(context, "sample", title, std::max(values.y, 120.0), caption, body);
}

Figure nucleotide_diversity_figure(tal::FigureContext& context) {
    auto values = answer_numbers<2>(context.answer, {"k", "pi"});
    if (!values) return std::nullopt;
    auto [k, pi] = *values;
    return sample_panel(context, {{"returned:", fmt::format("k = {}, pi = {}", sig4(k), sig4(pi))}},
                        "Nucleotide diversity of a sample of sequences",
                        fmt::format("The model returns the mean number of differences between two sequences k = {} "
                                    "and the nucleotide diversity pi = {}.",
                                    sig4(k), sig4(pi)));
}

Figure watterson_theta_figure(tal::FigureContext& context) {
    auto values = answer_numbers<3>(context.answer, {"S", "theta", "theta_site"});
    if (!values) return std::nullopt;
    auto [s, theta, theta_site] = *values;
    std::string sites = figs::format_number(4, s);
    return sample_panel(
        context,
        {{"returned:", fmt::format("S = {}, theta = {}, theta per site = {}", sites, sig4(theta), sig4(theta_site))}},
        "Watterson's theta from the segregating sites of a sample",
        fmt::format("The model counts S = {} segregating sites and returns Watterson's theta = {} ({} per site).",
                    sites, sig4(theta), sig4(theta_site)));
}

Figure tajima_d_sample_figure(tal::FigureContext& context) {
    auto values = answer_numbers<2>(context.answer, {"D", "k"});
    if (!values) return std::nullopt;
    auto [d, k] = *values;
    std::optional<std::string> seqs = tal::input_text(context, "seqs");
    if (!seqs) return std::nullopt;
    // The answer of this capability is read for D and k only, so theta comes from a run of the
    // Watterson capability on the same "seqs" text. Without it there is nothing to compare k with,
    // and no figure.
    std::optional<tal::SolveOutcome> watterson = tal::solve_other_capability(context, "bio_watterson_theta",
                                                                             {{"seqs", tal::InputValue::text(*seqs)}});
    if (!watterson) return std::nullopt;
    std::optional<double> theta = tal::outcome_number(*watterson, "theta");
    if (!theta) return std::nullopt;
    return sample_panel(
        context, {{"returned:", fmt::format("D = {}, k = {}", sig4(d), sig4(k))}, {"Watterson's theta:", sig4(*theta)}},
        "Tajima's D: pairwise differences against segregating sites",
        fmt::format("Tajima's D compares the mean pairwise difference k = {} (returned with D) with Watterson's theta "
                    "= {} (the model's Watterson capability on the same sample); the model returns D = {}.",
                    sig4(k), sig4(*theta), sig4(d)));
}

Figure tajima_d_bars_figure(tal::FigureContext& context) {
    std::optional<std::string> seqs = tal::input_text(context, "seqs");
    if (!seqs) return std::nullopt;
    std::vector<std::string> labels;
    std::vector<double> ds;
    std::vector<std::string> classes;
    std::vector<std::string> listed;
    bool given_kept = false;
    for (const SampleRun& run : tajima_samples) {
        // An empty seqs field stands for the user's sample, which is then run again like the three
        // fixed ones.
        bool given = run.seqs.empty();
        std::string sample = given ? *seqs : std::string(run.seqs);
        std::optional<tal::SolveOutcome> outcome = tal::solve_with_changed_inputs(
            context, {{"seqs", tal::InputValue::text(std::move(sample))}});
        std::optional<double> d = outcome ? tal::outcome_number(*outcome, "D") : std::nullopt;
        // A sample without a D is left out of the bars and of the caption list alike. Skipping
        // before the first push keeps labels, ds and classes the same length, with one index for
        // each sample.
        if (!d) continue;
        given_kept = given_kept || given;
        labels.emplace_back(run.label);
        ds.push_back(*d);
        classes.emplace_back(given ? "talp-b" : "talp-b4");
        listed.push_back(fmt::format("{} {}", run.label, sig4(*d)));
    }
    std::optional<double> answer_d = tal::outcome_number(context.answer, "D");
    // Fixed samples may drop out, but not the given one: without its bar, or without the D quoted
    // from the answer, the figure is not drawn.
    if (!given_kept || !answer_d) return std::nullopt;
    std::optional<std::string> body = value_bar_chart(labels, ds, classes, "Tajima's D",
                                                      "given sample: D = " + sig4(*answer_d));
    if (!body) return std::nullopt;
    std::string caption = fmt::format(
        "Tajima's D the model returns for four samples: variants each carried by one sequence (an excess of rare "
        "variants gives D below 0), the given sample, a mixed sample, and two groups differing at four sites (variants "
        "at intermediate frequency give D above 0): {}.",
        fmt::join(listed, ", "));
    return tal::make_model_figure(context, "bars", "Tajima's D for rare and intermediate-frequency variants", 340,
                                  caption, *body);
}

}  // namespace bio
