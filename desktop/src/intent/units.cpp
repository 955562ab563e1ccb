#include "intent/units.hpp"

#include <initializer_list>
#include <utility>

namespace talvio::intent {

namespace {

constexpr size_t longest_unit_word = 12;

bool one_of(std::string_view word, std::initializer_list<std::string_view> list) {
    for (std::string_view item : list)
        if (word == item) return true;
    return false;
}

bool is_ohm_word(std::string_view lower) { return one_of(lower, {"ohm", "ohms", "ω"}); }

// One word as a unit, given whether the next word is an ohm word; nothing for other words.
std::optional<UnitReading> unit_of(const Word& word, const Word* next) {
    const std::string& w = word.lower;
    const std::string& typed = word.text;
    bool ohm_next = next != nullptr && is_ohm_word(next->lower);
    auto one = [](std::string unit) { return UnitReading{std::move(unit), 1}; };

    if (one_of(w, {"kilo", "k"}) && ohm_next) return UnitReading{"kohm", 2};
    if (typed == "M" && ohm_next) return UnitReading{"Mohm", 2};
    if (w == "per" && next != nullptr && next->lower == "cent") return UnitReading{"%", 2};
    if (is_ohm_word(w)) return one("ohm");
    if (one_of(w, {"kohm", "kohms", "kilohm", "kilohms", "kiloohm", "kiloohms", "kω"})) return one("kohm");
    if (one_of(w, {"meg", "megohm", "megohms", "megaohm", "megaohms"})) return one("Mohm");
    if (w == "mω" && typed != "mΩ") return one("Mohm");
    if (one_of(w, {"mohm", "mohms"}) && typed.starts_with('M')) return one("Mohm");
    if (one_of(w, {"mohm", "mohms", "milliohm", "milliohms"})) return one("mohm");
    if (one_of(w, {"v", "volt", "volts"})) return one("V");
    if (one_of(w, {"mv", "millivolt", "millivolts"})) return one("mV");
    if (one_of(w, {"kv", "kilovolt", "kilovolts"})) return one("kV");
    if (one_of(w, {"uv", "µv", "microvolt", "microvolts"})) return one("uV");
    if (typed == "A" || one_of(w, {"amp", "amps", "ampere", "amperes"})) return one("A");
    if (one_of(w, {"ma", "milliamp", "milliamps", "milliampere", "milliamperes"})) return one("mA");
    if (one_of(w, {"ua", "µa", "microamp", "microamps", "microampere", "microamperes"})) return one("uA");
    if (typed == "nA") return one("nA");
    if (typed == "F" || one_of(w, {"farad", "farads"})) return one("F");
    if (typed == "mF") return one("mF");
    if (one_of(w, {"uf", "µf", "microfarad", "microfarads"})) return one("uF");
    if (one_of(w, {"nf", "nanofarad", "nanofarads"})) return one("nF");
    if (one_of(w, {"pf", "picofarad", "picofarads"})) return one("pF");
    if (typed == "H" || one_of(w, {"henry", "henries", "henrys"})) return one("H");
    if (one_of(w, {"mh", "millihenry", "millihenries", "millihenrys"})) return one("mH");
    if (one_of(w, {"uh", "µh", "microhenry", "microhenries"})) return one("uH");
    if (one_of(w, {"hz", "hertz"})) return one("Hz");
    if (one_of(w, {"khz", "kilohertz"})) return one("kHz");
    if (one_of(w, {"mhz", "megahertz"})) return one("MHz");
    if (one_of(w, {"ghz", "gigahertz"})) return one("GHz");
    if (one_of(w, {"s", "sec", "secs", "second", "seconds"})) return one("s");
    if (one_of(w, {"ms", "msec", "millisecond", "milliseconds"})) return one("ms");
    if (one_of(w, {"us", "µs", "microsecond", "microseconds"})) return one("us");
    if (one_of(w, {"ns", "nanosecond", "nanoseconds"})) return one("ns");
    if (one_of(w, {"w", "watt", "watts"})) return one("W");
    if (one_of(w, {"kw", "kilowatt", "kilowatts"})) return one("kW");
    if (typed == "mW" || one_of(w, {"milliwatt", "milliwatts"})) return one("mW");
    if (one_of(w, {"deg", "degree", "degrees", "°"})) return one("deg");
    if (one_of(w, {"rad", "radian", "radians"})) return one("rad");
    if (w == "rad/s") return one("rad/s");
    if (one_of(w, {"%", "percent"})) return one("%");
    // The bare prefixes are completed with the input's own unit when the value is set.
    if (one_of(w, {"k", "kilo"})) return one("k");
    if (typed == "M") return one("M");
    if (typed == "m") return one("m");
    if (one_of(w, {"g",   "j",   "l",   "n",  "kg", "mg",  "km",  "cm",   "mm",    "kn",   "kj",   "mj",
                   "pa",  "ml",  "ev",  "nm", "lb", "ft",  "m/s", "m/s2", "m/s^2", "km/h", "kcal", "kpa",
                   "mpa", "bar", "atm", "°c", "°f", "mol", "kev", "mev",  "rpm",   "cal",  "mph"}))
        return one(typed);
    return std::nullopt;
}

}  // namespace

std::optional<UnitReading> read_unit_word(const std::vector<Word>& words, size_t position) {
    if (position >= words.size()) return std::nullopt;
    const Word& word = words[position];
    if (word.text.empty() || word.text.size() > longest_unit_word) return std::nullopt;
    const Word* next = position + 1 < words.size() ? &words[position + 1] : nullptr;
    return unit_of(word, next);
}

}  // namespace talvio::intent
