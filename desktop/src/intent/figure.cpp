/*
 * Turns clauses about figures into actions: step to the next or previous one, show or enlarge a
 * certain one, or open the Figures tab. plan_figure_request reads free wording, while
 * is_figure_phrase and plan_figure_phrase handle two-word phrases such as "next one".
 * find_figure_reference settles which figure is meant, by position before title. The planned
 * answer is loaded into the view before its titles are counted or matched, so that numbers refer
 * to that answer's figures. Figure numbers count from 1, and an enlargement is written back to the
 * view for whatever is planned with it next.
 */
#include "intent/figure.hpp"

#include <algorithm>

#include "action/arguments.hpp"
#include "action/state_keys.hpp"
#include "intent/names.hpp"
#include "intent/numbers.hpp"
#include "intent/ordinal.hpp"
#include "intent/phrases.hpp"
#include "tal/lexicon.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view out_of_range = "there are {} figures, not {}";
constexpr std::string_view several_fit = "more than one figure fits: {} (say {})";
constexpr std::string_view none_on_screen = "there is no figure on screen";
constexpr std::string_view none_in_answer = "there is no figure on screen now (the answer has none)";
constexpr std::string_view no_capability = "there is no figure on screen (open a capability first)";
}  // namespace msg

constexpr std::string_view figure_nouns[] = {"plot",    "graph",   "chart",   "image",  "figure",
                                             "figures", "diagram", "picture", "drawing"};
// Nouns that may have a number right after them, as in "figure 3". It is narrower than
// figure_nouns: "image 3" is not read as a number by this rule.
constexpr std::string_view numbered_nouns[] = {"plot", "graph", "chart", "figure"};
// These serve twice: plan_figure_request marks them as read, and title_reference leaves them out
// of the title query. A word added here can therefore no longer help to find a figure by its
// title.
constexpr std::string_view request_words[] = {
    "figure", "figures", "graph",  "plot",    "chart",    "diagram", "picture",  "image",   "drawing",    "show",
    "me",     "bigger",  "larger", "enlarge", "zoom",     "into",    "full",     "screen",  "fullscreen", "make",
    "view",   "open",    "see",    "blow",    "up",       "expand",  "maximize", "magnify", "take",       "screenshot",
    "big",    "large",   "let",     "look",     "closer",  "close",    "at",
    "of",     "on",      "in",     "larger",  "enlarged", "display", "versus",   "vs"};
// Words for several figures: they name no one title ("a screenshot of the diagrams").
constexpr std::string_view plural_figure_nouns[] = {"plots",   "graphs",   "charts",   "images",
                                                    "figures", "diagrams", "pictures", "drawings"};

constexpr std::string_view next_words[] = {"following", "forward", "next"};
constexpr std::string_view previous_words[] = {"prev", "back", "before", "earlier", "previous", "preceding"};
constexpr std::string_view figure_words[] = {"one", "plot", "graph", "chart", "image", "figure", "picture", "diagram"};
// Keeps stepping words about something else from moving the figures: "next page" is short enough
// to pass as a step, and only "page" stops it.
constexpr std::string_view page_words[] = {"home", "page", "reading", "result"};
constexpr std::string_view zoom_words[] = {"big",    "zoom",    "large",   "bigger",   "larger",    "expand",
                                           "closer", "enlarge", "magnify", "maximize", "fullscreen"};
constexpr std::string_view zoom_phrases[] = {"full screen", "blow up", "close up"};
constexpr std::string_view show_verbs[] = {"go", "see", "show", "open", "view", "look", "display"};
constexpr std::string_view plural_figure_words[] = {"plots", "graphs", "figures"};
// "make the text bigger" has a word of size but is not about a figure; a word from this list makes
// plan_figure_request decline.
constexpr std::string_view window_words[] = {"font", "text", "window"};

// Gives either the number or a message, never NoFigure. With 4 figures, 5 yields "there are 4
// figures, not 5", and 0 is refused as well.
FigureReference numbered(uint64_t k, size_t n) {
    if (k >= 1 && k <= n) return k;
    return fill(msg::out_of_range, {std::to_string(n), std::to_string(k)});
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// Finds the figure whose title contains every stem of the words that are left once request words
// and fillers are gone. Among several such titles the one with the fewest stems wins, being the
// closest fit; a tie becomes a message that lists the choices. The pointer to the read words may
// be null.
FigureReference title_reference(const std::vector<Word>& words, const PlannerView& view, std::string_view naming,
                                WordsRead* read) {
    std::vector<std::string> query;
    std::vector<size_t> query_at;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        // The stop words go as content_words leaves them out.
        if (is_in(word.lower, request_words) || is_in(word.lower, plural_figure_nouns) || is_known_filler(word))
            continue;
        // Cut at "-" as titles are: "chi-square" is the "chi" and "square" of a title.
        for (std::string& stem : phrase_stems({word})) {
            query.push_back(std::move(stem));
            // Runs parallel to query, one entry for each stem, so a word cut in two has its place
            // recorded twice.
            query_at.push_back(i);
        }
    }
    // Every word of the query is in the title found.
    auto named = [&](uint64_t number) -> FigureReference {
        // The words are marked only once a single title is settled; with no match or a tie they
        // stay unread.
        if (read != nullptr)
            for (size_t at : query_at) mark_read(*read, at);
        return number;
    };
    // An empty query has to stop here, because all_of is true for an empty range and every title
    // would then fit.
    if (query.empty() || view.figure_titles.empty()) return NoFigure{};
    struct Candidate {
        uint64_t number;
        size_t stems;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < view.figure_titles.size(); ++i) {
        std::vector<std::string> stems = text_stems(view.figure_titles[i]);
        bool all = std::all_of(query.begin(), query.end(), [&](const std::string& q) {
            return std::find(stems.begin(), stems.end(), q) != stems.end();
        });
        if (all) candidates.push_back(Candidate{i + 1, stems.size()});
    }
    // The stable sort keeps titles with equally many stems in the order of their figure numbers,
    // which is the order the message lists them in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.stems < b.stems; });
    if (candidates.empty()) return NoFigure{};
    // Titles of 2 and 4 stems settle on the first; titles of 2, 2 and 4 leave the first two level,
    // and only those two are offered.
    if (candidates.size() == 1 || candidates[0].stems < candidates[1].stems) return named(candidates[0].number);
    // The level ones by their numbers, which tell apart titles the words cannot ("Aa" and "aa").
    std::vector<std::string> fitting;
    std::string says;
    for (size_t i = 0; i < candidates.size() && candidates[i].stems == candidates[0].stems; ++i) {
        const std::string number = std::to_string(candidates[i].number);
        fitting.push_back(number + " \"" + view.figure_titles[candidates[i].number - 1] + "\"");
        // The separator depends on whether another level title follows. Three of them read: "show
        // figure 1", "show figure 3" or "show figure 4".
        if (i > 0) says += i + 1 < candidates.size() && candidates[i + 1].stems == candidates[0].stems ? ", " : " or ";
        says += "\"" + fill(naming, {number}) + "\"";
    }
    return fill(msg::several_fit, {joined(fitting, "; "), says});
}

// "the plot of gc content", "look at the graph", "zoom in on it", "in full screen": a preposition
// leads to what follows it. First, last, after "me" or a verb of showing, or before "me" or a word
// of size, it leads nowhere.
void unmark_stray_prepositions(WordsRead& read, const std::vector<Word>& words) {
    constexpr std::string_view leads_nowhere[] = {"me", "bigger", "larger", "big", "large", "enlarged"};
    for (size_t i = 0; i < words.size(); ++i) {
        if (!is_preposition(words[i])) continue;
        // These pairs are exempt from the test below, which would otherwise unmark the "at" of
        // "look at" because "look" is a verb of showing, and the "in" of a closing "zoom in".
        const bool after_zoom = i > 0 && words[i - 1].lower == "zoom" && is_in(words[i].lower, {"in", "into"});
        const bool look_at = i > 0 && words[i - 1].lower == "look" && words[i].lower == "at";
        if (after_zoom || look_at) continue;
        // The checks for the first and last word must come first, since the later ones look at the
        // neighbours on both sides.
        if (i == 0 || i + 1 == words.size() || words[i - 1].lower == "me" || is_in(words[i - 1].lower, show_verbs) ||
            is_in(words[i + 1].lower, leads_nowhere))
            mark_unread(read, i);
    }
}

bool has_zoom(const std::vector<Word>& words) {
    if (has_any(words, zoom_words)) return true;
    for (std::string_view phrase : zoom_phrases)
        if (find_phrase(words, phrase)) return true;
    return false;
}

// Prefers the enlarged figure, then the current one, then figure 1. plan_figure_request calls it
// only after it has turned away an empty list of titles, so figure 1 exists.
uint64_t default_figure(const PlannerView& view) {
    if (view.enlarged_figure) return *view.enlarged_figure;
    if (view.current_figure) return *view.current_figure;
    return 1;
}

}  // namespace

// A position counts only if the clause has a figure noun; otherwise the title alone decides. An
// ordinal is tried first, then digits after a noun, then the title words. A position out of range
// returns its message at once and does not fall through to the titles.
FigureReference find_figure_reference(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers,
                                      WordsRead* read, std::string_view naming) {
    auto noun = std::find_if(words.begin(), words.end(), [](const Word& w) { return is_in(w.lower, figure_nouns); });
    // Must come before the titles are counted below, as the count is the range for positions.
    load_planned_answer(view, answers);
    if (read != nullptr) mark_listed(*read, words, figure_nouns);
    if (noun != words.end()) {
        const size_t n = view.figure_titles.size();
        if (auto k = find_ordinal_at(words, n)) {
            if (read != nullptr) mark_read(*read, k->at, k->words);
            return numbered(k->position, n);
        }
        auto numbered_noun = std::find_if(words.begin(), words.end(),
                                          [](const Word& w) { return is_in(w.lower, numbered_nouns); });
        // Only the first numbered noun is looked at, and only the word directly after it: "plot 2"
        // gives 2, while "plot number 2" gets nothing from this step.
        if (numbered_noun != words.end() && numbered_noun + 1 != words.end())
            if (auto k = digits_value((numbered_noun + 1)->lower)) {
                if (read != nullptr) mark_read(*read, size_t(numbered_noun - words.begin()) + 1);
                return numbered(*k, n);
            }
    }
    return title_reference(words, view, naming, read);
}

namespace {

// The words of a short figure phrase that say something: without fillers, two words ending in "one".
std::optional<std::vector<Word>> figure_phrase_words(const std::vector<Word>& words) {
    std::vector<Word> said;
    for (const Word& word : words)
        if (!is_known_filler(word)) said.push_back(word);
    if (said.size() != 2 || said.back().lower != "one") return std::nullopt;
    return said;
}

}  // namespace

// Tells whether a clause is such a phrase without loading the answer or changing the view. A step
// word is enough by itself, but an ordinal such as "second one" counts only while a figure is
// current or enlarged, since it could otherwise mean an item of another list.
bool is_figure_phrase(const std::vector<Word>& words, const PlannerView& view) {
    const auto said = figure_phrase_words(words);
    if (!said) return false;
    const Word& first = said->front();
    if (is_in(first.lower, next_words) || is_in(first.lower, previous_words)) return true;
    // The 99 is passed where plan_figure_phrase passes the number of titles, which are not loaded
    // here. Only the presence of a position is used; its range is checked in plan_figure_phrase.
    return (view.current_figure || view.enlarged_figure) && find_ordinal({first}, 99).has_value();
}

ClauseOutcome plan_figure_phrase(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers) {
    const auto said = figure_phrase_words(words);
    if (!said) return NotRead{};
    load_planned_answer(view, answers);
    if (view.figure_titles.empty()) return std::string(msg::none_on_screen);
    const Word& first = said->front();
    if (is_in(first.lower, next_words)) return read_piece({act::NextFigure{}}, all_read(words));
    if (is_in(first.lower, previous_words)) return read_piece({act::PreviousFigure{}}, all_read(words));
    const std::optional<uint64_t> position = find_ordinal({first}, view.figure_titles.size());
    if (!position) return NotRead{};
    FigureReference reference = numbered(*position, view.figure_titles.size());
    if (auto* message = std::get_if<std::string>(&reference)) return std::move(*message);
    // Cannot throw: numbered gives a message or a number, and the message has just been returned.
    const uint64_t k = std::get<uint64_t>(reference);
    // As the figure before it was shown: enlarged, or one at a time.
    if (view.enlarged_figure || !view.figures_one_at_a_time) {
        // Recorded so that a later clause planned with this view takes figure k as the enlarged
        // one.
        view.enlarged_figure = k;
        return read_piece({act::Enlarge{k}}, all_read(words));
    }
    return read_piece({act::Figure{k}}, all_read(words));
}

// Tries a step to the next or previous figure first, then decides whether the clause aims at a
// figure at all, and only then which one. Words are marked as read along the way, because some
// messages are given only when the whole clause is accounted for.
ClauseOutcome plan_figure_request(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers) {
    const bool next = has_any(words, next_words);
    const bool previous = has_any(words, previous_words);
    const bool figure_word = has_any(words, figure_words);
    // "next back figure" asks for two ways at once.
    if (next && previous) return NotRead{};
    WordsRead read = none_read(words);
    for (WordList list :
         {WordList(request_words), WordList(next_words), WordList(previous_words), WordList(figure_words),
          WordList(zoom_words), WordList(show_verbs), WordList(plural_figure_words)})
        mark_listed(read, words, list);
    mark_listed(read, words, tal::lexicon::listed_words(tal::lexicon::pronouns));
    mark_listed(read, words, {"in"});
    // Has to follow the marking above, as it takes back prepositions that the word lists have just
    // marked.
    unmark_stray_prepositions(read, words);
    // Exactly one direction, in a clause that is very short ("previous") or has a figure word
    // ("show me the next plot"). A longer clause with "before" or "back" but no figure word is not
    // taken as a step.
    if (next != previous && (words.size() < 3 || figure_word) && !has_any(words, page_words)) {
        load_planned_answer(view, answers);
        // Only a clause about figures learns there are none: "search for drift before you choose the
        // second one" is no request of the figure before.
        if (view.figure_titles.empty())
            return every_word_read(words, read) ? ClauseOutcome{std::string(msg::none_on_screen)} : NotRead{};
        if (next) return read_piece({act::NextFigure{}}, std::move(read));
        return read_piece({act::PreviousFigure{}}, std::move(read));
    }

    const bool zooms = has_zoom(words);
    const bool plural = has_any(words, plural_figure_words);
    // With a verb of showing, a figure word, a plural or a word of size is enough ("show the
    // graph"). Without one it takes a word of size, or a figure word with a position: "third
    // graph" counts, "the graph" does not.
    bool targets = false;
    if (has_any(words, show_verbs)) targets = zooms || figure_word || plural;
    else targets = zooms;
    if (!targets) targets = figure_word && find_ordinal(words, 99).has_value();
    if (!targets) return NotRead{};
    if (has_any(words, window_words)) return NotRead{};

    // The last argument is the wording offered when several titles fit. It follows the same
    // condition as the choice between Enlarge and Figure at the end, so the suggested clause leads
    // to the same kind of action. The call also loads the answer, which the test for empty titles
    // below depends on.
    FigureReference reference = find_figure_reference(
        words, view, answers, &read, zooms || !view.figures_one_at_a_time ? "enlarge figure {}" : "show figure {}");
    if (auto* message = std::get_if<std::string>(&reference)) return std::move(*message);
    // Null when no figure was named; the choices further down then fall back on a default or on
    // the tab.
    const uint64_t* named = std::get_if<uint64_t>(&reference);

    // There is no figure to show: said only to a clause about figures, one that asks to enlarge or
    // whose every word the figure reader reads ("show me the Punnett square plot bigger"; "open the Hill
    // plot" opens a capability, and "grab the second one" is no figure's).
    const bool about_figures = zooms || every_word_read(words, read);
    // Outside a capability the message goes only to a clause that has a figure word or fits a
    // title, and that is about figures as a whole.
    if (view.view != state_keys::capability_view) {
        if ((!figure_word && named == nullptr) || !about_figures) return NotRead{};
        return std::string(msg::no_capability);
    }
    if (view.figure_titles.empty()) {
        if ((!figure_word && !zooms) || !about_figures) return NotRead{};
        return std::string(msg::none_in_answer);
    }
    uint64_t k = 0;
    // The order matters: a named figure beats the default, and the tab is opened only when no
    // single figure is meant.
    if (named != nullptr) {
        k = *named;
    } else if (figure_word) {
        k = default_figure(view);
    } else if (zooms && (words.size() < 4 || std::any_of(words.begin(), words.end(), is_demonstrative))) {
        // Wording about size alone is trusted to mean a figure only in a clause under four words
        // ("zoom in") or with a demonstrative ("make this bigger").
        k = default_figure(view);
    } else if (plural) {
        // In "show graphs" the plural is neither a figure word nor part of a title query, so no
        // single figure results and the Figures tab is opened.
        return read_piece({act::SelectTab{Tab::Figures}}, std::move(read));
    } else {
        return NotRead{};
    }
    // When the figures are not shown one at a time, a request to show one is carried out by
    // enlarging it, even if no word of size was said.
    if (zooms || !view.figures_one_at_a_time) {
        view.enlarged_figure = k;
        return read_piece({act::Enlarge{k}}, std::move(read));
    }
    return read_piece({act::Figure{k}}, std::move(read));
}

}  // namespace talvio::intent
