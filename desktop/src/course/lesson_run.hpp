#pragma once
// lesson run: one lesson of a course played by a child run of this program on a script composed
// from the lesson and the course's defaults, its step reports followed into the lesson's log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::course {

// The lesson's name in folders, files, lines and --only: lower-case ASCII letters, digits and "_",
// every other run of characters one "-"; "lesson" when nothing is left.
std::string lesson_slug(std::string_view text);

// The name unchanged when it begins with "/", else joined to the folder.
std::string resolve_course_path(const std::string& folder, const std::string& name);
// A copy whose string "piper", "voice", "pronunciations" and "cache" are resolved against the folder.
tal::json::Value resolve_narration_paths(const tal::json::Value& value, const std::string& folder);
// The base's members, then each override replacing the member of its key in place or appended.
tal::json::Value merge_objects(const tal::json::Value& base, const tal::json::Value& overrides);

struct ComposedScript {
    std::string slug;
    tal::json::Value script;
};
// The lesson's name and the script its child plays, or the lesson's error.
tal::Result<ComposedScript> compose_lesson_script(const tal::json::Value& course, const tal::json::Value& lesson,
                                                  const std::string& course_folder, const std::string& output_folder);

// The running program's own executable, as the system reports it.
tal::Result<std::string> own_program();

// Runs one lesson to its result (the lesson result) or its error.
tal::Result<tal::json::Value> run_lesson(const tal::json::Value& course, const tal::json::Value& lesson,
                                         uint64_t number, uint64_t count, const std::string& course_folder,
                                         const std::string& output_folder, bool headless);

// The same with the child program given (none: this program) and, when given, the video encoder
// the lesson's pictures are made with.
struct LessonPrograms {
    std::optional<std::string> child;
    std::optional<std::optional<std::string>> ffmpeg;
};
tal::Result<tal::json::Value> run_lesson_with(const LessonPrograms& programs, const tal::json::Value& course,
                                              const tal::json::Value& lesson, uint64_t number, uint64_t count,
                                              const std::string& course_folder, const std::string& output_folder,
                                              bool headless);

}  // namespace talvio::course
