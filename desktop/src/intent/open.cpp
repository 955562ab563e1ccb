#include "intent/open.hpp"

#include <algorithm>
#include <span>

#include "data/capability.hpp"
#include "data/index.hpp"
#include "intent/phrases.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view no_match = "no capability matches \"{}\" (try search)";
constexpr std::string_view several =
    "Several capabilities match \"{}\": {}. The search shows them; say \"choose 1\" (or another number).";
}  // namespace msg

// How many hits the open reader weighs.
constexpr size_t open_search_limit = 12;
// How many candidates the "several" reply names.
constexpr size_t named_candidates = 4;

constexpr std::string_view opening_phrases[] = {"open up",  "open",  "go to",  "take me to",  "show me",   "show",
                                                "bring up", "load",  "launch", "navigate to", "switch to", "i want",
                                                "jump to",  "start", "use",    "pull up",     "display"};
constexpr std::string_view leading_words[] = {"a", "an", "up", "my", "the"};
constexpr std::string_view interface_nouns[] = {"capability", "calculator", "page",   "one",     "model", "tool",
                                                "app",        "screen",     "please", "section", "topic"};
constexpr std::string_view other_readers_words[] = {"zoom", "bigger", "larger", "smaller", "enlarged", "fullscreen"};

// Lower case with "-" and "_" as blanks: how a typed model name is compared with the index.
std::string model_name_key(std::string_view text) {
    std::string key = tal::text::to_lower(text);
    for (char& c : key)
        if (c == '-' || c == '_') c = ' ';
    return key;
}

std::vector<std::string> hit_stems(const SearchHit& hit) {
    const std::string text = hit.name + " " + hit.key + " " + hit.topic + " " + hit.model_display;
    std::vector<std::string> stems;
    size_t i = 0;
    size_t start = std::string::npos;
    while (i <= text.size()) {
        bool alnum = false;
        size_t length = 1;
        if (i < text.size()) {
            auto decoded = tal::text::decode_at(text, i);
            alnum = tal::text::is_alphanumeric(decoded.code_point);
            length = decoded.length;
        }
        if (alnum && start == std::string::npos) start = i;
        if (!alnum && start != std::string::npos) {
            std::string stem = word_stem(std::string_view(text).substr(start, i - start));
            if (!stem.empty()) stems.push_back(std::move(stem));
            start = std::string::npos;
        }
        i += length;
    }
    return stems;
}

}  // namespace

const OpenServices& model_open_services() {
    static const OpenServices services{
        [](std::string_view query, size_t limit) { return search_model(query, limit); },
        [](const SearchHit& hit, const std::vector<std::string>& symbols) {
            return first_with_inputs(std::span<const SearchHit>(&hit, 1), symbols).has_value();
        }};
    return services;
}

ClauseOutcome plan_open(const std::vector<Word>& words, const std::vector<std::string>& later_symbols,
                        const OpenServices& services) {
    const size_t skip = longest_opening(words, opening_phrases);
    if (skip == 0) return NotRead{};

    std::vector<Word> name_words;
    for (size_t i = skip; i < words.size(); ++i)
        if (words[i].lower != "?") name_words.push_back(words[i]);
    while (!name_words.empty() && is_in(name_words.front().lower, leading_words)) name_words.erase(name_words.begin());
    std::erase_if(name_words, [](const Word& w) { return is_in(w.lower, interface_nouns); });
    if (name_words.empty()) return NotRead{};
    const std::string name = words_text(name_words);

    const std::string name_key = model_name_key(name);
    for (const IndexModel& model : load_model_index())
        if (model_name_key(model.display) == name_key || model_name_key(model.id) == name_key)
            return PlanPiece{{act::Open{model.id, std::nullopt}}, std::nullopt};

    if (has_any(words, other_readers_words)) return NotRead{};

    std::vector<std::string> name_stems;
    for (const Word& word : name_words) {
        std::string_view lower = word.lower;
        for (;;) {
            size_t dash = lower.find('-');
            std::string stem = word_stem(lower.substr(0, dash));
            if (!stem.empty()) name_stems.push_back(std::move(stem));
            if (dash == std::string_view::npos) break;
            lower.remove_prefix(dash + 1);
        }
    }

    std::vector<SearchHit> kept;
    for (SearchHit& hit : services.search(name, open_search_limit)) {
        const std::vector<std::string> stems = hit_stems(hit);
        size_t matches = 0;
        for (const std::string& stem : name_stems)
            if (std::find(stems.begin(), stems.end(), stem) != stems.end()) ++matches;
        if (3 * matches >= 2 * name_stems.size()) kept.push_back(std::move(hit));
    }
    if (kept.empty()) return fill(msg::no_match, {name});

    std::vector<const SearchHit*> candidates;
    for (const SearchHit& hit : kept)
        if (later_symbols.empty() || services.has_inputs(hit, later_symbols)) candidates.push_back(&hit);
    if (candidates.empty())
        for (const SearchHit& hit : kept) candidates.push_back(&hit);

    const SearchHit& first = *candidates.front();
    const bool open_first = candidates.size() == 1 || first.score * 0.8f > candidates[1]->score ||
                            (!later_symbols.empty() && candidates.size() < kept.size());
    if (open_first) return PlanPiece{{act::Open{std::string(first.model_id), first.key}}, std::nullopt};

    std::string names;
    for (size_t i = 0; i < candidates.size() && i < named_candidates; ++i) {
        if (i > 0) names += "; ";
        names += candidates[i]->name;
    }
    return PlanPiece{{act::Search{name}}, fill(msg::several, {name, names})};
}

}  // namespace talvio::intent
