/*
 * Reads two small texts of propositional logic: a list of truth values such as p=1, q=false, and a
 * formula over named variables. Both readers walk the bytes once with an index i, and return
 * nullopt at the first thing they do not recognise. Their results carry half-open byte spans into
 * the given text, so a value or a name can be found there again. A formula is split into tokens
 * but not parsed: neither nesting nor the order of operands is looked at.
 */
#include "tal/figures/logic.hpp"

#include <algorithm>
#include <array>

#include "tal/text.hpp"

namespace tal {

namespace {

using tal::text::is_ascii_letter;
using tal::text::is_digit;
bool starts_name(char c) { return is_ascii_letter(c) || c == '_'; }
bool continues_name(char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; }
// Vertical tab is deliberately not among them.
bool is_ascii_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_separator(char c) { return is_ascii_blank(c) || c == ',' || c == ';'; }

using tal::text::to_ascii_lower;

size_t skip_blanks(std::string_view s, size_t i) {
    while (i < s.size() && is_ascii_blank(s[i])) ++i;
    return i;
}

bool is_operator_word(std::string_view lower) {
    static constexpr std::array<std::string_view, 9> words = {"and", "or",   "not",     "xor", "nand",
                                                              "nor", "xnor", "implies", "iff"};
    return std::find(words.begin(), words.end(), lower) != words.end();
}

// The Unicode cases are ¬, →, ↔, ⇒, ⇔, ∧, ∨ and ⊕. Arrows typed in ASCII span several characters,
// so scan_logic_formula matches those itself before it asks here.
bool is_operator_symbol(char32_t c) {
    switch (c) {
    case '!':
    case '&':
    case '|':
    case '^':
    case '~':
    case 0x00AC:
    case 0x2192:
    case 0x2194:
    case 0x21D2:
    case 0x21D4:
    case 0x2227:
    case 0x2228:
    case 0x2295: return true;
    default: return false;
    }
}

// The white space of formulas is exactly this set, not every White_Space character of a library.
bool is_formula_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// False also covers words that are no truth value at all, so this does not validate;
// read_assignments does, with its own list of words.
bool assignment_word_is_true(std::string_view word) {
    std::string lower = to_ascii_lower(word);
    return lower == "true" || lower == "1" || lower == "t";
}

std::optional<std::vector<Assignment>> read_assignments(std::string_view s) {
    if (s.empty() || s.size() > max_logic_text) return std::nullopt;
    std::vector<Assignment> list;
    size_t i = 0;
    while (true) {
        while (i < s.size() && is_separator(s[i])) ++i;
        if (i == s.size()) break;
        if (!starts_name(s[i])) return std::nullopt;
        size_t name_start = i++;
        while (i < s.size() && continues_name(s[i])) ++i;
        std::string_view name = s.substr(name_start, i - name_start);
        i = skip_blanks(s, i);
        if (i == s.size() || (s[i] != '=' && s[i] != ':')) return std::nullopt;
        i = skip_blanks(s, i + 1);
        size_t value_start = i;
        while (i < s.size() && (is_ascii_letter(s[i]) || is_digit(s[i]))) ++i;
        if (i == value_start) return std::nullopt;
        // The value runs over letters and digits alike, so in p=1q=0 the word is 1q and the whole
        // text is refused.
        std::string word = to_ascii_lower(s.substr(value_start, i - value_start));
        if (word != "true" && word != "false" && word != "1" && word != "0" && word != "t" && word != "f")
            return std::nullopt;
        // Names compare with their case, so p and P are two variables; a repeated name is refused
        // even when its value is the same.
        for (const Assignment& a : list)
            if (a.name == name) return std::nullopt;
        if (list.size() >= max_logic_variables) return std::nullopt;
        // Keeps the span of the value, not its truth: "p = true; q:0" gives p with 4 to 8 and q
        // with 12 to 13.
        list.push_back(Assignment{std::string(name), value_start, i});
    }
    if (list.empty()) return std::nullopt;
    return list;
}

std::optional<LogicFormula> scan_logic_formula(std::string_view s) {
    if (s.size() > max_logic_text) return std::nullopt;
    LogicFormula formula;
    size_t operators = 0;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (starts_name(c)) {
            size_t start = i++;
            while (i < s.size() && continues_name(s[i])) ++i;
            std::string_view word = s.substr(start, i - start);
            std::string lower = to_ascii_lower(word);
            if (is_operator_word(lower)) ++operators;
            else if (lower != "true" && lower != "false")
                formula.tokens.push_back(FormulaToken{start, i, std::string(word)});
            continue;
        }
        if (c == '0' || c == '1') {
            ++i;
            // Only a lone 0 or 1 is a constant; 10, 1.5 and 1p are refused rather than split in
            // two.
            if (i < s.size() && (s[i] == '.' || is_ascii_letter(s[i]) || is_digit(s[i]))) return std::nullopt;
            continue;
        }
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '-' || c == '=') {
            if (i + 1 >= s.size() || s[i + 1] != '>') return std::nullopt;
            ++operators;
            i += 2;
            continue;
        }
        if (c == '<') {
            std::string_view rest = s.substr(i);
            if (rest.rfind("<->", 0) != 0 && rest.rfind("<=>", 0) != 0) return std::nullopt;
            ++operators;
            i += 3;
            continue;
        }
        text::Decoded d = text::decode_at(s, i);
        if (is_formula_space(d.code_point)) {
            i += d.length;
            continue;
        }
        // A malformed byte decodes as U+FFFD, which is no operator, so it ends the scan here.
        if (!is_operator_symbol(d.code_point)) return std::nullopt;
        ++operators;
        i += d.length;
    }
    // Tokens keep each occurrence in text order, variables each name once: "q and p or q" gives
    // three tokens but the variables p, q. The sort must come before unique, which drops only
    // neighbouring repeats.
    for (const FormulaToken& t : formula.tokens) formula.variables.push_back(t.name);
    // Plain byte-wise order; names are short and few, so insertion keeps it simple and stable.
    std::vector<std::string>& v = formula.variables;
    for (size_t a = 1; a < v.size(); ++a)
        for (size_t b = a; b > 0 && v[b] < v[b - 1]; --b) std::swap(v[b], v[b - 1]);
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // The limit counts distinct names. A lone p has no operator and "true and 1" no variable, so
    // both are refused. The operator count is only compared with zero, so && counting as two
    // changes nothing.
    if (operators == 0 || v.empty() || v.size() > max_logic_variables) return std::nullopt;
    return formula;
}

}  // namespace tal
