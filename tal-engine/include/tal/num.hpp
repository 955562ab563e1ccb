#pragma once
// num: number text for the whole system. Both formatters accept every double and never fail.
#include <cstddef>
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

// ---- numbers as people write them ----
// The length of the number at the start of text: a sign, digits with at most one point (one digit
// at least), and an exponent only when digits follow its "e". Zero when there is none.
size_t leading_number_length(std::string_view text);

// A comma written right between two digits: `before` ends with an ASCII digit and `after` begins
// with one. Such a comma makes one number whose meaning is not known ("10,000", "7,4").
bool is_comma_between_digits(std::string_view before, std::string_view after);

// A comma right between two digits ("10,000", "7,4") may be a thousands separator or a decimal
// comma, so the number meant is not known: such a number is refused, never cut at its comma nor
// read with the comma dropped. The first number of `text` written so, as written (its digits, its
// points and every comma between two digits: "1,200,300"), or nothing.
std::optional<std::string> number_with_comma(std::string_view text);
// Its refusal, as the end of a message that names the input: "'10,000' has a comma between
// digits, which may be a thousands separator or a decimal comma: write 10000 or 10.000". For an
// input that takes `whole` numbers only, only whole readings are offered ("1,500" is 1500).
std::string comma_in_number_text(std::string_view number, bool whole = false);
// A blank of any kind (space, tab, line break, no-break or thin space) between the digits of the
// number that begins `text` ("5 6", "10 000", "0. 5"): one number or several, the value meant is
// not known. The refusal, as the end of a message that names the input: "'5 6' has a blank inside
// one number: write 56, or give one value" (every blank quoted as one space). Nothing when the
// digits after the blanks would not make one number with those before ("0.5 0.7").
std::optional<std::string> blank_in_number_text(std::string_view text);

// An empty item of a list text: a separator ("," or ";", or only "," for `ItemSeparators::Commas`)
// with nothing but blanks before it since the list or the previous item began, or a separator
// right before the list's end ("[5,,10]", "[5, , 10]", "[5;;10]", "[5,10,]"). An empty cell is a
// missing value, and leaving it out would move every later value. The refusal, as the end of a
// message that names the input; nothing for a list without one ("[]", "1 2 3").
enum class ItemSeparators { CommasAndSemicolons, Commas };
std::optional<std::string> empty_list_item_text(std::string_view text,
                                                ItemSeparators separators = ItemSeparators::CommasAndSemicolons);

// Whether a line break between two numbers ends a row of a matrix or is a blank like any other.
enum class LineBreaks { Blanks, EndRows };

// Why the numbers of a list text are not known, as the end of a refusal: a comma between digits
// in a list whose numbers are also separated otherwise (", ", ";", blanks or line breaks), as in
// "[1,200, 850]", "[1,5; 2,5]" and "1,200 850". A list whose commas are all its separators passes
// ("[1,2,3]", "[1, 2, 3]"), and so does one without a comma between digits. Numbers of a comma list
// parted by blanks alone ("[5, 7 10, 20]", a tab, a no-break space, and a line break where the
// text is one list, not rows) may be one number or two, and are refused too.
std::optional<std::string> list_comma_text(std::string_view text, LineBreaks line_breaks = LineBreaks::EndRows);

// A bracket that does not pair (text::first_unpaired_bracket), as the end of a refusal: "the '['
// of '[P-S, Q-S' is not closed", or "the ']' at the end of 'P-S, Q-S]' closes no open bracket".
// A bracket is never part of a name or a number.
std::optional<std::string> unpaired_bracket_text(std::string_view text);

// ---- quoting what people wrote ----
// A message quotes at most this many characters of what a person typed, then "…", so that a
// refusal of a huge input stays small.
inline constexpr size_t message_quote_limit = 80;
// The text cut after message_quote_limit characters, with "…" when something was cut.
std::string clip_for_message(std::string_view text);
// The quoted text (the runtime's str repr) of a clipped text: how messages quote a user's text.
std::string quote_for_message(std::string_view text);

// Whether a decimal literal (as parse_decimal_literal reads it) writes a whole number exactly:
// "3.0", "1e3", "-0" and "1000" do; "3.00000000000000001", "1e-400" and "2.5" do not, although the
// double nearest to the first two is whole. False for a text that is no such literal.
bool writes_whole_number(std::string_view literal);

// Saturating conversions of a double to an integer: the value truncated toward zero, clamped to the
// type's range; NaN gives 0.
int64_t saturating_i64(double x);
uint64_t saturating_u64(double x);

}  // namespace tal
