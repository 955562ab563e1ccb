#include "tal/ask/written_value.hpp"

#include <algorithm>
#include <string_view>

#include "tal/ask/placement_words.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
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

bool opens(const QuestionToken& token) { return is_mark(token, "([{"); }

// "approx.", "ca.", "cf.", "vs.", and the last "." of "e.g." and "i.e.": the "." shortens a word.
bool ends_abbreviation(std::span<const QuestionToken> tokens, size_t k) {
    if (k == 0 || tokens[k].text != "." || tokens[k - 1].kind != TokenKind::Word || tokens[k].after_space) return false;
    const std::string& word = tokens[k - 1].lower;
    if (word == "approx" || word == "ca" || word == "cf" || word == "vs") return true;
    // "e.g." and "i.e.": a one-letter word, a ".", a one-letter word, all written together.
    if (k < 3 || tokens[k - 1].after_space || tokens[k - 2].text != "." || tokens[k - 2].after_space) return false;
    const std::string& first = tokens[k - 3].lower;
    return (first == "e" && word == "g") || (first == "i" && word == "e");
}

// A ".", "?" or "!" (or a run of them, "?!") with a blank after it, or at the end: the sentence
// ends there, unless the "." ends an abbreviation.
bool ends_sentence(std::span<const QuestionToken> tokens, size_t k) {
    if (!is_mark(tokens[k], ".?!") || ends_abbreviation(tokens, k)) return false;
    size_t j = k + 1;
    while (j < tokens.size() && !tokens[j].after_space && is_mark(tokens[j], ".?!")) ++j;
    return j >= tokens.size() || tokens[j].after_space;
}

// A lower-case stop word: prose, which no number is written with.
bool is_prose_word(const QuestionToken& token) {
    return token.kind == TokenKind::Word && token.text == token.lower && is_stop_word(token.lower);
}

// A value is made of parts: a bracketed text, or a run of tokens written without a blank between
// them ("A:ACGT", "P-S", "x1"). Prose is a part no value is made of: a lower-case stop word or word
// without meaning of two letters or more ("as", "in", "please", "thanks"; a one-letter name such as
// "a" may be a leaf's), or a lone mark.
enum class PartKind : uint8_t { Bracketed, Plain, Prose };

// The end of the part that starts at k: a bracketed text runs to its closing bracket (or to the
// limit, left open); then every token written against the one before, up to a separator or a mark
// that closes a sentence.
size_t part_end(std::span<const QuestionToken> tokens, size_t k, size_t limit) {
    size_t end = k + 1;
    auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
    if (opens(tokens[k])) end = text::bracketed_end(tokens, k, limit, text_of).value_or(limit);
    while (end < limit && !tokens[end].after_space && !is_mark(tokens[end], ",;")) {
        if (ends_sentence(tokens, end)) break;
        // A bracket opened inside the part ("'((A,B),(C,D))'") runs to its closing one as well.
        if (opens(tokens[end]))
            if (std::optional<size_t> close = text::bracketed_end(tokens, end, limit, text_of)) {
                end = *close;
                continue;
            }
        ++end;
    }
    // A tree written in Newick ends with its own ";": written against the tree's last bracket, and
    // last in the value ("tree = ((A,B),(C,D));, states = ..."), it is the tree's, not a separator.
    const bool tree = tokens[k].text == "(" && end > k && tokens[end - 1].text == ")";
    if (tree && end < limit && end + 1 == limit && tokens[end].text == ";" && !tokens[end].after_space) ++end;
    return end;
}

PartKind part_kind(std::span<const QuestionToken> tokens, size_t begin, size_t end) {
    const QuestionToken& first = tokens[begin];
    if (opens(first) || first.kind == TokenKind::List) return PartKind::Bracketed;
    if (end - begin > 1) return PartKind::Plain;
    if (first.kind == TokenKind::Symbol) return PartKind::Prose;
    const bool stop_word = first.kind == TokenKind::Word && first.text == first.lower &&
                           text::char_count(first.lower) > 1 &&
                           (is_stop_word(first.lower) || is_meaningless(first));
    return stop_word ? PartKind::Prose : PartKind::Plain;
}

// A few words and marks and then a number, in one clause ("about 2", "of about 2", "at around
// 2"): a value written after marks, which its input's reader refuses quoting them.
bool words_before_a_number(std::span<const QuestionToken> tokens, size_t k) {
    constexpr size_t most_words = 4;
    for (size_t j = k; j < tokens.size() && j < k + most_words; ++j) {
        if (tokens[j].kind == TokenKind::Number || tokens[j].kind == TokenKind::List) return j > k;
        if (is_mark(tokens[j], ",;") || ends_sentence(tokens, j)) return false;
    }
    return false;
}


// One of the capability's symbols, a carrier word standing apart and what may begin a value after
// it ("seq2 is ACGT", "match of -2"): prose after the carrier ("n is the ...") names no value,
// unless the question names a leaf or an individual so.
bool carries_a_value(std::span<const QuestionToken> tokens, size_t j, const std::vector<std::string>& own_symbols) {
    if (own_symbols.empty() || j + 2 >= tokens.size() || !tokens[j + 1].after_space) return false;
    if (!may_begin_carried_value(tokens, j + 2) && !words_before_a_number(tokens, j + 2) &&
        !(tokens[j + 2].after_space && named_in_brackets(tokens, j + 2)))
        return false;
    const std::vector<std::string_view> symbols(own_symbols.begin(), own_symbols.end());
    return text::lookup_symbol(symbols, tokens[j].text).index.has_value();
}

// A Word followed by "=", or one of the capability's symbols (as the symbol lookup finds it, or
// several that fit it only ignoring case) followed by ":", stands at j: the name of the next value.
bool names_a_value_at(std::span<const QuestionToken> tokens, size_t j, const std::vector<std::string>& own_symbols) {
    if (j + 1 >= tokens.size() || tokens[j].kind != TokenKind::Word) return false;
    // A unit in brackets may stand between the name and its "=": "dnac2 (nM) = 250".
    size_t at = j + 1;
    auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
    if (tokens[at].kind == TokenKind::List && tokens[at].text.starts_with("[")) ++at;
    else if (tokens[at].text == "(") at = text::bracketed_end(tokens, at, tokens.size(), text_of).value_or(at);
    if (at != j + 1) return at < tokens.size() && tokens[at].text == "=";
    const std::string& sign = tokens[j + 1].text;
    if (sign == "=") return true;
    if (is_carrier_word(tokens[j + 1])) return carries_a_value(tokens, j, own_symbols);
    if (sign != ":" || own_symbols.empty()) return false;
    // A tree or leaf states hold "name:" of their own: only the capability's symbols name a value so.
    const std::vector<std::string_view> symbols(own_symbols.begin(), own_symbols.end());
    const text::SymbolLookup found = text::lookup_symbol(symbols, tokens[j].text);
    return found.index.has_value() || found.ambiguous();
}

// How far a value written from `start` may run: up to the end of its sentence (a closing mark
// outside brackets), and up to the next value's name or the separator before it.
size_t value_limit(std::span<const QuestionToken> tokens, size_t start, const std::vector<std::string>& own_symbols) {
    size_t limit = tokens.size();
    text::BracketNesting nesting;
    for (size_t j = start; j < limit; ++j) {
        nesting.read(tokens[j].text);
        if (nesting.depth() == 0 && ends_sentence(tokens, j)) {
            limit = j;
            break;
        }
    }
    for (size_t j = start; j < limit; ++j) {
        if (!names_a_value_at(tokens, j, own_symbols)) continue;
        limit = j > start && separates_values(tokens[j - 1]) ? j - 1 : j;
        break;
    }
    return limit;
}

}  // namespace

bool named_in_brackets(std::span<const QuestionToken> tokens, size_t k) {
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || !is_meaningless(tokens[k])) return false;
    text::BracketNesting nesting;
    for (size_t j = 0; j < tokens.size(); ++j) {
        nesting.read(tokens[j].text);
        if (j != k && nesting.depth() > 0 && tokens[j].kind == TokenKind::Word && tokens[j].text == tokens[k].text)
            return true;
    }
    return false;
}

bool is_carrier_word(const QuestionToken& token) {
    if (token.kind != TokenKind::Word) return false;
    return std::any_of(value_carriers.begin(), value_carriers.end(), [&](const Carrier& carrier) {
        return (carrier.doors & static_cast<uint8_t>(Door::Question)) != 0 && carrier.text == token.lower;
    });
}

bool may_begin_carried_value(std::span<const QuestionToken> tokens, size_t k) {
    if (k >= tokens.size() || !tokens[k].after_space) return false;
    const QuestionToken& first = tokens[k];
    if (first.kind == TokenKind::Word) {
        // A word written against more ("i\u00adnfinite", "un-rooted", "A:AACG") is no word of the
        // sentence, whatever its first letters spell.
        const bool against_more = k + 1 < tokens.size() && !tokens[k + 1].after_space &&
                                  !is_mark(tokens[k + 1], ",;") && !ends_sentence(tokens, k + 1);
        if (against_more) return true;
        const bool prose = first.text == first.lower && (is_stop_word(first.lower) || is_meaningless(first));
        return !is_carrier_word(first) && !prose;
    }
    // A mark after the carrier (":=", "≈", "!=", "!+percent-") still begins the next value, for its
    // reader to refuse; a separator, or a mark that closes the sentence, begins none.
    if (first.kind == TokenKind::Symbol) return !is_mark(first, ",;") && !ends_sentence(tokens, k);
    return true;
}

size_t choice_value_end(std::span<const QuestionToken> tokens, const ProcedureInput& input, size_t start, size_t end) {
    auto is_choice = [&](const QuestionToken& token) {
        return std::any_of(input.choices.begin(), input.choices.end(),
                           [&](const std::string& c) { return text::to_lower(c) == token.lower; });
    };
    for (size_t k = start + 1; k < end; ++k) {
        if (!is_mark(tokens[k], ",;")) continue;
        const auto rest = tokens.subspan(k, end - k);
        return std::any_of(rest.begin(), rest.end(), is_choice) ? end : k;
    }
    return end;
}

bool takes_written_value(const ProcedureInput& input) {
    return input.type == "text" || input.type == "choice" || input.type == "edges";
}

std::vector<std::string> input_symbols(const Procedure& procedure) {
    std::vector<std::string> symbols;
    for (const ProcedureInput& input : procedure.inputs) symbols.push_back(input.symbol);
    return symbols;
}

size_t written_value_end(std::span<const QuestionToken> tokens, size_t start,
                         const std::vector<std::string>& own_symbols, WrittenSpan span) {
    // A "." "?" or "!" that ends no sentence ("!+percent-") starts a text, for its input to refuse.
    if (start >= tokens.size() || is_mark(tokens[start], ",;") || ends_sentence(tokens, start)) return start;
    const size_t limit = value_limit(tokens, start, own_symbols);
    if (limit <= start) return start;
    const size_t first_end = part_end(tokens, start, limit);
    const PartKind kind = part_kind(tokens, start, first_end);
    // Prose or a mark before the value ("seq2 = the SITTINGS", "seq = about ATGCGC", "map = ≈
    // kosambi") is written for the input all the same: the whole span goes to the reader, which
    // refuses what is no part of a value. The prose word alone is never the value.
    if (kind == PartKind::Prose) {
        size_t k = first_end;
        while (k < limit && !is_mark(tokens[k], ",;")) {
            const size_t part = part_end(tokens, k, limit);
            if (part_kind(tokens, k, part) != PartKind::Prose) return written_value_end(tokens, k, own_symbols, span);
            k = part;
        }
        // Words of prose alone ("now ta", "ty now"): the reader knows which of them the value holds
        // (a leaf named so) and which are the sentence's, so it gets all of them.
        return span == WrittenSpan::Whole ? k : first_end;
    }
    // A Newick tree may name its root after its last bracket, and a blank is no part of a tree
    // ("((A,B),(C,D)) root", "…) x y" names it "xy"): plain parts up to the end of the value are that
    // name, read with the tree as the tree's reader reads them, never dropped.
    const bool tree = tokens[start].text == "(" && tokens[first_end - 1].text == ")";
    if (tree && first_end < limit && !is_mark(tokens[first_end], ",;")) {
        size_t name_end = first_end;
        while (name_end < limit && !is_mark(tokens[name_end], ",;")) {
            const size_t part = part_end(tokens, name_end, limit);
            if (part_kind(tokens, name_end, part) != PartKind::Plain) break;
            name_end = part;
        }
        // Words that close a sentence there ("… please", "… ta") are the root's label to the tree's
        // reader as well: they go to the reader with the tree, which says that they read two ways.
        if (span == WrittenSpan::Whole && name_end < limit &&
            closing_token_count(tokens.subspan(name_end, limit - name_end)) == limit - name_end)
            name_end = limit;
        if (name_end + 1 == limit && tokens[name_end].text == ";" && !tokens[name_end].after_space) ++name_end;
        if (name_end == limit) return limit;
    }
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
    if (span == WrittenSpan::Whole) {
        // The words after the value's last part go to the reader with it: all of them at the end of
        // the sentence, words without meaning alone before the next value's name, where other words
        // say nothing of this value ("seq = GATTACA with k = 3").
        // Only words no value part is made of, and only where nothing else follows them in the
        // value's stretch: after a bracketed text, or before other words, they are read as after a
        // number ("((A,C),(B,D)) as a percentage").
        size_t whole = end;
        while (kind == PartKind::Plain && whole < limit && !is_mark(tokens[whole], ",;")) {
            const size_t part = part_end(tokens, whole, limit);
            if (part_kind(tokens, whole, part) != PartKind::Prose) break;
            whole = part;
        }
        if (whole < limit && !is_mark(tokens[whole], ",;")) whole = end;
        const bool at_name = limit < tokens.size() &&
                             (names_a_value_at(tokens, limit, own_symbols) ||
                              (limit + 1 < tokens.size() && separates_values(tokens[limit]) &&
                               names_a_value_at(tokens, limit + 1, own_symbols)));
        const std::span<const QuestionToken> after = tokens.subspan(end, whole - end);
        if (!at_name || closing_token_count(after) == after.size()) end = whole;
        return end;
    }
    // Words without meaning that close the sentence ("thank you very much", "please :)") are the
    // sentence's, as the one list of them reads them: never the value's.
    const size_t closing = closing_token_count(tokens.subspan(start, end - start));
    return closing < end - start ? end - closing : end;
}

size_t closing_token_count(std::span<const QuestionToken> tokens) {
    std::vector<lexicon::Written> words;
    for (const QuestionToken& token : tokens) words.push_back(lexicon::Written::cut(token));
    return closing_word_count(words);
}

size_t numbered_lines_end(std::span<const QuestionToken> tokens, size_t v) {
    const size_t length = numbered_lines_length(written_text(tokens.subspan(v)));
    if (length == 0) return v;
    size_t end = v;
    for (std::string text; end < tokens.size() && text.size() < length; ++end)
        text += (end > v ? tokens[end].written_space : std::string()) + tokens[end].written;
    return end;
}

namespace {

// The capability is not known yet: every word with a carrier and what may begin a value after it
// ("counts is 1, 2]") names one, as a word with "=" or ":" does.
bool names_a_written_value(std::span<const QuestionToken> tokens, size_t i) {
    if (i + 2 >= tokens.size() || tokens[i].kind != TokenKind::Word) return false;
    if (is_mark(tokens[i + 1], "=:")) return true;
    return is_carrier_word(tokens[i + 1]) && tokens[i + 1].after_space && may_begin_carried_value(tokens, i + 2);
}

}  // namespace

std::string without_numbered_lines(std::span<const QuestionToken> tokens) {
    std::string text;
    for (size_t k = 0; k < tokens.size(); ++k) {
        text += (k > 0 ? tokens[k].written_space : std::string()) + tokens[k].written;
        if (!names_a_written_value(tokens, k)) continue;
        const size_t end = numbered_lines_end(tokens, k + 2);
        if (end <= k + 2) continue;
        // The name and its "=" or carrier stay; the numbered lines go.
        text += tokens[k + 1].written_space + tokens[k + 1].written;
        k = end - 1;
    }
    return text;
}

std::optional<std::string> unpaired_bracket_in_value(std::span<const QuestionToken> tokens) {
    // The words that name a value with a carrier, or with ":" and a blank ("counts: 1, 2]"; a leaf's
    // "A:ACGT" has none), end the value before them as the capability's symbols would.
    std::vector<std::string> names;
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        const bool colon = tokens[i + 1].text == ":" && tokens[i + 2].after_space;
        if (names_a_written_value(tokens, i) && (colon || is_carrier_word(tokens[i + 1])))
            names.push_back(tokens[i].text);
    }
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        // Lines numbered "1)" are the value's reader's to refuse, with their brackets.
        if (!names_a_written_value(tokens, i) || numbered_lines_end(tokens, i + 2) > i + 2) continue;
        const size_t limit = value_limit(tokens, i + 2, names);
        if (limit <= i + 2) continue;
        if (std::optional<std::string> unpaired = unpaired_bracket_text(
                written_text(tokens.subspan(i + 2, limit - i - 2))))
            return unpaired;
    }
    return std::nullopt;
}

size_t next_sentence(std::span<const QuestionToken> tokens) {
    text::BracketNesting nesting;
    for (size_t k = 0; k < tokens.size(); ++k) {
        nesting.read(tokens[k].text);
        if (nesting.depth() > 0 || !ends_sentence(tokens, k)) continue;
        size_t next = k + 1;
        while (next < tokens.size() && !tokens[next].after_space) ++next;
        return next;
    }
    return tokens.size();
}

NumberPhrase number_phrase(std::span<const QuestionToken> tokens, size_t number,
                           const std::vector<std::string>& own_symbols) {
    if (number >= tokens.size()) return {number, false};
    const size_t limit = value_limit(tokens, number, own_symbols);
    text::BracketNesting nesting;  // brackets opened after the number, which it takes in whole
    for (size_t end = number + 1; end < limit; ++end) {
        const QuestionToken& token = tokens[end];
        nesting.read(token.text);
        if (nesting.stray()) return {end, false};
        if (nesting.depth() == 0 && is_mark(token, ",;") && !is_comma_in_number(tokens, end)) return {end, false};
    }
    const bool at_name = limit < tokens.size() && names_a_value_at(tokens, limit, own_symbols);
    return {limit, at_name};
}

size_t number_value_end(std::span<const QuestionToken> tokens, size_t number,
                        const std::vector<std::string>& own_symbols) {
    const size_t phrase_end = number_phrase(tokens, number, own_symbols).end;
    size_t end = number + 1;
    text::BracketNesting nesting;
    for (; end < phrase_end; ++end) {
        const QuestionToken& token = tokens[end];
        const size_t depth = nesting.depth();
        nesting.read(token.text);
        if (depth > 0 || nesting.depth() > 0 || !token.after_space) continue;
        // After a blank, prose ends it: a lower-case stop word, except "per" right after the
        // number, which starts a unit ("3 per minute").
        const bool starts_unit = end == number + 1 && token.lower == "per";
        if ((is_prose_word(token) && !starts_unit) || separates_values(token)) break;
    }
    return end;
}

bool is_comma_in_number(std::span<const QuestionToken> tokens, size_t k) {
    return tokens[k].text == "," && !tokens[k].after_space && k > 0 && tokens[k - 1].kind == TokenKind::Number &&
           k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Number && !tokens[k + 1].after_space &&
           is_comma_between_digits(tokens[k - 1].text, tokens[k + 1].text);
}

}  // namespace tal::ask
