// Tokens of one logical line in the manner of Python's tokenizer, and number literals.
#include "tal/symparse.hpp"
#include "tal/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tal::sym {

namespace {

using tal::text::is_ascii_letter;
using tal::text::is_digit;
// Capitals are not needed, since read_number_literal lowers its text first.
bool hex_digit(char c) { return is_digit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); }
bool string_prefix(char32_t c) {
    return c == 'B' || c == 'F' || c == 'R' || c == 'U' || c == 'b' || c == 'f' || c == 'r' || c == 'u';
}

// The three tables are tried from longest to shortest, so a new operator must go into the one that
// fits its length.
constexpr std::string_view three_char_ops[] = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::string_view two_char_ops[] = {
    "**", "//", "<<", ">>", "<=", ">=", "==", "!=", "->", ":=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "@="};
constexpr std::string_view one_char_ops = "+-*/%@&|^~<>()[]{},:.;=";

// Reads a string literal whose opening quote is at chars[i]; the index after it, or nothing.
std::optional<size_t> skip_string(const std::u32string& chars, size_t i) {
    char32_t q = chars[i];
    // Three equal quotes in a row open a triple-quoted string. An empty string such as '' has no
    // third quote and is closed by the loop for single quotes.
    bool triple = i + 2 < chars.size() && chars[i + 1] == q && chars[i + 2] == q;
    if (triple) {
        // The opening and closing quotes alone take six characters, so anything shorter cannot be
        // complete.
        if (chars.size() - i < 6) return std::nullopt;
        for (size_t k = i + 3; k < chars.size(); ++k) {
            if (chars[k] == '\\') {
                // Steps over the character after a backslash, so an escaped quote does not close
                // the string.
                ++k;
                continue;
            }
            if (k + 2 < chars.size() && chars[k] == q && chars[k + 1] == q && chars[k + 2] == q) return k + 3;
        }
        return std::nullopt;
    }
    for (size_t k = i + 1; k < chars.size(); ++k) {
        if (chars[k] == '\\') {
            ++k;
            continue;
        }
        // A string in single quotes must close on its own line; the triple-quoted form above may
        // run over line ends.
        if (chars[k] == '\n') return std::nullopt;
        if (chars[k] == q) return k + 1;
    }
    return std::nullopt;
}

std::string utf8_of(const std::u32string& chars, size_t from, size_t to) {
    std::string out;
    for (size_t k = from; k < to; ++k) text::append_utf8(out, chars[k]);
    return out;
}

// Everything after an unbracketed line end must be blank lines or comments.
bool only_comments_after(const std::u32string& chars, size_t i) {
    std::string rest = utf8_of(chars, i, chars.size());
    size_t start = 0;
    // Takes the rest line by line. The last line has no line end, so end becomes the text size,
    // and start then passes it and stops the loop.
    while (start <= rest.size()) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        std::string_view line = text::trim(std::string_view(rest).substr(start, end - start));
        if (!line.empty() && line[0] != '#') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Works on code points, so one index is one character even outside ASCII. The result is empty for
// text that cannot be split into tokens. On success the list closes with an End token, which
// Parser relies on to stop.
std::optional<std::vector<ExprToken>> tokenize_expression(std::string_view input) {
    std::u32string chars;
    for (char32_t c : text::code_points(input)) chars.push_back(c);
    std::vector<ExprToken> tokens;
    int depth = 0;
    size_t i = 0;
    auto end_tokens = [&]() -> std::optional<std::vector<ExprToken>> {
        tokens.push_back({TokenKind::End, {}});
        return tokens;
    };
    while (i < chars.size()) {
        char32_t c = chars[i];
        if (c == ' ' || c == '\t' || c == '\f') {
            ++i;
        } else if (c == '\n' || c == '\r') {
            // Inside brackets a line end is mere space, so an expression may run over several
            // lines. Outside them it finishes the logical line.
            if (depth > 0) {
                ++i;
                continue;
            }
            if (!only_comments_after(chars, i)) return std::nullopt;
            return end_tokens();
        } else if (c == '#') {
            while (i < chars.size() && chars[i] != '\n') ++i;
        } else if (c == '\\') {
            if (i + 1 >= chars.size() || (chars[i + 1] != '\r' && chars[i + 1] != '\n')) return std::nullopt;
            i += 2;
        } else if (is_digit(c) || (c == '.' && i + 1 < chars.size() && is_digit(chars[i + 1]))) {
            // Takes in letters, digits, dots and underscores without checking that they form a
            // number; read_number_literal judges that later.
            size_t start = i++;
            while (i < chars.size()) {
                char32_t d = chars[i];
                // A sign belongs to the number just after an e: 1e-5 is one token, while 2-3 is
                // three. Looking one back is possible because at least one character has been
                // taken.
                bool sign_after_e = (d == '+' || d == '-') && (chars[i - 1] == 'e' || chars[i - 1] == 'E');
                if (!(is_ascii_letter(d) || is_digit(d) || d == '.' || d == '_' || sign_after_e)) break;
                ++i;
            }
            tokens.push_back({TokenKind::Number, utf8_of(chars, start, i)});
        } else if (is_ascii_letter(c) || c == '_' || (c >= 0x80 && text::is_alphabetic(c))) {
            size_t start = i++;
            while (i < chars.size()) {
                char32_t d = chars[i];
                bool beyond = d >= 0x80 && (text::is_alphabetic(d) || text::is_numeric(d));
                if (!(is_ascii_letter(d) || is_digit(d) || d == '_' || beyond)) break;
                ++i;
            }
            // One or two letters directly before a quote may be a string prefix, as in rb'..'. If
            // a letter is not a prefix letter, the word is a Name and the quote starts a string of
            // its own.
            bool prefix = i - start <= 2 && i < chars.size() && (chars[i] == '\'' || chars[i] == '"');
            for (size_t k = start; prefix && k < i; ++k) prefix = string_prefix(chars[k]);
            if (prefix) {
                auto after = skip_string(chars, i);
                if (!after) return std::nullopt;
                // The content is dropped, since the grammar asks no more than whether a string
                // stands here.
                tokens.push_back({TokenKind::String, {}});
                i = *after;
            } else {
                tokens.push_back({TokenKind::Name, utf8_of(chars, start, i)});
            }
        } else if (c == '\'' || c == '"') {
            auto after = skip_string(chars, i);
            if (!after) return std::nullopt;
            tokens.push_back({TokenKind::String, {}});
            i = *after;
        } else {
            std::string op;
            // Gives an empty text when the run would pass the end or holds a character outside
            // ASCII. An empty text equals no table entry, so near the end the shorter runs still
            // get their chance.
            auto ascii_run = [&](size_t n) -> std::string {
                if (i + n > chars.size()) return {};
                std::string s;
                for (size_t k = i; k < i + n; ++k) {
                    if (chars[k] >= 0x80) return {};
                    s += static_cast<char>(chars[k]);
                }
                return s;
            };
            // The longest match wins: `**` must come out as one token, or a power would look like
            // two products.
            std::string three = ascii_run(3), two = ascii_run(2), one = ascii_run(1);
            for (std::string_view t : three_char_ops)
                if (three == t) op = three;
            if (op.empty())
                for (std::string_view t : two_char_ops)
                    if (two == t) op = two;
            if (op.empty() && !one.empty() && one_char_ops.find(one[0]) != std::string_view::npos) op = one;
            // A character that starts no token, such as `$` or a lone `!`, fails the whole text.
            if (op.empty()) return std::nullopt;
            if (op == "(" || op == "[" || op == "{") ++depth;
            if (op == ")" || op == "]" || op == "}") {
                // One counter serves the three kinds of brackets. A closing one with none open
                // fails at once, so the depth stays at zero or above.
                if (--depth < 0) return std::nullopt;
            }
            i += text::char_count(op);
            tokens.push_back({TokenKind::Operator, std::move(op)});
        }
    }
    // A bracket left open at the end of the text means that the expression is incomplete.
    if (depth != 0) return std::nullopt;
    return end_tokens();
}

std::optional<NumberLiteral> read_number_literal(std::string_view input) {
    std::string s = text::to_ascii_lower(input);
    if (!s.empty() && s.back() == 'j') {
        // The part before the j must be a valid literal by itself, so a bare j fails. Its value is
        // not kept, because the grammar turns imaginary numbers into an unsupported constant.
        if (!read_number_literal(std::string_view(s).substr(0, s.size() - 1))) return std::nullopt;
        return NumberLiteral{NumberLiteral::Kind::Imaginary, {}, 0.0};
    }
    if (s.find('_') != std::string::npos) {
        // Checked first so that s[k - 1] below exists for each underscore.
        if (s.front() == '_') return std::nullopt;
        for (size_t k = 0; k < s.size(); ++k) {
            if (s[k] != '_') continue;
            // An underscore needs a digit on both sides: 1_000 becomes 1000, while 1_ and 1__0
            // fail.
            if (k + 1 >= s.size() || !hex_digit(s[k - 1]) || !hex_digit(s[k + 1])) return std::nullopt;
        }
        std::erase(s, '_');
    }
    if (s.empty()) return std::nullopt;
    bool digits_only = true;
    for (char c : s) digits_only = digits_only && is_digit(static_cast<unsigned char>(c));
    if (digits_only) {
        // As in Python, 007 is refused but 0 and 00 are fine.
        if (s.size() > 1 && s[0] == '0' && s.find_first_not_of('0') != std::string::npos) return std::nullopt;
        // Integers go into a BigInt directly, so their length cannot overflow or cost digits.
        return NumberLiteral{NumberLiteral::Kind::Integer, BigInt(s, 10), 0.0};
    }
    std::string_view mantissa = s;
    bool has_exponent = false;
    bool negative_exponent = false;
    // Splits at the e into two views of s, so s must not change from here on. The exponent needs
    // at least one digit after its optional sign.
    if (size_t e = s.find('e'); e != std::string::npos) {
        std::string_view exponent = std::string_view(s).substr(e + 1);
        mantissa = std::string_view(s).substr(0, e);
        has_exponent = true;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negative_exponent = exponent[0] == '-';
            exponent.remove_prefix(1);
        }
        if (exponent.empty()) return std::nullopt;
        for (char c : exponent)
            if (!is_digit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // One dot at most and something besides it: `1.` and `.5` pass, a lone dot does not.
    if (mantissa.empty() || mantissa == "." || std::count(mantissa.begin(), mantissa.end(), '.') > 1)
        return std::nullopt;
    for (char c : mantissa)
        if (!is_digit(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
    if (mantissa.find('.') == std::string_view::npos && !has_exponent) return std::nullopt;
    double value = 0.0;
    // Reads the same way whatever the locale is, and has to use up the whole text to count as a
    // success.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity above it, zero below, as reading a decimal does.
        bool zero_mantissa = mantissa.find_first_not_of("0.") == std::string_view::npos;
        // from_chars leaves the value untouched when the result is out of range, so it is chosen
        // by hand: 1e999 gives infinity and 1e-999 gives 0. A mantissa of zeros stays 0 whatever
        // its exponent. Converter::convert later turns the infinity away.
        value = (negative_exponent || zero_mantissa) ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return NumberLiteral{NumberLiteral::Kind::Float, {}, value};
}

}  // namespace tal::sym
