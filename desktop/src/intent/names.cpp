#include "intent/names.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "intent/phrases.hpp"
#include "intent/units.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace msg {
constexpr std::string_view fits_several = "\"{}\" fits more than one input: {}; name it by its symbol";
constexpr std::string_view candidate = "{} ({})";
}  // namespace msg

namespace {

constexpr size_t longest_symbol = 6;

using tal::text::is_ascii_letter;
using tal::text::is_ascii_upper;
using tal::text::is_digit;

// Letters and digits of names: ASCII, and above U+00A9 whatever Unicode calls alphabetic or numeric.
bool is_name_character(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c) || is_digit(c);
    return c > 0xA9 && tal::text::is_alphanumeric(c);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::vector<std::string> phrase_stems(const std::vector<Word>& words) {
    std::vector<std::string> stems;
    for (const std::string& word : content_words(words)) {
        std::string_view rest = word;
        for (;;) {
            size_t dash = rest.find('-');
            std::string stem = word_stem(rest.substr(0, dash));
            if (!stem.empty()) stems.push_back(std::move(stem));
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
    }
    return stems;
}

std::vector<std::string> text_stems(std::string_view text) {
    std::vector<std::string> stems;
    size_t run_start = std::string_view::npos;
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it) {
        if (is_name_character(*it)) {
            if (run_start == std::string_view::npos) run_start = it.byte_offset();
        } else if (run_start != std::string_view::npos) {
            stems.push_back(word_stem(text.substr(run_start, it.byte_offset() - run_start)));
            run_start = std::string_view::npos;
        }
    }
    if (run_start != std::string_view::npos) stems.push_back(word_stem(text.substr(run_start)));
    return stems;
}

// One lookup of symbols serves the control line's `set`, the question reader and the planner: the
// exact case first, then the one symbol that fits without case ("m" is M where no input is m), one
// letter or more; "N_aa" beside n_AA, n_Aa and n_aa fits several and names none. A stop word names
// a symbol only as written: the article "a" is not the input A.
namespace {
tal::text::SymbolLookup word_lookup(const Word& word, const std::vector<std::string_view>& symbols) {
    if (!content_words({word}).empty()) return tal::text::lookup_symbol(symbols, word.text);
    tal::text::SymbolLookup found;
    for (size_t i = 0; i < symbols.size() && !found.index; ++i)
        if (symbols[i] == word.text) found.index = i;
    return found;
}
}  // namespace

SymbolNamed symbol_named(const std::vector<Word>& words, const std::vector<std::string_view>& symbols) {
    for (const Word& word : words)
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i] == word.text) return {i, std::nullopt};
    for (const Word& word : words) {
        const tal::text::SymbolLookup found = word_lookup(word, symbols);
        if (found.index) return {found.index, std::nullopt};
        if (found.ambiguous()) return {std::nullopt, tal::text::symbol_fits_message(word.text, symbols, found.fits)};
    }
    return {};
}

std::vector<std::string_view> written_words(std::string_view text) {
    std::vector<std::string_view> found;
    size_t run_start = std::string_view::npos;
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it) {
        if (is_name_character(*it)) {
            if (run_start == std::string_view::npos) run_start = it.byte_offset();
        } else if (run_start != std::string_view::npos) {
            found.push_back(text.substr(run_start, it.byte_offset() - run_start));
            run_start = std::string_view::npos;
        }
    }
    if (run_start != std::string_view::npos) found.push_back(text.substr(run_start));
    return found;
}

namespace {

// Among meanings that differ only in case ("number of AA individuals", "number of aa individuals"),
// the one that holds more of the phrase's words in their own case than any other; none when the
// meanings differ otherwise or the case tells none apart.
const ViewField* most_in_case(const std::vector<const ViewField*>& candidates, const std::vector<Word>& words) {
    const std::string folded = tal::text::to_lower(candidates.front()->meaning);
    for (const ViewField* field : candidates)
        if (tal::text::to_lower(field->meaning) != folded) return nullptr;
    const ViewField* best = nullptr;
    size_t best_count = 0;
    bool tied = false;
    for (const ViewField* field : candidates) {
        const std::vector<std::string_view> meaning = written_words(field->meaning);
        size_t count = 0;
        for (const Word& word : words)
            if (std::find(meaning.begin(), meaning.end(), std::string_view(word.text)) != meaning.end()) ++count;
        if (count > best_count) {
            best = field;
            best_count = count;
            tied = false;
        } else if (count == best_count) {
            tied = true;
        }
    }
    return tied || best_count == 0 ? nullptr : best;
}

// The name a meaning gives its input: the content stems of the words before the explanation that a
// bracket, comma, colon or semicolon begins ("selection coefficient (fitness of A = 1 + s)" is named
// "selection coefficient"; what the brackets say describes it and names no input), and the head of
// that name: its last content word before a preposition ("survival" of "survival from each age class
// to the next", "sequence" of "DNA or RNA sequence"), or none.
struct MeaningName {
    std::vector<std::string> stems;
    std::optional<std::string> head;
    std::vector<std::string> written;  // every word's stem, stop words too: what an exact phrase says
};

// A meaning's words before the explanation that a bracket, comma, colon or semicolon begins.
std::string_view named_part(std::string_view meaning) { return meaning.substr(0, meaning.find_first_of("(,:;")); }
template <class = void>
std::string_view named_part(std::string&&) = delete;

MeaningName meaning_name(std::string_view meaning) {
    const std::string_view written = named_part(meaning);
    std::vector<Word> name;
    bool before_preposition = true;
    std::optional<std::string> head;
    for (std::string_view text : written_words(written)) {
        Word word{tal::text::to_lower(text), std::string(text)};
        if (is_preposition(word) || is_in(word.lower, {"per", "against", "as"})) before_preposition = false;
        if (before_preposition)
            if (const std::vector<std::string> stems = phrase_stems({word}); !stems.empty()) head = stems.back();
        name.push_back(std::move(word));
    }
    return {phrase_stems(name), std::move(head), text_stems(written)};
}

// Whether the phrase names a meaning as a whole: its stems are those of a run of the name's words, in
// either order ("yield of biomass" is the biomass yield). One word names it only when it is the
// whole name or its head: a word the meaning merely holds says nothing (on the Leslie page "next" is
// a figure's, not the survival "to the next" age class's), and "the rate" fits every rate.
bool names_whole(const MeaningName& name, const std::vector<std::string>& phrase) {
    if (phrase.empty() || name.stems.size() < phrase.size()) return false;
    if (phrase.size() == 1) return name.stems == phrase || name.head == phrase.front();
    std::vector<std::string> sorted = phrase;
    std::sort(sorted.begin(), sorted.end());
    for (size_t at = 0; at + phrase.size() <= name.stems.size(); ++at) {
        std::vector<std::string> run(name.stems.begin() + static_cast<std::ptrdiff_t>(at),
                                     name.stems.begin() + static_cast<std::ptrdiff_t>(at + phrase.size()));
        std::sort(run.begin(), run.end());
        if (run == sorted) return true;
    }
    return false;
}

// The inputs whose meanings hold every stem of the phrase, wherever they stand in them.
std::vector<const ViewField*> meanings_holding(const std::vector<ViewField>& fields,
                                               const std::vector<std::string>& phrase) {
    std::vector<const ViewField*> holding;
    for (const ViewField& field : fields) {
        const std::vector<std::string> meaning = text_stems(field.meaning);
        if (std::all_of(phrase.begin(), phrase.end(), [&](const std::string& s) { return contains(meaning, s); }))
            holding.push_back(&field);
    }
    return holding;
}

// The input a phrase names: by a symbol among its words, else by the name its meaning gives.
NamedInput name_input_anywhere(const std::vector<ViewField>& fields, const std::vector<Word>& words) {
    if (fields.empty() || words.empty()) return NoInput{};
    std::vector<std::string> phrase = phrase_stems(words);

    std::vector<std::string_view> symbols;
    for (const ViewField& field : fields) symbols.push_back(field.symbol);

    // A symbol anywhere in the phrase decides; the other words must then all describe that input,
    // and none may name another input or several ("N_aa n_AA").
    auto named_by_symbol = [&](size_t index) -> NamedInput {
        const ViewField& field = fields[index];
        for (const Word& word : words) {
            const tal::text::SymbolLookup found = word_lookup(word, symbols);
            if (found.ambiguous()) return tal::text::symbol_fits_message(word.text, symbols, found.fits);
            if (found.index && fields[*found.index].symbol != field.symbol) return NoInput{};
        }
        const std::string symbol_stem = word_stem(field.symbol);
        const std::vector<std::string> meaning = text_stems(field.meaning);
        for (const std::string& stem : phrase)
            if (stem != symbol_stem && !contains(meaning, stem) && stem != "input" && stem != "value") return NoInput{};
        return &field;
    };
    const SymbolNamed named = symbol_named(words, symbols);
    if (named.message) return *named.message;
    if (named.index) {
        NamedInput by_symbol = named_by_symbol(*named.index);
        // A phrase of a meaning beats a symbol inside it: "the map distance" is the map distance,
        // although "map" is another input's symbol.
        if (!std::holds_alternative<NoInput>(by_symbol) || phrase.size() < 2) return by_symbol;
    }
    if (phrase.empty()) return NoInput{};

    std::vector<const ViewField*> candidates;
    std::vector<const ViewField*> exact;
    for (const ViewField& field : fields) {
        const MeaningName name = meaning_name(field.meaning);
        if (!names_whole(name, phrase)) continue;
        candidates.push_back(&field);
        // "base resistor" is exactly the base resistor, not the "base resistor value".
        if (name.written == phrase) exact.push_back(&field);
    }
    if (candidates.size() == 1) return candidates.front();
    if (candidates.empty()) {
        // A word that several meanings merely hold names none of them, but saying which hold it
        // tells the user how to name the one meant ("rate": the growth rate or the dilution rate).
        candidates = meanings_holding(fields, phrase);
        if (candidates.size() < 2) return NoInput{};
    } else {
        // A meaning written in the phrase's own case comes before one in another case, as a symbol
        // does: "number of aa individuals" is n_aa, not n_AA or n_Aa.
        if (const ViewField* cased = most_in_case(candidates, words)) return cased;
        if (exact.size() == 1) return exact.front();
    }
    std::string listed;
    for (const ViewField* field : candidates) {
        if (!listed.empty()) listed += ", ";
        listed += fmt::format(msg::candidate, field->symbol, field->meaning);
    }
    return fmt::format(msg::fits_several, words_text(words), listed);
}

}  // namespace

bool words_placed_in_name(const std::vector<Word>& words, std::string_view meaning) {
    // Besides prepositions, words that speak of no quantity ("double Km again").
    constexpr std::string_view no_quantity[] = {"and", "again", "so", "there", "here", "some", "is", "be"};
    std::vector<std::string> held;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        if (is_dash_word(word)) return false;
        if (!is_preposition(word) && !is_in(word.lower, no_quantity)) continue;
        if (word.lower == "of" && i > 0 && is_in(words[i - 1].lower, {"value", "input"})) continue;
        if (held.empty()) held = text_stems(meaning);
        if (i == 0 || i + 1 == words.size()) return false;
        auto holds = [&](std::string_view stem) { return std::find(held.begin(), held.end(), stem) != held.end(); };
        // "yield of biomass" names the biomass yield: "of" between two words of the meaning.
        if (word.lower == "of" && holds(word_stem(words[i - 1].lower)) && holds(word_stem(words[i + 1].lower)))
            continue;
        if (!holds(word.lower)) return false;
    }
    return true;
}

bool names_meaning(const std::vector<std::string>& phrase, std::string_view meaning) {
    return names_whole(meaning_name(meaning), phrase);
}

namespace {

// A one-letter word names an allele, and "A" and "a" are two of them: a phrase that writes one in the
// other case than the meaning does ("the initial frequency of a" beside "initial frequency of A")
// names something else. A word alone is the symbol's to judge.
bool letters_in_case(const std::vector<Word>& words, std::string_view meaning) {
    if (words.size() < 2) return true;
    const std::vector<std::string_view> written = written_words(meaning);
    for (const Word& word : words) {
        if (word.text.size() != 1 || !is_ascii_letter(word.text[0])) continue;
        const bool as_written = std::find(written.begin(), written.end(), word.text) != written.end();
        const bool other_case = std::any_of(written.begin(), written.end(), [&](std::string_view held) {
            return held.size() == 1 && held != word.text && tal::text::to_lower(held) == word.lower;
        });
        if (other_case && !as_written) return false;
    }
    return true;
}

// The words of a meaning's named part, in lower case.
std::vector<std::string> lower_name_words(std::string_view meaning) {
    std::vector<std::string> lower;
    for (std::string_view word : written_words(named_part(meaning)))
        lower.push_back(tal::text::to_lower(word));
    return lower;
}

}  // namespace

NamedInput name_input(const std::vector<ViewField>& fields, const std::vector<Word>& words) {
    NamedInput named = name_input_anywhere(fields, words);
    if (const auto* const* field = std::get_if<const ViewField*>(&named))
        if (!words_placed_in_name(words, (*field)->meaning) || !letters_in_case(words, (*field)->meaning))
            return NoInput{};
    return named;
}

size_t meaning_written_at(const std::vector<Word>& words, size_t at, const std::vector<ViewField>& fields) {
    size_t longest = 0;
    for (const ViewField& field : fields) {
        const std::vector<std::string> name = lower_name_words(field.meaning);
        if (name.empty() || at + name.size() > words.size() || name.size() <= longest) continue;
        const std::vector<Word> written(words.begin() + std::ptrdiff_t(at),
                                        words.begin() + std::ptrdiff_t(at + name.size()));
        bool same = letters_in_case(written, field.meaning);
        for (size_t i = 0; same && i < name.size(); ++i) same = written[i].lower == name[i];
        if (same) longest = name.size();
    }
    return longest;
}

bool meaning_holds_and(const std::vector<Word>& before, const std::vector<Word>& after,
                       const std::vector<ViewField>& fields) {
    auto lower_words = [](const std::vector<Word>& words) {
        std::vector<std::string> lower;
        for (const Word& word : words)
            for (std::string_view part : written_words(word.lower)) lower.emplace_back(part);
        return lower;
    };
    const std::vector<std::string> ending = lower_words(before), beginning = lower_words(after);
    for (const ViewField& field : fields) {
        const std::vector<std::string> name = lower_name_words(field.meaning);
        for (size_t at = 1; at + 1 < name.size(); ++at) {
            if (name[at] != "and" || at > ending.size() || name.size() - at - 1 > beginning.size()) continue;
            if (std::equal(name.begin(), name.begin() + std::ptrdiff_t(at), ending.end() - std::ptrdiff_t(at)) &&
                std::equal(name.begin() + std::ptrdiff_t(at + 1), name.end(), beginning.begin()))
                return true;
        }
    }
    return false;
}

const ViewField* input_described(const std::vector<ViewField>& fields, const std::vector<Word>& words) {
    const NamedInput named = name_input(fields, words);
    if (const auto* const* field = std::get_if<const ViewField*>(&named)) return *field;
    if (!std::holds_alternative<NoInput>(named)) return nullptr;
    const std::vector<std::string> phrase = phrase_stems(words);
    if (phrase.empty()) return nullptr;
    const std::vector<const ViewField*> holding = meanings_holding(fields, phrase);
    return holding.size() == 1 ? holding.front() : nullptr;
}

bool measured_in_a_unit(const ViewField& field) {
    if (field.has_unit) return true;
    // The model's kinetics take "consistent units": Km is a concentration in the unit S0 is written
    // in, so its meaning is where its unit's kind is written. Stems, as text_stems cuts them.
    constexpr std::string_view measured_kinds[] = {"concen", "time", "centim", "mm", "nm", "\u00b5m", "\u03bcm"};
    for (const std::string& stem : text_stems(field.meaning))
        if (is_in(stem, measured_kinds)) return true;
    return false;
}

std::optional<std::string> first_symbol_word(const std::vector<Word>& words) {
    for (const Word& word : words) {
        const std::string& t = word.text;
        if (t.empty() || t.size() > longest_symbol || !is_ascii_letter(t[0])) continue;
        bool plain = std::all_of(t.begin(), t.end(),
                                 [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; });
        if (!plain) continue;
        bool digit = std::any_of(t.begin(), t.end(), is_digit);
        bool capitals = t.size() >= 2 && std::count_if(t.begin(), t.end(), is_ascii_upper) >= 2;
        if (!digit && !capitals) continue;
        if (read_unit_word({word}, 0)) continue;  // "MHz", "KHZ"
        return t;
    }
    return std::nullopt;
}

bool is_symbol_word(const std::vector<Word>& words) {
    if (words.size() != 1) return false;
    const std::string& t = words.front().text;
    if (t.size() > longest_symbol) return false;
    if (std::any_of(t.begin(), t.end(), is_digit)) return true;
    return t.size() >= 2 && std::all_of(t.begin(), t.end(), is_ascii_upper);
}

std::string symbols_text(const std::vector<ViewField>& fields) {
    std::string text;
    for (const ViewField& field : fields) {
        if (!text.empty()) text += ", ";
        text += field.symbol;
    }
    return text;
}

}  // namespace talvio::intent
