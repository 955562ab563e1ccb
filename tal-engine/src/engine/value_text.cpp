#include "tal/engine/value_text.hpp"

#include <fmt/format.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/value_cells.hpp"
#include "engine/value_lists.hpp"
#include "engine/value_number.hpp"
#include "engine/value_reading.hpp"
#include "engine/value_words.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

// The front of the value reader: the one call a door makes per value. It measures the text, takes
// out what pasted text carries, and hands the rest to the part that reads the input's type: a number
// (value_number), a list or a matrix (value_lists), a value of words or a choice (value_words).

namespace tal {

namespace {

namespace msg {
constexpr std::string_view empty_pair =
    "{} has an empty pair: a missing pair cannot be left out; write the pair that stands there, or remove the extra "
    "separator";
}  // namespace msg

// Measured before anything reads the text: its length against the longest text any input of the
// capability takes, then a list's items, a matrix's rows and columns or a pedigree's pairs, counted
// without making them. A huge text costs one pass over it, not the work of reading it.
std::optional<ValueRefusal> past_limit(const Model& model, const ProcedureInput& input, std::string_view text) {
    if (std::optional<std::string> past = text_past_capability_limit(model, input, text))
        return refusal(RefusalKind::TooLarge, std::move(*past));
    if (std::optional<std::string> past = list_text_past_limit(input, text))
        return refusal(RefusalKind::TooLarge, std::move(*past));
    return std::nullopt;
}

// "~2", "about 2", "<1, 2, 3>", "- 5": a mark before the number says it is not the value. A text
// of letters (a sequence, a tree's names) is the type's to read.
std::optional<ValueRefusal> mark_before_numbers(const ProcedureInput& input, std::string_view t, Door door) {
    const bool numbers = is_number_input(input) || input.type == "vector" || input.type == "matrix" ||
                         input.type == "edges";
    // A list with text after it as well is refused naming both, what stands before it and after.
    if (!numbers || (input.type == "vector" && text_after_list(t))) return std::nullopt;
    const std::optional<ValueMark> mark = leading_refused_mark(t);
    if (!mark || names_before_a_number(input, t, *mark)) return std::nullopt;
    return refusal(RefusalKind::Mark,
                   refused_mark_reason(input.symbol, mark->mark, clip_for_message(t.substr(mark->value_at)), door));
}

// A text that names none of the input's choices. "≠ haldane", "about kosambi": a mark before a
// choice is refused as after the input's name. The text is read by one rule at every door; only the
// advice is the door's.
ValueRefusal no_such_choice(const ProcedureInput& input, std::string_view t, Door door) {
    if (const ValueMark mark = read_choice_mark(t, Door::Question, input);
        mark.kind == ValueMark::Kind::Refused && mark.value_at > 0 &&
        text::is_white_space(text::decode_at(t, mark.value_at - 1).code_point))
        return refusal(RefusalKind::Mark,
                       refused_mark_reason(input.symbol, mark.mark, clip_for_message(t.substr(mark.value_at)), door));
    return refusal(RefusalKind::NoSuchChoice, no_choice_reason(input, InputValue::text(std::string(t))));
}

// A list of numbers, a matrix or a pedigree's pairs, nested no deeper than a JSON document may be.
ValueRead list_value(const Model& model, const ProcedureInput& input, std::string_view t) {
    if (std::optional<ValueRefusal> refused = list_limits(t)) return std::move(*refused);
    if (input.type == "vector") return list_text_value(model, input, t);
    if (input.type == "matrix") return matrix_text_value(input, t);
    // An empty pair is a missing pair, refused as an empty item of a list is.
    if (empty_list_item_text(t))
        return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_pair, quote_for_message(t)));
    return InputValue::text(std::string(t));
}

// The reader, with the parts it leaves out gathered in `left_out`.
ValueRead read_core(const Model& model, const ProcedureInput& input, std::string_view text,
                    const ValueSetting& setting, std::vector<PartLeftOut>& left_out) {
    if (std::optional<ValueRefusal> refused = past_limit(model, input, text)) return std::move(*refused);
    // Blanks around a value, a pasted sequence's final line break among them, are no part of it.
    const std::string_view t = text::trim(text);
    // A text of blanks alone is left as it was given, for the input's own check to name.
    if (t.empty()) return InputValue::text(std::string(text));
    if (std::optional<ValueRefusal> pasted = pasted_text_refusal(input, t, names_beside(setting.beside)))
        return std::move(*pasted);
    if (std::optional<ValueRefusal> mark = mark_before_numbers(input, t, setting.door)) return std::move(*mark);
    if (is_number_input(input)) return number_text_value(model, input, t);
    // A choice is read as it is listed, however it was spelt ("Bias corrected" is bias_corrected).
    if (input.type == "choice")
        if (std::optional<std::string> choice = named_choice(input, t)) return InputValue::text(std::move(*choice));
    if (input.type == "text" || input.type == "choice" || input.type == "edges") {
        if (std::optional<ValueRefusal> reference = reference_in_sentence(input, t, setting))
            return std::move(*reference);
        std::variant<WordsRead, ValueRefusal> around = words_around(input, t, setting);
        if (auto* refused = std::get_if<ValueRefusal>(&around)) return std::move(*refused);
        WordsRead& words = std::get<WordsRead>(around);
        if (words.end < t.size()) {
            // What is left is read as the value, by every rule a value of its own is read by.
            left_out.insert(left_out.end(), words.left_out.begin(), words.left_out.end());
            return read_core(model, input, t.substr(0, words.end), setting, left_out);
        }
        if (input.type != "choice")
            if (std::optional<ValueRefusal> inside = mark_inside(input, t)) return std::move(*inside);
    }
    if (input.type == "choice") return no_such_choice(input, t, setting.door);
    if (input.type == "vector" || input.type == "matrix" || input.type == "edges") return list_value(model, input, t);
    return InputValue::text(std::string(t));
}

}  // namespace

ValueReading read_value(const Model& model, const ProcedureInput& input, std::string_view text,
                        const ValueSetting& setting) {
    ValueReading reading;
    reading.read = read_core(model, input, text, setting, reading.left_out);
    return reading;
}

ValueRead read_value_text(const Model& model, const ProcedureInput& input, std::string_view text, Door door) {
    return read_value(model, input, text, ValueSetting{door, false, {}}).read;
}

}  // namespace tal
