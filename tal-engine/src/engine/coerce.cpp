/*
 * Turns a raw input value, native or JSON, into the typed value its declared type asks for, or
 * into a refusal worded for the user. coerce_input picks a reader by the type string. The vector,
 * matrix and edge readers check counts against limits first, then cut text or unpack JSON into
 * InputValue items, and send each number through read_finite_number, so both sources meet the same
 * numeric rules. A CoerceFailure carries a message, while a CoerceMismatch says the value has no
 * form the reader can take apart. The same counting functions are also exposed for checking a
 * text's size without reading it.
 */
#include "tal/engine/coerce.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tal/num.hpp"
#include "tal/py/repr.hpp"
#include "tal/pyfmt.hpp"
#include "tal/pyre.hpp"
#include "tal/lines.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view unknown_type = "{}: unknown input type {}";
constexpr std::string_view expected_text = "{}: expected text, got {}";
constexpr std::string_view too_few = "{}: needs at least {} entries, got {}";
constexpr std::string_view too_many = "{}: allows at most {} entries, got {}";
constexpr std::string_view expected_bool = "{}: expected true or false, got {}";
constexpr std::string_view expected_whole = "{}: expected a whole number, got {}";
constexpr std::string_view whole_exactly = "{}: expected a whole number written exactly, got {}";
constexpr std::string_view at_least = "{}: must be at least {}, got {}";
constexpr std::string_view at_most = "{}: must be at most {}, got {}";
constexpr std::string_view rectangular = "{}: expected a rectangular matrix (rows of equal length)";
constexpr std::string_view one_of = "one of {}; got {}";
constexpr std::string_view edge_text = "{}: cannot read the edge {}; write 'A-B 4' or 'A B 4'";
constexpr std::string_view edge_parts = "{}: each edge is (u, v) or (u, v, weight); got {}";
constexpr std::string_view edge_names = "{}: an edge needs two node names; got {}";
constexpr std::string_view edge_weights = "{}: give a weight for every edge or for none";
constexpr std::string_view edge_arrow = "{}: cannot read the pair {}: a pair is parent, hyphen, child; write {}";
constexpr std::string_view expected_number = "{}: expected a number, got {}";
constexpr std::string_view not_a_number = "{}: {} is not a number";
constexpr std::string_view not_finite = "{}: {} is not a finite number";
constexpr std::string_view unreadable_quantity = "cannot read {}={}: give a number and a unit of {} (e.g. '3 {}').";
// Puts the input's symbol in front of a reason that was built without one, such as the results of
// list_text_past_limit or unpaired_bracket_text.
constexpr std::string_view named = "{}: {}";
constexpr std::string_view list_not_object = "{}: a list, got an object";
constexpr std::string_view too_many_rows = "{}: allows at most {} rows, got {}";
constexpr std::string_view too_many_columns = "{}: allows at most {} columns, got {}";
// This message and the three after it carry no symbol, because the functions that return them
// leave the naming to their caller. Adding one here would show it twice once the named format is
// applied.
constexpr std::string_view text_too_long = "its text is at most {} characters, got {}";
constexpr std::string_view past_entries = "allows at most {} entries, got {}";
constexpr std::string_view past_rows = "allows at most {} rows, got {}";
constexpr std::string_view past_columns = "allows at most {} columns, got {}";
}  // namespace msg

constexpr std::string_view minus_sign = "\u2212";
// Beyond this size neighbouring whole numbers share one double, so read_integer refuses a larger
// value that reached it as a double. The bound itself is still accepted.
constexpr double largest_exact_integer = 9007199254740992.0;  // 2^53

// The edge forms: "A-B 4" (also with an en dash) is tried before "A B 4". Pairs are parted by
// ";", "," or a line break: "P-S" and "Q-S" on two lines are two pairs, never the names of one.
// Pairs are parted by ";", "," and every line break (written as the characters themselves).
constexpr std::string_view edge_separator = "[;,\r\n\v\f\u0085\u2028\u2029]\\s*";
// Neither name may hold a blank, a hyphen or an en dash, so "A-B-C" does not fit. Group 3 is the
// optional weight and needs a blank before it: "A-B 4" has weight 4, while "A-B4" names a node
// "B4".
constexpr std::string_view edge_hyphen_form =
    "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
// Names here may hold hyphens, since blanks part them: "A-1 B-2 4" fails the hyphen form and is
// read here as the nodes "A-1" and "B-2" with weight 4.
constexpr std::string_view edge_blank_form = R"(\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

CoerceFailure failure(std::string message) { return CoerceFailure{std::move(message)}; }

// The text trimmed, less one pair of brackets around the whole of it: a list is written "[1, 2, 3]"
// or "1 2 3", and parent-child pairs "[P-S, Q-S]" or "P-S, Q-S", as the input's description shows.
// The "[" must pair with the last "]": "[1], [2]" has no bracket around the whole.
std::string_view without_outer_brackets(std::string_view text) {
    text = text::trim(text);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return text;
    // Brackets are ASCII, so the bytes of other characters never pair with one.
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    if (text::bracketed_end(text, 0, text.size(), byte) == text.size()) text = text.substr(1, text.size() - 2);
    return text;
}
// Stops a temporary string at compile time, since the result is a view into the argument and would
// dangle. Being a template, this overload yields to the string_view one for a string literal, a
// call that would otherwise be ambiguous.
template <class = void>
std::string_view without_outer_brackets(std::string&&) = delete;

// A list, matrix or edge list written with a bracket that does not pair, or with commas of two
// kinds, is refused before it is cut: cutting it would read names such as "[P" or numbers the
// user did not write.
std::optional<CoerceFailure> refused_list_text(const ProcedureInput& input, std::string_view text) {
    if (auto unpaired = unpaired_bracket_text(text))
        return failure(fmt::format(msg::named, input.symbol, *unpaired));
    if (auto commas = list_comma_text(text, LineBreaks::Blanks))
        return failure(fmt::format(msg::named, input.symbol, *commas));
    return std::nullopt;
}

// A minus written as U+2212, or as the en dash that typeset text puts for one, is "-".
std::string replace_minus_signs(std::string_view text) {
    return replace_all(replace_all(text, minus_sign, "-"), "\u2013", "-");
}

std::string without_char(std::string_view text, char drop) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != drop) out += c;
    return out;
}

std::string kind_words(std::string_view kind) { return replace_all(kind, "_", " "); }

bool is_json(const InputValue& value, json::Type type) {
    // The kind is tested before std::get, which throws when the variant holds another alternative.
    return value.kind() == InputValue::Kind::Json && std::get<json::Value>(value.value).type() == type;
}

// Precondition: the kind is Json, otherwise std::get throws. Callers establish this with is_json
// or a switch on the kind.
const json::Value& json_of(const InputValue& value) { return std::get<json::Value>(value.value); }

// min_length, then max_length, on a count of entries or characters.
std::optional<CoerceFailure> check_length(const ProcedureInput& input, uint64_t count) {
    // Both limits are inclusive and an unset one is skipped. With min_length 2 and max_length 4,
    // counts 2 to 4 pass, and a count of 0 is refused as too few.
    if (input.min_length && count < *input.min_length)
        return failure(fmt::format(msg::too_few, input.symbol, *input.min_length, count));
    if (input.max_length && count > *input.max_length)
        return failure(fmt::format(msg::too_many, input.symbol, *input.max_length, count));
    return std::nullopt;
}

// A JSON object where a list is asked is refused, never read as its keys. A JSON list longer than
// `most` (the input's item limit, or a matrix's) is refused by its count before any item is read, and
// so is one its reader kept only part of (request_read_limits): nothing is read from part of a list.
std::optional<CoerceFailure> refused_listed(const ProcedureInput& input, const InputValue& value,
                                            std::optional<uint64_t> most, std::string_view too_many = msg::too_many) {
    if (is_json(value, json::Type::Object)) return failure(fmt::format(msg::list_not_object, input.symbol));
    // Anything that is neither an object nor an array passes through without a verdict, so the
    // caller decides what a text or a lone number means in this place.
    if (!is_json(value, json::Type::Array)) return std::nullopt;
    const json::Value& list = json_of(value);
    const uint64_t count = list.item_count();
    // item_count can exceed the number of items held. The limit then drops to what is held, which
    // forces a refusal even when the input sets none: 5000 counted and 1000 held gives "allows at
    // most 1000 entries, got 5000".
    if (count > list.items().size()) most = std::min<uint64_t>(most.value_or(UINT64_MAX), list.items().size());
    if (!most || count <= *most) return std::nullopt;
    // The format arrives as a parameter, so it cannot be checked at compile time and needs
    // fmt::runtime. Whatever is passed must take the symbol, the limit and the count in that
    // order.
    return failure(fmt::format(fmt::runtime(too_many), input.symbol, *most, count));
}

Coerced read_text(const ProcedureInput& input, const InputValue& value) {
    if (value.kind() == InputValue::Kind::Text) {
        const std::string& text = std::get<std::string>(value.value);
        if (auto refused = check_length(input, text::char_count(text))) return *refused;
        return TypedInput::text(text);
    }
    if (is_json(value, json::Type::String)) return TypedInput::text(json_of(value).text());
    return failure(fmt::format(msg::expected_text, input.symbol, input_value_repr(value)));
}

Coerced read_boolean(const ProcedureInput& input, const InputValue& value) {
    if (is_json(value, json::Type::Bool)) return TypedInput::boolean(json_of(value).as_bool());
    // A value that is not Text is compared by its written form, so the integer 1 becomes "1" and
    // reads as true, while 2 matches no word and is refused. Trimming and lowering make " Yes "
    // true as well.
    const std::string plain = input_value_plain(value);
    std::string word = text::to_lower(text::trim(plain));
    if (word == "0" || word == "no" || word == "false") return TypedInput::boolean(false);
    if (word == "1" || word == "yes" || word == "true") return TypedInput::boolean(true);
    return failure(fmt::format(msg::expected_bool, input.symbol, input_value_repr(value)));
}

// The decimal literal a value was written as, when it was written as one: a text ("3.0", "1e-400",
// with a minus sign U+2212 read as "-") or a JSON number.
std::optional<std::string> decimal_text_of(const InputValue& value) {
    std::string written;
    if (value.kind() == InputValue::Kind::Text) written = replace_minus_signs(text::trim(std::get<std::string>(value.value)));
    else if (is_json(value, json::Type::Number) || is_json(value, json::Type::String))
        written = replace_minus_signs(text::trim(json_of(value).text()));
    else return std::nullopt;
    // The parse serves as a test and its number is thrown away. The caller needs the text, because
    // the double may already have lost the digits that decide whether the number is whole. Int and
    // Float values have no written form and gave nothing above.
    if (!parse_decimal_literal(written)) return std::nullopt;
    return written;
}

// An optional "+" or "-" and digits, within 64 bits; nothing on overflow.
std::optional<int64_t> signed_integer(std::string_view text) {
    // JSON numbers have no leading plus, so it is removed before json_integer sees the text. The
    // next line refuses a second one, as in "++5".
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return std::nullopt;
    return json_integer(text);
}

// Tries the routes that keep every digit first: a native integer, a JSON integer, then a text of
// digits. What is left goes through a double and must prove that it is whole. The order matters
// for large values: the text "9007199254740993" keeps its last digit on the digit route, while the
// nearest double is 9007199254740992.
Coerced read_integer(const ProcedureInput& input, const InputValue& value) {
    std::optional<int64_t> whole;
    // read_finite_number would refuse a boolean too, but its message asks for a number; refusing
    // here asks for a whole number.
    if (is_json(value, json::Type::Bool))
        return failure(fmt::format(msg::expected_whole, input.symbol, json_literal_text(json_of(value))));
    if (value.kind() == InputValue::Kind::Int) {
        whole = std::get<int64_t>(value.value);
    } else if (is_json(value, json::Type::Number) && json_integer(json_of(value).text())) {
        whole = json_integer(json_of(value).text());
    } else if (value.kind() == InputValue::Kind::Text && is_whole_number_text(std::get<std::string>(value.value))) {
        std::string digits = replace_minus_signs(text::trim(std::get<std::string>(value.value)));
        // Underscores are digit grouping and are dropped, so "1_000" gives 1000. When the digits
        // overflow 64 bits the reader refuses at once and does not fall back to a double, which
        // would round them.
        whole = signed_integer(without_char(digits, '_'));
        if (!whole) return failure(fmt::format(msg::whole_exactly, input.symbol, input_value_repr(value)));
    } else {
        auto x = read_finite_number(input.symbol, value);
        if (!x) return failure(std::move(x).error().message);
        // The double nearest to "3.00000000000000001" or "1e-400" is whole, but the number written
        // is not: the text decides.
        const std::optional<std::string> written = decimal_text_of(value);
        // Without a decimal literal to judge, as for a native Float, the double alone decides in
        // the tests that follow.
        const bool exact = !written || writes_whole_number(*written);
        if (!exact || std::trunc(*x) != *x || std::fabs(*x) > largest_exact_integer)
            return failure(fmt::format(msg::whole_exactly, input.symbol, input_value_repr(value)));
        // The cast is defined for whatever gets here: the tests above leave a whole number of at
        // most 2^53 in size, well inside 64 bits.
        whole = static_cast<int64_t>(*x);
    }
    // The limits are held as doubles, so the comparison is made in doubles. Both are inclusive,
    // and a refusal quotes the limit by its own stored text instead of reformatting it.
    double as_double = static_cast<double>(*whole);
    if (input.min && input.min->value > as_double)
        return failure(fmt::format(msg::at_least, input.symbol, input.min->text, format_significant(6, as_double)));
    if (input.max && as_double > input.max->value)
        return failure(fmt::format(msg::at_most, input.symbol, input.max->text, format_significant(6, as_double)));
    return TypedInput::integer(*whole);
}

Coerced read_vector(const ProcedureInput& input, const InputValue& value) {
    std::vector<InputValue> items;
    if (value.kind() == InputValue::Kind::Text) {
        // The count is taken on the raw text, before the bracket and comma checks and before any
        // piece is copied, so an overlong list is refused without building its items.
        if (auto past = list_text_past_limit(input, std::get<std::string>(value.value)))
            return failure(fmt::format(msg::named, input.symbol, *past));
        if (auto refused = refused_list_text(input, std::get<std::string>(value.value))) return *refused;
        for (std::string& piece : split_list_text(std::get<std::string>(value.value)))
            items.push_back(InputValue::text(std::move(piece)));
    } else {
        if (auto refused = refused_listed(input, value, input.max_length)) return *refused;
        auto listed = input_list_items(value);
        // refused_listed let this value through because it is no JSON container, for instance a
        // lone number. It is not read as a list of one.
        if (!listed) return CoerceMismatch{};
        items = std::move(*listed);
    }
    std::vector<double> numbers;
    numbers.reserve(items.size());
    for (const InputValue& item : items) {
        auto x = read_finite_number(input.symbol, item);
        if (!x) return failure(std::move(x).error().message);
        numbers.push_back(*x);
    }
    // The upper limit was already applied above, on the text or on the JSON count, so this is
    // where a list that is too short is caught. With no min_length, an empty list gives an empty
    // vector.
    if (auto refused = check_length(input, numbers.size())) return *refused;
    return TypedInput::vector(std::move(numbers));
}

// White space between rows; only ASCII, since the text is looked at byte by byte here.
bool is_blank(char c) { return static_cast<unsigned char>(c) < 0x80 && text::is_white_space(static_cast<char32_t>(c)); }

// Rows of a written matrix; empty ones (a blank line, "1 2;;3 4", "[[1], [], [2]]") are left out.
// Past `most` rows only the count goes on, so a huge text is refused without holding its rows.
struct WrittenRows {
    // Views into the text that was cut, which must outlive this struct.
    std::vector<std::string_view> rows;
    // Counts rows past the limit too, so it can exceed rows.size(); a caller compares it with the
    // limit to learn whether rows is complete.
    size_t count = 0;

    void add(std::string_view row, size_t most) {
        // The order of the tests matters: a blank row stops at the first and is not counted. With
        // a limit of 2, the rows "1", "", "2", "3" give a count of 3 and keep "1" and "2".
        if (!text::trim(row).empty() && ++count <= most) rows.push_back(row);
    }
};

// "[[1, 2], [3, 4]]" without its outer brackets, cut at each "]", optional blanks and comma, "[".
WrittenRows bracketed_rows(std::string_view text, size_t most) {
    while (!text.empty() && (text.front() == '[' || text.front() == ']')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '[' || text.back() == ']')) text.remove_suffix(1);
    // For "[[1, 2], [3, 4]]" the text is now "1, 2], [3, 4". The "]" at index 4 is followed by a
    // comma, a blank and the "[" at index 7, so "1, 2" is added and the next row starts at index
    // 8. The last row has lost its closing bracket and is added after the loop.
    WrittenRows cut;
    size_t row_start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ']') continue;
        size_t k = i + 1;
        while (k < text.size() && is_blank(text[k])) ++k;
        if (k < text.size() && text[k] == ',') ++k;
        while (k < text.size() && is_blank(text[k])) ++k;
        // A "]" with no "[" after it cuts nothing and stays part of the row.
        if (k < text.size() && text[k] == '[') {
            cut.add(text.substr(row_start, i - row_start), most);
            row_start = k + 1;
            i = k;
        }
    }
    cut.add(text.substr(row_start), most);
    return cut;
}
// Rejects a temporary string, since the rows returned are views into the argument.
template <class = void>
WrittenRows bracketed_rows(std::string&&, size_t) = delete;

// The rows of a matrix written without brackets around the whole: cut at ";" and at line breaks.
WrittenRows cut_at_rows(std::string_view text, size_t most) {
    WrittenRows cut;
    size_t start = 0;
    // The loop runs one step past the last byte so that the end of the text closes the final row.
    // There the size test comes first and keeps text[i] from being read out of range.
    for (size_t i = 0; i <= text.size(); ++i) {
        const size_t line_break = text::line_break_length(text, i);
        if (i == text.size() || text[i] == ';' || line_break > 0) {
            cut.add(text.substr(start, i - start), most);
            // A line break can take more than one byte and is skipped whole, while ";" has break
            // length 0 and counts as 1. Stepping i to start - 1 lets the loop's increment land on
            // the first byte of the next row: in "1 2;3 4" the cut at index 3 gives "1 2" and
            // resumes at index 4.
            start = i + std::max<size_t>(line_break, 1);
            i = start - 1;
        }
    }
    return cut;
}
template <class = void>
WrittenRows cut_at_rows(std::string&&, size_t) = delete;

// The rows of a matrix text (trimmed): in brackets of their own inside brackets around the whole,
// or standing apart at ";" or on lines of their own.
WrittenRows matrix_rows(std::string_view text, size_t most) {
    // Both the limit check and read_matrix cut through here, so they agree on what a row is. The
    // text must be trimmed already, or a leading blank would hide the "[[".
    return text.starts_with("[[") ? bracketed_rows(text, most) : cut_at_rows(text, most);
}
template <class = void>
WrittenRows matrix_rows(std::string&&, size_t) = delete;

// The rows, then the columns of each row kept, against their limits.
std::optional<std::string> matrix_text_past_limit(std::string_view text) {
    const WrittenRows cut = matrix_rows(text, max_matrix_rows);
    // Past this test cut.rows holds each counted row, so the column loop below misses none.
    if (cut.count > max_matrix_rows) return fmt::format(msg::past_rows, max_matrix_rows, cut.count);
    for (std::string_view row : cut.rows)
        if (const size_t columns = count_list_items(row); columns > max_matrix_columns)
            return fmt::format(msg::past_columns, max_matrix_columns, columns);
    return std::nullopt;
}

// The pairs of a pedigree text, as edge_parts_of_text cuts them: pieces between ";", ",", and line
// breaks that hold more than blanks.
size_t count_pairs(std::string_view text) {
    size_t count = 0;
    bool in_pair = false;
    for (char32_t c : text::code_points(without_outer_brackets(text))) {
        // A separator closes the current pair, and the next character that is not blank opens and
        // counts a new one. Blanks do neither, so "A B 4" is one pair, and "P-S, , Q-S" is two
        // because nothing stands between its commas.
        if (c == U';' || c == U',' || text::is_line_break(c)) in_pair = false;
        else if (!in_pair && !text::is_white_space(c)) in_pair = true, ++count;
    }
    return count;
}

// Items or pairs at most `most` characters each, saturating.
uint64_t times_item(std::optional<uint64_t> count, uint64_t item) {
    if (!count) return unlimited_input_text;
    // Dividing first detects an overflow before the product could wrap round to a small limit. The
    // item size must not be zero.
    return *count > UINT64_MAX / item ? UINT64_MAX : *count * item;
}

std::optional<std::string> text_past(uint64_t most, std::string_view text, const ProcedureInput& input) {
    // A text of no more bytes than the limit holds no more characters either.
    if (text.size() <= most) return std::nullopt;
    // More bytes than the limit does not mean more characters: 60 two-byte letters take 120 bytes
    // yet fit a limit of 100, so the characters are counted before refusing.
    return characters_past(most, text::char_count(text), &input);
}

// One Text per character.
std::vector<InputValue> characters_of(std::string_view text) {
    std::vector<InputValue> parts;
    for (char32_t c : text::code_points(text)) parts.push_back(InputValue::text(text::encode_utf8(c)));
    return parts;
}

// Works in two passes: text or JSON is first brought to rows of unread cells, then the cells
// become numbers and the shape is checked. An unreadable cell is therefore reported before unequal
// row lengths.
Coerced read_matrix(const ProcedureInput& input, const InputValue& value) {
    std::vector<std::vector<InputValue>> rows;
    if (value.kind() == InputValue::Kind::Text) {
        std::string_view text = text::trim(std::get<std::string>(value.value));
        // Rows and columns are counted before anything else looks at the text.
        if (auto past = matrix_text_past_limit(text)) return failure(fmt::format(msg::named, input.symbol, *past));
        if (auto unpaired = unpaired_bracket_text(text))
            return failure(fmt::format(msg::named, input.symbol, *unpaired));
        // The bracketed form has its commas judged over the whole text, the other form row by row,
        // so exactly one of the two comma checks below applies.
        const bool bracketed = text.starts_with("[[");
        if (auto commas = bracketed ? list_comma_text(text) : std::nullopt)
            return failure(fmt::format(msg::named, input.symbol, *commas));
        // The limits have passed, so this second cut keeps all the rows. The loop binds to a
        // member of the temporary result, which keeps that result alive until the loop ends; the
        // rows themselves point into the input value's text.
        for (std::string_view row_text : matrix_rows(text, max_matrix_rows).rows) {
            // Rows cut at ";": only the separators within a row make its commas ambiguous.
            if (auto commas = bracketed ? std::nullopt : list_comma_text(row_text))
                return failure(fmt::format(msg::named, input.symbol, *commas));
            std::vector<InputValue> row;
            for (std::string& piece : split_list_text(row_text)) row.push_back(InputValue::text(std::move(piece)));
            rows.push_back(std::move(row));
        }
    } else {
        if (auto refused = refused_listed(input, value, max_matrix_rows, msg::too_many_rows)) return *refused;
        auto listed = input_list_items(value);
        if (!listed) return CoerceMismatch{};
        for (const InputValue& row : *listed) {
            if (row.kind() == InputValue::Kind::Text) {
                // A row given as one text has a column per character: "0110" becomes 0, 1, 1, 0.
                // Its character count is thus its column count, and a blank inside it would be a
                // cell of its own.
                const std::string& digits = std::get<std::string>(row.value);
                if (const size_t columns = text::char_count(digits); columns > max_matrix_columns)
                    return failure(fmt::format(msg::too_many_columns, input.symbol, max_matrix_columns, columns));
                rows.push_back(characters_of(digits));
                continue;
            }
            if (auto refused = refused_listed(input, row, max_matrix_columns, msg::too_many_columns)) return *refused;
            auto items = input_list_items(row);
            // A flat list such as [1, 2, 3] ends here, because its elements are not lists. It is
            // not taken as a matrix of one row.
            if (!items) return CoerceMismatch{};
            rows.push_back(std::move(*items));
        }
    }
    Matrix matrix;
    matrix.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<double> numbers;
        numbers.reserve(row.size());
        for (const InputValue& item : row) {
            auto x = read_finite_number(input.symbol, item);
            if (!x) return failure(std::move(x).error().message);
            numbers.push_back(*x);
        }
        matrix.push_back(std::move(numbers));
    }
    // An empty matrix or an empty first row is refused with the same message as rows of unequal
    // length. front() is read only once the matrix is known to hold a row, and the loop below does
    // not run for an empty one.
    bool rectangular = !matrix.empty() && !matrix.front().empty();
    for (const auto& row : matrix) rectangular = rectangular && row.size() == matrix.front().size();
    if (!rectangular) return failure(fmt::format(msg::rectangular, input.symbol));
    return TypedInput::matrix(std::move(matrix));
}

Coerced read_choice(const ProcedureInput& input, const InputValue& value) {
    // The typed value is the choice as declared, not as the user wrote it, so later code can
    // compare it with the declared list.
    if (std::optional<std::string> choice = named_choice(input, input_value_plain(value)))
        return TypedInput::text(std::move(*choice));
    return failure(fmt::format("{}: {}", input.symbol, no_choice_reason(input, value)));
}

bool has_bracket(std::string_view text) {
    for (char c : text)
        if (text::is_opening_bracket(static_cast<unsigned char>(c)) ||
            text::is_closing_bracket(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// The parts of each edge written in a text; a piece that fits neither form is refused. Nothing
// when the pattern machinery fails.
std::optional<std::variant<std::vector<std::vector<InputValue>>, CoerceFailure>> edge_parts_of_text(
    const ProcedureInput& input, std::string_view text) {
    auto separator = pyre::compile_pattern(edge_separator);
    auto hyphen = pyre::compile_pattern(edge_hyphen_form);
    auto blank = pyre::compile_pattern(edge_blank_form);
    // An empty result means the pattern machinery failed, and read_edges turns it into a
    // CoerceMismatch. A piece that cannot be read as an edge is a CoerceFailure with a message
    // instead; the two must stay apart.
    if (!separator || !hyphen || !blank) return std::nullopt;
    auto pieces = pyre::re_split(*separator, without_outer_brackets(text), 0);
    if (!pieces) return std::nullopt;
    std::vector<std::vector<InputValue>> edges;
    for (const auto& piece : *pieces) {
        if (!piece) continue;
        std::string_view trimmed = text::trim(*piece);
        // Doubled or trailing separators leave empty pieces, which are dropped: "A-B;;C-D;" gives
        // two edges.
        if (trimmed.empty()) continue;
        std::optional<pyre::MatchData> match;
        // The hyphen form must be tried first. The blank form also fits "A-B 4", but would read it
        // as an edge from "A-B" to "4" without a weight.
        for (const pyre::PatternRef* form : {&*hyphen, &*blank}) {
            auto m = pyre::regex_match(*form, pyre::MatchMode::Fullmatch, *piece, 0, std::nullopt);
            if (!m) return std::nullopt;
            if (*m) {
                match = std::move(**m);
                break;
            }
        }
        std::vector<InputValue> parts;
        bool bracket_in_name = false;
        for (int64_t group = 1; match && group <= 3; ++group) {
            auto part = pyre::match_group_value(*match, *piece, pyre::GroupKey(group));
            if (!part) return std::nullopt;
            // The weight group is absent when no weight was written, which leaves two parts
            // instead of three.
            if (!*part) continue;
            // "[P-S], [Q-S]" has no bracket around the whole: a bracket is never part of a name.
            bracket_in_name = bracket_in_name || has_bracket(**part);
            parts.push_back(InputValue::text(std::move(**part)));
        }
        // Beyond this test parts holds at least two entries, because groups 1 and 2 are mandatory
        // in both forms. The reads of parts[0] and parts[1] below rely on that.
        if (!match || bracket_in_name)
            return CoerceFailure{fmt::format(msg::edge_text, input.symbol, quote_for_message(trimmed))};
        // "P->S" is no pair of names "P" and ">S": an arrow is not the hyphen between parent and child.
        const std::string& from = std::get<std::string>(parts[0].value);
        const std::string& to = std::get<std::string>(parts[1].value);
        // The hyphen form splits "P->S" into "P" and ">S", and "S<-P" into "S<" and "P". Once the
        // arrowhead is stripped from the child, both lead to the suggestion "P-S".
        if (to.starts_with('>') || from.ends_with('<')) {
            // "S<-P" points from the parent P to its child S.
            const bool back = from.ends_with('<');
            std::string_view parent = back ? std::string_view(to) : std::string_view(from);
            std::string_view child = back ? std::string_view(from) : std::string_view(to);
            if (child.ends_with('<')) child.remove_suffix(1);
            if (child.starts_with('>')) child.remove_prefix(1);
            return CoerceFailure{fmt::format(msg::edge_arrow, input.symbol, quote_for_message(trimmed),
                                             fmt::format("{}-{}", parent, child))};
        }
        edges.push_back(std::move(parts));
    }
    return edges;
}

// Text and JSON are both brought to a list of parts per edge, and the loop after that applies the
// same rules to either. A CoerceFailure from the text route is handed on unchanged, with its
// symbol already in it.
Coerced read_edges(const ProcedureInput& input, const InputValue& value) {
    std::vector<std::vector<InputValue>> edge_parts;
    if (value.kind() == InputValue::Kind::Text) {
        if (auto past = list_text_past_limit(input, std::get<std::string>(value.value)))
            return failure(fmt::format(msg::named, input.symbol, *past));
        if (auto unpaired = unpaired_bracket_text(std::get<std::string>(value.value)))
            return failure(fmt::format(msg::named, input.symbol, *unpaired));
        auto read = edge_parts_of_text(input, std::get<std::string>(value.value));
        if (!read) return CoerceMismatch{};
        if (auto* refused = std::get_if<CoerceFailure>(&*read)) return std::move(*refused);
        edge_parts = std::move(std::get<0>(*read));
    } else {
        if (auto refused = refused_listed(input, value, input.max_length)) return *refused;
        auto listed = input_list_items(value);
        if (!listed) return CoerceMismatch{};
        for (const InputValue& item : *listed) {
            // There is no limit of its own for one edge, so this refuses an object, or a list of
            // which only a part is held. The number of parts is checked later.
            if (auto refused = refused_listed(input, item, std::nullopt)) return *refused;
            if (item.kind() == InputValue::Kind::Text) {
                // A text inside the list is read one character per part: "AB" is an edge from A to
                // B, and "AB4" gives it weight 4. In "ABC" the third part would have to be a
                // weight, and "C" is refused as not a number.
                edge_parts.push_back(characters_of(std::get<std::string>(item.value)));
            } else if (is_json(item, json::Type::String)) {
                edge_parts.push_back(characters_of(json_of(item).text()));
            } else {
                auto parts = input_list_items(item);
                if (!parts) return CoerceMismatch{};
                edge_parts.push_back(std::move(*parts));
            }
        }
    }
    std::vector<Edge> edges;
    edges.reserve(edge_parts.size());
    size_t weighted = 0;
    for (const auto& parts : edge_parts) {
        if (parts.size() != 2 && parts.size() != 3)
            return failure(fmt::format(msg::edge_parts, input.symbol, input_list_repr(parts)));
        Edge edge;
        // Names need not be texts: the pair [1, 2] joins the nodes "1" and "2". Trimming below
        // makes " A" and "A" the same node, and a name of nothing but blanks is refused.
        const std::string from = input_value_plain(parts[0]), to = input_value_plain(parts[1]);
        edge.from = std::string(text::trim(from));
        edge.to = std::string(text::trim(to));
        if (edge.from.empty() || edge.to.empty())
            return failure(fmt::format(msg::edge_names, input.symbol, input_list_repr(parts)));
        if (parts.size() == 3) {
            auto weight = read_finite_number(input.symbol, parts[2]);
            if (!weight) return failure(std::move(weight).error().message);
            edge.weight = *weight;
            ++weighted;
        }
        edges.push_back(std::move(edge));
    }
    // Weights are all or none: three edges with two weights are refused. A count of zero passes,
    // which covers unweighted edges as well as an empty list.
    if (weighted != 0 && weighted != edges.size()) return failure(fmt::format(msg::edge_weights, input.symbol));
    if (auto refused = check_length(input, edges.size())) return *refused;
    return TypedInput::edges(std::move(edges));
}

PyError number_error(std::string message) { return PyError{ErrorKind::Value, std::move(message)}; }

}  // namespace

// Gives a ceiling in characters, derived from the limit on entries: a vector of at most 10 entries
// may take 10 times longest_item_text. A vector, edge list or text without a max_length is
// unlimited, a matrix uses the fixed row and column limits, and the remaining types get the length
// of a word.
uint64_t longest_text_taken(const ProcedureInput& input) {
    const std::string& type = input.type;
    if (type == "text") return input.max_length.value_or(unlimited_input_text);
    if (type == "vector") return times_item(input.max_length, longest_item_text);
    if (type == "edges") return times_item(input.max_length, longest_pair_text);
    if (type == "matrix") return max_matrix_rows * max_matrix_columns * longest_item_text;
    return longest_word_text;
}

uint64_t longest_capability_text(const Procedure& procedure) {
    // Starting from the word length gives a procedure without inputs a limit too, and keeps a
    // short text input from pushing the result below it.
    uint64_t most = longest_word_text;
    for (const ProcedureInput& input : procedure.inputs) most = std::max(most, longest_text_taken(input));
    return most;
}

// The limit is inclusive, and nothing is returned while it holds. The input may be null, in which
// case the general message with the limit in grouped digits is used.
std::optional<std::string> characters_past(uint64_t most, uint64_t characters, const ProcedureInput* input) {
    if (characters <= most) return std::nullopt;
    // No capability takes a longer text than its longest text input, so such an input is past its own
    // limit too, and says so in its own words.
    if (input && input->type == "text" && input->max_length)
        return fmt::format(msg::past_entries, *input->max_length, characters);
    return fmt::format(msg::text_too_long, pyfmt::group_thousands(std::to_string(most)),
                       pyfmt::group_thousands(std::to_string(characters)));
}

// The input is matched by address, not by name. It must be a reference to the element inside the
// model; a copy is found in no procedure and is judged by its own limit in the last line.
std::optional<std::string> text_past_capability_limit(const Model& model, const ProcedureInput& input,
                                                      std::string_view text) {
    // Inputs are read in the model's own procedures; one made up for a single reading stands alone.
    const std::less<const ProcedureInput*> before;
    for (const Procedure& procedure : model.procedures) {
        const ProcedureInput* first = procedure.inputs.data();
        // Tests whether the address lies in the half-open range of this procedure's inputs.
        // std::less gives pointers into different arrays a consistent order, which the built-in
        // comparison does not promise. An empty list of inputs makes an empty range and matches
        // nothing.
        if (!before(&input, first) && before(&input, first + procedure.inputs.size()))
            return text_past(longest_capability_text(procedure), text, input);
    }
    return text_past(std::max(longest_word_text, longest_text_taken(input)), text, input);
}

std::optional<std::string> list_text_past_limit(const ProcedureInput& input, std::string_view text) {
    const std::string_view t = text::trim(text);
    // A matrix has fixed row and column limits, so this must come before the max_length test,
    // which would let a matrix without one through uncounted.
    if (input.type == "matrix") return matrix_text_past_limit(t);
    if (!input.max_length || (input.type != "vector" && input.type != "edges")) return std::nullopt;
    // Each count must follow the cut its reader makes later, count_list_items that of
    // split_list_text and count_pairs that of edge_parts_of_text. Otherwise a list could be
    // refused for entries it does not have.
    const size_t count = input.type == "vector" ? count_list_items(t) : count_pairs(t);
    if (count > *input.max_length) return fmt::format(msg::past_entries, *input.max_length, count);
    return std::nullopt;
}

Coerced coerce_input(const ProcedureInput& input, const InputValue& value) {
    const std::string& type = input.type;
    if (type == "text") return read_text(input, value);
    if (type == "boolean") return read_boolean(input, value);
    if (type == "integer") return read_integer(input, value);
    if (type == "vector") return read_vector(input, value);
    if (type == "matrix") return read_matrix(input, value);
    if (type == "choice") return read_choice(input, value);
    if (type == "edges") return read_edges(input, value);
    // Type names are compared exactly, so "Text" ends here as well.
    return failure(fmt::format(msg::unknown_type, input.symbol, quote_for_message(type)));
}

// Each kind of value is first brought to a double by its own rules, and one test at the end then
// refuses infinities and NaN. A caller that gets a number can therefore rely on its being finite.
Result<double> read_finite_number(std::string_view name, const InputValue& value) {
    double x = 0.0;
    switch (value.kind()) {
    // An integer beyond 2^53 may be rounded here, which is why read_integer takes native integers
    // itself and does not send them through this function.
    case InputValue::Kind::Int: x = static_cast<double>(std::get<int64_t>(value.value)); break;
    case InputValue::Kind::Float: x = std::get<double>(value.value); break;
    case InputValue::Kind::Text: {
        // This has to run before commas are removed. Once they are gone, a number the user wrote
        // with a comma could no longer be told from one without.
        if (auto number = number_with_comma(std::get<std::string>(value.value)))
            return number_error(fmt::format(msg::named, name, comma_in_number_text(*number)));
        std::string cleaned = without_char(replace_minus_signs(std::get<std::string>(value.value)), ',');
        auto read = parse_python_float(cleaned);
        if (!read) return number_error(fmt::format(msg::not_a_number, name, input_value_repr(value)));
        x = *read;
        break;
    }
    case InputValue::Kind::Json: {
        const json::Value& v = json_of(value);
        if (v.is_bool()) return number_error(fmt::format(msg::expected_number, name, json_literal_text(v)));
        if (v.is_number()) {
            auto read = parse_decimal_literal(v.text());
            // A literal too large for a double counts as not a number here, so it gets that
            // message and not the one for values that are not finite.
            if (!read || std::isinf(*read))
                return number_error(fmt::format(msg::not_a_number, name, input_value_repr(value)));
            x = *read;
        } else if (v.is_string()) {
            if (auto number = number_with_comma(v.text()))
                return number_error(fmt::format(msg::named, name, comma_in_number_text(*number)));
            auto read = parse_python_float(without_char(replace_minus_signs(v.text()), ','));
            if (!read) return number_error(fmt::format(msg::not_a_number, name, input_value_repr(value)));
            x = *read;
        } else {
            // What is left is null, an array or an object, none of which stands for a single
            // number.
            return number_error(fmt::format(msg::not_a_number, name, input_value_repr(value)));
        }
        break;
    }
    }
    if (!std::isfinite(x)) return number_error(fmt::format(msg::not_finite, name, input_value_repr(value)));
    return x;
}

std::optional<std::string> finite_number_refusal(std::string_view name, const InputValue& value) {
    Result<double> number = read_finite_number(name, value);
    if (!number) return number.error().message;
    return std::nullopt;
}

// Cuts at commas, semicolons and white space, and treats a run of them as one separator, so no
// item is empty: "[1, 2;;3]" gives "1", "2" and "3".
std::vector<std::string> split_list_text(std::string_view text) {
    text = without_outer_brackets(text);
    std::vector<std::string> items;
    std::string current;
    for (auto it = text::code_points(text).begin(); it != text::code_points(text).end(); ++it) {
        char32_t c = *it;
        if (c == U',' || c == U';' || text::is_white_space(c)) {
            if (!current.empty()) items.push_back(std::move(current));
            // A moved-from string holds unspecified contents, so it is cleared before the next
            // item is collected.
            current.clear();
        } else {
            text::append_utf8(current, c);
        }
    }
    if (!current.empty()) items.push_back(std::move(current));
    return items;
}

// Counts the items split_list_text would return, without building them, by counting each step from
// a separator into an item. The separators and the bracket stripping must stay the same in both
// functions.
size_t count_list_items(std::string_view text) {
    text = without_outer_brackets(text);
    size_t count = 0;
    bool in_item = false;
    for (char32_t c : text::code_points(text)) {
        const bool separates = c == U',' || c == U';' || text::is_white_space(c);
        if (!separates && !in_item) ++count;
        in_item = !separates;
    }
    return count;
}

bool is_whole_number_text(std::string_view text) {
    text = text::trim(text);
    if (text.starts_with(minus_sign)) text.remove_prefix(minus_sign.size());
    else if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    // A digit must follow the sign, so "_1" is refused, while "1_000" passes and read_integer
    // drops the underscore. An en dash is not taken as a sign here; such a text goes through the
    // double in read_integer, where the dash is replaced.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Only a JSON array has items. A text gives nothing, so readers that accept written lists must
// handle text before they call this.
std::optional<std::vector<InputValue>> input_list_items(const InputValue& value) {
    if (value.kind() != InputValue::Kind::Json) return std::nullopt;
    const json::Value& v = json_of(value);
    std::vector<InputValue> items;
    if (v.is_array()) {
        items.reserve(v.items().size());
        for (const json::Value& item : v.items()) items.push_back(json_to_input(item));
        return items;
    }
    return std::nullopt;
}

std::string input_value_repr(const InputValue& value) {
    switch (value.kind()) {
    case InputValue::Kind::Text: return quote_for_message(std::get<std::string>(value.value));
    case InputValue::Kind::Int: return std::to_string(std::get<int64_t>(value.value));
    case InputValue::Kind::Float: return format_float_repr(std::get<double>(value.value));
    case InputValue::Kind::Json: {
        const json::Value& v = json_of(value);
        // A string is quoted like a native text, so a message looks the same whichever way the
        // text arrived. Other JSON is shown as its literal and clipped, since an array or object
        // can be long.
        return v.is_string() ? quote_for_message(v.text()) : clip_for_message(json_literal_text(v));
    }
    }
    TAL_PANIC("unknown input kind");
}

std::optional<std::string> named_choice(const ProcedureInput& input, std::string_view text) {
    const std::vector<std::string_view> choices(input.choices.begin(), input.choices.end());
    // The search gives an index into choices, which was built in the order of input.choices, so
    // the same index picks the declared spelling.
    if (auto at = text::find_choice_in_words(choices, {text::trim(text)})) return input.choices[*at];
    return std::nullopt;
}

std::string no_choice_reason(const ProcedureInput& input, const InputValue& value) {
    return fmt::format(msg::one_of, fmt::join(input.choices, ", "), input_value_repr(value));
}

// Differs from input_value_repr for Text alone, which is returned without quotes so that it can be
// compared with words or used as a name.
std::string input_value_plain(const InputValue& value) {
    if (value.kind() == InputValue::Kind::Text) return std::get<std::string>(value.value);
    return input_value_repr(value);
}

std::string input_list_repr(const std::vector<InputValue>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out += ", ";
        out += input_value_repr(values[i]);
    }
    // The joined text is clipped as a whole, since many short items can still add up to a long
    // message.
    return clip_for_message(out + "]");
}

SolveOutcome unreadable_quantity_outcome(std::string_view name, const InputValue& value, const UnitKind& kind) {
    // The unit is used twice over, as kind and as example: a kind named "molar_mass" with unit
    // "g/mol" would ask for "a unit of molar mass (e.g. '3 g/mol')".
    return blank_outcome(OutcomeCode::InvalidInput, fmt::format(msg::unreadable_quantity, name, input_value_repr(value),
                                                                kind_words(kind.name), kind.unit));
}

}  // namespace tal
