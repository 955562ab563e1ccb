#include "intent/names.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "intent/units.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace msg {
constexpr std::string_view fits_several = "\"{}\" fits more than one input: {}; name it by its symbol";
constexpr std::string_view candidate = "{} ({})";
}  // namespace msg

namespace {

constexpr size_t longest_symbol = 6;

using tal::text::is_ascii_letter;
using tal::text::is_ascii_upper;
using tal::text::is_digit;

// Letters and digits of names: ASCII, and above U+00A9 whatever Unicode calls alphabetic or numeric.
bool is_name_character(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c) || is_digit(c);
    return c > 0xA9 && tal::text::is_alphanumeric(c);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::vector<std::string> phrase_stems(const std::vector<Word>& words) {
    std::vector<std::string> stems;
    for (const std::string& word : content_words(words)) {
        std::string_view rest = word;
        for (;;) {
            size_t dash = rest.find('-');
            std::string stem = word_stem(rest.substr(0, dash));
            if (!stem.empty()) stems.push_back(std::move(stem));
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
    }
    return stems;
}

std::vector<std::string> text_stems(std::string_view text) {
    std::vector<std::string> stems;
    size_t run_start = std::string_view::npos;
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it) {
        if (is_name_character(*it)) {
            if (run_start == std::string_view::npos) run_start = it.byte_offset();
        } else if (run_start != std::string_view::npos) {
            stems.push_back(word_stem(text.substr(run_start, it.byte_offset() - run_start)));
            run_start = std::string_view::npos;
        }
    }
    if (run_start != std::string_view::npos) stems.push_back(word_stem(text.substr(run_start)));
    return stems;
}

NamedInput name_input(const std::vector<ViewField>& fields, const std::vector<Word>& words) {
    if (fields.empty() || words.empty()) return NoInput{};
    std::vector<std::string> phrase = phrase_stems(words);

    // A symbol anywhere in the phrase decides; the other words must then all describe that input.
    auto named_by_symbol = [&](const ViewField& field) -> NamedInput {
        const std::string symbol_stem = word_stem(field.symbol);
        const std::vector<std::string> meaning = text_stems(field.meaning);
        for (const std::string& stem : phrase)
            if (stem != symbol_stem && !contains(meaning, stem) && stem != "input" && stem != "value") return NoInput{};
        return &field;
    };
    for (const Word& word : words)
        for (const ViewField& field : fields)
            if (word.text == field.symbol) return named_by_symbol(field);
    // Without case only when no word names an input exactly, only for symbols of several characters
    // ("a" is not "A"), and only when one symbol fits: "N_aa" must not land in n_AA beside n_Aa.
    std::vector<const ViewField*> longer;
    std::vector<std::string_view> symbols;
    for (const ViewField& field : fields)
        if (tal::text::char_count(field.symbol) > 1) {
            longer.push_back(&field);
            symbols.push_back(field.symbol);
        }
    for (const Word& word : words) {
        const tal::text::SymbolLookup found = tal::text::lookup_symbol(symbols, word.text);
        if (found.ambiguous()) return tal::text::symbol_fits_message(word.text, symbols, found.fits);
        if (found.index) return named_by_symbol(*longer[*found.index]);
    }
    if (phrase.empty()) return NoInput{};

    std::vector<const ViewField*> candidates;
    std::vector<const ViewField*> exact;
    for (const ViewField& field : fields) {
        std::vector<std::string> meaning = text_stems(field.meaning);
        if (meaning.empty()) continue;
        if (!std::all_of(phrase.begin(), phrase.end(), [&](const std::string& s) { return contains(meaning, s); }))
            continue;
        candidates.push_back(&field);
        if (meaning == phrase) exact.push_back(&field);
    }
    if (candidates.empty()) return NoInput{};
    if (candidates.size() == 1) return candidates.front();
    if (exact.size() == 1) return exact.front();
    std::string listed;
    for (const ViewField* field : candidates) {
        if (!listed.empty()) listed += ", ";
        listed += fmt::format(msg::candidate, field->symbol, field->meaning);
    }
    return fmt::format(msg::fits_several, words_text(words), listed);
}

std::optional<std::string> first_symbol_word(const std::vector<Word>& words) {
    for (const Word& word : words) {
        const std::string& t = word.text;
        if (t.empty() || t.size() > longest_symbol || !is_ascii_letter(t[0])) continue;
        bool plain = std::all_of(t.begin(), t.end(),
                                 [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; });
        if (!plain) continue;
        bool digit = std::any_of(t.begin(), t.end(), is_digit);
        bool capitals = t.size() >= 2 && std::count_if(t.begin(), t.end(), is_ascii_upper) >= 2;
        if (!digit && !capitals) continue;
        if (read_unit_word({word}, 0)) continue;  // "MHz", "KHZ"
        return t;
    }
    return std::nullopt;
}

bool is_symbol_word(const std::vector<Word>& words) {
    if (words.size() != 1) return false;
    const std::string& t = words.front().text;
    if (t.size() > longest_symbol) return false;
    if (std::any_of(t.begin(), t.end(), is_digit)) return true;
    return t.size() >= 2 && std::all_of(t.begin(), t.end(), is_ascii_upper);
}

std::string symbols_text(const std::vector<ViewField>& fields) {
    std::string text;
    for (const ViewField& field : fields) {
        if (!text.empty()) text += ", ";
        text += field.symbol;
    }
    return text;
}

}  // namespace talvio::intent
