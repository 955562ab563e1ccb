/*
 * Writes the text files that accompany a video (subtitles in two formats, a chapter list and a
 * narration script) and records them in the JSON summary. write_side_files drives the work and
 * turns frame numbers into seconds with the recording's rate. Subtitle texts pass through
 * split_cue, which cuts long ones and shares out their time, and then through break_two_lines.
 * Each group is written only if it has content, and its summary member is set after its files are
 * written, so a failed write returns before the later groups begin.
 */
#include "record/side_files.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "base/safe_file.hpp"
#include "record/pronunciations.hpp"
#include "record/recording.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view first_not_at_zero = "the first chapter starts at {}, not 0:00";
constexpr std::string_view one_chapter = "1 chapter; YouTube shows chapters from three";
constexpr std::string_view too_few = "{} chapters; YouTube shows chapters from three";
constexpr std::string_view too_short = "\"{}\" is shorter than 10 s";
constexpr std::string_view no_program = "no text-to-speech program";
constexpr std::string_view not_spoken =
    "{}: {} of {} texts were not spoken (their time is estimated from the words); the subtitles and the narration "
    "script are written";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// Twice line_chars, so a full cue can fill two lines. Both limits count characters, not bytes.
constexpr size_t cue_chars = 84;
constexpr size_t line_chars = 42;

size_t chars(std::string_view text) { return tal::text::char_count(text); }

// The words are views into `text`, which must outlive them. `start` is npos between words,
// otherwise the byte where the current word began; a word that runs to the end is added after the
// loop.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = std::string_view::npos;
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it) {
        const bool space = tal::text::is_white_space(*it);
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, it.byte_offset() - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = it.byte_offset();
        }
    }
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    return words;
}
// Refuses a temporary string, whose words would dangle. As a template it loses to the plain
// overload when both need a conversion, so a string literal still compiles.
template <class = void>
std::vector<std::string_view> words_of(std::string&&) = delete;

// Leaves single spaces as the only white space. break_two_lines breaks only at a plain space, and
// a blank line inside a text would end the cue early in both subtitle formats.
std::string normalise(std::string_view text) {
    std::string out;
    for (std::string_view word : words_of(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Lines of whole words, each at most 84 characters unless one word is longer.
void wrap_words(std::string_view text, std::vector<std::string>& pieces) {
    std::string line;
    size_t line_length = 0;
    for (std::string_view word : words_of(text)) {
        const size_t n = chars(word);
        if (line.empty()) {
            line = std::string(word);
            line_length = n;
        } else if (line_length + n + 1 <= cue_chars) {
            // The 1 is the joining space: 80 characters and a word of 3 make 84 and fit, while a
            // word of 4 starts a new line.
            line += ' ';
            line += word;
            line_length += n + 1;
        } else {
            pieces.push_back(std::move(line));
            line = std::string(word);
            line_length = n;
        }
    }
    if (!line.empty()) pieces.push_back(std::move(line));
}

// WebVTT reads "<" as the start of a tag and "&" as the start of an entity.
std::string vtt_escape(std::string_view text) {
    // Going byte by byte works in UTF-8, since these ASCII bytes do not occur inside a longer
    // character. Escaping ">" also keeps "-->", the mark of a timing line, out of the cue text.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

tal::Result<void> write_text(const std::string& path, std::string_view text) {
    std::string reason = replace_file_or_reason(fs::path(path), text, FileAccess::Shared);
    if (!reason.empty()) return tal::other_error(fmt::format(msg::could_not_write, path, reason));
    return {};
}

double rounded_ms(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

// "out/talk.mp4" with "srt" gives "out/talk.srt"; a path without a file name, such as "out/",
// gives "out/video.srt". finish_recording calls this again to find the files it may have to
// remove, so the result must depend on the arguments alone.
std::string side_file_path(const std::string& video_path, std::string_view extension) {
    fs::path path(video_path);
    const fs::path name = path.filename();
    const bool has_name = !name.empty() && name != "." && name != "..";
    std::string stem = has_name ? tal::text::lossy_utf8(name.stem().string()) : std::string("video");
    if (stem.empty()) stem = "video";
    const std::string file = fmt::format("{}.{}", stem, extension);
    if (has_name) return path.replace_filename(file).string();
    return (path / file).string();
}

// Cuts after a mark only when white space or the end follows, so "3.5" and the first two dots of
// "..." are not split. The mark stays with the piece it ends.
std::vector<std::string> split_after_marks(std::string_view text, std::u32string_view marks) {
    std::vector<std::string> pieces;
    std::string current;
    auto push = [&] {
        pieces.emplace_back(tal::text::trim(current));
        current.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const tal::text::Decoded d = tal::text::decode_at(text, i);
        current.append(text.substr(i, d.length));
        i += d.length;
        if (marks.find(d.code_point) == std::u32string_view::npos) continue;
        if (i >= text.size() || tal::text::is_white_space(tal::text::decode_at(text, i).code_point)) push();
    }
    if (!tal::text::trim(current).empty()) push();
    std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
    return pieces;
}

// Cuts a text of more than 84 characters into sentences, a sentence that is still too long into
// clauses, and such a clause between words. The pieces are then joined again as far as they fit
// and share the cue's time by length.
std::vector<SubtitleCue> split_cue(const SubtitleCue& cue) {
    const std::string text = normalise(cue.text);
    if (chars(text) <= cue_chars) return {SubtitleCue{text, cue.start, cue.end}};
    std::vector<std::string> pieces;
    for (const std::string& sentence : split_after_marks(text, U".!?")) {
        if (chars(sentence) <= cue_chars) {
            pieces.push_back(sentence);
            continue;
        }
        for (const std::string& clause : split_after_marks(sentence, U",;:")) {
            if (chars(clause) <= cue_chars) pieces.push_back(clause);
            else wrap_words(clause, pieces);
        }
    }
    std::vector<std::string> lines;
    std::vector<size_t> lengths;
    for (std::string& piece : pieces) {
        const size_t n = chars(piece);
        // Pieces of 30 and 50 characters become one line of 81; a further 20 would make 102 and
        // start a new line. Only a single overlong word leaves a line above 84.
        if (!lines.empty() && lengths.back() + n + 1 <= cue_chars) {
            lines.back() += ' ';
            lines.back() += piece;
            lengths.back() += n + 1;
        } else {
            lines.push_back(std::move(piece));
            lengths.push_back(n);
        }
    }
    size_t total = 0;
    for (size_t n : lengths) total += n;
    const double c = total == 0 ? 1.0 : double(total);
    const double d = cue.end - cue.start;
    std::vector<SubtitleCue> cues;
    double start = cue.start;
    size_t sum = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        sum += lengths[k];
        // Each end comes from the running sum, so rounding does not build up, and the last is
        // cue.end itself. Lines of 60 and 40 characters in a cue from 0 to 10 s get 0 to 6 and 6
        // to 10.
        const double end = k + 1 == lines.size() ? cue.end : cue.start + double(sum) * d / c;
        cues.push_back(SubtitleCue{std::move(lines[k]), start, end});
        start = end;
    }
    return cues;
}

// Turns the space nearest the middle into a line break. With 50 characters and spaces at 20 and
// 29, the distances from 25 are 5 and 4, so the second wins; on a tie the earlier one stays.
// Without a space the text stays one line, and either half may still exceed 42 characters.
std::string break_two_lines(std::string_view text) {
    const size_t n = chars(text);
    if (n <= line_chars) return std::string(text);
    const size_t half = n / 2;
    std::optional<size_t> best_byte;
    size_t best_distance = 0;
    size_t index = 0;
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it, ++index) {
        if (*it != U' ') continue;
        const size_t distance = index > half ? index - half : half - index;
        if (!best_byte || distance < best_distance) {
            best_byte = it.byte_offset();
            best_distance = distance;
        }
    }
    std::string out(text);
    if (best_byte) out[*best_byte] = '\n';
    return out;
}

// Rounds to whole milliseconds before splitting, so the carry reaches the larger fields: 59.9996 s
// is 60000 ms and gives 00:01:00,000. SRT takes a comma as separator, WebVTT a dot.
std::string subtitle_time(double seconds, char separator) {
    const uint64_t ms = tal::saturating_u64(std::round(std::max(seconds, 0.0) * 1000.0));
    return fmt::format("{:02}:{:02}:{:02}{}{:03}", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, separator,
                       ms % 1000);
}

// Drops the fraction and shows hours only from 3600 s on: 75.9 gives 1:15, 3725 gives 1:02:05.
std::string chapter_time(double seconds) {
    const uint64_t t = tal::saturating_u64(std::floor(std::max(seconds, 0.0)));
    if (t < 3600) return fmt::format("{}:{:02}", t / 60, t % 60);
    return fmt::format("{}:{:02}:{:02}", t / 3600, (t / 60) % 60, t % 60);
}

// The findings stop nothing: write_side_files still writes the chapters and lists the problems in
// the summary.
std::vector<std::string> chapter_problems(const std::vector<std::pair<std::string, double>>& chapters,
                                          double video_seconds) {
    std::vector<std::string> problems;
    if (chapters.empty()) return problems;
    if (std::floor(chapters.front().second) > 0)
        problems.push_back(fmt::format(msg::first_not_at_zero, chapter_time(chapters.front().second)));
    if (chapters.size() == 1) problems.emplace_back(msg::one_chapter);
    else if (chapters.size() < 3) problems.push_back(fmt::format(msg::too_few, chapters.size()));
    for (size_t i = 0; i < chapters.size(); ++i) {
        const double next = i + 1 < chapters.size() ? chapters[i + 1].second : video_seconds;
        // Compares the whole seconds that chapter_time shows: 0.9 to 10.1 counts as 10 and passes,
        // 0 to 9.9 counts as 9 and is reported. The last chapter runs to the end of the video.
        if (std::floor(next) - std::floor(chapters[i].second) < 10)
            problems.push_back(fmt::format(msg::too_short, chapters[i].first));
    }
    return problems;
}

// Files already written stay on disk when a later one fails; removing them is left to the caller.
tal::Result<void> write_side_files(const Recording& rec, const std::string& video_path, Value& summary) {
    const double rate = double(rec.fps == 0 ? 1 : rec.fps);
    const double video_seconds = double(rec.frames) / rate;
    const bool narrated = !rec.narration_cues.empty();
    // Captions serve as subtitles only when there are no narration texts at all; narration texts
    // count even if none was spoken.
    const std::vector<TimedText>& chosen = narrated ? rec.narration_cues : rec.caption_cues;
    std::vector<SubtitleCue> sources;
    for (const TimedText& cue : chosen)
        if (!cue.text.empty())
            sources.push_back(SubtitleCue{cue.text, double(cue.start) / rate, double(cue.end) / rate});
    std::vector<std::pair<std::string, double>> chapters;
    for (const Chapter& chapter : rec.chapters) chapters.emplace_back(chapter.title, double(chapter.frame) / rate);

    // Replaces a member of the same key where it stands, so the summary does not get that key
    // twice.
    auto set = [&summary](std::string key, Value value) {
        auto& members = summary.members();
        for (auto& member : members)
            if (member.first == key) {
                member.second = std::move(value);
                return;
            }
        summary.add(std::move(key), std::move(value));
    };

    if (!sources.empty()) {
        std::string srt, vtt = "WEBVTT\n\n";
        size_t number = 0;
        for (const SubtitleCue& source : sources) {
            for (const SubtitleCue& cue : split_cue(source)) {
                const std::string text = break_two_lines(cue.text);
                srt += fmt::format("{}\n{} --> {}\n{}\n\n", ++number, subtitle_time(cue.start, ','),
                                   subtitle_time(cue.end, ','), text);
                // Escaped after the splitting and the line break, so an "&" counts as one
                // character there, not as the five of its entity.
                vtt += fmt::format("{} --> {}\n{}\n\n", subtitle_time(cue.start, '.'), subtitle_time(cue.end, '.'),
                                   vtt_escape(text));
            }
        }
        const std::string srt_path = side_file_path(video_path, "srt");
        const std::string vtt_path = side_file_path(video_path, "vtt");
        TRY(write_text(srt_path, srt));
        TRY(write_text(vtt_path, vtt));
        Value subtitles = Value::object();
        subtitles.add("srt", Value::string(srt_path));
        subtitles.add("vtt", Value::string(vtt_path));
        // Counts source texts, not the numbered cues in the file: a text split in three counts
        // once.
        subtitles.add("cues", Value::number(int64_t(sources.size())));
        subtitles.add("from", Value::string(narrated ? "narration" : "captions"));
        set("subtitles", std::move(subtitles));
    }

    if (!chapters.empty()) {
        std::string text;
        Value list = Value::array();
        for (const auto& [title, seconds] : chapters) {
            text += fmt::format("{} {}\n", chapter_time(seconds), title);
            Value entry = Value::object();
            entry.add("seconds", Value::number(rounded_ms(seconds)));
            entry.add("time", Value::string(chapter_time(seconds)));
            entry.add("title", Value::string(title));
            list.push_back(std::move(entry));
        }
        const std::vector<std::string> problems = chapter_problems(chapters, video_seconds);
        const std::string path = side_file_path(video_path, "chapters.txt");
        TRY(write_text(path, text));
        Value problem_list = Value::array();
        for (const std::string& p : problems) problem_list.push_back(Value::string(p));
        Value member = Value::object();
        member.add("file", Value::string(path));
        member.add("list", std::move(list));
        member.add("youtube_ok", Value::boolean(problems.empty()));
        member.add("problems", std::move(problem_list));
        set("chapters", std::move(member));
    }

    if (narrated) {
        std::string script;
        for (const TimedText& cue : rec.narration_cues) {
            script += fmt::format("[{} - {}] {}\n", chapter_time(double(cue.start) / rate),
                                  chapter_time(double(cue.end) / rate), cue.text);
            const std::string spoken = apply_pronunciations(rec.narration.pronunciations, cue.text);
            // The second line appears only when the pronunciations change the text, so the script
            // shows both what was written and what the voice is given.
            if (spoken != cue.text) script += fmt::format("    spoken: {}\n", spoken);
        }
        const std::string path = side_file_path(video_path, "narration.txt");
        TRY(write_text(path, script));
        Value member = Value::object();
        member.add("texts", Value::number(int64_t(rec.narration_cues.size())));
        member.add("script", Value::string(path));
        // Counts clips, not texts; narrations placed without a clip are in silent_count and lead
        // to the note below.
        member.add("spoken", Value::number(int64_t(rec.narration_clips.size())));
        member.add("voice", rec.narration_clips.empty() ? Value::null() : Value::string(rec.narration.voice_name));
        if (rec.silent_count != 0)
            member.add("note",
                       Value::string(fmt::format(
                           msg::not_spoken, rec.narration.unavailable_reason.value_or(std::string(msg::no_program)),
                           rec.silent_count, rec.narration_cues.size())));
        set("narration", std::move(member));
    }
    return {};
}

}  // namespace talvio::record
