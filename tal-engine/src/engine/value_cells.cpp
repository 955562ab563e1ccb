#include "engine/value_cells.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/value_reading.hpp"
#include "engine/value_units.hpp"
#include "tal/lines.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view empty_cell =
    "'{}' has an empty cell between two tabs: a missing value cannot be left out; write the value that stands "
    "there, or remove the extra tab";
constexpr std::string_view empty_line =
    "'{}' has an empty line inside its column: a missing value cannot be left out; write the value that stands "
    "there, or remove the empty line";
constexpr std::string_view numbered_lines =
    "'{}' numbers its lines ('{}'): write only the values, without their numbers";
constexpr std::string_view numbered_letters =
    "'{}' is written in numbered lines, each after its position ('{}'): write the letters alone, without the "
    "numbers";
constexpr std::string_view comment = "'{}' holds a comment in brackets ('{}'): write the tree without it";
constexpr std::string_view invisible = "'{}' has an invisible character ({}) inside it: write the value without it";
}  // namespace msg

// The text from `at` up to the next `separator`, or to the end.
std::string_view up_to(std::string_view text, size_t at, char separator) {
    return text.substr(at, std::min(text.find(separator, at), text.size()) - at);
}
template <class = void>
std::string_view up_to(std::string&&, size_t, char) = delete;

// "40\t\t35": two tabs of a pasted row hold an empty cell, a missing value; leaving it out would move
// every later value.
std::optional<ValueRefusal> empty_pasted_cell(std::string_view text) {
    for (size_t at = text.find('\t'); at != std::string_view::npos; at = text.find('\t', at + 1)) {
        const std::string_view cell = up_to(text, at + 1, '\t');
        const bool one_line = text::lines_of(cell).size() == 1;
        if (at + 1 + cell.size() < text.size() && one_line && text::is_blank_line(cell))
            return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_cell, clip_for_message(blanks_as_one(text))));
    }
    // "45⏎⏎30⏎25", with any line break (LF, CR LF, CR alone, VT, FF, NEL, U+2028, U+2029), and a line
    // of no-break spaces alike: an empty line of a pasted column is an empty cell as two tabs are, and
    // leaving it out would move every later value. The text is trimmed, so empty lines before or
    // after the column are none of its cells.
    const std::vector<text::Line> lines = text::lines_of(text);
    for (size_t k = 1; k + 1 < lines.size(); ++k)
        if (text::is_blank_line(lines[k].text))
            return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_line, clip_for_message(blanks_as_one(text))));
    return std::nullopt;
}

// How many ASCII digits the line begins with: a line's own number, where it has one.
size_t leading_digits(std::string_view line) {
    size_t digits = 0;
    while (digits < line.size() && text::is_digit(static_cast<unsigned char>(line[digits]))) ++digits;
    return digits;
}

// "1. 40⏎2. 35⏎3. 25": lines that begin with their own numbers ("1." or "1)") and a blank. Read as
// items, the numbering would be values.
std::optional<ValueRefusal> numbered_lines_of(std::string_view text) {
    size_t lines = 0;
    std::string_view first;
    for (const text::Line& written : text::lines_of(text)) {
        const std::string_view line = text::trim(written.text);
        if (line.empty()) continue;
        const size_t digits = leading_digits(line);
        const bool numbered = digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
                              text::is_white_space(text::decode_at(line, digits + 1).code_point);
        if (!numbered) return std::nullopt;
        if (lines++ == 0) first = line.substr(0, digits + 1);
    }
    if (lines < 2) return std::nullopt;
    return refusal(RefusalKind::NumberedLines,
                   fmt::format(msg::numbered_lines, clip_for_message(blanks_as_one(text)), first));
}

// "1 acgtacgtac gtacgt⏎17 ttagc": a sequence pasted as a database prints it, every line begun by the
// position of its first letter and its letters in blocks. Read as a text, the numbers would be letters
// of the sequence, or make it a mixture of no alphabet. A number that is a name written for another
// input (a leaf "1") is a name, not a position.
std::optional<ValueRefusal> numbered_letter_lines(std::string_view text, const std::vector<std::string_view>& names) {
    std::string_view first;
    for (const text::Line& written : text::lines_of(text)) {
        const std::string_view line = text::trim(written.text);
        if (line.empty()) continue;
        const size_t digits = leading_digits(line);
        if (digits == 0 || digits == line.size() || !text::is_white_space(text::decode_at(line, digits).code_point))
            return std::nullopt;
        const std::string_view number = line.substr(0, digits);
        if (std::find(names.begin(), names.end(), number) != names.end()) return std::nullopt;
        size_t letters = 0;
        for (char32_t c : text::code_points(line.substr(digits))) {
            if (text::is_white_space(c)) continue;
            if (!text::is_alphabetic(c)) return std::nullopt;
            ++letters;
        }
        if (letters == 0) return std::nullopt;
        if (first.empty()) first = number;
    }
    if (first.empty()) return std::nullopt;
    return refusal(RefusalKind::NumberedLines,
                   fmt::format(msg::numbered_letters, clip_for_message(blanks_as_one(text)), first));
}

// "((A,B)[&&NHX:S=human],C)": a tree's comment in square brackets, which the tree's reader does not
// read; it would take the brackets for a fault in the tree's own.
std::optional<ValueRefusal> comment_in_tree(std::string_view text) {
    if (text.empty() || text.front() != '(') return std::nullopt;
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) return std::nullopt;
    return refusal(RefusalKind::Comment, fmt::format(msg::comment, clip_for_message(text),
                                                     clip_for_message(text.substr(open, close + 1 - open))));
}

// A soft hyphen or a zero-width character inside a value: invisible where it was typed, it parts
// "1", "20" into two pieces, or joins them into 120, by the door that reads it. Refused here, the
// same at every door.
std::optional<ValueRefusal> invisible_character(std::string_view text) {
    struct Invisible {
        char32_t code_point;
        std::string_view name;
    };
    static constexpr Invisible invisibles[] = {{U'\u00ad', "a soft hyphen"},
                                               {U'\u200b', "a zero-width space"},
                                               {U'\u200c', "a zero-width non-joiner"},
                                               {U'\u200d', "a zero-width joiner"},
                                               {U'\u2060', "a word joiner"},
                                               {U'\ufeff', "a zero-width no-break space"},
                                               {U'\u180e', "a Mongolian vowel separator"}};
    // None of them is ASCII, so a text's ASCII run is passed over at once.
    const std::string_view rest = text.substr(text::ascii_prefix_length(text));
    for (char32_t c : text::code_points(rest))
        for (const Invisible& invisible : invisibles)
            if (c == invisible.code_point)
                return refusal(RefusalKind::InvisibleCharacter,
                               fmt::format(msg::invisible, clip_for_message(text), invisible.name));
    return std::nullopt;
}

// Whether the input's meaning names one of `nouns` as a word, in any case: what kind of text the
// input holds ("rooted tree in Newick format", "DNA or RNA sequence").
bool meaning_names(const ProcedureInput& input, std::initializer_list<std::string_view> nouns) {
    for (std::string_view word : words_of(input.meaning))
        if (std::find(nouns.begin(), nouns.end(), text::to_ascii_lower(word)) != nouns.end()) return true;
    return false;
}

// A tree's comment is a fault of a tree alone, and numbered lines of letters are how a sequence is
// printed: the text of any other kind ("(ATGC)[3]" for a sequence, "1 AaBb" for a genotype) is the
// capability's to judge, and its message says what that kind may hold.
bool holds_a_tree(const ProcedureInput& input) { return meaning_names(input, {"tree", "trees", "newick"}); }
bool holds_a_sequence(const ProcedureInput& input) { return meaning_names(input, {"sequence", "sequences", "strand"}); }

}  // namespace

std::optional<ValueRefusal> pasted_text_refusal(const ProcedureInput& input, std::string_view text,
                                                const std::vector<std::string_view>& names) {
    if (std::optional<ValueRefusal> invisible = invisible_character(text)) return invisible;
    if (input.type == "text") {
        if (holds_a_sequence(input))
            if (std::optional<ValueRefusal> numbered = numbered_letter_lines(text, names)) return numbered;
        if (holds_a_tree(input)) return comment_in_tree(text);
        return std::nullopt;
    }
    const bool lists = input.type == "vector" || input.type == "matrix" || is_number_input(input);
    if (!lists) return std::nullopt;
    if (std::optional<ValueRefusal> cell = empty_pasted_cell(text)) return cell;
    return numbered_lines_of(text);
}

size_t numbered_lines_length(std::string_view text) {
    size_t lines = 0;
    size_t end = 0;
    for (const text::Line& written : text::lines_of(text)) {
        const std::string_view line = written.text;
        const size_t first = line.size() - text::trim_start(line).size();
        if (first == line.size()) continue;
        size_t digits = first;
        while (digits < line.size() && text::is_digit(static_cast<unsigned char>(line[digits]))) ++digits;
        const bool numbered = digits > first && digits + 1 < line.size() &&
                              (line[digits] == '.' || line[digits] == ')') &&
                              text::is_white_space(text::decode_at(line, digits + 1).code_point);
        if (!numbered) break;
        ++lines;
        // The last line's value ends where a separator follows it, before the next input's text.
        const size_t separator = line.find_first_of(",;", digits + 1);
        end = written.at + (separator == std::string_view::npos ? line.size() : separator);
        if (separator != std::string_view::npos) break;
    }
    return lines >= 2 ? end : 0;
}

}  // namespace tal
