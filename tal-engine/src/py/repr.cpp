// Text forms of values.
#include "tal/py/repr.hpp"

#include "tal/num.hpp"
#include "py/nesting.hpp"
#include "tal/text.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/symbolic.hpp"

#include <fmt/format.h>

namespace tal::py {

namespace {

// Declared ahead because the container forms call it for their elements while it calls them.
void append_repr(std::string& out, const PyValue& v);

void append_items(std::string& out, const ValueVector& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ", ";
        append_repr(out, items[i]);
    }
}

// A repr has no way to fail, so a number beyond the digit limit is described by its bit length
// instead of passing on the error.
void append_bigint(std::string& out, const BigInt& n) {
    PyResult<std::string> text = int_to_decimal(n);
    if (text.has_value()) out += text.value();
    else out += fmt::format("<int of {} bits>", bigint_bit_length(n));
}

void append_complex(std::string& out, const PyComplex& c) {
    std::string im = complex_part_text(c.im);
    // Only a real part of positive zero is left out: 0 and 2 give "2j". A negative zero is kept,
    // giving "(-0+2j)".
    if (c.re == 0.0 && !std::signbit(c.re)) {
        out += im;
        out += 'j';
        return;
    }
    out += '(';
    out += complex_part_text(c.re);
    // A negative imaginary part brings its own sign: 1 and -2 give "(1-2j)". For nan and inf the
    // plus is added as for a number.
    if (im[0] != '-') out += '+';
    out += im;
    out += "j)";
}

// The denominator is printed even when it is 1, unlike in value_str.
void append_fraction(std::string& out, const Rational& r) {
    out += "Fraction(";
    out += r.numerator().get_str();
    out += ", ";
    out += r.denominator().get_str();
    out += ')';
}

void append_list(std::string& out, PyList& list) {
    // The guard and the borrow both last until the closing bracket is written, so they cover the
    // recursion into the elements.
    NestingGuard guard(&list);
    SharedBorrow borrow(list.borrow);
    out += '[';
    append_items(out, list.items);
    out += ']';
}

// Takes the value itself because the guard wants the heap object. Unlike a list, the items are
// read without a borrow.
void append_tuple(std::string& out, const PyValue& v) {
    NestingGuard guard(v.heap());
    const auto& items = v.as<PyTuple>().items;
    out += '(';
    append_items(out, items);
    // Without the comma a one-element tuple would read as a parenthesised value: (1,) and not (1).
    if (items.size() == 1) out += ',';
    out += ')';
}

void append_dict(std::string& out, PyDict& dict) {
    NestingGuard guard(&dict);
    SharedBorrow borrow(dict.borrow);
    out += '{';
    for (size_t i = 0; i < dict.entries.size(); ++i) {
        if (i != 0) out += ", ";
        append_repr(out, dict.entries[i].first);
        out += ": ";
        append_repr(out, dict.entries[i].second);
    }
    out += '}';
}

void append_set(std::string& out, PySet& set) {
    NestingGuard guard(&set);
    SharedBorrow borrow(set.borrow);
    // Empty braces would read as an empty dict.
    if (set.items.empty()) {
        out += "set()";
        return;
    }
    out += '{';
    append_items(out, set.items);
    out += '}';
}

void append_match(std::string& out, const MatchObject& m) {
    std::string_view text = m.searched_text();
    // The match holds byte offsets, and the span is shown in characters. Only the matched part is
    // counted for the end and added to the start: in "éab" a match of "a" at bytes 2 to 3 has one
    // character before it and is shown as (1, 2).
    size_t start = text::char_count(text.substr(0, m.start));
    size_t end = start + text::char_count(text.substr(m.start, m.end - m.start));
    out += fmt::format("<re.Match object; span=({}, {}), match={}>", start, end,
                       quote_text(text.substr(m.start, m.end - m.start)));
}

void append_poly(std::string& out, const Poly& p) {
    auto print = symbolic_hooks().expr_to_string;
    auto as_expr = symbolic_hooks().poly_as_expr;
    // Both hooks are needed, one to turn the polynomial into an expression and one to print it. If
    // either is not set, the body is a question mark.
    std::string body = print != nullptr && as_expr != nullptr ? print(*as_expr(p)) : std::string("?");
    out += "Poly(" + body + ", " + p.generator + ", domain='QQ')";
}

// Elements of every container come through here, so a str inside a list is quoted. The switch has
// no default: a new kind without a case would add nothing to the text.
void append_repr(std::string& out, const PyValue& v) {
    switch (v.kind()) {
    case Kind::None: out += "None"; return;
    case Kind::Bool: out += v.as_bool() ? "True" : "False"; return;
    case Kind::Int: out += std::to_string(v.as_int()); return;
    case Kind::BigInt: append_bigint(out, v.as<PyBigInt>().value); return;
    case Kind::Float: out += format_float_repr(v.as_float()); return;
    case Kind::Complex: append_complex(out, v.as<PyComplex>()); return;
    case Kind::Fraction: append_fraction(out, v.as<PyFraction>().value); return;
    case Kind::Str: out += quote_text(v.as<PyStr>().text); return;
    case Kind::List: append_list(out, v.as<PyList>()); return;
    case Kind::Tuple: append_tuple(out, v); return;
    case Kind::Dict: append_dict(out, v.as<PyDict>()); return;
    case Kind::Set: append_set(out, v.as<PySet>()); return;
    case Kind::Function: out += "<function>"; return;
    case Kind::Pattern: out += "re.compile(" + quote_text(v.as<CompiledPattern>().source) + ")"; return;
    case Kind::Match: append_match(out, v.as<MatchObject>()); return;
    case Kind::Expr: {
        auto hook = symbolic_hooks().expr_to_string;
        out += hook != nullptr ? hook(v.as<SymExpr>()) : std::string("<expr>");
        return;
    }
    case Kind::Poly: append_poly(out, v.as<Poly>()); return;
    // Printed through a double, so digits beyond that precision do not show.
    case Kind::Mpf: out += "mpf('" + format_float_repr(mpf_to_float(v.as<PyMpf>().value)) + "')"; return;
    }
}

}  // namespace

std::string repr_value(const PyValue& v) {
    std::string out;
    append_repr(out, v);
    return out;
}

// Only a Str and a Fraction differ from their repr, and only at the top level: Fraction(1, 2)
// alone reads "1/2", but inside a list it reads "Fraction(1, 2)".
std::string value_str(const PyValue& v) {
    if (v.is(Kind::Str)) return v.as<PyStr>().text;
    if (v.is(Kind::Fraction)) {
        const Rational& r = v.as<PyFraction>().value;
        // A whole fraction drops its denominator, so 3/1 reads "3".
        if (r.is_whole()) return r.numerator().get_str();
        return r.numerator().get_str() + "/" + r.denominator().get_str();
    }
    return repr_value(v);
}

PyResult<std::string> int_to_decimal(const BigInt& n) {
    // Tested before get_str, so the costly conversion of an oversized number is not begun.
    if (!within_int_str_digits(n)) return value_error(fill(msg::int_digit_limit, std::to_string(max_int_str_digits)));
    return n.get_str();
}

std::string complex_part_text(double x) {
    // The sign of a nan is dropped.
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    std::string text = format_float_repr(x);
    // Whole parts lose the ".0", so "2.0" becomes "2" while "2.5" stays. The length test keeps
    // size() - 2 from wrapping around.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

}  // namespace tal::py
