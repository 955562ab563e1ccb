#include "tal/json.hpp"

#include "tal/num.hpp"
#include "tal/pyfmt.hpp"
#include "tal/text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>

namespace tal::json {

static_assert(cut_text_kept_characters > message_quote_limit);

// Objects with at least this many members get a hashed key index; smaller ones are scanned.
constexpr size_t indexed_object_size = 16;

struct KeyIndex {
    std::unordered_map<std::string, size_t> first_position;
};

// ---- Value --------------------------------------------------------------------------------------

Value::~Value() {
    if (m_items.empty() && m_members.empty()) return;
    try {
        release_children();
    } catch (const std::bad_alloc&) {
        // Without memory for the work list, what is left is released by the children's own
        // destructors: a destructor never ends the process.
    }
}

void Value::release_children() {
    // Children are moved onto a work list and taken apart there, so each destructor that runs below
    // meets a value whose children are already gone.
    std::vector<Value> pending;
    pending.reserve(m_items.size() + m_members.size());
    for (Value& item : m_items) pending.push_back(std::move(item));
    for (Member& member : m_members) pending.push_back(std::move(member.second));
    m_items.clear();
    m_members.clear();
    while (!pending.empty()) {
        Value value = std::move(pending.back());
        pending.pop_back();
        for (Value& item : value.m_items) pending.push_back(std::move(item));
        for (Member& member : value.m_members) pending.push_back(std::move(member.second));
        value.m_items.clear();
        value.m_members.clear();
    }
}

Value Value::boolean(bool b) {
    Value v;
    v.m_type = Type::Bool;
    v.m_bool = b;
    return v;
}

Value Value::number_text(std::string text) {
    Value v;
    v.m_type = Type::Number;
    v.m_text = std::move(text);
    return v;
}

Value Value::number(double x) {
    if (!std::isfinite(x)) return Value();
    return number_text(format_float_repr(x));
}

Value Value::number(int64_t x) { return number_text(std::to_string(x)); }

Value Value::string(std::string text) {
    Value v;
    v.m_type = Type::String;
    v.m_text = std::move(text);
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

Value Value::object(std::vector<Member> members) {
    Value v;
    v.m_type = Type::Object;
    v.m_members = std::move(members);
    if (v.m_members.size() >= indexed_object_size) v.build_index();
    return v;
}

void Value::build_index() {
    auto index = std::make_shared<KeyIndex>();
    index->first_position.reserve(m_members.size());
    for (size_t i = 0; i < m_members.size(); ++i) index->first_position.try_emplace(m_members[i].first, i);
    m_index.index = std::move(index);
}

double Value::as_double() const {
    if (m_type != Type::Number) return std::numeric_limits<double>::quiet_NaN();
    return parse_decimal_literal(m_text).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<int64_t> Value::as_int64() const {
    if (m_type != Type::Number || m_text.empty()) return std::nullopt;
    int64_t value = 0;
    auto result = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value, 10);
    if (result.ec != std::errc() || result.ptr != m_text.data() + m_text.size()) return std::nullopt;
    return value;
}

const Value* Value::find(std::string_view key) const {
    std::optional<size_t> position = map_index_of(*this, key);
    return position ? &m_members[*position].second : nullptr;
}

void Value::push_back(Value item) { m_items.push_back(std::move(item)); }

void Value::add(std::string key, Value value) {
    if (m_index.index) {
        // Copies may share the index, so a changed one is a new one.
        auto index = std::make_shared<KeyIndex>(*m_index.index);
        index->first_position.try_emplace(key, m_members.size());
        m_index.index = std::move(index);
    }
    m_members.emplace_back(std::move(key), std::move(value));
}

std::optional<size_t> map_index_of(const Value& object, std::string_view key) {
    const std::vector<Member>& members = object.m_members;
    if (object.m_type != Type::Object || members.empty()) return std::nullopt;
    if (members.size() == 1) return members[0].first == key ? std::optional<size_t>(0) : std::nullopt;
    if (const KeyIndex* index = object.m_index.index.get()) {
        auto it = index->first_position.find(std::string(key));
        if (it == index->first_position.end()) return std::nullopt;
        return it->second;
    }
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key) return i;
    return std::nullopt;
}

// ---- reading ------------------------------------------------------------------------------------

namespace {

using tal::text::is_digit;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A character that stands for itself inside a JSON string, in one byte.
bool is_plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Where the run of plain ASCII characters from `at` ends, eight bytes at a time: a byte below 0x20
// or from 0x80, a quote or a backslash ends it.
size_t plain_ascii_end(std::string_view text, size_t at) {
    constexpr uint64_t every_byte = 0x0101010101010101ULL, high_bits = 0x8080808080808080ULL;
    // The high bit of each byte that is zero (no byte's borrow reaches a byte found before it).
    auto zero_bytes = [&](uint64_t w) { return (w - every_byte) & ~w & high_bits; };
    while (at + 8 <= text.size()) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        const uint64_t below_space = (word - every_byte * 0x20) & ~word & high_bits;
        const uint64_t stops = below_space | (word & high_bits) | zero_bytes(word ^ (every_byte * '"')) |
                               zero_bytes(word ^ (every_byte * '\\'));
        if (stops != 0) break;
        at += 8;
    }
    while (at < text.size() && is_plain_ascii(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Failure {
    std::string what;
    size_t position;
    bool past_limit = false;
};

std::string more_than(size_t limit, std::string_view what) {
    return "more than " + pyfmt::group_thousands(std::to_string(limit)) + " " + std::string(what);
}

}  // namespace

class Reader {
public:
    Reader(std::string_view text, const ReadLimits& limits) : m_text(text), m_limits(limits) {}

    ParseResult run() {
        ParseResult result;
        std::optional<Value> value = read_document();
        result.items_left_out = m_items_left_out;
        result.texts_left_out = m_texts_left_out;
        if (value) {
            result.value = std::move(value);
            return result;
        }
        auto [line, column] = line_and_column(m_failure.position);
        result.error.line = line;
        result.error.column = column;
        result.error.past_limit = m_failure.past_limit;
        result.error.message = m_failure.what + " at line " + std::to_string(line) + " column " +
                               std::to_string(column);
        return result;
    }

private:
    // A container being read; objects keep their members and the key of the value being read. A
    // container inside an item left out is read without keeping anything.
    struct Frame {
        bool is_object;
        bool keeps;
        std::vector<Value> items;
        std::vector<Member> members;
        std::string key;
        size_t left_out = 0;
        size_t member_count = 0;   // of an object, kept or not
        size_t keys_left_out = 0;  // of an object, its keys the text limit cut
    };

    std::string_view m_text;
    ReadLimits m_limits;
    size_t m_pos = 0;
    Failure m_failure{"", 0};
    bool m_items_left_out = false;
    bool m_texts_left_out = false;
    size_t m_values = 0;  // values kept so far

    // Counts one more value kept; past the document's limit the reading fails here.
    bool count_kept(size_t position) {
        if (++m_values <= m_limits.max_values) return true;
        return fail_past_limit(more_than(m_limits.max_values, "values"), position);
    }

    // Whether the value read next is kept: the document itself, a member, or an array item within
    // the limit, inside a container that keeps.
    bool keeps_next(const std::vector<Frame>& stack) const {
        if (stack.empty()) return true;
        const Frame& top = stack.back();
        return top.keeps && (top.is_object || top.items.size() < m_limits.max_items);
    }

    bool fail(std::string what, size_t position) {
        m_failure = {std::move(what), position};
        return false;
    }

    bool fail_past_limit(std::string what, size_t position) {
        m_failure = {std::move(what), position, true};
        return false;
    }

    void skip_blanks() {
        while (m_pos < m_text.size() && is_blank(m_text[m_pos])) ++m_pos;
    }

    bool at_end() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }

    std::pair<size_t, size_t> line_and_column(size_t position) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < position && i < m_text.size(); i += text::decode_at(m_text, i).length) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return {line, column};
    }

    // Reading is a loop over an explicit stack of open containers, so the depth limit, not the
    // thread's stack, bounds how deep a document may nest.
    std::optional<Value> read_document() {
        std::vector<Frame> stack;
        Value done;
        for (;;) {
            // Read one value: a scalar, or the start of a container.
            skip_blanks();
            if (at_end()) {
                fail("unexpected end of input", m_pos);
                return std::nullopt;
            }
            char c = peek();
            bool have_value = false;
            if (c == '[' || c == '{') {
                if (stack.size() >= m_limits.max_depth) {
                    fail_past_limit(more_than(m_limits.max_depth, "levels of nesting"), m_pos);
                    return std::nullopt;
                }
                const bool keeps = keeps_next(stack);
                if (keeps && !count_kept(m_pos)) return std::nullopt;
                ++m_pos;
                stack.push_back(Frame{c == '{', keeps, {}, {}, {}});
                skip_blanks();
                char close = c == '{' ? '}' : ']';
                if (!at_end() && peek() == close) {
                    ++m_pos;
                    done = close_frame(stack);
                    have_value = true;
                } else if (c == '{') {
                    if (!read_key(stack.back())) return std::nullopt;
                    continue;
                } else {
                    continue;
                }
            } else {
                const bool keeps = keeps_next(stack);
                if (keeps && !count_kept(m_pos)) return std::nullopt;
                if (!read_scalar(done, keeps)) return std::nullopt;
                have_value = true;
            }
            // Hand the finished value to the containers it completes.
            while (have_value) {
                if (stack.empty()) {
                    skip_blanks();
                    if (!at_end()) {
                        fail("trailing characters", m_pos);
                        return std::nullopt;
                    }
                    return done;
                }
                Frame& top = stack.back();
                if (top.is_object) ++top.member_count;
                if (!top.keeps) {
                    // Inside an item left out: nothing is kept.
                } else if (top.is_object) {
                    top.members.emplace_back(std::move(top.key), std::move(done));
                    top.key.clear();
                } else if (top.items.size() < m_limits.max_items) {
                    top.items.push_back(std::move(done));
                } else {
                    ++top.left_out;
                    m_items_left_out = true;
                }
                skip_blanks();
                if (at_end()) {
                    fail("unexpected end of input", m_pos);
                    return std::nullopt;
                }
                char next = peek();
                char close = top.is_object ? '}' : ']';
                if (next == ',') {
                    ++m_pos;
                    if (top.is_object && top.member_count >= m_limits.max_members) {
                        fail_past_limit(more_than(m_limits.max_members, "members in an object"), m_pos);
                        return std::nullopt;
                    }
                    if (top.is_object && !read_key(top)) return std::nullopt;
                    have_value = false;
                } else if (next == close) {
                    ++m_pos;
                    done = close_frame(stack);
                } else {
                    fail(top.is_object ? "expected ',' or '}'" : "expected ',' or ']'", m_pos);
                    return std::nullopt;
                }
            }
        }
    }

    static Value close_frame(std::vector<Frame>& stack) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        if (!frame.keeps) return Value();
        if (frame.is_object) {
            Value object = Value::object(std::move(frame.members));
            object.m_items_left_out = frame.keys_left_out;
            return object;
        }
        Value array = Value::array(std::move(frame.items));
        array.m_items_left_out = frame.left_out;
        return array;
    }

    // A member's key and the colon after it; a key the text limit cuts is counted in its object.
    bool read_key(Frame& frame) {
        skip_blanks();
        if (at_end()) return fail("unexpected end of input", m_pos);
        if (peek() != '"') return fail("expected a string key", m_pos);
        size_t left_out = 0;
        if (!read_string(frame.key, left_out)) return false;
        if (left_out > 0) ++frame.keys_left_out;
        skip_blanks();
        if (at_end()) return fail("unexpected end of input", m_pos);
        if (peek() != ':') return fail("expected ':'", m_pos);
        ++m_pos;
        return true;
    }

    bool read_literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word) return fail("expected a value", m_pos);
        m_pos += word.size();
        return true;
    }

    // A scalar that is not kept is read through (its errors stand) without being built.
    bool read_scalar(Value& out, bool keep) {
        char c = peek();
        if (c == '"') {
            std::string& text = keep ? m_string : m_scratch;
            size_t left_out = 0;
            if (!read_string(text, left_out)) return false;
            if (keep) {
                out = Value::string(std::move(text));
                out.m_items_left_out = left_out;
            }
            return true;
        }
        if (c == 't') {
            if (!read_literal("true")) return false;
            out = Value::boolean(true);
            return true;
        }
        if (c == 'f') {
            if (!read_literal("false")) return false;
            out = Value::boolean(false);
            return true;
        }
        if (c == 'n') {
            if (!read_literal("null")) return false;
            out = Value();
            return true;
        }
        if (c == '-' || is_digit(c)) return read_number(out, keep);
        return fail("expected a value", m_pos);
    }

    std::string m_string;   // a kept string's text, moved into its value
    std::string m_scratch;  // the text of strings left out, reused

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, kept as text. A number written with more than
    // max_text characters is measured as a long string is: read to its end, only its first characters
    // kept, so a number of millions of digits costs the reader its text and no copy of it.
    bool read_number(Value& out, bool keep) {
        size_t start = m_pos;
        auto digits = [&] {
            size_t from = m_pos;
            while (!at_end() && is_digit(peek())) ++m_pos;
            return m_pos - from;
        };
        if (peek() == '-') ++m_pos;
        if (at_end()) return fail("invalid number", m_pos);
        if (peek() == '0') {
            ++m_pos;
            if (!at_end() && is_digit(peek())) return fail("invalid number", m_pos);
        } else if (digits() == 0) {
            return fail("invalid number", m_pos);
        }
        if (!at_end() && peek() == '.') {
            ++m_pos;
            if (digits() == 0) return fail("invalid number", m_pos);
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++m_pos;
            if (digits() == 0) return fail("invalid number", m_pos);
        }
        const size_t length = m_pos - start;
        if (length > m_limits.max_text) {
            m_texts_left_out = true;
            if (!keep) return true;
            const size_t kept = std::min(cut_text_kept_characters, m_limits.max_text);
            out = Value::number_text(std::string(m_text.substr(start, kept)));
            out.m_items_left_out = length - kept;
            return true;
        }
        if (keep) out = Value::number_text(std::string(m_text.substr(start, length)));
        return true;
    }

    bool read_hex4(uint32_t& value) {
        if (m_text.size() - m_pos < 4) return fail("invalid \\u escape", m_pos);
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex_value(m_text[m_pos + static_cast<size_t>(i)]);
            if (h < 0) return fail("invalid \\u escape", m_pos + static_cast<size_t>(i));
            value = value * 16 + static_cast<uint32_t>(h);
        }
        m_pos += 4;
        return true;
    }

    // The bytes between an opening quote and its closing quote (or the end of the text): a bound on the
    // string's decoded bytes, as no escape decodes to more bytes than it is written with.
    size_t written_length(size_t quote) const {
        size_t at = quote + 1;
        for (;;) {
            const void* found = std::memchr(m_text.data() + at, '"', m_text.size() - at);
            if (found == nullptr) return m_text.size() - quote - 1;
            const size_t close = static_cast<size_t>(static_cast<const char*>(found) - m_text.data());
            size_t backslashes = 0;
            while (close - backslashes > quote + 1 && m_text[close - backslashes - 1] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return close - quote - 1;
            at = close + 1;
        }
    }

    // Reads a string into `out`. One of more than max_text bytes keeps its first characters (as
    // ReadLimits says), sets `left_out` to the number of characters past them and marks the document;
    // it is read to its end all the same, so each of its errors is found where it stands.
    bool read_string(std::string& out, size_t& left_out) {
        left_out = 0;
        const size_t quote = m_pos;
        // Most strings are shorter as written than the limit, and are read once.
        Whole whole;
        if (m_text.size() - quote - 1 <= m_limits.max_text || written_length(quote) <= m_limits.max_text)
            return decode_string(out, whole);
        Kept kept{.characters = cut_text_kept_characters, .bytes = m_limits.max_text};
        if (!decode_string(out, kept)) return false;
        if (kept.bytes_read <= m_limits.max_text) {
            // Its escapes bring it within the limit: read it again, whole.
            m_pos = quote;
            return decode_string(out, whole);
        }
        left_out = kept.characters_read - kept.characters_kept;
        m_texts_left_out = true;
        return true;
    }

    bool read_string(std::string& out) {
        size_t left_out = 0;
        return read_string(out, left_out);
    }

    // What a string read whole keeps: all of it.
    struct Whole {
        static void take(std::string& out, std::string_view piece, size_t) { out.append(piece); }
    };

    // How much of a string is kept, and how much of it was read.
    struct Kept {
        size_t characters = SIZE_MAX;
        size_t bytes = SIZE_MAX;
        size_t characters_kept = 0;
        size_t characters_read = 0;
        size_t bytes_read = 0;
        bool full = false;  // a character did not fit: nothing after it is kept either

        // `piece` is one character, or a run of `count` one-byte characters.
        void take(std::string& out, std::string_view piece, size_t count) {
            characters_read += count;
            bytes_read += piece.size();
            if (full) return;
            size_t taken = 0;
            if (count == piece.size()) {
                taken = std::min({count, characters - characters_kept, bytes - out.size()});
                out.append(piece.substr(0, taken));
            } else if (characters_kept < characters && piece.size() <= bytes - out.size()) {
                taken = 1;
                out.append(piece);
            }
            characters_kept += taken;
            if (taken < count) full = true;
        }
    };

    std::string m_utf8;  // the character of an escape of four hex digits, encoded

    template <class Keep>
    bool decode_string(std::string& out, Keep& kept) {
        ++m_pos;  // the opening quote
        out.clear();
        for (;;) {
            // A run of plain ASCII characters is taken at once: texts of many thousand letters are common.
            const size_t run = plain_ascii_end(m_text, m_pos);
            if (run > m_pos) {
                kept.take(out, m_text.substr(m_pos, run - m_pos), run - m_pos);
                m_pos = run;
            }
            if (at_end()) return fail("unterminated string", m_pos);
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c < 0x20) return fail("control character in string", m_pos);
            if (c == '\\') {
                size_t escape_start = m_pos;
                ++m_pos;
                if (at_end()) return fail("unterminated string", m_pos);
                char e = peek();
                ++m_pos;
                char plain = 0;
                switch (e) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!read_hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone surrogate in \\u escape", escape_start);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (m_text.substr(m_pos, 2) != "\\u") return fail("lone surrogate in \\u escape", escape_start);
                        m_pos += 2;
                        uint32_t low = 0;
                        if (!read_hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate in \\u escape", escape_start);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    m_utf8.clear();
                    text::append_utf8(m_utf8, cp);
                    kept.take(out, m_utf8, 1);
                    continue;
                }
                default: return fail("invalid escape", escape_start);
                }
                kept.take(out, std::string_view(&plain, 1), 1);
                continue;
            }
            size_t length = text::utf8_sequence_length(m_text, m_pos);
            if (length == 0) return fail("invalid UTF-8 in string", m_pos);
            kept.take(out, m_text.substr(m_pos, length), 1);
            m_pos += length;
        }
    }
};

namespace {

// ---- writing ------------------------------------------------------------------------------------

void write_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        // Characters that need no escape are copied a run at a time.
        size_t run = plain_ascii_end(text, i);
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 && text[run] != '"' &&
               text[run] != '\\')
            ++run;
        out.append(text.substr(i, run - i));
        if (run == text.size()) break;
        i = run;
        const char ch = text[i];
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void write_scalar(std::string& out, const Value& value) {
    switch (value.type()) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += value.as_bool() ? "true" : "false"; break;
    case Type::Number: out += value.text(); break;
    case Type::String: write_string(out, value.text()); break;
    case Type::Array:
    case Type::Object: break;
    }
}

}  // namespace

ParseResult parse(std::string_view text, size_t max_depth) {
    return Reader(text, ReadLimits{.max_depth = max_depth}).run();
}

ParseResult parse(std::string_view text, const ReadLimits& limits) { return Reader(text, limits).run(); }

namespace {

// The one walk of both writers: an explicit stack of open containers, like the reader, so deep values
// cannot exhaust the stack. Indented, every item and the closing bracket of a container that has items
// start a line with two blanks a level, and a member's name is followed by ": "; empty containers stay
// "[]" and "{}".
std::string write_walk(const Value& value, bool indented) {
    struct Frame {
        const Value* container;
        size_t next;
    };
    std::string out;
    std::vector<Frame> stack;
    auto newline = [&](size_t depth) {
        if (!indented) return;
        out.push_back('\n');
        out.append(2 * depth, ' ');
    };
    const Value* current = &value;
    for (;;) {
        if (current) {
            if (current->is_array() || current->is_object()) {
                out.push_back(current->is_array() ? '[' : '{');
                stack.push_back({current, 0});
            } else {
                write_scalar(out, *current);
            }
            current = nullptr;
        }
        if (stack.empty()) return out;
        Frame& top = stack.back();
        const Value& container = *top.container;
        size_t size = container.is_array() ? container.items().size() : container.members().size();
        if (top.next == size) {
            if (size > 0) newline(stack.size() - 1);
            out.push_back(container.is_array() ? ']' : '}');
            stack.pop_back();
            continue;
        }
        if (top.next > 0) out.push_back(',');
        newline(stack.size());
        if (container.is_array()) {
            current = &container.items()[top.next];
        } else {
            const Member& member = container.members()[top.next];
            write_string(out, member.first);
            out += indented ? ": " : ":";
            current = &member.second;
        }
        ++top.next;
    }
}

}  // namespace

std::string write(const Value& value) { return write_walk(value, false); }

std::string write_indented(const Value& value) { return write_walk(value, true); }

}  // namespace tal::json
