#pragma once
// names: which input of the open capability a phrase names, by symbol or by words of its meaning,
// and the tests that tell a word that looks like a symbol.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

struct NoInput {};
// None, the named input (pointing into the fields given), or a message: the phrase fits several.
using NamedInput = std::variant<NoInput, const ViewField*, std::string>;

NamedInput name_input(const std::vector<ViewField>& fields, const std::vector<Word>& words);
// How many words from words[at] spell the name of an input's meaning whole, word for word as the
// page writes it ("initial frequency of A"); 0 where none does. The carriers such a name holds
// ("of") are its own.
size_t meaning_written_at(const std::vector<Word>& words, size_t at, const std::vector<ViewField>& fields);
// Whether an input's meaning that holds "and" ("number marked and released") is written across the
// "and" that parts two clauses: `before` ends with its words before the "and", `after` begins with
// the rest. Such an "and" is the meaning's own, no joiner of two requests.
bool meaning_holds_and(const std::vector<Word>& before, const std::vector<Word>& after,
                       const std::vector<ViewField>& fields);
// The input a phrase names, or else the only one whose meaning holds all its words anywhere ("nats"
// of "logarithm base: e (nats), 2 (bits) or 10"): for a message that says what an input takes, never
// for setting it.
const ViewField* input_described(const std::vector<ViewField>& fields, const std::vector<Word>& words);
// Whether every word of a phrase that names a quantity has its place there: a lone dash has none, and
// a preposition stands only inside the phrase where the quantity's meaning holds it ("rate of
// growth"), as an "of" between two words of the meaning ("yield of biomass"), or as the "of" of
// "value of" and "input of". A name passes over no "by" or "to".
bool words_placed_in_name(const std::vector<Word>& words, std::string_view meaning);
// Whether the phrase's stems name a quantity's meaning as a whole, as an input is named: a run of
// the words of its name, or one word that is the whole name or its head.
bool names_meaning(const std::vector<std::string>& phrase, std::string_view meaning);
// What the words name among `symbols`: the first word written exactly as a symbol, else the first
// that fits one symbol without case (tal::text::lookup_symbol, as the control line's `set` finds
// inputs); a word that fits several gives the message that lists them.
struct SymbolNamed {
    std::optional<size_t> index;
    std::optional<std::string> message;
};
SymbolNamed symbol_named(const std::vector<Word>& words, const std::vector<std::string_view>& symbols);
std::vector<std::string> text_stems(std::string_view text);
// The words of a text, as written, cut where names are cut: at blanks, "-", "_" and every other
// character that is no letter or digit, so "p-value", "p value" and "p_value" give the same words.
std::vector<std::string_view> written_words(std::string_view text);
template <class = void>
std::vector<std::string_view> written_words(std::string&&) = delete;  // views would outlive it
// Whether the input's number is measured in a unit: it has one, or its meaning names the kind of
// quantity it is (a concentration, a time, a rate per time, a distance in centimorgans). A coefficient,
// a score, a fitness or a pH is a plain number.
bool measured_in_a_unit(const ViewField& field);
// The stems a phrase is matched by: its content words, cut at every "-".
std::vector<std::string> phrase_stems(const std::vector<Word>& words);
// The first word that looks like an input symbol ("R1", "VCC"), as typed.
std::optional<std::string> first_symbol_word(const std::vector<Word>& words);
// Exactly one short word that holds a digit or is all capitals; no unit test.
bool is_symbol_word(const std::vector<Word>& words);
// "R1, R2, VCC".
std::string symbols_text(const std::vector<ViewField>& fields);

}  // namespace talvio::intent
