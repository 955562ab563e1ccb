#pragma once
// Planner test fixtures: words built by hand (blank-separated, lower-cased as the word cutter
// does) and planner views of pages with the inputs the phrase readers are tested on.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "action/action.hpp"
#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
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

// A circuit page: two resistors in kohm, a supply in V, a frequency in kHz and inputs of every kind.
inline intent::PlannerView circuit_view() {
    intent::PlannerView view;
    view.view = "capability";
    view.model_id = "computational_biology";
    view.open_capability = "computational_biology/circuit";
    view.fields = {
        field("R1", "base resistor", "120", "kohm", "number"),
        field("R2", "collector resistor", "4.7", "kohm", "number"),
        field("VCC", "supply voltage", "12", "V", "number"),
        field("f", "signal frequency", "1", "kHz", "number"),
        field("n", "number of stages", "5", "", "integer"),
        field("mode", "coupling mode", "ac", "", "choice", {"ac", "dc coupled", "ground"}),
        field("log", "logarithmic axis", "false", "", "boolean"),
        field("seq", "dna sequence", "ATGC", "", "text"),
    };
    return view;
}

// The mark-recapture page as the live window shows it (M 100, C 80, R 12).
inline intent::PlannerView petersen_view() {
    intent::PlannerView view;
    view.view = "capability";
    view.model_id = "computational_biology";
    view.open_capability = "computational_biology/bio_petersen_estimate";
    view.fields = {
        field("M", "number marked and released", "100", "", "integer"),
        field("C", "number caught in the second sample", "80", "", "integer"),
        field("R", "number of marked animals recaptured", "12", "", "integer"),
    };
    return view;
}

inline intent::PlannerView gc_content_view() {
    intent::PlannerView view;
    view.view = "capability";
    view.model_id = "computational_biology";
    view.open_capability = "computational_biology/bio_gc_content";
    view.fields = {field("seq", "DNA sequence", "ATGCGCGA", "", "text")};
    return view;
}

inline intent::PlannerView shannon_view() {
    intent::PlannerView view;
    view.view = "capability";
    view.model_id = "computational_biology";
    view.open_capability = "computational_biology/bio_shannon_diversity";
    view.fields = {
        field("counts", "number of individuals of each species", "[10, 10, 10, 10]", "", "vector"),
        field("base", "logarithm base: e (nats), 2 (bits) or 10", "e", "", "choice", {"e", "2", "10"}),
    };
    return view;
}

// An outcome as one text: "not read", "message: ...", or the actions' describing texts joined by "; ".
inline std::string outcome_text(const intent::ClauseOutcome& outcome) {
    if (std::holds_alternative<intent::NotRead>(outcome)) return "not read";
    if (auto* message = std::get_if<std::string>(&outcome)) return "message: " + *message;
    std::string text;
    for (const Action& action : std::get<intent::PlanPiece>(outcome).actions) {
        if (!text.empty()) text += "; ";
        text += describe_action(action);
    }
    return text;
}

}  // namespace talvio::planner_test
