/*
 * Decides which parts of a question's reading belong on the open page and words them. A reading
 * first has to match the page through reading_on_screen; the other functions work on the values
 * they are given, such as its hits, labels and message. Nothing here changes the App, and the
 * returned pointers lead into the reading, so they must not be kept once it is replaced.
 */
#include "app/reading_rules.hpp"

#include <fmt/format.h>

#include "tal/text.hpp"

namespace talvio {

namespace {

bool same_place(const SearchHit& hit, std::string_view model, std::string_view key) {
    return hit.model_id == model && hit.key == key;
}

}  // namespace

const QuestionReading* reading_on_screen(const App& app) {
    const CapabilityPage* page = app.page();
    if (!page || !app.question_reading || !app.reading_choice) return nullptr;
    // choose_capability records the choice and open_capability clears it, so a page opened by
    // open_capability_now shows no reading, even when the reading lists that capability.
    if (app.reading_choice->first != page->data.model || app.reading_choice->second != page->key) return nullptr;
    const QuestionReading& reading = *app.question_reading;
    if (same_place(reading.capability, page->data.model, page->key)) return &reading;
    for (const SearchHit& hit : reading.alternatives)
        if (same_place(hit, page->data.model, page->key)) return &reading;
    return nullptr;
}

std::vector<const SearchHit*> find_on_screen(const QuestionReading& reading, std::string_view model,
                                             std::string_view key) {
    std::vector<const SearchHit*> hits;
    // The reading's own capability comes first, which keeps the order that the numbered "reading"
    // action counts by.
    if (!same_place(reading.capability, model, key)) hits.push_back(&reading.capability);
    for (const SearchHit& hit : reading.alternatives)
        if (!same_place(hit, model, key)) hits.push_back(&hit);
    return hits;
}

std::string reading_label(const SearchHit& hit, std::string_view page_model) {
    if (hit.model_id == page_model) return hit.name;
    return fmt::format("{} \u00b7 {}", hit.name, hit.model_display);
}

std::string_view reading_lead(bool same_capability, bool has_answer, std::string_view outcome) {
    // An empty outcome counts as incomplete too. With any other outcome the row says "Read as",
    // even when there is no answer.
    const bool incomplete = outcome == "AMBIGUOUS" || outcome == "NEEDS_INPUT" || outcome.empty();
    return same_capability && !has_answer && incomplete ? "Closest match" : "Read as";
}

std::string read_values_text(const std::vector<ReadValue>& values) {
    std::string text;
    // The joining text is picked before the line is added, while an empty text still marks the
    // first one.
    for (const std::string& line : read_value_lines(values)) text += (text.empty() ? "with " : ", ") + line;
    return text;
}

bool reading_message_shown(bool same_capability, const QuestionReading& reading,
                           const std::optional<Answer>& page_answer) {
    if (!same_capability || reading.has_answer || reading.message.empty()) return false;
    // A solved answer, or no answer yet, does not repeat the message, so the message stays visible
    // in both cases.
    const bool page_says_it = page_answer && !page_answer->solved &&
                              tal::text::trim(page_answer->message) == tal::text::trim(reading.message);
    return !page_says_it;
}

float readings_width_estimate(const std::vector<std::string>& labels) {
    float total = 0;
    // Labels of 5 and 8 characters give 69 + 90 = 159 points, which readings_inline accepts from a
    // column width of 279.
    for (const std::string& label : labels) total += 7.0f * float(tal::text::char_count(label)) + 34.0f;
    return total;
}

bool readings_inline(float estimate, float column_width) { return estimate <= column_width - 120.0f; }

bool closest_selected(const SearchHit& hit, const App& app) {
    const CapabilityPage* page = app.page();
    // Without an open capability page no chip is selected.
    return page && same_place(hit, page->data.model, page->key);
}

}  // namespace talvio
