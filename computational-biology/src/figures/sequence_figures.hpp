#pragma once
// sequence_figures: the sequence, protein and sample figures. Letters drawn in shaded strips (composition,
// paired strands, codons), profiles along a sequence, restriction maps and gels, titration curves
// and protein property charts; each re-solve counts against the answer's shared run limit.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/kit_builder.hpp"

namespace bio {

// Residue strips: the counted letters shaded, the returned values under them.
Figure aromatic_peptide_figure(tal::FigureContext& context);
Figure aromatic_sequence_figure(tal::FigureContext& context);
Figure gc_strip_figure(tal::FigureContext& context);
Figure kmer_strip_figure(tal::FigureContext& context);

// Two strips one above the other, checked against the answer.
Figure hamming_figure(tal::FigureContext& context);
Figure duplex_figure(tal::FigureContext& context);
Figure transcription_figure(tal::FigureContext& context);

// Codons with their amino acids; the longest open reading frame translated by a run.
Figure codon_figure(tal::FigureContext& context);
Figure orf_figure(tal::FigureContext& context);

struct ReferenceLine {
    double value = 0;
    std::string label;
};

// What the figure entry chooses for a profile along the input "seq".
struct WindowPlotSetup {
    std::string value_name;
    size_t window = 1;
    std::string title;
    std::string y_title;
    std::optional<ReferenceLine> reference;
    std::string quantity;
};

Figure window_plot_figure(tal::FigureContext& context, const WindowPlotSetup& setup);

Figure restriction_map_figure(tal::FigureContext& context);
Figure restriction_gel_figure(tal::FigureContext& context);

Figure isoelectric_point_figure(tal::FigureContext& context);

Figure extinction_figure(tal::FigureContext& context);
Figure protein_mass_figure(tal::FigureContext& context);
Figure composition_figure(tal::FigureContext& context);
Figure secondary_structure_figure(tal::FigureContext& context);

// Samples of aligned sequences: 2 to 12 sequences of one length up to 40, one row of letters each.
using SampleSequence = std::vector<char32_t>;
// The next piece of a sample text cut at white space and commas, ASCII a-z upper-cased; cursor
// is a byte offset into the text, moved past the piece. Nothing once only separators are left.
std::optional<SampleSequence> next_sample_sequence(std::string_view text, size_t& cursor);
// "talp-b" where the letter differs from the first sequence's in that column, "talp-b4" elsewhere
// in a segregating column, empty (the strip's default) otherwise.
std::string_view sample_letter_class(const std::vector<SampleSequence>& sample, const std::vector<bool>& segregating,
                                     size_t column, char32_t letter);
// The sample of "seqs" drawn with the given rows of values under it; nothing for a sample it cannot draw.
Figure sample_panel(tal::FigureContext& context, const std::vector<figs::LabelledRow>& rows, std::string_view title,
                    std::string_view caption_tail);
Figure nucleotide_diversity_figure(tal::FigureContext& context);
Figure watterson_theta_figure(tal::FigureContext& context);
Figure tajima_d_bars_figure(tal::FigureContext& context);
Figure tajima_d_sample_figure(tal::FigureContext& context);

}  // namespace bio
