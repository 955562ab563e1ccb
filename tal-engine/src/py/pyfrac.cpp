// pyfrac: Fraction(), and the reading of a Fraction from text.
#include "tal/py/pyfrac.hpp"

#include "tal/text.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/repr.hpp"

#include <charconv>

namespace tal::py {

namespace {

// Builds exact fractions from numbers or text. builtin_fraction chooses a conversion by argument
// count and kind, and sends strings to parse_fraction, which reads either a ratio of integers or a
// decimal with an optional exponent. Digits are checked before they are converted, and the size of
// a power of ten is bounded before it is computed.
bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // An empty string passes too, so callers that need at least one digit test for emptiness
    // themselves.
    return true;
}

// Expects digits only. Empty or all-zero input gives 0 without reaching the GMP string
// constructor, which rejects an empty string.
BigInt digits_value(std::string_view digits) {
    size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return BigInt(0);
    return BigInt(std::string(digits.substr(first)), 10);
}

}  // namespace

PyResult<Rational> parse_fraction(std::string_view text) {
    // Captures the original text, so the message quotes the input before trimming and sign
    // removal.
    auto invalid = [text] { return value_error(fill(msg::invalid_fraction_literal, quote_text(text))); };
    std::string_view rest = text::trim(text);
    bool negative = false;
    // One sign is consumed here. A second one, or a sign after the slash as in "1/-2", fails the
    // digit check.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        std::string_view num = rest.substr(0, slash);
        std::string_view den = rest.substr(slash + 1);
        if (num.empty() || den.empty() || !all_digits(num) || !all_digits(den)) return invalid();
        BigInt d = digits_value(den);
        // A well-formed ratio with a zero denominator is a division error, not an invalid literal.
        if (sgn(d) == 0) return zero_division();
        BigInt n = digits_value(num);
        if (negative) n = -n;
        return Rational(n, d);
    }
    std::string_view mantissa = rest;
    int64_t exponent = 0;
    size_t e_at = rest.find_first_of("eE");
    if (e_at != std::string_view::npos) {
        mantissa = rest.substr(0, e_at);
        std::string_view exp_text = rest.substr(e_at + 1);
        bool exp_negative = false;
        if (!exp_text.empty() && (exp_text[0] == '+' || exp_text[0] == '-')) {
            exp_negative = exp_text[0] == '-';
            exp_text.remove_prefix(1);
        }
        if (exp_text.empty() || !all_digits(exp_text)) return invalid();
        // Read with the sign so that -9223372036854775808 fits.
        std::string signed_text = (exp_negative ? "-" : "") + std::string(exp_text);
        auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), exponent);
        // An exponent outside 64 bits is reported as an invalid literal, unlike one that is
        // readable but over the limit.
        if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return invalid();
    }
    size_t point = mantissa.find('.');
    std::string_view int_digits = mantissa.substr(0, point);
    std::string_view frac_digits = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    // One side of the point may be empty, so "5." and ".5" are read, but "." alone is not.
    if (int_digits.empty() && frac_digits.empty()) return invalid();
    if (!all_digits(int_digits) || !all_digits(frac_digits)) return invalid();
    // The effective exponent, tested against the limit before any big power is formed.
    auto frac_count = static_cast<int64_t>(frac_digits.size());
    // The digit count is added to the bounds, not subtracted from the exponent, because that
    // subtraction could overflow near the lowest 64-bit value. The exact test follows once it is
    // known to fit.
    if (exponent < -100000 - 1 - frac_count || exponent > 100000 + frac_count)
        return unsupported(std::string(msg::decimal_exponent_limit));
    int64_t effective = exponent - frac_count;
    if (effective < -100000 || effective > 100000) return unsupported(std::string(msg::decimal_exponent_limit));
    // The point is dropped and the exponent makes up for it: "1.25e3" gives digits 125 and
    // effective exponent 3 - 2 = 1, hence 1250/1, while "1.25" gives 125/100.
    BigInt n = digits_value(std::string(int_digits) + std::string(frac_digits));
    BigInt d = 1;
    if (effective >= 0) n *= bigint_pow(BigInt(10), static_cast<uint64_t>(effective));
    else d = bigint_pow(BigInt(10), static_cast<uint64_t>(-effective));
    if (negative) n = -n;
    return Rational(n, d);
}

ValueResult builtin_fraction(std::span<const PyValue> arguments) {
    if (arguments.size() == 2) {
        std::optional<Rational> n = to_exact_rational(arguments[0]);
        std::optional<Rational> d = to_exact_rational(arguments[1]);
        // The two-argument form refuses floats by kind, whatever to_exact_rational returned for
        // them.
        if (!n || !d || arguments[0].is(Kind::Float) || arguments[1].is(Kind::Float))
            return unsupported_operand("Fraction");
        if (d->is_zero()) return zero_division();
        return make_fraction(rational_div(*n, *d));
    }
    TAL_VERIFY(arguments.size() == 1);
    const PyValue& x = arguments[0];
    // Floats are taken before the general conversion below, so that a failed conversion returns
    // its own error.
    if (x.is(Kind::Float)) {
        Rational r = TRY(float_to_rational(x.as_float()));
        return make_fraction(std::move(r));
    }
    if (x.is(Kind::Str)) {
        Rational r = TRY(parse_fraction(x.as<PyStr>().text));
        return make_fraction(std::move(r));
    }
    if (std::optional<Rational> r = to_exact_rational(x)) return make_fraction(std::move(*r));
    return type_error(std::string(msg::fraction_argument));
}

}  // namespace tal::py
