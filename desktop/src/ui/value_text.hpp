#pragma once
// value_text: number texts as the desktop shows them: "3.0" reads "3", and the values read from a
// question become lines such as "mass = 3 kg".
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

// Without a trailing ".0" when the rest is a whole number (one leading minus allowed).
std::string drop_point_zero(std::string_view text);

struct ReadValue {
    std::string symbol;
    std::string value;
    std::string unit;  // empty for none
};

// "{symbol} = {value} {unit}", or "{symbol} = {value}" without a unit.
std::vector<std::string> read_value_lines(const std::vector<ReadValue>& values);

// Full Unicode upper case ("ß" becomes "SS"), as small headings show their text.
std::string upper_case_text(std::string_view text);

}  // namespace talvio
