#include "engine/value_units.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/value_reading.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/lexicon.hpp"
#include "splitters.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// The pieces of a symbol after its first "_": "cM" of d_cM.
std::vector<std::string_view> symbol_pieces(std::string_view symbol) {
    std::vector<std::string_view> pieces;
    size_t at = symbol.find('_');
    while (at != std::string_view::npos) {
        const size_t next = symbol.find('_', at + 1);
        pieces.push_back(
            symbol.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return pieces;
}
template <class = void>
std::vector<std::string_view> symbol_pieces(std::string&&) = delete;

bool has_capital_after_first(std::string_view word) {
    return word.size() > 1 && std::any_of(word.begin() + 1, word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A written unit is the own unit: as written when its case carries meaning ("mM" is not "nM"),
// else in any case and with or without a final "s" ("Centimorgan" for centimorgans).
bool same_unit(std::string_view written, std::string_view own) {
    if (written == own) return true;
    if (has_capital_after_first(written) || has_capital_after_first(own)) return false;
    const auto singular = [](std::string_view w) {
        std::string lower = text::to_ascii_lower(w);
        if (lower.size() > 2 && lower.back() == 's') lower.pop_back();
        return lower;
    };
    return singular(written) == singular(own);
}

}  // namespace

const Dimension* kind_dimension(const Model& model, const ProcedureInput& input) {
    auto kind = model.kinds.find(input.kind);
    if (kind == model.kinds.end() || kind->second.dim == Dimension{}) return nullptr;
    return &kind->second.dim;
}

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    for (const TextPiece& word :
         pieces_between(text, [](char32_t c) { return !(text::is_alphanumeric(c) || c == U'\u00b5'); }))
        words.push_back(word.text);
    return words;
}

bool is_own_unit(const ProcedureInput& input, std::string_view unit) {
    const std::vector<std::string_view> written = words_of(unit);
    if (written.size() != 1 || written.front().size() != text::trim(unit).size()) return false;
    // A piece of the symbol is the unit only of an input whose meaning names one: "cM" of d_cM, a
    // distance in centimorgans. The "f" of N_f and the "max" of mu_max are no units.
    const std::optional<std::string> own = input_unit_of(input);
    if (!own) return false;
    for (std::string_view piece : symbol_pieces(input.symbol))
        if (piece == unit) return true;
    return same_unit(text::trim(unit), *own);
}

bool takes_percent(const ProcedureInput& input) {
    static constexpr std::string_view shares[] = {"fraction",      "fractions",  "fractional",  "proportion",
                                                  "proportions",   "frequency",  "frequencies", "probability",
                                                  "probabilities", "percentage", "percentages", "percent"};
    for (std::string_view word : words_of(input.meaning))
        if (std::find(std::begin(shares), std::end(shares), text::to_ascii_lower(word)) != std::end(shares))
            return true;
    const std::string_view meaning = input.meaning;
    for (size_t at = meaning.find("0 to 1"); at != std::string_view::npos; at = meaning.find("0 to 1", at + 1)) {
        const size_t end = at + 6;
        const bool starts = at == 0 || !(text::is_digit(meaning[at - 1]) || meaning[at - 1] == '.');
        const bool ends = end == meaning.size() || !(text::is_digit(meaning[end]) || meaning[end] == '.');
        if (starts && ends) return true;
    }
    return false;
}

std::optional<std::string> input_unit_of(const ProcedureInput& input) {
    // Besides the articles and pronouns of the lexicon ("in the", "in that").
    static constexpr std::string_view no_unit[] = {"each", "one", "its", "their"};
    const std::vector<std::string_view> words = words_of(input.meaning);
    // The unit ends the meaning ("sodium concentration in mM"): "in successive generations" names
    // none.
    if (words.size() >= 2) {
        const std::string_view in = words[words.size() - 2], unit = words.back();
        const std::string next = text::to_lower(unit);
        const lexicon::Written written = lexicon::Splitters::cut_from(unit);
        const bool stop = std::find(std::begin(no_unit), std::end(no_unit), next) != std::end(no_unit) ||
                          lexicon::holds(lexicon::articles, written) || lexicon::holds(lexicon::pronouns, written);
        if (text::to_ascii_lower(in) == "in" && !stop && text::is_alphabetic(text::decode_at(unit, 0).code_point))
            return std::string(unit);
    }
    // A piece of the symbol is no unit to offer: the "m" of N_m stands for males, not metres.
    return std::nullopt;
}

}  // namespace tal
