#include "intent/set_value_text.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "base/identity.hpp"
#include "data/description.hpp"
#include "intent/change.hpp"
#include "intent/names.hpp"
#include "intent/negation.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "intent/units.hpp"
#include "intent/planned_answer.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

#include "intent/set_naming.hpp"
#include "tal/lexicon.hpp"

namespace talvio::intent::setting {

namespace msg {
constexpr std::string_view pure_number = "{} is a pure number: it takes no unit ({})";
constexpr std::string_view one_of = "{} is one of: {}";
constexpr std::string_view refers_to_nothing =
    "\"{}\" refers to no value written before it in this sentence: write the value of {} itself";
constexpr std::string_view changes_no_text = "\"{}\" is no value of {}: write the value itself";
constexpr std::string_view reference_or_value =
    "\"{}\" may be read two ways, as {} for {} or as the value set before it in this sentence: write the value of {} "
    "itself";
constexpr std::string_view reference_or_value_alone =
    "\"{0}\" may be read two ways, as {1} for {2} or as a value set before it in this sentence, where none was set: "
    "to set {2} to {0} as written, type it in the box of {2}; to give {2} another input's value, set that input "
    "earlier in the sentence";
}  // namespace msg

namespace {

// Words that change a number: no text. "again" points at nothing: alone it is a value as typed (a
// protein "AGAIN"), and after a value it closes the sentence.
constexpr std::string_view change_words[] = {"twice", "half", "double"};

std::string choices_text(const ViewField& field) {
    if (field.type == "boolean") return "true, false";
    std::string text;
    for (const std::string& choice : field.choices) {
        if (!text.empty()) text += ", ";
        text += choice;
    }
    return text;
}

// The text of a number input's value as typed. A number written in words ("five", "one and a
// half", "minus two") is the planner's to write in figures, the words after it kept as typed; a dash
// or a figure is the reader's to read as written.
std::string number_input_text(const std::vector<Word>& value) {
    // "a half" is read at "half", the article before it being the number's.
    const size_t start = value.size() > 1 && value[0].lower == "a" && value[1].lower == "half" ? 1 : 0;
    const std::optional<SentenceValue> spelt = read_sentence_value(value, start);
    const bool in_words = spelt && spelt->typed.empty() && spelt->number_words > 0 &&
                          tal::text::is_alphabetic(tal::text::decode_at(value.front().text, 0).code_point);
    if (!in_words) return typed_text(value);
    std::string text = spelt->text;
    for (size_t i = start + spelt->number_words; i < value.size(); ++i)
        text += value[i].typed.empty() ? " " + value[i].text : value[i].typed;
    return std::string(tal::text::trim(text));
}

// "250" as a factor: 2.5, the percentage's figures moved two places, so the factor proposed is the
// number the user wrote; a number in words or with an exponent is the planner's own number divided.
std::string factor_of_percentage(const SentenceValue& written) {
    std::string digits = written.text;
    const bool negative = digits.starts_with('-');
    if (negative) digits.erase(0, 1);
    const bool plain = !digits.empty() && digits.find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(digits.begin(), digits.end(), '.') <= 1 && digits.front() != '.' &&
                       digits.back() != '.';
    if (!plain) return number_text(written.value / 100);
    size_t point = digits.find('.');
    if (point == std::string::npos) point = digits.size();
    std::string whole = digits.substr(0, point), fraction = point < digits.size() ? digits.substr(point + 1) : "";
    while (whole.size() < 3) whole.insert(0, "0");
    fraction = whole.substr(whole.size() - 2) + fraction;
    whole.erase(whole.size() - 2);
    while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// What "set Km to 250%" meant where Km is no fraction: 250% of its value. The sentence that plans
// that, when one does: the change by the user's own number, planned on the page as shown.
std::optional<std::string> share_proposal(const ViewField& field, const SentenceValue& written,
                                          const PlannerView& view) {
    if (written.unit != "%") return std::nullopt;
    // Only a quantity measured in a unit (Km, a concentration) takes "%" as nothing but a share of its
    // value, and a whole number only where the percentage is no whole number itself. On a plain number
    // ("set s to 10%") or a count ("set t to 200%") the user may have meant the value (0.1, 2) as well
    // as the share: no sentence plans what was meant for certain, so none is proposed.
    const double as_value = written.value / 100;
    if (field.type == "integer" ? as_value == std::round(as_value) : !measured_in_a_unit(field)) return std::nullopt;
    const std::string proposal = fmt::format("multiply {} by {}", field.symbol, factor_of_percentage(written));
    const ClauseOutcome planned = plan_relative_change(sentence_words(proposal), view);
    const auto* piece = std::get_if<PlanPiece>(&planned);
    if (piece == nullptr || piece->actions.size() != 1) return std::nullopt;
    const auto* set = std::get_if<act::Set>(&piece->actions.front());
    if (set == nullptr || set->input != field.symbol) return std::nullopt;
    // A share the capability would refuse plans no value: it is not proposed.
    PlannerView changed = view;
    apply_to_view(changed, piece->actions.front());
    if (refusal_beyond_shown(view.open_capability, view.fields, changed.fields)) return std::nullopt;
    // A whole number that the share leaves with a fraction is no value the change can plan.
    const auto current = shown_number(field, view);
    if (const auto* number = std::get_if<double>(&current); field.type == "integer" && number) {
        const double meant = *number * written.value / 100;
        if (meant != std::round(meant)) return std::nullopt;
    }
    return proposal;
}

// A refusal of the reader, as the set step gives it: the input's name in front, and, where the kind
// of refusal tells what was meant, the sentence that plans it.
std::string reader_refusal(const ViewField& field, const tal::ValueRefusal& refused, const PlannerView& view,
                           const std::optional<SentenceValue>& written) {
    std::string message = fmt::format("{}: {}", field.symbol, refused.reason);
    if (refused.kind == tal::RefusalKind::PercentOnNoFraction && written)
        if (auto proposal = share_proposal(field, *written, view)) message += fmt::format(" (say \"{}\")", *proposal);
    return message;
}

// A number's text read whole by the one reader for the input: the text to set, or the reader's
// reason. `written` is the number as the sentence gives it, set as written ("-2" for "minus 2" or
// "\u20132") where what follows it changes nothing of the reader's value ("50 mM" for Na is 50); a
// number that came with "%" or a unit is set as the number it stands for in the input's own terms.
std::variant<SetValue, std::string> number_set_text(const SetInput& target, const std::string& text,
                                                    const std::optional<SentenceValue>& written,
                                                    const std::string& otherwise) {
    const tal::ValueRead read = tal::read_value_text(builtin_model(), target.input, text, tal::Door::Planner);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return reader_refusal(target.field, *refused, target.view, written);
    const tal::InputValue& value = std::get<tal::InputValue>(read);
    if (const auto* whole = std::get_if<int64_t>(&value.value)) return SetValue{std::to_string(*whole), {}};
    if (const auto* number = std::get_if<double>(&value.value)) {
        if (written) {
            const tal::ValueRead alone = tal::read_value_text(builtin_model(), target.input, written->text,
                                                              tal::Door::Planner);
            if (const auto* plain = std::get_if<tal::InputValue>(&alone))
                if (const auto* same = std::get_if<double>(&plain->value); same && *same == *number)
                    return SetValue{written->text, {}};
        }
        return SetValue{tal::format_float_repr(*number), {}};
    }
    if (const auto* typed = std::get_if<std::string>(&value.value)) return SetValue{*typed, {}};
    return SetValue{otherwise, {}};
}

// A number input's value written in the words of a set clause, read whole by the reader.
std::variant<SetValue, std::string> read_number_text(const SetInput& target, const std::vector<Word>& words) {
    const std::string text = number_input_text(words);
    return number_set_text(target, text, read_sentence_value(words, 0), text);
}

// The words of a value as a sentence gives them, read by the one reader of a value's text: words
// without meaning after it are the sentence's, unless the value holds them (a name written for
// another input), and a word it might hold read another way is refused naming both readings.
tal::ValueRead read_in_sentence(const SetInput& target, const std::string& text) {
    return tal::read_value(builtin_model(), target.input, text,
                           tal::ValueSetting{tal::Door::Planner, true, texts_beside(target.field, target.view)})
        .read;
}

// A text value's words as the reader reads them in the sentence: the value, or the reader's reason.
std::variant<SetValue, std::string> read_text_words(const SetInput& target, const std::string& text) {
    const tal::ValueRead read = read_in_sentence(target, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return fmt::format("{}: {}", target.field.symbol, refused->reason);
    if (const auto* value = std::get_if<std::string>(&std::get<tal::InputValue>(read).value))
        return SetValue{*value, {}};
    return SetValue{text, {}};
}

// The choice the reader names for the text, as the pack lists it, or the reader's reason.
std::variant<SetValue, std::string> read_choice_text(const SetInput& target, const std::string& text) {
    const tal::ProcedureInput& input = target.input;
    const tal::ValueRead read = read_in_sentence(target, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return fmt::format("{}: {}", target.field.symbol, refused->reason);
    const tal::Coerced typed = tal::coerce_input(input, std::get<tal::InputValue>(read));
    if (const auto* failure = std::get_if<tal::CoerceFailure>(&typed)) return failure->message;
    const auto* value = std::get_if<tal::TypedInput>(&typed);
    if (value && value->kind() == tal::TypedInput::Kind::Bool)
        return SetValue{std::get<bool>(value->value) ? "true" : "false", {}};
    if (value && value->kind() == tal::TypedInput::Kind::Text) return SetValue{std::get<std::string>(value->value), {}};
    return fmt::format("{}: {} is not a value it takes", target.field.symbol, tal::quote_for_message(text));
}

// The words written after a number, as the sentence wrote them: the reader of a value's text reads
// them ("percent", a unit) or refuses them.
std::string written_after(const std::vector<Word>& rest) {
    std::string text;
    for (const Word& word : rest) text += (word.after_blank ? " " : "") + word.text;
    return text;
}

// A number in figures and the words after it exactly as typed, for the reader to read whole; none
// for a number in words.
std::optional<std::string> typed_value(const SentenceValue& value, const std::vector<Word>& rest) {
    if (value.typed.empty()) return std::nullopt;
    std::string text = value.typed;
    for (const Word& word : rest) {
        if (word.typed.empty()) return std::nullopt;
        text += word.typed;
    }
    return std::string(tal::text::trim(text));
}

// The value to set: the number as the sentence gives it and the words written after it, read whole
// by the one reader of a value's text, as a question, a solve and the form read them.
std::variant<SetValue, std::string> read_set_value(const ViewField& field, const SentenceValue& value,
                                                   const std::vector<Word>& rest, const PlannerView& view) {
    const tal::ProcedureInput* input = declared_input(field, view);
    // An input no capability of this model declares has no reader to read more than the number.
    if (input == nullptr) {
        if (!rest.empty()) return std::string();
        return SetValue{value.text, {}};
    }
    const std::string after = written_after(rest);
    const std::string text = typed_value(value, rest).value_or(value.text + after);
    return number_set_text(SetInput{field, *input, view}, text, value, value.text + after);
}

// The input without its bounds and counts (at least, at most, how many entries): those are the
// capability's checks of a value it has read.
tal::ProcedureInput unbounded(const tal::ProcedureInput& input) {
    tal::ProcedureInput reading = input;
    reading.min.reset();
    reading.max.reset();
    reading.min_length.reset();
    reading.max_length.reset();
    return reading;
}

// A number that is itself one of a choice input's choices, as written ("2" for a base of e, 2 or
// 10): the choice. A spelt number ("ten"), a number with a unit or one not listed is none.
std::optional<std::string> listed_number(const ViewField& field, const Word& first, const SentenceValue& value,
                                         const std::vector<Word>& rest) {
    if (field.type != "choice" || !rest.empty() || value.number_words != 1) return std::nullopt;
    for (const std::string& choice : field.choices)
        if (choice == first.text) return choice;
    return std::nullopt;
}

}  // namespace

bool takes_choice(const ViewField& field) { return field.type == "choice" || field.type == "boolean"; }

bool reads_words_after(const ViewField& field) {
    return field.type == "text" || field.type == "choice" || field.type == "edges";
}

std::vector<std::string> texts_beside(const ViewField& field, const PlannerView& view) {
    std::vector<std::string> beside;
    for (const ViewField& other : view.fields)
        if (other.symbol != field.symbol && !is_number_field(other) && !other.value.empty())
            beside.push_back(other.value);
    return beside;
}

bool is_number_field(const ViewField& field) {
    return field.type.empty() || field.type == "number" || field.type == "integer";
}

ClauseOutcome one_of_message(const ViewField& field) {
    return fmt::format(msg::one_of, field.symbol, choices_text(field));
}

ClauseOutcome set_piece(const ViewField& field, std::string text, std::optional<std::string> unit, WordsRead read) {
    return read_piece({set_action(field, std::move(text), std::move(unit))}, std::move(read));
}

// The open capability's input of the symbol, as its pack declares it; none on a page of no capability
// of this program's model.
const tal::ProcedureInput* declared_input(const ViewField& field, const PlannerView& view) {
    if (!view.open_capability) return nullptr;
    std::string_view open = *view.open_capability;
    const size_t slash = open.find('/');
    if (slash == std::string_view::npos || open.substr(0, slash) != model_id) return nullptr;
    const std::string_view key = open.substr(slash + 1);
    for (const tal::Procedure& procedure : builtin_model().procedures) {
        if (procedure.key != key) continue;
        for (const tal::ProcedureInput& input : procedure.inputs)
            if (input.symbol == field.symbol) return &input;
    }
    return nullptr;
}

ClauseOutcome set_value(const SentenceValue& value, const std::vector<Word>& rest, const ViewField& field,
                        const PlannerView& view, WordsRead read) {
    // Words after a number in figures are the value's as typed, for the reader to read or refuse
    // whole, for an input the reader knows.
    // "5 less" writes a change and "1 1/2" a mixed number, neither a value: no form reads them.
    const bool change_or_mixed = std::any_of(rest.begin(), rest.end(), [](const Word& word) {
        return is_in(word.lower, change_comparatives) ||
               (looks_like_number(word.lower.substr(0, word.lower.find('/'))) &&
                word.lower.find('/') != std::string::npos);
    });
    // Whatever else follows the number is the value's, as typed: the reader reads it or says why not.
    if (change_or_mixed || (declared_input(field, view) == nullptr && !rest.empty())) return NotRead{};
    auto result = read_set_value(field, value, rest, view);
    if (auto* message = std::get_if<std::string>(&result)) {
        if (message->empty()) return NotRead{};
        return std::move(*message);
    }
    auto& set = std::get<SetValue>(result);
    if (auto refused = refused_value(field, set.text, view)) return std::move(*refused);
    return set_piece(field, std::move(set.text), std::move(set.unit), std::move(read));
}

// A value read from the sentence, whose first word is `first`, for the input named: a choice input
// takes only a listed choice, however the sentence words it ("set base to 3", "use 3 for base").
ClauseOutcome set_read_value(const ViewField& field, const std::vector<Word>& written, const SentenceValue& value,
                             const std::vector<Word>& rest, const PlannerView& view, WordsRead read) {
    if (!takes_choice(field)) return set_value(value, rest, field, view, std::move(read));
    // A choice is what the reader names for the words as typed ("use 2 for base"), or its reason.
    if (const tal::ProcedureInput* input = declared_input(field, view); input && input->type == field.type) {
        std::vector<Word> typed = written;
        typed.insert(typed.end(), rest.begin(), rest.end());
        auto chosen = read_choice_text(SetInput{field, *input, view}, typed_text(typed));
        if (auto* message = std::get_if<std::string>(&chosen)) return std::move(*message);
        return set_piece(field, std::move(std::get<SetValue>(chosen).text), std::nullopt, std::move(read));
    }
    const Word& first = written.front();
    if (auto listed = listed_number(field, first, value, rest))
        return set_piece(field, std::move(*listed), std::nullopt, std::move(read));
    return one_of_message(field);
}

bool is_reference(const Word& word) { return is_demonstrative(word) || listed(tal::lexicon::value_references, word); }

bool only_a_reference(const std::vector<Word>& value) {
    const Word* said = nullptr;
    for (const Word& word : value) {
        if (is_meaningless(word)) continue;
        if (said != nullptr) return false;
        said = &word;
    }
    return said != nullptr && is_reference(*said);
}

// A text value that is only a word of reference or of change ("that", "the same", "twice") is no
// text to set: a reference takes the value set before it in the sentence ("set seq1 to ACGT and
// seq2 to that"), and without one, or as a change of a text, it is refused. None when the words are
// a value of their own.
std::optional<std::variant<SetValue, std::string>> reference_value(const std::vector<Word>& value,
                                                                   const ViewField& field, const PlannerView& view) {
    std::vector<Word> said;
    for (const Word& word : value)
        if (!is_meaningless(word)) said.push_back(word);
    if (said.size() != 1) return std::nullopt;
    const Word& word = said.front();
    // The pronouns and references of the lexicon ("it", "that", "this", "same"), alone or after an
    // article ("the same"), judged as the question's reader judges them.
    if (const std::optional<tal::ValueReference> reference =
            tal::value_reference(declared_input(field, view), word.text, texts_beside(field, view))) {
        const ViewField* earlier = view.last_set_symbol ? field_with_symbol(view.fields, *view.last_set_symbol)
                                                        : nullptr;
        // A word the input can hold itself (any letters, a protein THIS, a leaf named it) is read two
        // ways: the value set before, or the word as typed; with no value before, the refusal still
        // names both, and how to write each.
        const std::optional<std::string>& held = reference->held;
        if (earlier == nullptr && held)
            return fmt::format(msg::reference_or_value_alone, written_text(value), *held, field.symbol);
        if (earlier == nullptr) return fmt::format(msg::refers_to_nothing, word.text, field.symbol);
        if (held) return fmt::format(msg::reference_or_value, written_text(value), *held, field.symbol, field.symbol);
        return SetValue{earlier->value, {}};
    }
    // "double" may be a choice as listed ("single" or "double" strands): the reader names it. A
    // change word that is a number as English writes it ("a half") is that number.
    bool number = false;
    for (size_t i = 0; i < value.size() && !number; ++i)
        if (const auto read = read_sentence_value(value, i); read && i + read->words == value.size()) number = true;
    if (is_in(word.lower, change_words) && !takes_choice(field) && !number)
        return fmt::format(msg::changes_no_text, word.text, field.symbol);
    return std::nullopt;
}

// The value's words of a set clause, once its input is named, read whole by the one reader of a
// value's text for the input: a reference to a value set before ("the same", "that"), a choice as
// listed, a number in the input's terms, or a text for the capability's own check.
ClauseOutcome set_typed_value(const SetInput& target, std::vector<Word> value, bool ends_sentence, WordsRead read) {
    const ViewField& field = target.field;
    const PlannerView& view = target.view;
    // Politeness alone is no value, wherever the form puts it ("use thanks for seq2").
    if (only_politeness(value)) return NotRead{};
    // A point that ends the sentence is the sentence's, not the value's ("set N to 50.").
    if (Word& last = value.back(); ends_sentence && last.typed.ends_with('.') && !last.text.ends_with('.'))
        last.typed.pop_back();
    // "set Vmax to the same", "set seq2 to that": the value set before it in the sentence.
    if (auto reference = reference_value(value, field, view)) {
        if (auto* message = std::get_if<std::string>(&*reference)) return std::move(*message);
        SetValue& earlier = std::get<SetValue>(*reference);
        if (auto refused = refused_value(field, earlier.text, view)) return std::move(*refused);
        return set_piece(field, std::move(earlier.text), std::move(earlier.unit), std::move(read));
    }
    std::variant<SetValue, std::string> result;
    // Only a number input is handed "1000" for "1,000": for any other, a comma before three digits
    // may part two numbers as well, and the reader judges the text as typed.
    if (takes_choice(field)) {
        result = read_choice_text(target, typed_text_with_commas(value));
    } else if (is_number_field(field)) {
        result = read_number_text(target, value);
    } else {
        result = read_text_words(target, typed_text_with_commas(value));
    }
    if (auto* message = std::get_if<std::string>(&result)) return std::move(*message);
    SetValue& set = std::get<SetValue>(result);
    if (auto refused = refused_value(field, set.text, view)) return std::move(*refused);
    return set_piece(field, std::move(set.text), std::move(set.unit), std::move(read));
}

}  // namespace talvio::intent::setting

namespace talvio::intent {

using namespace setting;

std::variant<SetValue, std::string> read_set_text(const ViewField& field, const SentenceValue& value,
                                                  const std::vector<Word>& after, const PlannerView& view) {
    auto read = read_set_value(field, value, after, view);
    if (auto* message = std::get_if<std::string>(&read); message && message->empty())
        return fmt::format(msg::pure_number, field.symbol, written_text(after));
    return read;
}

ClauseOutcome plan_set_value(const ViewField& field, const SentenceValue& value, const std::vector<Word>& rest,
                             const PlannerView& view, std::vector<bool> read) {
    return set_value(value, rest, field, view, std::move(read));
}

std::optional<std::string> refused_value(const ViewField& field, const std::string& text, const PlannerView& view) {
    const tal::ProcedureInput* input = declared_input(field, view);
    if (input == nullptr) return std::nullopt;
    // The text is read as the form, a question and a solve read it, beside the page's other inputs:
    // a leaf of the tree ("Ty") is a word of taxa.
    const tal::ValueRead read = tal::read_value(builtin_model(), *input, text,
                                                tal::ValueSetting{tal::Door::Planner, false, texts_beside(field, view)})
                                    .read;
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return fmt::format("{}: {}", input->symbol, refused->reason);
    const tal::InputValue& value = std::get<tal::InputValue>(read);
    if (input->type == "number" || input->type.empty()) {
        if (auto refused = tal::finite_number_refusal(input->symbol, value)) return refused;
    } else {
        // The value's reading as its type (a whole number, a listed choice, a list of numbers); its
        // bounds and counts are the capability's to judge.
        tal::Coerced coerced = tal::coerce_input(unbounded(*input), value);
        if (auto* failure = std::get_if<tal::CoerceFailure>(&coerced)) return failure->message;
        if (std::holds_alternative<tal::CoerceMismatch>(coerced))
            return fmt::format("{}: {} is not a value it takes", input->symbol, tal::quote_for_message(text));
    }
    // Whether the capability takes the value (within its bounds, a sequence of its letters, taxa on
    // the tree, beside the other inputs) is its own check's to say when the page computes, where its
    // message shows.
    return std::nullopt;
}

std::variant<double, std::string> number_in_text(const ViewField& field, const std::string& text,
                                                 const PlannerView& view) {
    if (!field.type.empty() && field.type != "number" && field.type != "integer") return std::string();
    // A field of no capability of this model is read as a plain number of its type: the reader still
    // judges its text, so no second rule of numbers stands beside it.
    tal::ProcedureInput stand_in;
    const tal::ProcedureInput* input = declared_input(field, view);
    if (input == nullptr) {
        stand_in.symbol = field.symbol;
        stand_in.type = field.type.empty() ? "number" : field.type;
        input = &stand_in;
    }
    const tal::ValueRead read = tal::read_value_text(builtin_model(), *input, text, tal::Door::Planner);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read)) {
        // Text that holds no number at all is the caller's to name; any other refusal says what in
        // the number the reader would not take.
        if (refused->kind == tal::RefusalKind::NotANumber) return std::string();
        return refused->reason;
    }
    // The reader hands a plain number on as a number; anything else it kept as text (a unit written
    // with it) is no number the planner can change. A whole number is taken as a number too, so that a
    // value outside the input's bounds can still be changed and then judged by the input's own check.
    tal::ProcedureInput as_number = *input;
    as_number.type = "number";
    const tal::InputValue value = tal::value_handed_on(as_number, std::get<tal::InputValue>(read));
    if (const auto* whole = std::get_if<int64_t>(&value.value)) return static_cast<double>(*whole);
    if (const auto* number = std::get_if<double>(&value.value); number && std::isfinite(*number)) return *number;
    return std::string();
}

std::variant<double, std::string> shown_number(const ViewField& field, const PlannerView& view) {
    return number_in_text(field, field.value, view);
}

}  // namespace talvio::intent
