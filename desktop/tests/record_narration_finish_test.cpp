// A narrated recording finished end to end: real ffmpeg encodes, a stand-in speech program around
// espeak-ng speaks, and the finish writes the side files, mixes the normalised AAC track into the
// video and cleans up; a silent track still gets its sound stream; a frame list keeps its track
// and says how to mux it. Skipped where ffmpeg or espeak-ng is missing.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "narration_fixture.hpp"
#include "record/compose.hpp"
#include "record/narration_clips.hpp"
#include "record/recording.hpp"
#include "record_fixture.hpp"
#include "tal/process.hpp"

namespace {

using namespace talvio::record;
namespace fs = std::filesystem;
using tal::json::Value;

constexpr const char* espeak = "/usr/bin/espeak-ng";

class NarratedRecording : public test::NarrationEnv {
protected:
    void SetUp() override {
        NarrationEnv::SetUp();
        ::unsetenv("TALVIO_FFMPEG");
        auto probe = tal::run_process({"ffmpeg", "-version"});
        if (!probe || !probe->status.success() || !fs::exists(espeak)) GTEST_SKIP() << "needs ffmpeg and espeak-ng";
    }
    // The stand-in: logs what it was given and how often it ran, then speaks it (or copies `wav`).
    std::string stand_in(const std::string& wav = "") {
        const std::string speak = wav.empty() ? fmt::format("printf '%s' \"$text\" | {} --stdin -w \"$1\"", espeak)
                                              : fmt::format("cp '{}' \"$1\"", wav);
        return script("stand-in",
                      fmt::format("text=$(cat)\necho \"$text\" >> '{0}/said.txt'\necho run >> '{0}/runs.txt'\n{1}",
                                  dir_.string(), speak));
    }
    NarrationSettings settings(const std::string& program) {
        auto parsed = tal::json::parse(fmt::format(
            R"({{"command": ["{}", "{{wav}}"], "voice_name": "stand-in", "pronunciation": {{"GC": "G C"}}, "cache": "{}"}})",
            program, (dir_ / "cache").string()));
        auto read = read_narration_settings(&*parsed.value, {});
        EXPECT_TRUE(read);
        return *read;
    }
    // Title, narration, chapter, narration, wait: the tour of the whole-run check, without a window.
    Value record_tour(const NarrationSettings& narration, const std::string& video, bool keep_frames = false) {
        auto summary = run_tour(narration, video, keep_frames);
        EXPECT_TRUE(summary) << summary.error().message;
        return summary ? *summary : Value();
    }
    tal::Result<Value> run_tour(const NarrationSettings& narration, const std::string& video, bool keep_frames) {
        auto started = start_recording(test::solid_picture(64, 48, 40, 90, 160), video, false, 10, false, keep_frames);
        EXPECT_TRUE(started) << started.error().message;
        Recording rec = std::move(*started);
        rec.narration = clone_narration_settings(narration);
        bool notice = false;
        add_chapter(rec, "Welcome");
        EXPECT_TRUE(hold_frames(rec, 1.0f));
        auto first = narrate_step(&rec, narration, notice, "The GC content counts G and C letters.", std::nullopt,
                                  true);
        EXPECT_TRUE(first) << first.error().message;
        EXPECT_TRUE(mark_chapter(rec, "Details"));
        auto second = narrate_step(&rec, narration, notice, "Open the capability", std::nullopt, true);
        EXPECT_TRUE(second) << second.error().message;
        EXPECT_TRUE(hold_frames(rec, 0.5f));
        return finish_recording(std::move(rec));
    }
    static std::string probe(const std::string& video) {
        auto run = tal::run_process({"ffprobe", "-v", "error", "-show_entries",
                                     "stream=codec_type,codec_name,sample_rate,channels", "-of", "compact", video});
        return run ? run->out : "";
    }
};

TEST_F(NarratedRecording, SpokenTourGetsANormalisedAacTrackAndSideFiles) {
    const std::string video = (dir_ / "out" / "tour.mp4").string();
    const Value summary = record_tour(settings(stand_in()), video);
    ASSERT_TRUE(summary.is_object());
    const Value* audio = summary.find("audio");
    ASSERT_TRUE(audio) << tal::json::write(summary);
    EXPECT_EQ(audio->find("codec")->text(), "aac");
    EXPECT_EQ(audio->find("rate")->text(), "48000");
    EXPECT_EQ(audio->find("loudness_target_lufs")->text(), "-16.0");
    ASSERT_TRUE(audio->find("loudness_lufs")->is_number()) << tal::json::write(*audio);
    const double lufs = audio->find("loudness_lufs")->as_double();
    EXPECT_NEAR(lufs, -16.0, 1.5);

    EXPECT_EQ(probe(video),
              "stream|codec_name=h264|codec_type=video\n"
              "stream|codec_name=aac|codec_type=audio|sample_rate=48000|channels=2\n");
    // ffmpeg's own EBU R128 reading agrees with the reported loudness.
    auto ebur = tal::run_process(
        {"ffmpeg", "-hide_banner", "-nostats", "-i", video, "-af", "ebur128", "-f", "null", "-"});
    ASSERT_TRUE(ebur);
    std::smatch m;
    std::string err = ebur->err.substr(ebur->err.rfind("Summary:"));
    ASSERT_TRUE(std::regex_search(err, m, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)")));
    EXPECT_NEAR(std::stod(m[1]), lufs, 0.6);

    EXPECT_FALSE(fs::exists(dir_ / "out" / "tour.narration.wav"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "tour.mux.mp4"));
    EXPECT_EQ(test::read_file(dir_ / "said.txt"), "The G C content counts G and C letters.\nOpen the capability\n");
    for (const char* ext : {"srt", "vtt", "chapters.txt", "narration.txt"})
        EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string("tour.") + ext))) << ext;
    EXPECT_TRUE(test::read_file(dir_ / "out" / "tour.chapters.txt").starts_with("0:00 Welcome\n"));
    EXPECT_NE(test::read_file(dir_ / "out" / "tour.narration.txt").find("\n    spoken: The G C content"),
              std::string::npos);
    const std::string srt = test::read_file(dir_ / "out" / "tour.srt");
    EXPECT_TRUE(srt.starts_with("1\n00:00:01,000 --> ")) << srt;
    const Value* narration = summary.find("narration");
    ASSERT_TRUE(narration);
    EXPECT_EQ(narration->find("spoken")->text(), "2");
    EXPECT_EQ(narration->find("voice")->text(), "stand-in");
    EXPECT_FALSE(summary.find("chapters")->find("youtube_ok")->as_bool());
    EXPECT_EQ(summary.find("subtitles")->find("from")->text(), "narration");

    // The same tour again takes its clips from the cache and makes the same frames.
    const Value again = record_tour(settings(stand_in()), (dir_ / "again.mp4").string());
    EXPECT_EQ(test::read_file(dir_ / "runs.txt"), "run\nrun\n");
    EXPECT_EQ(again.find("digest")->text(), summary.find("digest")->text());
}

TEST_F(NarratedRecording, SilentTrackStillGetsItsSoundStream) {
    const std::string zeros = touch("zeros.wav", test::wav_file(1, 1, 22050, 16, std::string(22050 * 2, '\0')));
    const std::string video = (dir_ / "quiet.mp4").string();
    const Value summary = record_tour(settings(stand_in(zeros)), video);
    const Value* audio = summary.find("audio");
    ASSERT_TRUE(audio) << tal::json::write(summary);
    EXPECT_TRUE(audio->find("loudness_lufs")->is_null());
    EXPECT_NE(probe(video).find("codec_name=aac|codec_type=audio"), std::string::npos);
}

// A disk that fills as the sound is muxed in: the finish fails naming the full disk ffmpeg gave a
// line before its last, and removes the silent video, its side files and the narration track; the
// clips stay in their cache.
TEST_F(NarratedRecording, AMuxThatFailsLeavesNoSilentVideoSideFilesOrTrack) {
    const std::string video = (dir_ / "v.mp4").string();
    const fs::path held = dir_ / "ffmpeg-full-at-mux";
    std::ofstream(held) << "#!/bin/sh\n"
                        << "case \" $* \" in *\" -c:v copy \"*)\n"
                        << "  echo '[aost#0:1/aac] Error writing output: No space left on device' >&2\n"
                        << "  echo 'Error initializing output stream 0:1 --' >&2\n"
                        << "  exit 1;;\n"
                        << "esac\n"
                        << "exec ffmpeg \"$@\"\n";
    fs::permissions(held, fs::perms::owner_all);
    ::setenv("TALVIO_FFMPEG", held.c_str(), 1);
    auto summary = run_tour(settings(stand_in()), video, false);
    ::unsetenv("TALVIO_FFMPEG");
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().message,
              "ffmpeg failed (exit status: 1; no space left on device): Error initializing output stream 0:1 --");
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        if (entry.is_regular_file() && entry.path().parent_path() == dir_)
            left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // What the fixture keeps beside the video: the speech stand-in, what it logs, this ffmpeg.
    EXPECT_EQ(left, (std::vector<std::string>{"ffmpeg-full-at-mux", "runs.txt", "said.txt", "stand-in"}));
    EXPECT_FALSE(fs::is_empty(dir_ / "cache"));
}

// A measure of the finished video that fails once the mux has replaced it leaves that video, which
// holds its sound, and its side files; the track goes all the same.
TEST_F(NarratedRecording, AMeasureAfterTheMuxThatFailsKeepsTheNarratedVideo) {
    const std::string video = (dir_ / "v.mp4").string();
    const fs::path held = dir_ / "ffmpeg-fails-at-last-measure";
    std::ofstream(held) << "#!/bin/sh\n"
                        << "case \" $* \" in *\" -vn \"*)\n"
                        << "  echo 'measure failed' >&2\n"
                        << "  exit 1;;\n"
                        << "esac\n"
                        << "exec ffmpeg \"$@\"\n";
    fs::permissions(held, fs::perms::owner_all);
    ::setenv("TALVIO_FFMPEG", held.c_str(), 1);
    auto summary = run_tour(settings(stand_in()), video, false);
    ::unsetenv("TALVIO_FFMPEG");
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().message, "ffmpeg failed (exit status: 1): measure failed");
    EXPECT_NE(probe(video).find("codec_type=audio"), std::string::npos) << probe(video);
    for (const char* side : {"v.srt", "v.vtt", "v.narration.txt", "v.chapters.txt"})
        EXPECT_TRUE(fs::exists(dir_ / side)) << side;
    EXPECT_FALSE(fs::exists(dir_ / "v.narration.wav"));
}

TEST_F(NarratedRecording, FrameListKeepsTheTrackAndTheMuxCommand) {
    const std::string video = (dir_ / "it's.mp4").string();
    const Value summary = record_tour(settings(stand_in()), video, true);
    const Value* audio = summary.find("audio");
    ASSERT_TRUE(audio) << tal::json::write(summary);
    const std::string track = (dir_ / "it's.narration.wav").string();
    EXPECT_EQ(audio->find("track")->text(), track);
    EXPECT_TRUE(fs::exists(track));
    const auto quoted = [](const std::string& p) {
        return "'" + std::regex_replace(p, std::regex("'"), "'\\''") + "'";
    };
    EXPECT_EQ(audio->find("mux_command")->text(),
              fmt::format("ffmpeg -i {} -i {} -map 0:v -map 1:a -c:v copy -af loudnorm=I=-16:TP=-1.5:LRA=11,"
                          "aresample=48000 -c:a aac -b:a 160k -ac 2 -shortest narrated.mp4",
                          quoted(video), quoted(track)));
    // Keys in their order: side files, then the sound, then the frames.
    std::vector<std::string> keys;
    for (const auto& [key, value] : summary.members()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames",
                                              "digest", "subtitles", "chapters", "narration", "audio", "frames_folder",
                                              "frames_written", "make_video"}));
}

}  // namespace
