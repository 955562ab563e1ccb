#include "tal/ask/target.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tal/ask/phrase.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

bool is_stop_or_generic(const std::string& w) { return is_stop_word(w) || in_table(GENERIC_WORDS, w); }

std::optional<std::string> head_word_of(const std::vector<std::string>& asked) {
    if (asked.size() == 1) return asked.front();
    for (auto w = asked.rbegin(); w != asked.rend(); ++w)
        if (text::char_count(*w) > 1) return *w;
    return std::nullopt;
}

// The last word of the noun phrase that a text opens with, normalized; none for an empty head.
std::optional<std::string> last_head_word(const std::string& phrase_text) {
    std::vector<QuestionToken> tokens = tokenize_question(phrase_text);
    std::vector<std::string> head = read_noun_phrase(tokens, 0, tokens.size()).head;
    if (head.empty()) return std::nullopt;
    return normalize_word(head.back());
}

// The symbol lower-cased and cut at "_", each non-empty piece normalized.
std::vector<std::string> symbol_pieces(const std::string& symbol) {
    std::vector<std::string> pieces;
    for (const std::string& piece : cut_at(text::to_lower(symbol), '_'))
        if (!piece.empty()) pieces.push_back(normalize_word(piece));
    return pieces;
}

// A capital letter standing alone in the meaning ("1 - D") is kept apart from the words by a
// leading byte that no word holds.
std::string capital_letter_element(const std::string& letter) { return std::string(1, '\x01') + letter; }

bool is_lone_capital(const QuestionToken& token) {
    if (token.kind != TokenKind::Word || text::char_count(token.text) != 1) return false;
    char32_t c = text::decode_at(token.text, 0).code_point;
    return text::is_ascii_upper(c) || text::is_uppercase(c);
}

std::optional<std::string> by_name(const Procedure& procedure, const std::string& head_word) {
    std::optional<std::string> last = last_head_word(procedure.name);
    if (!last || *last != head_word || procedure.outputs.empty()) return std::nullopt;
    for (const ProcedureOutput& output : procedure.outputs)
        if (output.symbol == procedure.primary) return procedure.primary;
    if (procedure.outputs.size() == 1) return procedure.outputs.front().symbol;
    return std::nullopt;
}

std::optional<std::string> by_asked_phrase(const Procedure& procedure, const std::vector<WordSet>& output_sets,
                                           const std::vector<std::string>& asked, const std::string& head_word) {
    WordSet asked_set(asked.begin(), asked.end());
    std::vector<size_t> named = output_named_by(procedure.outputs, head_word);
    if (named.empty())
        for (size_t i = 0; i < procedure.outputs.size(); ++i) named.push_back(i);
    std::vector<TargetCandidate> candidates;
    for (size_t i : named)
        if (auto c = target_candidate(i, output_sets[i], head_word, asked, asked_set, procedure))
            candidates.push_back(std::move(*c));
    if (candidates.empty()) return by_name(procedure, head_word);

    size_t best = 0;
    for (const TargetCandidate& c : candidates) best = std::max(best, c.overlap);
    std::vector<const TargetCandidate*> tied;
    for (const TargetCandidate& c : candidates)
        if (c.overlap == best) tied.push_back(&c);
    if (tied.size() == 1) return tied.front()->symbol;
    const TargetCandidate* kept = nullptr;
    for (const TargetCandidate* c : tied) {
        if (c->unasked != 0) continue;
        if (kept) return std::nullopt;
        kept = c;
    }
    if (kept) return kept->symbol;
    return std::nullopt;
}

std::optional<std::string> by_asked_span(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    auto [start, end] = asked_span(tokens);
    WordSet question;
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word) continue;
        std::string w = normalize_word(text::without_apostrophes(tokens[i].lower));
        if (!is_stop_or_generic(w)) question.insert(std::move(w));
    }
    std::vector<std::pair<size_t, const std::string*>> counts;
    for (const ProcedureOutput& output : procedure.outputs) {
        WordSet words;
        for (std::string& w : content_words(output.meaning)) words.insert(std::move(w));
        words.insert(normalize_word(text::to_lower(output.symbol)));
        counts.emplace_back(shared_word_count(words, question), &output.symbol);
    }
    if (counts.empty()) return std::nullopt;
    if (counts.size() == 1) return counts.front().first > 0 ? std::optional(*counts.front().second) : std::nullopt;
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (counts[0].first > 0 && counts[0].first > counts[1].first) return *counts[0].second;
    return std::nullopt;
}

// The tokens of the first run of words, each with its token, that spells `run` word for word.
std::optional<std::vector<size_t>> run_of(const std::vector<std::pair<std::string, size_t>>& words,
                                          const std::vector<std::string>& run) {
    for (size_t k = 0; k + run.size() <= words.size(); ++k) {
        bool same = true;
        for (size_t n = 0; n < run.size() && same; ++n) same = words[k + n].first == run[n];
        if (!same) continue;
        std::vector<size_t> at;
        for (size_t n = 0; n < run.size(); ++n) at.push_back(words[k + n].second);
        return at;
    }
    return std::nullopt;
}

// An output written as its symbol in words, with the tokens that write it.
struct WrittenSymbol {
    size_t output;
    std::vector<size_t> at;
};

// The outputs named by their symbol written out in words over tokens [start, end): "p value",
// "p-value" and "P value" are p_value, "Ne over N" is Ne_over_N (hyphen and blank are one in a name),
// each in output order; then "p-distance", a hyphenated word whose first piece is the whole symbol of
// an output that has no "_" ("p" of a capability without p_distance) and whose other pieces say what
// it is, in token order.
std::vector<WrittenSymbol> symbols_in_words(const Procedure& procedure, const std::vector<QuestionToken>& tokens,
                                            size_t start, size_t end) {
    std::vector<WrittenSymbol> found;
    std::vector<bool> used(tokens.size(), false);
    // The pieces of the words cut at "-", each with its token.
    std::vector<std::pair<std::string, size_t>> pieces;
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word) {
            pieces.emplace_back(std::string(), i);  // a non-word parts two runs
            continue;
        }
        for (const std::string& piece : cut_at(tokens[i].lower, '-'))
            if (!piece.empty()) pieces.emplace_back(piece, i);
    }
    for (size_t o = 0; o < procedure.outputs.size(); ++o) {
        const std::vector<std::string> name = cut_at(text::to_lower(procedure.outputs[o].symbol), '_');
        if (name.size() < 2) continue;
        if (std::optional<std::vector<size_t>> at = run_of(pieces, name)) {
            for (size_t i : *at) used[i] = true;
            found.push_back({o, std::move(*at)});
        }
    }
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word || used[i]) continue;
        const std::vector<std::string> parts = cut_at(tokens[i].lower, '-');
        if (parts.size() < 2 || parts.front().empty()) continue;
        const bool named = std::all_of(parts.begin() + 1, parts.end(), [](const std::string& part) {
            return !part.empty() && !is_stop_or_generic(normalize_word(part));
        });
        if (!named) continue;
        for (size_t o = 0; o < procedure.outputs.size(); ++o)
            if (procedure.outputs[o].symbol.find('_') == std::string::npos &&
                text::to_lower(procedure.outputs[o].symbol) == parts.front()) {
                found.push_back({o, {i}});
                break;
            }
    }
    return found;
}

// A name so written is the asked quantity, wherever it stands in the asked span, before the head
// word's reading could take another result.
std::optional<std::string> by_written_symbol(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    auto [start, end] = asked_span(tokens);
    const std::vector<WrittenSymbol> found = symbols_in_words(procedure, tokens, start, end);
    if (found.empty()) return std::nullopt;
    return procedure.outputs[found.front().output].symbol;
}

// One word as results and names are compared: lower case, apostrophes out, normalized.
std::string comparison_word(const QuestionToken& token) {
    return normalize_word(text::without_apostrophes(token.lower));
}

// The texts that name the capability itself: its name and the headings of its documented questions
// ("Fixation index FST" of "Fixation index FST: p = ...").
std::vector<std::string_view> name_texts(const Procedure& procedure) {
    std::vector<std::string_view> texts = {procedure.name};
    for (const std::string& question : procedure.templates)
        if (size_t colon = question.find(':'); colon != std::string::npos)
            texts.push_back(std::string_view(question).substr(0, colon));
    return texts;
}
std::vector<std::string_view> name_texts(Procedure&&) = delete;

// The words of those texts. A head word among them (the "fit" of "Lineweaver-Burk fit") says which
// capability is asked, not which of its results.
WordSet capability_name_words(const Procedure& procedure) {
    WordSet words;
    for (std::string_view text : name_texts(procedure))
        for (const QuestionToken& token : tokenize_question(text))
            if (token.kind == TokenKind::Word) words.insert(comparison_word(token));
    return words;
}

bool is_input_symbol(const Procedure& procedure, std::string_view word) {
    return std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                       [&](const ProcedureInput& input) { return input.symbol == word; });
}

// Where the question says what it asks: the asked span up to its first named value, at the "=" or
// the symbol written before it, or at an input's symbol before ":" and its value ("Km: 2 mM"; a
// heading ending in ":" before "S0 = 10" goes on). Words of values written after "=" (a sequence, a
// leaf of a tree) never name a result.
std::pair<size_t, size_t> asking_words(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    auto [start, end] = asked_span(tokens);
    auto symbol_at = [&](size_t i, std::string_view text) {
        return i < end && tokens[i].kind == TokenKind::Symbol && tokens[i].text == text;
    };
    for (size_t i = start; i < end; ++i) {
        const QuestionToken& token = tokens[i];
        if (symbol_at(i, "=")) return {start, i};
        if (token.kind != TokenKind::Word) continue;
        if (symbol_at(i + 1, "=")) return {start, i};
        const bool heading_ends = i + 2 < end && tokens[i + 2].kind == TokenKind::Word && symbol_at(i + 3, "=");
        if (symbol_at(i + 1, ":") && is_input_symbol(procedure, token.text) && !heading_ends) return {start, i};
    }
    return {start, end};
}

// The runs of tokens of [start, end) that write the capability's own name or the heading of one of
// its documented questions: two words or more of one of them in a row, word for word, or one of them
// whole ("Fixation index FST", "k-mer counts", "Chao1"). Stop words are passed over on both sides, so
// "count of" never matches a name's "counts of".
std::vector<std::vector<size_t>> name_runs(const Procedure& procedure, const std::vector<QuestionToken>& tokens,
                                           size_t start, size_t end) {
    std::vector<std::pair<std::string, size_t>> words;
    for (size_t i = start; i < end; ++i)
        if (tokens[i].kind == TokenKind::Word && !is_stop_word(comparison_word(tokens[i])))
            words.emplace_back(comparison_word(tokens[i]), i);
    std::vector<std::vector<size_t>> runs;
    auto runs_of = [&](std::string_view text) {
        std::vector<std::string> name;
        for (const QuestionToken& token : tokenize_question(text))
            if (token.kind == TokenKind::Word && !is_stop_word(comparison_word(token)))
                name.push_back(comparison_word(token));
        for (size_t q = 0; q < words.size(); ++q)
            for (size_t n = 0; n < name.size(); ++n) {
                size_t length = 0;
                while (q + length < words.size() && n + length < name.size() &&
                       words[q + length].first == name[n + length])
                    ++length;
                if (length < 2 && !(length == 1 && name.size() == 1)) continue;
                std::vector<size_t> run;
                for (size_t k = 0; k < length; ++k) run.push_back(words[q + k].second);
                runs.push_back(std::move(run));
            }
    };
    for (std::string_view text : name_texts(procedure)) runs_of(text);
    return runs;
}

bool holds(const std::vector<size_t>& tokens, size_t i) {
    return std::find(tokens.begin(), tokens.end(), i) != tokens.end();
}

// A result written with the words of the capability's name is the name's: every token of it is in
// the name's runs ("FST" of "Fixation index FST"), or a run of the name goes on past it ("counts"
// of "k-mer counts" is not the "count" of "count of the most frequent k-mer"). A run inside the
// result's own words is the result's ("Watterson's theta" of "Watterson's theta per site").
bool written_by_the_name(const std::vector<size_t>& at, const std::vector<std::vector<size_t>>& runs) {
    const bool all_in_runs = std::all_of(at.begin(), at.end(), [&](size_t i) {
        return std::any_of(runs.begin(), runs.end(), [&](const std::vector<size_t>& run) { return holds(run, i); });
    });
    if (all_in_runs) return true;
    return std::any_of(runs.begin(), runs.end(), [&](const std::vector<size_t>& run) {
        const bool meets = std::any_of(run.begin(), run.end(), [&](size_t i) { return holds(at, i); });
        const bool inside = std::all_of(run.begin(), run.end(), [&](size_t i) { return holds(at, i); });
        return meets && !inside;
    });
}

// The words a result's meaning opens with, before its formula: "Menhinick's index" of "Menhinick's
// index S/sqrt(N)", "number of segregating sites", "net charge at pH" of "net charge at pH 7".
// Commas pass; a number, a mark, a word glued to a mark ("S/", "exp(") or a symbol with "_" ends
// them. Stop words and generic words are left out, as in the question's words they are held against.
std::vector<std::string> meaning_phrase(std::string_view meaning) {
    const std::vector<QuestionToken> tokens = tokenize_question(meaning);
    std::vector<std::string> words;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const QuestionToken& token = tokens[i];
        if (token.kind == TokenKind::Symbol && token.text == ",") continue;
        if (token.kind != TokenKind::Word || token.text.find('_') != std::string::npos) break;
        if (i + 1 < tokens.size()) {
            const QuestionToken& next = tokens[i + 1];
            if (!next.after_space && next.kind != TokenKind::Word && next.text != "'" && next.text != ",") break;
        }
        std::string w = comparison_word(token);
        if (!is_stop_or_generic(w)) words.push_back(std::move(w));
    }
    return words;
}

// The outputs a question writes where it says what it asks, apart from those the capability's own
// name writes: an output's symbol ("K", "HS", "theta_site"), its symbol in words ("p
// value", "Ne over N", "p-distance"), or the words its meaning opens with, two at least ("Menhinick
// index", "number of segregating sites"). In output order of finding, each once.
std::vector<size_t> written_results(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    const auto [start, end] = asking_words(procedure, tokens);
    const std::vector<std::vector<size_t>> runs = name_runs(procedure, tokens, start, end);
    std::vector<std::pair<size_t, std::vector<size_t>>> found;  // each output with the tokens that write it
    std::vector<bool> used(tokens.size(), false);
    auto add = [&](size_t output, std::vector<size_t> at) {
        at.erase(std::unique(at.begin(), at.end()), at.end());  // the pieces of one word are one token
        for (size_t i : at) used[i] = true;
        found.emplace_back(output, std::move(at));
    };

    for (const WrittenSymbol& written : symbols_in_words(procedure, tokens, start, end))
        add(written.output, written.at);
    std::vector<std::string_view> symbols;
    for (const ProcedureOutput& output : procedure.outputs) symbols.push_back(output.symbol);
    for (size_t i = start; i < end; ++i) {
        const QuestionToken& token = tokens[i];
        if (token.kind != TokenKind::Word || used[i]) continue;
        if (token.lower.find('-') != std::string::npos) continue;  // a word in pieces, read above
        // A symbol and a generic word after it are one name, as "p-value" is: "p value" is no p.
        if (i + 1 < end && tokens[i + 1].kind == TokenKind::Word &&
            in_table(GENERIC_WORDS, comparison_word(tokens[i + 1])))
            continue;
        // The symbol itself, by the one lookup of symbols; a stop word ("he", "a") names a
        // result only written with the symbol's own case ("He").
        const text::SymbolLookup lookup = text::lookup_symbol(symbols, token.text);
        if (!lookup.index) continue;
        if (symbols[*lookup.index] != token.text && is_stop_word(token.lower)) continue;
        add(*lookup.index, {i});
    }

    // The words a meaning opens with, in a row among the question's own.
    std::vector<std::pair<std::string, size_t>> words;
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word) continue;
        std::string w = comparison_word(tokens[i]);
        if (!is_stop_or_generic(w)) words.emplace_back(std::move(w), i);
    }
    for (size_t o = 0; o < procedure.outputs.size(); ++o) {
        const std::vector<std::string> phrase = meaning_phrase(procedure.outputs[o].meaning);
        if (phrase.size() < 2) continue;
        if (std::optional<std::vector<size_t>> at = run_of(words, phrase)) add(o, *at);
    }
    std::erase_if(found, [&](const auto& one) { return written_by_the_name(one.second, runs); });
    // A result written inside the writing of another is that other's part: "Ne" of "Ne divided by
    // the census", "most frequent k-mer" of "count of the most frequent k-mer".
    auto inside_another = [&](const std::pair<size_t, std::vector<size_t>>& one) {
        return std::any_of(found.begin(), found.end(), [&](const std::pair<size_t, std::vector<size_t>>& other) {
            return other.second.size() > one.second.size() &&
                   std::all_of(one.second.begin(), one.second.end(), [&](size_t i) {
                       return std::find(other.second.begin(), other.second.end(), i) != other.second.end();
                   });
        });
    };
    std::vector<size_t> results;
    for (const auto& one : found)
        if (!inside_another(one) && std::find(results.begin(), results.end(), one.first) == results.end())
            results.push_back(one.first);
    return results;
}

std::string symbols_text(const std::vector<std::string>& symbols) {
    std::string out;
    for (size_t i = 0; i < symbols.size(); ++i)
        out += (i == 0 ? "" : i + 1 == symbols.size() ? " and " : ", ") + symbols[i];
    return out;
}

}  // namespace

WordSet output_word_set(const ProcedureOutput& output) {
    WordSet set;
    for (std::string& w : content_words(output.meaning)) set.insert(std::move(w));
    for (std::string& piece : symbol_pieces(output.symbol)) set.insert(std::move(piece));
    set.insert(normalize_word(text::to_lower(output.symbol)));
    return set;
}

std::vector<std::string> asked_words(const std::vector<QuestionToken>& tokens) {
    std::vector<std::string> words;
    for (const std::string& w : asked_phrase_words(tokens)) {
        words.push_back(normalize_word(w));
        if (w.find('-') == std::string::npos) continue;
        for (const std::string& piece : cut_at(w, '-'))
            if (!piece.empty()) words.push_back(normalize_word(piece));
    }
    std::erase_if(words, is_stop_or_generic);
    return words;
}

std::vector<size_t> output_named_by(const std::vector<ProcedureOutput>& outputs, const std::string& head_word) {
    std::vector<size_t> named;
    for (size_t i = 0; i < outputs.size(); ++i) {
        std::optional<std::string> last = last_head_word(outputs[i].meaning);
        std::vector<std::string> pieces = symbol_pieces(outputs[i].symbol);
        if ((last && *last == head_word) || std::find(pieces.begin(), pieces.end(), head_word) != pieces.end())
            named.push_back(i);
    }
    return named;
}

std::optional<TargetCandidate> target_candidate(size_t output, const WordSet& output_words,
                                                const std::string& head_word, const std::vector<std::string>& asked,
                                                const WordSet& asked_set, const Procedure& procedure) {
    if (!output_words.contains(head_word)) return std::nullopt;
    const ProcedureOutput& out = procedure.outputs[output];
    TargetCandidate candidate;
    candidate.symbol = out.symbol;
    for (const std::string& w : asked)
        if (output_words.contains(w)) ++candidate.overlap;
    WordSet unasked;
    for (std::string& w : content_words(out.meaning))
        if (!asked_set.contains(w) && !in_table(GENERIC_WORDS, w)) unasked.insert(std::move(w));
    for (const QuestionToken& token : tokenize_question(out.meaning))
        if (is_lone_capital(token)) unasked.insert(capital_letter_element(token.text));
    candidate.unasked = unasked.size();
    return candidate;
}

std::optional<std::string> find_target(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    std::vector<WordSet> output_sets;
    for (const ProcedureOutput& output : procedure.outputs) output_sets.push_back(output_word_set(output));
    if (std::optional<std::string> written = by_written_symbol(procedure, tokens)) return written;
    std::vector<std::string> asked = asked_words(tokens);
    if (std::optional<std::string> head = head_word_of(asked))
        return by_asked_phrase(procedure, output_sets, asked, *head);
    return by_asked_span(procedure, tokens);
}

AskedResult asked_result(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    AskedResult result{find_target(procedure, tokens), std::nullopt};
    const WordSet name_words = capability_name_words(procedure);
    std::vector<std::string> named;
    for (size_t output : written_results(procedure, tokens)) named.push_back(procedure.outputs[output].symbol);
    if (named.empty()) return result;
    if (result.target && std::find(named.begin(), named.end(), *result.target) != named.end()) return result;
    if (named.size() > 1) {
        result.doubt = fmt::format("the question names the results {}: ask for one", symbols_text(named));
        result.target.reset();
        return result;
    }
    // The one result written is the one asked, unless the question's words read another one by words
    // of their own; a head word of the capability's name (the "fit" of "Lineweaver-Burk fit") or of
    // the result written (the "index" of "Menhinick index") picks no other result.
    const std::optional<std::string> head = head_word_of(asked_words(tokens));
    const auto written = std::find_if(procedure.outputs.begin(), procedure.outputs.end(),
                                      [&](const ProcedureOutput& output) { return output.symbol == named.front(); });
    if (!result.target || (head && (name_words.contains(*head) || output_word_set(*written).contains(*head)))) {
        result.target = named.front();
        return result;
    }
    result.doubt = fmt::format("the question names the result {}, but asks for {}", named.front(), *result.target);
    result.target.reset();
    return result;
}

}  // namespace tal::ask
