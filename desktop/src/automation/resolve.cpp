/*
 * Turns the words of an automation step into positions and ids that the rest of the program can
 * act on. Model and capability names are compared after normalise_name has been applied to both
 * sides, while inputs go through a symbol lookup and screen titles through lower-cased text. No
 * state is kept between calls. Failures come back as error results carrying one of the messages
 * below, except that an input matching nothing is a success holding no position.
 */
#include "automation/resolve.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/identity.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {
namespace msg {
constexpr auto no_model = "no model \"{}\" in this app";
constexpr auto no_index = "this model has no index";
constexpr auto no_capability = "no capability \"{}\" in {}";
constexpr auto no_number = "there is no number {}: {} on screen";
constexpr auto no_title = "nothing titled \"{}\" on screen";
}  // namespace msg
}  // namespace

tal::Result<std::optional<size_t>> resolve_input(const std::vector<FormInput>& inputs, std::string_view name,
                                                 const std::optional<std::string>& skip) {
    // Settled before the lookup: with n_A skipped and n_a listed, the name n_A would otherwise
    // fall through to n_a by ignoring case.
    if (skip && *skip == name) return std::optional<size_t>();
    // Maps a position among the remaining symbols back to one in inputs: with a, b, c and a
    // skipped, c is found at 1 and rows[1] gives 2.
    std::vector<size_t> rows;
    std::vector<std::string_view> symbols;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (skip && *skip == inputs[i].symbol) continue;
        rows.push_back(i);
        symbols.push_back(inputs[i].symbol);
    }
    const tal::text::SymbolLookup found = tal::text::lookup_symbol(symbols, name);
    if (found.index) return std::optional<size_t>(rows[*found.index]);
    if (found.ambiguous()) return tal::other_error(tal::text::symbol_fits_message(name, symbols, found.fits));
    return std::optional<size_t>();
}

std::string normalise_name(std::string_view text) {
    std::string out;
    for (char32_t c : tal::text::code_points(tal::text::trim(text))) {
        // Each blank or hyphen gives its own underscore, so "a - b" becomes "a___b" and does not
        // match "a_b".
        if (c == '-' || tal::text::is_white_space(c)) out += '_';
        else tal::text::append_utf8(out, tal::text::ascii_lower(c));
    }
    return out;
}

tal::Result<std::string> resolve_model(std::string_view text) {
    std::string wanted = normalise_name(text);
    if (wanted == model_id) return std::string(model_id);
    if (const IndexModel* row = find_index_model(load_model_index(), model_id);
        row && normalise_name(row->display) == wanted)
        return std::string(model_id);
    return tal::other_error(fmt::format(msg::no_model, text));
}

tal::Result<std::string> resolve_capability(std::string_view model, std::string_view text) {
    const IndexModel* row = find_index_model(load_model_index(), model);
    if (!row) return tal::other_error(msg::no_index);
    std::string wanted = normalise_name(text);
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps)
            if (cap.id == text || normalise_name(cap.id) == wanted) return cap.id;
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps)
            if (normalise_name(cap.title) == wanted) return cap.id;
    return tal::other_error(fmt::format(msg::no_capability, text, row->display));
}

tal::Result<size_t> pick_target(const std::variant<uint64_t, std::string>& target,
                                const std::vector<std::string>& titles) {
    if (const uint64_t* n = std::get_if<uint64_t>(&target)) {
        // The check comes before the subtraction, since 0 would wrap around; with three titles, 1
        // to 3 give 0 to 2.
        if (*n >= 1 && *n <= titles.size()) return size_t(*n - 1);
        return tal::other_error(fmt::format(msg::no_number, *n, titles.size()));
    }
    const std::string& title = std::get<std::string>(target);
    const std::string wanted = tal::text::to_lower(title);
    std::vector<std::string> lowered;
    lowered.reserve(titles.size());
    for (const std::string& t : titles) lowered.push_back(tal::text::to_lower(t));
    // A full pass for whole titles comes first, so "rate" picks "Rate" even when "Growth rate" is
    // listed before it.
    for (size_t i = 0; i < lowered.size(); ++i)
        if (lowered[i] == wanted) return i;
    std::vector<std::string> words(1);
    for (char32_t c : tal::text::code_points(wanted)) {
        if (tal::text::is_white_space(c)) {
            // A new word opens only after a non-empty one, so leading and repeated blanks add no
            // empty words.
            if (!words.back().empty()) words.emplace_back();
        } else {
            words.back() += tal::text::encode_utf8(c);
        }
    }
    // Trailing white space leaves an empty last word, which is dropped because find would match it
    // in every title.
    if (words.back().empty()) words.pop_back();
    for (size_t i = 0; i < lowered.size(); ++i) {
        // Words match as substrings in any order, so "rate" also fits "separate"; the first
        // fitting title wins, without an ambiguity error.
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& w) { return lowered[i].find(w) != std::string::npos; });
        if (all) return i;
    }
    return tal::other_error(fmt::format(msg::no_title, title));
}

}  // namespace talvio
