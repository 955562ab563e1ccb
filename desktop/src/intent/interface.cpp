#include "intent/interface.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "action/state_keys.hpp"
#include "intent/figure.hpp"
#include "intent/phrases.hpp"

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
constexpr std::string_view home_names[] = {"home", "main", "start", "beginning"};
constexpr std::string_view home_words[] = {"go",   "me",    "to",    "us",     "the",    "all",      "way",      "get",
                                           "back", "take",  "home",  "page",   "main",   "show",     "open",     "head",
                                           "jump", "start", "bring", "screen", "return", "navigate", "beginning"};
constexpr std::string_view panel_nouns[] = {"nav", "menu", "pane", "side", "panel", "drawer", "sidebar", "navigation"};
constexpr std::string_view show_words[] = {"show", "open", "bring", "reveal", "expand", "unhide", "display"};
constexpr std::string_view hide_words[] = {"hide", "close", "remove", "dismiss", "collapse", "minimize"};
constexpr std::string_view switch_words[] = {"flip", "toggle", "switch"};
constexpr std::string_view dark_words[] = {"dark", "night", "black", "darker"};
constexpr std::string_view light_words[] = {"day", "light", "white", "bright", "lighter", "brighter"};
constexpr std::string_view theme_nouns[] = {"mode",   "theme",  "modes",   "color",      "themes",    "colors",
                                            "colour", "scheme", "colours", "background", "appearance"};
constexpr std::string_view theme_verbs[] = {"go",   "use",    "set",    "put",    "turn",   "make",
                                            "flip", "switch", "change", "toggle", "enable", "activate"};
constexpr std::string_view negations[] = {"off", "exit", "leave", "disable", "deactivate"};
constexpr std::string_view other_words[] = {"opposite", "other"};
constexpr std::string_view about_phrases[] = {
    "about",          "about box",          "show about",         "open about",         "about the app",
    "about this app", "show the about box", "open the about box", "show about this app"};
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
    };
    return rows;
}

std::string replaced(std::string text, std::string_view from, char to) {
    for (char& c : text)
        if (from.find(c) != std::string_view::npos) c = to;
    return text;
}

PlanPiece piece(Action action) { return PlanPiece{{std::move(action)}, std::nullopt}; }

// The words that say which part of the window to picture.
std::vector<Word> region_words(const std::vector<Word>& words) {
    std::vector<Word> region;
    auto of = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.lower == "of"; });
    if (of != words.end()) {
        region.assign(of + 1, words.end());
    } else {
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            if (is_in(words[i].lower, region_openers) && !is_in(words[i + 1].lower, not_region)) {
                region = words_from(words, i + 1);
                break;
            }
        }
    }
    auto end = std::find_if(region.begin(), region.end(), [](const Word& w) { return is_in(w.lower, region_enders); });
    region.erase(end, region.end());
    return region;
}

}  // namespace

ClauseOutcome plan_quit(std::string_view clause_text) {
    if (is_in(clause_text, quit_phrases)) return piece(act::Quit{});
    return NotRead{};
}

ClauseOutcome plan_home(const std::vector<Word>& words) {
    if (!has_any(words, home_names)) return NotRead{};
    for (const Word& word : words)
        if (!is_in(word.lower, home_words)) return NotRead{};
    if (words.size() == 1 && !is_in(words[0].lower, {"home", "main", "beginning"})) return NotRead{};
    return piece(act::Home{});
}

ClauseOutcome plan_navigation(const std::vector<Word>& words) {
    if (!has_any(words, panel_nouns) || has_any(words, {"theme", "figure"})) return NotRead{};
    const bool show = has_any(words, show_words);
    const bool hide = has_any(words, hide_words);
    if (hide && !show) return piece(act::Nav{Visibility::Hide});
    if (show && !hide) return piece(act::Nav{Visibility::Show});
    if (has_any(words, switch_words)) return piece(act::Nav{Visibility::Toggle});
    return NotRead{};
}

ClauseOutcome plan_theme(const std::vector<Word>& words) {
    const bool dark = has_any(words, dark_words);
    const bool light = has_any(words, light_words);
    const bool noun = has_any(words, theme_nouns);
    const bool verb = has_any(words, theme_verbs);
    if (dark && light) return NotRead{};
    if (dark || light) {
        if (!noun && !verb && words.size() > 2) return NotRead{};
        bool want_dark = dark;
        if (has_any(words, negations)) want_dark = !want_dark;
        return piece(act::Theme{want_dark ? ThemeChoice::Dark : ThemeChoice::Light});
    }
    if (noun && (verb || has_any(words, other_words)) && !has_any(words, {"graph", "figure"}))
        return piece(act::Theme{ThemeChoice::Toggle});
    return NotRead{};
}

ClauseOutcome plan_about(std::string_view clause_text) {
    if (is_in(clause_text, about_phrases)) return piece(act::About{});
    return NotRead{};
}

ClauseOutcome plan_version(const std::vector<Word>& words, std::string_view clause_text, const PlannerView& view) {
    const bool asked = (has_word(words, "version") && has_any(words, {"which", "what", "show", "tell"})) ||
                       clause_text == "version";
    if (!asked) return NotRead{};
    return PlanPiece{{}, fill(msg::version, {view.app_version})};
}

ClauseOutcome plan_screenshot(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers) {
    const bool trigger = has_any(words, shot_words) || (has_any(words, picture_nouns) && has_any(words, picture_verbs));
    if (!trigger) return NotRead{};

    std::optional<std::string> file;
    for (const Word& word : words)
        if (word.lower.size() >= 4 && word.lower.ends_with(".png")) {
            file = word.text;
            break;
        }

    std::vector<Word> region = region_words(words);
    std::optional<std::string> name;
    if (!region.empty() && !has_any(region, whole_window)) {
        FigureReference reference = find_figure_reference(region, view, answers);
        if (auto* message = std::get_if<std::string>(&reference)) return std::move(*message);
        if (const auto* number = std::get_if<uint64_t>(&reference)) {
            if (view.enlarged_figure == *number) name = "enlarged_figure";
            else name = "figure:" + std::to_string(*number);
        } else {
            for (const RegionRow& row : region_rows()) {
                bool match = std::any_of(region.begin(), region.end(),
                                         [&](const Word& w) { return has_stem(row.words, w.lower); });
                if (match) {
                    name = std::string(row.region);
                    break;
                }
            }
            if (!name) return fill(msg::no_region, {words_text(region)});
        }
        if (!view.regions_stale && !view.regions.empty() &&
            std::find(view.regions.begin(), view.regions.end(), *name) == view.regions.end())
            return fill(msg::not_on_screen, {replaced(*name, "_:", ' ')});
    }
    if (!file) file = name ? "screenshot-" + replaced(*name, ":_", '-') + ".png" : std::string("screenshot.png");
    return piece(act::Screenshot{std::move(*file), std::move(name)});
}

ClauseOutcome plan_copy(const std::vector<Word>& words, const PlannerView& view) {
    if (!has_word(words, "copy")) return NotRead{};
    if (view.view == state_keys::capability_view) return piece(act::CopyAnswer{});
    return std::string(msg::nothing_to_copy);
}

ClauseOutcome plan_close(std::string_view clause_text, const PlannerView& view) {
    const bool enlarged_or_about = view.enlarged_figure.has_value() || view.about_open;
    if (is_in(clause_text, closing_phrases)) {
        if (enlarged_or_about) return piece(act::Close{});
        if (clause_text == "back" || clause_text == "go back") {
            if (view.view == state_keys::model_view) return piece(act::Home{});
            if (view.view == state_keys::capability_view && view.model_id)
                return piece(act::Open{*view.model_id, std::nullopt});
            return PlanPiece{{}, std::string(msg::home_already)};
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
