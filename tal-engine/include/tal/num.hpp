#pragma once
// num: number text for the whole system. Both formatters accept every double and never fail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tal {

// n significant digits, exactly as Python's '%.{n}g' % x (n = 0 counts as 1; n <= 65536).
std::string format_significant(unsigned n, double x);

// The shortest text that reads back to x, exactly as Python's repr(x).
std::string format_float_repr(double x);

// How plain decimal text spells NaN: "NaN" in reports, figures and check messages; "nan" in the
// action text form, whose number words are those its reader takes.
enum class NanWord { Capitalised, Lower };

// Plain decimal text: the shortest digits that read back to x, in fixed notation, never with an
// exponent (1e10 gives "10000000000", 1e-7 gives "0.0000001", and a whole number has no point). An
// infinity is "inf" or "-inf"; NaN, of either sign, is the NanWord.
std::string plain_decimal(double x, NanWord nan = NanWord::Capitalised);
// The same for a 32-bit float, with the shortest digits that read back to the float (0.1f gives "0.1").
std::string plain_decimal(float x, NanWord nan = NanWord::Capitalised);

// Python's float() reading of a text: white space trimmed, one optional sign, inf/infinity/nan in
// any case, underscores only between two digits. Nothing when Python would refuse the text.
std::optional<double> parse_python_float(std::string_view text);

// A plain decimal floating-point literal, read strictly: digits with an optional point and an
// optional exponent, optional leading sign, nothing else (no blanks, underscores, "nan(1)", or a
// partly read "1e"). Overflow gives the signed infinity and underflow the signed zero.
std::optional<double> parse_decimal_literal(std::string_view text);

// The standard reading of a float text: a decimal literal as above, or one optional sign followed by
// inf, infinity or nan in any case. Like the decimal literal, it trims nothing.
std::optional<double> parse_float_text(std::string_view text);

// Decimal digits after at most one leading "+", within 64 bits; none for anything else ("4e2", "10.0",
// "-1", "", "+", a value past 2^64 - 1).
std::optional<uint64_t> read_unsigned_decimal(std::string_view text);

// Saturating conversions of a double to an integer: the value truncated toward zero, clamped to the
// type's range; NaN gives 0.
int64_t saturating_i64(double x);
uint64_t saturating_u64(double x);

}  // namespace tal
