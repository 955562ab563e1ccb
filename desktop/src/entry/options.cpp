/*
 * Turns the argument list into one StartOptions value, or into an EarlyExit when a script cannot
 * be used. Each option is found by its own scan of the list, so options may come in any order and
 * the first of a repeated one counts. read_start_options collects the window's values first, then
 * picks one source of automation by fixed precedence: script, control, sentence, screenshot. With
 * a script, the command line's values win and the script fills the gaps.
 */
#include "entry/options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "action/arguments.hpp"
#include "action/script.hpp"
#include "app/app_options.hpp"
#include "base/exit_codes.hpp"
#include "base/safe_file.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto not_utf8 = "stream did not contain valid UTF-8 (at byte {}, counted from 0)";
constexpr auto could_not_read = "could not read the script {}: {}";
constexpr auto script_error = "{}: {}";
constexpr auto narration_error = "{}: narration: {}";
}  // namespace msg

// An empty `error` is the mark of success, so an empty file counts as read, with both strings
// empty.
struct FileText {
    std::string text;
    std::string error;
};

// A script is read only from a regular file: a folder gives the system's error text, a FIFO or a
// device a sentence, at once (a FIFO is never waited on, a device never read without end).
FileText read_text_file(const std::string& path) {
    FileText out;
    FileRead read = read_regular_file(path, largest_script_bytes);
    if (!read.text) {
        out.error = read.error;
    } else if (!tal::text::is_valid_utf8(*read.text)) {
        // Where it goes wrong, so that the file can be mended there.
        size_t at = 0;
        // Steps over whole sequences until one has length 0, which leaves `at` on the first bad
        // byte: for "ab" followed by a stray 0xFF it goes 0, 1, 2 and reports 2.
        for (size_t length; at < read.text->size() && (length = tal::text::utf8_sequence_length(*read.text, at)) > 0;)
            at += length;
        out.error = fmt::format(msg::not_utf8, at);
    } else {
        out.text = std::move(*read.text);
    }
    return out;
}

// "a/b.json" gives "a" and a bare "b.json" gives an empty string. Directly under the root the
// slash itself is kept, so "/b.json" gives "/".
std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// `fps` is already 30 here when --fps is absent, so a caller that must tell the default from a
// choice has to look for --fps again.
RecordSettings command_line_record(const std::vector<std::string>& args, const std::string& file) {
    RecordSettings r;
    r.file = file;
    r.fps = read_fps(args);
    r.frames = has_flag(args, "--frames");
    return r;
}

}  // namespace

// The next argument is taken whatever it looks like: in "--out --frames" the value is "--frames",
// and has_flag still finds that same argument as a flag.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view name) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 < args.size()) return args[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
    for (const auto& a : args)
        if (a == flag) return true;
    return false;
}

std::optional<float> read_f32(std::string_view text) {
    // Decimal or exponent notation, inf and nan, with one optional leading sign.
    std::string_view body = text;
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off by hand.
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    // The parenthesis test keeps out the "nan(...)" form, which std::from_chars would accept.
    if (body.empty() || body[0] == '+' || body.find('(') != std::string_view::npos) return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The whole text has to be a number, so "1.5x" gives none. Text with no number at all stops
    // here too, since `end` then stays at the start.
    if (end != body.data() + body.size()) return std::nullopt;
    // On a range error `value` is left unwritten, so the result is built from the text: "1e50"
    // gives infinity, "1e-50" gives zero.
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as a float reader rounds.
        bool negative = body[0] == '-';
        bool tiny = body.find_first_of("123456789") == std::string_view::npos ||
                    body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// Splits at the first x, so "1280x800" gives 1280 and 800, while "800x600x2" fails because "600x2"
// is no number.
std::optional<std::pair<float, float>> read_size(std::string_view text) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto w = read_f32(tal::text::trim(text.substr(0, x)));
    auto h = read_f32(tal::text::trim(text.substr(x + 1)));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

std::optional<float> read_scale(std::string_view text) {
    auto s = read_f32(text);
    // read_f32 lets "nan" through; it fails both comparisons and so gives none.
    if (s && *s >= least_window_scale && *s <= most_window_scale) return s;
    return std::nullopt;
}

uint32_t read_fps(const std::vector<std::string>& args) {
    auto text = option_value(args, "--fps");
    if (!text) return 30;
    // A rate out of range is not pulled to the nearest limit: 240 gives 30, not 120.
    auto n = tal::read_unsigned_decimal(*text);
    if (n && *n >= 1 && *n <= 120) return uint32_t(*n);
    return 30;
}

// These are the same four options from which read_start_options builds its automation; a new
// source has to be added in both places.
bool wants_automation(const std::vector<std::string>& args) {
    return option_value(args, "--script") || has_flag(args, "--control") || option_value(args, "--screenshot") ||
           option_value(args, "--do");
}

std::variant<StartOptions, EarlyExit> read_start_options(const std::vector<std::string>& args) {
    auto script_file = option_value(args, "--script");
    bool control = has_flag(args, "--control");
    auto screenshot = option_value(args, "--screenshot");
    auto sentence = option_value(args, "--do");
    bool plan_only = has_flag(args, "--plan");
    auto record_file = option_value(args, "--record");
    std::optional<RecordSettings> cli_record;
    // --fps and --frames are read only together with --record; without it a script's own recording
    // settings stay untouched.
    if (record_file) cli_record = command_line_record(args, *record_file);

    StartOptions o;
    // A malformed size leaves `o.size` empty, just as an absent one does, so a script's size can
    // still fill it below.
    if (auto s = option_value(args, "--size")) o.size = read_size(*s);
    o.theme = option_value(args, "--theme");
    if (auto s = option_value(args, "--scale")) o.scale = read_scale(*s);
    o.renderer = option_value(args, "--renderer");
    std::string out = option_value(args, "--out").value_or(".");

    if (script_file) {
        FileText file = read_text_file(*script_file);
        if (!file.error.empty())
            return EarlyExit{fmt::format(msg::could_not_read, tal::clip_for_message(*script_file), file.error),
                             exit_unusable};
        auto script = load_script(file.text);
        if (!script)
            return EarlyExit{
                fmt::format(msg::script_error, tal::clip_for_message(*script_file), script.error().message),
                exit_unusable};
        Script s = std::move(script).value();
        // Points into `s` instead of copying, and is null when the script has no narration, so it
        // must be used before `s` is moved away below.
        const tal::json::Value* narration = s.narration ? &*s.narration : nullptr;
        auto settings = record::read_narration_settings(narration, folder_of(*script_file));
        if (!settings)
            return EarlyExit{
                fmt::format(msg::narration_error, tal::clip_for_message(*script_file), settings.error().message),
                exit_unusable};
        record::NarrationSettings narration_settings = std::move(settings).value();
        // A folder set by the script stays; otherwise "--out shots" puts the cache in
        // "shots/tts-cache".
        if (!narration_settings.cache_dir) narration_settings.cache_dir = std::filesystem::path(out) / "tts-cache";
        if (cli_record) {
            if (s.record) {
                // Only the file is replaced outright; the script's other recording settings
                // survive unless changed below.
                s.record->file = cli_record->file;
                // An explicit --fps wins, a malformed one meaning 30; otherwise the script's own.
                if (option_value(args, "--fps")) s.record->fps = cli_record->fps;
                // The command line can switch frames on but not off.
                s.record->frames = s.record->frames || cli_record->frames;
            } else {
                s.record = cli_record;
            }
        }
        // Afterwards the script and the window's options hold the same size, and
        // `size_from_script` is set only when the script supplied it.
        if (o.size) {
            s.size = o.size;
        } else {
            o.size = s.size;
            o.size_from_script = s.size.has_value();
        }
        if (o.scale) s.scale = o.scale;
        else o.scale = s.scale;
        // Theme and renderer flow one way, from the script into the window's options; the script's
        // own fields are not updated.
        if (!o.theme) o.theme = s.theme;
        if (!o.renderer) o.renderer = s.renderer;
        // `s` is moved last because the merging above still reads from it.
        o.automation = ScriptSource{std::move(s), out, std::move(narration_settings)};
    } else if (control) {
        // Only the output folder goes along: --record, --do and --screenshot have no effect beside
        // --control.
        o.automation = ControlSource{out};
    } else if (sentence) {
        Script s;
        // With --plan the step carries false, and neither the screenshot step nor the recording
        // below is added.
        s.steps.push_back(Step{act::Do{*sentence, !plan_only}, std::nullopt, true});
        if (screenshot && !plan_only)
            s.steps.push_back(Step{act::Screenshot{*screenshot, std::nullopt}, std::nullopt, true});
        if (!plan_only) s.record = cli_record;
        o.automation = ScriptSource{std::move(s), out, record::default_narration_settings(out)};
    } else if (screenshot) {
        Script s;
        s.steps.push_back(Step{act::Screenshot{*screenshot, std::nullopt}, std::nullopt, true});
        // A lone screenshot writes relative to ".", whatever --out says.
        o.automation = ScriptSource{std::move(s), ".", record::default_narration_settings(".")};
    }

    o.open = option_value(args, "--open");
    o.ask = option_value(args, "--ask");
    if (auto e = option_value(args, "--enlarge")) o.enlarge = tal::read_unsigned_decimal(*e);
    return o;
}

}  // namespace talvio
