/*
 * Turns one JSON value, a command line or an object with an "action", into a Step or a message
 * saying what is wrong. parse_step sends a string straight to parse_action_text; for an object it
 * lowers the action word and looks it up in the readers table, whose function picks the keys it
 * needs and builds the action. Words outside the table are rebuilt as a text line and take the
 * same path as a string. The settings that belong to the step, "hold" and "wait", are applied once
 * the action is known. The only shared state is constant.
 */
#include "action/step.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "action/arguments.hpp"
#include "action/command.hpp"
#include "tal/num.hpp"
#include "tal/pyfmt.hpp"
#include "tal/text.hpp"

namespace talvio {

// Internal linkage: other modules keep their own msg tables in this namespace.
namespace {
namespace msg {
// The braces here are literal, so this text must go out unformatted; only the texts with an empty
// pair of braces are patterns for fmt::format.
constexpr std::string_view not_an_action = "an action is a string or an object {\"action\": ...}";
constexpr std::string_view no_action = "the object has no \"action\"";
constexpr std::string_view intent_needs_text = "intent needs \"text\"";
constexpr std::string_view ask_needs_question = "ask needs \"question\"";
constexpr std::string_view set_needs_input = "set needs \"input\"";
constexpr std::string_view set_needs_value = "set needs \"value\"";
constexpr std::string_view find_needs_symbol = "find needs \"symbol\"";
constexpr std::string_view choose_needs_index = "choose needs \"index\" (from 1)";
constexpr std::string_view open_needs_model = "open needs \"model\" (and \"capability\") or \"path\"";
constexpr std::string_view scroll_needs_region = "scroll needs \"region\"";
constexpr std::string_view scroll_needs_amount = "scroll needs \"amount\"";
constexpr std::string_view resize_needs_size = "resize needs \"width\" and \"height\" or \"size\"";
constexpr std::string_view wait_too_long = "wait at most 600000 ms";
constexpr std::string_view screenshot_needs_file = "screenshot needs \"file\"";
constexpr std::string_view chapter_needs_title = "chapter needs \"title\"";
constexpr std::string_view narrate_needs_text = "narrate needs \"text\"";
constexpr std::string_view bad_caption = "\"caption\" is true, false or a text";
constexpr std::string_view bad_seconds = "\"seconds\" is 0 to 600";
constexpr std::string_view title_needs_title = "title needs \"title\"";
constexpr std::string_view bad_chapter = "\"chapter\" is a title, or false";
constexpr std::string_view highlight_needs_region = "highlight needs \"region\"";
constexpr std::string_view bad_hold = "\"hold\" is seconds of video, 0 to 600";
constexpr std::string_view bad_target_number = "\"{}\" is a whole number from 1";
constexpr std::string_view no_target = "give \"index\" (from 1) or \"title\"";
// The text-form line of a word that the object form leaves to the command language.
constexpr std::string_view word_and_text = "{} {}";
// This pattern and the next build input for the text parsers, not messages, so their shape has to
// stay one that parse_action_text and parse_window_size can read.
constexpr std::string_view open_path = "open {}";
constexpr std::string_view size_text = "{}x{}";
constexpr std::string_view list_past_limit = "a list in an action holds at most {} items, got {}";
}  // namespace msg
}  // namespace

namespace {

using tal::json::Value;
using Outcome = tal::Result<Action>;

// The limits are also spelled out in the messages above, so a change here needs the same change in
// wait_too_long, bad_seconds and bad_hold.
constexpr uint64_t most_wait_ms = 600000;
constexpr double most_seconds = 600;

// Both overloads give an error of kind Value, which converts to whichever Result the caller
// returns. One takes a freshly formatted string, the other a constant from msg.
tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Value, std::move(message)}; }
tal::PyError failure(std::string_view message) { return failure(std::string(message)); }

// The first list of the value that its reader kept only part of, by the count it was written with.
std::optional<tal::PyError> list_read_in_part(const Value& value) {
    // An explicit stack replaces recursion, so deep nesting uses heap memory rather than the call
    // stack. The pointers stay valid because the value is not changed during the walk.
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
        // A list is cut when it was written with more items than were kept, and the kept count
        // serves as the limit in the message: 10001 written and 10000 kept reports at most 10000,
        // got 10001. load_script refuses such lists earlier, so this matters when parse_step is
        // called by itself.
        if (next->is_array() && next->item_count() > next->items().size())
            return failure(fmt::format(msg::list_past_limit,
                                       tal::pyfmt::group_thousands(std::to_string(next->items().size())),
                                       tal::pyfmt::group_thousands(std::to_string(next->item_count()))));
        for (const Value& item : next->items()) pending.push_back(&item);
        for (const tal::json::Member& member : next->members()) pending.push_back(&member.second);
    }
    return std::nullopt;
}

// A whole number: a JSON number written in decimal digits only that fits 64 unsigned bits.
std::optional<uint64_t> whole_number(const Value* value) {
    // Works on the number's text instead of as_double, since a double holds every whole number
    // exactly only up to 2^53 and larger values could change silently.
    if (!value || !value->is_number()) return std::nullopt;
    const std::string& text = value->text();
    if (text.empty() || text[0] == '+') return std::nullopt;
    return read_unsigned(text);
}

// A number: a JSON number whose text reads as a finite double.
std::optional<double> json_number(const Value* value) {
    if (!value || !value->is_number()) return std::nullopt;
    double x = value->as_double();
    // Keeps NaN from the callers: in seconds_value both range comparisons would be false for it,
    // and it would pass as valid.
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// Seconds of video or of an effect: a number from 0 to 600, kept as a 32-bit float.
std::optional<float> seconds_value(const Value* value) {
    // Both ends are allowed, so 0 and 600 pass and 600.5 does not. An absent value and a bad one
    // both come back empty; a caller that must tell them apart looks for the key first.
    std::optional<double> x = json_number(value);
    if (!x || *x < 0 || *x > most_seconds) return std::nullopt;
    return static_cast<float>(*x);
}

// The text counts only when it holds a character other than white space; it is kept untrimmed.
std::optional<std::string> non_blank(std::optional<std::string> text) {
    // Trimming is only the test: " a " is returned with its spaces, while a text of spaces alone
    // counts as missing.
    if (!text || tal::text::trim(*text).empty()) return std::nullopt;
    return text;
}

// Shared by "do", "intent" and "plan", which differ only in how the run flag is chosen.
Outcome read_do(const Value& step, bool run) {
    std::optional<std::string> sentence = non_blank(first_text(step, {"text", "sentence"}));
    if (!sentence) return failure(msg::intent_needs_text);
    return Action(act::Do{std::move(*sentence), run});
}

// The flag is false only for a literal "run": false. With the key absent or not a boolean the
// first half of the condition is true, and the short circuit keeps as_bool from being reached
// through a null pointer.
Outcome read_intent(const Value& step) {
    const Value* run = step.find("run");
    return read_do(step, !(run && run->is_bool()) || run->as_bool());
}

// A "run" key has no effect here: the flag is false whatever the step says.
Outcome read_plan(const Value& step) { return read_do(step, false); }

Outcome read_ask(const Value& step) {
    std::optional<std::string> question = non_blank(first_text(step, {"question", "text"}));
    if (!question) return failure(msg::ask_needs_question);
    return Action(act::Ask{std::move(*question)});
}

// Input and value must be present, but neither is tested for being blank, unlike the question of
// "ask". A missing "unit" stays unset in the action instead of becoming an empty text.
Outcome read_set(const Value& step) {
    std::optional<std::string> input = first_text(step, {"input", "symbol"});
    if (!input) return failure(msg::set_needs_input);
    std::optional<std::string> value = first_text(step, {"value"});
    if (!value) return failure(msg::set_needs_value);
    return Action(act::Set{std::move(*input), std::move(*value), first_text(step, {"unit"})});
}

Outcome read_find(const Value& step) {
    std::optional<std::string> symbol = first_text(step, {"symbol", "input"});
    if (!symbol) return failure(msg::find_needs_symbol);
    return Action(act::Find{std::move(*symbol)});
}

// A missing text is no error; it gives a search for the empty string.
Outcome read_search(const Value& step) {
    return Action(act::Search{first_text(step, {"text", "query"}).value_or(std::string())});
}

// A "model" wins over a "path" when both are given, and an empty "capability" counts as none. A
// path alone goes through the command language, so "path": "a/b" is read exactly like the line
// 'open a/b'.
Outcome read_open(const Value& step) {
    std::optional<std::string> model = first_text(step, {"model"});
    std::optional<std::string> capability = first_text(step, {"capability"});
    std::optional<std::string> path = first_text(step, {"path"});
    if (model) {
        if (capability && capability->empty()) capability.reset();
        return Action(act::Open{std::move(*model), std::move(capability)});
    }
    if (path) return parse_action_text(fmt::format(msg::open_path, *path));
    return failure(msg::open_needs_model);
}

// Counting starts at 1, so 0 is refused along with a missing index, a fraction or a quoted number.
Outcome read_choose(const Value& step) {
    std::optional<uint64_t> index = whole_number(step.find("index"));
    if (!index || *index == 0) return failure(msg::choose_needs_index);
    return Action(act::Choose{*index});
}

// One reader for the actions that consist of a target alone; Kind must be constructible from a
// Target.
template <class Kind>
Outcome read_target(const Value& step) {
    auto target = parse_step_target(step);
    if (!target) return target.error();
    return Action(Kind{std::move(*target)});
}

// A missing name is passed on as an empty text, which leaves the verdict and its wording to
// parse_tab. read_theme and read_nav do the same with their own parsers.
Outcome read_tab(const Value& step) {
    auto tab = parse_tab(first_text(step, {"tab", "name"}).value_or(std::string()));
    if (!tab) return tab.error();
    return Action(act::SelectTab{*tab});
}

Outcome read_theme(const Value& step) {
    auto theme = parse_theme(first_text(step, {"theme", "value"}).value_or(std::string()));
    if (!theme) return theme.error();
    return Action(act::Theme{*theme});
}

// A boolean "show" settles it and "value" is not looked at; a "show" of another type is ignored
// and "value" decides.
Outcome read_nav(const Value& step) {
    const Value* show = step.find("show");
    if (show && show->is_bool()) return Action(act::Nav{show->as_bool() ? Visibility::Show : Visibility::Hide});
    auto visibility = parse_visibility(first_text(step, {"value"}).value_or(std::string()));
    if (!visibility) return visibility.error();
    return Action(act::Nav{*visibility});
}

// The region is parsed before the amount is looked for, so a step with an unknown region and no
// amount reports the region.
Outcome read_scroll(const Value& step) {
    std::optional<std::string> region_text = first_text(step, {"region"});
    if (!region_text) return failure(msg::scroll_needs_region);
    auto region = parse_scroll_region(*region_text);
    if (!region) return region.error();
    std::optional<std::string> amount_text = first_text(step, {"amount", "by"});
    if (!amount_text) return failure(msg::scroll_needs_amount);
    auto amount = parse_scroll_amount(*amount_text);
    if (!amount) return amount.error();
    return Action(act::Scroll{std::move(*region), *amount});
}

// The two numbers count only as a pair; with one missing or not a number, "size" is used instead.
// The pair is written out as text, 1280 and 720 as "1280x720", so that both forms pass through
// parse_window_size and obey the same rules.
Outcome read_resize(const Value& step) {
    std::optional<double> width = json_number(step.find("width"));
    std::optional<double> height = json_number(step.find("height"));
    std::optional<std::string> text;
    if (width && height) text = fmt::format(msg::size_text, tal::plain_decimal(*width), tal::plain_decimal(*height));
    else text = first_text(step, {"size"});
    if (!text) return failure(msg::resize_needs_size);
    auto size = parse_window_size(*text);
    if (!size) return size.error();
    return Action(act::Resize{size->width, size->height});
}

// Without a whole number in "ms" the step waits for idle instead of for a time. A 0 is still a
// timed wait, 600000 is the longest accepted, and 600001 is refused.
Outcome read_wait(const Value& step) {
    std::optional<uint64_t> ms = whole_number(step.find("ms"));
    if (!ms) return Action(act::WaitIdle{});
    if (*ms > most_wait_ms) return failure(msg::wait_too_long);
    return Action(act::Wait{*ms});
}

// An empty file name is refused like a missing one, while an empty region just counts as not
// given.
Outcome read_screenshot(const Value& step) {
    std::optional<std::string> file = first_text(step, {"file", "path"});
    if (!file || file->empty()) return failure(msg::screenshot_needs_file);
    std::optional<std::string> region = first_text(step, {"region"});
    if (region && region->empty()) region.reset();
    return Action(act::Screenshot{std::move(*file), std::move(region)});
}

Outcome read_state(const Value& step) {
    std::optional<std::string> file = first_text(step, {"file"});
    if (file && file->empty()) file.reset();
    return Action(act::State{std::move(file)});
}

// Only reached with a "file": without one, "record" is a word of the text form.
Outcome read_record(const Value& step) {
    act::RecordStart start{first_text(step, {"file"}).value_or(std::string()), std::nullopt};
    if (const Value* fps_value = step.find("fps")) {
        // The value's JSON text, so a quoted "30" is refused as written rather than read as a number.
        auto fps = parse_fps(tal::json::write(*fps_value));
        if (!fps) return fps.error();
        start.fps = *fps;
    }
    return Action(std::move(start));
}

Outcome read_chapter(const Value& step) {
    std::optional<std::string> title = non_blank(first_text(step, {"title", "text"}));
    if (!title) return failure(msg::chapter_needs_title);
    return Action(act::Chapter{std::move(*title)});
}

// The caption can be a text of its own, true for the narration text itself, or false or null for
// none; another type is an error. It is copied from the text before that is moved into the action,
// so the order of these lines matters. Only a literal true sets "block".
Outcome read_narrate(const Value& step) {
    std::optional<std::string> text = non_blank(first_text(step, {"text", "say"}));
    if (!text) return failure(msg::narrate_needs_text);
    std::optional<std::string> caption;
    if (const Value* c = step.find("caption")) {
        if (c->is_string()) caption = c->text();
        else if (c->is_bool()) caption = c->as_bool() ? std::optional<std::string>(*text) : std::nullopt;
        else if (!c->is_null()) return failure(msg::bad_caption);
    }
    const Value* block = step.find("block");
    return Action(act::Narrate{std::move(*text), std::move(caption), block && block->is_bool() && block->as_bool()});
}

// The seconds of a zoom, title, caption or highlight, read before its other keys.
tal::Result<std::optional<float>> read_seconds(const Value& step) {
    // "secs" is consulted only when "seconds" is absent, so a bad "seconds" is an error even
    // beside a good "secs". Absence is a success holding an empty optional, which callers pass on
    // as an unset duration.
    const Value* value = step.find("seconds");
    if (!value) value = step.find("secs");
    if (!value) return std::optional<float>();
    std::optional<float> seconds = seconds_value(value);
    if (!seconds) return failure(msg::bad_seconds);
    return seconds;
}

Outcome read_zoom(const Value& step) {
    auto seconds = read_seconds(step);
    if (!seconds) return seconds.error();
    std::optional<std::string> region = first_text(step, {"region"});
    // An empty region and "out" both become an unset region, the same as leaving the key away. The
    // comparison is exact, so "Out" stays a region name.
    if (region && (region->empty() || *region == "out")) region.reset();
    return Action(act::Zoom{std::move(region), *seconds});
}

Outcome read_title(const Value& step) {
    auto seconds = read_seconds(step);
    if (!seconds) return seconds.error();
    std::optional<std::string> title = non_blank(first_text(step, {"title", "text"}));
    if (!title) return failure(msg::title_needs_title);
    // The chapter starts as a copy of the title, and true leaves it so. A string replaces it, even
    // an empty one, and false or null removes it. It has to be a copy because the title is moved
    // into the action at the end.
    std::optional<std::string> chapter = *title;
    if (const Value* c = step.find("chapter")) {
        if (c->is_string()) chapter = c->text();
        else if (c->is_null() || (c->is_bool() && !c->as_bool())) chapter.reset();
        else if (!c->is_bool()) return failure(msg::bad_chapter);
    }
    std::string subtitle = first_text(step, {"subtitle", "sub"}).value_or(std::string());
    std::optional<std::string> narrate = non_blank(first_text(step, {"narrate", "say"}));
    return Action(act::Title{std::move(*title), std::move(subtitle), std::move(narrate), std::move(chapter), *seconds});
}

// A missing text gives a caption with an empty text, not an error.
Outcome read_caption(const Value& step) {
    auto seconds = read_seconds(step);
    if (!seconds) return seconds.error();
    return Action(act::Caption{first_text(step, {"text"}).value_or(std::string()), *seconds});
}

// The region is required here, whereas "zoom" can go without one; its text is passed on without
// being parsed.
Outcome read_highlight(const Value& step) {
    auto seconds = read_seconds(step);
    if (!seconds) return seconds.error();
    std::optional<std::string> region = first_text(step, {"region"});
    if (!region) return failure(msg::highlight_needs_region);
    return Action(act::Highlight{std::move(*region), *seconds});
}

// Words are compared exactly with an already lowered action word, so an entry with a capital
// letter would never match. Plain function pointers let the whole table be constexpr.
struct Reader {
    std::string_view word;
    Outcome (*read)(const Value&);
};

// The action words that the object form reads itself; every other word goes to the text form.
constexpr Reader readers[] = {
    {"do", read_intent},
    {"intent", read_intent},
    {"plan", read_plan},
    {"ask", read_ask},
    {"set", read_set},
    {"find", read_find},
    {"search", read_search},
    {"open", read_open},
    {"choose", read_choose},
    {"figure", read_target<act::Figure>},
    {"enlarge", read_target<act::Enlarge>},
    {"reading", read_target<act::Reading>},
    {"tab", read_tab},
    {"theme", read_theme},
    {"nav", read_nav},
    {"navigation", read_nav},
    {"toggle nav", read_nav},
    {"scroll", read_scroll},
    {"resize", read_resize},
    {"wait", read_wait},
    {"screenshot", read_screenshot},
    {"state", read_state},
    {"record", read_record},
    {"record start", read_record},
    {"chapter", read_chapter},
    {"say", read_narrate},
    {"narrate", read_narrate},
    {"zoom", read_zoom},
    {"title", read_title},
    {"caption", read_caption},
    {"highlight", read_highlight},
};

// A word of the text form, with the step's "text" (or "args") after it.
Outcome read_as_text(const Value& step, const std::string& word) {
    // An object with "action": "foo" and "text": "a b" becomes the line 'foo a b'. Words known to
    // neither form end up here too, so parse_action_text is what answers for them.
    std::optional<std::string> text = first_text(step, {"text", "args"});
    if (text) return parse_action_text(fmt::format(msg::word_and_text, word, *text));
    return parse_action_text(word);
}

Outcome read_object_action(const Value& step, const std::string& word) {
    // "record" and "record start" have an entry in the table, but without a "file" they must
    // bypass it: read_record would otherwise start a recording with an empty file name.
    bool record_without_file = (word == "record" || word == "record start") && !first_text(step, {"file"});
    if (!record_without_file)
        for (const Reader& reader : readers)
            if (reader.word == word) return reader.read(step);
    return read_as_text(step, word);
}

}  // namespace

// A number takes precedence over a title: once "index" or "number" is present it must be valid,
// and a bad one is refused even if a title follows. The key that was found is remembered so the
// message names it, as in "number" for a step with "number": 0.
tal::Result<Target> parse_step_target(const Value& object) {
    std::string_view key = "index";
    const Value* number = object.find(key);
    if (!number) {
        key = "number";
        number = object.find(key);
    }
    if (number) {
        std::optional<uint64_t> n = whole_number(number);
        if (!n || *n == 0) return failure(fmt::format(msg::bad_target_number, key));
        return Target(*n);
    }
    std::optional<std::string> title = first_text(object, {"title", "name", "text"});
    if (!title) return failure(msg::no_target);
    return parse_target(*title);
}

tal::Result<Step> parse_step(const Value& value) {
    // Comes before anything is read, so an action is never built from a list that lost some of its
    // items.
    if (std::optional<tal::PyError> part = list_read_in_part(value)) return *part;
    bool wait = true;
    if (const Value* w = value.find("wait"); w && w->is_bool()) wait = w->as_bool();
    if (value.is_string()) {
        auto action = parse_action_text(value.text());
        if (!action) return action.error();
        // A string has no keys to carry settings, so its step gets no hold and always waits.
        return Step{std::move(*action), std::nullopt, true};
    }
    if (!value.is_object()) return failure(msg::not_an_action);
    std::optional<std::string> word = first_text(value, {"action"});
    if (!word) return failure(msg::no_action);
    // Lowering the word lets "Set" find the entry "set"; only ASCII letters are changed.
    auto action = read_object_action(value, tal::text::to_ascii_lower(*word));
    if (!action) return action.error();
    Step step{std::move(*action), std::nullopt, wait};
    // Read after the action, so that the action's own message wins.
    if (const Value* hold = value.find("hold")) {
        // A "hold" that is present must be valid, so null or a quoted number is refused instead of
        // ignored. The test below asks whether a value is there, not whether it is zero: a hold of
        // 0 is kept and differs from an unset one.
        step.hold = seconds_value(hold);
        if (!step.hold) return failure(msg::bad_hold);
    }
    // These steps exist to settle: a wait for idle, and a picture of a settled window.
    if (std::holds_alternative<act::WaitIdle>(step.action) || std::holds_alternative<act::Screenshot>(step.action))
        step.wait = true;
    return step;
}

}  // namespace talvio
