#include "tal/ask/written_value.hpp"

#include <string_view>

#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

bool is_mark(const QuestionToken& token, std::string_view marks) {
    return token.kind == TokenKind::Symbol && symbol_in(token.text, marks);
}

// What stands between two values: "," ";" or "and".
bool separates_values(const QuestionToken& token) {
    return is_mark(token, ",;") || (token.kind == TokenKind::Word && token.lower == "and");
}

bool opens(const QuestionToken& token) { return is_mark(token, "(["); }

// A value is made of parts: a bracketed text, or a run of tokens written without a blank between
// them ("A:ACGT", "P-S", "x1"). Prose is a part no value is made of: a lower-case stop word of two
// letters or more ("as", "in", "please"; a one-letter name such as "a" may be a leaf's), or a lone
// mark.
enum class PartKind : uint8_t { Bracketed, Plain, Prose };

// The end of the part that starts at k: a bracketed text runs to its closing bracket (or to the
// limit, left open); then every token written against the one before, up to a separator or a mark
// that closes a sentence.
size_t part_end(std::span<const QuestionToken> tokens, size_t k, size_t limit) {
    size_t end = k + 1;
    auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
    if (opens(tokens[k])) end = text::bracketed_end(tokens, k, limit, text_of).value_or(limit);
    while (end < limit && !tokens[end].after_space && !is_mark(tokens[end], ",;")) {
        const bool sentence_end = is_mark(tokens[end], ".?!") && (end + 1 >= limit || tokens[end + 1].after_space);
        if (sentence_end) break;
        ++end;
    }
    return end;
}

PartKind part_kind(std::span<const QuestionToken> tokens, size_t begin, size_t end) {
    const QuestionToken& first = tokens[begin];
    if (opens(first) || first.kind == TokenKind::List) return PartKind::Bracketed;
    if (end - begin > 1) return PartKind::Plain;
    if (first.kind == TokenKind::Symbol) return PartKind::Prose;
    const bool stop_word = first.kind == TokenKind::Word && first.text == first.lower &&
                           text::char_count(first.lower) > 1 && is_stop_word(first.lower);
    return stop_word ? PartKind::Prose : PartKind::Plain;
}

// A Word followed by "=", or one of the capability's symbols (as the symbol lookup finds it, or
// several that fit it only ignoring case) followed by ":", stands at j: the name of the next value.
bool names_a_value_at(std::span<const QuestionToken> tokens, size_t j, const std::vector<std::string>& own_symbols) {
    if (j + 1 >= tokens.size() || tokens[j].kind != TokenKind::Word) return false;
    const std::string& sign = tokens[j + 1].text;
    if (sign == "=") return true;
    if (sign != ":" || own_symbols.empty()) return false;
    // A tree or leaf states hold "name:" of their own: only the capability's symbols name a value so.
    const std::vector<std::string_view> symbols(own_symbols.begin(), own_symbols.end());
    const text::SymbolLookup found = text::lookup_symbol(symbols, tokens[j].text);
    return found.index.has_value() || found.ambiguous();
}

}  // namespace

bool takes_written_value(const ProcedureInput& input) {
    return input.type == "text" || input.type == "choice" || input.type == "edges";
}

std::vector<std::string> input_symbols(const Procedure& procedure) {
    std::vector<std::string> symbols;
    for (const ProcedureInput& input : procedure.inputs) symbols.push_back(input.symbol);
    return symbols;
}

size_t written_value_end(std::span<const QuestionToken> tokens, size_t start,
                         const std::vector<std::string>& own_symbols) {
    if (start >= tokens.size() || is_mark(tokens[start], ",;.?!")) return start;
    size_t limit = tokens.size();
    while (limit > start && is_mark(tokens[limit - 1], ".?!")) --limit;
    for (size_t j = start; j < limit; ++j) {
        if (!names_a_value_at(tokens, j, own_symbols)) continue;
        limit = j > start && separates_values(tokens[j - 1]) ? j - 1 : j;
        break;
    }
    if (limit <= start) return start;
    const size_t first_end = part_end(tokens, start, limit);
    const PartKind kind = part_kind(tokens, start, first_end);
    if (kind == PartKind::Prose) return first_end;
    // Every later part of the first one's kind belongs to the value, and so does whatever stands
    // between them ("human and rat"): a value is never shortened to its first word, so a word the
    // user meant as part of it is never read as a stray word of the question.
    size_t end = first_end;
    for (size_t k = first_end; k < limit;) {
        if (is_mark(tokens[k], ",;")) {
            ++k;
            continue;
        }
        const size_t part = part_end(tokens, k, limit);
        if (part_kind(tokens, k, part) == kind) end = part;
        k = part;
    }
    return end;
}

}  // namespace tal::ask
