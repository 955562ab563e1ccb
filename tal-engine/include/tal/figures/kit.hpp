#pragma once
// figures/kit: the chart parts shared by the engine's figure kinds and the model's own figures:
// an axis and its mapping from data to pixels, tick values, the four-digit number label, and the
// one reader of genotypes written as letter pairs (the model's procedures use it too).
// The two families draw by different rules in places (how far decades reach, what a plot with
// one decade or none shows); each caller passes its own in a TickRules.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tal {

// One axis: data values low..high drawn from pixel low_px to high_px, linear or base-10 logarithmic.
struct FigureAxis {
    double low = 0.0;
    double high = 1.0;
    double low_px = 0.0;
    double high_px = 1.0;
    bool log = false;
};

// The pixel position of a data value on the axis.
double axis_position(const FigureAxis& axis, double value);

// The axis with its ends moved out just enough that a mark of `radius_px` drawn at any of the
// values lies wholly between them: a point at the end of the data is never cut by the frame. Values
// that cannot be drawn on the axis are passed over; an axis already holding them is returned as it is.
FigureAxis axis_holding(FigureAxis axis, const std::vector<double>& values, double radius_px);

struct TickRules {
    // Decades beyond ± this hold no tick: bounding them keeps an end at 0 or infinity from making
    // the count of decades overflow or the powers of ten loop for ever.
    int64_t decade_guard = 308;
    // Every decade exponent is held within the guard (else only the 1-2-5 fill is).
    bool clamp_decades = true;
    // Fewer than two powers of ten in range: ticks at 1, 2 and 5 times each power instead (else
    // one tick at the geometric middle when no power falls in range).
    bool one_two_five_fill = false;
    // The linear step's decade from std::pow (else by repeated multiplication, as drawn so far).
    bool pow_step = true;
    // A linear axis whose first tick rounds past its high end keeps one tick at its low end.
    bool never_empty = true;
};

// The engine's kinds and the model's figures.
inline constexpr TickRules engine_ticks{};
inline constexpr TickRules model_ticks{330, false, true, false, false};

// The tick values of an axis: at most 12 on a linear axis (steps of 1, 2 or 5 times a power of
// ten, about five per span), powers of ten on a logarithmic one (at most 6 with the engine's rules).
std::vector<double> tick_values(const FigureAxis& axis, const TickRules& rules);
std::vector<double> linear_ticks(double low, double high, const TickRules& rules);

// A number label with four significant digits.
std::string sig4(double x);

// A genotype as letter pairs, one gene each, as written (AaBb, aA): the text, nothing added or
// trimmed, read two letters at a time. Either the pairs or the first fault in reading order: not
// an even, non-zero number of ASCII letters (shape), or a pair of two different letters (mixed).
using LetterPair = std::pair<char, char>;
struct LetterPairsFault {
    bool mixed = false;  // else a fault of shape
    char first = 0;      // the mixed pair
    char second = 0;
};
std::variant<std::vector<LetterPair>, LetterPairsFault> read_letter_pairs(std::string_view text);

}  // namespace tal
