// Links planted where a recording, its narration or a course writes in its own folders: each one is
// replaced by a file of the program's or refused with a message, what it leads to is never written,
// and the video is never a link. The recordings run real ffmpeg with a speech stand-in that copies
// a tone; the course runs a stand-in child and an ffmpeg whose grabs copy a frame of a real video.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "case_names.hpp"
#include "course/course.hpp"
#include "course_fixture.hpp"
#include "narration_fixture.hpp"
#include "record/compose.hpp"
#include "record/narration_clips.hpp"
#include "record/recording.hpp"
#include "record_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using namespace talvio::record;
using tal::json::Value;

enum class Run { Frames, Video, Course };
enum class Outcome {
    Replaced,  // the name now holds a regular file of the program's
    Refused,   // the run says why and writes nothing there
    Unused,    // the program writes under a name of its own and never touches this one
};

struct LinkCase {
    const char* name;
    const char* planted;  // in the recording's folder, or in the course's output folder
    bool to_folder;       // the link leads to a folder, not a file
    Run run;
    Outcome outcome;
    const char* refusal = "";  // the message, "{out}" standing for the folder
};

std::string program(const fs::path& file, const std::string& text) {
    course_test::write_program(file, text);
    return file.string();
}

class LinkInOwnFolder : public ::testing::TestWithParam<LinkCase> {
protected:
    // The course's video, its child and an ffmpeg whose grabs copy one frame of that video, made once.
    static inline fs::path shared;
    static void SetUpTestSuite() {
        if (!have("ffmpeg")) return;
        shared = test::make_temp_dir("planted-course");
        ASSERT_TRUE(course_test::make_video(shared / "half.mp4", 0.5, 10));
        course_test::write_program(shared / "child", course_test::child_stand_in);
        ASSERT_TRUE(course_test::write_copying_ffmpeg(shared, shared / "half.mp4"));
    }
    static void TearDownTestSuite() {
        if (!shared.empty()) fs::remove_all(shared);
    }
    void SetUp() override {
        if (!have("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
        if (const char* v = std::getenv("TALVIO_FFMPEG")) saved_ffmpeg = v;
        ::unsetenv("TALVIO_FFMPEG");
        course_test::write_text(dir / "target", "precious");
        fs::create_directories(dir / "elsewhere");
        fs::create_directories(out);
    }
    void TearDown() override {
        if (saved_ffmpeg) ::setenv("TALVIO_FFMPEG", saved_ffmpeg->c_str(), 1);
        else ::unsetenv("TALVIO_FFMPEG");
        fs::remove_all(dir);
    }
    static bool have(const char* program) {
        auto run = tal::run_process({program, "-version"});
        return run && run->status.success();
    }
    void plant(const LinkCase& c) {
        const fs::path link = out / c.planted;
        fs::create_directories(link.parent_path());
        if (c.to_folder) fs::create_directory_symlink(dir / "elsewhere", link);
        else fs::create_symlink(dir / "target", link);
    }
    std::string expected_refusal(const LinkCase& c) const {
        std::string text = c.refusal;
        const size_t at = text.find("{out}");
        if (at != std::string::npos) text.replace(at, 5, out.string());
        return text;
    }

    // A narrated tour with chapters; the first error of any step, or "" when it was recorded.
    std::string record_tour(bool keep_frames) {
        const std::string speak = program(dir / "speak",
                                          fmt::format("#!/bin/sh\ncat >/dev/null\ncp '{}' \"$1\"\n", tone().string()));
        auto parsed = tal::json::parse(
            fmt::format(R"({{"command": ["{}", "{{wav}}"], "cache": "{}"}})", speak, (out / "tts-cache").string()));
        auto narration = read_narration_settings(&*parsed.value, {});
        if (!narration) return narration.error().message;
        auto started = start_recording(test::solid_picture(64, 48, 40, 90, 160), (out / "tour.mp4").string(), false, 10,
                                       false, keep_frames);
        if (!started) return started.error().message;
        Recording rec = std::move(*started);
        rec.narration = clone_narration_settings(*narration);
        bool notice = false;
        add_chapter(rec, "Welcome");
        if (auto held = hold_frames(rec, 0.5f); !held) return held.error().message;
        if (auto said = narrate_step(&rec, *narration, notice, "GC content.", std::nullopt, true); !said)
            return said.error().message;
        if (auto marked = mark_chapter(rec, "Details"); !marked) return marked.error().message;
        set_window_picture(rec, test::solid_picture(64, 48, 200, 100, 50));
        if (auto held = hold_frames(rec, 0.5f); !held) return held.error().message;
        auto summary = finish_recording(std::move(rec));
        return summary ? "" : summary.error().message;
    }
    // Half a second of a loud tone at 22050 Hz.
    fs::path tone() const {
        std::vector<int16_t> samples(11025);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * std::sin(double(i) * 0.1));
        course_test::write_text(dir / "tone.wav", test::wav_file(1, 1, 22050, 16, test::pcm16(samples)));
        return dir / "tone.wav";
    }

    // One lesson through the stand-in child, its pictures made of grabs the stand-in ffmpeg writes
    // where it is told; the lesson's line.
    std::string run_course() {
        const std::string steps = R"([{"copy": ")" + (shared / "half.mp4").string() + R"("}, {"print": )" +
                                  tal::json::write(Value::string(course_test::stop_line(2, 0.5, 5, 10))) + "}]";
        course_test::write_text(dir / "course.json", R"({"lessons": [{"id": "Intro", "steps": )" + steps + "}]}");
        std::string lines;
        talvio::course::CourseRun run{
            [&](std::string_view t) { lines += t; }, [&](std::string_view t) { lines += t; }, {}};
        run.programs.child = (shared / "child").string();
        run.programs.ffmpeg = std::optional<std::string>((shared / "ffmpeg").string());
        talvio::course::run_course_with(run, (dir / "course.json").string(), out.string(), false, {});
        return test::lines_of(lines).empty() ? "" : test::lines_of(lines).front();
    }

    fs::path dir = test::make_temp_dir("planted");
    fs::path out = dir / "out";
    std::optional<std::string> saved_ffmpeg;
};

TEST_P(LinkInOwnFolder, IsReplacedOrRefusedAndItsTargetKept) {
    const LinkCase& c = GetParam();
    plant(c);
    std::string error;
    if (c.run == Run::Course) {
        const Value line = course_test::parse(run_course());
        const Value& ok = course_test::get(line, "ok");
        if (!(ok.is_bool() && ok.as_bool()))
            error = course_test::get(line, "error").is_string() ? course_test::get(line, "error").text()
                                                                : tal::json::write(line);
    } else {
        error = record_tour(c.run == Run::Frames);
    }

    EXPECT_EQ(test::read_file(dir / "target"), "precious");
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    const fs::path planted = out / c.planted;
    switch (c.outcome) {
    case Outcome::Replaced:
        EXPECT_EQ(error, "");
        EXPECT_FALSE(fs::is_symlink(planted));
        EXPECT_TRUE(fs::is_regular_file(planted));
        break;
    case Outcome::Refused:
        EXPECT_EQ(error, expected_refusal(c));
        EXPECT_TRUE(fs::is_symlink(planted));
        break;
    case Outcome::Unused:
        EXPECT_EQ(error, "");
        EXPECT_TRUE(fs::is_symlink(planted));
        break;
    }
    for (const fs::path& video : {out / "tour.mp4", out / "intro" / "intro.mp4"}) EXPECT_FALSE(fs::is_symlink(video));
    if (c.run == Run::Video && c.outcome != Outcome::Refused) {
        EXPECT_GT(fs::file_size(out / "tour.mp4"), 0u);
    }
    // Nothing the program began under a name of its own is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_symlink()) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinkInOwnFolder,
    ::testing::Values(LinkCase{"frame_file", "tour_frames/f000001.png", false, Run::Frames, Outcome::Replaced},
                      LinkCase{"frame_list", "tour_frames/frames.txt", false, Run::Frames, Outcome::Replaced},
                      LinkCase{"frames_folder", "tour_frames", true, Run::Frames, Outcome::Refused,
                               "could not make {out}/tour_frames: it is a link"},
                      LinkCase{"narration_track", "tour.narration.wav", false, Run::Frames, Outcome::Replaced},
                      LinkCase{"video", "tour.mp4", false, Run::Video, Outcome::Replaced},
                      LinkCase{"mux_file", "tour.mux.mp4", false, Run::Video, Outcome::Unused},
                      LinkCase{"subtitles_srt", "tour.srt", false, Run::Video, Outcome::Replaced},
                      LinkCase{"subtitles_vtt", "tour.vtt", false, Run::Video, Outcome::Replaced},
                      LinkCase{"chapters", "tour.chapters.txt", false, Run::Video, Outcome::Replaced},
                      LinkCase{"narration_script", "tour.narration.txt", false, Run::Video, Outcome::Replaced},
                      LinkCase{"clip_cache", "tts-cache", true, Run::Video, Outcome::Refused,
                               "could not make {out}/tts-cache: it is a link"},
                      LinkCase{"lesson_folder", "intro", true, Run::Course, Outcome::Refused,
                               "could not make {out}/intro: it is a link"},
                      LinkCase{"lesson_log", "intro/intro.log.jsonl", false, Run::Course, Outcome::Replaced},
                      LinkCase{"lesson_script", "intro/intro.script.json", false, Run::Course, Outcome::Replaced},
                      LinkCase{"thumbnail", "intro/intro.thumbnail.png", false, Run::Course, Outcome::Replaced},
                      LinkCase{"contact_sheet", "intro/intro.contact.png", false, Run::Course, Outcome::Replaced},
                      LinkCase{"thumbnail_grab", "intro/thumb-frame.png", false, Run::Course, Outcome::Unused},
                      LinkCase{"metadata", "intro/intro.metadata.json", false, Run::Course, Outcome::Replaced},
                      LinkCase{"course_summary", "course.json", false, Run::Course, Outcome::Replaced}),
    [](const auto& info) { return std::string(info.param.name); });

// An ffmpeg that puts a link where it was to write the narrated video, as a program racing the
// mux would: the video is not moved over, and the recording fails saying why. The silent video the
// mux was to replace goes too: a narrated video without its sound is no finished video.
TEST_F(LinkInOwnFolder, MuxSwappedForALinkIsNotMovedOverTheVideo) {
    const std::string wrapper = program(
        dir / "swapping-ffmpeg",
        fmt::format("#!/bin/sh\nfor last; do :; done\nffmpeg \"$@\" || exit $?\n"
                    "case \"$*\" in *'-map 0:v'*) rm -f \"$last\"; ln -s '{}' \"$last\";; esac\n",
                    (dir / "target").string()));
    ::setenv("TALVIO_FFMPEG", wrapper.c_str(), 1);
    EXPECT_EQ(record_tour(false), "could not replace " + (out / "tour.mp4").string() + ": it is a link");
    EXPECT_EQ(test::read_file(dir / "target"), "precious");
    EXPECT_FALSE(fs::is_symlink(out / "tour.mp4"));
    EXPECT_FALSE(fs::exists(out / "tour.mp4"));
}

}  // namespace
