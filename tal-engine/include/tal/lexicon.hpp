#pragma once
// lexicon: every list of words the doors read a person's text with: the words without meaning
// (politeness, "now", "just", the thanks phrases, the smiles), the articles, the marks that bound
// or estimate a value, the pronouns that take a value set before, the carriers between a name and
// its value, and the magnitude words. Each list says once how it is matched (its case rule), so a
// word is the same word at every door: the question reader, the reader of a value's text, the
// planner. A list kept apart would let a word pass one door and stop at another.
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tal {

namespace lexicon {

// How a list's words are matched with a written word.
enum class CaseRule : uint8_t {
    // In any case: "ABOUT 3" is "about 3".
    AnyCase,
    // In lower case, or with the first letter alone a capital, as a sentence begins ("Please",
    // "Thanks"). A word in capitals ("TY", "THE") is a value's own: a sequence, a name.
    LowerOrCapitalised,
};

class WordList;
enum class WordEnd : uint8_t;

// The pieces a splitter of typed text cuts: a question's token, a planner's word. Each splitter
// declares its own type here, beside the type: only such a piece gives its text to `Written::cut`,
// never another struct that happens to hold a `text`.
template <class Piece>
inline constexpr bool cut_by_a_splitter = false;

// A word or a phrase as the person typed it, case and all: the only thing a list is asked about,
// since the list's case rule judges the case as written. The splitters of typed text make it: a
// question's tokens and the planner's words give theirs with `as_written()`, through `cut`, and the
// engine's own cutters of a value's text (the `Splitters` of its sources, which no public header
// defines) make one of the characters they cut. A word already lowered, or words joined for a call,
// have lost what the rule looks at, and no lookup takes a plain text: outside the splitters no
// string, and no view of one, becomes a `Written`.
class Written {
public:
    // A splitter's piece (a question's token, a planner's word): its `text`, as the splitter cut it.
    template <class Piece>
    requires cut_by_a_splitter<Piece> && requires(const Piece& piece) { std::string_view(piece.text); }
    static constexpr Written cut(const Piece& piece) { return Written(std::string_view(piece.text)); }
    template <class Piece>
    static Written cut(const Piece&&) = delete;  // the view would outlive the piece
    constexpr std::string_view text() const { return m_text; }

private:
    static constexpr Written as_typed(std::string_view typed) { return Written(typed); }
    constexpr explicit Written(std::string_view typed) : m_text(typed) {}
    std::string_view m_text;
    friend struct Splitters;
    // The lexicon's own lookup of a phrase written inside a text, word by word as typed.
    friend std::optional<size_t> phrase_at(const WordList& list, std::string_view text, size_t at, WordEnd end);
};

// One list of words, with its case rule. Its words are the lexicon's own: they are asked about only
// through the lookups below, which apply the rule, so no door compares them its own way.
class WordList {
public:
    constexpr WordList(std::string_view name, CaseRule rule, std::span<const std::string_view> words)
        : m_name(name), m_rule(rule), m_words(words) {}
    std::string_view name() const { return m_name; }  // as the user docs name the list
    CaseRule rule() const { return m_rule; }

private:
    std::string_view m_name;
    CaseRule m_rule;
    std::span<const std::string_view> m_words;  // a phrase is its words parted by one blank
    friend std::span<const std::string_view> listed_words(const WordList& list);
};

// Politeness that asks ("please") and its short forms.
extern const WordList politeness;
// Politeness that thanks ("thanks", "ty") and its short forms.
extern const WordList thanks;
// "now" and "just": words that say nothing of what is asked.
extern const WordList fillers;
// "the", "a", "an".
extern const WordList articles;
// Phrases of thanks whose later words ("you", "much", "lot") mean something elsewhere.
extern const WordList thanks_phrases;
// Words and phrases that end a request and say nothing of it ("right away", "asap", "ok", "lol"):
// the sentence's at its end, never passed over inside it.
extern const WordList sign_offs;
// A smile after a request ("please :)").
extern const WordList smiles;
// Long words of politeness, where one slip still leaves the word plain ("plese").
extern const WordList long_politeness;
// Words that bound or estimate the value after them ("about", "at least", "more than").
extern const WordList bound_phrases;
// Words that estimate, or say the value is not sure ("circa", "nearly", "maybe", "like").
extern const WordList estimate_words;
// Phrases people write before a name or a sequence they are not sure of ("something like").
extern const WordList text_mark_phrases;
// Marks of two characters ("<=", "+="), then marks of one: comparison, approximation and "±",
// then arithmetic (signs among it).
extern const WordList paired_marks;
extern const WordList comparing_marks;
extern const WordList arithmetic_marks;
// Words that take the value (number or text) a sentence set last.
extern const WordList pronouns;
// Words that take that value as the pronouns do, alone or after an article ("same", "the same"),
// but never name an input ("set it to 5" does; "set same to 5" does not).
extern const WordList value_references;
// The words a request's wording ends with ("please", "thanks", "for", "me", "!"): the planner takes
// them off a sentence before any value is read, and no reader takes them for a value's letters.
extern const WordList trailing_politeness;

// Every list above, for the user docs and their test.
std::span<const WordList* const> word_lists();

// A list's words as the lexicon writes them: for the user docs, and for texts made of them (a
// test's corpus); never to compare a written word with, which `holds` and the lookups below do.
std::span<const std::string_view> listed_words(const WordList& list);

// Where a written word is compared with a list. Inside the span a door hands to the reader of a
// value, by the list's case rule: a word in capitals there is the value's ("THE SITTINGS"). Among the
// words of a planner's sentence, which are settled before any reader sees a value, by the word's
// lower-case text alone, whatever the list's rule: "PLEASE GO HOME" goes home, and a value's words
// stripped at the sentence's end ("GATTACA PLEASE") are the sentence's.
enum class Compared : uint8_t { ByListRule, ByLowerCase };

// Whether the word (one word, or a phrase with single blanks) is in the list, by the list's case
// rule or by its lower case alone.
bool holds(const WordList& list, Written word, Compared compared = Compared::ByListRule);
bool holds(const WordList& list, std::string_view, Compared = Compared::ByListRule) = delete;

// The words without meaning, which a sentence may hold anywhere and a value never: politeness,
// thanks, the fillers and the articles, by their case rule or by lower case alone.
bool is_word_without_meaning(Written word, Compared compared = Compared::ByListRule);
bool is_word_without_meaning(std::string_view, Compared = Compared::ByListRule) = delete;

// The written word as the list's case rule compares it: folded to lower case (the one folding, full
// Unicode), or nothing when the rule keeps the word out (a word in capitals for LowerOrCapitalised).
std::optional<std::string> as_listed(CaseRule rule, Written word);

// Whether some word of the list, folded as the list's rule folds the written word, passes `test`:
// how a slip of a listed word is found ("plese" one letter from "please").
bool any_listed(const WordList& list, const std::function<bool(std::string_view listed)>& test);

// How a word of a text ends: after its letters and digits ("at least" in "at least 3"), or after its
// letters alone ("about" in "about3").
enum class WordEnd : uint8_t { AfterLettersAndDigits, AfterLetters };

// The end of the first of the list's words or phrases written at `at` in `text` as whole words,
// blanks between a phrase's words, by the list's case rule; nothing when none stands there.
std::optional<size_t> phrase_at(const WordList& list, std::string_view text, size_t at,
                                WordEnd end = WordEnd::AfterLettersAndDigits);

// The first of the list's marks written anywhere inside `text` ("~" in "A~"), as listed.
std::optional<std::string_view> mark_in(const WordList& list, std::string_view text);

// How many of `words` (each as typed) at their end are one phrase of the list of two words or more
// ("many thanks", "right away"), compared as `compared` says; 0 when they end with none. Each word
// is asked about as written, in its place in the phrase: the first may begin with a capital where
// the list's rule allows one, the later ones are in lower case.
size_t phrase_ending(const WordList& list, std::span<const Written> words, Compared compared = Compared::ByListRule);

}  // namespace lexicon

// One carrier between a name and its value: a mark or words, whole words in any case, and the
// doors that read it.
struct Carrier {
    std::string_view text;
    uint8_t doors;
};

// The doors that read a value after a name, each with the carriers its sentences use.
enum class Door : uint8_t { Question = 1, Planner = 2 };

inline constexpr uint8_t both_doors = static_cast<uint8_t>(Door::Question) | static_cast<uint8_t>(Door::Planner);
inline constexpr uint8_t planner_door = static_cast<uint8_t>(Door::Planner);

// The one table of what may stand between a name and its value. A door reads a word as a carrier
// only where its own sentences use the word so, and the same word is read the same way by every
// door that reads it:
// - "=", ":", "is", "of", "to" and "equals" link a name to its value in a question as in a set
//   sentence ("Km is 2", "the value of Km to 2"): both doors.
// - "at", "as", "be", "equal", "should", "becomes", "into", "with" and "on" are the connectors of a
//   set sentence only ("set Km at 3", "R1 with 5", "turn log on", "Km should be 3"), where the verb
//   says a value follows. In a question the same words join a value to its context ("growth at 37
//   degrees", "rate as a fraction", "tree with 5 taxa"), so a question never passes over them to a
//   number: the planner's alone.
// - "is equal to", "to be", "equal to", "should be" and "should equal" are the connector phrases of a
//   set sentence ("Km should be 3"), read whole, so a mark after one is quoted alone ("to be about
//   3" quotes "about"): the planner's alone, as their words are.
// - A phrase no door's sentences give ("must be") is in neither: what stands there is a mark,
//   refused as typed.
// Longer phrases come before the words they begin with, so the first carrier found is the longest.
// Matched in any case.
inline constexpr std::array<Carrier, 20> value_carriers = {{
    {"=", both_doors},        {":", both_doors},           {"is equal to", planner_door},
    {"is", both_doors},       {"of", both_doors},          {"to be", planner_door},
    {"to", both_doors},       {"equals", both_doors},      {"at", planner_door},
    {"as", planner_door},     {"be", planner_door},        {"equal to", planner_door},
    {"equal", planner_door},  {"should be", planner_door}, {"should equal", planner_door},
    {"should", planner_door}, {"becomes", planner_door},   {"into", planner_door},
    {"with", planner_door},   {"on", planner_door},
}};

// The words that multiply the number before them ("2 thousand", "5 in millions", "10k", "3 dozen"):
// one table for every door, the advice and the planner's numbers in words, since a magnitude after a
// number or a list is never read as part of a value: each door refuses it, and a word missing from
// one door's list would pass there unseen. Matched in any case.
struct MagnitudeWord {
    std::string_view word;    // "thousand", "k"
    std::string_view plural;  // "thousands" ("in thousands"); empty for a word that has none
    int power = 0;            // the power of ten it multiplies by
    unsigned factor = 0;      // the factor of a word that is no power of ten ("dozen" 12); 0 otherwise
    bool spelt = false;       // a word English numbers are spelt with ("two billion", "a dozen"), not "k"
};
std::span<const MagnitudeWord> magnitude_words();
// The entry a word is a form of (the word or its plural), in any case; nothing for another word.
const MagnitudeWord* magnitude_word_of(std::string_view word);
bool is_magnitude_word(std::string_view word);

}  // namespace tal
