#include "intent/interface.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "action/state_keys.hpp"
#include "intent/figure.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "tal/pystr.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view version = "This is TALVIO {}.";
constexpr std::string_view no_region =
    "no part of the window is called \"{}\"; a picture can show the window, the answer, the inputs, the figures, "
    "one figure or the explanation";
constexpr std::string_view not_on_screen = "the {} is not on screen now";
constexpr std::string_view nothing_to_copy = "there is no answer to copy (open a capability first)";
constexpr std::string_view nothing_to_close = "nothing to close: no figure is enlarged and the About box is not open";
constexpr std::string_view no_banner = "no question's banner is on screen";
constexpr std::string_view home_already = "This is the home page already.";
}  // namespace msg

constexpr std::string_view quit_phrases[] = {"quit",
                                             "exit",
                                             "quit talvio",
                                             "quit the app",
                                             "exit the app",
                                             "close talvio",
                                             "close the app",
                                             "close the window",
                                             "quit the program",
                                             "exit the program",
                                             "close the program"};
constexpr std::string_view home_names[] = {"home", "main", "start", "front", "beginning"};
constexpr std::string_view home_words[] = {"go",   "me",    "to",    "us",     "the",    "all",      "way",      "get",
                                           "back", "take",  "home",  "page",   "main",   "show",     "open",     "head",
                                           "jump", "start", "bring", "screen", "return", "navigate", "beginning",
                                           "front"};
constexpr std::string_view panel_nouns[] = {"nav", "menu", "pane", "side", "panel", "drawer", "sidebar", "navigation"};
constexpr std::string_view show_words[] = {"show", "open", "bring", "reveal", "expand", "unhide", "display"};
constexpr std::string_view hide_words[] = {"hide", "close", "remove", "dismiss", "collapse", "minimize"};
constexpr std::string_view switch_words[] = {"flip", "toggle", "switch"};
// "switch the sidebar on", "switch off the menu": the way to switch, read as show and hide.
constexpr std::string_view on_words[] = {"on"};
// "bring up the menu".
constexpr std::string_view panel_particles[] = {"up"};
constexpr std::string_view off_words[] = {"off"};
constexpr std::string_view dark_words[] = {"dark", "night", "black", "darker"};
constexpr std::string_view light_words[] = {"day", "light", "white", "bright", "lighter", "brighter"};
constexpr std::string_view theme_nouns[] = {"mode",   "theme",  "modes",   "color",      "themes",    "colors",
                                            "colour", "scheme", "colours", "background", "appearance"};
constexpr std::string_view theme_verbs[] = {"go",   "use",    "set",    "put",    "turn",   "make",
                                            "flip", "switch", "change", "toggle", "enable", "activate"};
// Words that switch the theme named off, so the other one on ("turn dark mode off"). Negations ("not",
// "don't") are not here: the planner refuses a negated request by their form.
constexpr std::string_view switching_off[] = {"off", "exit", "disable", "deactivate"};
constexpr std::string_view other_words[] = {"opposite", "other"};
// "turn on dark mode" asks for the theme it names; the figures follow the theme ("make the figure dark").
constexpr std::string_view theme_read_too[] = {"on", "figure", "figures"};
constexpr std::string_view version_words[] = {"version", "which",   "what",   "show", "tell",
                                              "running", "program", "talvio", "is",   "this", "it"};
constexpr std::string_view copy_words[] = {"copy", "answer", "result", "it"};
constexpr std::string_view about_phrases[] = {
    "about",          "about box",          "show about",         "open about",         "about the app",
    "about this app", "show the about box", "open the about box", "show about this app"};
// "show the about dialog": the About box by another of its names.
constexpr std::string_view about_openers[] = {"show", "open"};
constexpr std::string_view about_nouns[] = {"box", "dialog", "window", "app"};
constexpr std::string_view shot_words[] = {"capture", "snapshot", "screenshot", "screengrab", "screenshots"};
constexpr std::string_view picture_nouns[] = {"png", "shot", "photo", "image", "picture"};
constexpr std::string_view picture_verbs[] = {"get", "take", "save", "grab", "make"};
constexpr std::string_view region_openers[] = {"screenshot", "screengrab", "snapshot", "capture"};
constexpr std::string_view not_region[] = {"called", "named", "to", "of", "as"};
constexpr std::string_view region_enders[] = {"called", "named", "as", "to"};
constexpr std::string_view whole_window[] = {"app", "all", "whole", "window", "screen", "everything"};
constexpr std::string_view closing_phrases[] = {"esc",
                                                "done",
                                                "back",
                                                "close",
                                                "escape",
                                                "dismiss",
                                                "go back",
                                                "close it",
                                                "close this",
                                                "close that",
                                                "dismiss it",
                                                "normal size",
                                                "close about",
                                                "back to normal",
                                                "shrink it back",
                                                "make it normal",
                                                "close the plot",
                                                "exit fullscreen",
                                                "close the popup",
                                                "close the image",
                                                "close the graph",
                                                "close the figure",
                                                "exit full screen",
                                                "close the window",
                                                "close the picture",
                                                "leave full screen",
                                                "close the about box",
                                                "close the enlarged figure"};
constexpr std::string_view banner_phrases[] = {"hide the banner",    "close the banner",   "hide the reading",
                                               "close the reading",  "close the message",  "close the question",
                                               "dismiss the banner", "dismiss the message"};

struct RegionRow {
    std::vector<std::string> words;
    std::string_view region;
};
const std::vector<RegionRow>& region_rows() {
    static const std::vector<RegionRow> rows = {
        {{"enlarged", "zoomed", "big"}, "enlarged"},
        {{"figures", "graphs", "plots", "charts", "diagrams"}, "figures"},
        {{"answer", "result", "results", "output", "outputs"}, "answer"},
        {{"inputs", "form", "values"}, "inputs"},
        {{"explanation", "meaning", "formula"}, "explanation"},
        {{"navigation", "sidebar", "menu"}, "navigation"},
        {{"search"}, "search_box"},
        {{"question", "banner"}, "reading"},
        {{"top"}, "top_bar"},
    };
    return rows;
}

std::string replaced(std::string text, std::string_view from, char to) {
    for (char& c : text)
        if (from.find(c) != std::string_view::npos) c = to;
    return text;
}

// "switch to dark mode", "go to the other theme", "change into light mode": "to" right after the verb.
void mark_verb_particle(WordsRead& read, const std::vector<Word>& words) {
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (is_in(words[i].lower, theme_verbs) && is_in(words[i + 1].lower, {"to", "into"})) mark_read(read, i + 1);
}

// "on" and "off" have their place right after a verb ("switch on the sidebar", "turn off dark mode")
// or at the clause's end ("dark mode on"); anywhere else they say nothing a form reads.
void mark_particles(WordsRead& read, const std::vector<Word>& words, WordList particles, WordList verbs) {
    for (size_t i = 0; i < words.size(); ++i)
        if (is_in(words[i].lower, particles) && (i + 1 == words.size() || (i > 0 && is_in(words[i - 1].lower, verbs))))
            mark_read(read, i);
}

// "close the big picture", "close the enlarged graph": "close" and words that only say which figure,
// however large it is shown, close it as "close the figure" does; no word of size makes it a zoom.
bool closes_a_figure(std::string_view clause_text) {
    constexpr std::string_view figure_words[] = {"figure", "graph",  "plot",   "chart",   "picture",  "image",
                                                 "diagram", "big",   "large",  "bigger",  "larger",   "enlarged",
                                                 "zoomed",  "full",  "screen", "fullscreen", "the",   "this",
                                                 "that",    "it"};
    constexpr std::string_view nouns[] = {"figure", "graph", "plot", "chart", "picture", "image", "diagram"};
    const std::vector<std::string> words = tal::pystr::str_split(clause_text);
    if (words.size() < 2 || words.front() != "close") return false;
    bool noun = false;
    for (size_t i = 1; i < words.size(); ++i) {
        if (!is_in(words[i], figure_words)) return false;
        noun = noun || is_in(words[i], nouns);
    }
    return noun;
}

// A piece of a reader that reads its clause whole (an exact phrase, or a list every word must be in).
PlanPiece whole_piece(Action action, const std::vector<Word>& words) {
    return read_piece({std::move(action)}, all_read(words));
}
// A reader given only the clause text compares all of it: the sentence plan counts every word read.
PlanPiece piece(Action action) { return PlanPiece{{std::move(action)}, std::nullopt, {}}; }

// Where the words that say which part of the window to picture stand: [begin, end) of the clause,
// after the word that opens them ("of", "screenshot"); begin is the clause's size when there are none.
struct RegionSpan {
    size_t begin = 0;
    size_t end = 0;
};
RegionSpan region_span(const std::vector<Word>& words) {
    RegionSpan span{words.size(), words.size()};
    auto of = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.lower == "of"; });
    if (of != words.end()) {
        span.begin = size_t(of - words.begin()) + 1;
    } else {
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            if (is_in(words[i].lower, region_openers) && !is_in(words[i + 1].lower, not_region)) {
                span.begin = i + 1;
                break;
            }
        }
    }
    span.end = span.begin;
    while (span.end < words.size() && !is_in(words[span.end].lower, region_enders)) ++span.end;
    return span;
}

}  // namespace

ClauseOutcome plan_quit(std::string_view clause_text) {
    if (is_in(clause_text, quit_phrases)) return piece(act::Quit{});
    return NotRead{};
}

ClauseOutcome plan_home(const std::vector<Word>& words) {
    if (!has_any(words, home_names)) return NotRead{};
    for (const Word& word : words)
        if (!is_in(word.lower, home_words) && !is_meaningless(word)) return NotRead{};
    if (words.size() == 1 && !is_in(words[0].lower, {"home", "main", "beginning"})) return NotRead{};
    // "go back to the start": "back" and "to" stand between the verb and where it goes; "back" may
    // itself lead there ("back to the start", "back home").
    for (size_t i = 0; i < words.size(); ++i) {
        const bool leads_back = i == 0 && words[i].lower == "back" && i + 1 < words.size() &&
                                (words[i + 1].lower == "to" || is_in(words[i + 1].lower, home_names));
        if (is_in(words[i].lower, {"to", "back"}) && (i == 0 || i + 1 == words.size()) && !leads_back)
            return NotRead{};
    }
    return whole_piece(act::Home{}, words);
}

ClauseOutcome plan_navigation(const std::vector<Word>& words) {
    if (!has_any(words, panel_nouns) || has_any(words, {"theme", "figure"})) return NotRead{};
    const bool show = has_any(words, show_words) || has_any(words, on_words);
    const bool hide = has_any(words, hide_words) || has_any(words, off_words);
    WordsRead read = none_read(words);
    for (WordList list : {WordList(panel_nouns), WordList(show_words), WordList(hide_words), WordList(switch_words),
                          WordList(panel_particles)})
        mark_listed(read, words, list);
    for (WordList verbs : {WordList(show_words), WordList(hide_words), WordList(switch_words), WordList(theme_verbs)}) {
        mark_particles(read, words, on_words, verbs);
        mark_particles(read, words, off_words, verbs);
    }
    if (hide && !show) return read_piece({act::Nav{Visibility::Hide}}, std::move(read));
    if (show && !hide) return read_piece({act::Nav{Visibility::Show}}, std::move(read));
    if (has_any(words, switch_words)) return read_piece({act::Nav{Visibility::Toggle}}, std::move(read));
    return NotRead{};
}

ClauseOutcome plan_theme(const std::vector<Word>& words) {
    const bool dark = has_any(words, dark_words);
    const bool light = has_any(words, light_words);
    const bool noun = has_any(words, theme_nouns);
    const bool verb = has_any(words, theme_verbs);
    if (dark && light) return NotRead{};
    WordsRead read = none_read(words);
    for (WordList list : {WordList(dark_words), WordList(light_words), WordList(theme_nouns), WordList(theme_verbs),
                          WordList(other_words)})
        mark_listed(read, words, list);
    if (dark || light) {
        if (!noun && !verb && words.size() > 2) return NotRead{};
        // "on" and "off" together say no one way.
        if (has_word(words, "on") && has_any(words, switching_off)) return NotRead{};
        bool want_dark = dark;
        if (has_any(words, switching_off)) want_dark = !want_dark;
        mark_listed(read, words, {"figure", "figures"});
        for (WordList list : {WordList(on_words), WordList(switching_off)}) mark_particles(read, words, list, theme_verbs);
        // "exit dark mode", "disable the dark theme": verbs of their own.
        for (size_t i = 0; i < words.size(); ++i)
            if (is_in(words[i].lower, switching_off) && !is_in(words[i].lower, off_words)) mark_read(read, i);
        // "make it dark": the window.
        mark_listed(read, words, {"it"});
        mark_verb_particle(read, words);
        return read_piece({act::Theme{want_dark ? ThemeChoice::Dark : ThemeChoice::Light}}, std::move(read));
    }
    if (noun && (verb || has_any(words, other_words)) && !has_any(words, {"graph", "figure"})) {
        // "toggle the sidebar theme": the theme the panel is drawn in is the window's.
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (is_in(words[i].lower, panel_nouns) && is_in(words[i + 1].lower, theme_nouns)) mark_read(read, i);
        // "switch to the other theme": "to" goes to somewhere named.
        if (has_any(words, other_words)) mark_verb_particle(read, words);
        return read_piece({act::Theme{ThemeChoice::Toggle}}, std::move(read));
    }
    return NotRead{};
}

ClauseOutcome plan_about(std::string_view clause_text) {
    if (is_in(clause_text, about_phrases)) return piece(act::About{});
    // [show | open] [the] about [the | this] box, dialog, window or app.
    const std::vector<std::string> words = tal::pystr::str_split(clause_text);
    size_t at = 0;
    if (at < words.size() && is_in(words[at], about_openers)) ++at;
    if (at < words.size() && words[at] == "the") ++at;
    if (at + 1 < words.size() && words[at] == "about") ++at;
    else return NotRead{};
    if (at + 1 < words.size() && is_in(words[at], {"the", "this"})) ++at;
    if (at + 1 == words.size() && is_in(words[at], about_nouns)) return piece(act::About{});
    return NotRead{};
}

ClauseOutcome plan_version(const std::vector<Word>& words, std::string_view clause_text, const PlannerView& view) {
    const bool asked = (has_word(words, "version") && has_any(words, {"which", "what", "show", "tell"})) ||
                       clause_text == "version";
    if (!asked) return NotRead{};
    WordsRead read = none_read(words);
    mark_listed(read, words, version_words);
    // "tell me the version", "show me the version": the one it is told to.
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].lower == "me" && is_in(words[i - 1].lower, {"tell", "show"})) mark_read(read, i);
    return PlanPiece{{}, fill(msg::version, {view.app_version}), std::move(read)};
}

ClauseOutcome plan_screenshot(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers) {
    const bool trigger = has_any(words, shot_words) || (has_any(words, picture_nouns) && has_any(words, picture_verbs));
    if (!trigger) return NotRead{};
    WordsRead read = none_read(words);
    // The words that name the file ("as shot.png", "called ...") are read with it.
    for (WordList list : {WordList(shot_words), WordList(picture_nouns), WordList(picture_verbs)})
        mark_listed(read, words, list);

    std::optional<std::string> file;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].lower.size() >= 4 && words[i].lower.ends_with(".png")) {
            file = words[i].text;
            mark_read(read, i);
            if (i > 0 && is_in(words[i - 1].lower, region_enders)) mark_read(read, i - 1);  // "as shot.png"
            break;
        }

    const RegionSpan span = region_span(words);
    if (span.begin < span.end) mark_read(read, span.begin - 1);  // "of", or the opener
    const std::vector<Word> region(words.begin() + std::ptrdiff_t(span.begin), words.begin() + std::ptrdiff_t(span.end));
    WordsRead region_read = none_read(region);
    std::optional<std::string> name;
    // "take a screenshot now": words without meaning name no part.
    const bool names_part = std::any_of(region.begin(), region.end(), [](const Word& w) { return !is_meaningless(w); });
    if (names_part && !has_any(region, whole_window)) {
        FigureReference reference =
            find_figure_reference(region, view, answers, &region_read, "take a screenshot of figure {}");
        if (auto* message = std::get_if<std::string>(&reference)) return std::move(*message);
        if (const auto* number = std::get_if<uint64_t>(&reference)) {
            if (view.enlarged_figure == *number) name = "enlarged_figure";
            else name = "figure:" + std::to_string(*number);
        } else {
            region_read = none_read(region);
            for (const RegionRow& row : region_rows()) {
                for (size_t i = 0; i < region.size(); ++i)
                    if (has_stem(row.words, region[i].lower)) {
                        region_read[i] = true;
                        name = std::string(row.region);
                    }
                if (name) break;
            }
            if (!name) return fill(msg::no_region, {words_text(region)});
            // The words of the region's own name: "box" of "the search box".
            for (size_t i = 0; i < region.size(); ++i)
                for (const std::string& part : tal::pystr::str_split(*name, "_"))
                    if (region[i].lower == part) region_read[i] = true;
            // "the enlarged figure": the noun of the region named.
            if (*name == "enlarged")
                for (size_t i = 0; i < region.size(); ++i)
                    if (is_in(region[i].lower, {"figure", "graph", "plot", "chart", "picture", "image"}))
                        region_read[i] = true;
        }
        if (!view.regions_stale && !view.regions.empty() &&
            std::find(view.regions.begin(), view.regions.end(), *name) == view.regions.end())
            return fill(msg::not_on_screen, {replaced(*name, "_:", ' ')});
    } else {
        mark_listed(region_read, region, whole_window);
    }
    for (size_t i = 0; i < region.size(); ++i)
        if (region_read[i]) mark_read(read, span.begin + i);
    if (!file) file = name ? "screenshot-" + replaced(*name, ":_", '-') + ".png" : std::string("screenshot.png");
    return read_piece({act::Screenshot{std::move(*file), std::move(name)}}, std::move(read));
}

ClauseOutcome plan_copy(const std::vector<Word>& words, const PlannerView& view) {
    if (!has_word(words, "copy")) return NotRead{};
    if (view.view == state_keys::capability_view) {
        WordsRead read = none_read(words);
        mark_listed(read, words, copy_words);
        return read_piece({act::CopyAnswer{}}, std::move(read));
    }
    return std::string(msg::nothing_to_copy);
}

ClauseOutcome plan_close(std::string_view clause_text, const PlannerView& view) {
    const bool enlarged_or_about = view.enlarged_figure.has_value() || view.about_open;
    if (is_in(clause_text, closing_phrases) || closes_a_figure(clause_text)) {
        if (enlarged_or_about) return piece(act::Close{});
        if (clause_text == "back" || clause_text == "go back") {
            if (view.view == state_keys::model_view) return piece(act::Home{});
            if (view.view == state_keys::capability_view && view.model_id)
                return piece(act::Open{*view.model_id, std::nullopt});
            return PlanPiece{{}, std::string(msg::home_already), {}};
        }
        if (view.banner_shown) return piece(act::CloseReading{});
        return std::string(msg::nothing_to_close);
    }
    if (is_in(clause_text, banner_phrases)) {
        if (view.banner_shown) return piece(act::CloseReading{});
        return std::string(msg::no_banner);
    }
    if (clause_text == "never mind") {
        if (enlarged_or_about) return piece(act::Close{});
        if (view.banner_shown) return piece(act::CloseReading{});
        return std::string(msg::nothing_to_close);
    }
    return NotRead{};
}

}  // namespace talvio::intent
