/*
 * Turns the lower-case word at a position into one short unit, so that "secs" and "seconds" both
 * come out as "s", together with the number of words it took.
 */
#include "intent/units.hpp"

#include <initializer_list>

namespace talvio::intent {

namespace {

bool one_of(std::string_view word, std::initializer_list<std::string_view> list) {
    for (std::string_view item : list)
        if (word == item) return true;
    return false;
}

}  // namespace

std::optional<UnitReading> read_unit_word(const std::vector<Word>& words, size_t position) {
    if (position >= words.size()) return std::nullopt;
    const std::string& w = words[position].lower;
    auto one = [](std::string unit) { return UnitReading{std::move(unit), 1}; };
    // "per cent" is the one unit of two words, hence the count 2; "per" as the last word, or
    // before another word, matches nothing below and gives no unit.
    if (w == "per" && position + 1 < words.size() && words[position + 1].lower == "cent") return UnitReading{"%", 2};
    if (one_of(w, {"%", "percent"})) return one("%");
    if (one_of(w, {"s", "sec", "secs", "second", "seconds"})) return one("s");
    if (one_of(w, {"ms", "msec", "millisecond", "milliseconds"})) return one("ms");
    // A wait of minutes is read as minutes, never as the seconds its number would be alone.
    if (one_of(w, {"min", "mins", "minute", "minutes"})) return one("min");
    return std::nullopt;
}

}  // namespace talvio::intent
