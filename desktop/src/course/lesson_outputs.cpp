/*
 * Turns a recorded lesson's run summary and the files in its folder into the two pictures, the
 * metadata file and the short result handed back to the course. finish_lesson looks up ffmpeg and
 * passes it to finish_lesson_with, which does the work in a fixed order: pictures, description,
 * metadata file, result. An UnfinishedLesson guard is set up before the first step that can fail
 * and released after the last, so an early return removes the lesson's finished files. Missing or
 * wrongly typed JSON members mostly become defaults or null, while a failed picture or metadata
 * write fails the lesson.
 */
#include "course/lesson_outputs.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/identity.hpp"
#include "base/safe_file.hpp"
#include "course/lesson_pictures.hpp"
#include "data/index.hpp"
#include "record/ffmpeg.hpp"
#include "tal/text.hpp"

namespace talvio::course {

namespace msg {
constexpr std::string_view no_ffmpeg = "ffmpeg is needed for a course (thumbnails, contact sheets)";
constexpr std::string_view kicker = "Lesson {} of {}";
// The two leading newlines end the description and leave one blank line before the heading.
constexpr std::string_view chapters_heading = "\n\nChapters\n";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// A chapter list over this size is not read, and the description then goes without one.
constexpr size_t largest_chapters_file = size_t{16} << 20;

const Value* member(const Value& value, std::string_view key) { return value.find(key); }
// Null when either level is missing, so callers can pass the result straight to string_member or
// copy_or.
const Value* member(const Value& value, std::string_view key, std::string_view inner) {
    const Value* outer = value.find(key);
    return outer ? outer->find(inner) : nullptr;
}

// A member of another type counts as absent, so the caller's default applies. An empty string is
// still a string and does not give way to the default.
std::optional<std::string> string_member(const Value* value) {
    if (value && value->is_string()) return value->text();
    return std::nullopt;
}

// Copies, because the course, the lesson and the summary are const and stay the caller's.
Value copy_or(const Value* value, Value fallback) { return value ? *value : std::move(fallback); }

// Nothing for a missing member, a non-number, a negative number or one as_int64 cannot give, so
// the cast to unsigned never wraps.
std::optional<uint64_t> count_member(const Value& summary, std::string_view key) {
    const Value* value = summary.find(key);
    if (!value || !value->is_number()) return std::nullopt;
    auto n = value->as_int64();
    if (!n || *n < 0) return std::nullopt;
    return uint64_t(*n);
}

// Without a usable length the lesson counts as 0 seconds long, which puts the thumbnail and the
// contact sheet's moments at the start of the video.
double seconds_of(const Value& summary) {
    const Value* value = summary.find("seconds");
    return value && value->is_number() ? value->as_double() : 0.0;
}

std::string file_name(const std::string& slug, std::string_view suffix) { return slug + std::string(suffix); }

// The summary's narration, with its script named as the lesson's other files are: relative to the
// lesson folder, not by a path of the machine that made it. A script outside the folder keeps its path.
Value narration_with_relative_script(const Value* narration, const fs::path& lesson_folder) {
    if (!narration) return Value::null();
    Value copy = *narration;
    if (!copy.is_object()) return copy;
    for (auto& [key, value] : copy.members()) {
        if (key != "script" || !value.is_string()) continue;
        const fs::path script(value.text());
        std::error_code ec_script, ec_folder;
        // Both folders are resolved before they are compared, so links or ".." in either do not
        // hide a match. With the folder /c/intro, a script /c/intro/intro.narration.txt becomes
        // intro.narration.txt. If either path cannot be resolved the script is left as it was.
        const fs::path script_folder = fs::weakly_canonical(script.parent_path(), ec_script);
        const fs::path folder = fs::weakly_canonical(lesson_folder, ec_folder);
        if (!ec_script && !ec_folder && script_folder == folder) value = Value::string(script.filename().string());
    }
    return copy;
}

}  // namespace

// The files a finished lesson keeps under its slug, beside its composed script and its log.
constexpr std::string_view finished_suffixes[] = {".mp4",           ".srt",           ".vtt",
                                                  ".chapters.txt",  ".narration.txt", ".narration.wav",
                                                  ".thumbnail.png", ".contact.png",   ".metadata.json"};

// Runs on each way out of the making of a lesson and does nothing once finished() was called.
UnfinishedLesson::~UnfinishedLesson() {
    if (m_finished) return;
    // The error is taken and ignored: a destructor must not throw, and a file that was never made
    // is no failure here.
    std::error_code ec;
    // A name that is a link goes as the link: what it points at is not the lesson's.
    for (std::string_view suffix : finished_suffixes)
        fs::remove(fs::path(m_folder) / (m_slug + std::string(suffix)), ec);
}

// Joins up to three parts with blank lines. " Intro ", "0:00 Start\n" accepted and "Bye" give
// "Intro", blank line, "Chapters", "0:00 Start", blank line, "Bye". An empty chapter list or
// footer adds neither its heading nor its blank line.
std::string lesson_description(std::string_view description, std::string_view chapters_text, bool chapters_accepted,
                               std::string_view footer) {
    std::string text(tal::text::trim(description));
    if (chapters_accepted && !tal::text::trim(chapters_text).empty()) {
        text += msg::chapters_heading;
        text += tal::text::trim_end(chapters_text);
    }
    if (std::string_view end = tal::text::trim(footer); !end.empty()) {
        text += "\n\n";
        text += end;
    }
    return text;
}

Value existing_file_name(const std::string& folder, const std::string& name) {
    // status follows links, so a link whose target is gone sets the error and gives null, as a
    // missing file does.
    std::error_code ec;
    (void)fs::status(fs::path(folder) / name, ec);
    if (ec) return Value::null();
    return Value::string(name);
}

// For a 10 second video: no "at" gives 4.0, an "at" of 12 gives 9.9 and one of -3 gives 0. A video
// shorter than 0.1 seconds has 0 as its latest moment.
double thumbnail_time(const Value& lesson, double seconds) {
    const Value* at = member(lesson, "thumbnail", "at");
    double time = at && at->is_number() ? at->as_double() : 0.4 * seconds;
    const double latest = std::max(seconds - 0.1, 0.0);
    if (!(time >= 0)) time = 0;  // NaN included
    if (time > latest) time = latest;
    return time;
}

// 12.25 seconds becomes 122.5 tenths, rounds to 123 and gives 12.3.
double render_seconds(std::chrono::nanoseconds render_time) {
    const double seconds = std::chrono::duration<double>(render_time).count();
    return std::round(seconds * 10) / 10;
}

tal::Result<Value> finish_lesson(const Value& course, const Value& lesson, uint64_t number, uint64_t count,
                                 const std::string& slug, const std::string& lesson_folder, const Value& summary,
                                 std::chrono::nanoseconds render_time) {
    // Two outcomes differ here: an error from the search is returned at once, while a search that
    // found no ffmpeg goes on as an empty optional and is refused in finish_lesson_with.
    auto ffmpeg = record::find_ffmpeg();
    if (!ffmpeg) return ffmpeg.error();
    return finish_lesson_with(*ffmpeg, course, lesson, number, count, slug, lesson_folder, summary, render_time);
}

tal::Result<Value> finish_lesson_with(const std::optional<std::string>& ffmpeg, const Value& course,
                                      const Value& lesson, uint64_t number, uint64_t count, const std::string& slug,
                                      const std::string& lesson_folder, const Value& summary,
                                      std::chrono::nanoseconds render_time) {
    const fs::path folder(lesson_folder);
    // Must stand above the first return: from here on, leaving without finished() deletes the
    // lesson's files, the video included.
    UnfinishedLesson unfinished(lesson_folder, slug);
    const double seconds = seconds_of(summary);
    const std::string title = string_member(member(lesson, "title")).value_or(slug);

    // Pictures first: a lesson without them is not finished.
    const std::string video = (folder / file_name(slug, ".mp4")).string();
    if (!ffmpeg) return tal::other_error(std::string(msg::no_ffmpeg));
    // ffmpeg gives no frame after the start of the last one, so no grab asks for a later one.
    std::optional<uint64_t> last_ms;
    // Both counts are needed to place the last frame. Without them last_ms stays empty and the
    // moments are not held back.
    if (auto frames = count_member(summary, "frames"), fps = count_member(summary, "fps"); frames && fps)
        last_ms = last_frame_ms(*frames, *fps);
    // Two limits in turn: for 50 frames at 5 a second and an "at" of 12, thumbnail_time gives 9.9,
    // then the last frame's start holds it to 9.8.
    const double thumb_time = clamp_to_last_frame(thumbnail_time(lesson, seconds), last_ms);
    // Falls back from the thumbnail's own title to the lesson's title, which itself falls back to
    // the slug.
    const std::string thumb_title = string_member(member(lesson, "thumbnail", "title")).value_or(title);
    const std::string kicker =
        string_member(member(lesson, "thumbnail", "kicker")).value_or(fmt::format(msg::kicker, number, count));
    const std::string thumbnail = (folder / file_name(slug, ".thumbnail.png")).string();
    if (auto made = make_thumbnail(*ffmpeg, video, thumb_title, thumb_time, kicker, lesson_folder, thumbnail); !made)
        return made.error();
    const std::string sheet = (folder / file_name(slug, ".contact.png")).string();
    if (auto made = make_contact_sheet(*ffmpeg, video, seconds, lesson_folder, sheet, last_ms); !made)
        return made.error();

    // Chapters count as accepted only on a true boolean; a missing or other value means no.
    const Value* accepted_value = member(summary, "chapters", "youtube_ok");
    const bool accepted = accepted_value && accepted_value->is_bool() && accepted_value->as_bool();
    FileRead chapters_file = read_regular_file(folder / file_name(slug, ".chapters.txt"), largest_chapters_file);
    // An unreadable chapter file does not fail the lesson: its text is taken as empty and the
    // description leaves the list out.
    const std::string chapters_text = chapters_file.text.value_or("");
    const std::string description = lesson_description(string_member(member(lesson, "description")).value_or(""),
                                                       chapters_text, accepted,
                                                       string_member(member(course, "footer")).value_or(""));

    std::error_code ec;
    const uintmax_t thumb_size = fs::file_size(thumbnail, ec);
    // The size is only reported, so failing to read it gives 0 and not an error.
    const int64_t thumbnail_bytes = ec ? 0 : int64_t(thumb_size);
    const double rendered = render_seconds(render_time);

    // Names are relative to the lesson folder, and a file that is not there keeps its key with
    // null. This list is separate from finished_suffixes, which decides what a failed lesson
    // loses: a new kind of output may need an entry in both.
    Value files = Value::object();
    for (auto [key, suffix] : {std::pair{"video", ".mp4"},
                               {"subtitles_srt", ".srt"},
                               {"subtitles_vtt", ".vtt"},
                               {"chapters", ".chapters.txt"},
                               {"narration_script", ".narration.txt"},
                               {"thumbnail", ".thumbnail.png"},
                               {"contact_sheet", ".contact.png"},
                               {"script", ".script.json"},
                               {"log", ".log.jsonl"}})
        files.add(key, existing_file_name(lesson_folder, file_name(slug, suffix)));

    Value video_facts = Value::object();
    // Facts the summary lacks are written as null, so the set of keys stays the same for each
    // lesson.
    for (const char* key : {"width", "height", "fps", "frames", "digest"})
        video_facts.add(key, copy_or(member(summary, key), Value::null()));

    const std::optional<std::string> category = string_member(member(course, "category_id"));
    Value metadata = Value::object();
    metadata.add("course", Value::string(string_member(member(course, "course")).value_or("")));
    metadata.add("lesson", Value::number(int64_t(number)));
    metadata.add("of", Value::number(int64_t(count)));
    metadata.add("id", Value::string(slug));
    metadata.add("title", Value::string(title));
    metadata.add("description", Value::string(description));
    // The lesson's description alone, untrimmed and without the chapters and footer that
    // "description" carries.
    metadata.add("summary", Value::string(string_member(member(lesson, "description")).value_or("")));
    // The lesson's tags replace the course's and are not merged with them. An empty list in the
    // lesson counts as present, so it also hides the course's tags.
    const Value* tags = member(lesson, "tags");
    if (!tags) tags = member(course, "tags");
    metadata.add("tags", copy_or(tags, Value::array()));
    metadata.add("language", Value::string(string_member(member(course, "language")).value_or("en")));
    metadata.add("category_id", Value::string(category.value_or("27")));
    // Fixed here, whatever the course or the lesson says.
    metadata.add("privacy", Value::string("private"));
    metadata.add("made_for_kids", Value::boolean(false));
    metadata.add("duration_seconds", Value::number(seconds));
    metadata.add("files", std::move(files));
    metadata.add("thumbnail_bytes", Value::number(thumbnail_bytes));
    metadata.add("chapters", copy_or(member(summary, "chapters", "list"), Value::array()));
    metadata.add("chapters_youtube_ok", Value::boolean(accepted));
    metadata.add("chapter_problems", copy_or(member(summary, "chapters", "problems"), Value::array()));
    metadata.add("narration", narration_with_relative_script(member(summary, "narration"), lesson_folder));
    metadata.add("audio", copy_or(member(summary, "audio"), Value::null()));
    metadata.add("video", std::move(video_facts));
    metadata.add("render_seconds", Value::number(rendered));
    metadata.add("made_with", Value::string(fmt::format("{} {}", app_title(), program_version)));
    // Written after the pictures and the file list, so the names and the thumbnail size in it
    // describe files already in place.
    if (auto written = write_json_file(metadata, (folder / file_name(slug, ".metadata.json")).string()); !written)
        return written.error();

    Value result = Value::object();
    result.add("id", Value::string(slug));
    result.add("title", Value::string(title));
    result.add("seconds", Value::number(seconds));
    // Relative to the folder that holds the lesson folders, each named by its slug: the slug loops
    // gives loops/loops.metadata.json.
    result.add("metadata", Value::string(fmt::format("{}/{}.metadata.json", slug, slug)));
    result.add("chapters_youtube_ok", Value::boolean(accepted));
    result.add("spoken", copy_or(member(summary, "narration", "spoken"), Value::null()));
    result.add("loudness_lufs", copy_or(member(summary, "audio", "loudness_lufs"), Value::null()));
    result.add("digest", copy_or(member(summary, "digest"), Value::null()));
    result.add("render_seconds", Value::number(rendered));
    // Must stay below the last step that can fail; a return with an error after it would leave the
    // files behind.
    unfinished.finished();
    return result;
}

}  // namespace talvio::course
