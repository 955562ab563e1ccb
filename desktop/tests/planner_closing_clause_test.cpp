// A clause of the program's own words alone after "," or ";" closes the clause before it: planned on
// this program's pages and carried out to the answer. After a number, a choice, a sequence of any
// kind or a tree, the words are the sentence's, even where the value might hold them without the
// mark (no sequence holds a comma); a tree keeps its own ";". Only where a comma may part the value's
// own parts (taxa, several sequences) and the words may be such a part are both readings named.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "planner_reports.hpp"
#include "tal/json.hpp"

namespace {

using talvio::planner_test::outcome;

constexpr const char* kinetics = "bio_michaelis_menten_time";  // Km 2, Vmax 1, S0 10, X 0.5
constexpr const char* map_distance = "bio_map_distance";        // r 0.2, map haldane or kosambi
constexpr const char* protein_mass = "bio_protein_mass";        // seq: a protein
constexpr const char* gc = "bio_gc_content";                    // seq: DNA or RNA
constexpr const char* edit_distance = "bio_edit_distance";      // seq1 KITTEN, seq2 SITTING: any letters
constexpr const char* robinson_foulds = "bio_robinson_foulds";  // tree1, tree2: Newick
constexpr const char* faith = "bio_faith_pd";                   // tree ((A:1,B:2):3,(C:4,D:5):6), taxa
constexpr const char* watterson = "bio_watterson_theta";        // seqs: several DNA sequences

struct Row {
    const char* name;
    const char* page;
    const char* sentence;
    const char* planned;  // the plan, or "error: ..." for the start of the refusal
    const char* answer;   // the first value the page computes from the plan; none where refused
};

const Row rows[] = {
    // After a number or a list, as the docs show.
    {"comma_after_a_list", "bio_shannon_diversity", "counts = [12, 7, 3, 1], cheers mate!", "set counts [12, 7, 3, 1]",
     "1.10349"},
    {"comma_after_a_fraction", kinetics, "set X to 0.25, cheers mate!", "set X 0.25", "3.07536"},
    {"comma_after_a_number", kinetics, "set Km to 3, cheers mate!", "set Km 3", "7.07944"},
    {"semicolon_after_a_number", kinetics, "set Km to 3; thanks", "set Km 3", "7.07944"},
    {"comma_after_a_number_many_thanks", kinetics, "set km to 3, many thanks", "set Km 3", "7.07944"},
    // After a choice, with the mark or without it: a choice holds no word of a sentence.
    {"comma_after_a_choice", map_distance, "set map to kosambi, thanks a lot!", "set map kosambi", "21.1824"},
    {"semicolon_after_a_choice", map_distance, "set map to kosambi; ok", "set map kosambi", "21.1824"},
    {"thanks_so_much_after_a_choice", map_distance, "set map to kosambi thanks so much", "set map kosambi",
     "21.1824"},
    {"ok_after_a_choice", map_distance, "map = kosambi ok", "set map kosambi", "21.1824"},
    // After a protein: the words may be its letters, but not after the mark.
    {"comma_after_a_protein", protein_mass, "set seq to MKTA, cheers mate!", "set seq MKTA", "449.565"},
    {"semicolon_after_a_protein", protein_mass, "set seq to MKTA; ty", "set seq MKTA", "449.565"},
    {"for_now_after_a_protein", protein_mass, "set seq to MATE, for now.", "set seq MATE", "450.507"},
    {"no_mark_after_a_protein", protein_mass, "set seq to MKTA cheers mate", "error: seq: 'cheers' after MKTA may be",
     nullptr},
    // After DNA.
    {"comma_after_dna", gc, "set seq to GATTACA, ta", "set seq GATTACA", "0.285714"},
    {"glued_comma_after_dna", gc, "set seq to GATTACA,ta", "set seq GATTACA", "0.285714"},
    {"no_mark_after_dna", gc, "set seq to GATTACA ta", "error: seq: 'ta' after GATTACA may be", nullptr},
    // After any letters.
    {"comma_after_any_letters", edit_distance, "set seq1 to KITTY, mate", "set seq1 KITTY", "4"},
    {"semicolon_after_any_letters", edit_distance, "set seq1 to KITTY; cheers", "set seq1 KITTY", "4"},
    {"thanks_a_lot_after_any_letters", edit_distance, "set seq2 to SITTING, thanks a lot!", "set seq2 SITTING", "3"},
    {"closing_clause_between_requests", edit_distance, "set seq1 to KITTY, mate, and seq2 to SITTING",
     "set seq1 KITTY | set seq2 SITTING", "4"},
    {"no_mark_after_any_letters", edit_distance, "set seq1 to KITTY mate", "error: seq1: 'mate' after KITTY may be",
     nullptr},
    // After a tree: its own ";" stays the tree's, a "," ends it.
    {"semicolon_after_a_tree", robinson_foulds, "set tree2 to ((A,C),(B,D),(E,F)); ta",
     "set tree2 ((A,C),(B,D),(E,F));", "4"},
    {"comma_after_a_tree", robinson_foulds, "set tree2 to ((A,C),(B,D),(E,F)), ta", "set tree2 ((A,C),(B,D),(E,F))",
     "4"},
    {"no_mark_after_a_tree", robinson_foulds, "set tree2 to ((A,C),(B,D),(E,F)) ta",
     "error: tree2: 'ta' after ((A,C),(B,D),(E,F)) may be read two ways", nullptr},
    // Taxa and several sequences are parted by commas: a word that may be one of their parts reads two
    // ways; one that may not closes the clause.
    {"taxa_then_a_thanks_phrase", faith, "change taxa to A C, thanks a lot!", "error: taxa: 'a' after A C may be",
     nullptr},
    {"taxa_then_cheers", faith, "set taxa to A C, cheers", "set taxa A C", "14"},
    {"sequences_then_letters", watterson, "set seqs to AAAA AAAT AATT, ta",
     "error: seqs: 'ta' after AAAA AAAT AATT may be", nullptr},
    {"sequences_then_thanks", watterson, "set seqs to AAAA AAAT AATT, cheers", "set seqs AAAA AAAT AATT",
     "2"},
};

// The first value of a computed answer, as the page shows it.
std::string first_value(const tal::json::Value& answer) {
    const tal::json::Value* values = answer.find("values");
    if (values == nullptr || !values->is_array() || values->items().empty()) return "(no values)";
    const tal::json::Value* value = values->items().front().find("value");
    return value != nullptr && value->is_string() ? value->text() : "(no value)";
}

class ClosingClause : public ::testing::TestWithParam<Row> {};

TEST_P(ClosingClause, ClosesTheClauseBeforeItAndIsCarriedOut) {
    const Row& row = GetParam();
    const std::string got = outcome(row.sentence, row.page);
    const std::string planned = row.planned;
    if (planned.starts_with("error: ")) {
        EXPECT_TRUE(got.starts_with(planned)) << row.sentence << "\n got: " << got;
        EXPECT_NE(got.find("may be read two ways"), std::string::npos) << got;
        return;
    }
    ASSERT_EQ(got, planned) << row.sentence;
    const talvio::PlanResult result = talvio::plan_sentence(row.sentence, talvio::planner_test::page_state(row.page));
    const auto* plan = std::get_if<talvio::Plan>(&result);
    ASSERT_NE(plan, nullptr);
    const std::optional<tal::json::Value> answer = talvio::planner_test::answer_when_computed(*plan, row.page);
    ASSERT_TRUE(answer && answer->is_object()) << row.sentence;
    EXPECT_EQ(first_value(*answer), row.answer) << row.sentence << ": " << tal::json::write(*answer);
}

INSTANTIATE_TEST_SUITE_P(Sentences, ClosingClause, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
