#pragma once
// Planner test fixtures: words built by hand (blank-separated, lower-cased as the word cutter
// does) and planner views of this program's pages with the inputs the phrase readers are tested on.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "action/action.hpp"
#include "case_names.hpp"
#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
#include "planner_reports.hpp"
#include "tal/text.hpp"

namespace talvio::planner_test {

inline std::vector<intent::Word> words(std::string_view sentence) {
    std::vector<intent::Word> list;
    size_t start = 0;
    while (start <= sentence.size()) {
        size_t blank = sentence.find(' ', start);
        if (blank == std::string_view::npos) blank = sentence.size();
        if (blank > start) {
            std::string text(sentence.substr(start, blank - start));
            list.push_back({tal::text::to_lower(text), text});
        }
        start = blank + 1;
    }
    return list;
}

inline intent::ViewField field(std::string symbol, std::string meaning, std::string value, std::string unit,
                               std::string type, std::vector<std::string> choices = {}) {
    bool has_unit = !unit.empty();
    return {std::move(symbol), std::move(meaning), std::move(value), std::move(unit),
            std::move(type),   std::move(choices), has_unit};
}

// A page of this program as the planner reads it from the window's report: the capability open at
// its worked example. Each page is made once.
inline const intent::PlannerView& program_page(std::string_view key) {
    static std::map<std::string, intent::PlannerView, std::less<>> made;
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(std::string(key), intent::read_planner_view(page_report(key))).first;
    return it->second;
}

inline intent::ViewField& input_of(intent::PlannerView& view, std::string_view symbol) {
    for (intent::ViewField& input : view.fields)
        if (input.symbol == symbol) return input;
    ADD_FAILURE() << "the page has no input " << symbol;
    static intent::ViewField none;
    return none;
}

// Substrate remaining in a Michaelis-Menten reaction (S0 10, Vmax 1, Km 2, t 5): numbers of
// several meanings.
inline intent::PlannerView progress_view() { return program_page("bio_michaelis_menten_progress"); }

// The chemostat's steady state (mu_max 1, Ks 1, Y 0.5, D 0.5, S0 10): two inputs of one quantity,
// rates.
inline intent::PlannerView chemostat_view() { return program_page("bio_chemostat_steady_state"); }

// Pages the planner's tests plan on, some with inputs changed as a user would have changed them.
enum class Page {
    Nothing,              // no capability open
    Progress,             // progress_view
    ProgressAfterSetT,    // t set to 4 by the last clause
    ProgressLastSetGone,  // the last set named an input of another page
    ProgressEnlarged,     // its first figure enlarged
    ProgressOdd,          // t typed as "abc"
    ProgressHuge,         // t at 1e308
    Chemostat,            // chemostat_view
    Trees,                // the number of phylogenetic trees of n 5 taxa, rooted or unrooted
    TreesNegative,        // n typed as -5
    TreesHuge,            // n at the largest 64-bit integer
    TreesSwitch,          // rooted as a switch: no input of this model is true or false
    Kmers,                // k-mer counts of a sequence: a text and an integer
    Chao1,                // a choice of a word with an underscore, bias_corrected or classic
    NucleicAcidMass,      // two choices: molecule DNA or RNA, strands single or double
    Petersen,
    GcContent,
    Shannon,
};

// Mark-recapture (M 100, C 80, R 12), GC content (seq ATGCGCGA) and Shannon diversity (counts
// 10, 10, 10, 10 and base e), as the window opens them.
inline intent::PlannerView petersen_view() { return program_page("bio_petersen_estimate"); }
inline intent::PlannerView gc_content_view() { return program_page("bio_gc_content"); }
inline intent::PlannerView shannon_view() { return program_page("bio_shannon_diversity"); }

// A row of a table of clauses: what a clause on a page gives, "not read", "message: ..." or the
// planned actions.
struct PageCase {
    const char* name;
    Page page;
    const char* clause;
    const char* outcome;
};

TALVIO_PRINT_CASES_BY_NAME

inline intent::PlannerView page_view(Page page) {
    intent::PlannerView view;
    switch (page) {
    case Page::Nothing: return view;
    case Page::Progress: return progress_view();
    case Page::ProgressAfterSetT:
        view = progress_view();
        input_of(view, "t").value = "4";
        view.last_set_symbol = "t";
        return view;
    case Page::ProgressLastSetGone:
        view = progress_view();
        view.last_set_symbol = "D";
        return view;
    case Page::ProgressEnlarged:
        view = progress_view();
        view.enlarged_figure = 1;
        return view;
    case Page::ProgressOdd:
        view = progress_view();
        input_of(view, "t").value = "abc";
        return view;
    case Page::ProgressHuge:
        view = progress_view();
        input_of(view, "t").value = "1e308";
        return view;
    case Page::Chemostat: return chemostat_view();
    case Page::Trees: return program_page("bio_tree_count");
    case Page::TreesNegative:
        view = program_page("bio_tree_count");
        input_of(view, "n").value = "-5";
        return view;
    case Page::TreesHuge:
        view = program_page("bio_tree_count");
        input_of(view, "n").value = "9223372036854775807";
        return view;
    case Page::TreesSwitch:
        view = program_page("bio_tree_count");
        input_of(view, "rooted").type = "boolean";
        input_of(view, "rooted").choices.clear();
        input_of(view, "rooted").value = "false";
        return view;
    case Page::Kmers: return program_page("bio_kmer_counts");
    case Page::Chao1: return program_page("bio_chao1");
    case Page::NucleicAcidMass: return program_page("bio_nucleic_acid_mass");
    case Page::Petersen: return petersen_view();
    case Page::GcContent: return gc_content_view();
    case Page::Shannon: return shannon_view();
    }
    return view;
}

// An outcome as one text: "not read", "message: ...", or the actions' describing texts joined by "; ",
// and " say: " with what the piece says, if it says anything.
inline std::string outcome_text(const intent::ClauseOutcome& outcome) {
    if (std::holds_alternative<intent::NotRead>(outcome)) return "not read";
    if (auto* message = std::get_if<std::string>(&outcome)) return "message: " + *message;
    std::string text;
    const auto& piece = std::get<intent::PlanPiece>(outcome);
    for (const Action& action : piece.actions) {
        if (!text.empty()) text += "; ";
        text += describe_action(action);
    }
    if (piece.say) text += " say: " + *piece.say;
    return text;
}

}  // namespace talvio::planner_test
