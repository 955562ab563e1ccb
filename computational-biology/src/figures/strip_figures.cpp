// The figures the entry draws letter by letter: composition strips, paired strands and codons.
// Each draws the user's own letters and checks the answer against them before drawing.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/kit_chart.hpp"
#include "figures/sequence_figures.hpp"
#include "framework/figure_input.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::Drawn;
using figs::fixed1;
using Letters = std::vector<char32_t>;

std::string count_text(double x) { return figs::format_number(4, x); }

// Text taken from the answer goes through here before it is compared with the sequence letters.
// Characters outside a-z pass unchanged.
Letters upper_chars(std::string_view text) {
    Letters out = figs::collect_chars(text);
    for (char32_t& c : out) c = tal::text::ascii_upper(c);
    return out;
}

// The answer values a figure repeats; nothing unless every one is present.
template <size_t N>
std::optional<std::array<double, N>> answer_numbers(const tal::FigureContext& context,
                                                    const std::array<std::string_view, N>& names) {
    // Returns the numbers in the order of the names, so the structured bindings in the callers
    // must list them in that same order.
    std::array<double, N> out{};
    for (size_t i = 0; i < N; ++i) {
        std::optional<double> v = tal::outcome_number(context.answer, names[i]);
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

// One class for all three residues, for the figure that shows a single total. The position is
// ignored, but it belongs to the signature residue_strip calls.
std::string_view aromatic_letter_class(size_t, char32_t c) {
    return c == U'F' || c == U'W' || c == U'Y' ? "talp-b" : "";
}
// Three classes, which must stay in step with the swatch legend of aromatic_sequence_figure.
std::string_view aromatic_residue_class(size_t, char32_t c) {
    return c == U'F' ? "talp-b" : c == U'W' ? "talp-b2" : c == U'Y' ? "talp-b3" : "";
}
std::string_view gc_base_class(size_t, char32_t c) { return c == U'G' || c == U'C' ? "talp-b" : ""; }
// Grouped by pair and not by base, so a letter and its complement get the same colour and the two
// strands of the duplex match column by column. N and other letters keep the default.
std::string_view base_pair_class(size_t, char32_t c) {
    if (c == U'A' || c == U'T' || c == U'U') return "talp-b";
    return c == U'C' || c == U'G' ? "talp-b2" : "";
}
std::string_view thymine_class(size_t, char32_t c) { return c == U'T' ? "talp-b4" : ""; }
std::string_view uracil_class(size_t, char32_t c) { return c == U'U' ? "talp-b" : ""; }
// Integer division gives the codon of a letter: positions 0 to 2 are codon 0 and get "talp-b",
// position 4 is in codon 1 and gets "talp-b4".
std::string_view codon_parity_class(size_t i, char32_t) { return (i / 3) % 2 == 1 ? "talp-b4" : "talp-b"; }

// The returned function holds a reference to flags, not a copy, so the vector must outlive the
// drawing call; the callers keep it as a local. A position past the end is left unshaded.
figs::LetterClass flagged_position_class(const std::vector<bool>& flags) {
    return [&flags](size_t i, char32_t) -> std::string_view { return i < flags.size() && flags[i] ? "talp-b" : ""; };
}

// Both T and U give A, but A gives T, so the partner of an RNA strand is written as DNA. N pairs
// with N, and a letter outside this list has no partner, which makes duplex_figure give up.
std::optional<char32_t> complement(char32_t c) {
    switch (c) {
    case U'A': return U'T';
    case U'C': return U'G';
    case U'G': return U'C';
    case U'N': return U'N';
    case U'T': return U'A';
    case U'U': return U'A';
    default: return std::nullopt;
    }
}

// True for TAA, TAG and TGA, spelled with T and not U. It reads s[i] to s[i + 2] without a bounds
// check, so the caller must ensure that i + 3 <= s.size().
bool is_stop(const Letters& s, size_t i) {
    auto at = [&](size_t k, char32_t c) { return s[i + k] == c; };
    return at(0, U'T') && ((at(1, U'A') && (at(2, U'A') || at(2, U'G'))) || (at(1, U'G') && at(2, U'A')));
}

// The amino-acid letter under the middle of a codon.
std::string amino_acid_text(double x, double y, std::string_view letter) {
    // The letter is text from a model's result, so it is escaped before it goes into the SVG; x is
    // the middle of the codon, worked out by the caller.
    return fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>", fixed1(x),
                       fixed1(y), figs::svg_escape(letter));
}

// Counts characters, not bytes, so the index matches the char_count used in codon_figure.
std::string nth_char(std::string_view text, size_t i) { return std::string(tal::text::char_slice(text, i, i + 1)); }

}  // namespace

Figure aromatic_peptide_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 40);
    auto values = answer_numbers<2>(context, {"aromaticity", "aromatic_count"});
    if (!letters || !values) return std::nullopt;
    auto [aromaticity, count] = *values;
    // The row length equals the limit of 40 used for reading the input, so the peptide fits on one
    // row.
    Drawn strip = figs::residue_strip(*letters, 40, aromatic_letter_class, 12);
    Drawn row = figs::returned_row(
        fmt::format("aromatic_count = {}, aromaticity = {}", count_text(count), sig4(aromaticity)), strip.y + 16);
    std::string caption = fmt::format(
        "The sequence {} with its aromatic residues F, W and Y shaded; the model returns aromatic_count = {} and "
        "aromaticity = {}.",
        figs::string_from_chars(*letters), count_text(count), sig4(aromaticity));
    return tal::make_model_figure(context, "example", "Aromatic residues of a peptide", std::max(row.y, 80.0), caption,
                                  strip.body + row.body);
}

Figure aromatic_sequence_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 300);
    auto values = answer_numbers<2>(context, {"aromaticity", "aromatic_count"});
    if (!letters || !values) return std::nullopt;
    auto [aromaticity, count] = *values;
    size_t n = letters->size();
    // Rows of 20, or a single shorter row: 12 residues give one row of 12, and 45 give rows of 20,
    // 20 and 5.
    size_t per_row = std::min<size_t>(n, 20);
    std::string body = "<text class=\"talp-mt\" x=\"16\" y=\"22\">Aromatic residues along the sequence</text>";
    body += figs::swatch_legend({{"talp-b", "F phenylalanine"}, {"talp-b2", "W tryptophan"}, {"talp-b3", "Y tyrosine"}},
                                46);
    Drawn strip = figs::residue_strip(*letters, per_row, aromatic_residue_class, 58);
    std::vector<figs::LabelledRow> rows;
    // These counts are taken from the letters, and the row under them repeats what the model
    // returned, so a reader can add up the three and compare. With 60 residues of which 3 are F,
    // the F row has the share 3 / 60 = 0.05.
    for (char32_t c : {U'F', U'W', U'Y'}) {
        double k = static_cast<double>(std::count(letters->begin(), letters->end(), c));
        double total = static_cast<double>(n);
        rows.push_back({figs::string_from_chars(std::span(&c, 1)) + ":",
                        fmt::format("{} of {} residues ({})", count_text(k), count_text(total), sig4(k / total))});
    }
    // Placed from the end of the strip, since its height depends on how many rows the sequence
    // fills; the returned row follows from counts.y in the same way.
    Drawn counts = figs::draw_value_rows(rows, strip.y + 18);
    Drawn row = figs::returned_row(
        fmt::format("aromatic_count = {}, aromaticity = {}", count_text(count), sig4(aromaticity)), counts.y);
    std::string caption = fmt::format(
        "The {}-residue sequence written {} residues per row (row start numbers on the left), F, W and Y shaded; "
        "below, the count of each (read from the sequence) and the aromaticity the model returns: aromatic_count = "
        "{}, aromaticity = {}.",
        n, per_row, count_text(count), sig4(aromaticity));
    return tal::make_model_figure(context, "sequence", "Aromatic residues along a protein", row.y + 4, caption,
                                  body + strip.body + counts.body + row.body);
}

Figure gc_strip_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 300);
    auto values = answer_numbers<2>(context, {"gc_fraction", "gc_count"});
    if (!letters || !values) return std::nullopt;
    auto [fraction, count] = *values;
    // Shading depends on the letters alone, while the numbers under the strip come from the
    // answer.
    Drawn strip = figs::residue_strip(*letters, std::min<size_t>(letters->size(), 30), gc_base_class, 12);
    Drawn row = figs::returned_row(fmt::format("gc_count = {}, gc_fraction = {}", count_text(count), sig4(fraction)),
                                   strip.y + 16);
    std::string caption = fmt::format(
        "The sequence written base by base, G and C shaded. The model counts {} G or C bases and returns the GC "
        "fraction {}.",
        count_text(count), sig4(fraction));
    return tal::make_model_figure(context, "sequence", "GC content of a DNA sequence, base by base",
                                  std::max(row.y, 90.0), caption, strip.body + row.body);
}

Figure kmer_strip_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 60);
    std::optional<tal::TypedInput> k_input = tal::typed_input(context, "k");
    if (!letters || !k_input) return std::nullopt;
    // The typed value of k is a variant, brought here to one number: a double or an integer as it
    // is, a bool as 1 or 0, and any other type as NAN, since it has no number to give.
    double k_number = std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) return v;
            else if constexpr (std::is_same_v<T, int64_t>) return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
            else return NAN;
        },
        k_input->value);
    uint64_t k = tal::saturating_u64(k_number);
    std::optional<std::string> most = tal::outcome_value_text(context.answer.values, "most_frequent");
    auto values = answer_numbers<3>(context, {"total", "distinct", "max_count"});
    if (!most || !values) return std::nullopt;
    auto [total, distinct, max_count] = *values;
    // Upper-cased so that it can be compared letter by letter with the sequence below, whatever
    // case the answer uses.
    Letters word = upper_chars(*most);
    std::string word_text = figs::string_from_chars(word);
    size_t n = letters->size();
    std::vector<bool> flags(n, false);
    // Shading needs a word whose length is the k of the input and which fits the sequence. Without
    // k > 0 an empty word would match at every position, and k <= n keeps the search inside the
    // letters. When the test fails the strip is still drawn, unshaded.
    if (k > 0 && k == word.size() && k <= n) {
        // Overlapping occurrences merge into one shaded stretch: in ATATA with the word ATA, the
        // matches at 0 and 2 flag all five letters. The bound s + k <= n keeps both std::equal and
        // std::fill_n within range.
        for (size_t s = 0; s + k <= n; ++s)
            if (std::equal(word.begin(), word.end(), letters->begin() + static_cast<std::ptrdiff_t>(s)))
                std::fill_n(flags.begin() + static_cast<std::ptrdiff_t>(s), k, true);
    }
    Drawn strip = figs::residue_strip(*letters, std::min<size_t>(n, 30), flagged_position_class(flags), 12);
    Drawn row = figs::returned_row(fmt::format("total = {}, distinct = {}, most_frequent = {}, max_count = {}",
                                               count_text(total), count_text(distinct), word_text,
                                               count_text(max_count)),
                                   strip.y + 16);
    std::string caption = fmt::format(
        "The {}-letter sequence cut into overlapping {}-mers: the model counts {} {}-mers, {} of them distinct, the "
        "most frequent being {} ({} times, shaded where it occurs).",
        n, k, count_text(total), k, count_text(distinct), word_text, count_text(max_count));
    return tal::make_model_figure(context, "sequence", fmt::format("Counting {}-mers along a sequence", k),
                                  std::max(row.y, 90.0), caption, strip.body + row.body);
}

Figure hamming_figure(tal::FigureContext& context) {
    std::optional<Letters> a = read_text_input(context, "seq1", 60);
    std::optional<Letters> b = read_text_input(context, "seq2", 60);
    // Position by position comparison needs equal lengths, so any other pair gets no figure.
    if (!a || !b || a->size() != b->size()) return std::nullopt;
    std::optional<double> mismatches = tal::outcome_number(context.answer, "mismatches");
    if (!mismatches) return std::nullopt;
    size_t n = a->size();
    std::vector<bool> flags(n);
    size_t differing = 0;
    // The inner assignment stores the comparison as the flag of position i, and its value, 0 or 1,
    // is added to the count.
    for (size_t i = 0; i < n; ++i) differing += (flags[i] = (*a)[i] != (*b)[i]);
    // The figure is drawn only when the letters give the same count as the answer, so the shading
    // cannot contradict the number printed under it. Comparing doubles exactly is fine here,
    // because whole numbers this small have exact values.
    if (static_cast<double>(differing) != *mismatches) return std::nullopt;
    auto rest = answer_numbers<2>(context, {"p_distance", "identity"});
    if (!rest) return std::nullopt;
    Drawn first = figs::residue_strip(*a, n, flagged_position_class(flags), 12);
    // Drawn with the same flags, so a mismatch is shaded in both strips. The 12 units between the
    // strips hold the bars, which run from first.y - 2 to first.y + 10.
    Drawn second = figs::residue_strip(*b, n, flagged_position_class(flags), first.y + 12);
    // Column width, needed again to place the bars: 10 letters would give 44 and are capped at 30,
    // 60 letters get about 7.33. The bar of position i stands at 60 + i * c + (c - 2) / 2, which
    // is 74 for position 0 at full width, and must match the layout of residue_strip.
    double c = std::min(440 / static_cast<double>(n), 30.0);
    std::string bars;
    for (size_t i = 0; i < n; ++i) {
        if (flags[i]) continue;
        std::string x = fixed1(60 + static_cast<double>(i) * c + (c - 2) / 2);
        bars += fmt::format("<path class=\"talp-k\" d=\"M{0},{1} L{0},{2}\"/>", x, fixed1(first.y - 2),
                            fixed1(first.y + 10));
    }
    Drawn row = figs::returned_row(fmt::format("mismatches = {}, p_distance = {}, identity = {}",
                                               count_text(*mismatches), sig4((*rest)[0]), sig4((*rest)[1])),
                                   second.y + 16);
    std::string caption = fmt::format(
        "Two aligned sequences of {} letters: positions where they differ are shaded, equal positions joined by a "
        "bar. The model returns mismatches = {}.",
        n, count_text(*mismatches));
    return tal::make_model_figure(context, "alignment", "Hamming distance: mismatched positions of two sequences",
                                  std::max(row.y, 110.0), caption, first.body + second.body + bars + row.body);
}

Figure duplex_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 40);
    std::optional<std::string> revcomp = tal::outcome_value_text(context.answer.values, "revcomp");
    if (!letters || !revcomp) return std::nullopt;
    Letters returned = upper_chars(*revcomp);
    // Built in the order of the given strand, so partner[i] stands under letter i and the strand
    // reads 3' to 5' from left to right.
    Letters partner;
    for (char32_t c : *letters) {
        std::optional<char32_t> p = complement(c);
        if (!p) return std::nullopt;
        partner.push_back(*p);
    }
    // Reading the partner backwards gives the reverse complement: for ATGC the partner is TACG,
    // and backwards that is GCAT, which the answer must equal. With four iterators std::equal also
    // returns false when the lengths differ, so a shorter or longer answer gives no figure.
    if (!std::equal(partner.rbegin(), partner.rend(), returned.begin(), returned.end())) return std::nullopt;
    size_t n = letters->size();
    std::string returned_text = figs::string_from_chars(returned);
    std::string body = "<text class=\"talp-lt\" x=\"16\" y=\"22\">given strand 5' to 3'</text>";
    // Both strips have n letters in a row of n, which keeps each base above its partner; the
    // texts, the legend and the returned row then hang from under.y.
    Drawn given = figs::residue_strip(*letters, n, base_pair_class, 30);
    Drawn under = figs::residue_strip(partner, n, base_pair_class, given.y + 10);
    body += given.body + under.body;
    body += fmt::format("<text class=\"talp-lt\" x=\"16\" y=\"{}\">partner strand, written 3' to 5' under it</text>",
                        fixed1(under.y + 12));
    body += figs::swatch_legend({{"talp-b", "A-T pair"}, {"talp-b2", "G-C pair"}}, under.y + 34);
    Drawn row = figs::returned_row("revcomp = " + returned_text, under.y + 56);
    std::string caption = fmt::format(
        "The given strand {} (top, 5' to 3') paired with its partner strand (bottom, 3' to 5'); A-T and G-C pairs in "
        "two colours. Read 5' to 3', the partner strand is the model's reverse complement, revcomp = {}.",
        figs::string_from_chars(*letters), returned_text);
    return tal::make_model_figure(context, "duplex", "Reverse complement: the partner strand of a DNA sequence",
                                  std::max(row.y, 120.0), caption, body + row.body);
}

Figure transcription_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 40);
    std::optional<std::string> given = tal::input_text(context, "strand");
    if (!letters || !given) return std::nullopt;
    size_t n = letters->size();
    std::string body;
    std::vector<std::string> parts;
    double y = 16;
    // Both strands are run, including the one the user chose, so the two mRNA texts are obtained
    // in the same way. The figure exists to compare them, so if either run or its mrna text is
    // missing, nothing is drawn.
    for (std::string_view strand : {"coding", "template"}) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"strand", tal::InputValue::text(std::string(strand))}});
        if (!run) return std::nullopt;
        auto entry = std::find_if(run->values.begin(), run->values.end(),
                                  [](const tal::ValueRow& row) { return row.name == "mrna"; });
        if (entry == run->values.end() || !entry->value.is_string()) return std::nullopt;
        const std::string& mrna = entry->value.text();
        // The strand input serves just to mark one of the two blocks; case is ignored, so "Coding"
        // still marks the coding block.
        body += fmt::format("<text class=\"talp-bt\" x=\"16\" y=\"{}\">{} strand given{}</text>", fixed1(y + 8), strand,
                            tal::text::ascii_equal_ignoring_case(strand, *given) ? " (the input)" : "");
        Letters rna = figs::collect_chars(mrna);
        // Both strips take the longer of the two lengths as their row length. This keeps each on
        // one row and gives them a common column width, so the DNA and mRNA letters line up even
        // if the lengths differ.
        size_t r = std::max(n, rna.size());
        Drawn dna = figs::residue_strip(*letters, r, thymine_class, y + 16);
        Drawn made = figs::residue_strip(rna, r, uracil_class, dna.y);
        body += dna.body + made.body;
        body += fmt::format(
            "<text class=\"talp-lt\" x=\"52\" y=\"{}\" text-anchor=\"end\">DNA</text><text class=\"talp-lt\" x=\"52\" "
            "y=\"{}\" text-anchor=\"end\">mRNA</text>",
            fixed1(y + 36), fixed1(dna.y + 20));
        // The text is copied into parts because mrna refers into run, which is gone at the end of
        // this pass, while the caption is put together after the loop.
        parts.push_back(fmt::format("{}: {}", strand, mrna));
        // The second block starts below the first; y also gives the height of the figure after the
        // loop.
        y = made.y + 8;
    }
    std::string caption = fmt::format(
        "The DNA {} (5' to 3') given once as the coding strand and once as the template strand, with the mRNA the "
        "model returns for each (5' to 3'): {}. T and U shaded.",
        figs::string_from_chars(*letters), fmt::join(parts, "; "));
    return tal::make_model_figure(context, "sequence", "Transcription from the coding or the template strand", y + 4,
                                  caption, body);
}

Figure codon_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 60);
    std::optional<std::string> protein = tal::outcome_value_text(context.answer.values, "protein");
    if (!letters || !protein) return std::nullopt;
    size_t n = letters->size();
    // Here p counts the letters of the protein and q the whole codons of the sequence: 11 bases
    // give q = 3, and the last two bases are left out of the strip.
    size_t p = tal::text::char_count(*protein);
    size_t q = n / 3;
    // At least one codon is needed, which also keeps 3 * q from being zero in the column width. A
    // protein longer than the codons cannot belong to this sequence. A shorter one is accepted,
    // and the codons after its end stay without a letter.
    if (n < 3 || q < p) return std::nullopt;
    std::optional<double> length = tal::outcome_number(context.answer, "length");
    if (!length) return std::nullopt;
    // A view of the first 3 * q letters, not a copy, so letters must stay alive until the strip is
    // drawn.
    std::span<const char32_t> coding(letters->data(), 3 * q);
    Drawn strip = figs::residue_strip(coding, std::min<size_t>(3 * q, 60), codon_parity_class, 30);
    double c = std::min(440 / static_cast<double>(3 * q), 30.0);
    std::string labels;
    for (size_t g = 0; g < q; ++g) {
        // The middle of codon g is the centre of its second letter. For 9 bases c is 30, so codon
        // 0 is centred at 1.5 * 30 + 59 = 104 and codon 1 at 4.5 * 30 + 59 = 194. The - 1 is half
        // of the 2 units by which a cell is narrower than its column.
        double x = (3 * static_cast<double>(g) + 1.5) * c + 60 - 1;
        labels += fmt::format(
            "<text class=\"talp-t\" x=\"{}\" y=\"22\" text-anchor=\"middle\" style=\"font-size:11px\">{}</text>",
            fixed1(x), g + 1);
        // Past the end of the protein a codon keeps its number but gets no amino acid.
        if (g < p) labels += amino_acid_text(x, strip.y + 12, nth_char(*protein, g));
    }
    Drawn row = figs::returned_row(fmt::format("protein = {}, length = {}", *protein, count_text(*length)),
                                   strip.y + 36);
    std::string caption = fmt::format(
        "The coding sequence read in codons (numbered, alternately shaded) with the amino acid the model assigns "
        "under each codon by the standard genetic code (a stop is shown as *). Returned: protein = {}.",
        *protein);
    return tal::make_model_figure(context, "codons", "Translation: codons and the amino acids they encode",
                                  std::max(row.y, 110.0), caption, strip.body + labels + row.body);
}

// The answer gives the length of the frame but its position is not read from there, so the frame
// is searched for in the letters, cut out, and translated by a run of another capability. If no
// frame of that length exists in the sequence, no figure is drawn.
Figure orf_figure(tal::FigureContext& context) {
    std::optional<Letters> letters = read_text_input(context, "seq", 60);
    auto values = answer_numbers<3>(context, {"length_nt", "protein_length", "orf_count"});
    if (!letters || !values) return std::nullopt;
    auto [length_nt, protein_length, orf_count] = *values;
    uint64_t frame_length = tal::saturating_u64(length_nt);
    const Letters& s = *letters;
    size_t n = s.size();
    std::optional<size_t> start;
    // Goes from left to right and ends at the first match, so of several frames with the returned
    // length the leftmost is drawn.
    for (size_t i = 0; i + 3 <= n && !start; ++i) {
        if (s[i] != U'A' || s[i + 1] != U'T' || s[i + 2] != U'G') continue;
        // Steps of three from the start codon stay in its reading frame, and t + 3 <= n gives
        // is_stop the three letters it reads.
        for (size_t t = i + 3; t + 3 <= n; t += 3) {
            if (!is_stop(s, t)) continue;
            // The length includes the stop codon: in ATGAAATAG the start is 0 and the stop is at t
            // = 6, so the length is 6 + 3 - 0 = 9 and length_nt must be 9.
            if (t + 3 - i == frame_length) start = i;
            // The first in-frame stop closes the frame whether or not the length fits; going on
            // would read through it and could match a frame that does not exist. An ATG with no
            // stop after it leaves start unset.
            break;
        }
    }
    if (!start) return std::nullopt;
    size_t s0 = *start;
    size_t len = static_cast<size_t>(frame_length);
    // The range is inside the sequence, because s0 + len is the end of the stop codon found above,
    // which was at most n.
    std::string frame = figs::string_from_chars(std::span(s).subspan(s0, len));
    // The frame is passed with its stop codon still on it, and "stops" is set to "truncate" for
    // this run whatever the answer's own inputs are.
    std::optional<tal::SolveOutcome> run = tal::solve_other_capability(
        context, "bio_translation",
        {{"seq", tal::InputValue::text(frame)}, {"stops", tal::InputValue::text("truncate")}});
    if (!run) return std::nullopt;
    auto entry = std::find_if(run->values.begin(), run->values.end(),
                              [](const tal::ValueRow& row) { return row.name == "protein"; });
    if (entry == run->values.end() || !entry->value.is_string()) return std::nullopt;
    const std::string& translation = entry->value.text();
    std::string body = figs::swatch_legend(
        {{"talp-b2", "start codon"}, {"talp-b", "codons"}, {"talp-b3", "stop codon"}}, 18);
    // The tests depend on their order: letters outside the frame first, then the start codon, then
    // the stop codon, then alternating codons. With s0 = 2 and len = 9, letters 2 to 4 are the
    // start, 5 to 7 are codon 1 and get "talp-b4", and 8 to 10 are the stop. Writing i + 3 >= s0 +
    // len avoids an unsigned subtraction.
    auto orf_codon_class = [s0, len](size_t i, char32_t) -> std::string_view {
        if (i < s0 || i >= s0 + len) return "";
        if (i < s0 + 3) return "talp-b2";
        if (i + 3 >= s0 + len) return "talp-b3";
        return ((i - s0) / 3) % 2 == 1 ? "talp-b4" : "talp-b";
    };
    Drawn strip = figs::residue_strip(s, n, orf_codon_class, 30);
    body += strip.body;
    double c = std::min(440 / static_cast<double>(n), 30.0);
    Letters amino = figs::collect_chars(translation);
    // Letter h goes under the middle base of codon h, counted from the start codon and not from
    // the start of the sequence. With 20 bases c is 22, so for s0 = 2 and h = 1 the centre is (3 +
    // 2 + 1.5) * 22 + 59 = 202.
    for (size_t h = 0; h < amino.size(); ++h)
        body += amino_acid_text((3 * static_cast<double>(h) + static_cast<double>(s0) + 1.5) * c + 60 - 1, strip.y + 12,
                                figs::string_from_chars(std::span(amino).subspan(h, 1)));
    Drawn row = figs::returned_row(fmt::format("length_nt = {}, protein_length = {}, orf_count = {}", frame_length,
                                               count_text(protein_length), count_text(orf_count)),
                                   strip.y + 36);
    std::string caption = fmt::format(
        "The sequence (5' to 3') with its longest open reading frame shaded: the start codon ATG, the codons and the "
        "stop codon; under it, the model's translation of that frame, {}. The model returns length_nt = {} (stop "
        "included), protein_length = {} and orf_count = {}; the frame is located as the ATG whose first in-frame stop "
        "closes {} bases later.",
        translation, frame_length, count_text(protein_length), count_text(orf_count), frame_length);
    return tal::make_model_figure(context, "orf", "Longest open reading frame of a DNA sequence",
                                  std::max(row.y, 110.0), caption, body + row.body);
}

}  // namespace bio
