/*
 * Turns a tokenized question into one JSON outcome: a solved reading, a choice between several, or
 * a refusal. The question's words rank the index entries, formulas and the best-ranked procedures
 * are each read against the question, and the readings are sorted by score before a decision is
 * made. Doubts are attached and procedure readings may be dropped before that decision, which
 * relies on the sorted order. A complete reading is preferred to an incomplete one, but not when
 * the incomplete one leads by far or asks for the same quantity.
 */
#include "tal/diag.hpp"
#include "tal/ask/candidates.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tal/ask/assign.hpp"
#include "tal/ask/formula_reading.hpp"
#include "tal/ask/phrase.hpp"
#include "tal/ask/placement.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

constexpr size_t max_terms = 60;
constexpr size_t max_read = 12;
// Entries scoring below this share of the top entry are not read.
constexpr float floor_share = 0.3f;
// The next three are factors on the lower score: a reading competes when its score times the
// factor reaches the higher one.
constexpr float close_rival = 1.2f;
constexpr float same_quantity_rival = 2.0f;
constexpr float incomplete_leader = 1.5f;
constexpr size_t max_alternatives = 4;
constexpr size_t max_debug_lines = 8;

// Equal scores are ordered by key, so the result does not hang on the order in which readings were
// added.
void sort_readings(std::vector<CandidateReading>& readings) {
    std::stable_sort(readings.begin(), readings.end(), [](const CandidateReading& a, const CandidateReading& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.key < b.key;
    });
}

bool is_relation_key(const Model& model, const std::string& key) {
    return std::any_of(model.relations.begin(), model.relations.end(), [&](const Relation& r) { return r.key == key; });
}

// Erasing keeps the order of the remaining readings, so a sorted list stays sorted.
void keep_formula_readings(const Model& model, std::vector<CandidateReading>& readings) {
    std::erase_if(readings, [&](const CandidateReading& r) { return !is_relation_key(model, r.key); });
}

std::optional<std::string> first_meaning_changing_word(const std::vector<QuestionToken>& tokens) {
    for (const std::string& w : question_words(tokens))
        if (is_meaning_changing_word(w)) return w;
    return std::nullopt;
}

// The listing is for developers only, and only when TAL_ASK_DEBUG is exactly "1".
bool ask_debug_enabled() {
    const char* value = std::getenv("TAL_ASK_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoted(items[i]);
    return out + "]";
}

// Against a best score of 10, a reading of 9 is a rival whatever it asks for (10.8). One of 6 is a
// rival only if it has the same target symbol or the same target meaning words (12), and one of 4
// never is (8).
bool is_rival(const Model& model, const CandidateReading& r, const CandidateReading& best) {
    if (r.score * close_rival >= best.score) return true;
    if (!(r.score * same_quantity_rival >= best.score)) return false;
    if (r.target && best.target && *r.target == *best.target) return true;
    auto mine = target_meaning_words(model.procedures, r.key, r.target);
    auto theirs = target_meaning_words(model.procedures, best.key, best.target);
    return mine && theirs && *mine == *theirs;
}

// True only when the leading capability shares an input signature with the best complete one and
// both targets have equal meaning words. Such a pair differs in neither inputs nor asked quantity,
// so the score alone should not settle it.
bool same_asked_quantity(const Model& model, const SearchIndex& index, const CandidateReading& best,
                         const CandidateReading& lead) {
    const Procedure* procedure = find_procedure(model, best.key);
    if (!procedure) return false;
    std::vector<std::string> siblings = same_signature_capabilities(index, procedure->inputs);
    if (std::find(siblings.begin(), siblings.end(), lead.key) == siblings.end()) return false;
    auto lead_words = target_meaning_words(model.procedures, lead.key, lead.target);
    auto best_words = target_meaning_words(model.procedures, best.key, best.target);
    return lead_words && best_words && *lead_words == *best_words;
}

// Works on an outcome already built by solved_outcome: the answer is taken out and the message
// replaced, so the user is asked to choose instead of being given one reading's result.
void make_ambiguous(json::Value& outcome, std::string message) {
    set_member(outcome, "outcome", json::Value::string("AMBIGUOUS"));
    remove_answer(outcome);
    set_member(outcome, "message", json::Value::string(std::move(message)));
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

}  // namespace

// Terms keep the order of the question and each has a single alternative of weight 1. Duplicates
// are compared after normalizing, so two forms of a word that normalize alike give one term.
std::vector<QueryTerm> question_terms(std::span<const QuestionToken> span) {
    std::vector<QueryTerm> terms;
    std::vector<std::string> taken;
    for (const QuestionToken& token : span) {
        if (terms.size() == max_terms) break;
        if (token.kind != TokenKind::Word) continue;
        std::string w = normalize_word(text::without_apostrophes(token.lower));
        if (is_stop_word(w) || std::find(taken.begin(), taken.end(), w) != taken.end()) continue;
        // The word is copied here because the next line moves it away.
        taken.push_back(w);
        terms.push_back(QueryTerm{TermAlternative{std::move(w), 1.0f}});
    }
    return terms;
}

// Needs the entries sorted with the best first, since counting stops at the first one below the
// floor. With a top score of 10 the floor is 3, so 3.5 is read and 2.9 ends the count, as does the
// limit of 12.
size_t entries_to_read(const std::vector<RankedEntry>& ranked) {
    if (ranked.empty()) return 0;
    const float floor = floor_share * ranked.front().score;
    size_t count = 0;
    while (count < ranked.size() && count < max_read && !(ranked[count].score < floor)) ++count;
    return count;
}

std::string debug_line(const CandidateReading& reading) {
    std::string target = reading.target ? "Some(" + quoted(*reading.target) + ")" : "None";
    return fmt::format("{:<40} score {:7.3f} complete {} needs {} unread {} doubt {} target {}\n", reading.key,
                       reading.score, reading.complete() ? "true" : "false", quoted_list(reading.needs), reading.unread,
                       quoted_list(reading.doubts), target);
}

// Expects the readings sorted by falling score, because front() is taken as the leader throughout.
// The cases run from no reading, through no complete reading, to several close complete ones, and
// last a complete reading set against an incomplete leader.
json::Value decide_readings(const Model& model, const SearchIndex& index, const std::vector<CandidateReading>& readings,
                            const std::vector<RankedEntry>& ranked, const std::vector<std::string>& notes) {
    if (readings.empty()) {
        std::string detail = notes.empty() ? "" : " (" + joined(notes, "; ") + ")";
        json::Value outcome = outcome_base(
            "OUT_OF_SCOPE",
            fmt::format(
                "No capability of this model reads this question{}. Search the capabilities, or use a documented example.",
                detail));
        // With nothing read, the alternatives come from the ranked entries instead.
        std::vector<std::string> keys;
        for (size_t i = 0; i < ranked.size() && i < max_alternatives; ++i)
            keys.push_back(index.entries[ranked[i].entry].key);
        outcome.add("alternatives", alternatives_json(model, keys));
        return outcome;
    }
    // The pointers keep the sorted order, so the first is the highest-scoring complete reading.
    // They point into the caller's vector, which must not change meanwhile.
    std::vector<const CandidateReading*> complete;
    for (const CandidateReading& r : readings)
        if (r.complete()) complete.push_back(&r);

    // The leading reading is still passed on although it is incomplete, with up to four other
    // capabilities as alternatives.
    if (complete.empty()) {
        const CandidateReading& first = readings.front();
        std::vector<std::string> keys;
        for (size_t i = 1; i < readings.size() && keys.size() < max_alternatives; ++i)
            if (readings[i].key != first.key) keys.push_back(readings[i].key);
        return solved_outcome(model, first, "reader", alternatives_json(model, keys));
    }

    const CandidateReading& best = *complete.front();
    std::vector<std::string> keys{best.key};
    // Each reading is compared with the best one only, not with its neighbours.
    for (size_t i = 1; i < complete.size(); ++i)
        if (is_rival(model, *complete[i], best)) keys.push_back(complete[i]->key);
    if (keys.size() > 1) {
        json::Value outcome = solved_outcome(
            model, best, "reader", alternatives_json(model, std::vector<std::string>(keys.begin() + 1, keys.end())));
        make_ambiguous(outcome, fmt::format("This question can be read by several capabilities ({}): choose one.",
                                            joined(keys, ", ")));
        return outcome;
    }

    const CandidateReading& lead = readings.front();
    // When the leader belongs to the same capability, there is nothing to choose between, and the
    // complete reading is used.
    if (lead.key == best.key) return solved_outcome(model, best, "reader", json::Value::array());
    // A complete reading of 5 counts as 7.5: it wins over an incomplete leader of 7, but a leader
    // of 8 makes the question ambiguous. The outcome is then built on the leader, with the
    // complete reading as the alternative.
    if (!(best.score * incomplete_leader > lead.score) || same_asked_quantity(model, index, best, lead)) {
        json::Value outcome = solved_outcome(model, lead, "reader", alternatives_json(model, {best.key}));
        make_ambiguous(outcome,
                       fmt::format("This could be {} or {}: choose one.", capability_label(model, lead.key).name,
                                   capability_label(model, best.key).name));
        return outcome;
    }
    return solved_outcome(model, best, "reader", json::Value::array());
}

bool is_meaning_changing_word(std::string_view word) {
    return text::is_negation_word(word) || in_table(MEANING_CHANGING_WORDS, word);
}

// The span only supplies the words that rank the entries. Placing values and looking for
// meaning-changing words use all the tokens, so words outside the span still affect the readings.
json::Value read_candidates(const Model& model, const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                            std::span<const QuestionToken> span) {
    std::vector<RankedEntry> ranked = rank_entries(index, question_terms(span));
    if (ranked.empty())
        return outcome_base(
            "UNRECOGNIZED_FORMAT",
            "No capability of this model matches these words. Search the capabilities or use one of the "
            "documented examples.");
    // Formulas have their own reader; its notes on the wording also doubt the procedure readings.
    std::vector<CandidateReading> readings;
    std::vector<std::string> notes;
    if (!model.relations.empty()) {
        FormulaReadings formulas = read_context(model, index, tokens, ranked);
        readings = std::move(formulas.readings);
        notes = std::move(formulas.notes);
    }

    const size_t count = entries_to_read(ranked);
    for (size_t i = 0; i < count; ++i) {
        const Procedure* procedure = find_procedure(model, index.entries[ranked[i].entry].key);
        // An entry that is not a procedure is passed over, but it still uses up one of the places
        // counted above.
        if (!procedure) continue;
        CandidateReading reading = place_values(model, index, *procedure, tokens);
        // The adjustment is set while the values are placed, so the score can only be completed
        // after that call.
        reading.score = ranked[i].score + reading.score_adjustment;
        // Other notes do not doubt the procedures; they appear only in the message given when
        // nothing could be read.
        for (const std::string& note : notes)
            if (note.starts_with("the wording")) reading.doubts.push_back(note);
        readings.push_back(std::move(reading));
    }
    sort_readings(readings);

    // The word bears on the whole question, so formula and procedure readings all receive the
    // doubt.
    if (std::optional<std::string> word = first_meaning_changing_word(tokens))
        for (CandidateReading& r : readings)
            r.doubts.push_back(
                fmt::format("the word '{}' changes the meaning in a way this reader does not read", *word));

    // One complete formula reading removes all procedure readings, even those with a higher score.
    // This has to come after the doubts, which belong to the readings being judged here.
    if (!model.relations.empty() && std::any_of(readings.begin(), readings.end(), [&](const CandidateReading& r) {
            return r.complete() && is_relation_key(model, r.key);
        }))
        keep_formula_readings(model, readings);

    // Printed after the removal, so the listing shows the readings that are actually decided on.
    if (ask_debug_enabled()) {
        for (size_t i = 0; i < readings.size() && i < max_debug_lines; ++i) {
            std::string line = debug_line(readings[i]);
            tal::write_error_lines(line);
        }
    }
    return decide_readings(model, index, readings, ranked, notes);
}

}  // namespace tal::ask
