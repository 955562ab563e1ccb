#pragma once
// figures_seq: the sequence, protein and sample figures. Letters drawn in shaded strips (composition,
// paired strands, codons), profiles along a sequence, restriction maps and gels, titration curves
// and protein property charts; each re-solve counts against the answer's shared run limit.
#include <cstddef>
#include <optional>
#include <string>

#include "figures/figure_builder.hpp"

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

// Samples of aligned sequences.
Figure nucleotide_diversity_figure(tal::FigureContext& context);
Figure watterson_theta_figure(tal::FigureContext& context);
Figure tajima_d_bars_figure(tal::FigureContext& context);
Figure tajima_d_sample_figure(tal::FigureContext& context);

}  // namespace bio
