#include "tal/ask/question_reader.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tal/ask/candidates.hpp"
#include "tal/ask/documented_values.hpp"
#include "tal/ask/form_checks.hpp"
#include "tal/ask/form_match.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/ask/target.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// Enough documented matches to see every way a question can be read; the scan stops there.
constexpr size_t max_documented_matches = 17;

namespace msg {
constexpr std::string_view too_long = "The question is longer than {} characters.";
constexpr std::string_view too_many_tokens = "The question is too long to read.";
constexpr std::string_view empty = "Type a question, e.g. one of the documented examples.";
constexpr std::string_view unpaired_bracket =
    "The question cannot be read as written: {}. Pair the bracket, or leave it out.";
constexpr std::string_view documented_only =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";
constexpr std::string_view documented_disagree =
    "This question matches documented questions of different capabilities, or reads its values differently: choose one.";
}  // namespace msg

constexpr std::string_view solved_code = "SOLVED";
constexpr std::string_view reading_form = "form";

struct DocumentedMatch {
    const DocumentedForm* form;
    InputList values;
};

std::string match_label(const DocumentedMatch& match) {
    return match.form->key.empty() ? "!" + match.form->outcome : match.form->key;
}

bool same_target(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

// Both readings agree on what they found: the same inputs, in the same order, with equal values.
bool inputs_equal(const InputList& a, const InputList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first ||
            !json_values_equal(input_value_to_json(a[i].second), input_value_to_json(b[i].second)))
            return false;
    return true;
}

bool matches_agree(const DocumentedMatch& a, const DocumentedMatch& b) {
    return a.form->key == b.form->key && a.form->outcome == b.form->outcome &&
           same_target(a.form->target, b.form->target) && inputs_equal(a.values, b.values);
}

bool forms_agree(const std::vector<const DocumentedMatch*>& keyed) {
    for (const DocumentedMatch* match : keyed)
        if (match->form->key != keyed.front()->form->key ||
            !same_target(match->form->target, keyed.front()->form->target) ||
            !inputs_equal(match->values, keyed.front()->values))
            return false;
    return true;
}

// The capability's own reading of the asked quantity wins over the one the form was written with.
json::Value documented_reading_outcome(const Model& model, const DocumentedMatch& match,
                                       const std::vector<QuestionToken>& tokens) {
    CandidateReading reading;
    reading.key = match.form->key;
    reading.inputs = match.values;
    reading.target = match.form->target;
    if (const Procedure* procedure = find_procedure(model, reading.key)) {
        AskedResult asked = asked_result(*procedure, tokens);
        reading.target = std::move(asked.target);
        if (asked.doubt) reading.doubts.push_back(std::move(*asked.doubt));
    }
    return solved_outcome(model, reading, reading_form, json::Value::array());
}

json::Value documented_outcome(std::string_view code) {
    json::Value out = outcome_base(code, msg::documented_only);
    out.add("reading", json::Value::string(std::string(reading_form)));
    return out;
}

bool exactly_written(const DocumentedForm& form, std::span<const QuestionToken> span) {
    if (form.tokens.size() != span.size()) return false;
    for (size_t i = 0; i < span.size(); ++i)
        if (form.tokens[i].text != span[i].text) return false;
    return true;
}

// The documented questions alone decide; the first rule that gives an outcome ends the decision.
json::Value decide_documented(const Model& model, const std::vector<DocumentedMatch>& matches,
                              const std::vector<QuestionToken>& tokens, std::span<const QuestionToken> span) {
    std::vector<std::string> labels;
    for (const DocumentedMatch& match : matches) labels.push_back(match_label(match));
    std::sort(labels.begin(), labels.end());
    dedup_strings(labels);
    std::vector<const DocumentedMatch*> keyed;
    std::vector<std::string> keyless_outcomes;
    for (const DocumentedMatch& match : matches) {
        if (match.form->key.empty()) keyless_outcomes.push_back(match.form->outcome);
        else keyed.push_back(&match);
    }

    // First, a keyed reading whose engine outcome is the one the keyless forms expect.
    if (!keyed.empty() && !keyless_outcomes.empty()) {
        const std::string& expected = keyless_outcomes.front();
        bool one_expected = std::all_of(keyless_outcomes.begin(), keyless_outcomes.end(),
                                        [&](const std::string& outcome) { return outcome == expected; });
        if (one_expected && !expected.empty() && expected != solved_code && forms_agree(keyed)) {
            json::Value out = documented_reading_outcome(model, *keyed.front(), tokens);
            const json::Value* code = out.find("outcome");
            if (code && code->is_string() && code->text() == expected) return out;
        }
    }

    auto resolve = [&](const DocumentedMatch& match) -> std::optional<json::Value> {
        if (!match.form->key.empty()) return documented_reading_outcome(model, match, tokens);
        if (!match.form->outcome.empty() && match.form->outcome != solved_code)
            return documented_outcome(match.form->outcome);
        return std::nullopt;
    };

    // Else, among several capabilities, the one written exactly as asked decides.
    if (labels.size() > 1) {
        std::vector<const DocumentedMatch*> exact;
        for (const DocumentedMatch& match : matches)
            if (exactly_written(*match.form, span)) exact.push_back(&match);
        bool agree = !exact.empty() && std::all_of(exact.begin(), exact.end(), [&](const DocumentedMatch* match) {
            return matches_agree(*match, *exact.front());
        });
        if (agree)
            if (auto out = resolve(*exact.front())) return std::move(*out);
    }

    // Else, one capability (or one expected outcome) read one way decides.
    if (labels.size() == 1) {
        const DocumentedMatch& first = matches.front();
        bool agree = std::all_of(matches.begin(), matches.end(), [&](const DocumentedMatch& match) {
            return same_target(match.form->target, first.form->target) && inputs_equal(match.values, first.values);
        });
        if (agree) {
            if (!first.form->key.empty()) return documented_reading_outcome(model, first, tokens);
            return documented_outcome(first.form->outcome.empty() ? outcome_code_text(OutcomeCode::UnrecognizedFormat)
                                                                  : std::string_view(first.form->outcome));
        }
    }

    // Else the documented questions disagree, and the answer is ambiguous.
    std::vector<std::string> keys;
    for (const std::string& label : labels)
        if (label.empty() || label.front() != '!') keys.push_back(label);
    json::Value out = outcome_base(outcome_code_text(OutcomeCode::Ambiguous), msg::documented_disagree);
    out.add("alternatives", alternatives_json(model, keys));
    out.add("reading", json::Value::string(std::string(reading_form)));
    return out;
}

// A documented question whose value after a symbol the one reader of a value's text refuses: the
// question is refused with that reader's reason, framed as every refused value is framed, and the
// values it did read.
json::Value refused_values_outcome(const Model& model, const DocumentedForm& form, DocumentedValues read,
                                   const std::vector<QuestionToken>& tokens) {
    CandidateReading reading;
    reading.key = form.key;
    reading.inputs = std::move(read.values);
    reading.doubts = std::move(read.doubts);
    reading.target = form.target;
    if (const Procedure* procedure = find_procedure(model, reading.key)) {
        AskedResult asked = asked_result(*procedure, tokens);
        reading.target = std::move(asked.target);
        if (asked.doubt) reading.doubts.push_back(std::move(*asked.doubt));
        for (const ProcedureInput& input : procedure->inputs)
            if (input.required &&
                std::find(read.refused.begin(), read.refused.end(), input.symbol) != read.refused.end())
                reading.needs.push_back(input.symbol);
    }
    return solved_outcome(model, reading, reading_form, json::Value::array());
}

// The documented questions of one capability the question matches, with a value the reader refuses
// after a symbol of theirs: the first such refusal. The form's own slots may read the value
// otherwise. A documented outcome for the question as written (a keyless form), or matches of
// several capabilities, are decided as documented.
std::optional<json::Value> refused_documented_value(const Model& model, const SearchIndex& index,
                                                    const std::vector<DocumentedMatch>& matches,
                                                    const std::vector<QuestionToken>& tokens,
                                                    std::span<const QuestionToken> span) {
    const std::string& key = matches.front().form->key;
    if (key.empty() || std::any_of(matches.begin(), matches.end(),
                                   [&](const DocumentedMatch& match) { return match.form->key != key; }))
        return std::nullopt;
    const std::vector<QuestionToken> asked(span.begin(), span.end());
    for (const DocumentedMatch& match : matches) {
        std::optional<DocumentedValues> read = match_documented_values(model, index, *match.form, asked);
        if (read && !read->refused.empty()) return refused_values_outcome(model, *match.form, std::move(*read), tokens);
    }
    return std::nullopt;
}

// A documented question asked with values of the user's own after its symbols, written otherwise
// than its slots read them: each value is read as a named value is, so the question is answered as
// solving those texts, or refused with the reason a value's text was refused for. Nothing when no
// form, or forms of more than one capability, fit: the question is then read word by word.
std::optional<json::Value> documented_values_outcome(const Model& model, const SearchIndex& index,
                                                     const std::vector<QuestionToken>& tokens,
                                                     std::span<const QuestionToken> span) {
    const std::vector<QuestionToken> asked(span.begin(), span.end());
    std::vector<std::pair<const DocumentedForm*, DocumentedValues>> found;
    for (const DocumentedForm& form : index.forms) {
        std::optional<DocumentedValues> read = match_documented_values(model, index, form, asked);
        if (!read) continue;
        if (!found.empty() && found.front().first->key != form.key) return std::nullopt;
        found.emplace_back(&form, std::move(*read));
        if (found.size() == max_documented_matches) break;
    }
    if (found.empty()) return std::nullopt;
    for (auto& [form, read] : found)
        if (!read.refused.empty()) return refused_values_outcome(model, *form, std::move(read), tokens);
    std::vector<DocumentedMatch> matches;
    for (auto& [form, read] : found) matches.push_back({form, std::move(read.values)});
    return decide_documented(model, matches, tokens, span);
}

}  // namespace

const Procedure* find_procedure(const Model& model, std::string_view key) {
    for (const Procedure& procedure : model.procedures)
        if (procedure.key == key) return &procedure;
    return nullptr;
}

std::vector<std::string> question_words(std::span<const QuestionToken> tokens) {
    std::vector<std::string> words;
    for (const QuestionToken& token : tokens) {
        if (token.kind != TokenKind::Word) continue;
        std::string_view lower = token.lower;
        size_t start = 0;
        while (start <= lower.size()) {
            size_t dash = lower.find('-', start);
            if (dash == std::string_view::npos) dash = lower.size();
            std::string piece = text::without_apostrophes(lower.substr(start, dash - start));
            if (!piece.empty()) words.push_back(std::move(piece));
            start = dash + 1;
        }
    }
    return words;
}

namespace {

// A question pasted from a file or a web page may begin with a byte-order mark or another
// invisible mark; it would stick to the first word and hide it. Blanks around them go too.
std::string_view without_leading_marks(std::string_view question) {
    size_t start = 0;
    while (start < question.size()) {
        const text::Decoded d = text::decode_at(question, start);
        if (!text::is_invisible_mark(d.code_point) && !text::is_white_space(d.code_point)) break;
        start += d.length;
    }
    return question.substr(start);
}
template <class = void>
std::string_view without_leading_marks(std::string&&) = delete;

}  // namespace

json::Value read_question(const Model& model, std::string_view written) {
    const std::string_view question = without_leading_marks(written);
    if (text::char_count(question) > max_question_chars)
        return outcome_base(outcome_code_text(OutcomeCode::InvalidInput),
                            fmt::format(msg::too_long, max_question_chars));
    std::vector<QuestionToken> tokens = tokenize_question(question);
    if (tokens.size() >= max_question_tokens)
        return outcome_base(outcome_code_text(OutcomeCode::InvalidInput), msg::too_many_tokens);
    if (tokens.empty()) return outcome_base(outcome_code_text(OutcomeCode::UnrecognizedFormat), msg::empty);
    // A bracket that does not pair leaves unknown where a list, a tree or a set of pairs ends, and
    // would make "[P" a name: the question is refused, as solving such a value is.
    // Inside one value's text, the bracket is quoted with that text, as the value's reader quotes it.
    // The brackets of numbered lines ("1) 40") are the value's reader's to refuse with them.
    if (std::optional<std::string> unpaired = unpaired_bracket_text(question);
        unpaired && unpaired_bracket_text(without_numbered_lines(tokens))) {
        const std::optional<std::string> in_value = unpaired_bracket_in_value(tokens);
        return outcome_base(outcome_code_text(OutcomeCode::InvalidInput),
                            fmt::format(msg::unpaired_bracket, in_value ? *in_value : *unpaired));
    }

    auto index = search_index(model);
    auto [start, end] = question_span(tokens);
    std::span<const QuestionToken> span(tokens.data() + start, end - start);
    // Words without meaning after the last value ("... gap = -1 thanks", "..., base = e, thanks")
    // close the sentence, so the question is its documented one still: after a number or a list,
    // which hold no word, they are read as nothing, and a value of words is read with them by its
    // reader, which says whose they are ("seq = MKTA, ty" is MKTA; "seq = MKTA ty" reads two ways).
    // Where the "," or ";" before them goes is the engine's one rule.
    std::span<const QuestionToken> form_span = span;
    std::span<const QuestionToken> tail;
    if (const size_t closing = closing_token_count(span); closing > 0 && closing < span.size()) {
        std::vector<lexicon::Written> words;
        for (const QuestionToken& token : span) words.push_back(token.as_written());
        const size_t at = sentence_tail_at(words, span.size() - closing);
        form_span = span.first(at);
        tail = span.subspan(at);
    }

    std::vector<DocumentedMatch> matches;
    std::optional<std::pair<const DocumentedForm*, DocumentedValues>> refused_slot;
    auto match_forms = [&](std::span<const QuestionToken> asked, std::span<const QuestionToken> closing) {
        for (const DocumentedForm& form : index->forms) {
            std::optional<DocumentedValues> values = match_documented_form(model, form, asked, closing);
            if (!values) continue;
            if (!values->refused.empty()) {
                if (!refused_slot) refused_slot.emplace(&form, std::move(*values));
                continue;
            }
            matches.push_back({&form, std::move(values->values)});
            if (matches.size() == max_documented_matches) break;
        }
    };
    match_forms(form_span, tail);
    // A form that writes those words itself is matched on the question whole.
    if (matches.empty() && !refused_slot && !tail.empty()) {
        form_span = span;
        match_forms(span, {});
    }
    // A value written in a form's slot that the reader refuses refuses the question with the
    // reader's reason, as the same text after the symbol would; only a documented outcome for the
    // question as written (a keyless form) decides otherwise.
    const bool keyless = std::any_of(matches.begin(), matches.end(),
                                     [](const DocumentedMatch& match) { return match.form->key.empty(); });
    if (refused_slot && !keyless)
        return refused_values_outcome(model, *refused_slot->first, std::move(refused_slot->second), tokens);
    if (!matches.empty()) {
        if (std::optional<json::Value> refused = refused_documented_value(model, *index, matches, tokens, form_span))
            return std::move(*refused);
        return decide_documented(model, matches, tokens, form_span);
    }
    if (std::optional<json::Value> out = documented_values_outcome(model, *index, tokens, span)) return std::move(*out);
    return read_candidates(model, *index, tokens, span);
}

}  // namespace tal::ask
