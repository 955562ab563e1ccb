#pragma once
// side files: what lands beside a finished video so that it keeps readable subtitles, chapters and
// a script even when it is silent: SubRip and WebVTT subtitles, a chapters list with the problems
// that would keep a video site from showing it, and the narration script.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

struct Recording;

struct SubtitleCue {
    std::string text;
    double start = 0, end = 0;  // seconds
};

// The video's path with its file name replaced by "{stem}.{extension}" ("video" without a name).
std::string side_file_path(const std::string& video_path, std::string_view extension);

// A cue's text in lines of at most 84 characters (sentences, then clauses, then words), its time
// shared among them by their length.
std::vector<SubtitleCue> split_cue(const SubtitleCue& cue);
// Pieces cut after each mark that ends the text or stands before white space, trimmed, none empty.
std::vector<std::string> split_after_marks(std::string_view text, std::u32string_view marks);
// A text over 42 characters broken at the space nearest its middle (the earlier on a tie).
std::string break_two_lines(std::string_view text);

// "{:02}:{:02}:{:02}{sep}{:03}" of whole milliseconds; hours are not wrapped.
std::string subtitle_time(double seconds, char separator);
// "m:ss" below an hour, "h:mm:ss" from it on, of whole seconds.
std::string chapter_time(double seconds);
// The chapters' problems for a video site: the first not at 0:00, fewer than three, any under 10 s.
std::vector<std::string> chapter_problems(const std::vector<std::pair<std::string, double>>& chapters,
                                          double video_seconds);

// Writes the subtitles, chapters and narration script of `rec` beside `video_path`, adding
// "subtitles", "chapters" and "narration" to `summary` for each file written. The first file that
// cannot be written ends it; what was written before stays.
tal::Result<void> write_side_files(const Recording& rec, const std::string& video_path, tal::json::Value& summary);

}  // namespace talvio::record
