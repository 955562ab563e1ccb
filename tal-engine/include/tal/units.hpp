#pragma once
// units: unit expressions ("kg*m/s^2", "mmol/L", "µm", "m²", "°C") read into a dimension over the
// eight base dimensions, a scale to SI and an offset, plus the exact-fraction reader that the model
// pack also uses for the dimensions of its kinds. Everything here is a pure function.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tal/result.hpp"

namespace tal {

// An exact fraction of two 64-bit integers, always in lowest terms with a positive denominator
// (zero is 0/1), so that equal values compare equal member by member.
struct Rational64 {
    int64_t num = 0;
    int64_t den = 1;
    bool operator==(const Rational64&) const = default;
};

// The eight base dimensions, in this order.
enum class BaseDim : uint8_t { Mass, Length, Time, Current, Temperature, Amount, Luminous, Angle };
inline constexpr size_t base_dim_count = 8;

struct Dimension {
    std::array<Rational64, base_dim_count> exp{};
    Rational64& operator[](BaseDim d) { return exp[static_cast<size_t>(d)]; }
    const Rational64& operator[](BaseDim d) const { return exp[static_cast<size_t>(d)]; }
    // The only test the engine makes between units and kinds: all eight fractions equal.
    bool operator==(const Dimension&) const = default;
};

struct ParsedUnit {
    Dimension dimension;
    double scale = 1.0;   // SI value of one unit of the expression
    double offset = 0.0;  // 273.15 for degrees Celsius alone, else 0
};

// Reads a unit expression. Fails (kind Value) with one of: "empty or oversized unit",
// "not a unit: {text}", "unknown unit: {symbol}", "unbalanced parenthesis",
// "an offset unit cannot be raised to a power", "an offset unit cannot be combined with another unit".
Result<ParsedUnit> parse_unit(std::string_view text);

// An integer, a decimal ("0.5", "-1.5", ".25", "5.") or a fraction "p/q"; nothing otherwise.
std::optional<Rational64> parse_rational(std::string_view text);

// Every occurrence of pattern replaced, found from the left without overlapping. An empty
// pattern leaves the text unchanged.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement);

// The SI value of a number given in a unit: number × scale + offset, the offset left out for a
// kind that is a difference (25 °C is 298.15 K, a difference of 25 °C is 25 K).
double quantity_to_si(double number, const ParsedUnit& unit, bool difference);

}  // namespace tal
