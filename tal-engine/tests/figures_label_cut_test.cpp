// Cutting a text to its room: at a whole word with "…", and labels that stand together cut so that
// none reads as another. Widths here are counts of characters, "…" one of them, so each row reads
// as the room it gives.
#include "tal/figures/label_cut.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tal/text.hpp"

namespace {

double chars(std::string_view t) { return double(tal::text::char_count(t)); }

struct WordCase {
    const char* name;
    const char* text;
    double room;
    const char* shown;
};

class CutAtWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(CutAtWord, EndsAtAWholeWord) {
    EXPECT_EQ(tal::cut_at_word(GetParam().text, GetParam().room, chars), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CutAtWord,
    ::testing::Values(WordCase{"whole", "Semi-global alignment table", 27, "Semi-global alignment table"},
                      WordCase{"last_word_gives_way", "Semi-global alignment table", 26, "Semi-global alignment\u2026"},
                      // A caption once ended "…letters o…", a title "Semi-global…" with room for more.
                      WordCase{"never_inside_a_word", "the score of two letters of the alignment", 29,
                               "the score of two letters of\u2026"},
                      WordCase{"a_comma_does_not_dangle", "Hill plot, fitted and observed", 14, "Hill plot\u2026"},
                      WordCase{"a_first_word_too_long_is_cut", "Needleman-Wunsch table", 6, "Needl\u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ApartCase {
    const char* name;
    std::vector<std::string> labels;
    double whole, cut;
    tal::CutAt at;
    std::vector<std::string> shown;
    bool apart;
};

class TellApart : public ::testing::TestWithParam<ApartCase> {};

TEST_P(TellApart, NoCutReadsAsAnotherLabel) {
    const ApartCase& c = GetParam();
    const tal::ToldApart told = tal::tell_apart(c.labels, c.whole, c.cut, chars, c.at);
    EXPECT_EQ(told.texts, c.shown);
    EXPECT_EQ(told.apart, c.apart);
    for (size_t i = 0; i < told.texts.size(); ++i)
        EXPECT_LE(chars(told.texts[i]), told.texts[i] == c.labels[i] ? c.whole : c.cut) << told.texts[i];
}

using tal::CutAt;

INSTANTIATE_TEST_SUITE_P(
    Labels, TellApart,
    ::testing::Values(
        // A cut end that another label ends in too reads as that label: "…C" beside "AC".
        ApartCase{"an_end_shared_with_a_whole_label", {"GAC", "AC"}, 2, 2, CutAt::characters, {"G\u2026", "AC"}, true},
        // Prefixes of one sequence: every start reads alike, and the ends "…AT" of the first and the
        // last; only the middle one is told apart, and the caller draws their marks instead.
        ApartCase{"prefixes_of_one_sequence",
                  {"GATTACAT", "GATTACATA", "GATTACATAT"},
                  3,
                  3,
                  CutAt::characters,
                  {"GA\u2026", "\u2026TA", "GA\u2026"},
                  false},
        ApartCase{"start_and_end_where_neither_alone_tells",
                  {"ACGTTTTTGA", "ACGTTTTTCA", "TCGTTTTTGA"},
                  5,
                  5,
                  CutAt::characters,
                  {"AC\u2026GA", "\u2026TTCA", "TCGT\u2026"},
                  true},
        ApartCase{"titles_keep_their_start_and_the_words_that_part",
                  {"Optimal global alignment score as score of a match varies",
                   "Optimal global alignment score as score of a mismatch varies"},
                  34,
                  33,
                  CutAt::words,
                  {"Optimal global \u2026 a match varies", "Optimal \u2026 a mismatch varies"},
                  true},
        ApartCase{"a_word_is_never_read_inside_another",
                  {"as match varies", "as mismatch varies"},
                  10,
                  10,
                  CutAt::words,
                  {"as match\u2026", "\u2026mismatch\u2026"},
                  true},
        ApartCase{
            "same_labels_are_one", {"rate of a", "rate of a"}, 5, 5, CutAt::words, {"rate\u2026", "rate\u2026"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
