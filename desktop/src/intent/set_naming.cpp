#include "intent/set_naming.hpp"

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
#include "tal/clamp.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

#include "intent/set.hpp"

namespace talvio::intent::setting {

namespace {

bool planner_reads(const tal::Carrier& carrier) { return (carrier.doors & tal::planner_door) != 0; }

// "of" after "value" or "input" is the name's own ("the value of Km").
bool name_of(const std::vector<Word>& words, size_t at) {
    return words[at].lower == "of" && at > 0 && is_in(words[at - 1].lower, {"value", "input"});
}

}  // namespace

size_t carrier_length(const std::vector<Word>& words, size_t at) {
    // The table lists a phrase before the words it begins with, so the first found is the longest.
    for (const tal::Carrier& carrier : tal::value_carriers) {
        if (!planner_reads(carrier)) continue;
        size_t count = 0;
        bool same = true;
        for (std::string_view rest = carrier.text; same && !rest.empty(); ++count) {
            const size_t blank = rest.find(' ');
            same = at + count < words.size() && words[at + count].lower == rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        if (same) return count;
    }
    return 0;
}

bool is_carrier_text(std::string_view lower) {
    return std::any_of(tal::value_carriers.begin(), tal::value_carriers.end(),
                       [&](const tal::Carrier& carrier) { return planner_reads(carrier) && carrier.text == lower; });
}

// A word a name passes over: one without meaning, or "its" and "value" around the name ("its value").
bool passed_in_name(const Word& word) { return is_meaningless(word) || is_in(word.lower, {"its", "value"}); }

// Where the input's name ends: at the first connector in [from, to), or at `to`.
// An "of" before another connector is the name's own ("set the number of AA individuals to 300").
size_t first_connector(const std::vector<Word>& words, size_t from, size_t to) {
    size_t first_of = to;
    for (size_t at = from; at < to; ++at) {
        if (!is_value_carrier(words[at]) || name_of(words, at)) continue;
        if (words[at].lower != "of") return at;
        first_of = std::min(first_of, at);
    }
    return first_of;
}

size_t name_connector(const std::vector<Word>& words, size_t from, size_t to, const std::vector<ViewField>& fields) {
    size_t start = from;
    while (start < to && is_in(words[start].lower, {"the", "its"})) ++start;
    const size_t meaning_end = start + meaning_written_at(words, start, fields);
    return first_connector(words, meaning_end <= to ? meaning_end : from, to);
}

// The words of the name in [from, to), without its articles and the "value of" around it.
// An article stands before what it names, so an "a" that ends the name after "of" is the allele's
// name ("the initial frequency of A").
std::vector<Word> name_words(const std::vector<Word>& words, size_t from, size_t to) {
    std::vector<Word> name;
    for (size_t i = from; i < to; ++i) {
        const bool allele = i + 1 == to && i > from && words[i - 1].lower == "of" && words[i].lower == "a";
        if (allele || (!passed_in_name(words[i]) && !name_of(words, i))) name.push_back(words[i]);
    }
    // "A" alone is no article but the name: the species-area input A.
    if (name.empty() && to == from + 1 && is_in(words[from].lower, {"a", "an"})) name.push_back(words[from]);
    return name;
}

std::vector<Word> slice(const std::vector<Word>& words, size_t from, size_t to) {
    from = std::min(from, words.size());
    to = tal::clamp_between(to, from, words.size());
    return {words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(to)};
}

const ViewField* field_with_symbol(const std::vector<ViewField>& fields, const std::string& symbol) {
    for (const ViewField& field : fields)
        if (field.symbol == symbol) return &field;
    return nullptr;
}

// A word with a letter or a digit in it: no mark alone.
bool is_letter_or_digit_word(const Word& word) {
    for (size_t at = 0; at < word.text.size();) {
        const auto decoded = tal::text::decode_at(word.text, at);
        if (tal::text::is_alphabetic(decoded.code_point) || tal::text::is_digit(decoded.code_point)) return true;
        at += decoded.length;
    }
    return false;
}

}  // namespace talvio::intent::setting

namespace talvio::intent {

bool is_value_carrier(const Word& word) { return setting::is_carrier_text(word.lower); }

}  // namespace talvio::intent
