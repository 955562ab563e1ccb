#include "intent/words.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "intent/help.hpp"
#include "intent/numbers.hpp"
#include "intent/ordinal.hpp"
#include "tal/ask/words.hpp"
#include "tal/num.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/lexicon.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

namespace msg {
// Follows the refused word, which stands in double quotes before it; the help text ends it.
constexpr std::string_view refused_tail =
    "\" is not something this app does: it computes and shows, offline, and changes nothing on the computer. ";
}  // namespace msg

// The politeness and filler phrases that open a request, tried in this order. Only these are taken
// off a sentence's start: the program's other words without meaning ("pls", "cheers") stay for the
// readers, which pass over them or hand them to the reader of a value.
constexpr std::array<std::string_view, 28> leading_phrases = {"please",     "can you",     "could you",
                                                              "would you",  "will you",    "can i",
                                                              "i want to",  "i'd like to", "i would like to",
                                                              "id like to", "let's",       "lets",
                                                              "let me",     "now",         "then",
                                                              "ok",         "okay",        "hey",
                                                              "so",         "and",         "also",
                                                              "just",       "kindly",      "go ahead and",
                                                              "try to",     "i need to",   "you should",
                                                              "next"};

// A word a request's wording ends with ("please", "thanks", "for", "me"), as the lexicon lists them.
bool trailing_word(const Word& word) { return listed(tal::lexicon::trailing_politeness, word); }

bool polite_or_thanks(const Word& word) {
    return listed(tal::lexicon::politeness, word) || listed(tal::lexicon::thanks, word);
}

// Words after which "next" is a command of its own ("next figure", "next figures").
constexpr std::array<std::string_view, 10> next_keepers = {"one",    "plot",  "graph",  "chart",  "figure",
                                                           "result", "plots", "graphs", "charts", "figures"};
// The words before a trailing word that keep it ("show me", "thank you for").
constexpr std::array<std::string_view, 6> trailing_stoppers = {"a", "for", "the", "show", "give", "tell"};
// The words of thanks a "?" or "!" may stand beside at a request's end ("copy the answer, thanks?").
constexpr std::array<std::string_view, 3> closing_thanks = {"thanks", "thank", "please"};

constexpr std::array<std::string_view, 26> refused_words = {
    "buy",     "pay",     "send",    "post",     "kill",     "hack",     "wipe",     "erase",    "email",
    "share",   "print",   "tweet",   "delete",   "upload",   "e-mail",   "reboot",   "format",   "remove",
    "install", "publish", "restart", "download", "purchase", "shutdown", "password", "uninstall"};

// The words content_words leaves out: the one list of them.
// Besides the words without meaning of the lexicon (articles, politeness, "now", "just").
constexpr std::array<std::string_view, 31> stop_words = {
    "of", "for",  "to", "my",   "this",  "that",  "its",   "it's", "value",  "me",        "on",
    "in", "at",   "is", "be",   "and",   "input", "field", "box",  "number", "parameter", "setting",
    "so", "with", "by", "some", "again", "there", "here",  "your", "one"};

bool is_in_list(std::string_view word, std::initializer_list<std::string_view> list) {
    for (std::string_view item : list)
        if (item == word) return true;
    return false;
}

template <size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
    for (std::string_view item : list)
        if (item == word) return true;
    return false;
}

using tal::text::is_ascii_letter;
using tal::text::is_digit;

// A letter or digit as the content filter counts them: ASCII, or beyond the Latin-1 signs.
bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c) || (c >= '0' && c <= '9');
    return c > 0xA9 && tal::text::is_alphanumeric(c);
}

// A sentence with its marks made words of their own, dashes blanks, curly quotes straight and
// thousands separators gone; `inserted` tells, byte by byte, the blanks put around marks from those
// the user wrote.
struct MarkedSentence {
    std::string text;
    std::vector<bool> inserted;
    // Byte by byte, where the character it stands for begins and ends in the sentence as typed.
    std::vector<size_t> source_begin, source_end;
    // Where the thousands separators that were dropped stand in the sentence.
    std::vector<size_t> dropped_commas;
};

// The thousands separators a sentence drops, by where they stand: each comma of a number written in
// groups of three digits ("1,000", "1,000,000", "2,500.5"). A run of digits and commas that is no
// such number keeps its commas, for the reader to refuse as the ambiguous marks they are: a decimal
// comma ("1,5", "3,1416", "5,00", a lone "0,500", "1.234,567" after a decimal point) and a list
// written without blanks ("1,10,100,1000", where "10,100" alone would look like ten thousand one
// hundred). So do the thousands commas of a list whose items a comma parts ("[1,200, 850]", "1,200,
// 850"): the commas of two kinds are seen as typed, and the reader refuses the list.
std::vector<size_t> thousands_separators(std::string_view text) {
    struct Run {
        size_t begin, end;
        std::vector<size_t> commas;
    };
    // Runs of digits with the commas between them.
    std::vector<Run> runs;
    for (size_t at = 0; at < text.size();) {
        if (!is_digit(text[at])) {
            ++at;
            continue;
        }
        Run run{at, at, {}};
        while (run.end < text.size() &&
               (is_digit(text[run.end]) ||
                (text[run.end] == ',' && run.end + 1 < text.size() && is_digit(text[run.end + 1]))))
            if (text[run.end++] == ',') run.commas.push_back(run.end - 1);
        at = run.end;
        if (run.commas.empty()) continue;
        bool grouped = run.commas.front() - run.begin <= 3 && text[run.begin] != '0' &&
                       !(run.begin > 0 && text[run.begin - 1] == '.');
        for (size_t k = 0; k < run.commas.size() && grouped; ++k) {
            const size_t next = k + 1 < run.commas.size() ? run.commas[k + 1] : run.end;
            grouped = next - run.commas[k] == 4;
        }
        if (grouped) runs.push_back(std::move(run));
    }
    if (runs.empty()) return {};
    // The innermost bracket each character stands in (0 outside every bracket), and whether a comma
    // other than a thousands separator stands in that bracket.
    std::vector<size_t> group(text.size(), 0);
    std::vector<size_t> open;
    std::vector<bool> other_comma(1, false);
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (tal::text::is_closing_bracket(c) && !open.empty()) open.pop_back();
        group[at] = open.empty() ? 0 : open.back();
        if (tal::text::is_opening_bracket(c)) {
            other_comma.push_back(false);
            open.push_back(other_comma.size() - 1);
        }
    }
    std::vector<size_t> separators;
    for (const Run& run : runs) separators.insert(separators.end(), run.commas.begin(), run.commas.end());
    for (size_t at = 0; at < text.size(); ++at)
        if (text[at] == ',' && !std::binary_search(separators.begin(), separators.end(), at))
            other_comma[group[at]] = true;
    auto blanks_back = [&](size_t at) {
        while (at > 0 && text[at - 1] == ' ') --at;
        return at;
    };
    auto blanks_on = [&](size_t at) {
        while (at < text.size() && text[at] == ' ') ++at;
        return at;
    };
    std::vector<size_t> dropped;
    for (const Run& run : runs) {
        bool list = false;
        if (group[run.begin] != 0) {
            list = other_comma[group[run.begin]];
        } else {
            // Outside brackets a list's items are parted by a comma and a blank: "1,200, 850".
            const size_t after = blanks_on(run.end);
            const bool item_after = after < text.size() && text[after] == ',' && blanks_on(after + 1) < text.size() &&
                                    is_digit(text[blanks_on(after + 1)]);
            const size_t before = blanks_back(run.begin);
            const bool item_before = before > 0 && text[before - 1] == ',' && blanks_back(before - 1) > 0 &&
                                     is_digit(text[blanks_back(before - 1) - 1]);
            list = item_after || item_before;
        }
        if (!list) dropped.insert(dropped.end(), run.commas.begin(), run.commas.end());
    }
    return dropped;
}

MarkedSentence separate_marks(std::string_view sentence) {
    MarkedSentence out;
    out.dropped_commas = thousands_separators(sentence);
    out.text.reserve(sentence.size() + 16);
    size_t i = 0;
    size_t length = 0;
    auto put = [&](std::string_view bytes, bool inserted) {
        out.text.append(bytes);
        out.inserted.insert(out.inserted.end(), bytes.size(), inserted);
        out.source_begin.insert(out.source_begin.end(), bytes.size(), i);
        out.source_end.insert(out.source_end.end(), bytes.size(), i + length);
    };
    auto around = [&](std::string_view mark) {
        put(" ", true);
        put(mark, false);
        put(" ", true);
    };
    while (i < sentence.size()) {
        const auto decoded = tal::text::decode_at(sentence, i);
        const char32_t c = decoded.code_point;
        length = decoded.length;
        switch (c) {
        case '!':
        case '"':
        case '(':
        case ')':
        case ';':
        case '?':
        case '=': around(sentence.substr(i, 1)); break;
        case U'\u00D7': around("x"); break;
        case U'\u2013':
        case U'\u2014':
        case U'\u2212': {
            // Before a digit, written after a blank or first, any dash is a minus sign ("set Km to –2");
            // elsewhere it is a word of its own that no form reads.
            const bool starts = out.text.empty() || out.text.back() == ' ';
            const size_t next = i + length;
            const bool digit = next < sentence.size() &&
                               (is_digit(sentence[next]) ||
                                (sentence[next] == '.' && next + 1 < sentence.size() && is_digit(sentence[next + 1])));
            if (starts && digit) put("-", false);
            else if (c == U'\u2212') put(sentence.substr(i, length), false);
            else around(sentence.substr(i, length));
            break;
        }
        case ':':
            // A colon that ends a name ("Km: 3") is a word of its own; one inside a value ("A:AACG",
            // "(A:1.5,B:2)") is the value's.
            if (i + 1 >= sentence.size() || tal::text::is_white_space(tal::text::decode_at(sentence, i + 1).code_point))
                around(":");
            else put(":", false);
            break;
        case U'\u2018':
        case U'\u2019': put("'", false); break;
        case U'\u201C':
        case U'\u201D': put("\"", false); break;
        case ',':
            // A thousands separator goes ("1,000" is one word 1000). Any other comma between digits is
            // part of the one value written there ("0,500", "1,5"), which the reader refuses as
            // ambiguous; it never cuts the sentence.
            if (std::binary_search(out.dropped_commas.begin(), out.dropped_commas.end(), i)) break;
            if (tal::is_comma_between_digits(sentence.substr(0, i), sentence.substr(i + 1))) put(",", false);
            else around(",");
            break;
        default: put(sentence.substr(i, length), false);
        }
        i += length;
    }
    return out;
}

bool all_ascii_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

bool is_unit_character(char32_t c) {
    return is_ascii_letter(c) || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03A9' || c == '/' || c == '%' ||
           (c >= 0x80 && tal::text::is_alphabetic(c));
}

// Where a leading number in figures ends ("120" of "120ohm", "2.5e-3" of "2.5e-3A"), or 0.
size_t number_prefix_length(std::string_view piece) {
    size_t i = 0;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
    size_t mantissa = i;
    while (i < piece.size() && (is_digit(piece[i]) || piece[i] == '.')) ++i;
    if (i == mantissa) return 0;
    if (i < piece.size() && (piece[i] == 'e' || piece[i] == 'E')) {
        size_t k = i + 1;
        if (k < piece.size() && (piece[k] == '+' || piece[k] == '-')) ++k;
        size_t digits = k;
        while (k < piece.size() && is_digit(piece[k])) ++k;
        if (k > digits) i = k;  // an "e" without digits belongs to the unit
    }
    return i;
}

Word make_word(std::string_view text, bool after_blank = false) {
    return Word{tal::text::to_lower(text), std::string(text), after_blank};
}

// The words of one piece between blanks; only the first stands after a blank, when the user wrote one.
void add_piece_words(std::string_view piece, bool after_blank, std::vector<Word>& words) {
    if (piece.size() > 1 && piece.back() == '.') piece.remove_suffix(1);
    while (!piece.empty() && piece.front() == '\'') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == '\'') piece.remove_suffix(1);
    if (piece.empty() || piece == ".") return;

    size_t x = piece.find_first_of("xX");
    if (x != std::string_view::npos && x > 0 && x + 1 < piece.size() && all_ascii_digits(piece.substr(0, x)) &&
        all_ascii_digits(piece.substr(x + 1))) {
        words.push_back(make_word(piece.substr(0, x), after_blank));
        words.push_back(Word{"x", "x", false});
        words.push_back(make_word(piece.substr(x + 1)));
        return;
    }

    // "3rd" is an ordinal, read as one word, not the number 3 with a unit "rd".
    size_t number = digit_ordinal(piece) ? 0 : number_prefix_length(piece);
    if (number > 0 && number < piece.size() && looks_like_number(piece.substr(0, number))) {
        bool all_unit = true;
        for (char32_t c : tal::text::code_points(piece.substr(number)))
            if (!is_unit_character(c)) {
                all_unit = false;
                break;
            }
        if (all_unit) {
            words.push_back(make_word(piece.substr(0, number), after_blank));
            words.push_back(make_word(piece.substr(number)));
            return;
        }
    }
    words.push_back(make_word(piece, after_blank));
}

bool starts_with_phrase(std::span<const Word> words, std::string_view phrase) {
    size_t i = 0;
    while (!phrase.empty()) {
        size_t blank = phrase.find(' ');
        std::string_view part = phrase.substr(0, blank);
        if (i >= words.size() || words[i].lower != part) return false;
        ++i;
        phrase = blank == std::string_view::npos ? std::string_view() : phrase.substr(blank + 1);
    }
    return true;
}

size_t phrase_word_count(std::string_view phrase) {
    size_t n = 1;
    for (char c : phrase)
        if (c == ' ') ++n;
    return n;
}

// How many words the politeness phrase that opens the words takes; 0 when none does.
size_t leading_phrase_length(std::span<const Word> words) {
    for (std::string_view phrase : leading_phrases) {
        if (phrase == "next") {
            if (words.size() >= 2 && words[0].lower == "next") {
                if (words[1].lower == ",") return 2;
                if (!is_one_of(words[1].lower, next_keepers)) return 1;
            }
            return 0;
        }
        if (starts_with_phrase(words, phrase)) return phrase_word_count(phrase);
    }
    return 0;
}

bool in_phrase_list(const Word& written) {
    const std::string_view word = written.lower;
    for (std::string_view phrase : leading_phrases)
        for (size_t start = 0;;) {
            const size_t blank = phrase.find(' ', start);
            if (phrase.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start) == word)
                return true;
            if (blank == std::string_view::npos) break;
            start = blank + 1;
        }
    return false;
}

// A word's typed characters without the apostrophes its text lost at its ends ("'GATTACA'", a curly
// "‘20’"): a value is handed on as typed, but never with quotes the sentence's words drop.
std::string without_end_quotes(std::string typed) {
    auto quote_at = [&](size_t at) {
        if (typed.compare(at, 1, "'") == 0) return size_t{1};
        if (typed.compare(at, 3, "\u2018") == 0 || typed.compare(at, 3, "\u2019") == 0) return size_t{3};
        return size_t{0};
    };
    size_t begin = 0;
    while (begin < typed.size()) {
        const auto decoded = tal::text::decode_at(typed, begin);
        if (!tal::text::is_white_space(decoded.code_point)) break;
        begin += decoded.length;
    }
    while (const size_t length = quote_at(begin)) typed.erase(begin, length);
    for (;;) {
        if (typed.size() > begin && typed.back() == '\'') typed.pop_back();
        else if (typed.size() >= begin + 3 && (typed.ends_with("\u2018") || typed.ends_with("\u2019")))
            typed.resize(typed.size() - 3);
        else break;
    }
    return typed;
}

// The first character of the next piece after white space from `at`, or 0 at the end.
char next_piece_start(std::string_view text, size_t at) {
    while (at < text.size()) {
        const auto decoded = tal::text::decode_at(text, at);
        if (!tal::text::is_white_space(decoded.code_point)) return text[at];
        at += decoded.length;
    }
    return 0;
}

// The sentence without its invisible characters (zero-width characters and direction marks), so
// that a word reads as it looks ("n\u200Bo" is "no"); `origin` maps each byte of it, and its end, to
// where it stands in the sentence as typed. A value is still handed on as typed, invisible characters
// included: whether one inside a number ("1\u00AD20") is read is the reader's to say.
struct VisibleText {
    std::string text;
    std::vector<size_t> origin;
};

VisibleText visible_text(std::string_view sentence) {
    VisibleText visible;
    for (size_t at = 0; at < sentence.size();) {
        const auto decoded = tal::text::decode_at(sentence, at);
        if (!tal::text::is_invisible_mark(decoded.code_point)) {
            visible.text.append(sentence.substr(at, decoded.length));
            for (size_t k = 0; k < decoded.length; ++k) visible.origin.push_back(at + k);
        }
        at += decoded.length;
    }
    visible.origin.push_back(sentence.size());
    return visible;
}

// Gives each word the characters the sentence as typed holds for it. The thousands separators are
// gone from what was typed too, so that an input that takes one number is handed "1000";
// `typed_with_commas` keeps them for any other input, whose reader judges "[1,200,850]" as typed.
class TypedSpans {
public:
    TypedSpans(std::string_view sentence, const VisibleText& visible, const MarkedSentence& marked)
        : m_sentence(sentence), m_visible(visible), m_marked(marked) {
        for (size_t at : marked.dropped_commas) m_dropped.push_back(visible.origin[at]);
    }

    // The words of one piece of the marked text, [from, to), each given the characters typed for it:
    // the first from the end of the word before, the last to the end of the piece.
    void give(std::vector<Word>& words, size_t first_new, size_t from, size_t to) {
        size_t cursor = from;
        for (size_t w = first_new; w < words.size(); ++w) {
            size_t end = to;
            if (w + 1 < words.size()) {
                const size_t found = std::string_view(m_marked.text).substr(0, to).find(words[w].text, cursor);
                end = found == std::string_view::npos ? std::min(cursor + 1, to) : found + words[w].text.size();
            }
            const size_t typed_end = end > from ? m_marked.source_end[end - 1] : m_typed_until;
            if (typed_end > m_typed_until) {
                words[w].typed = without_end_quotes(span(m_typed_until, typed_end, false));
                if (std::string as_typed = without_end_quotes(span(m_typed_until, typed_end, true));
                    as_typed != words[w].typed)
                    words[w].typed_with_commas = std::move(as_typed);
            }
            m_typed_until = std::max(m_typed_until, typed_end);
            cursor = end;
        }
    }

private:
    // The sentence as typed for the visible text [from, to): past the invisible characters that
    // follow it when a visible one comes after them, and to the sentence's end for the last word,
    // whose value ("2\u00AD") the reader judges whole.
    std::string span(size_t from, size_t to, bool keep_commas) const {
        const std::vector<size_t>& origin = m_visible.origin;
        const size_t begin = from == 0 ? 0 : origin[from - 1] + 1;
        const size_t end = to == 0 ? 0 : to == m_visible.text.size() ? m_sentence.size() : origin[to - 1] + 1;
        std::string out;
        for (size_t at = begin; at < end; ++at)
            if (keep_commas || !std::binary_search(m_dropped.begin(), m_dropped.end(), at))
                out.push_back(m_sentence[at]);
        return out;
    }

    std::string_view m_sentence;
    const VisibleText& m_visible;
    const MarkedSentence& m_marked;
    std::vector<size_t> m_dropped;  // where the dropped separators stand in the sentence as typed
    size_t m_typed_until = 0;       // where the last word's typed characters end
};

// "0. 15": the point is the number's, written apart from its digits; it is kept, so that the value
// is read (and refused) as written, never as 0 and 15.
void keep_point_apart(std::string_view piece, char next_start, std::vector<Word>& words) {
    if (!(piece.size() > 1 && piece.back() == '.' && looks_like_number(piece.substr(0, piece.size() - 1)) &&
          tal::text::is_digit(static_cast<unsigned char>(next_start))))
        return;
    Word point{".", ".", false};
    if (words.back().typed.ends_with('.')) {
        words.back().typed.pop_back();
        point.typed = ".";
    }
    words.push_back(std::move(point));
}

}  // namespace

std::vector<Word> sentence_words(std::string_view trimmed_sentence) {
    const VisibleText visible = visible_text(trimmed_sentence);
    const MarkedSentence marked = separate_marks(visible.text);
    TypedSpans typed(trimmed_sentence, visible, marked);
    std::vector<Word> words;
    std::string_view rest = marked.text;
    size_t i = 0;
    size_t start = std::string_view::npos;
    bool written_blank = false;  // a blank the user wrote since the last piece
    while (i <= rest.size()) {
        bool blank = true;
        size_t length = 1;
        if (i < rest.size()) {
            auto decoded = tal::text::decode_at(rest, i);
            blank = tal::text::is_white_space(decoded.code_point);
            length = decoded.length;
        }
        if (blank) {
            if (start != std::string_view::npos) {
                const std::string_view piece = rest.substr(start, i - start);
                const size_t first_new = words.size();
                add_piece_words(piece, written_blank, words);
                typed.give(words, first_new, start, i);
                keep_point_apart(piece, next_piece_start(rest, i), words);
                written_blank = false;
            }
            start = std::string_view::npos;
            if (i < rest.size() && !marked.inserted[i]) written_blank = true;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += length;
    }
    return words;
}

namespace {

// The most words a phrase of the program's own words without meaning takes ("thank you very much"):
// how far past the request's trailing words one begun before them may reach.
constexpr size_t longest_closing_phrase = 4;

// Where the program's own words without meaning close the words [from, to) ("pls", "thx", "cheers",
// "thank you very much", ":)", "go home right away"), as the engine's one count of them reads them,
// whole phrases first, by lower case as every list is compared with a sentence's words; and where
// they end. They are no politeness of the sentence's wording: a value written last may hold them,
// and its reader says. A phrase whose last word the wording takes off ("many thanks", "yes please")
// is still one phrase, and the words closing it past `to` are part of it, so no word of it is left
// behind as a value's word. A request of them alone keeps its first word.
std::pair<size_t, size_t> closing_run(const std::vector<Word>& words, size_t from, size_t to) {
    if (to - from < 2) return {to, to};
    const size_t reach = std::min(words.size(), to + longest_closing_phrase - 1);
    std::vector<tal::lexicon::Written> written;
    for (size_t i = from; i < reach; ++i) written.push_back(words[i].as_written());
    const std::span<const tal::lexicon::Written> all(written);
    size_t start = to - tal::closing_word_count(all.first(to - from), tal::lexicon::Compared::ByLowerCase);
    size_t end = to;
    for (size_t past = to + 1; past <= reach; ++past)
        if (const size_t n = tal::closing_word_count(all.first(past - from), tal::lexicon::Compared::ByLowerCase);
            past - n < start) {
            start = past - n;
            end = past;
        }
    start = std::max(start, from + 1);
    // "but not now": a time word after a negation is what is not to be done, not politeness.
    while (start < to && listed(tal::lexicon::fillers, words[start])) ++start;
    if (start >= to) return {to, to};
    return {start, end};
}

}  // namespace

size_t closing_at(const std::vector<Word>& clause) {
    const size_t start = closing_run(clause, 0, clause.size()).first;
    // "counts = [1, 2], cheers": whether the mark before the closing words goes with them is the
    // engine's rule, which knows a tree's own ";".
    std::vector<tal::lexicon::Written> written;
    for (const Word& word : clause) written.push_back(word.as_written());
    return tal::sentence_tail_at(written, start);
}

bool only_closing_words(const std::vector<Word>& words) {
    std::vector<tal::lexicon::Written> written;
    for (const Word& word : words) written.push_back(word.as_written());
    return !words.empty() && tal::closing_word_count(written, tal::lexicon::Compared::ByLowerCase) == words.size();
}

// The words kept run from `from` to `to`, cut once at the end: a long run of "please" costs one
// pass, not one shift of the whole sentence per word.
KeptWords politeness_bounds(const std::vector<Word>& words) {
    size_t from = 0;
    size_t to = words.size();
    for (;;) {
        const size_t before = to - from;
        from += leading_phrase_length(std::span<const Word>(words.data() + from, to - from));
        while (from < to && words[from].lower == ",") ++from;
        if (to - from > 2 && words[to - 2].lower == "for" && words[to - 1].lower == "me") {
            to -= 2;
            continue;
        }
        // "copy the answer, thanks?", "copy the answer? thanks": a mark beside the closing thanks is
        // the thanks' own, which asks nothing.
        auto thanks_before = [&](size_t end) {
            return end > from && (is_one_of(words[end - 1].lower, closing_thanks) ||
                                  (end - from > 1 && words[end - 1].lower == "you" && words[end - 2].lower == "thank"));
        };
        if (to - from > 2 && is_in_list(words[to - 1].lower, {"?", "!"}) && thanks_before(to - 1)) {
            --to;
            continue;
        }
        if (to - from > 2 && thanks_before(to) && is_in_list(words[to - 2].lower, {"?", "!"}) &&
            !is_one_of(words[to - 3].lower, trailing_stoppers)) {
            to -= 2;
            continue;
        }
        if (to - from > 3 && words[to - 1].lower == "you" && words[to - 2].lower == "thank" &&
            is_in_list(words[to - 3].lower, {"?", "!"})) {
            to -= 3;
            continue;
        }
        while (to > from && trailing_word(words[to - 1])) {
            if (to - from == 1) break;
            if (is_one_of(words[to - 2].lower, trailing_stoppers)) break;
            if (words[to - 1].lower == "me" && to - from == 2) break;
            --to;
        }
        if (to - from == before) break;
    }
    const auto [closing_from, closing_end] = closing_run(words, from, to);
    return KeptWords{from, closing_from, closing_end};
}

std::vector<Word> strip_politeness(std::vector<Word> words) {
    const KeptWords kept = politeness_bounds(words);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(kept.closing), words.end());
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kept.from));
    return words;
}

bool listed(const tal::lexicon::WordList& list, const Word& word) {
    return tal::lexicon::holds(list, word.as_written(), tal::lexicon::Compared::ByLowerCase);
}

bool may_be_a_value(const Word& word) { return !trailing_word(word); }

bool only_politeness(const std::vector<Word>& words) {
    return !words.empty() &&
           std::all_of(words.begin(), words.end(), [](const Word& word) { return trailing_word(word); });
}

bool is_politeness_word(const Word& word) {
    return word.lower == "," || trailing_word(word) || polite_or_thanks(word) || in_phrase_list(word);
}

std::optional<std::string> refused_request(const std::vector<Word>& words) {
    for (const Word& word : words) {
        if (!is_one_of(word.lower, refused_words)) continue;
        return "\"" + word.text + std::string(msg::refused_tail) + std::string(help_text());
    }
    return std::nullopt;
}

std::string word_stem(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end) {
        auto decoded = tal::text::decode_at(text, begin);
        if (tal::text::is_alphanumeric(decoded.code_point)) break;
        begin += decoded.length;
    }
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (tal::text::is_alphanumeric(tal::text::decode_at(text, start).code_point)) break;
        end = start;
    }
    std::string stem = tal::text::to_lower(text.substr(begin, end - begin));
    if (stem.size() > 3 && stem.back() == 's' && stem[stem.size() - 2] != 's') stem.pop_back();
    return std::string(tal::text::char_slice(stem, 0, 6));
}

bool has_stem(const std::vector<std::string>& texts, std::string_view word) {
    const std::string stem = word_stem(word);
    for (const std::string& text : texts)
        if (word_stem(text) == stem) return true;
    return false;
}

std::string words_text(const std::vector<Word>& words) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out += words[i].text;
    }
    return out;
}

std::string written_text(const std::vector<Word>& words) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && words[i].after_blank) out.push_back(' ');
        out += words[i].text;
    }
    return out;
}

std::string typed_text(const std::vector<Word>& words) {
    std::string out;
    for (const Word& word : words) {
        if (word.typed.empty()) return written_text(words);
        out += word.typed;
    }
    return std::string(tal::text::trim(out));
}

std::string typed_text_with_commas(const std::vector<Word>& words) {
    std::string out;
    for (const Word& word : words) {
        if (word.typed.empty()) return written_text(words);
        out += word.typed_with_commas.empty() ? word.typed : word.typed_with_commas;
    }
    return std::string(tal::text::trim(out));
}

std::vector<size_t> bracket_depths(const std::vector<Word>& words) {
    std::vector<std::string_view> texts;
    texts.reserve(words.size());
    for (const Word& word : words) texts.push_back(word.text);
    return tal::text::bracket_depths(texts);
}

bool looks_like_number(std::string_view text) {
    if (text.empty() || text.back() == '.') return false;
    std::string_view rest = text;
    if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);
    if (rest.empty() || !(is_digit(rest.front()) || rest.front() == '.')) return false;
    return figures_value(rest).has_value();
}

std::vector<std::string> content_words(const std::vector<Word>& words) {
    std::vector<std::string> out;
    for (const Word& word : words) {
        if (is_one_of(word.lower, stop_words) || is_meaningless(word)) continue;
        bool holds = false;
        for (char32_t c : tal::text::code_points(word.lower))
            if (is_letter_or_digit(c)) {
                holds = true;
                break;
            }
        if (holds) out.push_back(word.lower);
    }
    return out;
}

bool is_meaningless(const Word& word) {
    return tal::lexicon::is_word_without_meaning(word.as_written(), tal::lexicon::Compared::ByLowerCase);
}

bool is_preposition(const Word& word) {
    return is_in_list(word.lower, {"to", "by", "for", "from", "of", "in", "on", "off", "at", "with", "than", "into",
                                   "onto", "about"});
}

bool is_dash_word(const Word& word) { return is_in_list(word.lower, {"-", "\u2013", "\u2014", "\u2212"}); }

bool is_demonstrative(const Word& word) { return listed(tal::lexicon::pronouns, word); }

namespace {

// Signs that compare: less, greater, their "or equal" and "not" forms, and not equal.
bool is_comparison_sign(char32_t c) {
    switch (c) {
    case '<':
    case '>':
    case U'\u2260':  // not equal
    case U'\u2264':  // less or equal
    case U'\u2265':  // greater or equal
    case U'\u2266':
    case U'\u2267':
    case U'\u226A':  // much less, much greater
    case U'\u226B':
    case U'\u226E':  // not less, not greater
    case U'\u226F':
    case U'\u2270':
    case U'\u2271':
    case U'\u2272':
    case U'\u2273':
    case U'\u2276':
    case U'\u2277':
    case U'\u2A7D':  // slanted less or equal, greater or equal
    case U'\u2A7E': return true;
    default: return false;
    }
}

bool made_of_comparison_signs(std::string_view text) {
    if (text.empty()) return false;
    for (char32_t c : tal::text::code_points(text))
        if (!is_comparison_sign(c)) return false;
    return true;
}

// The next word written right after this one, with no blank between ("=" of "<=").
bool glued_after(const std::vector<Word>& words, size_t at, std::string_view text) {
    return at + 1 < words.size() && !words[at + 1].after_blank && words[at + 1].text == text;
}

}  // namespace

std::optional<Comparison> comparison_at(const std::vector<Word>& words, size_t at) {
    if (at >= words.size()) return std::nullopt;
    const std::string& text = words[at].text;
    if (made_of_comparison_signs(text)) {
        if (glued_after(words, at, "=")) return Comparison{2, text + "="};
        return Comparison{1, text};
    }
    // "!=", and "=<" or "=>" written the other way round: "!" and "=" are words of their own.
    if (text == "!" && glued_after(words, at, "=")) return Comparison{2, "!="};
    if (text == "=" && at + 1 < words.size() && !words[at + 1].after_blank &&
        made_of_comparison_signs(words[at + 1].text))
        return Comparison{2, "=" + words[at + 1].text};
    return std::nullopt;
}

std::optional<std::string> comparison_in(const std::vector<Word>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        if (auto comparison = comparison_at(words, i)) return comparison->text;
    return std::nullopt;
}

}  // namespace talvio::intent
