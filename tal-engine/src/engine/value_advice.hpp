#pragma once
// value_advice: what a refusal of text after a number tells the user to write instead: the number
// written whole for a magnitude, a power of ten or a digit group ("2 thousand" as "2000 or 2e3"),
// one value for a range or a second number, else the value alone in the input's unit.
#include <optional>
#include <string>
#include <string_view>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// A power of ten written after a number, as people write one in prose: "x10^3", "*10^3", "× 10³",
// "·10**-3", or after a number that is 10 itself, "^4", "**4", "⁴". The exponent, and how much of
// the text it took; nothing for any other text.
struct TenPower {
    long exponent = 0;
    size_t length = 0;
};
std::optional<TenPower> ten_power(std::string_view t, bool after_ten);

// The user's own number written whole, for an advice: `number` as typed ("2", "-1.5", "2.5e3")
// with the text after it that multiplies it ("thousand", "in millions", "x10^3", "³", "dozen") or
// groups its digits ("_787"). "2" and "thousand" give "2000 or 2e3", "1" and "_787" "1787". Nothing
// where the text after it says no such number: the advice then quotes none.
std::optional<std::string> whole_number_text(std::string_view number, std::string_view unread);

// What to write instead of a number with text after it that was not read: the number whole for a
// magnitude, an exponent or a digit group (the user's own number written whole where it can be:
// `number` is the number as typed); one value for a range, a bound or a second number; else the
// value alone, in the input's unit when its meaning names one.
std::string unread_advice(const ProcedureInput& input, std::string_view unread, bool after_number = true,
                          std::string_view number = {});

// The refusal of `unread`, written after `number` and quoted as `shown`, with its advice.
ValueRefusal text_after_number(const ProcedureInput& input, std::string_view shown, std::string_view unread,
                               std::string_view number);

}  // namespace tal
