// The words that may end a value, planned on this program's pages and carried out. A sentence's
// wording loses only its own politeness before any reader sees it ("please", "thanks", a closing
// "for" or "for me", quotes around a word); the program's other words without meaning ("ty",
// "cheers", "mate", "now") and the words that point at a value said before ("that", "the same") are
// the value reader's to judge: the sentence's where the value cannot hold them, the value's, or
// refused naming both readings, where it can. Each sentence is tried in lower case, in capitals and
// with first capitals.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "case_names.hpp"
#include "planner_reports.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::planner_test::outcome;

constexpr const char* gc = "bio_gc_content";                     // seq: DNA or RNA
constexpr const char* protein_mass = "bio_protein_mass";         // seq: a protein
constexpr const char* edit_distance = "bio_edit_distance";       // seq1, seq2: any letters
constexpr const char* blosum62 = "bio_protein_global_blosum62";  // seq1, seq2: proteins
constexpr const char* kinetics = "bio_michaelis_menten_time";    // Km 2
constexpr const char* moran = "bio_moran_fixation";              // N 10
constexpr const char* map_distance = "bio_map_distance";         // map: haldane or kosambi
// Trees whose leaves are named like words without meaning.
constexpr const char* faith_polite = "bio_faith_pd?tree=((ok:1,ty:2):3,(thanks:4,please:5):6)&taxa=ok";
constexpr const char* faith_cheers = "bio_faith_pd?tree=((cheers:1,mate:2):3,(hs:4,mm:5):6)&taxa=hs";
constexpr const char* faith_it = "bio_faith_pd?tree=((it:1,hs:2):3,(mm:4,ta:5):6)&taxa=hs";
constexpr const char* faith_many = "bio_faith_pd?tree=((many:1,hs:2):3,(mm:4,ta:5):6)&taxa=mm";
constexpr const char* jukes_cantor = "bio_jukes_cantor_distance";  // seq1, seq2: DNA
// A pedigree with an individual named Ty.
constexpr const char* pedigree_ty = "bio_pedigree_inbreeding?pedigree=[P-Ty, Q-Ty, P-D, Q-D, Ty-X, D-X]&individual=X";

// What a form of the sentence gives.
enum class Gives {
    Value,        // the value written, without the trailing words
    WithWords,    // the value written with the trailing words
    TwoReadings,  // refused, naming both readings of the trailing word
    Plan,         // the row's plan
    NotRead,      // refused: no reader plans the clause
};

struct Row {
    const char* name;
    const char* page;
    const char* lead;      // the request up to its value, lower case
    const char* value;     // the value as typed
    const char* trailing;  // the words after it, lower case
    Gives lower, capitals, first;
    const char* symbol;          // the input set
    const char* plan = nullptr;  // for Gives::Plan
    // The plan of the sentence in capitals and with first capitals, where its values differ.
    const char* plan_capitals = nullptr;
    const char* plan_first = nullptr;
};

std::string first_capital(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string joined(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty()) text += (text.empty() ? "" : " ") + part;
    return text;
}

struct Form {
    const char* name;
    std::string sentence, value, trailing;
    Gives gives;
    const char* plan;
};

std::vector<Form> forms(const Row& row) {
    const std::string lead = row.lead, value = row.value, trailing = row.trailing;
    return {
        {"lower case", joined({lead, value, trailing}), value, trailing, row.lower, row.plan},
        {"capitals", tal::text::to_upper(joined({lead, value, trailing})), tal::text::to_upper(value),
         tal::text::to_upper(trailing), row.capitals, row.plan_capitals ? row.plan_capitals : row.plan},
        {"first capital", joined({first_capital(lead), value, first_capital(trailing)}), value, first_capital(trailing),
         row.first, row.plan_first ? row.plan_first : row.plan},
    };
}

const Row rows[] = {
    // A word of the program's lists after a value that can hold it: refused naming both readings.
    {"thanks_after_a_protein", protein_mass, "set seq to", "MKTA", "ty", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq"},
    {"cheers_after_a_protein", protein_mass, "set seq to", "MAEGEITT", "cheers", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq"},
    {"mate_after_any_letters", edit_distance, "set seq1 to", "KITTEN", "mate", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq1"},
    {"ta_after_dna", gc, "set seq to", "GATTACA", "ta", Gives::TwoReadings, Gives::TwoReadings, Gives::TwoReadings,
     "seq"},
    // One the value cannot hold is the sentence's.
    {"now_after_dna", gc, "set seq to", "GATTACA", "now", Gives::Value, Gives::Value, Gives::Value, "seq"},
    {"ok_after_a_protein", protein_mass, "set seq to", "MKTA", "ok", Gives::Value, Gives::Value, Gives::Value, "seq"},
    // Leaves named like the words: the leaves are the value's; politeness is the sentence's.
    // In another case than the leaves, the words read two ways: the leaves, or the sentence's.
    {"leaves_named_ok_ty", faith_polite, "set the taxa to", "ok ty", "thanks please", Gives::Value, Gives::TwoReadings,
     Gives::Value, "taxa"},
    {"leaves_named_mate_cheers", faith_cheers, "set taxa to", "mate", "cheers", Gives::WithWords, Gives::TwoReadings,
     Gives::TwoReadings, "taxa"},
    // A value made only of the program's words is that value as typed.
    {"ta_alone_as_dna", gc, "set seq to", "TA", "", Gives::Value, Gives::Value, Gives::Value, "seq"},
    {"cheers_alone", edit_distance, "set seq1 to", "CHEERS", "", Gives::Value, Gives::Value, Gives::Value, "seq1"},
    {"ty_alone", edit_distance, "set seq2 to", "TY", "", Gives::Value, Gives::Value, Gives::Value, "seq2"},
    {"individual_named_ty", pedigree_ty, "set individual to", "Ty", "", Gives::Value, Gives::TwoReadings, Gives::Value,
     "individual"},
    {"thx_alone_after_make", edit_distance, "make seq1", "thx", "", Gives::Value, Gives::Value, Gives::Value, "seq1"},
    {"ty_alone_after_change", edit_distance, "change seq1 to", "TY", "", Gives::Value, Gives::Value, Gives::Value,
     "seq1"},
    // The sentence's own politeness goes before any reader: "for me", a closing "for", quotes.
    {"for_me_after_dna", gc, "set seq to", "GATTACA", "for me", Gives::Value, Gives::Value, Gives::Value, "seq"},
    {"for_me_after_any_letters", edit_distance, "set seq1 to", "KITTEN", "for me", Gives::Value, Gives::Value,
     Gives::Value, "seq1"},
    {"closing_for_after_a_protein", protein_mass, "set seq to", "MAAAK", "for", Gives::Value, Gives::Value,
     Gives::Value, "seq"},
    {"curly_quotes_then_please", edit_distance, "set seq1 to", "\u2018GATTACA\u2019", "please", Gives::Plan,
     Gives::Plan, Gives::Plan, "seq1", "set seq1 GATTACA"},
    {"straight_quotes", gc, "set seq to", "'GATTACA'", "", Gives::Plan, Gives::Plan, Gives::Plan, "seq",
     "set seq GATTACA"},
    {"curly_quotes_around_a_number", moran, "set n to", "\u201820\u2019", "", Gives::Plan, Gives::Plan, Gives::Plan,
     "N", "set N 20"},
    {"curly_quotes_around_a_choice", map_distance, "set map to", "\u2018kosambi\u2019", "", Gives::Plan, Gives::Plan,
     Gives::Plan, "map", "set map kosambi"},
    // A word that points at the value set before takes it only where the input cannot hold the word.
    {"that_after_any_letters", edit_distance, "set seq1 to kitten and set seq2 to", "", "that", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"this_after_any_letters", edit_distance, "set seq1 to kitten and set seq2 to", "", "this", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"it_after_any_letters", edit_distance, "set seq1 to kitten and set seq2 to", "", "it", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"the_same_after_any_letters", edit_distance, "set seq1 to kitten and set seq2 to", "", "the same",
     Gives::TwoReadings, Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"that_after_a_protein", blosum62, "set seq1 to heagawghee and set seq2 to", "", "that", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    // "same" alone is read as "the same" is: on pages that can hold the word and pages that cannot,
    // with a value before it and without one.
    {"same_after_any_letters", edit_distance, "set seq1 to kitten and set seq2 to", "", "same", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"same_after_a_protein", blosum62, "set seq1 to heagawghee and seq2 to", "", "same", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"same_after_now", edit_distance, "set seq1 to acgt and now seq2 to", "", "same", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq2"},
    {"same_after_dna", jukes_cantor, "set seq1 to acgt and seq2 to", "", "same", Gives::Plan, Gives::Plan, Gives::Plan,
     "seq2", "set seq1 acgt | set seq2 acgt", "set seq1 ACGT | set seq2 ACGT"},
    {"same_after_a_number", kinetics, "set km to 3 and vmax to", "", "same", Gives::Plan, Gives::Plan, Gives::Plan,
     "Vmax", "set Km 3 | set Vmax 3"},
    {"same_alone_on_a_protein", protein_mass, "set seq to", "", "same", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq"},
    {"same_alone_on_a_number", kinetics, "set km to", "", "same", Gives::NotRead, Gives::NotRead, Gives::NotRead, "Km"},
    // With no value before it, a word the input can hold is still refused naming both readings.
    {"this_alone_on_a_protein", protein_mass, "set seq to", "", "this", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq"},
    {"it_alone_a_leaf", faith_it, "set taxa to", "", "it", Gives::TwoReadings, Gives::TwoReadings, Gives::TwoReadings,
     "taxa"},
    {"that_after_a_number", kinetics, "set km to 3 and set vmax to", "", "that", Gives::Plan, Gives::Plan, Gives::Plan,
     "Vmax", "set Km 3 | set Vmax 3"},
    // The thanks phrases are judged as the single words are: the sentence's where the value cannot
    // hold them, two readings where it can, the value's where a leaf is named so.
    {"many_thanks_after_dna", gc, "set seq to", "GATTACA", "many thanks", Gives::Value, Gives::Value, Gives::Value,
     "seq"},
    {"big_thanks_after_dna", gc, "set seq to", "GATTACA", "big thanks", Gives::Value, Gives::Value, Gives::Value,
     "seq"},
    {"so_much_thanks_after_dna", gc, "set seq to", "GATTACA", "so much thanks", Gives::Value, Gives::Value,
     Gives::Value, "seq"},
    {"yes_please_after_dna", gc, "set seq to", "GATTACA", "yes please", Gives::Value, Gives::Value, Gives::Value,
     "seq"},
    {"many_thanks_after_any_letters", edit_distance, "set seq1 to", "KITTEN", "many thanks", Gives::TwoReadings,
     Gives::TwoReadings, Gives::TwoReadings, "seq1"},
    {"many_thanks_after_a_number", kinetics, "set km to", "3", "many thanks", Gives::Plan, Gives::Plan, Gives::Plan,
     "Km", "set Km 3"},
    {"big_thanks_after_a_number", moran, "set n to", "20", "big thanks", Gives::Plan, Gives::Plan, Gives::Plan, "N",
     "set N 20"},
    {"leaf_many_before_thanks", faith_many, "set taxa to", "hs many", "thanks", Gives::Value, Gives::TwoReadings,
     Gives::Value, "taxa"},
    // An article before a value is never the value.
    {"article_before_a_protein", protein_mass, "set seq to a", "MATE", "", Gives::TwoReadings, Gives::TwoReadings,
     Gives::TwoReadings, "seq"},
    {"individual_after_a_colon", "bio_pedigree_inbreeding", "individual:", "D", "", Gives::Value, Gives::Value,
     Gives::Value, "individual"},
    // "a half" is a number wherever one stands.
    {"multiply_by_a_half", kinetics, "multiply km by", "a half", "", Gives::Plan, Gives::Plan, Gives::Plan, "Km",
     "set Km 1"},
    {"add_a_half", kinetics, "add", "a half", "to km", Gives::Plan, Gives::Plan, Gives::Plan, "Km", "set Km 2.5"},
    {"plus_a_half", kinetics, "km plus", "a half", "", Gives::Plan, Gives::Plan, Gives::Plan, "Km", "set Km 2.5"},
};

class TrailingWords : public ::testing::TestWithParam<Row> {};

TEST_P(TrailingWords, PlanAsTheValueReads) {
    const Row& row = GetParam();
    for (const Form& form : forms(row)) {
        const std::string got = outcome(form.sentence, row.page);
        const std::string context = std::string(form.name) + ": " + form.sentence + "\n got: " + got;
        switch (form.gives) {
        case Gives::Value: EXPECT_EQ(got, std::string("set ") + row.symbol + " " + form.value) << context; break;
        case Gives::WithWords:
            EXPECT_EQ(got, std::string("set ") + row.symbol + " " + joined({form.value, form.trailing})) << context;
            break;
        case Gives::TwoReadings:
            EXPECT_TRUE(got.starts_with("error: ") && got.find("may be read two ways") != std::string::npos) << context;
            // The word quoted is a trailing one, or the value's own where the trailing words are its.
            EXPECT_TRUE(
                (!form.trailing.empty() &&
                 got.find(form.trailing.substr(0, form.trailing.find(' '))) != std::string::npos) ||
                (!form.value.empty() && got.find(form.value.substr(0, form.value.find(' '))) != std::string::npos))
                << context;
            break;
        case Gives::Plan: EXPECT_EQ(got, form.plan) << context; break;
        case Gives::NotRead: EXPECT_TRUE(got.starts_with("error: ")) << context; break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sentences, TrailingWords, ::testing::ValuesIn(rows));

// Carried out, the sentences that once computed an answer from a value nobody typed (a word the value
// holds dropped from its end, an article, a pronoun the value holds) compute none: each is refused
// before anything is set. Where the words are the leaves' names, the answer is the leaves'.
TEST(TrailingWordsCarriedOut, ComputeNoAnswerFromAValueNotTyped) {
    const std::pair<const char*, const char*> refused[] = {
        {"set seq to MKTA TY", protein_mass},
        {"set seq to MAEGEITT CHEERS", protein_mass},
        {"set seq1 to KITTEN MATE", edit_distance},
        {"set seq to a MATE", protein_mass},
        {"set seq1 to KITTEN and set seq2 to THAT", edit_distance},
        {"set seq1 to KITTEN and set seq2 to THIS", edit_distance},
        {"set seq1 to KITTEN and set seq2 to IT", edit_distance},
        {"set seq1 to KITTEN and set seq2 to THE SAME", edit_distance},
        {"set seq1 to HEAGAWGHEE and set seq2 to THAT", blosum62},
    };
    for (const auto& [sentence, page] : refused)
        for (const std::string& form :
             {std::string(sentence), tal::text::to_lower(sentence), first_capital(tal::text::to_lower(sentence))}) {
            const talvio::PlanResult result = talvio::plan_sentence(form, talvio::planner_test::page_state(page));
            EXPECT_TRUE(std::holds_alternative<std::string>(result)) << form << " plans " << outcome(form, page);
        }
    const talvio::PlanResult leaves = talvio::plan_sentence("set the taxa to ok ty thanks please",
                                                            talvio::planner_test::page_state(faith_polite));
    ASSERT_TRUE(std::holds_alternative<talvio::Plan>(leaves));
    const std::optional<tal::json::Value> answer = talvio::planner_test::answer_when_computed(
        std::get<talvio::Plan>(leaves), faith_polite);
    ASSERT_TRUE(answer && answer->is_object());
    // ok (1) and ty (2) under their branch (3): 6; ok alone would give 4.
    const tal::json::Value* values = answer->find("values");
    ASSERT_TRUE(values != nullptr && values->is_array() && !values->items().empty()) << tal::json::write(*answer);
    const tal::json::Value* pd = values->items().front().find("value");
    ASSERT_TRUE(pd != nullptr && pd->is_string()) << tal::json::write(*answer);
    EXPECT_EQ(pd->text(), "6") << tal::json::write(*answer);
}

}  // namespace
