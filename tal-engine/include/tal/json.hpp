#pragma once
// json: a JSON document that keeps object keys in insertion order (duplicates included) and numbers
// as their text, so 1.50, 1e400 and a 185-digit integer survive a read and a write unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/result.hpp"

namespace tal::json {

enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };

class Value;
using Member = std::pair<std::string, Value>;

// The hashed position of each key in a large object, shared by copies; equality ignores it.
struct KeyIndex;
struct KeyIndexHandle {
    std::shared_ptr<const KeyIndex> index;
    bool operator==(const KeyIndexHandle&) const { return true; }
};

class Value {
public:
    Value() = default;  // null
    // Destroying a value releases nested arrays and objects without recursion, however deep.
    ~Value();
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value number_text(std::string text);  // the caller vouches that text is a JSON number
    static Value number(double x);               // non-finite numbers become null
    static Value number(int64_t x);
    static Value string(std::string text);
    static Value array(std::vector<Value> items = {});
    static Value object(std::vector<Member> members = {});

    Type type() const { return m_type; }
    bool is_null() const { return m_type == Type::Null; }
    bool is_bool() const { return m_type == Type::Bool; }
    bool is_number() const { return m_type == Type::Number; }
    bool is_string() const { return m_type == Type::String; }
    bool is_array() const { return m_type == Type::Array; }
    bool is_object() const { return m_type == Type::Object; }

    bool as_bool() const { return m_bool; }
    // The number's text as read or written; the string's contents for a string.
    const std::string& text() const { return m_text; }
    // The number read as a double (correctly rounded; out of range gives the signed infinity).
    double as_double() const;
    // The number as a 64-bit integer when its text is a plain integer that fits.
    std::optional<int64_t> as_int64() const;

    const std::vector<Value>& items() const { return m_items; }
    std::vector<Value>& items() { return m_items; }
    // How many items an array had as written: its items, and those a reader's item limit left out
    // (ReadLimits). The writers write the items it holds.
    size_t item_count() const { return m_items.size() + (m_type == Type::Array ? m_items_left_out : 0); }
    // How many characters of a string or a number a reader's text limit left out (ReadLimits::max_text):
    // text() then holds only its first characters, and the value had as many more as written. Zero for
    // a value read whole and for arrays, objects, booleans and null.
    size_t characters_left_out() const {
        return m_type == Type::String || m_type == Type::Number ? m_items_left_out : 0;
    }
    // How many of an object's keys a reader's text limit cut (ReadLimits::max_text); zero for every
    // other value.
    size_t keys_left_out() const { return m_type == Type::Object ? m_items_left_out : 0; }
    const std::vector<Member>& members() const { return m_members; }
    // Changing members through this reference is allowed; the object's key index is dropped for it.
    std::vector<Member>& members() {
        m_index.index.reset();
        return m_members;
    }

    // The first member with this key, or null when there is none (also for non-objects).
    const Value* find(std::string_view key) const;
    // Appends an array item or an object member.
    void push_back(Value item);
    void add(std::string key, Value value);

    bool operator==(const Value&) const = default;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    std::string m_text;
    std::vector<Value> m_items;
    // Of an array its items left out; of a string or number its characters left out; of an object its
    // keys cut.
    size_t m_items_left_out = 0;
    std::vector<Member> m_members;
    KeyIndexHandle m_index;

    friend class Reader;

    friend std::optional<size_t> map_index_of(const Value& object, std::string_view key);
    void build_index();
    void release_children();
};

struct ParseError {
    std::string message;  // "{what} at line {line} column {column}"
    bool past_limit = false;  // a limit of ReadLimits was passed, rather than the text being no JSON
    size_t line = 0;      // 1-based
    size_t column = 0;    // 1-based, in characters
};

// The reader's result: a document, or an error that keeps its position apart for callers that place it
// in a larger text. Test ok() before reading value.
struct [[nodiscard]] ParseResult {
    std::optional<Value> value;
    ParseError error;
    bool items_left_out = false;  // some array of the document holds fewer items than it was written with
    bool texts_left_out = false;  // some string, number or key of the document was longer than the text limit
    bool ok() const { return value.has_value(); }
};

inline constexpr size_t default_max_depth = 128;

// What a reader keeps of a document. Deeper nesting than max_depth is an error, naming the limit. An array keeps its
// first max_items items; the rest are still read, so that every error is found where it stands, and
// counted (item_count), but neither kept nor built: a huge list costs the reader its text, not its values.
// Whoever reads such an array must refuse it by its count (ParseResult::items_left_out says one exists).
// An object of more than max_members members, and a document keeping more than max_values values in
// all (each scalar, array and object kept counts one), are errors where the limit is passed: nothing
// of them is built past it.
// A string, or a member's key, of more than max_text bytes (as decoded) is likewise read to its end and
// counted, but keeps only its first characters: at most cut_text_kept_characters of them, and never
// more than max_text bytes, so a message can still quote it; so is a number written with more than
// max_text characters. A string or a number counts its characters left out (characters_left_out), an
// object its keys cut (keys_left_out). Whoever reads with a text limit must refuse
// a document with a text left out (ParseResult::texts_left_out) before anything uses its texts as
// values: keys are limited too, so that no text of a document costs the reader more than its limit.
struct ReadLimits {
    size_t max_depth = default_max_depth;
    size_t max_items = SIZE_MAX;
    size_t max_members = SIZE_MAX;
    size_t max_values = SIZE_MAX;
    size_t max_text = SIZE_MAX;
};

// More than any message quotes of a text (clip_for_message), so a refusal that names a text cut by
// the limit reads as it would for the whole text.
inline constexpr size_t cut_text_kept_characters = 200;

// Reads one JSON document; anything but white space after it is an error.
[[nodiscard]] ParseResult parse(std::string_view text, size_t max_depth = default_max_depth);
[[nodiscard]] ParseResult parse(std::string_view text, const ReadLimits& limits);

// Compact text in the system's JSON form.
std::string write(const Value& value);

// The same text laid out for reading: each item on its own line, indented by two blanks a level,
// ": " after each key; no final line break.
std::string write_indented(const Value& value);

// The position of the first member with this key in an object, if any.
std::optional<size_t> map_index_of(const Value& object, std::string_view key);

}  // namespace tal::json
