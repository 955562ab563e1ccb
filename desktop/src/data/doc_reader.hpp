#pragma once
// doc_reader: reads JSON values into typed records with the rules of the embedded documents.
// A record comes as an object (keys matched exactly, other keys skipped, a repeated field key an
// error, missing required fields an error) or as an array of its fields in declared order (missing
// trailing fields take their defaults). Messages follow the document reader's wording:
// "missing field `name`", "duplicate field `caps`", "invalid type: null, expected a string",
// "invalid length 0, expected struct CapData with 11 elements".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::doc {

using tal::Result;
using tal::json::Value;

tal::PyError fault(std::string message);

// How a value is named in "invalid type: {}" ("null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map").
std::string describe_found(const Value& v);
tal::PyError invalid_type(const Value& found, std::string_view expected);

Result<std::string> read_text(const Value& v);
Result<std::optional<std::string>> read_optional_text(const Value& v);
Result<uint8_t> read_u8(const Value& v);
// An array of exactly n strings; fewer gives "invalid length {}, expected a tuple of size {n}".
Result<std::vector<std::string>> read_text_tuple(const Value& v, size_t n);

struct Field {
    std::string_view key;
    bool required;
    std::function<Result<void>(const Value&)> read;
};

// Reads an object or array form of a record. `name` is "struct CapData"; the invalid-length
// text is "struct CapData with 11 elements".
Result<void> read_record(const Value& v, std::string_view name, std::vector<Field>& fields);

// Nesting depth of arrays and objects, the outermost counting as 1.
size_t nesting_depth(const Value& v);
inline constexpr size_t max_nesting_depth = 127;

}  // namespace talvio::doc
