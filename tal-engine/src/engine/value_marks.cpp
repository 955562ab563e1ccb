#include "tal/engine/value_marks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "splitters.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view refused_mark =
    "'{}' between {} and {} is not read: write the value of {} itself, with only {} before it";
}  // namespace msg

// A bound that begins with a carrier word is quoted whole: "at least" is no "at" and a "least".
bool bound_after_a_carrier(std::string_view phrase) {
    const size_t blank = phrase.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view first = phrase.substr(0, blank);
    return std::any_of(value_carriers.begin(), value_carriers.end(),
                       [&](const Carrier& carrier) { return carrier.text == first; });
}

// The signs a number may begin with.
constexpr std::array<std::string_view, 4> signs = {"+", "-", "\u2212", "\u2013"};

// The quotes a value may stand in: the reader judges them.
bool is_quote(char32_t c) {
    return c == U'"' || c == U'\'' || c == U'\u2018' || c == U'\u2019' || c == U'\u201c' || c == U'\u201d';
}

char32_t code_at(std::string_view text, size_t at) {
    return at < text.size() ? text::decode_at(text, at).code_point : 0;
}

size_t next_at(std::string_view text, size_t at) { return at + text::decode_at(text, at).length; }

bool blank_at(std::string_view text, size_t at) { return at < text.size() && text::is_white_space(code_at(text, at)); }

size_t skip_blanks(std::string_view text, size_t at) {
    return at >= text.size() ? at : text.size() - text::trim_start(text.substr(at)).size();
}

bool letter_at(std::string_view text, size_t at) { return at < text.size() && text::is_alphabetic(code_at(text, at)); }

// How far a word runs. A carrier, a phrase standing apart or a piece of a mark is a whole word:
// letters, digits and "_", beginning with a letter ("is2" is no "is"). A known word inside a mark
// as typed is a run of letters, which a digit or "_" glued on ends ("about2 3" holds "about").
enum class WordRule { Whole, Letters };

// Where the word from `at` ends; `at` itself when no word runs there.
size_t word_end(std::string_view text, size_t at, WordRule rule = WordRule::Whole) {
    while (at < text.size()) {
        // ASCII letters (and digits) are in a word by either rule.
        at = rule == WordRule::Letters ? text::ascii_letters_end(text, at) : text::ascii_alphanumerics_end(text, at);
        if (at >= text.size()) break;
        const char32_t c = code_at(text, at);
        const bool in_word = rule == WordRule::Letters ? text::is_alphabetic(c) : text::is_alphanumeric(c) || c == U'_';
        if (!in_word) break;
        at = next_at(text, at);
    }
    return at;
}

// The word that begins at `at` with a letter, by the rule; empty when none does.
std::string_view word_at(std::string_view text, size_t at, WordRule rule) {
    if (!letter_at(text, at)) return {};
    return text.substr(at, word_end(text, at, rule) - at);
}
template <class = void>
std::string_view word_at(std::string&&, size_t, WordRule) = delete;

// The end of the phrase's words written from `at`, blanks between them, whole words by the rule,
// any case.
std::optional<size_t> phrase_end(std::string_view text, size_t at, std::string_view phrase,
                                 WordRule rule = WordRule::Whole) {
    size_t pos = at;
    size_t from = 0;
    while (true) {
        const size_t blank = phrase.find(' ', from);
        const std::string_view part = phrase.substr(from, blank == std::string_view::npos ? std::string_view::npos
                                                                                          : blank - from);
        const std::string_view word = word_at(text, pos, rule);
        if (word.empty() || text::to_lower(word) != part) return std::nullopt;
        pos += word.size();
        if (blank == std::string_view::npos) return pos;
        const size_t after = skip_blanks(text, pos);
        if (after == pos) return std::nullopt;
        pos = after;
        from = blank + 1;
    }
}

// A character of a mark: anything that is no letter, digit, blank, opening bracket or quote.
bool mark_character_at(std::string_view text, size_t at) {
    if (at >= text.size()) return false;
    const char32_t c = code_at(text, at);
    return !text::is_alphanumeric(c) && !text::is_white_space(c) && !text::is_opening_bracket(c) && !is_quote(c);
}

bool digit_at(std::string_view text, size_t at) { return at < text.size() && text::is_digit(code_at(text, at)); }

// A number begins at `at`: a digit, or a point and a digit.
bool number_at(std::string_view text, size_t at) {
    return digit_at(text, at) || (at < text.size() && text[at] == '.' && digit_at(text, at + 1));
}

std::optional<size_t> sign_end(std::string_view text, size_t at) {
    for (std::string_view sign : signs)
        if (text.substr(at).starts_with(sign)) return at + sign.size();
    return std::nullopt;
}

// "=" or ":" ends at `end` with no other mark glued on, or with a sign of the number after it ("=-0.5").
bool alone(std::string_view text, size_t end) {
    if (!mark_character_at(text, end)) return true;
    const std::optional<size_t> sign = sign_end(text, end);
    return sign && number_at(text, *sign);
}

// The end of the carrier written at `at`, or nothing. "=" and ":" carry only standing alone: ":="
// and "==" are marks of their own.
using CarrierAt = std::function<std::optional<size_t>(std::string_view, size_t)>;

CarrierAt table_carriers(Door door) {
    return [door](std::string_view text, size_t at) -> std::optional<size_t> {
        for (const Carrier& carrier : value_carriers) {
            if ((carrier.doors & static_cast<uint8_t>(door)) == 0) continue;
            if (carrier.text == "=" || carrier.text == ":") {
                if (text.substr(at).starts_with(carrier.text) && alone(text, at + 1)) return at + 1;
                continue;
            }
            if (auto end = phrase_end(text, at, carrier.text)) return end;
        }
        return std::nullopt;
    };
}

// The end of one piece of a mark from `at`: a word, or a run of mark characters up to a sign that
// begins a number.
size_t mark_piece_end(std::string_view text, size_t at) {
    if (letter_at(text, at) || digit_at(text, at)) return word_end(text, at);
    size_t end = at;
    while (mark_character_at(text, end)) {
        if (end > at)
            if (auto sign = sign_end(text, end); sign && number_at(text, *sign)) break;
        end = next_at(text, end);
    }
    return end == at ? next_at(text, at) : end;
}

using ValueBegins = std::function<bool(std::string_view, size_t)>;

// Reads carriers, then whatever else stands before the value, which is the mark.
ValueMark read_marks(std::string_view text, const CarrierAt& carrier_at, const ValueBegins& begins) {
    bool carried = false;
    size_t at = skip_blanks(text, 0);
    size_t after_carriers = at;
    // Where carriers after the first begin: the first links the name to what follows, and carriers
    // after it are words of the value's own text ("k = of about 2" writes "of about 2" for k), so a
    // refused mark is quoted from there, as the reader quotes that text wherever it is written.
    std::optional<size_t> later_carriers;
    std::optional<size_t> mark_start;
    size_t mark_end = 0;
    while (at < text.size()) {
        // A sign against a number begins it after a blank, a carrier or a mark; "N+5" is a sum, and
        // after a carrier even a sign apart is the value's, for the reader to judge.
        if (auto sign = sign_end(text, at))
            if ((number_at(text, *sign) && at > 0) || (carried && !mark_start)) break;
        if (begins(text, at)) break;
        // After a carrier, a mark written against the value ("= ~3", "= \uff0d2") is the value's own
        // text, for the reader to judge as it judges that text wherever it is written.
        if (carried && !mark_start && mark_character_at(text, at) && begins(text, mark_piece_end(text, at))) break;
        if (!mark_start) {
            const std::optional<size_t> bound_end = lexicon::phrase_at(lexicon::bound_phrases, text, at);
            const bool bound = bound_end && bound_after_a_carrier(text::to_lower(text.substr(at, *bound_end - at)));
            if (!bound)
                if (auto end = carrier_at(text, at)) {
                    if (carried && !later_carriers) later_carriers = at;
                    carried = true;
                    at = after_carriers = skip_blanks(text, *end);
                    continue;
                }
            mark_start = at;
        }
        mark_end = mark_piece_end(text, at);
        at = skip_blanks(text, mark_end);
    }
    const ValueMark::Kind passed = carried ? ValueMark::Kind::Carrier : ValueMark::Kind::None;
    // No value found after the words: nothing is refused, and the value begins after the carriers.
    if (!mark_start) return ValueMark{passed, at, {}};
    if (at >= text.size()) return ValueMark{passed, after_carriers, {}};
    if (later_carriers) mark_start = later_carriers;
    return ValueMark{ValueMark::Kind::Refused, at, std::string(text.substr(*mark_start, mark_end - *mark_start)),
                     *mark_start};
}

bool number_begins(std::string_view text, size_t at) {
    if (number_at(text, at)) return true;
    const char32_t c = code_at(text, at);
    return text::is_opening_bracket(c) || is_quote(c);
}

bool text_begins(std::string_view text, size_t at) { return !mark_character_at(text, at); }

// The letters of a text for comparing choices: blanks, "-" and "_" left out, lower case.
std::string choice_letters(std::string_view text) {
    std::string out;
    for (char32_t c : text::code_points(text))
        if (!text::is_white_space(c) && c != U'-' && c != U'_') text::append_utf8(out, c);
    return text::to_lower(out);
}

}  // namespace

// The marks an older rule knew: comparisons, estimates, "±" and arithmetic. They no longer say what
// may stand before a value (the carriers table does); they only tell, of words found before a choice
// or at the start of a value's text, the ones that bound or estimate it from the value's own words.
namespace {
namespace listed {

// A mark written against the value, or made of words, counts only when the older rule knew a piece
// of it: "~2" and "about 2" are marks, "—2", "to 5" and "minus 5" the value's own text for its
// type to name.
bool knows_piece_of(std::string_view mark) {
    if (lexicon::mark_in(lexicon::paired_marks, mark) || lexicon::mark_in(lexicon::comparing_marks, mark)) return true;
    if (lexicon::any_listed(lexicon::arithmetic_marks, [&](std::string_view known) {
            return mark.find(known) != std::string_view::npos && !sign_end(known, 0);
        }))
        return true;
    const std::string lower = text::to_lower(mark);
    for (size_t at = 0; at < lower.size(); ++at) {
        if (at > 0 && text::is_alphabetic(static_cast<unsigned char>(lower[at - 1]))) continue;
        if (lexicon::phrase_at(lexicon::bound_phrases, lower, at, lexicon::WordEnd::AfterLetters) ||
            lexicon::phrase_at(lexicon::estimate_words, lower, at, lexicon::WordEnd::AfterLetters))
            return true;
        if (lower.substr(at).starts_with("x") &&
            (at + 1 == lower.size() || !text::is_alphabetic(static_cast<unsigned char>(lower[at + 1]))))
            return true;
    }
    return false;
}

}  // namespace listed
}  // namespace

ValueMark read_value_mark(std::string_view after_name, Door door, ValueStart start) {
    return read_marks(after_name, table_carriers(door),
                      start == ValueStart::Number ? ValueBegins(number_begins) : ValueBegins(text_begins));
}

ValueMark read_choice_mark(std::string_view after_name, Door door, const ProcedureInput& input) {
    // A choice begins at a word from which its words, and only whole words, spell a listed choice.
    auto begins = [&input](std::string_view text, size_t at) {
        // A choice in quotes is the reader's to judge, as it judges it wherever it is written.
        if (is_quote(code_at(text, at))) return true;
        // A choice may be a word or a number ("2", "10").
        if (!letter_at(text, at) && !digit_at(text, at)) return false;
        size_t end = at;
        while (end < text.size()) {
            end = word_end(text, end);
            const std::string letters = choice_letters(text.substr(at, end - at));
            for (const std::string& choice : input.choices)
                if (choice_letters(choice) == letters) return true;
            // Words of a choice are parted by blanks, "-" or "_".
            size_t next = end;
            while (next < text.size() && (blank_at(text, next) || text[next] == '-' || text[next] == '_')) ++next;
            if (next == end || !(letter_at(text, next) || digit_at(text, next))) return false;
            end = next;
        }
        return false;
    };
    ValueMark mark = read_marks(after_name, table_carriers(door), begins);
    // Words before a choice are a mark only where they bound or estimate ("about kosambi"); "not
    // rooted" is a text that names no choice, for the reader to name the choices.
    bool words = false;
    for (char32_t c : text::code_points(mark.mark)) words = words || text::is_alphanumeric(c);
    if (mark.kind == ValueMark::Kind::Refused && words && !listed::knows_piece_of(mark.mark))
        return ValueMark{ValueMark::Kind::None, mark.mark_at, {}};
    return mark;
}

std::optional<ValueMark> leading_refused_mark(std::string_view value_text) {
    const std::string_view text = value_text;
    const size_t at = skip_blanks(text, 0);
    if (at >= text.size() || number_begins(text, at)) return std::nullopt;
    // "-5" is a number and "-inf" the type's to name; "- 5" and "+ [1, 2]" are a sum or a
    // difference.
    if (auto sign = sign_end(text, at); sign && *sign < text.size() && !blank_at(text, *sign) &&
                                        (!mark_character_at(text, *sign) || number_at(text, *sign)))
        return std::nullopt;
    // Whatever stands before the first number or list is the mark; a text with no number after it
    // ("inf", "x3", "~") is no number at all, for the type to name.
    ValueMark mark = read_marks(
        text, [](std::string_view, size_t) -> std::optional<size_t> { return std::nullopt; }, number_begins);
    if (mark.kind != ValueMark::Kind::Refused) return std::nullopt;
    // Words are a mark standing apart from the number ("about 2"); glued on through a sign
    // ("inf/1") they are one text that is no number.
    bool words = false;
    for (char32_t c : text::code_points(mark.mark)) words = words || text::is_alphanumeric(c);
    const bool apart = blank_at(text, mark.value_at - 1);
    if (words && !apart) return std::nullopt;
    // Symbols standing apart are a mark of any kind ("≲ 3", ":= 3"); words, or symbols written
    // against the number, only where the marks known before name a piece of them.
    if ((words || !apart) && !listed::knows_piece_of(mark.mark)) return std::nullopt;
    return mark;
}

namespace {

// The pieces of a text between its blanks, with where each begins.
struct Piece {
    size_t at;
    std::string_view text;
};

std::vector<Piece> pieces_of(std::string_view text) {
    std::vector<Piece> pieces;
    size_t at = skip_blanks(text, 0);
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size()) {
            end = text::ascii_alphanumerics_end(text, end);  // never blank
            if (end >= text.size() || blank_at(text, end)) break;
            end = next_at(text, end);
        }
        pieces.push_back(Piece{at, text.substr(at, end - at)});
        at = skip_blanks(text, end);
    }
    return pieces;
}
template <class = void>
std::vector<Piece> pieces_of(std::string&&) = delete;

// A piece as a word of a sentence: as written, without the marks that end a sentence after it
// ("ty!", "please.").
std::string_view sentence_word(std::string_view piece) {
    while (!piece.empty() && (piece.back() == '.' || piece.back() == '!' || piece.back() == '?' || piece.back() == ','))
        piece.remove_suffix(1);
    return piece;
}
template <class = void>
std::string_view sentence_word(std::string&&) = delete;

// The pieces as the words of a sentence, each as typed: a smile whole, any other word without the
// marks that end a sentence after it.
std::vector<lexicon::Written> sentence_words_of(const std::vector<Piece>& pieces) {
    std::vector<lexicon::Written> words;
    for (const Piece& piece : pieces)
        words.push_back(lexicon::holds(lexicon::smiles, lexicon::Splitters::cut_from(piece.text))
                            ? lexicon::Splitters::cut_from(piece.text)
                            : lexicon::Splitters::cut_from(sentence_word(piece.text)));
    return words;
}

// One slip: a letter changed, added, left out, or two side by side swapped.
bool one_slip_apart(std::string_view a, std::string_view b) {
    if (a == b) return false;
    if (a.size() == b.size()) {
        std::vector<size_t> differ;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) differ.push_back(i);
        if (differ.size() == 1) return true;
        return differ.size() == 2 && differ[1] == differ[0] + 1 && a[differ[0]] == b[differ[1]] &&
               a[differ[1]] == b[differ[0]];
    }
    if (a.size() + 1 == b.size()) std::swap(a, b);
    if (b.size() + 1 != a.size()) return false;
    size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    return a.substr(i + 1) == b.substr(i);
}

// The word with each run of one letter written once: "pleeease" is "please", "plss" is "pls".
std::string letters_once(std::string_view word) {
    std::string once;
    for (char c : word)
        if (once.empty() || once.back() != c) once += c;
    return once;
}

}  // namespace

bool is_misspelt_politeness(std::string_view word) {
    const std::optional<std::string> lower = lexicon::as_listed(lexicon::long_politeness.rule(),
                                                                lexicon::Splitters::cut_from(sentence_word(word)));
    if (!lower) return false;
    if (lower->size() >= 4 && lexicon::any_listed(lexicon::long_politeness, [&](std::string_view polite) {
            return one_slip_apart(*lower, polite);
        }))
        return true;
    // A short form with a letter held ("plss", "thxx"): the same word drawn out. A form of two letters
    // drawn out ("taa", "tta", "tyy") spells a sequence's letters as often, so it is no slip.
    for (const lexicon::WordList* list : {&lexicon::politeness, &lexicon::thanks})
        if (lexicon::any_listed(*list, [&](std::string_view polite) {
                return polite.size() > 2 && lower->size() > polite.size() &&
                       letters_once(*lower) == letters_once(polite);
            }))
            return true;
    // A phrase of thanks written without its blanks ("thankyou", "manythanks").
    return lexicon::any_listed(lexicon::thanks_phrases, [&](std::string_view phrase) {
        std::string joined(phrase);
        std::erase(joined, ' ');
        return *lower == joined;
    });
}

size_t closing_word_count(std::span<const lexicon::Written> words, lexicon::Compared compared) {
    size_t end = words.size();
    while (end > 0) {
        // A phrase of thanks is taken whole before its last word alone: "many thanks" leaves no "many".
        size_t phrase = 0;
        for (const lexicon::WordList* list : {&lexicon::thanks_phrases, &lexicon::sign_offs})
            if (phrase == 0) phrase = lexicon::phrase_ending(*list, words.first(end), compared);
        if (phrase > 0) {
            end -= phrase;
            continue;
        }
        const lexicon::Written last = words[end - 1];
        if (lexicon::holds(lexicon::politeness, last, compared) || lexicon::holds(lexicon::thanks, last, compared) ||
            lexicon::holds(lexicon::fillers, last, compared) || lexicon::holds(lexicon::sign_offs, last, compared) ||
            lexicon::holds(lexicon::smiles, last, compared)) {
            --end;
            continue;
        }
        // A smile written as two marks (":" and ")"), each as typed: the two side by side are listed.
        if (end > 1) {
            const std::string_view first = words[end - 2].text(), second = words[end - 1].text();
            if (lexicon::any_listed(lexicon::smiles, [&](std::string_view smile) {
                    return smile.size() == first.size() + second.size() &&
                           text::to_lower(first) == smile.substr(0, first.size()) &&
                           text::to_lower(second) == smile.substr(first.size());
                })) {
                end -= 2;
                continue;
            }
        }
        break;
    }
    return words.size() - end;
}

size_t closing_words_at(std::string_view text, lexicon::Compared compared) {
    const std::vector<Piece> pieces = pieces_of(text);
    const std::vector<lexicon::Written> words = sentence_words_of(pieces);
    const size_t closing = closing_word_count(words, compared);
    return closing == 0 ? text.size() : pieces[pieces.size() - closing].at;
}

namespace {

bool is_parting_mark(std::string_view word) { return word == "," || word == ";"; }

// Whether a ";" at `at` ends a tree: a ")" stands before it with only the tree's root name or
// length between, no "," or "=" of the sentence.
bool ends_a_tree(std::span<const lexicon::Written> words, size_t at) {
    while (at-- > 0) {
        const std::string_view word = words[at].text();
        if (word.ends_with(')')) return true;
        if (is_parting_mark(word) || word == "=" || word.ends_with('=')) return false;
    }
    return false;
}

}  // namespace

size_t sentence_tail_at(std::span<const lexicon::Written> words, size_t closing_at) {
    size_t at = std::min(closing_at, words.size());
    if (at == words.size()) return at;
    while (at > 1 && is_parting_mark(words[at - 1].text()) &&
           !(words[at - 1].text() == ";" && ends_a_tree(words, at - 1)))
        --at;
    return at;
}

TextTail text_tail(std::string_view text, lexicon::Compared compared) {
    // The text as a sentence's words, its marks apart: "KITTY, mate" is "KITTY", "," and "mate", so
    // that "MATE, for now" ends with "for now" alone.
    std::vector<size_t> starts;
    std::vector<lexicon::Written> words;
    // A mark glued on both sides parts as well ("KITTY,cheers"); a smile of two marks (";)") is
    // counted whole by the count of closing words.
    for (const Piece& piece : pieces_of(text)) {
        const std::string_view word = piece.text;
        size_t from = 0;
        // The next "," and the next ";" from m, each found once however many of the other there are.
        size_t comma = word.find(','), semicolon = word.find(';');
        for (size_t m = 0; m <= word.size(); ++m) {
            if (comma < m) comma = word.find(',', m);
            if (semicolon < m) semicolon = word.find(';', m);
            m = std::min({comma, semicolon, word.size()});
            if (m > from) {
                starts.push_back(piece.at + from);
                words.push_back(sentence_words_of({Piece{piece.at + from, word.substr(from, m - from)}}).front());
            }
            if (m < word.size()) {
                starts.push_back(piece.at + m);
                words.push_back(lexicon::Splitters::cut_from(word, m, 1));
            }
            from = m + 1;
        }
    }
    const size_t closing = words.size() - closing_word_count(words, compared);
    if (closing == words.size()) return TextTail{text.size(), text.size(), false};
    const size_t at = sentence_tail_at(words, closing);
    // A tree's own ";" ends it as well: what follows is no part of it.
    const bool tree_ended = closing > 0 && words[closing - 1].text() == ";";
    return TextTail{starts[at], starts[closing], at < closing || tree_ended};
}

std::optional<ValueMark> leading_text_mark(std::string_view value_text) {
    const std::string_view text = value_text;
    const size_t start = skip_blanks(text, 0);
    size_t at = start;
    size_t mark_end = start;
    while (at < text.size()) {
        // A phrase that bounds or estimates, or a word without meaning, standing apart.
        std::optional<size_t> end;
        for (const lexicon::WordList* list :
             {&lexicon::bound_phrases, &lexicon::estimate_words, &lexicon::text_mark_phrases})
            if (!end) end = lexicon::phrase_at(*list, text, at);
        if (!end) {
            // A one-letter word may be a name ("a b c" are taxa); the lexicon's case rule keeps a word
            // in capitals a sequence's ("THE SITTINGS"). Thanks close a sentence and never open a
            // value, so a value's first letters that spell one are its own ("ta gt").
            const std::string_view word = word_at(text, at, WordRule::Whole);
            const lexicon::Written written = lexicon::Splitters::cut_from(word);
            if (text::char_count(word) > 1 && lexicon::is_word_without_meaning(written) &&
                !lexicon::holds(lexicon::thanks, written))
                end = at + word.size();
        }
        if (end) {
            if (!blank_at(text, *end)) break;
            mark_end = *end;
            at = skip_blanks(text, *end);
            continue;
        }
        // Symbols: any standing apart from the value; written against it, those that compare or
        // estimate ("~kosambi"), never a sign or a dash that may be the value's own.
        size_t symbols = at;
        while (mark_character_at(text, symbols)) symbols = next_at(text, symbols);
        if (symbols == at) break;
        const std::string_view run = text.substr(at, symbols - at);
        if (!blank_at(text, symbols) && !listed::knows_piece_of(run)) break;
        mark_end = symbols;
        at = skip_blanks(text, symbols);
        if (!blank_at(text, symbols)) break;
    }
    // Nothing before the value, or nothing after the mark: the value is the type's to read whole.
    if (mark_end == start || at >= text.size()) return std::nullopt;
    return ValueMark{ValueMark::Kind::Refused, at, std::string(text.substr(start, mark_end - start)), start};
}

std::optional<std::string> comparing_mark_in(std::string_view part) {
    // The runs of mark characters that begin and end the part.
    size_t lead = 0;
    while (mark_character_at(part, lead)) lead = next_at(part, lead);
    size_t trail = part.size();
    for (size_t at = lead; at < part.size(); at = next_at(part, at)) {
        // Letters and digits are no mark's characters: a run of them moves the trail past it.
        if (const size_t run = text::ascii_alphanumerics_end(part, at); run > at) {
            trail = run;
            at = run;
            if (at >= part.size()) break;
        }
        if (!mark_character_at(part, at)) trail = next_at(part, at);
    }
    if (lead >= part.size()) trail = part.size();
    auto holds_one_of = [](std::string_view run, const lexicon::WordList& list) {
        return lexicon::mark_in(list, run).has_value();
    };
    // Glued to a name, arithmetic is a mark as it is before a value ("×C", "P/"); a sign or a dash
    // may begin a part ("-1", "-ACGT" of an alignment), and "*" may end one ("MKT*"). Arithmetic
    // alone is no name's mark ("//" of a comment after a tree is the type's to name).
    auto arithmetic_in = [&](std::string_view run, bool trailing) {
        return lead < part.size() && lexicon::any_listed(lexicon::arithmetic_marks, [&](std::string_view mark) {
                   return !sign_end(mark, 0) && !(trailing && mark == "*") && run.find(mark) != std::string_view::npos;
               });
    };
    const std::string_view leading = part.substr(0, lead);
    if (arithmetic_in(leading, false) || holds_one_of(leading, lexicon::comparing_marks) ||
        holds_one_of(leading, lexicon::paired_marks))
        return std::string(leading);
    const std::string_view trailing = part.substr(trail);
    if (arithmetic_in(trailing, true) || holds_one_of(trailing, lexicon::comparing_marks) ||
        holds_one_of(trailing, lexicon::paired_marks))
        return std::string(trailing);
    return std::nullopt;
}

std::optional<ClosingAfterTree> closing_words_after_tree(std::string_view text, lexicon::Compared compared) {
    const size_t start = skip_blanks(text, 0);
    if (start >= text.size() || text[start] != '(') return std::nullopt;
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    // The root's label runs from the last closing bracket to a ";", to its branch length, or to a
    // "," that ends the tree in a sentence ("((A,B),(C,D)), thanks").
    const size_t label_end = std::min({text.find(';', close), text.find(':', close), text.find(',', close)});
    const std::string_view label = text.substr(0, std::min(label_end, text.size()));
    std::vector<Piece> pieces = pieces_of(label.substr(close + 1));
    if (pieces.empty()) return std::nullopt;
    for (Piece& piece : pieces) piece.at += close + 1;
    // As a sentence's words: "ty!" is "ty".
    const std::vector<lexicon::Written> words = sentence_words_of(pieces);
    if (const size_t closing = closing_word_count(words, compared); closing > 0) {
        const size_t at = pieces[pieces.size() - closing].at;
        return ClosingAfterTree{at, std::string(text::trim(label.substr(at))), false};
    }
    const Piece& last = pieces.back();
    if (is_misspelt_politeness(last.text)) return ClosingAfterTree{last.at, std::string(last.text), true};
    return std::nullopt;
}

std::string carriers_named(Door door) {
    std::vector<std::string_view> read;
    // A phrase is made of carriers named on their own: naming them is naming it.
    for (const Carrier& carrier : value_carriers)
        if ((carrier.doors & static_cast<uint8_t>(door)) != 0 && carrier.text.find(' ') == std::string_view::npos)
            read.push_back(carrier.text);
    std::string named;
    for (size_t i = 0; i < read.size(); ++i) {
        if (i > 0) named += i + 1 == read.size() ? " or " : ", ";
        named += fmt::format("\"{}\"", read[i]);
    }
    return named;
}

std::string refused_mark_reason(std::string_view symbol, std::string_view mark, std::string_view value, Door door) {
    return fmt::format(msg::refused_mark, mark, symbol, value, symbol, carriers_named(door));
}

}  // namespace tal
