/*
 * Turns unit text such as "m/s^2" into exponents of the base dimensions, a scale to SI and an
 * offset, and converts numbers with the result. parse_unit drives the path: the text is normalised
 * to ASCII operators, split into tokens and read by UnitParser, a recursive-descent parser that
 * resolves symbols through a table, a few extras and metric prefixes. Exponents stay exact
 * fractions, worked out in 128 bits and refused when they leave 64, while scales are doubles.
 * Tokens are views into the normalised string, which has to outlive the parse. Failures come back
 * as empty optionals from the helpers and as PyError values from the parser.
 */
#include "tal/units.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "tal/text.hpp"

namespace tal {

namespace {

namespace unicode = tal::text;

using unicode::is_alphanumeric;
using unicode::is_white_space;
using unicode::trim;

// Decodes the character at text[i] and moves i past it.
char32_t next_char(std::string_view text, size_t& i) {
    unicode::Decoded d = unicode::decode_at(text, i);
    i += d.length;
    return d.code_point;
}

char32_t peek_char(std::string_view text, size_t i) { return unicode::decode_at(text, i).code_point; }

// [SECTION] Messages

constexpr std::string_view msg_empty_or_oversized = "empty or oversized unit";
// Filled with the caller's whole text as it was passed in, before normalisation.
constexpr std::string_view msg_not_a_unit = "not a unit: {}";
// Filled with the one symbol that failed to resolve, not the whole text.
constexpr std::string_view msg_unknown_unit = "unknown unit: {}";
constexpr std::string_view msg_unbalanced = "unbalanced parenthesis";
constexpr std::string_view msg_offset_power = "an offset unit cannot be raised to a power";
constexpr std::string_view msg_offset_combined = "an offset unit cannot be combined with another unit";

using tal::text::is_digit;

// [SECTION] Exact fractions

std::optional<Rational64> make_rational(__int128 num, __int128 den) {
    if (den == 0) return std::nullopt;
    // The sign is kept on the numerator and the fraction in lowest terms, so equal values have
    // equal fields: 6/-4 becomes -6/4 and then, divided by 2, -3/2.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Euclid's algorithm on the magnitudes leaves the greatest common divisor in a. For a zero
    // numerator that is the denominator itself, so 0/5 reduces to 0/1.
    __int128 a = num < 0 ? -num : num;
    __int128 b = den;
    while (b != 0) {
        __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    if (num == 0) den = 1;
    constexpr __int128 lo = INT64_MIN;
    constexpr __int128 hi = INT64_MAX;
    // The range is tested after reduction, so a large intermediate that cancels down is still
    // accepted. The denominator is positive by now and needs no lower test.
    if (num < lo || num > hi || den > hi) return std::nullopt;
    return Rational64{static_cast<int64_t>(num), static_cast<int64_t>(den)};
}

// An optional "+" or "-" and ASCII digits only, within the 64-bit range.
std::optional<int64_t> read_int64(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        // Testing after each digit keeps the accumulator from wrapping however long the text is.
        // The extra one lets the magnitude of INT64_MIN through.
        if (magnitude > static_cast<unsigned __int128>(INT64_MAX) + 1) return std::nullopt;
    }
    // A magnitude of exactly 2^63 is valid only behind a minus sign.
    if (!negative && magnitude > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
    __int128 value = static_cast<__int128>(magnitude);
    // Negation happens in 128 bits because 2^63 has no positive 64-bit form.
    return static_cast<int64_t>(negative ? -value : value);
}

// The sign is 1 when units are multiplied and -1 when they are divided. Each cross product stays
// below 2^126 in size, so the sum fits in 128 bits. For 1/2 minus 1/3 this gives (1*3 - 1*2)/6 =
// 1/6.
std::optional<Rational64> add_rational(Rational64 a, Rational64 b, int sign) {
    __int128 num = static_cast<__int128>(a.num) * b.den + sign * (static_cast<__int128>(b.num) * a.den);
    return make_rational(num, static_cast<__int128>(a.den) * b.den);
}

// Raises one dimension exponent to a power: an exponent of 2 under a power of 1/2 gives 2/2,
// reduced to 1/1.
std::optional<Rational64> mul_rational(Rational64 a, Rational64 b) {
    return make_rational(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}

// [SECTION] Unit table

struct UnitDef {
    std::string_view symbol;
    // Powers of the base dimensions, one slot each. The plain rows show the order: kg, m, s, A, K,
    // mol, cd, rad. N is {1, 1, -2, ...} because a newton is kg*m/s^2.
    std::array<int8_t, base_dim_count> exp;
    // Factor from one of this unit to SI: g has 0.001 because mass is counted in kg, and rpm has
    // 2*pi/60 because angle is counted in radians and time in seconds.
    double scale;
    // Whether resolve_symbol may read a metric prefix in front of this symbol.
    bool prefixes;
};

// clang-format off
constexpr UnitDef unit_table[] = {
    {"%",    {0, 0, 0, 0, 0, 0, 0, 0}, 0.01, false},
    {"A",    {0, 0, 0, 1, 0, 0, 0, 0}, 1, true},
    {"C",    {0, 0, 1, 1, 0, 0, 0, 0}, 1, true},
    {"F",    {-1, -2, 4, 2, 0, 0, 0, 0}, 1, true},
    {"H",    {1, 2, -2, -2, 0, 0, 0, 0}, 1, true},
    {"J",    {1, 2, -2, 0, 0, 0, 0, 0}, 1, true},
    {"K",    {0, 0, 0, 0, 1, 0, 0, 0}, 1, true},
    {"L",    {0, 3, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"N",    {1, 1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"S",    {-1, -2, 3, 2, 0, 0, 0, 0}, 1, true},
    {"T",    {1, 0, -2, -1, 0, 0, 0, 0}, 1, true},
    {"V",    {1, 2, -3, -1, 0, 0, 0, 0}, 1, true},
    {"W",    {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"g",    {1, 0, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"h",    {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"m",    {0, 1, 0, 0, 0, 0, 0, 0}, 1, true},
    {"s",    {0, 0, 1, 0, 0, 0, 0, 0}, 1, true},
    {"t",    {1, 0, 0, 0, 0, 0, 0, 0}, 1000, false},
    {"VA",   {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"eV",   {1, 2, -2, 0, 0, 0, 0, 0}, 1.602176634e-19, true},
    {"Pa",   {1, -1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"Wb",   {1, 2, -2, -1, 0, 0, 0, 0}, 1, true},
    {"cd",   {0, 0, 0, 0, 0, 0, 1, 0}, 1, false},
    {"yd",   {0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false},
    {"kg",   {1, 0, 0, 0, 0, 0, 0, 0}, 1, false},
    {"Wh",   {1, 2, -2, 0, 0, 0, 0, 0}, 3600, true},
    {"mi",   {0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false},
    {"Nm",   {1, 2, -2, 0, 0, 0, 0, 0}, 1, false},
    {"hp",   {1, 2, -3, 0, 0, 0, 0, 0}, 745.6998715822702, false},
    {"hr",   {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"yr",   {0, 0, 1, 0, 0, 0, 0, 0}, 31557600, false},
    {"ft",   {0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false},
    {"Hz",   {0, 0, -1, 0, 0, 0, 0, 0}, 1, true},
    {"\u03A9", {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"mol",  {0, 0, 0, 0, 0, 1, 0, 0}, 1, true},
    {"rad",  {0, 0, 0, 0, 0, 0, 0, 1}, 1, true},
    {"min",  {0, 0, 1, 0, 0, 0, 0, 0}, 60, false},
    {"day",  {0, 0, 1, 0, 0, 0, 0, 0}, 86400, false},
    {"atm",  {1, -1, -2, 0, 0, 0, 0, 0}, 101325, false},
    {"bar",  {1, -1, -2, 0, 0, 0, 0, 0}, 100000, true},
    {"ohm",  {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"mph",  {0, 1, -1, 0, 0, 0, 0, 0}, 0.44704, false},
    {"cal",  {1, 2, -2, 0, 0, 0, 0, 0}, 4.184, true},
    {"Cal",  {1, 2, -2, 0, 0, 0, 0, 0}, 4184, false},
    {"rpm",  {0, 0, -1, 0, 0, 0, 0, 1}, 0.10471975511965977, false},
    {"var",  {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"VAr",  {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"mho",  {-1, -2, 3, 2, 0, 0, 0, 0}, 1, false},
    {"mmHg", {1, -1, -2, 0, 0, 0, 0, 0}, 133.322387415, false},
};
// clang-format on
static_assert(std::size(unit_table) == 49);

// The match is exact and case matters: "cal" and "Cal" differ by a factor of 1000, and "s" is a
// time while "S" is a conductance. The pointer refers to the static table, so it stays valid.
const UnitDef* find_unit(std::string_view symbol) {
    for (const UnitDef& def : unit_table)
        if (def.symbol == symbol) return &def;
    return nullptr;
}

// The factor is the prefix's, or 1 without one: kWh gets 1000 * 3600 = 3.6e6 joules. The table's
// whole-number powers become fractions over 1.
ParsedUnit unit_of(const UnitDef& def, double factor) {
    ParsedUnit unit;
    for (size_t k = 0; k < base_dim_count; ++k) unit.dimension.exp[k] = Rational64{def.exp[k], 1};
    unit.scale = factor * def.scale;
    return unit;
}

// Carries an offset, for which UnitDef has no field.
ParsedUnit single_dim_unit(BaseDim dim, double scale, double offset) {
    ParsedUnit unit;
    unit.dimension[dim] = Rational64{1, 1};
    unit.scale = scale;
    unit.offset = offset;
    return unit;
}

// Symbols outside the table; none of them takes a prefix.
std::optional<ParsedUnit> extra_symbol(std::string_view symbol) {
    // Pi/180, the radians in one degree.
    constexpr double degree = 0.017453292519943295;
    if (symbol == "\u00B0" || symbol == "deg") return single_dim_unit(BaseDim::Angle, degree, 0.0);
    if (symbol == "rev") return single_dim_unit(BaseDim::Angle, 6.283185307179586, 0.0);
    // The one symbol with a non-zero offset, since 0 degC is 273.15 K. The parser's offset checks
    // come down to this case.
    if (symbol == "\u00B0C" || symbol == "degC") return single_dim_unit(BaseDim::Temperature, 1.0, 273.15);
    return std::nullopt;
}

std::optional<double> prefix_factor(char32_t c) {
    switch (c) {
    case U'G': return 1e9;
    case U'M': return 1e6;
    case U'k': return 1000.0;
    case U'c': return 0.01;
    case U'm': return 0.001;
    // Micro has three spellings: the letter u, the micro sign and the Greek letter mu.
    case U'u':
    case U'\u00B5':
    case U'\u03BC': return 1e-6;
    case U'n': return 1e-9;
    case U'p': return 1e-12;
    case U'f': return 1e-15;
    default: return std::nullopt;
    }
}

std::optional<ParsedUnit> resolve_symbol(std::string_view symbol) {
    // Whole symbols are tried before prefixes, so "m" is the metre here and becomes milli only
    // when a known unit follows it.
    if (const UnitDef* def = find_unit(symbol)) return unit_of(*def, 1.0);
    if (auto extra = extra_symbol(symbol)) return extra;
    // Splits off one character rather than one byte, because the micro signs take two bytes in
    // UTF-8. "mmol" splits into 0.001 and "mol".
    size_t rest_at = 0;
    char32_t first = next_char(symbol, rest_at);
    std::string_view rest = symbol.substr(rest_at);
    auto factor = prefix_factor(first);
    if (!factor || rest.empty()) return std::nullopt;
    const UnitDef* def = find_unit(rest);
    // The remainder is looked up in the table alone, so "mdeg" is refused, and "kkg" is refused
    // because kg takes no prefix.
    if (!def || !def->prefixes) return std::nullopt;
    return unit_of(*def, *factor);
}

// [SECTION] Tokens

enum class TokenKind : uint8_t { LParen, RParen, Star, Slash, Percent, One, Exponent, Symbol };

// The text is a view into the string given to tokenize, so a token must not outlive that string.
struct Token {
    TokenKind kind;
    std::string_view text;  // for Exponent, the text after "^"; for Symbol, the symbol
};

// Covers the letters that unit symbols are spelled with. Digits, "%" and "_" are left out, so they
// end a symbol: in "m2" the symbol stops after "m" and the "2" then fails as a token.
bool is_symbol_char(char32_t c) {
    return text::is_ascii_letter(c) || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03A9' || c == U'\u03BC';
}

// Works on whole characters, so Unicode spaces are skipped too. Gives text.size() when nothing but
// white space is left.
size_t skip_white(std::string_view text, size_t i) {
    while (i < text.size()) {
        size_t k = i;
        if (!is_white_space(next_char(text, k))) break;
        i = k;
    }
    return i;
}

size_t skip_digits(std::string_view text, size_t i) {
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

// Scans an exponent starting just after "^"; gives the end of the token, or nothing when the
// text there is not an exponent.
std::optional<size_t> scan_exponent(std::string_view text, size_t i) {
    // The bracketed form takes a whole number or a fraction, with blanks around the parts but none
    // after the minus sign: "( -1 / 2 )" passes, "(- 1)" and "(0.5)" do not.
    if (i < text.size() && text[i] == '(') {
        i = skip_white(text, i + 1);
        if (i < text.size() && text[i] == '-') ++i;
        size_t digits_end = skip_digits(text, i);
        if (digits_end == i) return std::nullopt;
        i = skip_white(text, digits_end);
        if (i < text.size() && text[i] == '/') {
            i = skip_white(text, i + 1);
            digits_end = skip_digits(text, i);
            if (digits_end == i) return std::nullopt;
            i = skip_white(text, digits_end);
        }
        if (i >= text.size() || text[i] != ')') return std::nullopt;
        return i + 1;
    }
    // Without brackets a slash is not part of the exponent, so "m^1/s" reads as m^1 divided by s.
    // A plus sign is not accepted in either form.
    if (i < text.size() && text[i] == '-') ++i;
    size_t digits_end = skip_digits(text, i);
    if (digits_end == i) return std::nullopt;
    i = digits_end;
    // A point counts only when a digit follows. In "m^2." the exponent ends at the 2, and the
    // stray point then makes tokenize fail.
    if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) i = skip_digits(text, i + 1);
    return i;
}

// Gives nothing at the first character that cannot start a token. The order of tokens is not
// checked here; that is the parser's work.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = skip_white(text, 0);
    while (i < text.size()) {
        char c = text[i];
        switch (c) {
        case '(':
            tokens.push_back({TokenKind::LParen, text.substr(i, 1)});
            ++i;
            break;
        case ')':
            tokens.push_back({TokenKind::RParen, text.substr(i, 1)});
            ++i;
            break;
        case '*':
            tokens.push_back({TokenKind::Star, text.substr(i, 1)});
            ++i;
            break;
        case '/':
            tokens.push_back({TokenKind::Slash, text.substr(i, 1)});
            ++i;
            break;
        case '%':
            tokens.push_back({TokenKind::Percent, text.substr(i, 1)});
            ++i;
            break;
        case '1': {
            if (i + 1 < text.size()) {
                // The digit 1 stands alone, as in "1/s". Texts such as "10", "1.5" and "1m" are
                // refused, so no numeric factor can slip into a unit.
                char32_t after = peek_char(text, i + 1);
                if (after == U'.' || after == U'_' || is_alphanumeric(after)) return std::nullopt;
            }
            tokens.push_back({TokenKind::One, text.substr(i, 1)});
            ++i;
            break;
        }
        case '^': {
            // The exponent has to start right behind "^", so "m^ 2" is refused.
            auto end = scan_exponent(text, i + 1);
            if (!end) return std::nullopt;
            tokens.push_back({TokenKind::Exponent, text.substr(i + 1, *end - i - 1)});
            i = *end;
            break;
        }
        default: {
            size_t start = i;
            size_t k = i;
            while (k < text.size()) {
                size_t next = k;
                if (!is_symbol_char(next_char(text, next))) break;
                k = next;
            }
            // No symbol character was read. Going on would leave i where it is and loop for ever,
            // so the text is refused.
            if (k == start) return std::nullopt;
            tokens.push_back({TokenKind::Symbol, text.substr(start, k - start)});
            i = k;
            break;
        }
        }
        i = skip_white(text, i);
    }
    return tokens;
}
// Refuses a temporary string at compile time, because the tokens would point into freed memory.
// Being a template, it loses a tie to the plain overload, so a string literal still compiles.
template <class = void>
std::optional<std::vector<Token>> tokenize(std::string&&) = delete;

// [SECTION] Parser

bool has_offset(const ParsedUnit& unit) { return unit.offset != 0.0 || std::isnan(unit.offset); }

// Grammar: a product is factors joined by "*" or "/", a factor is a base with at most one
// exponent, and a base is "1", a symbol, "%" or a product in parentheses. Each method starts at
// m_pos and leaves it behind what it consumed. An instance serves one parse, since m_pos is never
// reset.
class UnitParser {
public:
    UnitParser(std::string_view original, std::vector<Token> tokens)
        : m_original(original), m_tokens(std::move(tokens)) {}

    Result<ParsedUnit> parse() {
        ParsedUnit unit = TRY(product());
        // Leftover tokens mean the text did not fit the grammar: "N m" has no operator between its
        // symbols, "m)" has a stray bracket and "m^2^3" has a second exponent.
        if (m_pos != m_tokens.size()) return not_a_unit();
        return unit;
    }

private:
    PyError not_a_unit() const { return {ErrorKind::Value, fmt::format(msg_not_a_unit, m_original)}; }

    // The pointer stays valid while m_pos moves on, because the token vector is not changed during
    // the parse. product() relies on this when it reads op after calling factor().
    const Token* peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }

    // Operators have equal rank and group from the left: "J/kg*K" is (J/kg)*K, while "J/kg/K"
    // divides by both. For "m/s", length keeps 1 and time becomes 0 - 1 = -1.
    Result<ParsedUnit> product() {
        ParsedUnit left = TRY(factor());
        while (const Token* op = peek()) {
            if (op->kind != TokenKind::Star && op->kind != TokenKind::Slash) break;
            ++m_pos;
            ParsedUnit right = TRY(factor());
            // An additive offset has no meaning inside a product, so "J/degC" is refused where
            // "J/K" is fine. A lone "degC" never enters this loop and keeps its offset.
            if (has_offset(left) || has_offset(right))
                return PyError{ErrorKind::Value, std::string(msg_offset_combined)};
            int sign = op->kind == TokenKind::Star ? 1 : -1;
            for (size_t k = 0; k < base_dim_count; ++k) {
                auto sum = add_rational(left.dimension.exp[k], right.dimension.exp[k], sign);
                // NOTE: exponents beyond 64-bit fractions cannot be represented; such a text is no unit.
                if (!sum) return not_a_unit();
                left.dimension.exp[k] = *sum;
            }
            left.scale = sign > 0 ? left.scale * right.scale : left.scale / right.scale;
            left.offset = 0.0;
        }
        return left;
    }

    // The exponent binds to the base just before it, so "m/s^2" squares the second alone, while
    // "(m/s)^2" squares both.
    Result<ParsedUnit> factor() {
        ParsedUnit unit = TRY(base());
        const Token* next = peek();
        if (!next || next->kind != TokenKind::Exponent) return unit;
        ++m_pos;
        auto power = parse_rational(exponent_text(next->text));
        // A well-formed exponent can still fail here, for example "(1/0)" or one too large for 64
        // bits.
        if (!power) return not_a_unit();
        // Refused whatever the power is, even "degC^1".
        if (has_offset(unit)) return PyError{ErrorKind::Value, std::string(msg_offset_power)};
        for (auto& e : unit.dimension.exp) {
            auto product = mul_rational(e, *power);
            if (!product) return not_a_unit();
            e = *product;
        }
        // The scale is raised along with the dimensions: cm^2 has 0.01^2 = 0.0001. Fractional
        // powers work the same way, so the scale is a rounded double while the exponents stay
        // exact.
        unit.scale = std::pow(unit.scale, static_cast<double>(power->num) / static_cast<double>(power->den));
        return unit;
    }

    // Leading and trailing blanks and parentheses go, then every inner blank.
    static std::string exponent_text(std::string_view text) {
        // scan_exponent has already matched the brackets, so they can be dropped unchecked: "( -1
        // / 2 )" becomes "-1/2". White space other than plain spaces is left for parse_rational to
        // trim.
        auto strip = [](char c) { return c == ' ' || c == '(' || c == ')'; };
        while (!text.empty() && strip(text.front())) text.remove_prefix(1);
        while (!text.empty() && strip(text.back())) text.remove_suffix(1);
        std::string out;
        for (char c : text)
            if (c != ' ') out += c;
        return out;
    }

    Result<ParsedUnit> base() {
        const Token* token = peek();
        if (!token) return not_a_unit();
        switch (token->kind) {
        case TokenKind::One: ++m_pos; return ParsedUnit{};
        case TokenKind::LParen: {
            ++m_pos;
            ParsedUnit inner = TRY(product());
            // The inner product stops at the first token it cannot use, which has to be the
            // closing bracket. "(m" runs out of tokens and ends up here as unbalanced.
            const Token* close = peek();
            if (!close || close->kind != TokenKind::RParen)
                return PyError{ErrorKind::Value, std::string(msg_unbalanced)};
            ++m_pos;
            return inner;
        }
        case TokenKind::Symbol:
        case TokenKind::Percent: {
            ++m_pos;
            // Percent takes the same route as a symbol, since "%" has a row in the table.
            if (auto unit = resolve_symbol(token->text)) return *unit;
            return PyError{ErrorKind::Value, fmt::format(msg_unknown_unit, token->text)};
        }
        default: return not_a_unit();
        }
    }

    // A view of the caller's text, kept for error messages, so it must outlive the parser.
    std::string_view m_original;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// Rewrites typographic forms so that the tokenizer has one spelling to handle: a superscript two
// becomes "^2", a middle dot "*" and the Unicode minus "-". Other superscripts pass through and
// are refused later.
std::string normalise_unit_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size();) {
        char32_t c = next_char(text, i);
        switch (c) {
        case U'\u00B2': out += "^2"; break;
        case U'\u00B3': out += "^3"; break;
        case U'\u00B7':
        case U'\u22C5': out += '*'; break;
        case U'\u2212': out += '-'; break;
        default: unicode::append_utf8(out, c); break;
        }
    }
    // Python's power operator gives the same token as "^", so "m**2" parses like "m^2". This has
    // to happen before tokenizing, which would otherwise see two stars.
    return replace_all(out, "**", "^");
}

}  // namespace

Result<ParsedUnit> parse_unit(std::string_view text) {
    // Must stay a named local: trimmed and the tokens are views into it until parse() returns.
    std::string normalised = normalise_unit_text(text);
    std::string_view trimmed = trim(normalised);
    // Counts characters, not bytes, after normalisation, so a metre with a superscript two counts
    // as three.
    size_t length = unicode::char_count(trimmed);
    if (length == 0 || length > 60) return PyError{ErrorKind::Value, std::string(msg_empty_or_oversized)};
    auto tokens = tokenize(trimmed);
    if (!tokens) return PyError{ErrorKind::Value, fmt::format(msg_not_a_unit, text)};
    return UnitParser(text, std::move(*tokens)).parse();
}

// Reads a fraction, a decimal or a whole number, in that order of preference. A slash decides
// first, so "1.5/2" fails because each side must be a whole number.
std::optional<Rational64> parse_rational(std::string_view text) {
    text = trim(text);
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        auto num = read_int64(trim(text.substr(0, slash)));
        auto den = read_int64(trim(text.substr(slash + 1)));
        if (!num || !den) return std::nullopt;
        // Both sides may carry a sign: "3/-6" comes out as -1/2.
        return make_rational(*num, *den);
    }
    if (size_t point = text.find('.'); point != std::string_view::npos) {
        bool negative = !text.empty() && text.front() == '-';
        size_t start = 0;
        while (start < text.size() && (text[start] == '+' || text[start] == '-')) ++start;
        point = text.find('.', start);
        if (point == std::string_view::npos) return std::nullopt;
        // The decimal is read as its digits over a power of ten: "-0.25" joins "0" and "25" into
        // 25, divides by 100 and reduces to -1/4.
        std::string_view before = text.substr(start, point - start);
        std::string_view after = text.substr(point + 1);
        std::string joined = std::string(before) + std::string(after);
        // Either side of the point may be empty, as in ".5" or "2.", but not both. Eighteen
        // decimals keep the denominator at 10^18 or less, which fits in 64 bits.
        if (joined.empty() || after.size() > 18) return std::nullopt;
        // NOTE: the joined digits are read without a sign of their own, so ".-5" is no fraction.
        for (char c : joined)
            if (!is_digit(c)) return std::nullopt;
        auto n = read_int64(joined);
        if (!n) return std::nullopt;
        __int128 den = 1;
        for (size_t k = 0; k < after.size(); ++k) den *= 10;
        return make_rational(negative ? -static_cast<__int128>(*n) : static_cast<__int128>(*n), den);
    }
    auto n = read_int64(text);
    if (!n) return std::nullopt;
    return Rational64{*n, 1};
}

// Replaces from left to right without overlap and does not search the inserted text again: "***"
// with "**" to "^" gives "^*".
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement) {
    // An empty pattern would match at the same place for ever, so the text is returned unchanged.
    if (pattern.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (true) {
        size_t at = text.find(pattern, from);
        if (at == std::string_view::npos) break;
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
    }
    out.append(text.substr(from));
    return out;
}

// The offset applies to a reading but not to a difference: 20 degC as a temperature is 20 * 1 +
// 273.15 = 293.15 K, while a change of 20 degC is 20 K.
double quantity_to_si(double number, const ParsedUnit& unit, bool difference) {
    double si = number * unit.scale;
    return difference ? si : si + unit.offset;
}

}  // namespace tal
