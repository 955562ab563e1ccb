/*
 * Turns a clause into a search of the capabilities or into a pick, by position, from a list on
 * screen. plan_search cuts the opening phrase and the empty words around the query and keeps the
 * rest as free text. plan_choose settles which list is meant, the search results or the readings,
 * and hands the readings to choose_reading. An outcome is an action with the words it accounts
 * for, a message for the user, or NotRead when the clause is not of this kind. Positions count
 * from 1 and are checked against the list's size before an action is made; the view is only read.
 */
#include "intent/choose.hpp"

#include "intent/ordinal.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view no_results = "there are no search results (search first)";
constexpr std::string_view results_range = "there are {} search results, not {}";
constexpr std::string_view no_reading = "no other reading is on screen (ask a question first)";
constexpr std::string_view which_reading = "which reading: {}";
constexpr std::string_view readings_range = "there are {} other readings, not {}";
}  // namespace msg

constexpr std::string_view search_phrases[] = {"search for",
                                               "search",
                                               "look for",
                                               "look up",
                                               "lookup",
                                               "find me",
                                               "search the app for",
                                               "is there",
                                               "are there",
                                               "where is",
                                               "where are",
                                               "show me capabilities for",
                                               "show me capabilities about",
                                               "find capabilities for",
                                               "find capabilities about",
                                               "capabilities for",
                                               "capabilities about",
                                               "find"};
constexpr std::string_view query_leading_words[] = {
    "a",     "an",    "on",     "to",      "the",      "for",       "any",        "some",        "with",
    "about", "stuff", "things", "related", "anything", "something", "capability", "capabilities"};
constexpr std::string_view reading_words[] = {"reading",    "readings",    "closest",
                                              "suggestion", "alternative", "interpretation"};
constexpr std::string_view result_words[] = {"result", "results", "option", "hit",
                                             "one",    "match",   "entry",  "capability"};
constexpr std::string_view choose_verbs[] = {"go",   "use",  "try",   "pick",   "open",
                                             "take", "show", "click", "choose", "select"};
constexpr std::string_view picking_verbs[] = {"pick", "choose", "select"};
// In choose_reading these stand in for a missing position and mean the first item. In plan_choose
// they only count as words read.
constexpr std::string_view moving_words[] = {"next", "other", "another", "alternative"};

// The words a choose clause reads: its verbs and nouns, and the ordinal.
WordsRead choose_words_read(const std::vector<Word>& words, const std::optional<OrdinalAt>& ordinal) {
    WordsRead read = none_read(words);
    for (WordList list :
         {WordList(reading_words), WordList(result_words), WordList(choose_verbs), WordList(moving_words)})
        mark_listed(read, words, list);
    mark_listed(read, words, {"list"});
    // "the second result from the list": "from" says where the result is chosen.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        // A "from" that leads anywhere else stays unread, so the record does not claim words this
        // clause reader ignored.
        if (words[i].lower != "from") continue;
        size_t next = i + 1;
        while (next < words.size() && is_meaningless(words[next])) ++next;
        if (next < words.size() && is_in(words[next].lower, {"list", "results", "search"})) mark_read(read, i);
    }
    if (ordinal) mark_read(read, ordinal->at, ordinal->words);
    return read;
}

// The closest capabilities take precedence over the other readings when there are any. The action
// carries only a position, so whoever carries it out has to count in the list chosen by this same
// rule.
ClauseOutcome choose_reading(const std::vector<Word>& words, const PlannerView& view) {
    const std::vector<std::string>& list = view.closest.empty() ? view.other_readings : view.closest;
    const uint64_t k = list.size();
    if (k == 0) return std::string(msg::no_reading);
    const std::optional<OrdinalAt> ordinal = find_ordinal_at(words, k);
    std::optional<uint64_t> n;
    if (ordinal) n = ordinal->position;
    if (!n) {
        // Without a position, "another reading" takes item 1, while a clause with no such word
        // gets the list back as a question, as in "which reading: A; B".
        if (!has_any(words, moving_words)) {
            std::string names;
            for (size_t i = 0; i < list.size(); ++i) {
                if (i > 0) names += "; ";
                names += list[i];
            }
            return fill(msg::which_reading, {names});
        }
        n = 1;
    }
    // With 3 readings, positions 0 and 4 both end here, the latter as "there are 3 other readings,
    // not 4".
    if (*n == 0 || *n > k) return fill(msg::readings_range, {std::to_string(k), std::to_string(*n)});
    return read_piece({act::Reading{*n}}, choose_words_read(words, ordinal));
}

}  // namespace

// The opening is measured in words, so "search for" gives a skip of 2 and the query starts at the
// third word.
ClauseOutcome plan_search(const std::vector<Word>& words) {
    const size_t skip = longest_opening(words, search_phrases);
    if (skip == 0) return NotRead{};
    // A bare "find" also opens a clause that names an input to solve for (see plan_solve_for), so
    // it does not make a search by itself. "find me" has a skip of 2 and passes.
    if (words.front().lower == "find" && skip == 1) return NotRead{};
    std::vector<Word> query;
    for (size_t i = skip; i < words.size(); ++i)
        if (words[i].lower != "?") query.push_back(words[i]);
    // Words that lead into the query ("search for some capabilities about diversity"), and words
    // without meaning among them ("search please for diversity"), are not searched for; a second
    // preposition in a row is the query's own ("search for for loops").
    size_t leading = 0;
    // Stops at the first word that is neither a leading word nor meaningless, so the same words
    // further inside the query are kept.
    while (leading < query.size() &&
           (is_in(query[leading].lower, query_leading_words) || is_meaningless(query[leading]))) {
        // For the first query word the one before it is the last word of the opening. In "search
        // for for loops" that is "for", two prepositions meet at once, and the query stays "for
        // loops".
        const Word& before = leading > 0 ? query[leading - 1] : words[skip - 1];
        if (is_preposition(query[leading]) && is_preposition(before)) break;
        ++leading;
    }
    // The query can be empty from here on, as after "search" alone; the Search action is made all
    // the same.
    query.erase(query.begin(), query.begin() + std::ptrdiff_t(leading));
    // Words without meaning at the query's end say nothing of what is searched for ("search for
    // diversity now").
    while (!query.empty() && is_meaningless(query.back())) query.pop_back();
    // What is searched for is free text: every word of it is read as the search's own words.
    return read_piece({act::Search{words_text(query)}}, all_read(words));
}

// Needs a noun of the list together with a verb ("open result 2"), or a picking verb by itself
// ("pick 2"). A reading word is tested first and wins even while search results are on screen.
ClauseOutcome plan_choose(const std::vector<Word>& words, const PlannerView& view) {
    const bool reading = has_any(words, reading_words);
    if (reading) return choose_reading(words, view);
    const bool results = has_any(words, result_words) && has_any(words, choose_verbs);
    if (!results && !has_any(words, picking_verbs)) return NotRead{};

    const uint64_t r = view.search_results.size();
    if (r == 0) {
        // With no results the closest capabilities are the list left to pick from. Failing that,
        // only a clause that says "result" or "results" is told to search first; the others are
        // not read.
        if (!view.closest.empty()) return choose_reading(words, view);
        if (has_any(words, {"results", "result"})) return std::string(msg::no_results);
        return NotRead{};
    }
    const std::optional<OrdinalAt> ordinal = find_ordinal_at(words, r);
    // Unlike in choose_reading, a clause without a position is not answered with a question, and
    // "another" does not mean the first.
    if (!ordinal) return NotRead{};
    const std::optional<uint64_t> n = ordinal->position;
    if (*n >= 1 && *n <= r) return read_piece({act::Choose{*n}}, choose_words_read(words, ordinal));
    return fill(msg::results_range, {std::to_string(r), std::to_string(*n)});
}

}  // namespace talvio::intent
