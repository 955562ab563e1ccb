#include "intent/open.hpp"

#include <algorithm>
#include <span>

#include "base/identity.hpp"
#include "data/capability.hpp"
#include "data/index.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "tal/pystr.hpp"
#include "tal/text.hpp"
#include "tal/lexicon.hpp"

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
// Besides the articles of the lexicon.
constexpr std::string_view leading_words[] = {"up", "my"};
constexpr std::string_view interface_nouns[] = {"capability", "calculator", "page",   "one",     "model", "tool",
                                                "app",        "screen",     "section", "topic"};

// A word before a capability's name that names nothing: an article of the lexicon, "up", "my".
bool leading_word(const Word& word) {
    return is_in(word.lower, leading_words) || listed(tal::lexicon::articles, word);
}

// A word about the page that names no capability, or politeness among it.
bool interface_word(const Word& word) {
    return is_in(word.lower, interface_nouns) || listed(tal::lexicon::politeness, word) ||
           listed(tal::lexicon::thanks, word);
}
constexpr std::string_view other_readers_words[] = {"zoom", "bigger", "larger", "smaller", "enlarged", "fullscreen"};

// Lower case with "-" and "_" as blanks: how a typed model name is compared with the index.
std::string model_name_key(std::string_view text) {
    std::string key = tal::text::to_lower(text);
    for (char& c : key)
        if (c == '-' || c == '_') c = ' ';
    return key;
}

// The name words of a clause that opens something: the words after its opening phrase, without "?",
// the leading words and the interface nouns. None when no opening phrase starts the clause.
std::optional<std::vector<Word>> name_words_of(const std::vector<Word>& words) {
    const size_t skip = longest_opening(words, opening_phrases);
    if (skip == 0) return std::nullopt;
    std::vector<Word> name_words;
    name_words.reserve(words.size() - skip);
    for (size_t i = skip; i < words.size(); ++i)
        if (words[i].lower != "?") name_words.push_back(words[i]);
    size_t leading = 0;
    while (leading < name_words.size() && leading_word(name_words[leading])) ++leading;
    name_words.erase(name_words.begin(), name_words.begin() + std::ptrdiff_t(leading));
    std::erase_if(name_words, [](const Word& w) { return interface_word(w); });
    return name_words;
}

// A capability of this model with its name cut into words as a sentence would be.
struct NamedCapability {
    std::string key;
    std::vector<std::string> words;  // lower case
};

const std::vector<NamedCapability>& named_capabilities() {
    static const std::vector<NamedCapability> named = [] {
        std::vector<NamedCapability> list;
        const IndexModel* row = find_index_model(load_model_index(), model_id);
        if (row == nullptr) return list;
        for (const IndexTopic& topic : row->topics)
            for (const CapabilityTriple& cap : topic.caps) {
                NamedCapability entry{cap.id, {}};
                for (const Word& word : sentence_words(cap.title)) entry.words.push_back(word.lower);
                list.push_back(std::move(entry));
            }
        return list;
    }();
    return named;
}

// The capability whose whole name the words spell, or whose key is their one word.
const NamedCapability* capability_named(const std::vector<Word>& words) {
    for (const NamedCapability& cap : named_capabilities()) {
        if (words.size() == 1 && words.front().lower == cap.key) return &cap;
        if (cap.words.size() != words.size()) continue;
        bool same = true;
        for (size_t i = 0; i < words.size() && same; ++i) same = words[i].lower == cap.words[i];
        if (same) return &cap;
    }
    return nullptr;
}

// The stems of each maximal run of letters and digits of a text, in order.
void add_run_stems(std::string_view text, std::vector<std::string>& stems) {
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
            std::string stem = word_stem(text.substr(start, i - start));
            if (!stem.empty()) stems.push_back(std::move(stem));
            start = std::string::npos;
        }
        i += length;
    }
}

std::vector<std::string> hit_stems(const SearchHit& hit) {
    std::vector<std::string> stems;
    add_run_stems(hit.name + " " + hit.key + " " + hit.topic + " " + hit.model_display, stems);
    return stems;
}

// Whether a stem of the name is one of the hit's words. A piece of a hyphenated word ("parameter" of
// "two-parameter", "menten" of "Michaelis-Menten") counts only when the name holds every piece of it:
// a word found only inside another names nothing of its own.
bool hit_has_stem(const SearchHit& hit, const std::vector<std::string>& name_stems, const std::string& stem) {
    bool found = false;
    for (const std::string& chunk :
         tal::pystr::str_split(hit.name + " " + hit.key + " " + hit.topic + " " + hit.model_display)) {
        std::vector<std::string> pieces;
        add_run_stems(chunk, pieces);
        if (std::find(pieces.begin(), pieces.end(), stem) == pieces.end()) continue;
        if (chunk.find('-') == std::string::npos || pieces.size() < 2) return true;
        found = found || std::all_of(pieces.begin(), pieces.end(), [&](const std::string& piece) {
                    return std::find(name_stems.begin(), name_stems.end(), piece) != name_stems.end();
                });
    }
    return found;
}

// The words a clause that opens a capability found by search has read: its opening phrase, leading
// words and interface nouns, and each name word whose stems are all the capability's own. A word
// the capability does not have ("open GC content zebra") was not read.
WordsRead read_by_hit(const std::vector<Word>& words, const SearchHit& hit) {
    WordsRead read = none_read(words);
    const size_t skip = longest_opening(words, opening_phrases);
    mark_read(read, 0, skip);
    const std::vector<std::string> stems = hit_stems(hit);
    std::vector<std::string> name_stems;
    add_run_stems(hit.name, name_stems);
    // A preposition is read only inside the words of a name that holds it there ("rate of growth").
    for (size_t i = skip; i < words.size(); ++i) {
        if (leading_word(words[i]) || interface_word(words[i])) {
            read[i] = true;
            continue;
        }
        if (is_preposition(words[i])) {
            read[i] = false;
            if (i > skip && i + 1 < words.size())
                for (size_t j = 1; j + 1 < name_stems.size(); ++j)
                    if (name_stems[j] == words[i].lower && name_stems[j - 1] == word_stem(words[i - 1].lower))
                        read[i] = true;
            continue;
        }
        std::vector<std::string> own;
        add_run_stems(words[i].lower, own);
        read[i] = std::all_of(own.begin(), own.end(),
                              [&](const std::string& s) { return std::find(stems.begin(), stems.end(), s) != stems.end(); });
    }
    return read;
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

std::optional<ClauseOutcome> plan_open_by_name(const std::vector<Word>& words) {
    const std::optional<std::vector<Word>> name_words = name_words_of(words);
    if (!name_words || name_words->empty()) return std::nullopt;
    const NamedCapability* cap = capability_named(*name_words);
    if (cap == nullptr) return std::nullopt;
    return read_piece({act::Open{std::string(model_id), cap->key}}, all_read(words));
}

size_t capability_name_at(const std::vector<Word>& words, size_t at) {
    size_t longest = 0;
    for (const NamedCapability& cap : named_capabilities()) {
        const size_t n = cap.words.size();
        if (n <= longest || at + n > words.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = words[at + i].lower == cap.words[i];
        if (same) longest = n;
    }
    return longest;
}

bool opens_without_name(const std::vector<Word>& clause) {
    const std::optional<std::vector<Word>> name_words = name_words_of(strip_politeness(clause));
    return name_words && name_words->empty();
}

bool may_precede_opened_name(const Word& word) {
    const std::string& w = word.lower;
    if (w == "?" || leading_word(word) || interface_word(word) || is_politeness_word(word)) return true;
    static const std::vector<std::string> opening_words = [] {
        std::vector<std::string> list;
        for (std::string_view phrase : opening_phrases)
            for (const Word& part : sentence_words(phrase)) list.push_back(part.lower);
        return list;
    }();
    return std::find(opening_words.begin(), opening_words.end(), w) != opening_words.end();
}

ClauseOutcome plan_open(const std::vector<Word>& words, const std::vector<std::string>& later_symbols,
                        const OpenServices& services) {
    const std::optional<std::vector<Word>> opened = name_words_of(words);
    if (!opened || opened->empty()) return NotRead{};
    const std::vector<Word>& name_words = *opened;
    const std::string name = words_text(name_words);

    const std::string name_key = model_name_key(name);
    for (const IndexModel& model : load_model_index())
        if (model_name_key(model.display) == name_key || model_name_key(model.id) == name_key)
            return read_piece({act::Open{model.id, std::nullopt}}, all_read(words));

    if (has_any(words, other_readers_words)) return NotRead{};

    // A name word is cut where the hits' texts are, at every mark and not only at "-", so that
    // "Good's" has the stems "good" and "s" that the capability's name gives.
    std::vector<std::string> name_stems;
    for (const Word& word : name_words) add_run_stems(word.lower, name_stems);

    std::vector<SearchHit> kept;
    for (SearchHit& hit : services.search(name, open_search_limit)) {
        size_t matches = 0;
        for (const std::string& stem : name_stems)
            if (hit_has_stem(hit, name_stems, stem)) ++matches;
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
    if (open_first) return read_piece({act::Open{std::string(first.model_id), first.key}}, read_by_hit(words, first));

    std::string names;
    for (size_t i = 0; i < candidates.size() && i < named_candidates; ++i) {
        if (i > 0) names += "; ";
        names += candidates[i]->name;
    }
    // Several fit: the name is searched for as written, every word of it.
    return PlanPiece{{act::Search{name}}, fill(msg::several, {name, names}), all_read(words)};
}

}  // namespace talvio::intent
