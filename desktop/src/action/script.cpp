/*
 * Turns the JSON text of a tour script into a Script, or into the message of the first fault
 * found. load_script parses under limits, refuses repeated keys and overlong lists, then reads the
 * settings and leaves the steps for last. read_steps hands the elements to parse_step and puts the
 * element's number before its message, while read_record fills the recording settings. Nothing is
 * kept between calls, and a single fault means no Script at all.
 */
#include "action/script.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "action/arguments.hpp"
#include "tal/json_keys.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto not_json = "the script is not valid JSON: {}";
constexpr auto not_a_script = "a script is a list of actions or an object with \"steps\"";
constexpr auto no_steps = "the script has no \"steps\" list";
// Holds literal braces, so it is returned as it stands; fmt::format would take them for a
// replacement field.
constexpr auto bad_record = "\"record\" is a file name or {\"file\": ..., \"fps\": ...}";
constexpr auto bad_scale = "\"scale\" is a number from 0.5 to 4 (1.5 draws the interface half as large again)";
constexpr auto bad_step = "step {}: {}";
constexpr auto too_many_steps = "the script has {} steps; a script has at most {}";
constexpr auto long_list = "a list in the script has more than {} items";
constexpr auto too_large = "the script is too large: {}";
constexpr auto key_twice = "the key \"{}\" is given twice in one object of the script: give each key once";
}  // namespace msg

using tal::json::Value;

// A JSON number whose text reads as a finite double.
std::optional<double> finite_number(const Value& v) {
    if (!v.is_number()) return std::nullopt;
    double x = v.as_double();
    // NaN would slip through the range test on "scale", because both of its comparisons are false
    // for NaN.
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// A plain string is the file name alone, with the defaults of RecordSettings for the rest. In an
// object only a bad "fps" is an error: another key of the wrong type leaves its default, and a
// numeric "hold" out of range is clamped, so 900 becomes 600 and -1 becomes 0.
tal::Result<RecordSettings> read_record(const Value& v) {
    RecordSettings r;
    if (v.is_string()) {
        r.file = v.text();
        return r;
    }
    if (!v.is_object()) return tal::other_error(msg::bad_record);
    if (const Value* fps = v.find("fps")) r.fps = TRY(parse_fps(tal::json::write(*fps)));
    if (const Value* hold = v.find("hold"); hold && finite_number(*hold))
        r.hold = float(std::clamp(*finite_number(*hold), 0.0, 600.0));
    if (const Value* pointer = v.find("pointer"); pointer && pointer->is_bool()) r.pointer = pointer->as_bool();
    if (const Value* frames = v.find("frames"); frames && frames->is_bool()) r.frames = frames->as_bool();
    if (const Value* file = v.find("file"); file && file->is_string()) r.file = file->text();
    return r;
}

tal::Result<std::vector<Step>> read_steps(const Value& list) {
    // The count is the one the list was written with, which can be larger than the number of items
    // kept, so it is tested before the loop trusts items() to be whole.
    if (list.item_count() > largest_script_steps)
        return tal::other_error(fmt::format(msg::too_many_steps, list.item_count(), largest_script_steps));
    std::vector<Step> steps;
    size_t number = 0;
    for (const Value& item : list.items()) {
        ++number;
        // A comment keeps its number, so messages count elements as the author sees them.
        if (item.is_string() && tal::text::trim_start(item.text()).starts_with('#')) continue;
        auto step = parse_step(item);
        if (!step) return tal::other_error(fmt::format(msg::bad_step, number, step.error().message));
        steps.push_back(std::move(step).value());
    }
    return steps;
}

}  // namespace

tal::Result<Script> load_script(std::string_view text) {
    tal::json::ReadLimits limits;
    limits.max_items = largest_script_steps;
    limits.max_values = largest_script_values;
    tal::json::ParseResult parsed = tal::json::parse(text, limits);
    if (!parsed.ok()) {
        if (parsed.error.past_limit)
            return tal::other_error(fmt::format(msg::too_large, parsed.error.message));
        return tal::other_error(fmt::format(msg::not_json, parsed.error.message));
    }
    const Value& doc = *parsed.value;
    // Only the first of two members with one key would be read: the other is refused, not dropped.
    if (const std::string* key = tal::json::key_given_twice(doc)) return tal::other_error(fmt::format(msg::key_twice, *key));
    const Value* steps = doc.is_object() ? doc.find("steps") : &doc;
    // The steps are refused by their own count; any other list cut short would lose what it held.
    const bool steps_too_many = steps && steps->is_array() && steps->item_count() > largest_script_steps;
    if (parsed.items_left_out && !steps_too_many)
        return tal::other_error(fmt::format(msg::long_list, largest_script_steps));
    Script script;
    if (doc.is_array()) {
        script.steps = TRY(read_steps(doc));
        return script;
    }
    if (!doc.is_object()) return tal::other_error(msg::not_a_script);

    // The keys are read in this fixed order: the first fault in it is the one reported.
    if (const Value* size = doc.find("size"); size && size->is_string()) {
        WindowSize read = TRY(parse_window_size(size->text()));
        script.size = std::pair{read.width, read.height};
    }
    // parse_theme is called for its error alone: the Script keeps the lowered text, not the parsed
    // theme.
    if (const Value* theme = doc.find("theme"); theme && theme->is_string()) {
        (void)TRY(parse_theme(theme->text()));
        script.theme = tal::text::to_ascii_lower(theme->text());
    }
    if (const Value* renderer = doc.find("renderer"); renderer && renderer->is_string())
        script.renderer = renderer->text();
    if (const Value* narration = doc.find("narration")) script.narration = *narration;
    if (const Value* record = doc.find("record")) script.record = TRY(read_record(*record));
    // Unlike "size" or "theme", a "scale" of the wrong type is refused rather than ignored: "1.5"
    // in quotes fails just as 4.1 does, while 0.5 and 4 both pass.
    if (const Value* scale = doc.find("scale")) {
        auto x = finite_number(*scale);
        if (!x || *x < 0.5 || *x > 4.0) return tal::other_error(msg::bad_scale);
        script.scale = float(*x);
    }
    // Tested after the settings, so a script with a bad "size" and no "steps" reports the size.
    if (!steps || !steps->is_array()) return tal::other_error(msg::no_steps);
    script.steps = TRY(read_steps(*steps));
    return script;
}

}  // namespace talvio
