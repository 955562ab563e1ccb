/*
 * Turns a typed question into what the window shows: either a reading of one capability or a
 * notice listing close ones. read_asked_question_with trims the text, runs the given reader on it
 * and picks the result by whether the returned JSON has a string "capability". shape_reading and
 * shape_notice then copy the JSON into plain structs, treating members of an unexpected type as
 * absent. The ranking supplies what the JSON lacks: a score for the capability read, or the
 * closest hits when no alternatives are named.
 */
#include "question.hpp"

#include <cmath>

#include "base/identity.hpp"
#include "bio/lib.hpp"
#include "tal/ask.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using tal::json::Value;

// Gives an empty view when the member is missing or not a string. The view points into `object`,
// so it must be copied before that value goes away.
std::string_view string_member(const Value& object, std::string_view key) {
    const Value* v = object.find(key);
    return v && v->is_string() ? std::string_view(v->text()) : std::string_view();
}
// A temporary Value would leave the returned view dangling, so passing one does not compile.
std::string_view string_member(Value&&, std::string_view) = delete;

// The score of `key` in the ranking's answer; 0 when the ranking does not list it.
float ranked_score(std::string_view ranking_text, std::string_view key) {
    // Text that does not parse, or parses to something other than an array, counts as a ranking
    // without entries.
    auto parsed = tal::json::parse(ranking_text);
    if (!parsed.ok() || !parsed.value->is_array()) return 0.0f;
    for (const Value& item : parsed.value->items()) {
        const Value* k = item.find("key");
        // The first entry with the key decides: if its score is missing or not a finite number the
        // result is 0, and later entries are not looked at.
        if (!k || !k->is_string() || k->text() != key) continue;
        const Value* s = item.find("score");
        if (!s || !s->is_number()) return 0.0f;
        auto x = tal::parse_decimal_literal(s->text());
        return x && std::isfinite(*x) ? float(*x) : 0.0f;
    }
    return 0.0f;
}

// The capabilities the reading names under "alternatives", in order, score 0.
std::vector<SearchHit> named_alternatives(const Value& reading) {
    std::vector<SearchHit> hits;
    const Value* alternatives = reading.find("alternatives");
    if (!alternatives || !alternatives->is_array()) return hits;
    for (const Value& item : alternatives->items()) {
        const Value* capability = item.find("capability");
        // An entry without a string capability could not be opened, so it is skipped; a missing
        // name is kept as an empty one.
        if (!capability || !capability->is_string()) continue;
        hits.push_back(make_search_hit(model_id, capability->text(), string_member(item, "name"), "", 0.0f));
    }
    return hits;
}

bool same_capability(const SearchHit& a, const SearchHit& b) { return a.model_id == b.model_id && a.key == b.key; }

QuestionReading shape_reading(const Value& reading, const Ranking& ranking, std::string_view question,
                              std::string_view capability) {
    QuestionReading out;
    const float score = ranked_score(ranking(question, 20), capability);
    out.capability = make_search_hit(model_id, capability, string_member(reading, "name"), "", score);

    const Value* request = reading.find("request");
    // A request of the wrong type is treated as missing, so the two uses below need one null test.
    if (request && !request->is_object()) request = nullptr;
    const Value* inputs = request ? request->find("inputs") : nullptr;
    // The request's inputs win; the reading's own top-level inputs are used when the request has
    // none in object form.
    if (!inputs || !inputs->is_object()) inputs = reading.find("inputs");
    if (inputs && inputs->is_object())
        for (const auto& [name, member] : inputs->members()) {
            auto [value, unit] = json_value_text(member);
            out.values.push_back(ReadValue{name, std::move(value), std::move(unit)});
        }
    if (request)
        if (const Value* target = request->find("target"); target && target->is_string()) out.target = target->text();

    for (SearchHit& hit : named_alternatives(reading)) {
        // The limit counts the hits kept, not those named: with eight names of which two are
        // repeats, all six distinct ones get in.
        if (out.alternatives.size() == reading_alternatives_limit) break;
        // A hit is dropped when it repeats the capability that was read or an alternative kept
        // earlier, so the first mention keeps its place.
        bool taken = same_capability(hit, out.capability);
        for (const SearchHit& earlier : out.alternatives) taken = taken || same_capability(hit, earlier);
        if (!taken) out.alternatives.push_back(std::move(hit));
    }

    out.outcome = std::string(string_member(reading, "outcome"));
    const Value* answer = reading.find("answer");
    // An ambiguous outcome counts as having no answer even if the JSON carries one, and a null
    // answer counts as none.
    out.has_answer = out.outcome != "AMBIGUOUS" && answer && !answer->is_null();
    out.message = std::string(string_member(reading, "message"));
    if (const Value* needs = reading.find("needs")) out.needs = string_items(*needs);
    return out;
}

NotReadNotice shape_notice(const Value& reading, const Ranking& ranking, std::string_view question) {
    NotReadNotice out;
    out.closest = named_alternatives(reading);
    // The reading's own message is used for an ambiguous outcome; in other cases, or when that
    // message is empty, the standard text below fills in.
    if (string_member(reading, "outcome") == "AMBIGUOUS") out.message = std::string(string_member(reading, "message"));
    // The search runs when the reading named no usable alternatives. Named ones are cut to the
    // limit but, unlike in shape_reading, repeats stay in.
    if (out.closest.empty()) out.closest = search_model_with(ranking, question, reading_alternatives_limit);
    if (out.closest.size() > reading_alternatives_limit) out.closest.resize(reading_alternatives_limit);
    if (out.message.empty()) out.message = std::string(not_read_message);
    return out;
}

}  // namespace

NotReadNotice aborted_reading() {
    return NotReadNotice{"Reading this question stopped unexpectedly. Try other words.", {}};
}

Value engine_reading(std::string_view question) { return tal::ask::read_question(bio::model_entry(), question); }

AskedReading read_asked_question_with(const ReadingEngine& reader, const Ranking& ranking, std::string_view question) {
    std::string_view trimmed = tal::text::trim(question);
    // Blank input returns before the reader or the ranking is called, with an empty list of
    // closest capabilities.
    if (trimmed.empty()) return NotReadNotice{std::string(blank_question_message), {}};
    bio::bundled_model();
    Value reading = reader(trimmed);
    // The view from capability->text() points into `reading`, which lives until the shaped result
    // has been built from copies.
    if (const Value* capability = reading.find("capability"); capability && capability->is_string())
        return shape_reading(reading, ranking, trimmed, capability->text());
    return shape_notice(reading, ranking, trimmed);
}

AskedReading read_asked_question(std::string_view question) {
    return read_asked_question_with(engine_reading, engine_ranking, question);
}

}  // namespace talvio
