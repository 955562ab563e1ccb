#include "intent/numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>
#include <utility>

#include "base/identity.hpp"
#include "data/description.hpp"
#include "intent/units.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

constexpr std::array<std::pair<std::string_view, double>, 28> number_words{{
    {"zero", 0},      {"one", 1},       {"two", 2},       {"three", 3},    {"four", 4},     {"five", 5},
    {"six", 6},       {"seven", 7},     {"eight", 8},     {"nine", 9},     {"ten", 10},     {"eleven", 11},
    {"twelve", 12},   {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17},
    {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20},   {"thirty", 30},  {"forty", 40},   {"fifty", 50},
    {"sixty", 60},    {"seventy", 70},  {"eighty", 80},   {"ninety", 90},
}};

// What a word numbers are spelt with multiplies by ("hundred" 100, "billion" 1e9, "dozen" 12), from
// the reader's one table of magnitude words; none for another word ("k", "thousands").
struct SpeltMultiplier {
    int power = 0;       // its power of ten
    unsigned factor = 0; // a factor that is no power of ten ("dozen" 12), 0 otherwise
};
std::optional<SpeltMultiplier> spelt_multiplier(std::string_view word) {
    const tal::MagnitudeWord* magnitude = tal::magnitude_word_of(word);
    if (!magnitude || !magnitude->spelt || magnitude->word != word) return std::nullopt;
    return SpeltMultiplier{magnitude->power, magnitude->factor};
}

// A number word of value 0 to 9, as one decimal digit.
std::optional<char> digit_word(std::string_view word) {
    auto value = number_word_value(word);
    if (!value || *value > 9) return std::nullopt;
    return static_cast<char>('0' + static_cast<int>(*value));
}

struct SpeltNumber {
    double value = 0;
    size_t words = 0;
    // Whether the words form a number as English writes one: "five twenty", "one two three" and
    // "two thousand thousand" do not, and are no value at all, never a sum.
    bool formed = true;
};

// The place a word takes in a number written in English: a units word may follow a tens word,
// "hundred" multiplies what stands before it within a group, a larger multiplier ("thousand",
// "lakh", "billion") closes a group, and nothing else stands after a word of the same or a smaller
// place.
enum class Place { none, zero, units, teen, tens, hundred, group, dozen };

Place place_of(double value) {
    if (value == 0) return Place::zero;
    if (value < 10) return Place::units;
    if (value < 20) return Place::teen;
    return Place::tens;
}

bool may_follow(Place word, Place last) {
    switch (word) {
    case Place::zero: return last == Place::none;
    case Place::units:
        return last == Place::none || last == Place::tens || last == Place::hundred || last == Place::group;
    case Place::teen:
    case Place::tens: return last == Place::none || last == Place::hundred || last == Place::group;
    default: return false;
    }
}

// A value spelt in English words starting at s ("twenty five", "a hundred thousand", "half a").
std::optional<SpeltNumber> read_spelt_number(const std::vector<Word>& words, size_t s) {
    double total = 0;
    double group = 0;
    bool read_number_word = false;
    bool article_start = false;
    bool group_has_hundred = false;
    // The power of the last multiplier that closed a group: "two million three thousand" goes down,
    // "two thousand million" does not.
    int last_power = std::numeric_limits<int>::max();
    Place last = Place::none;
    size_t i = s;
    if (words[s].lower == "a" && s + 1 < words.size() && is_spelt_multiplier(words[s + 1].lower)) {
        group = 1;
        article_start = true;
        last = Place::units;  // "a hundred" is "one hundred"
        i = s + 1;
    }
    auto unformed = [&](size_t at) { return SpeltNumber{0, at - s + 1, false}; };
    for (; i < words.size(); ++i) {
        const std::string& word = words[i].lower;
        if (auto value = number_word_value(word)) {
            const Place place = place_of(*value);
            if (!may_follow(place, last)) return unformed(i);
            group += *value;
            read_number_word = true;
            last = place;
            continue;
        }
        const std::optional<SpeltMultiplier> multiplier = spelt_multiplier(word);
        if (multiplier && !(read_number_word || group > 0 || article_start)) break;
        const bool after_number = last == Place::units || last == Place::teen || last == Place::tens;
        // "two dozen", "a dozen": the whole number, after which nothing more is spelt.
        if (multiplier && multiplier->factor != 0) {
            if (!after_number || total != 0 || group_has_hundred) return unformed(i);
            group *= multiplier->factor;
            last = Place::dozen;
            continue;
        }
        const std::optional<int> power = multiplier ? std::optional<int>(multiplier->power) : std::nullopt;
        if (last == Place::dozen && power) return unformed(i);
        if (power == 2) {
            if (!after_number || group_has_hundred) return unformed(i);
            group *= 100;
            group_has_hundred = true;
            last = Place::hundred;
            continue;
        }
        if (power) {
            if (!(after_number || last == Place::hundred) || *power >= last_power) return unformed(i);
            total += group * std::pow(10.0, *power);
            group = 0;
            group_has_hundred = false;
            last_power = *power;
            last = Place::group;
            continue;
        }
        if (word == "point" && read_number_word) {
            std::string fraction = "0.";
            size_t j = i + 1;
            for (; j < words.size(); ++j) {
                auto digit = digit_word(words[j].lower);
                if (!digit) break;
                fraction += *digit;
            }
            if (j == i + 1) break;  // "three point": the point is not part of the number
            // "one point five twenty": a number word after the digits forms no number.
            if (j < words.size() && number_word_value(words[j].lower)) return unformed(j);
            return SpeltNumber{total + group + figures_value(fraction).value_or(0), j - s};
        }
        if (word == "half") {
            if (i > 0 && (words[i - 1].lower == "one" || words[i - 1].lower == "a")) return SpeltNumber{0.5, i - s + 1};
            if (i == s && s + 1 < words.size() && (words[s + 1].lower == "a" || words[s + 1].lower == "an"))
                return SpeltNumber{0.5, 2};
            break;
        }
        break;
    }
    if (!read_number_word && !article_start) return std::nullopt;
    return SpeltNumber{total + group, i - s};
}

}  // namespace

bool is_spelt_multiplier(std::string_view word) { return spelt_multiplier(word).has_value(); }

std::optional<double> number_word_value(std::string_view word) {
    for (const auto& [name, value] : number_words)
        if (name == word) return value;
    return std::nullopt;
}

namespace {

// "and a half" after a whole number: its three words.
bool and_a_half_at(const std::vector<Word>& words, size_t at) {
    return at + 2 < words.size() && words[at].lower == "and" && words[at + 1].lower == "a" &&
           words[at + 2].lower == "half";
}

}  // namespace

bool mixed_number_and(const std::vector<Word>& words, size_t at) {
    if (at == 0 || !and_a_half_at(words, at)) return false;
    const std::string& before = words[at - 1].lower;
    return number_word_value(before).has_value() ||
           (looks_like_number(before) && before.find_first_of(".eE") == std::string::npos);
}

std::optional<SentenceValue> read_sentence_value(const std::vector<Word>& words, size_t position) {
    if (position >= words.size()) return std::nullopt;
    // A sign in words is part of the number: "minus 2", "negative two", "plus 2", and a dash standing
    // before it ("\u2013 2").
    const std::string& sign = words[position].lower;
    const bool dash = is_dash_word(words[position]);
    if ((sign == "minus" || sign == "negative" || sign == "plus" || dash) && position + 1 < words.size()) {
        const std::string& next = words[position + 1].lower;
        // One sign: "minus minus 5" and "minus -5" are no number written.
        if (next.starts_with('+') || next.starts_with('-') || is_dash_word(words[position + 1]) || next == "minus" ||
            next == "negative" || next == "plus")
            return std::nullopt;
        auto value = read_sentence_value(words, position + 1);
        if (!value) return std::nullopt;
        if (sign != "plus") {
            value->value = -value->value;
            value->text = value->text.starts_with('-') ? value->text.substr(1) : "-" + value->text;
        }
        // A sign is the sentence's to read ("\u2013 2" is -2): the value is then handed on as read.
        value->typed.clear();
        value->words += 1;
        value->number_words += 1;
        return value;
    }
    SentenceValue result;
    const Word& first = words[position];
    if (looks_like_number(first.lower)) {
        std::string_view figures = first.lower;
        if (figures.starts_with('+')) figures.remove_prefix(1);
        // Out of range reads as infinite; the text stays as written, so callers that compute
        // with the value check that it is finite.
        result.value = figures_value(figures).value_or(0);
        std::string_view text = first.text;
        while (text.starts_with('+')) text.remove_prefix(1);
        result.text = std::string(text);
        // A dash the sentence read as a minus sign ("\u20132") is handed on as that sign.
        if (!first.text.starts_with('-') || tal::text::trim(first.typed).starts_with('-')) result.typed = first.typed;
        result.words = 1;
    } else {
        auto spelt = read_spelt_number(words, position);
        if (!spelt || !spelt->formed) return std::nullopt;
        result.value = spelt->value;
        result.text = number_text(spelt->value);
        result.words = spelt->words;
    }
    // "one and a half", "2 and a half": one number, never cut at its "and".
    if (and_a_half_at(words, position + result.words) && mixed_number_and(words, position + result.words)) {
        result.value += result.value < 0 ? -0.5 : 0.5;
        result.text = number_text(result.value);
        result.typed.clear();
        result.words += 3;
    }
    result.number_words = result.words;
    if (auto unit = read_unit_word(words, position + result.words)) {
        result.unit = unit->unit;
        result.words += unit->words;
    }
    return result;
}

namespace {

bool is_number_run_word(const Word& word) {
    return number_word_value(word.lower).has_value() || is_spelt_multiplier(word.lower) || word.lower == "point";
}

}  // namespace

std::optional<std::string> unformed_number(const std::vector<Word>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const bool starts = number_word_value(words[i].lower).has_value() ||
                            (words[i].lower == "a" && i + 1 < words.size() && is_spelt_multiplier(words[i + 1].lower));
        // A run is read once, from its first word.
        if (!starts || (i > 0 && is_number_run_word(words[i - 1]))) continue;
        auto spelt = read_spelt_number(words, i);
        if (!spelt || spelt->formed) continue;
        size_t end = i + 1;
        while (end < words.size() && is_number_run_word(words[end])) ++end;
        return words_text(std::vector<Word>(words.begin() + std::ptrdiff_t(i), words.begin() + std::ptrdiff_t(end)));
    }
    return std::nullopt;
}

namespace {

// Trailing zeros of a fraction, then a bare point, go.
void trim_fraction(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
}

}  // namespace

std::string number_text(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    double magnitude = std::fabs(value);
    char buffer[512];
    if (magnitude >= 0.0001 && magnitude < 1e9) {
        int decimals = 5 - static_cast<int>(std::floor(std::log10(magnitude)));
        decimals = std::clamp(decimals, 0, 12);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        std::string text = buffer;
        trim_fraction(text);
        return text;
    }
    std::snprintf(buffer, sizeof buffer, "%.5e", value);
    std::string text = buffer;
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    trim_fraction(mantissa);
    int exponent = std::stoi(text.substr(e + 1));
    return mantissa + "e" + std::to_string(exponent);
}

std::optional<double> figures_value(std::string_view figures) {
    // Read by the engine's one reader of a value's text, as a plain number, so a sentence's figures
    // hold the number every door reads from them. A literal no double holds as written ("1e400",
    // "1e-400") is read as infinite, never as 0: what computes with it refuses it, as the reader
    // refuses it wherever it is written.
    static const tal::ProcedureInput plain = [] {
        tal::ProcedureInput input;
        input.symbol = "x";
        input.type = "number";
        return input;
    }();
    const tal::ValueRead read = tal::read_value_text(builtin_model(), plain, figures);
    if (const auto* value = std::get_if<tal::InputValue>(&read)) {
        if (const auto* number = std::get_if<double>(&value->value)) return *number;
        if (const auto* whole = std::get_if<int64_t>(&value->value)) return static_cast<double>(*whole);
        return std::nullopt;
    }
    if (tal::number_out_of_range(figures))
        return figures.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<uint64_t> whole_figures(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint64_t> digits_value(std::string_view text) {
    if (text.starts_with('+')) return std::nullopt;
    return whole_figures(text);
}

std::optional<size_t> find_phrase(const std::vector<Word>& words, std::string_view phrase) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t blank = phrase.find(' ', start);
        parts.push_back(phrase.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    if (parts.size() > words.size()) return std::nullopt;
    for (size_t p = 0; p + parts.size() <= words.size(); ++p) {
        bool all = true;
        for (size_t k = 0; k < parts.size() && all; ++k) all = words[p + k].lower == parts[k];
        if (all) return p;
    }
    return std::nullopt;
}

}  // namespace talvio::intent
