#pragma once
// lesson outputs: what a recorded lesson gets once its run succeeded: its thumbnail and contact
// sheet, the upload metadata file and the lesson result that the course sums up.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::course {

// A lesson that fails leaves none of its finished files (video, subtitles, chapters, narration
// script and track, thumbnail, contact sheet, metadata), whichever step failed: a video without its
// pictures or metadata would pass for a finished lesson. Its composed script and its log stay, for
// the message that names them. Held while the lesson is made; `finished` once it is whole.
class UnfinishedLesson {
public:
    UnfinishedLesson(std::string folder, std::string slug) : m_folder(std::move(folder)), m_slug(std::move(slug)) {}
    UnfinishedLesson(const UnfinishedLesson&) = delete;
    UnfinishedLesson& operator=(const UnfinishedLesson&) = delete;
    ~UnfinishedLesson();
    void finished() { m_finished = true; }

private:
    std::string m_folder;
    std::string m_slug;
    bool m_finished = false;
};

// The video description: the lesson's description, the chapter list when it was accepted, the footer.
std::string lesson_description(std::string_view description, std::string_view chapters_text, bool chapters_accepted,
                               std::string_view footer);

// The name as a JSON string when a file of that name exists in the folder, else null.
tal::json::Value existing_file_name(const std::string& folder, const std::string& name);

// The moment of the thumbnail: the lesson's "/thumbnail/at", else 0.4 of the video, held inside it.
double thumbnail_time(const tal::json::Value& lesson, double seconds);

// Seconds of a duration rounded to one decimal, halves away from zero.
double render_seconds(std::chrono::nanoseconds render_time);

// Makes the pictures and the metadata file and gives the lesson result, or the lesson's error.
tal::Result<tal::json::Value> finish_lesson(const tal::json::Value& course, const tal::json::Value& lesson,
                                            uint64_t number, uint64_t count, const std::string& slug,
                                            const std::string& lesson_folder, const tal::json::Value& summary,
                                            std::chrono::nanoseconds render_time);

// The same with the video encoder given (none: the course cannot make its pictures).
tal::Result<tal::json::Value> finish_lesson_with(const std::optional<std::string>& ffmpeg,
                                                 const tal::json::Value& course, const tal::json::Value& lesson,
                                                 uint64_t number, uint64_t count, const std::string& slug,
                                                 const std::string& lesson_folder, const tal::json::Value& summary,
                                                 std::chrono::nanoseconds render_time);

}  // namespace talvio::course
