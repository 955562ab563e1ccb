/*
 * Turns one line of text into an `Action`, or into an error that says how the action is written.
 * `parse_action_text` trims the line, splits off the first word and looks it up in lower case in
 * the `readers` table. The reader found there gets the rest of the line and builds the action,
 * leaving most argument parsing to the functions of arguments.hpp. Readers keep no state and carry
 * nothing out; they only return a value. The line is passed around as views, and its words are
 * copied into the strings of the action.
 */
#include "action/command.hpp"

#include <fmt/format.h>

#include "action/arguments.hpp"
#include "tal/text.hpp"

namespace talvio {

// Internal linkage: other modules keep their own msg tables in this namespace.
namespace {
namespace msg {
constexpr std::string_view empty_action = "empty action";
// Filled with the whole line, not just its first word, so the user sees what was written.
constexpr std::string_view unknown_action = "unknown action \"{}\" (docs/DESKTOP_AUTOMATION.md lists them)";
constexpr std::string_view set_usage = "set <input> <value> [unit]";
constexpr std::string_view choose_usage = "choose <n>: the number of a search result, from 1";
constexpr std::string_view close_usage = "close \"{}\": use close, or close reading";
constexpr std::string_view toggle_usage = "toggle \"{}\": use toggle nav or toggle theme";
constexpr std::string_view screenshot_usage = "screenshot <file.png> [region]";
constexpr std::string_view record_start_usage = "record start <file.mp4> [fps]";
constexpr std::string_view record_usage = "record start <file.mp4> [fps], or record stop";
constexpr std::string_view title_usage = "title <text> [| <line under it>] [seconds, e.g. 3s]";
constexpr std::string_view zoom_usage = "zoom <region> [seconds], or zoom out [seconds]";
constexpr std::string_view highlight_usage = "highlight <region> [seconds]";
// What "give {}" names when an argument is missing.
constexpr std::string_view a_question = "a question";
constexpr std::string_view a_model = "a model, or model/capability";
constexpr std::string_view a_symbol = "the symbol to find";
constexpr std::string_view a_sentence = "a sentence";
constexpr std::string_view a_narration = "the text to narrate";
constexpr std::string_view a_chapter_title = "the chapter's title";
}  // namespace msg
}  // namespace

namespace {

using Outcome = tal::Result<Action>;

tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Value, std::move(message)}; }
// Lets the fixed message constants, which are string views, be passed directly; formatted messages
// take the std::string overload.
tal::PyError failure(std::string_view message) { return failure(std::string(message)); }

// A line being read: the whole trimmed line (for the unknown-action message) and what follows the
// action word.
struct Line {
    // Both members are views into the text given to `parse_action_text`, so a `Line` must not be
    // kept after that call.
    std::string_view whole;
    std::string_view rest;
    // The rest as a following word is compared: trimmed, A to Z lowered.
    std::string rest_word() const { return tal::text::to_ascii_lower(tal::text::trim(rest)); }
    std::string_view trimmed_rest() const { return tal::text::trim(rest); }
};

// Used when the first word is not in the table, and also by readers such as `read_next` when a
// known word is followed by one they do not accept.
tal::PyError unknown(const Line& line) { return failure(fmt::format(msg::unknown_action, line.whole)); }

// The text with every white space character taken out, so the words of a region name join up.
std::string without_white_space(std::string_view text) {
    std::string out;
    for (char32_t c : tal::text::code_points(text))
        if (!tal::text::is_white_space(c)) tal::text::append_utf8(out, c);
    return out;
}

// Wraps an argument function's result as the action it makes.
template <class Kind, class T>
Outcome made(tal::Result<T> value) {
    // The error is passed on unchanged, so the user sees the argument parser's own message. `Kind`
    // must be an aggregate whose first member can be built from `T`; further members keep their
    // defaults.
    if (!value) return value.error();
    return Action(Kind{std::move(*value)});
}

// An empty query is allowed here, unlike the question of `read_ask`, which goes through
// `require_text`.
Outcome read_search(const Line& line) { return Action(act::Search{std::string(line.trimmed_rest())}); }

Outcome read_choose(const Line& line) {
    std::optional<uint64_t> index = read_unsigned(line.trimmed_rest());
    // Results count from 1, so 0 is refused together with negative numbers, words and a missing
    // number.
    if (!index || *index == 0) return failure(msg::choose_usage);
    return Action(act::Choose{*index});
}

Outcome read_open(const Line& line) {
    auto text = require_text(line.rest, msg::a_model);
    if (!text) return text.error();
    std::string_view path = *text;
    // Splits at the first slash only: "a/b/c" gives the model "a" and the capability "b/c". Spaces
    // around the slash are dropped, and "a/" counts as having no capability.
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) return Action(act::Open{std::string(path), std::nullopt});
    std::string_view capability = tal::text::trim(path.substr(slash + 1));
    return Action(act::Open{std::string(tal::text::trim(path.substr(0, slash))),
                            capability.empty() ? std::nullopt : std::optional<std::string>(capability)});
}

Outcome read_ask(const Line& line) { return made<act::Ask>(require_text(line.rest, msg::a_question)); }
Outcome read_find(const Line& line) { return made<act::Find>(require_text(line.rest, msg::a_symbol)); }
// Only trims the text: quotes and a time at the end, such as "3s", stay part of what is narrated.
// The caption and blocking fields cannot be set from a line.
Outcome read_narrate(const Line& line) {
    auto text = require_text(line.rest, msg::a_narration);
    if (!text) return text.error();
    return Action(act::Narrate{std::move(*text), std::nullopt, false});
}
Outcome read_chapter(const Line& line) { return made<act::Chapter>(require_text(line.rest, msg::a_chapter_title)); }

Outcome read_set(const Line& line) {
    // A name with spaces can be given in quotes, since `split_word` keeps a quoted phrase
    // together.
    SplitWord input = split_word(line.rest);
    std::string_view value = tal::text::trim(input.rest);
    // One equals sign after the name is optional, so "set mass = 5 kg" and "set mass 5 kg" give
    // the same value, "5 kg". It is trimmed again because of the space after the sign.
    if (!value.empty() && value[0] == '=') value = tal::text::trim(value.substr(1));
    if (input.word.empty() || value.empty()) return failure(msg::set_usage);
    // The unit field stays empty here: a written unit is still inside the value text.
    return Action(act::Set{std::string(input.word), std::string(value), std::nullopt});
}

// These readers hand over the rest as it is, because the argument parsers trim it and, where it
// matters, lower it. An empty rest is an error for a tab or a target but means toggle for the
// theme and the navigation.
Outcome read_tab(const Line& line) { return made<act::SelectTab>(parse_tab(line.rest)); }
Outcome read_figure(const Line& line) { return made<act::Figure>(parse_target(line.rest)); }
Outcome read_enlarge(const Line& line) { return made<act::Enlarge>(parse_target(line.rest)); }
Outcome read_reading(const Line& line) { return made<act::Reading>(parse_target(line.rest)); }
Outcome read_theme(const Line& line) { return made<act::Theme>(parse_theme(line.rest)); }
Outcome read_nav(const Line& line) { return made<act::Nav>(parse_visibility(line.rest)); }

Outcome read_next(const Line& line) {
    std::string word = line.rest_word();
    if (word.empty() || word == "figure") return Action(act::NextFigure{});
    return unknown(line);
}

Outcome read_previous(const Line& line) {
    std::string word = line.rest_word();
    if (word.empty() || word == "figure") return Action(act::PreviousFigure{});
    return unknown(line);
}

Outcome read_close(const Line& line) {
    std::string word = line.rest_word();
    if (word.empty()) return Action(act::Close{});
    // Three words lead to the same action; a bare "close" is a different one.
    if (word == "banner" || word == "reading" || word == "question") return Action(act::CloseReading{});
    return failure(fmt::format(msg::close_usage, word));
}

Outcome read_toggle(const Line& line) {
    std::string word = line.rest_word();
    if (word == "nav" || word == "navigation") return Action(act::Nav{Visibility::Toggle});
    if (word == "theme") return Action(act::Theme{ThemeChoice::Toggle});
    // A bare "toggle" ends here too, with an empty word quoted in the message, as there is no
    // default thing to toggle.
    return failure(fmt::format(msg::toggle_usage, word));
}

Outcome read_scroll(const Line& line) {
    // The region is the first word and the amount is all that follows: "scroll answer down" gives
    // "answer" and 300 points. The region is checked first, so its message wins when both are
    // wrong.
    SplitWord region_word = split_word(line.rest);
    auto region = parse_scroll_region(region_word.word);
    if (!region) return region.error();
    auto amount = parse_scroll_amount(region_word.rest);
    if (!amount) return amount.error();
    return Action(act::Scroll{std::move(*region), *amount});
}

Outcome read_resize(const Line& line) {
    auto size = parse_window_size(line.rest);
    if (!size) return size.error();
    return Action(act::Resize{size->width, size->height});
}

Outcome read_wait(const Line& line) {
    std::string word = line.rest_word();
    // Tested before `parse_wait`, which knows only times and would refuse both an empty rest and
    // "idle".
    if (word.empty() || word == "idle") return Action(act::WaitIdle{});
    return made<act::Wait>(parse_wait(line.rest));
}

Outcome read_screenshot(const Line& line) {
    // Only the file name is split off as a word, so one with spaces needs quotes. The remaining
    // text is taken as the region without checking it against known names.
    SplitWord file = split_word(line.rest);
    if (file.word.empty()) return failure(msg::screenshot_usage);
    std::string_view region = tal::text::trim(file.rest);
    return Action(
        act::Screenshot{std::string(file.word), region.empty() ? std::nullopt : std::optional<std::string>(region)});
}

Outcome read_copy(const Line& line) {
    std::string word = line.rest_word();
    if (word.empty() || word == "answer") return Action(act::CopyAnswer{});
    return unknown(line);
}

Outcome read_state(const Line& line) {
    // The whole rest is the file name, so spaces need no quotes, and quotes would become part of
    // the name.
    std::string_view file = line.trimmed_rest();
    return Action(act::State{file.empty() ? std::nullopt : std::optional<std::string>(file)});
}

// The two callers differ only in the flag: "do" and "intent" set it to true, "plan" sets it to
// false.
Outcome read_do(const Line& line, bool run) {
    auto sentence = require_text(line.rest, msg::a_sentence);
    if (!sentence) return sentence.error();
    return Action(act::Do{std::move(*sentence), run});
}
Outcome read_intent(const Line& line) { return read_do(line, true); }
Outcome read_plan(const Line& line) { return read_do(line, false); }

Outcome read_record(const Line& line) {
    SplitWord sub = split_word(line.rest);
    // Only the word after "record" is lowered; the file name keeps its case.
    std::string word = tal::text::to_ascii_lower(sub.word);
    if (word == "stop" || word == "end") return Action(act::RecordStop{});
    if (word != "start") return failure(msg::record_usage);
    SplitWord file = split_word(sub.rest);
    if (file.word.empty()) return failure(msg::record_start_usage);
    act::RecordStart start{std::string(file.word), std::nullopt};
    std::string_view fps_text = tal::text::trim(file.rest);
    // A missing rate leaves `fps` empty, while a wrong one fails the whole line instead of being
    // dropped. `record start "my tour.mp4" 30fps` gives the name without quotes and 30.
    if (!fps_text.empty()) {
        auto fps = parse_fps(fps_text);
        if (!fps) return fps.error();
        start.fps = *fps;
    }
    return Action(std::move(start));
}

Outcome read_caption(const Line& line) {
    // Empty text is accepted, so a bare "caption" makes an action with no words and no time.
    auto caption = parse_text_and_seconds(line.rest);
    if (!caption) return caption.error();
    return Action(act::Caption{std::move(caption->text), caption->seconds});
}

Outcome read_title(const Line& line) {
    // The time is taken off before the bar is looked for, so it ends the whole line: "title
    // Results | Second run 3s" gives "Results", "Second run" and 3 seconds. With quotes, both
    // parts must stand inside them, because only a time may follow the closing quote.
    auto card = parse_text_and_seconds(line.rest);
    if (!card) return card.error();
    // Both views point into `card->text`, so `card` must stay unchanged until the strings are
    // copied below.
    std::string_view text = card->text;
    std::string_view subtitle;
    // Only the first bar divides; later ones stay in the subtitle.
    size_t bar = text.find('|');
    if (bar != std::string_view::npos) {
        subtitle = tal::text::trim(text.substr(bar + 1));
        text = text.substr(0, bar);
    }
    std::string title(tal::text::trim(text));
    if (title.empty()) return failure(msg::title_usage);
    // A title card opens a chapter of the same name.
    return Action(act::Title{title, std::string(subtitle), std::nullopt, title, card->seconds});
}

Outcome read_zoom(const Line& line) {
    auto zoom = parse_text_and_seconds(line.rest);
    if (!zoom) return zoom.error();
    // The lowered copy serves the comparison only; the region below is built from the text as
    // written. The whole text must match, so "zoom out 2s" works because its time is already gone.
    std::string word = tal::text::to_ascii_lower(zoom->text);
    if (word.empty()) return failure(msg::zoom_usage);
    // An action without a region means zooming back out.
    if (word == "out" || word == "reset" || word == "window") return Action(act::Zoom{std::nullopt, zoom->seconds});
    return Action(act::Zoom{without_white_space(zoom->text), zoom->seconds});
}

Outcome read_highlight(const Line& line) {
    auto highlight = parse_text_and_seconds(line.rest);
    if (!highlight) return highlight.error();
    if (highlight->text.empty()) return failure(msg::highlight_usage);
    // Joins the words of the region, so "top bar" becomes "topbar". Whether such a region exists
    // is not checked here.
    return Action(act::Highlight{without_white_space(highlight->text), highlight->seconds});
}

template <class Kind>
Outcome plain(const Line&) {
    // Words after the action are not looked at: "compute now" makes the same action as "compute".
    return Action(Kind{});
}

struct Reader {
    // Must be in lower case, because it is compared with the lowered first word of the line; an
    // entry with a capital letter could not match. The first match is used, so each word should
    // stand in the table once.
    std::string_view word;
    Outcome (*read)(const Line&);
};

// Every action word of the language, with the words that mean the same.
constexpr Reader readers[] = {
    {"home", plain<act::Home>},
    {"search", read_search},
    {"choose", read_choose},
    {"open", read_open},
    {"ask", read_ask},
    {"set", read_set},
    {"find", read_find},
    {"compute", plain<act::Compute>},
    {"reset", plain<act::Reset>},
    {"tab", read_tab},
    {"figure", read_figure},
    {"enlarge", read_enlarge},
    {"reading", read_reading},
    {"next", read_next},
    {"prev", read_previous},
    {"previous", read_previous},
    {"close", read_close},
    {"about", plain<act::About>},
    {"theme", read_theme},
    {"nav", read_nav},
    {"navigation", read_nav},
    {"toggle", read_toggle},
    {"scroll", read_scroll},
    {"resize", read_resize},
    {"wait", read_wait},
    {"screenshot", read_screenshot},
    {"copy", read_copy},
    {"state", read_state},
    {"quit", plain<act::Quit>},
    {"exit", plain<act::Quit>},
    {"do", read_intent},
    {"intent", read_intent},
    {"plan", read_plan},
    {"record", read_record},
    {"caption", read_caption},
    {"title", read_title},
    {"narrate", read_narrate},
    {"say", read_narrate},
    {"chapter", read_chapter},
    {"zoom", read_zoom},
    {"highlight", read_highlight},
};

}  // namespace

tal::Result<Action> parse_action_text(std::string_view text) {
    Line line;
    line.whole = tal::text::trim(text);
    SplitWord first = split_word(line.whole);
    // Reached for a blank line and also for one that starts with an empty pair of quotes.
    if (first.word.empty()) return failure(msg::empty_action);
    line.rest = first.rest;
    // Lowered into its own string, so the case of the arguments and of the line quoted in messages
    // is untouched.
    std::string word = tal::text::to_ascii_lower(first.word);
    for (const Reader& reader : readers)
        if (reader.word == word) return reader.read(line);
    return unknown(line);
}

}  // namespace talvio
