/*
 * Supplies fixed texts and small constructors that turn them into PyError values. The texts are
 * compile-time string views. A text with a slot goes through fill, which returns an owned string;
 * the constructors then move that string into an error of one kind. The texts carry no kind
 * themselves, so the caller's choice of constructor decides it.
 */
#pragma once
// py/messages: the runtime's error texts in one table. Templates use {} for the inserted part.
#include "tal/rational.hpp"
#include "tal/result.hpp"

#include <string>
#include <string_view>

namespace tal::py::msg {

inline constexpr std::string_view work_limit = "work limit";
inline constexpr std::string_view integer_required = "an integer is required";
// Also used for a float that is not finite and for results past the big-integer bit guard, so it
// does not mean that BigInt values are refused.
inline constexpr std::string_view integer_beyond_64_bits = "an integer beyond 64 bits";
inline constexpr std::string_view not_iterable = "object is not iterable";
inline constexpr std::string_view unsupported_operand = "unsupported operand for {}";
inline constexpr std::string_view unsupported_operand_types = "unsupported operand type(s) for {}";
inline constexpr std::string_view lt_not_supported = "'<' not supported";
inline constexpr std::string_view nan = "nan";
inline constexpr std::string_view nan_or_not_a_number = "nan or not a number";
inline constexpr std::string_view number_required = "a number is required";
inline constexpr std::string_view expression_to_float = "Cannot convert expression to float";
inline constexpr std::string_view nan_to_ratio = "cannot convert NaN to integer ratio";
inline constexpr std::string_view invalid_fraction_literal = "Invalid literal for Fraction: {}";
inline constexpr std::string_view decimal_exponent_limit = "a decimal exponent beyond 100000";
// Aliases the constant in tal, so both layers report the same wording.
inline constexpr std::string_view int_digit_limit = tal::int_digit_limit_message;
inline constexpr std::string_view mpf_negative_power = "a complex power (mpc) of a negative mpf";
inline constexpr std::string_view exact_power_limit = "an exact power beyond 100000";
inline constexpr std::string_view no_item_assignment = "object does not support item assignment";
inline constexpr std::string_view not_a_mapping = "'object' is not a mapping";
// The slot takes text, so a caller must turn the length into a string before calling fill.
inline constexpr std::string_view update_sequence_length =
    "dictionary update sequence element has length {}; 2 is required";
inline constexpr std::string_view fraction_argument = "argument should be a string or a Rational instance";
inline constexpr std::string_view factorial_integral = "factorial() only accepts integral values";
inline constexpr std::string_view factorial_negative = "factorial() not defined for negative values";
inline constexpr std::string_view function_gone = "a recursive inner function called after its scope ended";
inline constexpr std::string_view symbolic_missing = "symbolic algebra is not available";

}  // namespace tal::py::msg

namespace tal::py {

// Fills the one {} of a template.
std::string fill(std::string_view templ, std::string_view part);

// A string_view does not convert implicitly to std::string, so a msg constant must be wrapped, as
// in value_error(std::string(msg::nan)).
inline PyError value_error(std::string m) { return PyError{ErrorKind::Value, std::move(m)}; }
inline PyError type_error(std::string m) { return PyError{ErrorKind::Type, std::move(m)}; }
inline PyError unsupported(std::string m) { return PyError{ErrorKind::Unsupported, std::move(m)}; }
// Takes no text: the message stays empty and the kind alone identifies the failure.
inline PyError zero_division() { return PyError{ErrorKind::ZeroDivision, {}}; }
inline PyError overflow_error() { return PyError{ErrorKind::Overflow, {}}; }
// For example, "abs" gives a Type error reading "unsupported operand for abs". The msg:: qualifier
// selects the template rather than this function.
inline PyError unsupported_operand(std::string_view op) { return type_error(fill(msg::unsupported_operand, op)); }

}  // namespace tal::py
