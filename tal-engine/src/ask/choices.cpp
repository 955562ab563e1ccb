// The closing stages of placement: the choice the question names for each choice input, the
// collection of the reading in the capability's input order, and the asked output.
#include <fmt/format.h>

#include <algorithm>

#include "placement_stages.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/ask/target.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
    return std::vector<std::string_view>(texts.begin(), texts.end());
}
std::vector<std::string_view> views_of(std::vector<std::string>&&) = delete;

// The choice as its words read once normalized ("gaps" for a choice "gap" and the other way round).
std::string normalized_choice(const std::string& choice) {
    std::string out;
    for (const std::string& w : phrase_words(choice)) out += normalize_word(w);
    return out;
}

WordSet question_word_set(const std::vector<QuestionToken>& tokens) {
    std::vector<std::string> words = normalized_question_words(tokens);
    return WordSet(words.begin(), words.end());
}

// A choice named by its input's meaning with a mark or estimate before it ("map function about
// kosambi", "map ≈ kosambi", "map ~kosambi"): the reader's refusal of the choice with its mark,
// quoting them; nothing where no mark stands right before the choice. Words without meaning before
// it ("with the classic form") are the question's.
std::optional<std::string> marked_choice(const Placement& p, const ProcedureInput& input, const std::string& choice) {
    const std::vector<std::string> spelt = phrase_words(choice);
    if (spelt.empty()) return std::nullopt;
    const std::string first = normalize_word(spelt.front());
    constexpr size_t most_marks = 3;
    for (size_t j = 1; j < p.tokens.size(); ++j) {
        if (p.tokens[j].kind != TokenKind::Word || normalize_word(p.tokens[j].lower) != first) continue;
        for (size_t s = j; s-- > (j > most_marks ? j - most_marks : 0);) {
            const QuestionToken& token = p.tokens[s];
            if (token.kind == TokenKind::Symbol && symbol_in(token.text, ",;=:()[]{}")) break;
            // A number and the "%" after it are another value's ("a fraction of 20 % using
            // kosambi"), never a mark before the choice.
            if (token.kind == TokenKind::Number) break;
            if (token.text == "%" && s > 0 && p.tokens[s - 1].kind == TokenKind::Number) break;
            const std::string written = written_text(std::span<const QuestionToken>(p.tokens).subspan(s, j + 1 - s));
            const std::optional<ValueMark> mark = leading_text_mark(written);
            if (!mark || mark->mark_at != 0) continue;
            bool said = false;
            for (const QuestionToken& word : tokenize_question(mark->mark))
                said = said || (word.kind == TokenKind::Word && !is_meaningless(word));
            if (!said && std::any_of(mark->mark.begin(), mark->mark.end(),
                                     [](char c) { return text::is_ascii_letter(static_cast<unsigned char>(c)); }))
                continue;
            const ValueRead read = read_value_text(p.model, input, written);
            if (const auto* refused = std::get_if<ValueRefusal>(&read))
                return fmt::format("{}: {}", joined_text(std::span<const QuestionToken>(p.tokens).subspan(s, j + 1 - s)),
                                   refused->reason);
        }
    }
    return std::nullopt;
}

}  // namespace

void place_choices(Placement& p) {
    std::vector<const ProcedureInput*> inputs = unplaced_inputs(p.procedure.inputs, InputGroup::Choice, p.placed);
    // A choice written for its symbol and refused ("strand is about coding") is no choice named in
    // the question: its words stay the refused value's.
    std::erase_if(inputs, [&](const ProcedureInput* input) { return p.written_without_value.contains(input->symbol); });
    if (inputs.empty()) return;
    const std::vector<std::string> words = question_words(p.tokens);
    const std::vector<std::string> normalized = normalized_question_words(p.tokens);
    const std::vector<std::string_view> word_views = views_of(words);
    const std::vector<std::string_view> normalized_views = views_of(normalized);
    for (const ProcedureInput* input : inputs) {
        // Whole words, as the planner matches a choice: "bias-corrected" and "bias corrected" both
        // name bias_corrected. As written first; only when no choice is written so does the plural
        // or singular count.
        std::vector<const std::string*> written;
        for (const std::string& choice : input->choices)
            if (text::find_choice_in_words({choice}, word_views)) written.push_back(&choice);
        if (written.empty())
            for (const std::string& choice : input->choices)
                if (text::find_choice_in_words({normalized_choice(choice)}, normalized_views))
                    written.push_back(&choice);
        if (written.size() == 1) {
            if (std::optional<std::string> refused = marked_choice(p, *input, *written.front())) {
                p.doubt(std::move(*refused));
                p.written_without_value.insert(input->symbol);
                continue;
            }
            p.placed.insert_or_assign(input->symbol, InputValue::text(*written.front()));
            mark_choice_words(p, *written.front());
        } else if (written.size() > 1) {
            p.doubt(fmt::format("several values of {} are written", input->symbol));
        }
    }
}

void collect_reading(Placement& p) {
    WordSet question;
    bool question_built = false;
    const float threshold = mention_threshold(p.index);
    for (const ProcedureInput& input : p.procedure.inputs) {
        if (auto value = p.placed.find(input.symbol); value != p.placed.end()) {
            p.reading.inputs.emplace_back(input.symbol, value->second);
            continue;
        }
        if (input.required) {
            p.reading.needs.push_back(input.symbol);
            continue;
        }
        if (input.type == "choice" || p.index.idf.empty()) continue;
        if (!question_built) {
            question = question_word_set(p.tokens);
            question_built = true;
        }
        for (const std::string& w : content_words(input.meaning)) {
            if (in_table(GENERIC_WORDS, w) || !question.contains(w)) continue;
            auto idf = p.index.idf.find(w);
            if (idf == p.index.idf.end() || !(idf->second >= threshold)) continue;
            p.doubt(
                fmt::format("the question mentions '{}' of the optional input {}, which is not read", w, input.symbol));
            break;
        }
    }
}

void check_asked_result(Placement& p) {
    AskedResult asked = asked_result(p.procedure, p.tokens);
    p.reading.target = std::move(asked.target);
    if (asked.doubt) {
        p.doubt(std::move(*asked.doubt));
        return;
    }
    if (!p.reading.target) {
        p.doubt("the question does not name a result this capability gives");
        return;
    }
    auto output = std::find_if(p.procedure.outputs.begin(), p.procedure.outputs.end(),
                               [&](const ProcedureOutput& o) { return o.symbol == *p.reading.target; });
    if (output == p.procedure.outputs.end()) return;
    std::vector<QuestionToken> meaning = tokenize_question(output->meaning);
    std::vector<std::string> head = read_noun_phrase(meaning, 0, meaning.size()).head;
    if (head.size() < 2) return;
    std::vector<std::string> pieces;
    for (size_t i = 0; i + 1 < head.size(); ++i)
        for (std::string& piece : hyphen_parts(head[i])) pieces.push_back(std::move(piece));
    std::vector<std::string> unsaid = filter_significant_words(std::move(pieces), question_word_set(p.tokens));
    if (!unsaid.empty())
        p.doubt(fmt::format("the result is the '{}' one, which the question does not say", unsaid.front()));
}

}  // namespace tal::ask
