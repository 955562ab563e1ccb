// The sequence and protein figures on the bundled model: which inputs and answers give a figure,
// how many runs each spends, and what the drawn figure shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/sequence_figures.hpp"

namespace {

// Checks the sequence figures at two levels. A parameterised table pairs a builder with a context
// factory, the expected outcome, the runs it spends and some text fragments, and one shared check
// judges every row. The separate tests then pick elements out of the drawn SVG and compare their
// classes, counts and coordinates. Contexts come in two kinds: solved ones are given inputs alone,
// while answered ones carry a hand-written answer, which lets a row contradict its own input.
// Builders spend runs from a budget of 400, and an extra number on a solved context sets how many
// are already gone.
BIO_PRINT_ROWS_BY_NAME()

using bio::test::answered_context;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved_context;
using bio::test::typed;
using tal::json::Value;

using bio::test::answered;
using bio::test::BuilderCase;
using bio::test::solved;

// The fixture is empty because a row holds everything its test needs, so rows share no state and a
// new case is just a new table entry.
class Builders : public ::testing::TestWithParam<BuilderCase> {};
// The judging sits in check_builder_case, which the tree figure tests call too, so a change to its
// rules reaches both tables.
TEST_P(Builders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// Binds one window-plot specification so that the result takes a context alone, the shape a
// BuilderCase expects of its builder. For GCAT this plots the windows GCA and CAT, with GC
// fractions 2/3 and 1/3.
bio::Figure gc_window(tal::FigureContext& c) {
    return bio::window_plot_figure(c, {"gc_fraction", 3, "GC", "GC fraction", std::nullopt, "GC fraction"});
}

const std::string g8 = "GGGGGGGG";

// The expected run count covers what the builder itself spends, so a refused row can still be
// above zero: the gel needs 27 runs, has 26 left after 374, and stops there. With 394 used, six
// remain and two windows are drawn; with 395 used the builder stops after one. Titration with 172
// left can pay 57 + 58 + 57, one short of the full 173, so the last pI stays blank but the figure
// is drawn. Rows with too long an input, or an answer that contradicts the input, are refused
// without a run.
INSTANTIATE_TEST_SUITE_P(
    FiguresSeq, Builders,
    ::testing::Values(
        BuilderCase{"peptide_of_40",
                    bio::aromatic_peptide_figure,
                    solved("bio_aromaticity", {{"seq", std::string(40, 'F')}}),
                    true,
                    0,
                    {"aromatic_count = 40 and aromaticity = 1."},
                    {}},
        BuilderCase{"peptide_of_41",
                    bio::aromatic_peptide_figure,
                    solved("bio_aromaticity", {{"seq", std::string(41, 'F')}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"twelve_residues_one_row",
                    bio::aromatic_sequence_figure,
                    answered("bio_aromaticity", {{"seq", "fw y1AAAAAAAAA"}},
                             {{"aromaticity", Value::number(0.25)}, {"aromatic_count", Value::number(3.0)}}),
                    true,
                    0,
                    {"The 12-residue sequence written 12 residues per row"},
                    {"1 of 12 residues (0.08333)"}},
        BuilderCase{"sequence_of_301",
                    bio::aromatic_sequence_figure,
                    solved("bio_aromaticity", {{"seq", std::string(301, 'A')}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"gc_strip_of_301",
                    bio::gc_strip_figure,
                    solved("bio_gc_content", {{"seq", std::string(301, 'G')}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"gc_counts_written_whole",
                    bio::gc_strip_figure,
                    answered("bio_gc_content", {{"seq", "GGGGCCCAAAAT"}},
                             {{"gc_fraction", Value::number(0.5833333)}, {"gc_count", Value::number(7.0)}}),
                    true,
                    0,
                    {"counts 7 G or C bases and returns the GC fraction 0.5833."},
                    {}},
        BuilderCase{"kmer_without_k",
                    bio::kmer_strip_figure,
                    answered("bio_kmer_counts", {{"seq", "AAAT"}},
                             {{"total", Value::number(3.0)},
                              {"distinct", Value::number(2.0)},
                              {"max_count", Value::number(2.0)},
                              {"most_frequent", Value::string("aa")}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"kmer_lower_case_word",
                    bio::kmer_strip_figure,
                    answered("bio_kmer_counts", {{"seq", "AAAT"}, {"k", "2"}},
                             {{"total", Value::number(3.0)},
                              {"distinct", Value::number(2.0)},
                              {"max_count", Value::number(2.0)},
                              {"most_frequent", Value::string("aa")}}),
                    true,
                    0,
                    {"the most frequent being AA (2 times"},
                    {"most_frequent = AA"}},
        BuilderCase{"hamming_unequal_lengths",
                    bio::hamming_figure,
                    solved("bio_hamming_distance", {{"seq1", "ACGTACGTAC"}, {"seq2", "ACGTACGTACG"}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"hamming_count_disagrees",
                    bio::hamming_figure,
                    answered("bio_hamming_distance", {{"seq1", "ACGTACGTAC"}, {"seq2", "ACGTACGTTT"}},
                             {{"mismatches", Value::number(3.0)},
                              {"p_distance", Value::number(0.3)},
                              {"identity", Value::number(0.7)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"hamming_drawn",
                    bio::hamming_figure,
                    solved("bio_hamming_distance", {{"seq1", "ACGTACGTAC"}, {"seq2", "ACGTACGTTT"}}),
                    true,
                    0,
                    {"Two aligned sequences of 10 letters", "mismatches = 2."},
                    {"mismatches = 2, p_distance = 0.2, identity = 0.8"}},
        BuilderCase{"duplex_with_n",
                    bio::duplex_figure,
                    answered("bio_reverse_complement", {{"seq", "ACGN"}}, {{"revcomp", Value::string("ncgt")}}),
                    true,
                    0,
                    {"revcomp = NCGT."},
                    {"revcomp = NCGT<"}},
        BuilderCase{"duplex_letter_without_complement",
                    bio::duplex_figure,
                    answered("bio_reverse_complement", {{"seq", "ACGR"}}, {{"revcomp", Value::string("YCGT")}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"duplex_uracil_pairs_with_a",
                    bio::duplex_figure,
                    answered("bio_reverse_complement", {{"seq", "ACU"}}, {{"revcomp", Value::string("AGT")}}),
                    true,
                    0,
                    {},
                    {}},
        BuilderCase{"duplex_other_revcomp",
                    bio::duplex_figure,
                    answered("bio_reverse_complement", {{"seq", "ACG"}}, {{"revcomp", Value::string("CGA")}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"transcription_two_runs",
                    bio::transcription_figure,
                    solved("bio_transcription", {{"seq", "ATGGCTTAA"}, {"strand", "Template"}}),
                    true,
                    2,
                    {"coding: AUGGCUUAA; template: UUAAGCCAU"},
                    {">coding strand given<", ">template strand given (the input)<"}},
        BuilderCase{"transcription_template_refused",
                    bio::transcription_figure,
                    solved("bio_transcription", {{"seq", "ATGGCTTAA"}, {"strand", "coding"}}, 399),
                    false,
                    1,
                    {},
                    {}},
        BuilderCase{"codons_of_eight_letters",
                    bio::codon_figure,
                    answered("bio_translation", {{"seq", "ATGGCCAT"}},
                             {{"protein", Value::string("MA")}, {"length", Value::number(2.0)}}),
                    true,
                    0,
                    {"Returned: protein = MA."},
                    {">2</text>", "protein = MA, length = 2"}},
        BuilderCase{"codons_protein_too_long",
                    bio::codon_figure,
                    answered("bio_translation", {{"seq", "ATGGCCAT"}},
                             {{"protein", Value::string("MAX")}, {"length", Value::number(3.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"orf_earlier_of_two",
                    bio::orf_figure,
                    solved("bio_longest_orf", {{"seq", "ATGAAATAGATGAAATAG"}}),
                    true,
                    1,
                    {"translation of that frame, MK.", "closes 9 bases later"},
                    {}},
        BuilderCase{"orf_length_zero",
                    bio::orf_figure,
                    answered("bio_longest_orf", {{"seq", "ATGAAATAG"}},
                             {{"length_nt", Value::number(0.0)},
                              {"protein_length", Value::number(0.0)},
                              {"orf_count", Value::number(0.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"orf_no_runs_left",
                    bio::orf_figure,
                    solved("bio_longest_orf", {{"seq", "ATGAAATAG"}}, 400),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"window_of_three_letters", gc_window, solved("bio_gc_content", {{"seq", "GCA"}}), false, 1, {}, {}},
        BuilderCase{"windows_of_four_letters",
                    gc_window,
                    solved("bio_gc_content", {{"seq", "GCAT"}}),
                    true,
                    2,
                    {"(2 windows)", "centred at 2, 0.6667."},
                    {}},
        BuilderCase{
            "five_runs_left", gc_window, solved("bio_gc_content", {{"seq", "GCATGCAT"}}, 395), false, 1, {}, {}},
        BuilderCase{"six_runs_left",
                    gc_window,
                    solved("bio_gc_content", {{"seq", "GCATGCAT"}}, 394),
                    true,
                    2,
                    {"(2 windows)"},
                    {}},
        BuilderCase{"map_of_a_non_cutter",
                    bio::restriction_map_figure,
                    solved("bio_restriction_sites", {{"seq", "AAAAAAAAAAAA"}, {"enzyme", " ecori "}}),
                    true,
                    0,
                    {"EcoRI digest of the 12-base sequence", "returns 0 cut positions (, the first base"},
                    {">EcoRI cuts: 0<", ">12 bp<"}},
        BuilderCase{"gel_lane_words",
                    bio::restriction_gel_figure,
                    solved("bio_restriction_sites", {{"seq", "AAGAATTCTT"}, {"enzyme", "EcoRI"}}),
                    true,
                    27,
                    {"cut by 8 enzymes, its own (EcoRI) first", "Number of sites: EcoRI 1, "},
                    {">1 cut<", ">0 cuts<"}},
        BuilderCase{"gel_own_run_refused",
                    bio::restriction_gel_figure,
                    solved("bio_restriction_sites", {{"seq", "AAGAATTCTT"}, {"enzyme", "XhoI"}}, 374),
                    false,
                    26,
                    {},
                    {}},
        BuilderCase{"titration_too_long",
                    bio::isoelectric_point_figure,
                    answered("bio_isoelectric_point", {{"seq", std::string(2001, 'K')}},
                             {{"pI", Value::number(10.0)}, {"charge_at_7", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"titration_last_pi_refused",
                    bio::isoelectric_point_figure,
                    solved("bio_isoelectric_point", {{"seq", "INGAR"}}, 400 - 172),
                    true,
                    172,
                    {"INGAR pI = 9.75, DDEEK pI = ", "KKRHA pI = . Marked"},
                    {}},
        BuilderCase{"extinction_table",
                    bio::extinction_figure,
                    solved("bio_protein_extinction", {{"seq", "MWWY"}}),
                    true,
                    20,
                    {"eps_reduced = 12490"},
                    {">15470<", "given sequence: eps_reduced = 12490"}},
        BuilderCase{"mass_bars",
                    bio::protein_mass_figure,
                    solved("bio_protein_mass", {{"seq", "MAAK"}}),
                    true,
                    20,
                    {"the lightest, G10", "the heaviest, W10"},
                    {}},
        BuilderCase{"composition_tie",
                    bio::composition_figure,
                    solved("bio_amino_acid_composition", {{"seq", "MAAKK"}}),
                    true,
                    0,
                    {"the most common residue, "},
                    {}},
        BuilderCase{"secondary_given_turn_reference",
                    bio::secondary_structure_figure,
                    solved("bio_secondary_structure_fraction", {{"seq", "npgdgspn"}}),
                    true,
                    3,
                    {},
                    {">VIVYTFWE<", ">AELKKLLEEA<"}},
        BuilderCase{"secondary_reference_refused",
                    bio::secondary_structure_figure,
                    solved("bio_secondary_structure_fraction", {{"seq", "EMALKNPGSD"}}, 398),
                    false,
                    2,
                    {},
                    {}},
        BuilderCase{"secondary_long_given",
                    bio::secondary_structure_figure,
                    solved("bio_secondary_structure_fraction", {{"seq", "EMALKNPGSDK"}}),
                    true,
                    4,
                    {},
                    {">NPGDGSPN<"}}),
    row_name<BuilderCase>);

// Collects the class of each rect whose width attribute equals the given text, in document order,
// which the callers read as sequence order. The width is compared as written, so 28.0 matches and
// 28 would not.
std::vector<std::string> cell_classes(const std::string& svg, const std::string& width) {
    std::vector<std::string> out;
    // Width is what separates the sequence cells from other rects in the same drawing, so a change
    // of cell size in a figure has to be followed in the callers' width text.
    for (const auto& r : elements_of(svg, "rect"))
        if (r.at("width") == width) out.push_back(r.at("class"));
    return out;
}

// The word AA starts at letters 1 and 2 of AAAT, so its two occurrences overlap on letter 2 and
// together cover letters 1 to 3. Shading separate matches alone would leave letter 3 plain.
TEST(FiguresSeq, KmerShadesOverlappingOccurrences) {
    auto context = solved_context("bio_kmer_counts", typed({{"seq", "aaat"}, {"k", "2"}}));
    bio::Figure figure = bio::kmer_strip_figure(context);
    // A builder that declines returns an empty Figure, and the lines below dereference it, so this
    // check has to be the fatal kind that ends the test.
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Counting 2-mers along a sequence");
    // Three shaded cells for the A letters, then the plain class for T, which belongs to AT and
    // not to the most frequent word.
    EXPECT_EQ(cell_classes(figure->svg, "28.0"), (std::vector<std::string>{"talp-b", "talp-b", "talp-b", "talp-f"}));
}

TEST(FiguresSeq, HammingOfEqualSequences) {
    // The two inputs differ only in letter case, so the comparison has to ignore case for the
    // figure to show no mismatch.
    auto context = solved_context("bio_hamming_distance", typed({{"seq1", "ACGTA"}, {"seq2", "acgta"}}));
    bio::Figure figure = bio::hamming_figure(context);
    ASSERT_TRUE(figure);
    // Two rows of five letters make 10 cells, and none is highlighted because no column differs.
    EXPECT_EQ(cell_classes(figure->svg, "28.0"), std::vector<std::string>(10, "talp-f"));
    // Five matching columns give five of these paths, one for each pair of equal letters.
    EXPECT_EQ(elements_of(figure->svg, "path", "talp-k").size(), 5u);
}

// ATGAAATAG occurs twice, at letters 1 and 10, with equal length, so the test shows how a tie is
// settled: the frame that starts first is shaded.
TEST(FiguresSeq, OrfShadesTheEarlierFrame) {
    auto context = solved_context("bio_longest_orf", typed({{"seq", "ATGAAATAGATGAAATAG"}}));
    bio::Figure figure = bio::orf_figure(context);
    ASSERT_TRUE(figure);
    // These 18 letters are drawn in cells 22.4 wide, while the shorter sequences in the other
    // tests get 28.0. Changing the input length can therefore change the width to search for.
    std::vector<std::string> cells = cell_classes(figure->svg, "22.4");
    ASSERT_EQ(cells.size(), 18u);
    // Indices 0, 3 and 6 are the first letters of ATG, AAA and TAG, so the start, inner and stop
    // codons each have a class of their own. Index 9 opens the second ATG and stays plain.
    EXPECT_EQ(cells[0], "talp-b2");
    EXPECT_EQ(cells[3], "talp-b4");
    EXPECT_EQ(cells[6], "talp-b3");
    EXPECT_EQ(cells[9], "talp-f");
}

TEST(FiguresSeq, CodonsNumberedAndLastPartialLeftOut) {
    // The hand-written answer has one amino acid for two whole codons, ATG and GCC. A protein
    // shorter than the codon count is accepted, unlike the longer MAX in the table above.
    auto context = answered_context("bio_translation", typed({{"seq", "ATGGCCAT"}}),
                                    {{"protein", Value::string("M")}, {"length", Value::number(1.0)}});
    bio::Figure figure = bio::codon_figure(context);
    ASSERT_TRUE(figure);
    // Eight letters hold two whole codons with AT left over, so six cells are expected.
    // Neighbouring codons take different classes, which keeps their borders visible.
    EXPECT_EQ(cell_classes(figure->svg, "28.0"),
              (std::vector<std::string>{"talp-b", "talp-b", "talp-b", "talp-b4", "talp-b4", "talp-b4"}));
    // Codons are numbered from 1, so the second entry reads 2. The number is written for GCC as
    // well, although this answer gives it no amino acid.
    auto numbers = elements_of(figure->svg, "text", "talp-t");
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[1].text, "2");
    EXPECT_EQ(elements_of(figure->svg, "text", "talp-vt").size(), 2u);  // one amino acid and the returned row
}

TEST(FiguresSeq, WindowCentresAndHighestMarked) {
    // GCA is centred at letter 2 and has 2 of 3 letters G or C; CAT is centred at letter 3 and has
    // 1 of 3.
    auto context = solved_context("bio_gc_content", typed({{"seq", "GCAT"}}));
    bio::Figure figure = gc_window(context);
    ASSERT_TRUE(figure);
    auto dots = elements_of(figure->svg, "circle", "talp-d");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].at("cx"), "222.7");  // x 2 on the axis 1 to 4
    // One letter further along the axis: 361.3 - 222.7 = 138.6, a third of the length from 1 to 4.
    EXPECT_EQ(dots[1].at("cx"), "361.3");
    // The highest window is GCA, so its marker shares the position of the first dot.
    EXPECT_EQ(elements_of(figure->svg, "circle", "talp-m")[0].at("cx"), "222.7");
}

TEST(FiguresSeq, TitrationOfAnAcidicPeptide) {
    // Apart from case, the input is the acidic reference DDEEK itself, so that reference would
    // only repeat the given curve.
    auto context = solved_context("bio_isoelectric_point", typed({{"seq", "ddeek"}}));
    bio::Figure figure = bio::isoelectric_point_figure(context);
    ASSERT_TRUE(figure);
    // The given sequence costs 57 runs and a reference 58, one more for its own pI. With DDEEK as
    // the input, KKRHA is the one reference left, which gives 115; an input unlike both would cost
    // 57 + 58 + 58 = 173.
    EXPECT_EQ(context.runs, 57u + 58u);
    // No path has the c2 class when DDEEK is the input, and the remaining reference keeps c3
    // instead of moving up into the free colour.
    EXPECT_EQ(elements_of(figure->svg, "path", "talp-c2").size(), 0u);
    EXPECT_EQ(elements_of(figure->svg, "path", "talp-c3").size(), 2u);  // the curve and its legend swatch
    EXPECT_EQ(elements_of(figure->svg, "circle", "talp-d3").size(), 1u);
}

TEST(FiguresSeq, MassBarsSortedWithEndsHighlighted) {
    auto context = solved_context("bio_protein_mass", typed({{"seq", "MAAK"}}));
    bio::Figure figure = bio::protein_mass_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> bars;
    // Keeps the two bar classes and drops every other rect. The order of drawing is preserved,
    // which the checks of the first and last bar need.
    for (const auto& r : elements_of(figure->svg, "rect"))
        if (r.at("class") == "talp-b" || r.at("class") == "talp-b4") bars.push_back(r.at("class"));
    // One bar for each of the 20 standard amino acids, in step with the 20 runs of the mass_bars
    // row.
    ASSERT_EQ(bars.size(), 20u);
    // The bars are sorted by mass, so the first and last are the lightest and the heaviest, G and
    // W in the caption texts above. Both carry the highlight class, and the 18 between them the
    // other one.
    EXPECT_EQ(bars.front(), "talp-b");
    EXPECT_EQ(bars.back(), "talp-b");
    EXPECT_EQ(std::count(bars.begin(), bars.end(), "talp-b4"), 18);
}

TEST(FiguresSeq, SecondaryStructureCategories) {
    // NPGDGSPN is the turn reference, so typing it in lower case leaves three categories, while
    // the 11-letter sequence matches no reference and adds a fourth. The literals differ in
    // length, but std::pair deduces const char* for both, which lets them share one list.
    for (auto [seq, categories] : {std::pair{"npgdgspn", 3u}, std::pair{"EMALKNPGSDK", 4u}}) {
        auto context = solved_context("bio_secondary_structure_fraction", typed({{"seq", seq}}));
        bio::Figure figure = bio::secondary_structure_figure(context);
        ASSERT_TRUE(figure);
        size_t labels = 0;
        // Category labels are told apart from other texts of this class by their baseline at y
        // 298. The comparison is a bool and adds 0 or 1, so the sum is the number of labels.
        for (const auto& t : elements_of(figure->svg, "text", "talp-t")) labels += t.at("y") == "298";
        // One loop covers two inputs, so the message names the sequence that failed.
        EXPECT_EQ(labels, categories) << seq;
    }
}

}  // namespace
