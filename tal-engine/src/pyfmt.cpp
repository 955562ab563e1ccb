// pyfmt: Python's format mini-language below the level of the dynamic value.
//
// [SECTION] Messages
// [SECTION] Characters of a spec
// [SECTION] Spec reader and padding
// [SECTION] Grouping
// [SECTION] Exact conversions of integers and ratios
// [SECTION] Integer formatter
// [SECTION] Float formatter
// [SECTION] Fraction formatter
// [SECTION] Entry points per kind
#include "tal/pyfmt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tal/num.hpp"
#include "tal/rational.hpp"
#include "tal/text.hpp"

namespace tal::pyfmt {

//-----------------------------------------------------------------------------
// [SECTION] Messages
//-----------------------------------------------------------------------------

namespace msg {
constexpr std::string_view format_spec_unsupported = "format spec {} for this value";
// This text is copied out as it stands, not run through fmt, so the %c in it reaches the user
// literally.
constexpr std::string_view char_out_of_range = "%c arg not in range(0x110000)";
constexpr std::string_view precision_not_allowed = "Precision not allowed in integer format specifier";
constexpr std::string_view comma_with_type = "Cannot specify ',' with '{}'.";
constexpr std::string_view precision_too_big = "precision too big";
}  // namespace msg

namespace {

using tal::text::is_digit;

// Value errors are built here; a spec that is refused as unsupported goes through
// format_spec_unsupported instead, with another error kind.
PyError value_error(std::string message) { return PyError{ErrorKind::Value, std::move(message)}; }

//-----------------------------------------------------------------------------
// [SECTION] Characters of a spec
//-----------------------------------------------------------------------------

uint64_t count_chars(std::string_view text) { return text::char_count(text); }

// True when the first decoded character spans the whole text, so one multi-byte UTF-8 character
// passes while "ab" and the empty text do not.
bool is_one_char(std::string_view text) { return !text.empty() && text::decode_at(text, 0).length == text.size(); }

using tal::text::is_ascii_letter;
bool is_align(char c) { return c == '<' || c == '>' || c == '=' || c == '^'; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Spec reader and padding
//-----------------------------------------------------------------------------

std::optional<FormatSpec> parse_format_spec(std::string_view spec) {
    // The parts are read in one fixed order: fill and align, sign, z, #, 0, width, grouping,
    // precision, type. Each is optional, and a part out of order ends up in the type check at the
    // end, which refuses it unless it is a single character. An empty result means the spec does
    // not parse; callers treat that as a cue for another reading, not as an error in itself.
    FormatSpec out;
    size_t pos = 0;
    // False at the end of the spec, so the steps below need no length checks of their own.
    auto at = [&](char c) { return pos < spec.size() && spec[pos] == c; };

    if (!spec.empty()) {
        // The fill may take several bytes, so the align character is looked for after the first
        // whole character, not at byte 1.
        size_t first = text::decode_at(spec, 0).length;
        // Fill plus align is tried before a bare align, so "<<5" means fill '<' with align '<'.
        if (first < spec.size() && is_align(spec[first])) {
            out.fill = std::string(spec.substr(0, first));
            out.align = spec[first];
            pos = first + 1;
        } else if (is_align(spec[0])) {
            out.align = spec[0];
            pos = 1;
        }
    }
    if (at(' ') || at('+') || at('-')) out.sign = spec[pos++];
    if (at('z')) ++pos;  // accepted, no effect
    if (at('#')) {
        out.alternate = true;
        ++pos;
    }
    // Taken before the width, so "08" is the zero flag plus width 8, while "80" is just width 80.
    if (at('0')) {
        out.zero = true;
        ++pos;
    }
    bool too_wide = false;
    for (; pos < spec.size() && is_digit(spec[pos]); ++pos) {
        // Once the limit is passed the remaining digits are skipped without being added, so a long
        // run of digits cannot wrap the width back into range.
        if (too_wide) continue;
        out.width = out.width * 10 + static_cast<uint64_t>(spec[pos] - '0');
        too_wide = out.width > kMaxFormatWidth;
    }
    if (too_wide) return std::nullopt;
    if (at(',') || at('_')) out.grouping = spec[pos++];
    if (at('.')) {
        ++pos;
        size_t start = pos;
        uint64_t precision = 0;
        bool overflow = false;
        for (; pos < spec.size() && is_digit(spec[pos]); ++pos) {
            // After the first overflow the short circuit stops the arithmetic, but the loop still
            // consumes the digits.
            overflow = overflow || __builtin_mul_overflow(precision, 10u, &precision) ||
                       __builtin_add_overflow(precision, static_cast<uint64_t>(spec[pos] - '0'), &precision);
        }
        // A point needs at least one digit after it. Forms such as ".f" or ".+2f" fail here, and
        // format_float then reads them in its looser core form.
        if (pos == start || overflow) return std::nullopt;
        out.has_precision = true;
        out.precision = precision;
    }
    if (pos < spec.size()) {
        // What is left must be exactly one character. It is not checked against known types here;
        // each formatter decides what to do with it.
        if (pos + text::decode_at(spec, pos).length != spec.size()) return std::nullopt;
        out.type = std::string(spec.substr(pos));
    }
    // Sign-aware zero padding; an explicit align keeps its own fill.
    if (out.zero && !out.align) {
        // Example: "08" on -42 becomes fill "0" with align '=', which pad_formatted turns into
        // -0000042, the zeros following the sign.
        out.fill = "0";
        out.align = '=';
    }
    return out;
}

std::string pad_formatted(const FormatSpec& spec, std::string_view sign_text, std::string_view prefix_text,
                          std::string_view body, char default_align) {
    // Width counts characters, not bytes, so a multi-byte fill or body still lines up.
    uint64_t n = count_chars(sign_text) + count_chars(prefix_text) + count_chars(body);
    std::string out;
    // Text that already fills the width is returned whole; padding never cuts. This test also
    // keeps the subtraction below from going under zero.
    if (spec.width <= n) {
        out.reserve(sign_text.size() + prefix_text.size() + body.size());
        out.append(sign_text).append(prefix_text).append(body);
        return out;
    }
    uint64_t d = spec.width - n;
    auto fills = [&](uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) out += spec.fill;
    };
    out.reserve(sign_text.size() + prefix_text.size() + body.size() + d * spec.fill.size());
    // The caller's default applies only when the spec set no align; the zero flag has already set
    // '=' in the parser.
    switch (spec.align.value_or(default_align)) {
    case '<':
        out.append(sign_text).append(prefix_text).append(body);
        fills(d);
        break;
    // The fill goes between prefix and digits: "#06x" on 255 gives 0x00ff.
    case '=':
        out.append(sign_text).append(prefix_text);
        fills(d);
        out.append(body);
        break;
    case '^':
        fills(d / 2);
        out.append(sign_text).append(prefix_text).append(body);
        // An odd count puts the extra fill on the right: 3 fills split into 1 before and 2 after.
        fills(d - d / 2);
        break;
    default:
        fills(d);
        out.append(sign_text).append(prefix_text).append(body);
        break;
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Grouping
//-----------------------------------------------------------------------------

namespace {

// Puts the separator between groups of group_size digits counted from the right.
std::string insert_separators(std::string_view digits, char separator, size_t group_size) {
    std::string out;
    out.reserve(digits.size() + digits.size() / group_size);
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 1234567 the digits left at i = 1 and i = 4 are 6 and 3, giving 1,234,567. The i > 0
        // test keeps a full first group, as in 123, from starting with a separator.
        if (i > 0 && (digits.size() - i) % group_size == 0) out += separator;
        out += digits[i];
    }
    return out;
}

}  // namespace

// Groups only the leading run of digits after an optional '-', so "-1234.5678" becomes
// "-1,234.5678" with ',' and a text with no leading digits, such as "inf", comes back unchanged. A
// leading '+' is not skipped, which is why format_core adds its plus after grouping.
std::string group_thousands(std::string_view text, char separator) {
    std::string out;
    if (!text.empty() && text[0] == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    size_t run = 0;
    while (run < text.size() && is_digit(text[run])) ++run;
    out += insert_separators(text.substr(0, run), separator, 3);
    out.append(text.substr(run));
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Exact conversions of integers and ratios
//-----------------------------------------------------------------------------

namespace {

std::string digits_in_base(uint64_t v, int base) {
    // Base 2 is the longest case, and a 64-bit value needs at most 64 digits there, so the
    // conversion cannot run out of room.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, base);
    return std::string(buffer, result.ptr);
}
// Letters come out in lower case from both overloads; the integer formatter raises them for "X".
std::string digits_in_base(const mpz_class& v, int base) { return v.get_str(base); }

// A 64-bit magnitude has at most 20 decimal digits and skips the limit; the overload lets the
// integer template ask the same question of both types.
bool within_digit_limit(uint64_t) { return true; }
bool within_digit_limit(const mpz_class& magnitude) { return tal::within_int_str_digits(magnitude); }
PyError digit_limit_error() { return value_error(fmt::format(tal::int_digit_limit_message, tal::max_int_str_digits)); }

// Gives the code point for type "c". Negative values, values above 0x10FFFF and the surrogates
// 0xD800 to 0xDFFF, which are not Unicode scalar values, give nothing.
std::optional<uint32_t> scalar_value(bool negative, uint64_t magnitude) {
    if (negative && magnitude != 0) return std::nullopt;
    if (magnitude > 0x10FFFF || (magnitude >= 0xD800 && magnitude <= 0xDFFF)) return std::nullopt;
    return static_cast<uint32_t>(magnitude);
}
std::optional<uint32_t> scalar_value(bool negative, const mpz_class& magnitude) {
    // This test must come before get_ui, which keeps only the low bits: 2^64 + 65 would otherwise
    // pass as 'A'.
    if (!mpz_fits_ulong_p(magnitude.get_mpz_t())) return std::nullopt;
    return scalar_value(negative, static_cast<uint64_t>(magnitude.get_ui()));
}

Result<std::string> bigint_decimal(const mpz_class& value) {
    // The limit is tested on the magnitude and before the digits are produced, so a huge value is
    // refused without paying for the conversion.
    if (!within_digit_limit(mpz_class(abs(value)))) return digit_limit_error();
    return value.get_str(10);
}

//-----------------------------------------------------------------------------
// [SECTION] Integer formatter
//-----------------------------------------------------------------------------

template <typename Magnitude>
std::optional<Result<std::string>> format_integer_impl(bool negative, const Magnitude& magnitude,
                                                       std::string_view spec_text) {
    auto parsed = parse_format_spec(spec_text);
    // The two layers of the result differ in meaning. An empty optional says the spec is not an
    // integer one, and format_int and format_bigint then try the float formatter; an error inside
    // the Result is final.
    if (!parsed) return std::nullopt;
    const FormatSpec& spec = *parsed;
    const std::string& type = spec.type;

    int base = 10;
    bool upper = false;
    if (type.empty() || type == "d" || type == "n") {
        base = 10;
    } else if (type == "b") {
        base = 2;
    } else if (type == "o") {
        base = 8;
    } else if (type == "x") {
        base = 16;
    } else if (type == "X") {
        base = 16;
        upper = true;
    } else if (type == "c") {
        // A character ignores sign, precision and grouping, and aligns left by default.
        auto code_point = scalar_value(negative, magnitude);
        if (!code_point) return value_error(std::string(msg::char_out_of_range));
        std::string body;
        text::append_utf8(body, *code_point);
        // Sign and prefix are empty, so the zero flag simply fills in front: "05c" on 65 gives
        // 0000A.
        return pad_formatted(spec, "", "", body, '<');
    } else {
        // Float types such as "f", "e" or "%" leave here, before the precision check, so ".2f" on
        // an integer reaches the float formatter.
        return std::nullopt;
    }

    // Reached only with an integer type or none: ".2d" and ".2" are both errors.
    if (spec.has_precision) return value_error(std::string(msg::precision_not_allowed));
    // '_' is allowed in every base, in groups of four outside base 10: "_x" on 0xFFFFFFFF gives
    // ffff_ffff.
    if (spec.grouping == ',' && base != 10) return value_error(fmt::format(msg::comma_with_type, type));
    // The digit limit concerns decimal text only; bases 2, 8 and 16 pass at any size.
    if (base == 10 && !within_digit_limit(magnitude)) return digit_limit_error();

    std::string digits = digits_in_base(magnitude, base);
    if (upper) digits = text::to_ascii_upper(digits);
    // Only the digits are grouped; zero padding added below stays ungrouped.
    if (spec.grouping) digits = insert_separators(digits, *spec.grouping, base == 10 ? 3 : 4);

    std::string_view sign_text;
    // Zero never gets a minus, whatever the flag says, and falls through to the space and plus
    // tests. A '-' in the spec adds nothing.
    if (negative && magnitude != 0) sign_text = "-";
    else if (spec.sign == ' ') sign_text = " ";
    else if (spec.sign == '+') sign_text = "+";

    std::string_view prefix_text;
    // '#' has no effect in base 10. The prefix is passed separately from the digits so that '='
    // padding can go between them.
    if (spec.alternate) {
        if (base == 2) prefix_text = "0b";
        if (base == 8) prefix_text = "0o";
        if (base == 16) prefix_text = upper ? "0X" : "0x";
    }
    return pad_formatted(spec, sign_text, prefix_text, digits, '>');
}

}  // namespace

// The sign travels apart from the magnitude, so the magnitude must be non-negative. Both overloads
// share one body and differ only in the number type.
std::optional<Result<std::string>> format_integer(bool negative, uint64_t magnitude, std::string_view spec) {
    return format_integer_impl(negative, magnitude, spec);
}

std::optional<Result<std::string>> format_integer(bool negative, const mpz_class& magnitude, std::string_view spec) {
    return format_integer_impl(negative, magnitude, spec);
}

//-----------------------------------------------------------------------------
// [SECTION] Float formatter
//-----------------------------------------------------------------------------

namespace {

// Digits beyond the 767 significant digits a double can have are zeros, which %g strips, so a
// larger count gives the same text.
constexpr uint64_t kMaxUsefulSignificant = 800;

std::string significant(uint64_t digits, double x) {
    // The cap also makes the narrowing to unsigned lossless.
    return format_significant(static_cast<unsigned>(std::min(digits, kMaxUsefulSignificant)), x);
}

// The platform's correctly rounded conversions (ties to even) with p digits after the point.
std::string converted(double x, uint64_t p, std::chars_format form) {
    // Fixed needs up to 309 integer digits; exponent form at most "d." and "e-308".
    std::string buffer(static_cast<size_t>(p) + 330, '\0');
    // The precision sizes the buffer and is narrowed to int, so format_core checks it against
    // kMaxFloatPrecision before it calls this.
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, form, static_cast<int>(p));
    TAL_VERIFY(result.ec == std::errc());
    buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
    return buffer;
}

// ".", an optional "+", then digits that fit 64 bits; anything else gives no precision.
std::optional<uint64_t> read_core_precision(std::string_view text) {
    if (text.empty() || text[0] != '.') return std::nullopt;
    text.remove_prefix(1);
    // The optional '+' makes ".+2" mean 2; a lone "." or ".+" has no digits and gives no
    // precision.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) ||
            __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

// Layer B: the core presentations. rest holds what follows the '+' and the grouping.
Result<std::string> format_core(double x, bool plus, std::optional<char> grouping, std::string_view rest) {
    // Splits at the first letter or '%': ".2f" becomes precision ".2" and type "f".
    size_t type_pos = 0;
    while (type_pos < rest.size() && rest[type_pos] != '%' && !is_ascii_letter(rest[type_pos])) ++type_pos;
    // Precision text that cannot be read is not an error here. It counts as absent, and the
    // defaults below apply: 12 significant digits without a type, 6 with one.
    std::optional<uint64_t> precision = read_core_precision(rest.substr(0, type_pos));
    auto grouped = [&](std::string text) { return grouping ? group_thousands(text, *grouping) : text; };

    std::string text;
    if (type_pos == rest.size()) {
        text = grouped(significant(precision.value_or(12), x));
    } else if (!is_one_char(rest.substr(type_pos))) {
        text = format_float_repr(x);
    } else {
        char type = rest[type_pos];
        uint64_t p = precision.value_or(6);
        bool needs_digits = type == 'f' || type == 'F' || type == 'e' || type == 'E' || type == '%';
        // Only the types that go through converted need this limit, because their buffer grows
        // with p; the "g" forms are capped in significant.
        if (needs_digits && p > kMaxFloatPrecision) return value_error(std::string(msg::precision_too_big));
        switch (type) {
        case 'f':
        case 'F':
            text = std::isfinite(x) ? grouped(converted(x, p, std::chars_format::fixed)) : significant(6, x);
            break;
        case 'e':
        // Exponent form has a single digit before the point, so there is nothing to group.
        case 'E': text = std::isfinite(x) ? converted(x, p, std::chars_format::scientific) : significant(6, x); break;
        case 'g':
        case 'G': text = grouped(significant(precision.value_or(6), x)); break;
        case '%': {
            double scaled = x * 100.0;
            // The test is on the scaled value because a finite x can overflow here: 1e307 times
            // 100 is infinite.
            text = std::isfinite(scaled) ? grouped(converted(scaled, p, std::chars_format::fixed))
                                         : significant(6, scaled);
            text += '%';
            break;
        }
        default: text = format_float_repr(x); break;
        }
    }
    // Comes last because group_thousands would stop at a leading '+'. A text that already has its
    // '-' keeps it.
    if (plus && !text.starts_with('-')) text.insert(0, "+");
    return text;
}

}  // namespace

// Takes one of three ways. An unparsable spec goes straight to format_core; one with width, align
// or a space sign formats a reduced spec by recursion and pads the result; the rest go to
// format_core through their parsed fields.
Result<std::string> format_float(double x, std::string_view spec_text) {
    if (spec_text.empty()) return format_float_repr(x);
    auto parsed = parse_format_spec(spec_text);
    if (!parsed) {
        // An invalid spec is read as the bare core form: '+', ',', then precision and type.
        std::string_view rest = spec_text;
        bool plus = rest.starts_with('+');
        if (plus) rest.remove_prefix(1);
        std::optional<char> grouping;
        if (rest.starts_with(',')) {
            grouping = ',';
            rest.remove_prefix(1);
        }
        return format_core(x, plus, grouping, rest);
    }
    const FormatSpec& spec = *parsed;
    // The space sign is handled here even without a width, because format_core knows only about
    // plus.
    if (spec.width > 0 || spec.align || spec.sign == ' ') {
        // Layer A: format the number without padding, then pad it with its sign kept in front.
        std::string inner;
        // The parts are written in the order the parser reads them. Example: "+010,.2f" on 1234.5
        // recurses with "+,.2f", gets +1,234.50 and pads it to +01,234.50. A spec with a width
        // alone leaves inner empty, which gives the format_float_repr text.
        if (spec.sign == '+') inner += '+';
        if (spec.grouping) inner += *spec.grouping;
        if (spec.has_precision) inner += "." + std::to_string(spec.precision);
        inner += spec.type;
        std::string text = TRY(format_float(x, inner));
        // body and sign_text point into text, so text must stay alive and unchanged until the
        // padded copy is built.
        std::string_view body = text;
        std::string_view sign_text;
        if (body.starts_with('-') || body.starts_with('+')) {
            sign_text = body.substr(0, 1);
            body.remove_prefix(1);
        } else if (spec.sign == ' ') {
            sign_text = " ";
        }
        return pad_formatted(spec, sign_text, "", body, '>');
    }
    // NOTE: a valid spec reaches the core form through its fields rather than its raw text, so an
    // explicit '-' sign, '#' or 'z' cannot hide the precision ('-.2f' keeps its two digits), and
    // '_' groups as ',' does.
    std::string rest;
    // Written back as text because format_core reads the precision from text; a value that fitted
    // 64 bits in the parser fits again.
    if (spec.has_precision) rest = "." + std::to_string(spec.precision);
    rest += spec.type;
    return format_core(x, spec.sign == '+', spec.grouping, rest);
}

//-----------------------------------------------------------------------------
// [SECTION] Fraction formatter
//-----------------------------------------------------------------------------

std::optional<std::string> format_fraction_fixed(const mpz_class& num, const mpz_class& den, std::string_view spec) {
    // Exactly ".", an optional "+", one or two digits and "f".
    if (spec.size() < 3 || spec.front() != '.' || spec.back() != 'f') return std::nullopt;
    std::string_view digits = spec.substr(1, spec.size() - 2);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // More than two digits, or any other form, gives nothing, and format_fraction then formats the
    // nearest double instead of the exact ratio.
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), is_digit))
        return std::nullopt;
    unsigned long n = 0;
    for (char c : digits) n = n * 10 + static_cast<unsigned long>(c - '0');

    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, n);
    mpz_class scaled = num * power;
    mpz_class k, r;
    // Floor division with a positive den keeps r non-negative for negative values too. For -5/2
    // with n = 0, k is -3 and r is 1, a tie, and the odd k moves up to -2.
    mpz_fdiv_qr(k.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
    // r/den is the part below k, in [0, 1): round half to even.
    int c = cmp(mpz_class(2 * r), den);
    // Example: 1/8 with two places scales to 100/8, so k = 12 and r = 4. Twice r equals den, k is
    // even and stays, giving 0.12.
    if (c > 0 || (c == 0 && mpz_odd_p(k.get_mpz_t()))) k += 1;

    std::string text = mpz_class(abs(k)).get_str(10);
    // Guarantees one digit before the point: k = 5 with n = 2 becomes "005", then "0.05".
    if (text.size() < n + 1) text.insert(0, n + 1 - text.size(), '0');
    if (n > 0) text.insert(text.size() - n, ".");
    // A negative value that rounds to zero keeps its sign, which k no longer holds, so num is
    // asked: -1/1000 with ".2f" gives -0.00.
    if (k < 0 || (k == 0 && num < 0)) text.insert(0, "-");
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Entry points per kind
//-----------------------------------------------------------------------------

PyError format_spec_unsupported(std::string_view spec) {
    return PyError{ErrorKind::Unsupported, fmt::format(msg::format_spec_unsupported, spec)};
}

Result<std::string> format_bool(bool value, std::string_view spec) {
    if (spec.empty()) return std::string(value ? "True" : "False");
    // Any non-empty spec treats the value as the integer 1 or 0, so "d" on true gives 1.
    return format_int(value ? 1 : 0, spec);
}

Result<std::string> format_int(int64_t value, std::string_view spec) {
    if (spec.empty()) {
        // The longest int64_t text, -9223372036854775808, has 20 characters.
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    // The magnitude as unsigned, so that -2^63 has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    auto formatted = format_integer(value < 0, magnitude, spec);
    if (formatted) return std::move(*formatted);
    // Reached when the integer formatter declines the spec. The conversion to double can round
    // once the magnitude exceeds 2^53.
    return format_float(static_cast<double>(value), spec);
}

Result<std::string> format_bigint(const mpz_class& value, std::string_view spec) {
    // The plainest specs are answered without parsing. The digit limit still holds, as
    // bigint_decimal checks it.
    if (spec.empty() || spec == "d") return bigint_decimal(value);
    if (spec == "," || spec == ",d") {
        std::string text = TRY(bigint_decimal(value));
        return group_thousands(text);
    }
    auto formatted = format_integer(value < 0, mpz_class(abs(value)), spec);
    if (formatted) return std::move(*formatted);
    double x = tal::ratio_to_float(value, 1);
    // A value too large for a double is reported as an overflow instead of being printed as
    // infinity.
    if (std::isinf(x)) return PyError{ErrorKind::Overflow, {}};
    return format_float(x, spec);
}

Result<std::string> format_fraction(const mpz_class& num, const mpz_class& den, std::string_view spec) {
    // The exact rounding in format_fraction_fixed relies on a positive denominator, and so the
    // sign is always found in num.
    TAL_VERIFY(den > 0);
    if (spec.empty()) return den == 1 ? num.get_str(10) : num.get_str(10) + "/" + den.get_str(10);
    // The exact route comes first, so the digits of ".50f" on 1/3 are those of the ratio, not of
    // its nearest double.
    if (auto fixed = format_fraction_fixed(num, den, spec)) return std::move(*fixed);
    return format_float(tal::ratio_to_float(num, den), spec);
}

Result<std::string> format_complex(double real, double imag, std::string_view spec) {
    // The caller must handle the empty spec itself.
    TAL_VERIFY(!spec.empty());
    std::string text = TRY(format_float(real, spec));
    std::string imag_text = TRY(format_float(imag, spec));
    // The joining plus is left out when the imaginary part brings its own sign: "+.1f" on 1 and 2
    // gives +1.0+2.0j, and a negative part follows directly with its '-'.
    if (!imag_text.starts_with('-') && !imag_text.starts_with('+')) text += '+';
    text += imag_text;
    text += 'j';
    return text;
}

Result<std::string> format_text(std::string_view text, std::string_view spec) {
    // Text takes no formatting at all: even a plain width is refused as unsupported.
    if (!spec.empty()) return format_spec_unsupported(spec);
    return std::string(text);
}

}  // namespace tal::pyfmt
