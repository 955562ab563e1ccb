/*
 * Turns a script's "narration" object, the environment and a look on the PATH into one settings
 * value. Pad, loudness, pronunciations and cache are read first, because they apply whichever way
 * the speech command is then found. A custom "command" ends the read there; otherwise a Piper
 * command line is put together from a program, a voice and optional numbers. Malformed settings
 * come back as errors, while a missing program or voice only fills unavailable_reason and leaves
 * tts_command unset.
 */
#include "record/narration_settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/program_start.hpp"
#include "base/safe_file.hpp"
#include "tal/num.hpp"
#include "tal/process.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view not_object =
    "\"narration\" is an object: {\"piper\": ..., \"voice\": ..., \"pronunciations\": ...}";
constexpr std::string_view bad_pad = "\"pad\" is 0 to 5 seconds";
constexpr std::string_view bad_loudness = "\"loudness\" is -40 to -5 LUFS, or false";
constexpr std::string_view could_not_read = "could not read {}: {}";
constexpr std::string_view bad_json = "{}: {}";
constexpr std::string_view bad_command =
    "\"command\" is a list: the program and its arguments, with {wav} for the file";
constexpr std::string_view no_program =
    "no text-to-speech program was found (\"piper\" in the script's narration, TALVIO_PIPER, or piper on the "
    "PATH)";
constexpr std::string_view program_missing = "the Piper program {} is not there";
constexpr std::string_view no_voice = "no voice is given (\"voice\" in the script's narration, or TALVIO_PIPER_VOICE)";
constexpr std::string_view voice_missing = "the voice {} is not there";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// A probe that does not end is still a program that started.
constexpr std::chrono::seconds probe_limit{10};
// 16 x 1048576 = 16777216 bytes, the limit handed to the read of a pronunciations file.
constexpr size_t max_table_bytes = size_t(16) << 20;

// A variable that is set but empty gives an empty string, not none, so it still counts as given.
std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Follows links and accepts a folder as well as a file. A path whose status can't be read, for
// example behind a closed folder, counts as not there.
bool exists(const fs::path& path) {
    std::error_code ec;
    (void)fs::status(path, ec);
    return !ec;
}

// The number of a JSON number member, when it is one.
std::optional<double> number_member(const Value& object, std::string_view key) {
    const Value* v = object.find(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->as_double();
}

// A probe the system had no room for stops a driven run (base/program_start): it never passes for
// a narration without its program.
bool piper_on_path() {
    // All three streams are null, so the help text never reaches the run's own output. The exit
    // status isn't looked at: starting is proof enough.
    ProgramStart started = start_program({"piper", "--help"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    if (!started.process) return false;
    auto ended = started.process->wait_for(probe_limit);
    // Both a failed wait and a time-out end in a kill, so the probe isn't left running behind the
    // run.
    if (!ended || !*ended) (void)started.process->kill_and_wait();
    return true;
}

// A "pronunciations" text names a JSON file and wins over an inline "pronunciation" member. With
// any other type there, the inline one is used; with neither, the list stays empty.
tal::Result<void> read_pronunciation_settings(const Value& narration, const fs::path& base, NarrationSettings& out) {
    if (const Value* file = narration.find("pronunciations"); file && file->is_string()) {
        const fs::path path = resolve_script_path(base, file->text());
        FileRead read = read_regular_file(path, max_table_bytes);
        if (!read.text) return tal::other_error(fmt::format(msg::could_not_read, path.string(), read.error));
        const std::string& text = *read.text;
        auto parsed = tal::json::parse(text);
        if (!parsed.ok()) return tal::other_error(fmt::format(msg::bad_json, path.string(), parsed.error.message));
        out.pronunciations = TRY(read_pronunciations(*parsed.value));
    } else if (const Value* inline_list = narration.find("pronunciation")) {
        out.pronunciations = TRY(read_pronunciations(*inline_list));
    }
    return {};
}

}  // namespace

fs::path resolve_script_path(const fs::path& base, std::string_view text) {
    if (text.starts_with('/') || base.empty()) return fs::path(text);
    return base / fs::path(text);
}

// stem() drops one extension, whatever it is, and the loop then takes off each ".onnx" left, five
// characters at a time: "amy.onnx.json" becomes "amy.onnx", then "amy".
std::string voice_name_from_path(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return "";
    std::string stem = tal::text::lossy_utf8(name.stem().string());
    while (stem.ends_with(".onnx")) stem.resize(stem.size() - 5);
    return stem;
}

tal::Result<NarrationSettings> read_narration_settings(const Value* narration, const fs::path& base) {
    // Stands in for an absent narration, so every lookup below misses and the defaults stay. It
    // must outlive `n`, which refers to it.
    const Value empty = Value::object();
    const Value& n = narration ? *narration : empty;
    if (!n.is_object()) return tal::other_error(std::string(msg::not_object));
    NarrationSettings out;

    if (const Value* pad = n.find("pad")) {
        // A value that isn't a number becomes NaN and fails the same range test as 6 or -1.
        const double x = pad->is_number() ? pad->as_double() : NAN;
        if (!(std::isfinite(x) && x >= 0 && x <= 5)) return tal::other_error(std::string(msg::bad_pad));
        out.pad = float(x);
    }
    if (const Value* loudness = n.find("loudness")) {
        // Null and false both turn normalisation off; true falls through to the number test and is
        // refused. An absent member keeps the default target.
        if (loudness->is_null() || (loudness->is_bool() && !loudness->as_bool())) {
            out.loudness_target.reset();
        } else {
            const double x = loudness->is_number() ? loudness->as_double() : NAN;
            if (!(std::isfinite(x) && x >= -40 && x <= -5)) return tal::other_error(std::string(msg::bad_loudness));
            out.loudness_target = float(x);
        }
    }
    TRY(read_pronunciation_settings(n, base, out));

    // The script's folder name is resolved against `base`; the variable's is taken as written.
    if (const Value* cache = n.find("cache"); cache && cache->is_string())
        out.cache_dir = resolve_script_path(base, cache->text());
    else if (auto from_env = env("TALVIO_TTS_CACHE")) out.cache_dir = fs::path(*from_env);

    const Value* voice_name = n.find("voice_name");
    const bool named_voice = voice_name && voice_name->is_string();
    // Items that aren't texts are dropped, and only a list left with no words is an error.
    // Returning here skips the Piper probe and the voice checks.
    if (const Value* command = n.find("command"); command && command->is_array()) {
        std::vector<std::string> words;
        for (const Value& item : command->items())
            if (item.is_string()) words.push_back(item.text());
        if (words.empty()) return tal::other_error(std::string(msg::bad_command));
        out.voice_name = named_voice ? voice_name->text() : words.front();
        out.tts_command = std::move(words);
        return out;
    }

    // A "piper" text in the script is always a file path: "piper" with base "/s" means "/s/piper",
    // not a search of the PATH.
    std::optional<std::string> program;
    if (const Value* piper = n.find("piper"); piper && piper->is_string())
        program = resolve_script_path(base, piper->text()).string();
    else program = env("TALVIO_PIPER");
    std::optional<std::string> voice;
    if (const Value* v = n.find("voice"); v && v->is_string()) voice = resolve_script_path(base, v->text()).string();
    else voice = env("TALVIO_PIPER_VOICE");

    // The bare name "piper" is set only after the probe started it, and isn't checked as a file,
    // since it would be looked for in the working folder.
    if (!program) {
        if (piper_on_path()) program = "piper";
        else out.unavailable_reason = std::string(msg::no_program);
    } else if (!exists(*program)) {
        out.unavailable_reason = fmt::format(msg::program_missing, *program);
    }
    // A program problem is reported ahead of a voice problem, so only one reason is kept.
    if (!out.unavailable_reason) {
        if (!voice) out.unavailable_reason = std::string(msg::no_voice);
        else if (!exists(*voice)) out.unavailable_reason = fmt::format(msg::voice_missing, *voice);
    }
    if (out.unavailable_reason) return out;

    std::vector<std::string> words{*program, "--model", *voice, "--output_file", "{wav}", "--quiet"};
    static constexpr std::pair<std::string_view, std::string_view> options[] = {
        {"length_scale", "--length_scale"},
        {"noise_scale", "--noise_scale"},
        {"noise_w", "--noise_w"},
        {"speaker", "--speaker"},
        {"sentence_silence", "--sentence_silence"}};
    // Each number adds two words, the flag and its value. A member that is missing, not a number
    // or not finite is left out without an error, leaving that choice to Piper.
    for (const auto& [key, flag] : options) {
        auto value = number_member(n, key);
        if (!value || !std::isfinite(*value)) continue;
        words.emplace_back(flag);
        words.push_back(tal::plain_decimal(*value));
    }
    out.tts_command = std::move(words);
    out.voice_name = named_voice ? voice_name->text() : voice_name_from_path(*voice);
    return out;
}

NarrationSettings clone_narration_settings(const NarrationSettings& settings) { return settings; }

// The environment is still consulted here, so TALVIO_TTS_CACHE wins over the output folder, and
// the PATH probe can run when TALVIO_PIPER is unset.
NarrationSettings default_narration_settings(const fs::path& out_folder) {
    auto settings = read_narration_settings(nullptr, {});
    NarrationSettings out = settings ? std::move(settings).value() : NarrationSettings{};
    if (!out.cache_dir) out.cache_dir = out_folder / "tts-cache";
    return out;
}

}  // namespace talvio::record
