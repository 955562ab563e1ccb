// Bracketed lists and runs of numbers, given to the list inputs by the words around them when
// those decide, otherwise in the order written.
#include <fmt/format.h>

#include <span>

#include "placement_stages.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"

namespace tal::ask {

namespace {

constexpr size_t max_run = 2000;

bool starts_with_paren(const QuestionToken& token) { return !token.text.empty() && token.text[0] == '('; }

// A run of numbers joined by commas, or by a last "and": "1, 2, 3 and 4". The numbers are
// consumed when the run holds three or more. A number beyond the range of a double ends the run
// before it, since it has no JSON number form.
void read_run(Placement& p, size_t t, std::vector<StatedList>& lists) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    auto usable = [&](size_t j) {
        return j < tokens.size() && tokens[j].kind == TokenKind::Number && !p.consumed[j] &&
               is_number_literal(tokens[j].text);
    };
    if (!usable(t)) return;
    std::vector<size_t> run{t};
    size_t cur = t;
    while (run.size() < max_run) {
        size_t j = cur + 1;
        bool stepped = false, after_and = false;
        if (j < tokens.size() && tokens[j].text == ",") {
            ++j;
            stepped = true;
        }
        if (j < tokens.size() && tokens[j].kind == TokenKind::Word && tokens[j].lower == "and") {
            ++j;
            stepped = after_and = true;
        }
        if (!stepped || !usable(j)) break;
        // After "and" the run ends with this number, and without it when a comma follows it.
        if (after_and && j + 1 < tokens.size() && tokens[j + 1].text == ",") break;
        run.push_back(j);
        cur = j;
        if (after_and) break;
    }
    if (run.size() < 3) return;
    // "1,200, 80, 3,500" holds commas of two kinds: its numbers are not known, so none is read.
    const std::span<const QuestionToken> written(tokens.begin() + std::ptrdiff_t(t), run.back() + 1 - t);
    if (std::optional<std::string> mixed = list_comma_text(joined_text(written))) {
        p.doubt(fmt::format("the list {}", *mixed));
        for (size_t j : run) p.consumed[j] = true;
        return;
    }
    // The numbers as written, parted as a list is, for the reader to read.
    std::string text = "[";
    for (size_t j : run) {
        text += (j == t ? "" : ", ") + tokens[j].written;
        p.consumed[j] = true;
    }
    text += "]";
    const std::optional<NumberListShape> shape = number_list_shape(text);
    if (!shape) {
        p.unread(joined_text(written));
        return;
    }
    lists.push_back({t, std::move(text), shape->depth});
}

// The list read for the input it is placed in, by the one reader of a value's text; its refusal is
// the question's doubt, quoting the list.
bool place_list(Placement& p, const StatedList& list, const ProcedureInput& input) {
    ValueRead read = read_value_text(p.model, input, list.text);
    if (const auto* refused = std::get_if<ValueRefusal>(&read)) {
        p.doubt(fmt::format("{}: {}", list.text, refused->reason));
        return false;
    }
    p.placed.insert_or_assign(input.symbol, value_handed_on(input, std::move(std::get<InputValue>(read))));
    mark_value_context(p, input, list.token, list.token);
    return true;
}

// Pairs the lists with the inputs by the words before and after each list; true when every list
// found its input.
bool place_by_words(std::vector<StatedList>& lists, const std::vector<const ProcedureInput*>& inputs, Placement& p) {
    ScoreMatrix scores;
    bool any_score = false;
    std::vector<WordSet> words;
    for (const ProcedureInput* input : inputs) words.push_back(input_words(*input));
    for (const StatedList& list : lists) {
        std::vector<ContextWord> context = value_context_words(p.tokens, list.token, 0);
        std::vector<float> row;
        for (const WordSet& w : words) {
            row.push_back(context_overlap_score(context, w, p.index.idf));
            any_score = any_score || row.back() > 0.0f;
        }
        scores.push_back(std::move(row));
    }
    MarginAssignment assignment = assign_by_margin(scores, lists.size(), 1.25f);
    if (assignment.pairs.size() == lists.size()) {
        for (auto [row, column] : assignment.pairs) place_list(p, lists[row], *inputs[column]);
        return true;
    }
    if (any_score) p.doubt("which list is which is not clear from the words before them");
    return false;
}

// A magnitude right after a list's closing bracket ("[5, 12, 6] thousand", "[5, 12] in
// thousands") multiplies every number of it: how many tokens it takes, or 0.
size_t magnitude_after(const std::vector<QuestionToken>& tokens, size_t t) {
    for (size_t k = t + 1; k < tokens.size() && k <= t + 2; ++k) {
        if (tokens[k].kind != TokenKind::Word) return 0;
        if (is_magnitude_word(tokens[k].lower)) return k - t;
        if (!is_stop_word(tokens[k].lower)) return 0;
    }
    return 0;
}

// The list is refused with its magnitude, quoted, and no stage reads either.
void refuse_magnitude(Placement& p, size_t t, size_t span) {
    const std::span<const QuestionToken> written(p.tokens.begin() + std::ptrdiff_t(t), span + 1);
    p.doubt(fmt::format("{}: '{}' after the list is not read; write each number whole, in figures",
                        joined_text(written), joined_text(written.subspan(1))));
    for (size_t k = t + 1; k <= t + span; ++k) p.consumed[k] = true;
}

}  // namespace

std::vector<StatedList> read_stated_lists(Placement& p) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    bool has_list_inputs = false;
    for (const ProcedureInput& input : p.procedure.inputs) has_list_inputs |= in_input_group(InputGroup::List, input);
    size_t pairs = 0;
    for (const QuestionToken& token : tokens) pairs += token.kind == TokenKind::List && starts_with_paren(token);

    std::vector<StatedList> lists;
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (p.consumed[t]) continue;
        if (tokens[t].kind == TokenKind::List) {
            if (starts_with_paren(tokens[t]) && pairs >= 2)
                p.doubt("points written as pairs are read only by a documented form");
            const std::optional<NumberListShape> list = number_list_shape(tokens[t].text);
            const size_t magnitude = magnitude_after(tokens, t);
            if (std::optional<std::string> mixed = list_comma_text(tokens[t].text))
                p.doubt(fmt::format("the list {}", *mixed));
            else if (!list) p.doubt("a list that is not a list of numbers");
            else if (magnitude > 0) refuse_magnitude(p, t, magnitude);
            else if (!list->finite)
                p.unread(tokens[t].text);  // a number beyond the range of a double has no value to place
            else lists.push_back({t, tokens[t].written, list->depth});
            p.consumed[t] = true;
        } else if (tokens[t].kind == TokenKind::Number && has_list_inputs) {
            read_run(p, t, lists);
        }
    }
    return lists;
}

namespace {

// A stated list as written: its List token, or the run of numbers it was read from, parted as a
// list is.
std::string list_text(const Placement& p, const StatedList& list) {
    if (p.tokens[list.token].kind == TokenKind::List) return p.tokens[list.token].text;
    return list.text;
}

}  // namespace

void place_lists(std::vector<StatedList> lists, Placement& p) {
    std::vector<const ProcedureInput*> inputs = unplaced_inputs(p.procedure.inputs, InputGroup::List, p.placed);
    // An input whose written value was refused keeps no value: a later list is none of its.
    std::erase_if(inputs, [&](const ProcedureInput* input) { return p.written_without_value.contains(input->symbol); });
    if (lists.size() >= 2 && inputs.size() >= 2 && place_by_words(lists, inputs, p)) return;
    size_t cursor = 0;
    for (StatedList& list : lists) {
        if (cursor >= inputs.size()) {
            p.unread(list_text(p, list));
            continue;
        }
        const size_t depth = list.depth;
        size_t at = cursor;
        while (at < inputs.size() && !takes_list_depth(inputs[at]->type, depth) && !inputs[at]->required) ++at;
        if (at < inputs.size() && takes_list_depth(inputs[at]->type, depth)) {
            place_list(p, list, *inputs[at]);
            cursor = at + 1;
        } else {
            p.unread(list_text(p, list));
            cursor = at;
        }
    }
}

}  // namespace tal::ask
