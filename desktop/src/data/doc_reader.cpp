/*
 * Converts single JSON values into C++ values and words the faults for those that do not fit.
 * read_record drives a table of fields: it matches keys or positions and hands each value to that
 * field's callback, which may read a nested record the same way. The first fault ends the reading,
 * so a record may be partly filled when an error comes back.
 */
#include "data/doc_reader.hpp"

#include <fmt/format.h>

namespace talvio::doc {

tal::PyError fault(std::string message) { return tal::PyError{tal::ErrorKind::Value, std::move(message)}; }

std::string describe_found(const Value& v) {
    using tal::json::Type;
    switch (v.type()) {
    case Type::Null: return "null";
    case Type::Bool: return fmt::format("boolean `{}`", v.as_bool() ? "true" : "false");
    case Type::Number:
        // A number counts as an integer here if it has a signed 64-bit value; otherwise it is
        // described as floating point.
        if (v.as_int64()) return fmt::format("integer `{}`", v.text());
        return fmt::format("floating point `{}`", v.text());
    case Type::String: return fmt::format("string \"{}\"", v.text());
    case Type::Array: return "sequence";
    case Type::Object: return "map";
    }
    return "value";
}

tal::PyError invalid_type(const Value& found, std::string_view expected) {
    return fault(fmt::format("invalid type: {}, expected {}", describe_found(found), expected));
}

Result<std::string> read_text(const Value& v) {
    if (!v.is_string()) return invalid_type(v, "a string");
    return v.text();
}

Result<std::optional<std::string>> read_optional_text(const Value& v) {
    // Null has to be tested first, or it would be reported as a wrong type.
    if (v.is_null()) return std::optional<std::string>{};
    if (!v.is_string()) return invalid_type(v, "a string");
    return std::optional<std::string>{v.text()};
}

// There are two kinds of refusal: 256 and -1 are integers of invalid value, while 1.5 is of
// invalid type.
Result<uint8_t> read_u8(const Value& v) {
    if (!v.is_number()) return invalid_type(v, "u8");
    auto n = v.as_int64();
    if (!n) {
        // A negative integer too large for 64 bits, or any number with a fraction or exponent.
        const std::string& t = v.text();
        // The written form decides: -99999999999999999999 has no point or exponent, so it is still
        // reported as an integer.
        bool integer_text = t.find_first_of(".eE") == std::string::npos;
        if (integer_text) return fault(fmt::format("invalid value: integer `{}`, expected u8", t));
        return invalid_type(v, "u8");
    }
    // The range test must precede the cast, which would turn 256 into 0.
    if (*n < 0 || *n > 255) return fault(fmt::format("invalid value: integer `{}`, expected u8", *n));
    return uint8_t(*n);
}

// The length is checked before any element, so a wrong length is reported ahead of a wrong element
// type.
Result<std::vector<std::string>> read_text_tuple(const Value& v, size_t n) {
    std::string expected = fmt::format("a tuple of size {}", n);
    if (!v.is_array()) return invalid_type(v, expected);
    const auto& items = v.items();
    if (items.size() < n) return fault(fmt::format("invalid length {}, expected {}", items.size(), expected));
    if (items.size() > n) return fault(fmt::format("invalid length {}, expected {}", items.size(), expected));
    std::vector<std::string> out;
    for (const auto& item : items) {
        auto text = TRY(read_text(item));
        out.push_back(std::move(text));
    }
    return out;
}

Result<void> read_record(const Value& v, std::string_view name, std::vector<Field>& fields) {
    if (v.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        // Members are handled in document order. A key that matches no field runs through the
        // inner loop without effect.
        for (const auto& [key, value] : v.members()) {
            for (size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].key != key) continue;
                if (seen[i]) return fault(fmt::format("duplicate field `{}`", key));
                seen[i] = true;
                TRY(fields[i].read(value));
                break;
            }
        }
        // Runs after all members, so a bad value is reported before a missing field. With several
        // missing, the first in table order is named.
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].required && !seen[i]) return fault(fmt::format("missing field `{}`", fields[i].key));
        return {};
    }
    if (v.is_array()) {
        const auto& items = v.items();
        std::string expected = fmt::format("{} with {} elements", name, fields.size());
        if (items.size() > fields.size())
            return fault(fmt::format("invalid length {}, expected {}", items.size(), expected));
        // Position stands for the key here. For struct IndexTopic, an array with just the name
        // gives "invalid length 1, expected struct IndexTopic with 2 elements", because caps is
        // required.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i < items.size()) {
                TRY(fields[i].read(items[i]));
            } else if (fields[i].required) {
                return fault(fmt::format("invalid length {}, expected {}", items.size(), expected));
            }
        }
        return {};
    }
    return invalid_type(v, name);
}

// A scalar counts 0, an empty array 1 and [[1]] 2. The function calls itself once per level.
size_t nesting_depth(const Value& v) {
    size_t deepest = 0;
    if (v.is_array()) {
        for (const auto& item : v.items()) deepest = std::max(deepest, nesting_depth(item));
        return deepest + 1;
    }
    if (v.is_object()) {
        for (const auto& member : v.members()) deepest = std::max(deepest, nesting_depth(member.second));
        return deepest + 1;
    }
    return 0;
}

}  // namespace talvio::doc
