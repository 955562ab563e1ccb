#pragma once
// pyfmt: Python's format mini-language, format(value, spec), below the level of the dynamic value.
//
// The spec reader, the padding step shared by all kinds, the integer formatter (64-bit and big
// integers), the two-layer float formatter, the exact fixed-point formatter of fractions and the
// thousands grouper, plus one entry point per value kind. An invalid spec is never an error by
// itself: the integer formatter refuses it and the float formatter turns what it cannot read into
// the repr text. Failures carry Python's error kinds and texts. All functions are pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "tal/result.hpp"

namespace tal::pyfmt {

// A spec in Python's grammar: [[fill]align][sign][z][#][0][width][grouping][.precision][type].
struct FormatSpec {
    bool has_precision = false;
    uint64_t precision = 0;        // digits after the point (f, e, %) or significant digits (g, none)
    std::string type;              // zero or one character (UTF-8)
    uint64_t width = 0;            // at most kMaxFormatWidth
    std::string fill = " ";        // one character (UTF-8)
    char sign = '-';               // '-', '+' or ' '
    std::optional<char> align;     // '<', '>', '=', '^'
    std::optional<char> grouping;  // ',' or '_'
    bool alternate = false;        // '#'
    bool zero = false;             // '0' before the width
};

inline constexpr uint64_t kMaxFormatWidth = 0x100000;
// The fixed, exponent and percent presentations refuse more digits after the point than this.
inline constexpr uint64_t kMaxFloatPrecision = 65535;

// Nothing when the spec is invalid.
std::optional<FormatSpec> parse_format_spec(std::string_view spec);

// sign_text is empty or one character, prefix_text empty or two; default_align applies when the
// spec has none.
std::string pad_formatted(const FormatSpec& spec, std::string_view sign_text, std::string_view prefix_text,
                          std::string_view body, char default_align);

// The integer formatter on a sign and magnitude. Nothing is a refusal (an invalid spec, or a type
// that is not an integer presentation: the caller goes on with the float formatter); an error is a
// Value error with the formatter's message.
std::optional<Result<std::string>> format_integer(bool negative, uint64_t magnitude, std::string_view spec);
std::optional<Result<std::string>> format_integer(bool negative, const mpz_class& magnitude, std::string_view spec);

// The float formatter: the repr for an empty spec, else layer A (width, align or ' ' sign) over
// layer B (the core presentations). Fails only with Value "precision too big" when a fixed,
// exponent or percent presentation asks for more than kMaxFloatPrecision digits.
Result<std::string> format_float(double x, std::string_view spec);

// Exact fixed point for specs ".Nf" (also ".+Nf"), N one or two digits, ties to even; nothing for
// any other spec. den > 0.
std::optional<std::string> format_fraction_fixed(const mpz_class& num, const mpz_class& den, std::string_view spec);

// Groups the leading run of digits (after an optional "-") in threes from the right.
std::string group_thousands(std::string_view text, char separator = ',');

// format(value, spec) per kind of value.
Result<std::string> format_bool(bool value, std::string_view spec);
Result<std::string> format_int(int64_t value, std::string_view spec);
Result<std::string> format_bigint(const mpz_class& value, std::string_view spec);
// Float values use format_float directly.
Result<std::string> format_fraction(const mpz_class& num, const mpz_class& den, std::string_view spec);
// Non-empty spec only: an empty spec gives the complex's str form, which the value runtime owns.
Result<std::string> format_complex(double real, double imag, std::string_view spec);
// A str; also every kind without a formatter of its own once its str form is known.
Result<std::string> format_text(std::string_view text, std::string_view spec);

// Unsupported "format spec {} for this value": a non-empty spec on a value that is not a number.
PyError format_spec_unsupported(std::string_view spec);

}  // namespace tal::pyfmt
