// Words of the question that this capability does not have, and words that would tell it from a
// capability taking exactly the same inputs that the question does not say.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "placement_stages.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// A word from this table counts against a capability as soon as its entry lacks it; unlike other
// lower-case words it needs no place in the index and no idf at the threshold.
constexpr std::array<std::string_view, 30> ARITHMETIC_WORDS = {
    "divided", "divide",     "ratio",    "times",       "plus",       "minus",    "multiplied", "multiply",
    "product", "squared",    "square",   "root",        "twice",      "double",   "triple",     "half",
    "adding",  "add",        "subtract", "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent", "percentage", "fraction", "proportion",  "total",      "combined"};

constexpr size_t max_siblings_examined = 64;

// Every character an upper-case letter or an ASCII digit, at least two of them; an acronym also
// holds at least one letter.
bool written_in_capitals(const std::string& word, bool need_letter) {
    size_t count = 0;
    bool letter = false;
    for (char32_t c : text::code_points(word)) {
        ++count;
        bool digit = c >= U'0' && c <= U'9';
        bool upper = text::is_ascii_upper(c) || text::is_uppercase(c);
        if (!digit && !upper) return false;
        letter = letter || upper;
    }
    return count >= 2 && (letter || !need_letter);
}

std::string foreign_doubt(std::string_view word) {
    return fmt::format("the question asks about '{}', which this capability does not mention", word);
}

}  // namespace

// Raises at most one doubt, since both passes return at the first foreign word. The first covers
// the whole question but only acronyms the index knows; the second covers the asked span and
// weighs symbols, arithmetic words and ordinary words too. A procedure with no entry in the index
// gets no doubt here.
void check_foreign_words(Placement& p) {
    const std::vector<IndexEntry>& entries = p.index.entries;
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [&](const IndexEntry& e) { return e.key == p.procedure.key; });
    if (entry == entries.end()) return;
    const size_t position = static_cast<size_t>(entry - entries.begin());
    auto lacks = [&](const std::string& w) { return !entry_has_word(entries, position, w); };
    const float threshold = mention_threshold(p.index);

    // A value the question gives an input (a sequence after "seq =") is no word of the question.
    for (size_t i = 0; i < p.tokens.size(); ++i) {
        const QuestionToken& token = p.tokens[i];
        if (p.consumed[i] || token.kind != TokenKind::Word || !written_in_capitals(token.text, true)) continue;
        std::string w = normalize_word(token.lower);
        // A word no capability of the model has says nothing about this one.
        if (p.index.idf.contains(w) && lacks(w)) {
            p.doubt(foreign_doubt(w));
            return;
        }
    }
    auto [start, end] = asked_span(p.tokens);
    for (size_t i = start; i < end; ++i) {
        const QuestionToken& token = p.tokens[i];
        if (p.consumed[i]) continue;  // a mark inside a value is the value's
        if (token.kind == TokenKind::Symbol && symbol_in(token.text, "/+*|")) {
            p.doubt(foreign_doubt(token.text));
            return;
        }
        if (token.kind != TokenKind::Word) continue;
        // Taken from the whole token before it is cut: a hyphen is neither digit nor capital, so
        // "GC-RNA" is not in capitals and its pieces "gc" and "rna" are judged like ordinary
        // words.
        const bool capitals = written_in_capitals(token.text, false);
        for (const std::string& piece : cut_at(token.lower, '-')) {
            std::string w = normalize_word(text::without_apostrophes(piece));
            if (is_stop_word(w) || text::char_count(w) < 2) continue;
            bool foreign;
            if (capitals || in_table(ARITHMETIC_WORDS, w)) {
                foreign = lacks(w);
            } else {
                auto idf = p.index.idf.find(w);
                // An ordinary word counts only when the index knows it and its idf reaches the
                // threshold; a word absent from the index, such as a misspelling, raises nothing.
                foreign = idf != p.index.idf.end() && idf->second >= threshold && lacks(w);
            }
            if (foreign) {
                p.doubt(foreign_doubt(w));
                return;
            }
        }
    }
}

// For each sibling, the words of this capability's name that the sibling's name lacks are
// collected, and the question must say at least one of them. One sibling for which it says none is
// enough for a doubt, and the search ends there.
void check_sibling_words(Placement& p) {
    std::vector<std::string> siblings = same_signature_capabilities(p.index, p.procedure.inputs);
    if (siblings.size() < 2) return;
    WordSet said_words, plain_words, hyphenated_words;  // A, B and C
    for (std::string& w : normalized_question_words(p.tokens)) said_words.insert(std::move(w));
    for (const QuestionToken& token : p.tokens) {
        if (token.kind != TokenKind::Word) continue;
        std::string w = text::without_apostrophes(token.lower);
        // Hyphenated words stay whole and skip normalize_word, because they are compared with
        // WordPart::whole as it stands.
        if (w.find('-') == std::string::npos) plain_words.insert(normalize_word(w));
        else hyphenated_words.insert(std::move(w));
    }
    const std::vector<WordPart> own = significant_word_parts(p.procedure.name);
    size_t examined = 0;
    for (const std::string& key : siblings) {
        if (key == p.procedure.key) continue;
        // Counted before the lookup in the model, so a key without a procedure uses up a place
        // too; the 65th other sibling ends the loop.
        if (examined++ == max_siblings_examined) break;
        auto other = std::find_if(p.model.procedures.begin(), p.model.procedures.end(),
                                  [&](const Procedure& pr) { return pr.key == key; });
        if (other == p.model.procedures.end()) continue;
        WordSet other_words;
        for (WordPart& part : significant_word_parts(other->name)) other_words.insert(std::move(part.word));
        std::vector<WordPart> parts;
        for (const WordPart& part : own)
            if (!other_words.contains(part.word)) parts.push_back(part);
        // The sibling's name holds all of this one's words, so there is no word the question could
        // be missing.
        if (parts.empty()) continue;
        // The doubt quotes parts.front(), so sorting makes the quoted word independent of the word
        // order in the name.
        std::stable_sort(parts.begin(), parts.end(), [](const WordPart& a, const WordPart& b) {
            if (a.word != b.word) return a.word < b.word;
            if (!a.whole || !b.whole) return !a.whole && b.whole;
            return *a.whole < *b.whole;
        });
        bool said = std::any_of(parts.begin(), parts.end(), [&](const WordPart& part) {
            // A part cut from "cell-free" is said by the plain word "free" or by "cell-free"
            // itself, but not by "germ-free", whose pieces belong to another word.
            if (part.whole) return plain_words.contains(part.word) || hyphenated_words.contains(*part.whole);
            return said_words.contains(part.word);
        });
        if (!said) {
            p.doubt(fmt::format("the question does not say '{}', which tells this capability from {}",
                                parts.front().word, other->name));
            return;
        }
    }
}

}  // namespace tal::ask
