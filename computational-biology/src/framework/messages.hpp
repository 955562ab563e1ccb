#pragma once
// messages: the fixed texts of the procedure framework and the numerical methods, in one place.
// Value errors among them are what the user reads.
#include <string_view>

namespace bio::msg {

// Unpacking a sequence into a different number of names.
inline constexpr std::string_view unpack = "unpack";

// The shared validators: the input's name, then one of these.
inline constexpr std::string_view whole_number = " must be a whole number of at least ";
inline constexpr std::string_view finite_number = " must be a finite number";
inline constexpr std::string_view positive_number = " must be a positive number";
inline constexpr std::string_view fraction = " must be a fraction between 0 and 1";

inline constexpr std::string_view no_root = "no root in the interval";
inline constexpr std::string_view singular_normal_equations = "singular normal equations";
inline constexpr std::string_view lp_infeasible =
    "no flux distribution satisfies the steady state and the bounds (infeasible)";
inline constexpr std::string_view lp_unbounded = "the objective is unbounded";

// The refusal of a computation that extreme inputs took out of the float range: "the numbers in "
// and the names of those inputs come first.
inline constexpr std::string_view numbers_in = "the numbers in ";
inline constexpr std::string_view out_of_float_range =
    " are too large or too small for this computation (a step of it passes the range of floating-point "
    "numbers, about 1e-308 to 1e308)";

}  // namespace bio::msg
