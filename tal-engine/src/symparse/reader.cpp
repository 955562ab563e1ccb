// The reader's entry: limits, the pre-pass that turns hand-typed conveniences into plain notation,
// and the conversion of the syntax tree into a canonical expression.
#include "tal/num.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/repr.hpp"
#include "tal/py/symbolic.hpp"
#include "tal/pyre.hpp"
#include "tal/symparse.hpp"
#include "tal/text.hpp"

#include <cmath>

namespace tal::sym {

namespace {

namespace msg {
constexpr std::string_view missing_or_long = "the expression is missing or too long";
constexpr std::string_view cannot_read = "cannot read the expression {}";
constexpr std::string_view too_complex = "the expression is too complex";
constexpr std::string_view undefined = "the expression is undefined";
// Has two slots, filled from the left: first the name, then the list of variables.
constexpr std::string_view unknown_name = "unknown name {} (this capability uses {})";
constexpr std::string_view unsupported = "unsupported syntax in {}";
constexpr std::string_view division_by_zero = "division by zero in the expression";
constexpr std::string_view exponent_limit = "exponents are limited to 64 in size";
}  // namespace msg

// word_pass splits words by its own set of letters, and Converter::name spells this list out in
// its message. Both have to change along with this table.
constexpr std::string_view variables[] = {"x", "y", "z", "t"};
// Lies outside the codes 0 to 13 of the table, since a root is built with expr_sqrt and must not
// reach the cast to SymFunction.
constexpr int sqrt_marker = 255;
struct NamedFunction {
    std::string_view name;
    // Cast to SymFunction in Converter::call, so the numbers must agree with that enumeration.
    // Spellings of one function share a code, such as asin and arcsin or ln and log.
    int code;
};
// Longest first, so the function-power pattern prefers arcsin to sin.
constexpr NamedFunction functions[] = {{"arcsin", 6}, {"arccos", 7}, {"arctan", 8}, {"sinh", 9}, {"cosh", 10},
                                       {"tanh", 11},  {"asin", 6},   {"acos", 7},   {"atan", 8}, {"sqrt", sqrt_marker},
                                       {"sin", 0},    {"cos", 1},    {"tan", 2},    {"sec", 3},  {"csc", 4},
                                       {"cot", 5},    {"exp", 12},   {"log", 13},   {"ln", 13}};

const NamedFunction* find_function(std::string_view name) {
    for (const NamedFunction& f : functions)
        if (f.name == name) return &f;
    return nullptr;
}

// Fills the first slot. The template must contain one, because replace throws when the position is
// not found.
std::string fill(std::string_view templ, std::string_view part) {
    std::string out(templ);
    size_t at = out.find("{}");
    out.replace(at, 2, part);
    return out;
}

pyre::PatternRef fixed_pattern(std::string_view text) {
    auto p = pyre::compile_pattern(text);
    // The patterns come from this program and not from the input, so one that does not compile is
    // a programming error and stops the run.
    if (!p.has_value()) panic_at("a fixed pattern", __FILE__, __LINE__);
    return std::move(p).value();
}

std::string regex_replace_all(std::string_view pattern, std::string_view replacement, const std::string& text) {
    auto r = pyre::re_sub(fixed_pattern(pattern), pyre::SubRepl(replacement), text, 0);
    // If the substitution itself fails, the text goes on unchanged.
    if (!r.has_value()) return text;
    return std::move(r).value();
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop for ever.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// sin**2(x) becomes (sin(x))**2, at most four times.
std::string rewrite_function_powers(std::string text) {
    std::string names;
    for (const NamedFunction& f : functions) {
        if (!names.empty()) names += '|';
        names += f.name;
    }
    // Needs a name, `**`, plain digits and an opening bracket. By this point `^` and the raised
    // digits have become `**`, so those spellings match too.
    pyre::PatternRef pattern = fixed_pattern("\\b(" + names + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(");
    // Each round rewrites the first match. The result has the bracket right after the name and no
    // longer matches, so the next round finds the next one; a fifth such power would stay as
    // typed.
    for (int round = 0; round < 4; ++round) {
        auto found = pyre::regex_match(pattern, pyre::MatchMode::Search, text, 0, std::nullopt);
        if (!found.has_value() || !found.value()) return text;
        const pyre::MatchData& m = *found.value();
        // The pattern ends in the opening bracket, so the last matched character is where the
        // argument starts.
        size_t open = m.groups[0]->end - 1;
        int depth = 0;
        size_t close = std::string::npos;
        // Counts depth to find the bracket that closes the argument, since the argument may hold
        // brackets of its own. If none is found, the text is returned as it stands.
        for (size_t k = open; k < text.size(); ++k) {
            if (text[k] == '(') ++depth;
            else if (text[k] == ')') --depth;
            if (depth == 0) {
                close = k;
                break;
            }
        }
        if (close == std::string::npos) return text;
        std::string name = text.substr(m.groups[1]->start, m.groups[1]->end - m.groups[1]->start);
        std::string digits = text.substr(m.groups[2]->start, m.groups[2]->end - m.groups[2]->start);
        // With sin**2(x)+1 the pieces are `(`, `sin`, `(x)`, `)**`, `2` and `+1`, which give
        // (sin(x))**2+1.
        text = text.substr(0, m.groups[0]->start) + "(" + name + text.substr(open, close - open + 1) + ")**" + digits +
               text.substr(close + 1);
    }
    return text;
}

// Digits are left out, so a word ends before one: in x2 the word is x.
bool is_word_char(char c) { return text::is_ascii_letter(c) || c == '_'; }

// Single-letter variables written together become products: xy is x*y, x(y+1) is x*(y+1).
std::string word_pass(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (!is_word_char(text[i])) {
            out += text[i++];
            continue;
        }
        size_t start = i;
        while (i < text.size() && is_word_char(text[i])) ++i;
        std::string_view w(text.data() + start, i - start);
        // A bracket counts just when it directly follows the word. After a variable or constant it
        // means a product; after a function name it opens the argument.
        bool paren = i < text.size() && text[i] == '(';
        bool single = w == "e" || w == "pi";
        for (std::string_view v : variables) single = single || w == v;
        if (single) {
            out += w;
            if (paren) out += '*';
        } else if (find_function(w)) {
            out += w;
        } else if (w.find_first_not_of("xyzte") == std::string_view::npos) {
            // A word made wholly of these letters is a product of its letters: xyz becomes x*y*z,
            // and xe( becomes x*e*(. Function names are looked up first and so stay whole.
            for (size_t k = 0; k < w.size(); ++k) {
                if (k > 0) out += '*';
                out += w[k];
            }
            if (paren) out += '*';
        } else {
            // Other words stay in one piece, so that the message about an unknown name can quote
            // what was typed.
            out += w;
        }
    }
    return out;
}

// ---- conversion --------------------------------------------------------------------------------

struct Converted {
    // A null expression means failure, and the message then holds the reason. On success the
    // message is empty.
    ExprRef expr;
    std::string message;
};

Converted fail(std::string message) { return {{}, std::move(message)}; }

// Walks the tree depth first, and the first failure on the way, left operand before right, becomes
// the answer. It holds a view of the text as the user typed it, for messages, so that text must
// outlive it.
class Converter {
public:
    explicit Converter(std::string_view text) : m_text(text) {}

    Converted convert(const SyntaxNode& node) {
        switch (node.kind) {
        case NodeKind::Integer: return {make_number(Rational(node.integer)), {}};
        case NodeKind::Float: {
            // A literal beyond the double range, such as 1e999, arrives here as infinity and has
            // no fraction.
            if (!std::isfinite(node.real)) return unsupported();
            // Goes through the printed decimal form, so 0.1 becomes exactly 1/10 and not the long
            // binary fraction that the double stores.
            auto r = py::parse_fraction(format_float_repr(node.real));
            if (!r.has_value()) return unsupported();
            return {make_number(std::move(r).value()), {}};
        }
        case NodeKind::Name: return name(node.text);
        case NodeKind::Infix: return infix(node);
        case NodeKind::Unary: {
            Converted operand = convert(*node.children[0]);
            if (!operand.expr) return operand;
            // A unary plus falls through and leaves the operand as it is.
            if (node.op == '-') operand.expr = expr_neg(std::move(operand.expr));
            return operand;
        }
        case NodeKind::Call: return call(node);
        default: return unsupported();
        }
    }

private:
    Converted unsupported() const { return fail(fill(msg::unsupported, py::quote_text(m_text))); }

    Converted name(const std::string& n) const {
        if (n == "pi") return {make_leaf(SymKind::Pi), {}};
        if (n == "e") return {make_leaf(SymKind::E), {}};
        for (std::string_view v : variables)
            if (n == v) return {make_symbol(n), {}};
        std::string message = fill(msg::unknown_name, py::quote_text(n));
        // The name is filled in first. It cannot contain braces, so the second call finds the
        // template's own slot.
        return fail(fill(message, "x, y, z, t"));
    }

    Converted infix(const SyntaxNode& node) {
        Converted left = convert(*node.children[0]);
        if (!left.expr) return left;
        Converted right = convert(*node.children[1]);
        if (!right.expr) return right;
        ExprRef a = std::move(left.expr), b = std::move(right.expr);
        switch (node.op) {
        case '+': return {expr_add2(std::move(a), std::move(b)), {}};
        case '-': return {expr_sub2(std::move(a), std::move(b)), {}};
        case '*': return {expr_mul2(std::move(a), std::move(b)), {}};
        case '/':
            // Tested on the converted divisor and not on its text, so a divisor that simplifies to
            // zero is caught as well.
            if (is_zero(*b)) return fail(std::string(msg::division_by_zero));
            return {expr_div(std::move(a), std::move(b)), {}};
        default: break;
        }
        if (expr_is_constant(*b)) {
            // The lookup gives no value for a variable, so this measures constants alone. An
            // exponent of 64 or -64 passes and 65 is refused; if no value comes back, the limit
            // does not apply.
            py::ExprFloat v = py::expr_to_float(*b, [](std::string_view) { return std::optional<double>(); });
            if (v.value && std::fabs(*v.value) > 64.0) return fail(std::string(msg::exponent_limit));
        }
        // A tower of powers of numbers would exceed the runtime's integer size.
        if (a->kind == SymKind::Number && b->kind == SymKind::Number &&
            exact_rational_power(a->number, b->number).outcome == ExactPower::TooLarge)
            return fail(std::string(msg::too_complex));
        return {expr_pow(std::move(a), std::move(b)), {}};
    }

    Converted call(const SyntaxNode& node) {
        const NamedFunction* f = find_function(node.text);
        // One plain argument is required, so log(x, 2) is unsupported. A keyword argument shows as
        // a nonzero keyword_weight, because each one adds at least 1. An unknown function also
        // gets this message, not the one for unknown names.
        if (f == nullptr || node.children.size() != 1 || node.keyword_weight != 0) return unsupported();
        Converted argument = convert(*node.children[0]);
        if (!argument.expr) return argument;
        if (f->code == sqrt_marker) return {expr_sqrt(std::move(argument.expr)), {}};
        return {apply_function(static_cast<SymFunction>(f->code), std::move(argument.expr)), {}};
    }

    std::string_view m_text;
};

}  // namespace

std::string prepare_expression_text(std::string_view trimmed) {
    // These replacements come before the steps below, which know plain ASCII notation: a raised 2
    // after sin has to be `**2` before the function-power pattern can see it.
    std::string text(trimmed);
    text = replace_all(std::move(text), "^", "**");
    text = replace_all(std::move(text), "\u2212", "-");
    text = replace_all(std::move(text), "\u00B7", "*");
    text = replace_all(std::move(text), "\u00D7", "*");
    text = replace_all(std::move(text), "\u03C0", "pi");
    text = replace_all(std::move(text), "\u00B2", "**2");
    text = replace_all(std::move(text), "\u00B3", "**3");
    text = replace_all(std::move(text), "\u03B8", "theta");
    // Braces and square brackets serve as plain grouping, so [x+1] means (x+1).
    for (char& c : text) {
        if (c == '{' || c == '[') c = '(';
        else if (c == '}' || c == ']') c = ')';
    }
    // Has to run before the digit rule below, which would turn sin**2(x) into sin**2*(x) and part
    // the function from its argument.
    text = rewrite_function_powers(std::move(text));
    text = word_pass(text);
    // Puts the missing `*` after a digit: 2x becomes 2*x and 2(x+1) becomes 2*(x+1). The lookahead
    // spares exponents such as 2e3 and 1e-5, while a bare 2e still becomes 2*e.
    text = regex_replace_all("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", text);
    // A closing bracket followed by a letter, a digit or another bracket is a product too:
    // (x+1)(x-1) becomes (x+1)*(x-1).
    text = regex_replace_all("\\)\\s*([A-Za-z0-9(])", ")*\\1", text);
    return text;
}

ParseResult parse_expression(std::string_view text) {
    std::string_view trimmed = text::trim(text);
    // Emptiness is judged after trimming, but the length counts the text as given, outer blanks
    // included. The check precedes the other passes because it bounds their work and how deeply
    // the parser can recurse.
    if (trimmed.empty() || text::char_count(text) > max_expression_chars)
        return {{}, std::string(msg::missing_or_long)};
    std::string prepared = prepare_expression_text(trimmed);
    // Quotes the user's text and not the prepared one, which may hold signs they did not type.
    std::string unreadable = fill(msg::cannot_read, py::quote_text(text));
    auto tokens = tokenize_expression(prepared);
    if (!tokens) return {{}, unreadable};
    auto tree = parse_syntax_tree(*tokens);
    if (!tree) return {{}, unreadable};
    // Weighed between parsing and conversion, so a heavy tree is turned away before any algebra is
    // done on it.
    if (parse_node_weight(*tree) > max_expression_weight) return {{}, std::string(msg::too_complex)};
    Converted converted = Converter(text).convert(*tree);
    if (!converted.expr) return {{}, std::move(converted.message)};
    // The algebra can yield an undefined value without failing, so the finished expression is
    // searched for one.
    if (expr_has_undefined(*converted.expr)) return {{}, std::string(msg::undefined)};
    return {std::move(converted.expr), {}};
}

}  // namespace tal::sym
