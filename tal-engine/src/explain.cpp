/*
 * Turns an explanation text with placeholders such as "{in:name}" into plain text, with values
 * taken from the "inputs" and "outputs" objects of a JSON value. fill_explanation walks the text
 * from brace to brace, has parse_placeholder read what follows each one, finds the entry and
 * appends its rendered value and unit. A brace that begins no placeholder is copied as it is, but
 * a placeholder that cannot be filled makes the whole result nothing, so no half-filled text
 * leaves here.
 */
#include "tal/explain.hpp"

#include <cmath>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

using json::Type;
using json::Value;

bool is_name_start(char c) { return text::is_ascii_letter(c) || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || text::is_digit(c); }

std::optional<PlaceholderPrefix> read_prefix(std::string_view p) {
    if (p == "in") return PlaceholderPrefix::In;
    if (p == "out") return PlaceholderPrefix::Out;
    if (p == "val") return PlaceholderPrefix::Val;
    if (p == "unit") return PlaceholderPrefix::Unit;
    return std::nullopt;
}

// The unit text of an entry; "1" counts as none.
std::string unit_text(const Value& entry) {
    const Value* unit = entry.find("unit");
    std::string text;
    if (!unit || unit->is_null()) return text;
    text = unit->is_string() ? unit->text() : json::write(*unit);
    if (text == "1") text.clear();
    return text;
}

const Value* find_entry(const Value& members, std::string_view name) {
    return members.is_object() ? members.find(name) : nullptr;
}

// An integer keeps its digits as written, so 12345678 is not cut to six of them; a literal with a
// point or an exponent is rounded to six significant digits. A literal that does not parse reaches
// the formatter as NaN.
std::string render_number(const Value& v) {
    const std::string& t = v.text();
    if (t.find_first_of(".eE") == std::string::npos) return t == "-0" ? "0" : t;
    auto x = parse_decimal_literal(t);
    return format_significant(6, x ? *x : std::nan(""));
}

}  // namespace

// `s` begins just after the "{". The length counts the closing brace but not the opening one:
// "in:x} rest" has its colon at 2 and its "}" at 4, which gives length 5, and the caller adds the
// opening brace itself.
std::optional<Placeholder> parse_placeholder(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto prefix = read_prefix(s.substr(0, colon));
    if (!prefix) return std::nullopt;
    size_t close = s.find('}', colon + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view name = s.substr(colon + 1, close - colon - 1);
    if (name.empty() || !is_name_start(name[0])) return std::nullopt;
    for (char c : name)
        if (!is_name_char(c)) return std::nullopt;
    return Placeholder{*prefix, name, close + 1};
}

std::optional<std::string> fill_explanation(std::string_view text, const Value& data) {
    static const Value empty = Value::object();
    const Value* inputs = data.find("inputs");
    const Value* outputs = data.find("outputs");
    if (!inputs || !inputs->is_object()) inputs = &empty;
    if (!outputs || !outputs->is_object()) outputs = &empty;

    std::string out;
    out.reserve(text.size() + 32);
    bool ok = true;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t brace = text.find('{', pos);
        if (brace == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, brace - pos));
        auto ph = parse_placeholder(text.substr(brace + 1));
        if (!ph) {
            // Only the brace is consumed, so a placeholder right behind it is still found:
            // "{{in:x}" gives "{" and then the value of x.
            out.push_back('{');
            pos = brace + 1;
            continue;
        }
        pos = brace + 1 + ph->length;
        const Value* entry = nullptr;
        switch (ph->prefix) {
        case PlaceholderPrefix::In: entry = find_entry(*inputs, ph->name); break;
        case PlaceholderPrefix::Out: entry = find_entry(*outputs, ph->name); break;
        case PlaceholderPrefix::Val:
        case PlaceholderPrefix::Unit:
            // A name present on both sides is read from the outputs; the inputs are asked only
            // when the outputs have no such entry.
            entry = find_entry(*outputs, ph->name);
            if (!entry) entry = find_entry(*inputs, ph->name);
            break;
        }
        if (!entry || !entry->is_object()) {
            ok = false;
            continue;
        }
        std::string unit = unit_text(*entry);
        if (ph->prefix == PlaceholderPrefix::Unit) {
            // A placeholder that asks for the unit alone fails without one, whereas a value
            // without a unit is simply written bare.
            if (unit.empty()) ok = false;
            out += unit;
            continue;
        }
        const Value* value = entry->find("value");
        auto rendered = value ? render_value(*value) : std::nullopt;
        if (!rendered) {
            ok = false;
            continue;
        }
        out += *rendered;
        if (!unit.empty()) {
            out.push_back(' ');
            out += unit;
        }
    }
    if (!ok) return std::nullopt;
    return out;
}

std::optional<double> number_value(const Value& v) {
    if (!v.is_number()) return std::nullopt;
    return parse_decimal_literal(v.text());
}

// Lists and objects are rendered by recursion, and one null at any depth makes the whole value
// nothing.
std::optional<std::string> render_value(const Value& v) {
    switch (v.type()) {
    case Type::Null: return std::nullopt;
    case Type::Bool: return std::string(v.as_bool() ? "yes" : "no");
    case Type::Number: return render_number(v);
    case Type::String: return v.text();
    case Type::Array: {
        std::string out = "[";
        for (size_t i = 0; i < v.items().size(); ++i) {
            auto item = render_value(v.items()[i]);
            if (!item) return std::nullopt;
            if (i) out += ", ";
            out += *item;
        }
        return out + "]";
    }
    case Type::Object: {
        const auto& members = v.members();
        // An object of exactly "re" and "im" is a complex number; with a third member it is
        // written like other objects.
        if (members.size() == 2 && v.find("re") && v.find("im")) {
            auto re = number_value(*v.find("re"));
            auto im = number_value(*v.find("im"));
            if (!re || !im) return std::nullopt;
            // The sign is written apart from the size of the imaginary part. A negative zero is
            // not below 0, so signbit is what keeps its minus.
            const char* sign = (*im < 0 || (*im == 0 && std::signbit(*im))) ? "-" : "+";
            return format_significant(6, *re) + " " + sign + " " + format_significant(6, std::fabs(*im)) + "i";
        }
        std::string out = "{";
        for (size_t i = 0; i < members.size(); ++i) {
            auto item = render_value(members[i].second);
            if (!item) return std::nullopt;
            if (i) out += ", ";
            out += members[i].first + ": " + *item;
        }
        return out + "}";
    }
    }
    return std::nullopt;
}

}  // namespace tal
