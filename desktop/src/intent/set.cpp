#include "intent/set.hpp"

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

namespace talvio::intent {

namespace msg {
constexpr std::string_view pure_number = "{} is a pure number: it takes no unit ({})";
constexpr std::string_view one_of = "{} is one of: {}";
constexpr std::string_view no_such_input = "the open capability has no input \"{}\": its inputs are {}";
constexpr std::string_view nothing_open = "no capability is open, so there is no input \"{}\" (open one first)";
constexpr std::string_view which_input = "which input? The inputs are {}";
constexpr std::string_view two_inputs = "\"{}\" names two inputs, {} and {}: say which one to set";
constexpr std::string_view refers_to_nothing =
    "\"{}\" refers to no value written before it in this sentence: write the value of {} itself";
constexpr std::string_view changes_no_text = "\"{}\" is no value of {}: write the value itself";
}  // namespace msg

namespace {

// The set clause once "make X T" has been given its connector.
ClauseOutcome plan_set_with_connectors(const std::vector<Word>& words, const PlannerView& view);

constexpr std::string_view non_setting_first[] = {"a",    "an",    "how",     "why",       "what",
                                                  "find", "which", "compute", "calculate", "determine"};
constexpr std::string_view leading_words[] = {"a",     "an",     "the",    "set",    "put",   "use",
                                              "let",   "try",    "make",   "type",   "give",  "fill",
                                              "enter", "change", "assign", "update", "switch"};
constexpr std::string_view setting_verbs[] = {"set",  "put",  "use",   "let",    "try",    "make",   "type",
                                              "give", "fill", "enter", "change", "assign", "update", "switch"};
// The carriers a set sentence reads between a name and its value, one word each: the engine's one
// table of them, so that what the planner passes over is what every door passes over.
const std::vector<std::string_view>& carrier_words() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> found;
        for (const tal::Carrier& carrier : tal::value_carriers)
            if ((carrier.doors & tal::planner_door) != 0 && carrier.text.find(' ') == std::string_view::npos)
                found.push_back(carrier.text);
        return found;
    }();
    return words;
}

// What stands between a name and its value. A mark of any kind that is no carrier ("-> 3", ":= 3",
// "\u2252 2") is refused as the one table says; words are judged as a value's leading words are,
// for a spelt sign ("minus 1") is the planner's number and a word of estimate ("about 3") is refused.
tal::ValueMark planner_value_mark(std::string_view after_name) {
    tal::ValueMark mark = tal::read_value_mark(after_name, tal::Door::Planner);
    if (mark.kind != tal::ValueMark::Kind::Refused) return mark;
    bool words = false;
    for (char32_t c : tal::text::code_points(mark.mark)) words = words || tal::text::is_alphabetic(c);
    if (!words) return mark;
    // Words are refused only where the reader refuses them at the start of a value ("about 3", "at
    // most 3"); any others begin the value ("minus 1") or belong to the name.
    const std::optional<tal::ValueMark> leading = tal::leading_refused_mark(after_name.substr(mark.mark_at));
    if (!leading) return tal::ValueMark{tal::ValueMark::Kind::None, mark.mark_at, {}, 0};
    return tal::ValueMark{tal::ValueMark::Kind::Refused, mark.mark_at + leading->value_at, leading->mark,
                          mark.mark_at + leading->mark_at};
}

bool is_carrier(const Word& word) { return is_value_carrier(word); }
constexpr std::string_view pronouns[] = {"it", "that", "this"};
// Words that point at a value said before, and words that change a number: neither is a text.
constexpr std::string_view reference_words[] = {"it", "that", "this", "same", "again"};
constexpr std::string_view change_words[] = {"twice", "half", "double"};
// Words that write a change of a number ("5 less", "make Km bigger"), never its value.
constexpr std::string_view change_comparatives[] = {"less",  "more",   "fewer",   "higher",
                                                    "lower", "larger", "smaller", "bigger"};
constexpr std::string_view true_words[] = {"on", "true", "yes"};
constexpr std::string_view false_words[] = {"false", "off", "no"};

constexpr std::string_view connector_phrases[] = {"equal to",    "should be",    "to be",
                                                  "is equal to", "should equal", "must be"};

// A word a name passes over: one without meaning, or "its" and "value" around the name ("its value").
bool passed_in_name(const Word& word) { return is_meaningless(word) || is_in(word.lower, {"its", "value"}); }

// A word that may follow a value and asks for nothing: one without meaning ("now", "kindly"), a mark
// that ends the request, or "instead". An article is no such word: it would begin another value.
bool closes_value(const Word& word) {
    return (is_known_filler(word) && !is_in(word.lower, {"the", "a", "an"})) || word.lower == "instead";
}

// "of" after "value" or "input" is the name's own ("the value of Km").
bool name_of(const std::vector<Word>& words, size_t at) {
    return words[at].lower == "of" && at > 0 && is_in(words[at - 1].lower, {"value", "input"});
}

// Where the input's name ends: at the first connector in [from, to), or at `to`.
// An "of" before another connector is the name's own ("set the number of AA individuals to 300").
size_t first_connector(const std::vector<Word>& words, size_t from, size_t to) {
    size_t first_of = to;
    for (size_t at = from; at < to; ++at) {
        if (!is_carrier(words[at]) || name_of(words, at)) continue;
        if (words[at].lower != "of") return at;
        first_of = std::min(first_of, at);
    }
    return first_of;
}

// The words of the name in [from, to), without its articles and the "value of" around it.
std::vector<Word> name_words(const std::vector<Word>& words, size_t from, size_t to) {
    std::vector<Word> name;
    for (size_t i = from; i < to; ++i)
        if (!passed_in_name(words[i]) && !name_of(words, i)) name.push_back(words[i]);
    // "A" alone is no article but the name: the species-area input A.
    if (name.empty() && to == from + 1 && is_in(words[from].lower, {"a", "an"})) name.push_back(words[from]);
    return name;
}

std::vector<Word> slice(const std::vector<Word>& words, size_t from, size_t to) {
    from = std::min(from, words.size());
    to = std::clamp(to, from, words.size());
    return {words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(to)};
}

bool takes_choice(const ViewField& field) { return field.type == "choice" || field.type == "boolean"; }

bool is_number_field(const ViewField& field) {
    return field.type.empty() || field.type == "number" || field.type == "integer";
}

std::string choices_text(const ViewField& field) {
    if (field.type == "boolean") return "true, false";
    std::string text;
    for (const std::string& choice : field.choices) {
        if (!text.empty()) text += ", ";
        text += choice;
    }
    return text;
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
    for (const tal::Procedure& procedure : model_registrations().front().entry().procedures) {
        if (procedure.key != key) continue;
        for (const tal::ProcedureInput& input : procedure.inputs)
            if (input.symbol == field.symbol) return &input;
    }
    return nullptr;
}

// Whether the message names the symbol as a word of its own ("r must be a positive number" names r;
// "rate" does not).
bool names_word(std::string_view message, std::string_view symbol) {
    auto part_of_name = [](char c) {
        return tal::text::is_ascii_letter(static_cast<unsigned char>(c)) ||
               tal::text::is_digit(static_cast<unsigned char>(c)) || c == '_';
    };
    for (size_t at = message.find(symbol); at != std::string_view::npos; at = message.find(symbol, at + 1)) {
        const size_t end = at + symbol.size();
        if ((at == 0 || !part_of_name(message[at - 1])) && (end == message.size() || !part_of_name(message[end])))
            return true;
    }
    return false;
}

// A refusal of the capability is the value's when it names the input or quotes the value: "cannot read
// '∞': write name:SEQUENCE" refuses the states written.
bool refusal_of_value(std::string_view refusal, const ViewField& field, const std::string& text) {
    return names_word(refusal, field.symbol) || refusal.find("'" + text + "'") != std::string_view::npos ||
           refusal.find(tal::quote_for_message(text)) != std::string_view::npos;
}

const tal::Model& the_model() { return model_registrations().front().entry(); }

// A word with a letter or a digit in it: no mark alone.
bool is_letter_or_digit_word(const Word& word) {
    for (size_t at = 0; at < word.text.size();) {
        const auto decoded = tal::text::decode_at(word.text, at);
        if (tal::text::is_alphabetic(decoded.code_point) || tal::text::is_digit(decoded.code_point)) return true;
        at += decoded.length;
    }
    return false;
}

// The text of a number input's value as typed. A number written in words ("five", "one and a
// half", "minus two") is the planner's to write in figures, the words after it kept as typed; a dash
// or a figure is the reader's to read as written.
std::string number_input_text(const std::vector<Word>& value) {
    const std::optional<SentenceValue> spelt = read_sentence_value(value, 0);
    const bool in_words = spelt && spelt->typed.empty() && spelt->number_words > 0 &&
                          tal::text::is_alphabetic(tal::text::decode_at(value.front().text, 0).code_point);
    if (!in_words) return typed_text(value);
    std::string text = spelt->text;
    for (size_t i = spelt->number_words; i < value.size(); ++i)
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

// A number input's value read whole by the reader: the text to set, or the reader's reason.
std::variant<SetValue, std::string> read_number_text(const ViewField& field, const tal::ProcedureInput& input,
                                                     const std::vector<Word>& words, const PlannerView& view) {
    const std::string text = number_input_text(words);
    const tal::ValueRead read = tal::read_value_text(the_model(), input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return reader_refusal(field, *refused, view, read_sentence_value(words, 0));
    const tal::InputValue& value = std::get<tal::InputValue>(read);
    // A number is set as the sentence writes it ("-2" for "minus 2" or "\u20132"), in the input's unit
    // when nothing is written after it; one that came with "%" or a unit as the number it stands for in
    // the input's own terms.
    const auto* number = std::get_if<double>(&value.value);
    if (number == nullptr) {
        if (const auto* whole = std::get_if<int64_t>(&value.value)) return SetValue{std::to_string(*whole), {}};
        if (const auto* written = std::get_if<std::string>(&value.value)) return SetValue{*written, {}};
        return SetValue{text, {}};
    }
    const std::optional<SentenceValue> written = read_sentence_value(words, 0);
    if (written && written->value == *number) return SetValue{written->text, {}};
    return SetValue{tal::format_float_repr(*number), {}};
}

// The choice the reader names for the text, as the pack lists it, or the reader's reason.
std::variant<SetValue, std::string> read_choice_text(const ViewField& field, const tal::ProcedureInput& input,
                                                     const std::string& text) {
    const tal::ValueRead read = tal::read_value_text(the_model(), input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return fmt::format("{}: {}", field.symbol, refused->reason);
    const tal::Coerced typed = tal::coerce_input(input, std::get<tal::InputValue>(read));
    if (const auto* failure = std::get_if<tal::CoerceFailure>(&typed)) return failure->message;
    const auto* value = std::get_if<tal::TypedInput>(&typed);
    if (value && value->kind() == tal::TypedInput::Kind::Bool)
        return SetValue{std::get<bool>(value->value) ? "true" : "false", {}};
    if (value && value->kind() == tal::TypedInput::Kind::Text) return SetValue{std::get<std::string>(value->value), {}};
    return fmt::format("{}: {} is not a value it takes", field.symbol, tal::quote_for_message(text));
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
    const tal::ValueRead read = tal::read_value_text(the_model(), *input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return reader_refusal(field, *refused, view, value);
    const tal::InputValue& read_value = std::get<tal::InputValue>(read);
    if (rest.empty()) return SetValue{value.text, {}};
    // A number with "%" or the input's own unit, as the number the reader gives in the input's terms.
    if (const auto* number = std::get_if<double>(&read_value.value)) {
        // The input's own unit leaves the number as written ("50 mM" for Na is 50).
        const tal::ValueRead alone = tal::read_value_text(the_model(), *input, value.text);
        if (const auto* plain = std::get_if<tal::InputValue>(&alone))
            if (const auto* same = std::get_if<double>(&plain->value); same && *same == *number)
                return SetValue{value.text, {}};
        return SetValue{tal::format_float_repr(*number), {}};
    }
    if (const auto* text = std::get_if<std::string>(&read_value.value)) return SetValue{*text, {}};
    return SetValue{value.text + after, {}};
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

// A number that is itself one of a choice input's choices, as written ("2" for a base of e, 2 or
// 10): the choice. A spelt number ("ten"), a number with a unit or one not listed is none.
std::optional<std::string> listed_number(const ViewField& field, const Word& first, const SentenceValue& value,
                                         const std::vector<Word>& rest) {
    if (field.type != "choice" || !rest.empty() || value.number_words != 1) return std::nullopt;
    for (const std::string& choice : field.choices)
        if (choice == first.text) return choice;
    return std::nullopt;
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
        auto chosen = read_choice_text(field, *input, typed_text(typed));
        if (auto* message = std::get_if<std::string>(&chosen)) return std::move(*message);
        return set_piece(field, std::move(std::get<SetValue>(chosen).text), std::nullopt, std::move(read));
    }
    const Word& first = written.front();
    if (auto listed = listed_number(field, first, value, rest))
        return set_piece(field, std::move(*listed), std::nullopt, std::move(read));
    return one_of_message(field);
}

const ViewField* field_with_symbol(const std::vector<ViewField>& fields, const std::string& symbol) {
    for (const ViewField& field : fields)
        if (field.symbol == symbol) return &field;
    return nullptr;
}

// "use 5 V for VCC": a value that ends right at the first "for" and the input named after it.
std::optional<ClauseOutcome> read_for_form(const std::vector<Word>& words, const PlannerView& view, size_t skipped,
                                           bool verb) {
    const std::vector<ViewField>& fields = view.fields;
    size_t f = 0;
    while (f < words.size() && words[f].lower != "for") ++f;
    if (f == words.size()) return std::nullopt;
    std::vector<Word> before = slice(words, 0, f);
    for (size_t c = skipped; c < f; ++c) {
        auto value = read_sentence_value(before, c);
        if (!value) continue;
        // The words between the number and "for" are the value's ("use 50 mM for Na"), for the reader.
        if (c + value->number_words > f) return std::nullopt;
        std::vector<Word> phrase = slice(words, f + 1, words.size());
        NamedInput named = name_input(fields, phrase);
        // The value, "for" and the input it names are read. Words passed over before the value are
        // read only as a name and its connector ("set R1 to 5 ohm for R2" sets R2, as "for" says).
        WordsRead read = all_read(words);
        if (c > skipped && !is_carrier(words[c - 1])) mark_unread(read, skipped, c - skipped);
        if (auto* field = std::get_if<const ViewField*>(&named)) {
            // "set Km to 5 for Vmax" names two inputs: neither is set in place of the other.
            std::vector<Word> before_name;
            for (size_t i = skipped; i < c; ++i)
                if (!is_carrier(words[i]) && !passed_in_name(words[i])) before_name.push_back(words[i]);
            if (!before_name.empty()) {
                NamedInput first = name_input(fields, before_name);
                if (auto* other = std::get_if<const ViewField*>(&first); other && *other != *field)
                    return ClauseOutcome{
                        fmt::format(msg::two_inputs, words_text(words), (*other)->symbol, (*field)->symbol)};
            }
            const std::vector<Word> rest = slice(words, c + value->number_words, f);
            return set_read_value(**field, slice(words, c, c + value->number_words), *value, rest, view,
                                  std::move(read));
        }
        if (auto* message = std::get_if<std::string>(&named)) return ClauseOutcome{std::move(*message)};
        if (verb && !fields.empty())
            return ClauseOutcome{fmt::format(msg::no_such_input, words_text(phrase), symbols_text(fields))};
        return ClauseOutcome{NotRead{}};
    }
    return std::nullopt;
}

// Where a value typed as words ends: before the closing words at its end ("set seq to GATTACA now")
// and before "instead" or "rather", which name another choice. Only closing words may follow it; any
// other word ("instead of GATTACA") is left unread, so the clause is not understood.
size_t typed_value_end(const std::vector<Word>& words, size_t from, WordsRead& read) {
    const std::vector<size_t> depths = bracket_depths(words);
    size_t end = from;
    while (end < words.size() &&
           !(depths[end] == 0 && (closes_value(words[end]) || is_in(words[end].lower, {"rather", "than"}))))
        ++end;
    mark_read(read, from, end - from);
    for (size_t i = end; i < words.size(); ++i)
        if (closes_value(words[i])) mark_read(read, i);
    return end;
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
    if (is_in(word.lower, reference_words)) {
        const ViewField* earlier = view.last_set_symbol ? field_with_symbol(view.fields, *view.last_set_symbol)
                                                        : nullptr;
        if (earlier != nullptr) return SetValue{earlier->value, {}};
        return fmt::format(msg::refers_to_nothing, word.text, field.symbol);
    }
    // "double" may be a choice as listed ("single" or "double" strands): the reader names it.
    if (is_in(word.lower, change_words) && !takes_choice(field))
        return fmt::format(msg::changes_no_text, word.text, field.symbol);
    return std::nullopt;
}

// The longest run of marks and connectors between a name and its value ("should be at least").
constexpr size_t longest_marks = 5;

// A mark between the input's name and its value that makes the number no value of it: "N + 5",
// "N * 3", "N += 5", "r ~ 2", "Km is about 3". The one rule of value marks decides, with this
// reader's connectors carrying the value; the name is the words before the mark, at least one.
std::optional<std::string> refused_mark(const std::vector<Word>& words, const std::vector<ViewField>& fields,
                                        size_t from, size_t c, const SentenceValue& value) {
    const std::vector<Word> value_words = slice(words, c, c + value.number_words);
    // The longest run before the value that is only marks and connectors decides.
    for (size_t p = std::max(from + 1, c > longest_marks ? c - longest_marks : 0); p <= c; ++p) {
        std::vector<Word> between = slice(words, p, c);
        // "x" standing between a name and a number is the times sign written in letters ("N x 3").
        for (Word& word : between)
            if (word.lower == "x") word.text = "\u00d7";
        std::string text = between.empty() || !between.front().after_blank ? "" : " ";
        text += written_text(between);
        const size_t value_at = text.size() + (between.empty() || value_words.front().after_blank ? 1 : 0);
        text += (between.empty() || value_words.front().after_blank ? " " : "") + written_text(value_words);
        const tal::ValueMark mark = planner_value_mark(text);
        if (mark.kind != tal::ValueMark::Kind::Refused) {
            if (mark.value_at == value_at) return std::nullopt;
            continue;
        }
        if (mark.value_at < value_at) continue;
        const std::vector<Word> name = name_words(words, from, p);
        const NamedInput named = name_input(fields, name);
        auto* field = std::get_if<const ViewField*>(&named);
        if (field == nullptr) return std::nullopt;
        return tal::refused_mark_reason((*field)->symbol, mark.mark,
                                        tal::text::trim(std::string_view(text).substr(mark.value_at)));
    }
    return std::nullopt;
}

// "set Km to 5 mM", "set counts to 1, 10, 100", "set form to bias corrected": once the clause has
// named its input and the connector that carries the value, the value's text as typed, up to the
// words that close the clause, goes whole to the one reader of a value's text, and its reason is the
// message. None for a clause of another form, or an input no capability of this model declares.
std::optional<ClauseOutcome> read_connector_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb) {
    const std::vector<size_t> depths = bracket_depths(words);
    const size_t k = first_connector(words, skipped, words.size());
    if (k >= words.size() || depths[k] != 0) return std::nullopt;
    // "should be", "is equal to": the whole connector phrase carries the value.
    size_t from = k + 1;
    for (const std::string_view phrase : connector_phrases)
        if (auto found = find_phrase(slice(words, k, words.size()), phrase); found && *found == 0)
            from = std::max(from, k + static_cast<size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1);
    const std::vector<Word> name = name_words(words, skipped, k);
    // A number after a symbol begins its value ("set s 1 to 20" names s, and "1 to 20" is no value a
    // connector may cut), whatever words of the meaning hold numbers.
    const bool symbol_first = !name.empty() &&
                              std::any_of(view.fields.begin(), view.fields.end(),
                                          [&](const ViewField& f) { return f.symbol == name.front().text; });
    if (symbol_first && std::any_of(name.begin() + 1, name.end(), [](const Word& word) {
            return !word.text.empty() && tal::text::is_digit(static_cast<unsigned char>(word.text.front()));
        }))
        return std::nullopt;
    const ViewField* field = nullptr;
    if (name.empty() || (name.size() == 1 && is_in(name.front().lower, pronouns))) {
        if (name.empty() && !verb) return std::nullopt;
        field = view.last_set_symbol ? field_with_symbol(view.fields, *view.last_set_symbol) : nullptr;
        // "change to classic" names a choice by its words, whatever was set before.
        if (field != nullptr && !(field->type.empty() || field->type == "number" || field->type == "integer"))
            return std::nullopt;
    } else {
        NamedInput named = name_input(view.fields, name);
        if (auto* found = std::get_if<const ViewField*>(&named)) field = *found;
    }
    if (field == nullptr) return std::nullopt;
    // A page whose input is not as this model declares it has no reader to read its value.
    const tal::ProcedureInput* input = declared_input(*field, view);
    if (input == nullptr || field->type != input->type) return std::nullopt;
    // A mark in the name ("N += 5") is judged with the name, unless the input's meaning writes it
    // ("the mutation rate A -> a per generation").
    const std::string meaning = tal::text::to_lower(field->meaning);
    for (size_t i = skipped; i < k; ++i)
        if (!is_letter_or_digit_word(words[i]) && meaning.find(words[i].lower) == std::string::npos)
            return std::nullopt;
    // The value runs to the closing words at the clause's end ("now", "please"). "instead of" or
    // "rather than" names something the set does not do: the clause is not understood.
    size_t end = words.size();
    while (end > from && depths[end - 1] == 0 && closes_value(words[end - 1])) --end;
    for (size_t i = from; i < end; ++i)
        if (depths[i] == 0 && is_in(words[i].lower, {"instead", "rather"})) return ClauseOutcome{NotRead{}};
    if (from >= end) return ClauseOutcome{NotRead{}};
    // A carrier written together with another mark (":=", "=~") is no carrier: the one table refuses
    // the whole mark as typed. A mark after the connector begins the value's text ("about 3", "at
    // around 3", "=~ 3"), and is the mark the reader finds at the start of that text, quoted as every
    // door quotes it.
    {
        // A text or a choice may begin with any word: the reader judges its marks itself.
        const bool numbers = is_number_field(*field) || field->type == "vector" || field->type == "matrix";
        const std::string after_name = " " + typed_text(slice(words, k, end));
        const tal::ValueMark mark = field->type == "choice"
                                        ? tal::read_choice_mark(after_name, tal::Door::Planner, *input)
                                        : tal::read_value_mark(after_name, tal::Door::Planner,
                                                               numbers ? tal::ValueStart::Number
                                                                       : tal::ValueStart::Text);
        const size_t connector_at = after_name.size() - tal::text::trim_start(after_name).size();
        if (mark.kind == tal::ValueMark::Kind::Refused && mark.mark_at <= connector_at)
            return ClauseOutcome{tal::refused_mark_reason(
                field->symbol, mark.mark, tal::text::trim(std::string_view(after_name).substr(mark.value_at)))};
        const std::string value_text = typed_text(slice(words, from, end));
        // A sign standing apart ("- 5") is the reader's to judge with its number.
        if (numbers)
            if (const std::optional<tal::ValueMark> leading = tal::leading_refused_mark(value_text);
                leading && !is_in(leading->mark, {"-", "+", "\u2212", "\u2013"}))
                return ClauseOutcome{
                    tal::refused_mark_reason(field->symbol, leading->mark,
                                             tal::text::trim(std::string_view(value_text).substr(leading->value_at)))};
    }
    std::vector<Word> value = slice(words, from, end);
    // A point that ends the sentence is the sentence's, not the value's ("set N to 50.").
    if (Word& last = value.back(); end == words.size() && last.typed.ends_with('.') && !last.text.ends_with('.'))
        last.typed.pop_back();
    // Every word: the verb, the name, its connector, the value and the closing words after it.
    WordsRead read = all_read(words);
    // "set Vmax to the same", "set seq2 to that": the value set before it in the sentence.
    if (auto reference = reference_value(value, *field, view)) {
        if (auto* message = std::get_if<std::string>(&*reference)) return ClauseOutcome{std::move(*message)};
        SetValue& earlier = std::get<SetValue>(*reference);
        if (auto refused = refused_value(*field, earlier.text, view)) return ClauseOutcome{std::move(*refused)};
        return set_piece(*field, std::move(earlier.text), std::move(earlier.unit), std::move(read));
    }
    std::variant<SetValue, std::string> result;
    if (takes_choice(*field)) {
        result = read_choice_text(*field, *input, typed_text(value));
    } else if (field->type.empty() || field->type == "number" || field->type == "integer") {
        result = read_number_text(*field, *input, value, view);
    } else {
        result = SetValue{typed_text(value), {}};
    }
    if (auto* message = std::get_if<std::string>(&result)) return ClauseOutcome{std::move(*message)};
    SetValue& set = std::get<SetValue>(result);
    if (auto refused = refused_value(*field, set.text, view)) return ClauseOutcome{std::move(*refused)};
    return set_piece(*field, std::move(set.text), std::move(set.unit), std::move(read));
}

// No value in figures or numbers: "set seq to ACGT", "set log to on", "set ground".
ClauseOutcome read_words_as_value(const std::vector<Word>& words, const PlannerView& view, size_t skipped, bool verb) {
    const std::vector<ViewField>& fields = view.fields;
    const size_t k = first_connector(words, skipped, words.size());
    if (k < words.size()) {
        NamedInput named = name_input(fields, name_words(words, skipped, k));
        if (auto* message = std::get_if<std::string>(&named)) return std::move(*message);
        if (auto* found = std::get_if<const ViewField*>(&named)) {
            const ViewField& field = **found;
            std::vector<Word> after = slice(words, k + 1, words.size());
            // The verb, the input's name and the connector.
            WordsRead read = none_read(words);
            mark_read(read, 0, k + 1);
            if (takes_choice(field)) {
                // A choice typed in quotes or brackets ("'AluI'") is no choice as listed: the engine's
                // reader says why.
                const std::string typed = typed_text(after);
                if (field.type == "choice" && typed.find_first_of("'\"[]") != std::string::npos)
                    if (auto refused = refused_value(field, typed, view)) return std::move(*refused);
                if (auto choice = choice_in_words(field, after)) {
                    mark_read(read, k + 1 + choice->first, choice->count);
                    return set_piece(field, std::move(choice->text), std::nullopt, std::move(read));
                }
                return one_of_message(field);
            }
            if (after.empty()) return NotRead{};
            if (field.type == "number" || field.type == "integer") {
                // "set Vmax to the same": the number set before it, with its unit, as if written again.
                const size_t end = typed_value_end(words, k + 1, read);
                if (auto reference = reference_value(slice(words, k + 1, end), field, view)) {
                    if (auto* message = std::get_if<std::string>(&*reference)) return std::move(*message);
                    SetValue& earlier = std::get<SetValue>(*reference);
                    // The earlier text passed the reader when it was set; a text it holds no number
                    // in is refused below, when the reader reads it for this input.
                    const auto number = number_in_text(field, earlier.text, view);
                    if (const auto* reason = std::get_if<std::string>(&number); reason && !reason->empty())
                        return fmt::format("{}: {}", field.symbol, *reason);
                    const auto* read_number = std::get_if<double>(&number);
                    SentenceValue value{earlier.text, std::move(earlier.unit), read_number ? *read_number : 0, 0};
                    return set_value(value, {}, field, view, std::move(read));
                }
                // Words the number reader does not read ("0,500") are no value of it; the engine says
                // why, where it would not take them either.
                // Words the number reader does not read ("0,500") are handed to the engine's reader
                // whole, as typed: it says why it would not take them either.
                const std::string typed = typed_text(slice(words, k + 1, end));
                if (typed.find_first_of("0123456789") == std::string::npos) return NotRead{};
                if (auto refused = refused_value(field, typed, view)) return std::move(*refused);
                return NotRead{};
            }
            const size_t end = typed_value_end(words, k + 1, read);
            if (end == k + 1) return NotRead{};
            std::string text = typed_text(slice(words, k + 1, end));
            if (auto reference = reference_value(slice(words, k + 1, end), field, view)) {
                if (auto* message = std::get_if<std::string>(&*reference)) return std::move(*message);
                text = std::get<SetValue>(*reference).text;
            }
            if (auto refused = refused_value(field, text, view)) return std::move(*refused);
            return set_piece(field, std::move(text), std::nullopt, std::move(read));
        }
    }
    if (!verb) return NotRead{};
    std::vector<Word> rest = slice(words, skipped, words.size());
    const ViewField* chosen = nullptr;
    std::optional<ChoiceWords> choice;
    size_t choosing = 0;
    for (const ViewField& field : fields) {
        if (field.type != "choice") continue;
        if (auto found = choice_in_words(field, rest)) {
            ++choosing;
            chosen = &field;
            choice = std::move(found);
        }
    }
    if (choosing == 0) {
        // "use bits" where "bits" is a word of a choice input's meaning, not one of its choices: the
        // choices it takes, which the user may set.
        if (const ViewField* found = input_described(fields, rest); found && takes_choice(*found))
            return one_of_message(*found);
    }
    if (choosing != 1) return NotRead{};
    // The verb and the words of the choice: "use RNA instead of DNA" leaves "DNA" unread.
    WordsRead read = none_read(words);
    mark_read(read, 0, skipped);
    mark_read(read, skipped + choice->first, choice->count);
    // "make it RNA": the thing the capability works on; "double stranded": the input the choice is of.
    if (skipped < words.size() && words[skipped].lower == "it" && choice->first > 0) mark_read(read, skipped);
    const std::vector<std::string> own = text_stems(chosen->symbol + " " + chosen->meaning);
    for (size_t i = skipped + choice->first + choice->count; i < words.size(); ++i) {
        const std::vector<std::string> stems = phrase_stems({words[i]});
        if (!stems.empty() && std::all_of(stems.begin(), stems.end(), [&](const std::string& stem) {
                return std::find(own.begin(), own.end(), stem) != own.end();
            }))
            mark_read(read, i);
        else break;
    }
    return set_piece(*chosen, std::move(choice->text), std::nullopt, std::move(read));
}

// "make X T": the longest run after "make" that names an input, then the value, with no connector in
// the clause. Planned as "make X to T" would be, the connector put in being no word of the sentence.
std::optional<ClauseOutcome> read_make_form(const std::vector<Word>& words, const PlannerView& view) {
    if (words.size() < 3 || words.front().lower != "make") return std::nullopt;
    // A symbol right after "make" is the whole name, and everything after it the value: "make taxa A
    // C" gives taxa "A C", never "C" to an input named "taxa A", and "make s 1 to 20" gives s the
    // text "1 to 20" for the reader.
    const bool symbol_first = std::any_of(view.fields.begin(), view.fields.end(),
                                          [&](const ViewField& field) { return field.symbol == words[1].text; });
    const std::vector<size_t> depths = bracket_depths(words);
    for (size_t i = symbol_first ? 2 : 1; i < words.size(); ++i) {
        if (depths[i] != 0 || !(is_carrier(words[i]) || words[i].lower == "for")) continue;
        // "make Km to 3", "make Km = 3": a connector right after the symbol is the clause's own.
        if (!symbol_first || i == 2) return std::nullopt;
    }
    for (size_t end = symbol_first ? 2 : words.size() - 1; end >= 2; --end) {
        const std::vector<Word> name = name_words(words, 1, end);
        if (name.empty() || (name.size() == 1 && is_in(name.front().lower, pronouns))) continue;
        // A mark is no word of a name ("make p0 -> 0.5"): it stands before the value, for the one
        // rule of marks to judge.
        if (!std::all_of(words.begin() + 1, words.begin() + std::ptrdiff_t(end), is_letter_or_digit_word)) continue;
        // Nor is a number: "make k 1 %" gives k the value "1 %".
        if (std::any_of(words.begin() + 1, words.begin() + std::ptrdiff_t(end), [](const Word& word) {
                return !word.text.empty() && tal::text::is_digit(static_cast<unsigned char>(word.text.front()));
            }))
            continue;
        const NamedInput named = name_input(view.fields, name);
        const auto* field = std::get_if<const ViewField*>(&named);
        if (field == nullptr) continue;
        // "make Km bigger or smaller" is a change, never a value; any other words after the name
        // are the value's text, for the reader, whatever the input's kind.
        if (is_number_field(**field) && is_in(words[end].lower, change_comparatives)) return std::nullopt;
        std::vector<Word> with_connector(words.begin(), words.begin() + std::ptrdiff_t(end));
        with_connector.push_back(Word{"to", "to", true, " to"});
        with_connector.insert(with_connector.end(), words.begin() + std::ptrdiff_t(end), words.end());
        ClauseOutcome outcome = plan_set_with_connectors(with_connector, view);
        if (auto* piece = std::get_if<PlanPiece>(&outcome); piece && piece->read.size() == with_connector.size())
            piece->read.erase(piece->read.begin() + std::ptrdiff_t(end));
        return outcome;
    }
    return std::nullopt;
}

// "use T for X": every word between the verb and the first "for" is the value's text, as typed,
// planned as "set X to T" plans it, so that the reader reads the same span whatever the wording.
// None where a connector stands before "for" ("set R1 to 5 for R2" names two inputs), or the words
// after it name no input.
std::optional<ClauseOutcome> read_value_for_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb) {
    if (!verb) return std::nullopt;
    const std::vector<size_t> depths = bracket_depths(words);
    size_t f = skipped;
    while (f < words.size() && !(depths[f] == 0 && words[f].lower == "for")) ++f;
    if (f == skipped || f + 1 >= words.size()) return std::nullopt;
    // "set R1 to 5 for R2": a name and its connector before the value name another input, which the
    // "for" reader refuses; a carrier right after the verb is the value's own text ("use at around 3").
    if (const size_t k = first_connector(words, skipped, f); k < f) {
        const std::vector<Word> name = name_words(words, skipped, k);
        if (std::any_of(name.begin(), name.end(), is_letter_or_digit_word)) return std::nullopt;
    }
    const std::vector<Word> phrase = slice(words, f + 1, words.size());
    const NamedInput named = name_input(view.fields, phrase);
    if (!std::holds_alternative<const ViewField*>(named)) return std::nullopt;
    // The verb, the name, a "to" for the "for" and the value; `from` says which word of the clause
    // each word of the new one is.
    std::vector<Word> rewritten = slice(words, 0, skipped);
    std::vector<size_t> from(skipped);
    for (size_t i = 0; i < skipped; ++i) from[i] = i;
    for (size_t i = f + 1; i < words.size(); ++i) {
        rewritten.push_back(words[i]);
        from.push_back(i);
    }
    rewritten.push_back(Word{"to", "to", true, " to"});
    from.push_back(f);
    for (size_t i = skipped; i < f; ++i) {
        rewritten.push_back(words[i]);
        from.push_back(i);
    }
    // Characters that cannot be seen, typed right after the value ("2\u00AD for base"), are the
    // value's, for the reader to judge.
    const std::string& before_for = words[f].typed;
    const size_t blank = before_for.find_first_of(" \t");
    if (blank != std::string::npos && blank > 0 && !rewritten.back().typed.empty())
        rewritten.back().typed += before_for.substr(0, blank);
    std::optional<ClauseOutcome> outcome = read_connector_form(rewritten, view, skipped, verb);
    if (auto* piece = outcome ? std::get_if<PlanPiece>(&*outcome) : nullptr) {
        WordsRead read = none_read(words);
        for (size_t i = 0; i < piece->read.size() && i < from.size(); ++i)
            if (piece->read[i]) mark_read(read, from[i]);
        piece->read = std::move(read);
    }
    return outcome;
}

}  // namespace

bool is_value_carrier(const Word& word) {
    const auto& words = carrier_words();
    return std::find(words.begin(), words.end(), std::string_view(word.lower)) != words.end();
}

ClauseOutcome plan_set(const std::vector<Word>& words, const PlannerView& view) {
    if (words.empty()) return NotRead{};
    // "A = [1, 10]" names the input A: an article right before a carrier is a name.
    const bool named_a = words.size() > 1 && is_in(words.front().lower, {"a", "an"}) && is_carrier(words[1]);
    if (is_in(words.front().lower, non_setting_first) && !named_a) return NotRead{};
    // "do use double stranded": "do" before the verb only stresses it.
    if (words.size() > 1 && words.front().lower == "do" && is_in(words[1].lower, setting_verbs)) {
        std::vector<Word> rest(words.begin() + 1, words.end());
        ClauseOutcome outcome = plan_set(rest, view);
        if (auto* piece = std::get_if<PlanPiece>(&outcome)) piece->read.insert(piece->read.begin(), true);
        return outcome;
    }
    // "make seq ATGC", "make map kosambi": "make", the input's name and its value with nothing
    // between them are read as "make seq to ATGC", for every kind of value.
    if (auto made = read_make_form(words, view)) return std::move(*made);
    return plan_set_with_connectors(words, view);
}

namespace {

ClauseOutcome plan_set_with_connectors(const std::vector<Word>& words, const PlannerView& view) {
    const std::vector<ViewField>& fields = view.fields;
    size_t skipped = 0;
    // An article right before a connector is no article but a name: "set A to [2, 20]" names the input A.
    while (skipped < words.size() && is_in(words[skipped].lower, leading_words) &&
           !(is_in(words[skipped].lower, {"a", "an"}) && skipped + 1 < words.size() && is_carrier(words[skipped + 1])))
        ++skipped;
    // "fill in r with 2": "in" is the verb's own.
    if (skipped > 0 && skipped < words.size() && words[skipped - 1].lower == "fill" && words[skipped].lower == "in")
        ++skipped;
    bool verb = skipped > 0 && is_in(words.front().lower, setting_verbs);

    if (auto outcome = read_value_for_form(words, view, skipped, verb)) return std::move(*outcome);
    if (auto outcome = read_for_form(words, view, skipped, verb)) return std::move(*outcome);
    if (auto outcome = read_connector_form(words, view, skipped, verb)) return std::move(*outcome);

    // A number inside brackets belongs to the list, matrix or tree written there.
    const std::vector<size_t> depths = bracket_depths(words);
    size_t c = skipped;
    std::optional<SentenceValue> value;
    for (; c < words.size() && !value; ++c)
        if (depths[c] == 0) value = read_sentence_value(words, c);
    if (!value) return read_words_as_value(words, view, skipped, verb);
    --c;
    // "plus" and "minus" are a sign only where a value begins: right after the input's name they
    // change it, which this reader does not ("set Km plus 1").
    if (is_in(words[c].lower, {"plus", "minus"}) && c > skipped && !is_carrier(words[c - 1]) &&
        words[c - 1].lower != "by")
        return NotRead{};

    if (auto refused = refused_mark(words, fields, skipped, c, *value)) return std::move(*refused);

    // The name, then one connector phrase right before the value ("to", "=", "should be"); a connector
    // anywhere else has no place ("set to base to 2", "set base to of 2").
    const size_t name_end = first_connector(words, skipped, c);
    std::string run;
    for (size_t i = name_end; i < c; ++i)
        if (!passed_in_name(words[i])) run += (run.empty() ? "" : " ") + words[i].lower;
    // A quote between them opens a value the number reader does not read ("\"2\""): the engine's
    // reader reads it whole.
    if (name_end < c && !is_in(run, carrier_words()) && !is_in(run, connector_phrases)) {
        for (size_t i = name_end; i < c; ++i)
            if (words[i].lower == "\"") return read_words_as_value(words, view, skipped, verb);
        return NotRead{};
    }
    const std::vector<Word> name = name_words(words, skipped, name_end);
    // The value is the number and every word written after it, up to the words without meaning that
    // close the clause ("now", "please"): the reader of a value's text reads them whole.
    size_t end = words.size();
    while (end > c + value->number_words && depths[end - 1] == 0 && closes_value(words[end - 1])) --end;
    const std::vector<Word> rest = slice(words, c + value->number_words, end);

    // The verb, the name with its connectors, the value and the closing words after it: every word.
    const WordsRead read = all_read(words);
    bool one_pronoun = name.size() == 1 && is_in(name.front().lower, pronouns);
    if (!name.empty() && !one_pronoun) {
        NamedInput named = name_input(fields, name);
        if (auto* found = std::get_if<const ViewField*>(&named))
            return set_read_value(**found, slice(words, c, c + value->number_words), *value, rest, view, read);
        if (auto* message = std::get_if<std::string>(&named)) return std::move(*message);
        bool after_equals = c > 0 && words[c - 1].lower == "=";
        if ((verb || after_equals) && is_symbol_word(name)) {
            if (fields.empty()) return fmt::format(msg::nothing_open, words_text(name));
            return fmt::format(msg::no_such_input, words_text(name), symbols_text(fields));
        }
        return NotRead{};
    }

    const ViewField* last = view.last_set_symbol ? field_with_symbol(fields, *view.last_set_symbol) : nullptr;
    if (last != nullptr) {
        if (name.empty() && !verb) return NotRead{};
        return set_value(*value, rest, *last, view, read);
    }
    if (one_pronoun) return fmt::format(msg::which_input, symbols_text(fields));
    return NotRead{};
}

}  // namespace

std::variant<SetValue, std::string> read_set_text(const ViewField& field, const SentenceValue& value,
                                                  const std::vector<Word>& after, const PlannerView& view) {
    auto read = read_set_value(field, value, after, view);
    if (auto* message = std::get_if<std::string>(&read); message && message->empty())
        return fmt::format(msg::pure_number, field.symbol, written_text(after));
    return read;
}

std::optional<std::string> refused_change(const ViewField& field, const std::string& text, const PlannerView& view) {
    if (auto refused = refused_value(field, text, view)) return refused;
    if (declared_input(field, view) == nullptr || field.type == "text") return std::nullopt;
    // The capability's own check of the new value, with the other inputs as the page shows them: a
    // refusal that names the input is the change's.
    std::vector<ViewField> fields = view.fields;
    for (ViewField& f : fields)
        if (f.symbol == field.symbol) f.value = text;
    std::string_view open = *view.open_capability;
    std::optional<std::string> refusal = refusal_of_inputs(open.substr(open.find('/') + 1), fields);
    if (refusal && refusal_of_value(*refusal, field, text)) return refusal;
    return std::nullopt;
}

ClauseOutcome plan_set_value(const ViewField& field, const SentenceValue& value, const std::vector<Word>& rest,
                             const PlannerView& view, std::vector<bool> read) {
    return set_value(value, rest, field, view, std::move(read));
}

std::optional<std::string> refused_value(const ViewField& field, const std::string& text, const PlannerView& view) {
    const tal::ProcedureInput* input = declared_input(field, view);
    if (input == nullptr) return std::nullopt;
    // The text is read as the form, a question and a solve read it.
    const tal::ValueRead read = tal::read_value_text(model_registrations().front().entry(), *input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return fmt::format("{}: {}", input->symbol, refused->reason);
    const tal::InputValue& value = std::get<tal::InputValue>(read);
    if (input->type == "number" || input->type.empty()) {
        auto number = tal::read_finite_number(input->symbol, value);
        if (!number) return number.error().message;
        return std::nullopt;
    }
    tal::Coerced coerced = tal::coerce_input(*input, value);
    if (auto* failure = std::get_if<tal::CoerceFailure>(&coerced)) return failure->message;
    if (std::holds_alternative<tal::CoerceMismatch>(coerced))
        return fmt::format("{}: {} is not a value it takes", input->symbol, tal::quote_for_message(text));
    if (input->type != "text") return std::nullopt;
    // A text is the capability's to judge (a sequence of its letters, a tree, taxa): solving with it
    // says whether it takes it, and the message that names the input is the refusal.
    std::vector<ViewField> fields = view.fields;
    for (ViewField& f : fields)
        if (f.symbol == field.symbol) f.value = text;
    std::string_view open = *view.open_capability;
    std::optional<std::string> refusal = refusal_of_inputs(open.substr(open.find('/') + 1), fields);
    if (refusal && refusal_of_value(*refusal, field, text)) return refusal;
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
    const tal::ValueRead read = tal::read_value_text(the_model(), *input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read)) {
        // Text that holds no number at all is the caller's to name; any other refusal says what in
        // the number the reader would not take.
        if (refused->kind == tal::RefusalKind::NotANumber) return std::string();
        return refused->reason;
    }
    auto number = tal::read_finite_number(input->symbol, std::get<tal::InputValue>(read));
    if (!number) return std::string();
    return *number;
}

std::variant<double, std::string> shown_number(const ViewField& field, const PlannerView& view) {
    return number_in_text(field, field.value, view);
}

std::optional<ChoiceWords> choice_in_words(const ViewField& field, const std::vector<Word>& words) {
    // "not rooted" names no choice: the planner sets only what it is asked.
    if (holds_negation(words)) return std::nullopt;
    if (field.type == "boolean") {
        // A true word wins wherever it stands.
        for (size_t i = 0; i < words.size(); ++i)
            if (is_in(words[i].lower, true_words)) return ChoiceWords{"true", i, 1};
        for (size_t i = 0; i < words.size(); ++i)
            if (is_in(words[i].lower, false_words)) return ChoiceWords{"false", i, 1};
        return std::nullopt;
    }
    // Whole words, with blanks, "-" and "_" left out, longest choice first: the one matcher that
    // question reading uses too.
    const std::vector<std::string_view> choices(field.choices.begin(), field.choices.end());
    std::vector<std::string_view> lowers;
    for (const Word& word : words) lowers.push_back(word.lower);
    if (auto found = tal::text::find_choice_span(choices, lowers))
        return ChoiceWords{field.choices[found->choice], found->first_word, found->word_count};
    return std::nullopt;
}

std::optional<std::string> choice_from_words(const ViewField& field, const std::vector<Word>& words) {
    if (auto found = choice_in_words(field, words)) return std::move(found->text);
    return std::nullopt;
}

Action set_action(const ViewField& field, std::string text, std::optional<std::string> unit) {
    return act::Set{field.symbol, std::move(text), std::move(unit)};
}

}  // namespace talvio::intent
