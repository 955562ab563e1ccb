#include "engine/value_words.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "engine/value_reading.hpp"
#include "splitters.hpp"
#include "tal/engine/alphabet.hpp"
#include "tal/lexicon.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view unread_after_words = "{} after {} is not read: write the value of {} alone";
constexpr std::string_view two_readings =
    "{} {} {} may be read two ways, as {} or as {}: write the value of {} so that it says which";
constexpr std::string_view two_readings_alone =
    "{} may be read two ways, as {} or as {}: write the value of {} so that it says which";
constexpr std::string_view reference_or_value =
    "{0} may be read two ways, as {1} for {2} or as the value of another input: write the value of {2} itself";
constexpr std::string_view mark_inside =
    "'{}' inside '{}' is not read: write the value of {} itself, without a mark inside it";
}  // namespace msg

// Whether a value can hold a word it is followed or begun by: the name of a leaf or an individual
// written for another input, as written (held) or only in another case (two readings); letters the
// value may be written in ("ty" after a protein, "mate" after any letters: two readings, in any
// case).
enum class Holds { No, Yes, TwoReadings };
struct HeldWord {
    Holds holds = Holds::No;
    std::string as;  // what else the word may be, for the refusal
};

HeldWord value_holds(const ProcedureInput& input, std::string_view word, std::string_view value,
                     const std::vector<std::string_view>& names) {
    if (word.empty()) return {};
    const std::string lower = text::to_lower(word);
    for (std::string_view name : names) {
        if (name == word) return {Holds::Yes, {}};
        if (text::to_lower(name) == lower)
            return {Holds::TwoReadings, fmt::format("the name '{}' written for another input", name)};
    }
    // A run of the value's own letters: the value is letters and blanks only, and holds every letter
    // of the word in some case.
    bool letters = !value.empty();
    for (char32_t c : text::code_points(value))
        letters = letters && (text::is_alphabetic(c) || text::is_white_space(c));
    const std::string value_lower = text::to_lower(value);
    for (char32_t c : text::code_points(lower)) {
        std::string one;
        text::append_utf8(one, c);
        letters = letters && text::is_alphabetic(c) && value_lower.find(one) != std::string::npos;
    }
    // The words a request's wording ends with ("please", "thanks") are never taken for a sequence's
    // letters, not even where the sequence holds each of their letters: they are the sentence's, as
    // the planner takes them off before any value is read.
    const bool wording = lexicon::holds(lexicon::trailing_politeness, lexicon::Splitters::cut_from(word),
                                        lexicon::Compared::ByLowerCase);
    // A choice is one of its listed spellings: no run of its letters is another word of it
    // ("kosambi ok", "kosambi thanks so much").
    if (input.type == "choice") return {};
    if (!wording && (letters || (!value.empty() && in_alphabet(word, input_alphabet(input)))))
        return {Holds::TwoReadings, fmt::format("letters of {}", clip_for_message(text::trim(value)))};
    return {};
}

ValueRefusal two_readings(const ProcedureInput& input, std::string_view word, std::string_view where,
                          std::string_view value, const HeldWord& held,
                          std::string_view otherwise = "a word without meaning") {
    if (text::trim(value).empty())
        return refusal(RefusalKind::TwoReadings,
                       fmt::format(msg::two_readings_alone, quote_for_message(word), held.as, otherwise, input.symbol));
    return refusal(RefusalKind::TwoReadings,
                   fmt::format(msg::two_readings, quote_for_message(word), where, clip_for_message(text::trim(value)),
                               held.as, otherwise, input.symbol));
}

// The words of a text between its blanks, with where each begins and ends.
std::vector<TextPiece> words_between_blanks(std::string_view t) {
    return pieces_between(t, [](char32_t c) { return text::is_white_space(c); });
}
template <class = void>
std::vector<TextPiece> words_between_blanks(std::string&&) = delete;

// A word as a name is compared: without the marks that end a sentence after it ("Ty!", "please.").
std::string_view without_closing_marks(std::string_view word) {
    while (!word.empty() && std::string_view(".!?,").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    return word;
}
template <class = void>
std::string_view without_closing_marks(std::string&&) = delete;

// Whether a "," may stand between the value's own parts: a pedigree's pairs, names, leaf states,
// several sequences. A tree's commas are inside its brackets, a choice is one word of its list, and a
// sequence written as one word holds none.
bool commas_may_part(const ProcedureInput& input, std::string_view value) {
    if (input.type == "choice") return false;
    if (input.type != "text") return true;
    const std::string_view trimmed = text::trim(value);
    if (trimmed.starts_with('(')) return false;
    if (input_alphabet(input) == Alphabet::None) return true;
    return words_between_blanks(trimmed).size() > 1;
}

}  // namespace

std::optional<std::string> word_held_as(const ProcedureInput& input, std::string_view word,
                                        const std::vector<std::string>& beside) {
    const std::vector<std::string_view> names = names_beside(beside);
    const std::string lower = text::to_lower(word);
    for (std::string_view name : names)
        if (text::to_lower(name) == lower) return fmt::format("the name '{}' written for another input", name);
    const Alphabet alphabet = input_alphabet(input);
    if (!in_alphabet(word, alphabet)) return std::nullopt;
    return std::string(alphabet == Alphabet::Protein   ? "letters of a protein"
                       : alphabet == Alphabet::Letters ? "letters"
                                                       : "letters of a nucleic acid");
}

std::optional<ValueReference> value_reference(const ProcedureInput* input, std::string_view text,
                                              const std::vector<std::string>& beside) {
    std::vector<TextPiece> words = words_between_blanks(text);
    // The reference word is one in any case, and so is the phrase: "THE SAME" points as "SAME" does.
    if (words.size() == 2 && lexicon::holds(lexicon::articles, lexicon::Splitters::cut_from(words.front().text),
                                            lexicon::Compared::ByLowerCase))
        words.erase(words.begin());
    if (words.size() != 1) return std::nullopt;
    const lexicon::Written word = lexicon::Splitters::cut_from(words.front().text);
    if (!lexicon::holds(lexicon::pronouns, word) && !lexicon::holds(lexicon::value_references, word))
        return std::nullopt;
    ValueReference reference{std::string(words.front().text), std::nullopt};
    if (input != nullptr) reference.held = word_held_as(*input, reference.word, beside);
    return reference;
}

std::optional<ValueRefusal> reference_in_sentence(const ProcedureInput& input, std::string_view t,
                                                  const ValueSetting& setting) {
    if (!setting.in_sentence || input.type == "choice") return std::nullopt;
    const std::optional<ValueReference> reference = value_reference(&input, t, setting.beside);
    if (!reference || !reference->held) return std::nullopt;
    return refusal(RefusalKind::TwoReadings, fmt::format(msg::reference_or_value, quote_for_message(text::trim(t)),
                                                         *reference->held, input.symbol));
}

std::vector<std::string_view> names_beside(const std::vector<std::string>& beside) {
    std::vector<std::string_view> names;
    static constexpr std::u32string_view marks = U",;:-\u2013\u2014\u2212='\"";
    auto parts = [](char32_t c) {
        return text::is_white_space(c) || text::is_opening_bracket(c) || text::is_closing_bracket(c) ||
               marks.find(c) != std::u32string_view::npos;
    };
    for (const std::string& written : beside)
        for (const TextPiece& name : pieces_between(written, parts)) names.push_back(name.text);
    return names;
}

bool names_before_a_number(const ProcedureInput& input, std::string_view text, const ValueMark& mark) {
    if (input.type != "edges") return false;
    const bool bracket = mark.value_at < text.size() &&
                         text::is_opening_bracket(static_cast<unsigned char>(text[mark.value_at]));
    bool words = false;
    for (char32_t c : text::code_points(mark.mark)) words = words || text::is_alphanumeric(c);
    return words && !bracket;
}

std::variant<WordsRead, ValueRefusal> words_around(const ProcedureInput& input, std::string_view t,
                                                   const ValueSetting& setting) {
    const std::vector<std::string_view> names = names_beside(setting.beside);
    // The words after a planner's value are its sentence's, compared as the sentence compares them:
    // "GATTACA PLEASE" ends with the sentence's "please". A word in capitals is a value's own only
    // where a value is written in words (a sequence, a name): a choice is one of its listed
    // spellings, so after one ("kosambi MATE") the words are the sentence's at every door.
    const lexicon::Compared closing_compared = setting.in_sentence &&
                                                       (setting.door == Door::Planner || input.type == "choice")
                                                   ? lexicon::Compared::ByLowerCase
                                                   : lexicon::Compared::ByListRule;
    if (std::optional<ValueMark> mark = leading_text_mark(t)) {
        // Words without meaning that are names written beside ("the C" with a leaf "the") begin
        // the value; a bound, an estimate or a symbol never does.
        bool names_alone = true;
        for (const TextPiece& word : words_between_blanks(mark->mark)) {
            if (!lexicon::is_word_without_meaning(lexicon::Splitters::cut_from(word.text))) {
                names_alone = false;
                break;
            }
            const HeldWord held = value_holds(input, word.text, {}, names);
            if (held.holds == Holds::TwoReadings)
                return two_readings(input, word.text, "before", t.substr(mark->value_at), held);
            names_alone = names_alone && held.holds == Holds::Yes;
        }
        if (!names_alone)
            return refusal(RefusalKind::Mark,
                           refused_mark_reason(input.symbol, mark->mark, clip_for_message(t.substr(mark->value_at)),
                                               setting.door));
    }
    const std::vector<TextPiece> words = words_between_blanks(t);
    // An article before a value of letters written in its case ("A GATTACA", "a gattaca") may be
    // the value's own letter; before words of mixed case ("A and B"), or among parts written as it is
    // ("A A A"), it is a part of the value like the others.
    if (words.size() > 1 && lexicon::holds(lexicon::articles, lexicon::Splitters::cut_from(words.front().text)) &&
        words[1].at < closing_words_at(t, closing_compared)) {
        const std::string_view article = words.front().text;
        const std::string_view rest = t.substr(words[1].at, closing_words_at(t, closing_compared) - words[1].at);
        const bool one_case = text::to_upper(rest) == rest
                                  ? text::to_upper(article) == article
                                  : text::to_lower(rest) == rest && text::to_lower(article) == article;
        const bool apart = std::any_of(words.begin() + 1, words.end(), [&](const TextPiece& word) {
            return word.at < words[1].at + rest.size() && text::char_count(word.text) != text::char_count(article);
        });
        if (const HeldWord held = value_holds(input, article, rest, names);
            one_case && apart && held.holds == Holds::TwoReadings)
            return two_readings(input, article, "before", rest, held, "an article");
    }
    // Words that close a sentence after a tree are its root's label to the tree's reader.
    if (input.type == "text")
        if (const std::optional<ClosingAfterTree> after = closing_words_after_tree(t, closing_compared))
            return two_readings(input, after->words, "after", t.substr(0, after->at),
                                HeldWord{Holds::TwoReadings, "the label of the tree's root"},
                                after->slip ? "a slip of a word without meaning" : "a word without meaning");
    const TextTail tail = text_tail(t, closing_compared);
    const size_t closing = tail.words_at;
    size_t end = t.size();
    if (closing < t.size()) {
        // The value holds every closing word up to the last it can hold, first or later in it ("now
        // ta" of a tree with leaves now and ta); the rest is left out. In a sentence, a "," or ";"
        // right before them parts them from the value ("GATTACA; right away"): it is the sentence's.
        end = closing;
        const bool parted = setting.in_sentence && tail.parted;
        if (setting.in_sentence) end = tail.at;
        const size_t value_end = end;
        const std::string_view value = t.substr(0, value_end);
        // After a "," or ";" the words close the sentence, unless a comma may part the value's own
        // parts and they may be such a part ("A C, thanks a lot" of taxa with a leaf A).
        for (const TextPiece& word : words) {
            if (word.at < closing || (parted && !commas_may_part(input, value))) continue;
            const HeldWord held = value_holds(input, without_closing_marks(word.text), value, names);
            if (held.holds == Holds::TwoReadings) return two_readings(input, word.text, "after", value, held);
            if (held.holds == Holds::Yes) end = word.end;
        }
        // Closing words alone, none of them a name: the text is given whole, for the input's own
        // check to name.
        if (end == 0 || (value_end == 0 && end == value_end)) end = t.size();
    } else if (words.size() > 1 && is_misspelt_politeness(words.back().text) &&
               value_holds(input, without_closing_marks(words.back().text), {}, names).holds != Holds::Yes) {
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_after_words, quote_for_message(words.back().text),
                                   clip_for_message(text::trim(t.substr(0, words.back().at))), input.symbol));
    }
    if (end == t.size()) return WordsRead{end, {}};
    const std::string_view unread = text::trim(t.substr(end));
    if (!setting.in_sentence)
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_after_words, quote_for_message(unread),
                                   clip_for_message(text::trim(t.substr(0, end))), input.symbol));
    return WordsRead{end, {PartLeftOut{std::string(unread), "words without meaning after the value: the sentence's"}}};
}

std::optional<ValueRefusal> mark_inside(const ProcedureInput& input, std::string_view t) {
    const bool pairs = input.type == "edges";
    static constexpr std::u32string_view dashes = U"-\u2013\u2014\u2212";
    auto parts_at = [&](char32_t c) {
        return text::is_white_space(c) || c == U',' || c == U';' || text::is_opening_bracket(c) ||
               text::is_closing_bracket(c) || (pairs && dashes.find(c) != std::u32string_view::npos);
    };
    for (const TextPiece& part : pieces_between(t, parts_at)) {
        // A leaf's state or length after its name's ":" is a part of its own ("D:~ATCG").
        std::optional<std::string> mark = comparing_mark_in(part.text);
        for (size_t colon = part.text.find(':'); !mark && colon != std::string_view::npos;
             colon = part.text.find(':', colon + 1))
            mark = comparing_mark_in(part.text.substr(colon + 1, part.text.find(':', colon + 1) - colon - 1));
        if (mark)
            return refusal(RefusalKind::MarkInside,
                           fmt::format(msg::mark_inside, *mark, clip_for_message(part.text), input.symbol));
    }
    return std::nullopt;
}

}  // namespace tal
