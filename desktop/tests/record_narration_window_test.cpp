// Narrated tours run whole on a private X server at 10 frames a second: a stand-in speech program
// around espeak-ng (by absolute path, never a "piper" from the PATH) speaks into the clip cache,
// the video gets one normalised AAC track, and the subtitles, chapters and narration script land
// beside it; a second run takes its clips from the cache; without a program the tour is silent but
// timed; a silent track still gets its sound stream; a bad "pad" ends the program at once.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include <fmt/format.h>

#include "narration_fixture.hpp"
#include "process_helpers.hpp"
#include "tal/json.hpp"
#include "virtual_display.hpp"

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

constexpr const char* espeak = "/usr/bin/espeak-ng";

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The program prints one JSON report per line. A line that is not JSON is kept as a plain text
// value, so the list still matches the output line by line.
std::vector<Value> reports(const std::string& out) {
    std::vector<Value> values;
    for (const std::string& line : test::lines_of(out)) {
        auto parsed = tal::json::parse(line);
        values.push_back(parsed.ok() ? std::move(*parsed.value) : Value::string(line));
    }
    return values;
}

std::string text(const Value* v) { return v && v->is_string() ? v->text() : std::string(); }
// A missing value gives "(none)", which differs from "null", the text of a value that is present
// but empty. SilentSpeechStillGivesASoundStream depends on the difference.
std::string json(const Value* v) { return v ? tal::json::write(*v) : std::string("(none)"); }
// NaN fails the near, less-than and greater-than checks, so a missing number shows up as a failed
// expectation and not as a crash.
double number(const Value* v) { return v && v->is_number() ? v->as_double() : NAN; }

// The report line of the first step whose action starts with `action`.
const Value* line_of(const std::vector<Value>& lines, std::string_view action) {
    // The result points into `lines`, so the caller has to keep that vector alive and unchanged;
    // the tests hold it in a variable of their own for this reason.
    for (const Value& line : lines)
        if (text(line.find("action")).starts_with(action)) return &line;
    return nullptr;
}

// "hh:mm:ss,mmm" in seconds.
double srt_seconds(const std::string& t) {
    // Works by fixed positions, so the time must have this exact width. "00:00:04,700" gives 4 +
    // 700 / 1000.0 = 4.7; the .0 keeps the division from dropping the milliseconds.
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2)) +
           std::stoi(t.substr(9, 3)) / 1000.0;
}

class NarratedTour : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made before the first possible skip, because TearDown also runs for a
        // skipped test and removes it.
        work = test::make_temp_dir("narrated-tour");
        if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (!test::program_on_path("ffmpeg") || !test::program_on_path("ffprobe") || !fs::exists(espeak))
            GTEST_SKIP() << "needs ffmpeg, ffprobe and espeak-ng";
        ASSERT_TRUE(x.start(work, "1920x1200x24")) << test::read_file(work / "xvfb.err");
        // A home and data folder inside `work` keep the user's own files out of the runs. The
        // display can be set only now, since it is known once the X server has started.
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["DISPLAY"] = x.display;
    }
    void TearDown() override {
        // After a failure the folder stays, with the outputs, logs and videos to look at.
        if (!HasFailure()) fs::remove_all(work);
    }

    // The program runs inside `folder`, which is what relative names such as s.json or o/tour.mp4
    // refer to.
    Outcome spawn(std::vector<std::string> argv, const fs::path& folder) {
        const test::Run r = test::run_command(argv, env, folder, work / "out.txt", work / "err.txt");
        return Outcome{r.status, r.out, r.err};
    }

    // The stand-in speech program: logs the text it read and each run, then speaks it with
    // espeak-ng (16-bit mono 22050 Hz), or copies `wav`.
    std::string stand_in(const std::string& wav = "") {
        const fs::path path = work / "stand-in";
        // "$1" is the clip's path, which the narration command passes in place of {wav}. printf
        // '%s' hands the text on unchanged, without a newline at the end.
        const std::string speak = wav.empty() ? fmt::format("printf '%s' \"$text\" | {} --stdin -w \"$1\"", espeak)
                                              : fmt::format("cp '{}' \"$1\"", wav);
        // $(cat) drops newlines at the end of the text and echo adds one, so said.txt gets exactly
        // one line for a one-line text. runs.txt counts the starts, which lets a test tell a clip
        // from the cache from a newly spoken one.
        std::ofstream(path) << fmt::format(
            "#!/bin/sh\ntext=$(cat)\necho \"$text\" >> '{0}/said.txt'\n"
            "echo run >> '{0}/runs.txt'\n{1}\n",
            work.string(), speak);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // The tour of the checks with the given narration object, recorded into `out`/tour.mp4.
    Outcome tour(const std::string& narration, const std::string& out) {
        // At 10 frames a second the times in the video fall on tenths. The title takes the first
        // second, so the first narration starts at 1.0 s. "block" makes the tour wait until a text
        // is over, so the two texts follow each other and do not overlap.
        std::ofstream(work / "s.json") << R"({"size": "640x480", "renderer": "glow", "theme": "light",
            "record": {"file": "tour.mp4", "fps": 10, "hold": 0}, "narration": )"
                                       << narration << R"(, "steps": [
            "title Welcome 1s",
            {"action": "narrate", "text": "The GC content counts G and C letters.", "caption": true, "block": true},
            "chapter Details",
            {"action": "narrate", "text": "Open the capability", "block": true},
            "wait 500"]})";
        return spawn({TALVIO_PROGRAM, "--headless", "--script", "s.json", "--out", out}, work);
    }

    std::string spoken_narration() {
        return fmt::format(
            R"({{"command": ["{}", "{{wav}}"], "voice_name": "stand-in", "pronunciation": {{"GC": "G C"}}}})",
            stand_in());
    }

    std::string streams(const fs::path& video) {
        return spawn({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,sample_rate,channels",
                      "-of", "compact", video.string()},
                     work)
            .out;
    }

    fs::path work;
    test::VirtualDisplay x;
    std::map<std::string, std::string> env;
};

// Runs the tour twice in the same folder. The first run is checked against the files themselves,
// through ffprobe and ffmpeg, as well as against the program's own report; the second shows that
// the clips come from the cache.
TEST_F(NarratedTour, SpokenTourHasANormalisedTrackAndItsSideFiles) {
    Outcome o = tour(spoken_narration(), "o");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    std::vector<Value> lines = reports(o.out);
    const Value* stop = line_of(lines, "record stop");
    ASSERT_TRUE(stop) << o.out;
    const Value* summary = stop->find("recording");
    ASSERT_TRUE(summary) << o.out;

    // The video: h264 with every frame, one AAC stream at 48000 Hz in stereo.
    Outcome frames = spawn({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=codec_name,nb_read_frames", "-of", "default=noprint_wrappers=1", "o/tour.mp4"},
                           work);
    // -count_frames makes ffprobe decode the video and count, so the reported number is compared
    // with what is really in the file.
    EXPECT_EQ(frames.out, fmt::format("codec_name=h264\nnb_read_frames={}\n", json(summary->find("frames"))));
    EXPECT_EQ(streams(work / "o/tour.mp4"),
              "stream|codec_name=h264|codec_type=video\n"
              "stream|codec_name=aac|codec_type=audio|sample_rate=48000|channels=2\n");
    const Value* audio = summary->find("audio");
    ASSERT_TRUE(audio) << json(summary);
    EXPECT_EQ(text(audio->find("codec")), "aac");
    EXPECT_EQ(json(audio->find("rate")), "48000");
    EXPECT_EQ(json(audio->find("loudness_target_lufs")), "-16.0");
    const double lufs = number(audio->find("loudness_lufs"));
    EXPECT_NEAR(lufs, -16.0, 1.5) << json(audio);
    Outcome ebur = spawn(
        {"ffmpeg", "-hide_banner", "-nostats", "-i", "o/tour.mp4", "-af", "ebur128", "-f", "null", "-"}, work);
    std::smatch m;
    // ebur128 prints running values while it reads, which also contain "I:", so the search starts
    // at the final summary. If that is missing, rfind gives npos; min turns it into the length of
    // the text, and substr then returns an empty string where it would have thrown.
    const std::string tail = ebur.err.substr(std::min(ebur.err.size(), ebur.err.rfind("Summary:")));
    ASSERT_TRUE(std::regex_search(tail, m, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) << ebur.err;
    EXPECT_NEAR(std::stod(m[1]), lufs, 0.6);
    // The track and the mux are steps on the way and must not stay beside the finished video.
    EXPECT_FALSE(fs::exists(work / "o/tour.narration.wav"));
    EXPECT_FALSE(fs::exists(work / "o/tour.mux.mp4"));
    // The pronunciation table changes the spoken text: GC becomes "G C", while the single letters
    // G and C later in the sentence stay as they are.
    EXPECT_EQ(test::read_file(work / "said.txt"), "The G C content counts G and C letters.\nOpen the capability\n");

    // Beside it: subtitles that ffprobe reads, chapters and the narration script.
    for (const char* name : {"o/tour.srt", "o/tour.vtt"})
        EXPECT_EQ(spawn({"ffprobe", "-v", "error", name}, work).status, 0) << name;
    const Value* first = line_of(lines, "narrate The GC");
    ASSERT_TRUE(first) << o.out;
    const double seconds = number(first->find("seconds"));
    const std::vector<std::string> srt = test::lines_of(test::read_file(work / "o/tour.srt"));
    ASSERT_GE(srt.size(), 6u);
    EXPECT_EQ(srt[1].substr(0, 12), "00:00:01,000");
    // The end time starts at character 17, after 12 characters of start time and 5 of " --> ". The
    // cue ends 0.15 s before the step does, and the tolerance is one frame at 10 a second.
    EXPECT_NEAR(srt_seconds(srt[1].substr(17)), 1.0 + seconds - 0.15, 0.1);
    std::smatch second_cue;
    const std::string srt_text = test::read_file(work / "o/tour.srt");
    ASSERT_TRUE(std::regex_search(srt_text, second_cue, std::regex(R"(\n2\n([0-9:,]+) --> )")));
    // The first narration blocks, so its video_seconds is the moment when it is over. The chapter
    // step in between takes no time, so the second cue starts at exactly that moment.
    EXPECT_NEAR(srt_seconds(second_cue[1]), number(first->find("video_seconds")), 1e-9) << o.out;
    EXPECT_TRUE(test::read_file(work / "o/tour.chapters.txt").starts_with("0:00 Welcome\n"));
    EXPECT_NE(test::read_file(work / "o/tour.narration.txt").find("\n    spoken: The G C content counts"),
              std::string::npos);
    const Value* subtitles = summary->find("subtitles");
    ASSERT_TRUE(subtitles) << json(summary);
    EXPECT_EQ(json(subtitles->find("cues")), "2");
    EXPECT_EQ(text(subtitles->find("from")), "narration");
    EXPECT_EQ(text(subtitles->find("srt")), "o/tour.srt");
    EXPECT_EQ(text(subtitles->find("vtt")), "o/tour.vtt");
    const Value* chapters = summary->find("chapters");
    ASSERT_TRUE(chapters) << json(summary);
    // The chapters break two of the rules checked for YouTube, being two in number and too short,
    // but this is just reported: the run above still ended with status 0.
    EXPECT_EQ(json(chapters->find("youtube_ok")), "false");
    const std::string problems = json(chapters->find("problems"));
    EXPECT_NE(problems.find("\"2 chapters; YouTube shows chapters from three\""), std::string::npos);
    // The list is compared as JSON text, in which the quotes around Welcome are escaped, hence the
    // backslashes in the expected string.
    EXPECT_NE(problems.find("\"\\\"Welcome\\\" is shorter than 10 s\""), std::string::npos) << problems;
    const Value* narration = summary->find("narration");
    ASSERT_TRUE(narration) << json(summary);
    EXPECT_EQ(json(narration->find("texts")), "2");
    EXPECT_EQ(json(narration->find("spoken")), "2");
    EXPECT_EQ(text(narration->find("voice")), "stand-in");
    EXPECT_EQ(text(narration->find("script")), "o/tour.narration.txt");

    // Again with the same cache: no speech program starts and the frames are the same.
    Outcome again = tour(spoken_narration(), "o");
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    // Still the two lines of the first run, one for each text, so the second run started no speech
    // program.
    EXPECT_EQ(test::read_file(work / "runs.txt"), "run\nrun\n");
    const std::vector<Value> again_lines = reports(again.out);
    const Value* again_stop = line_of(again_lines, "record stop");
    ASSERT_TRUE(again_stop && again_stop->find("recording")) << again.out;
    // Equal digests mean that clips from the cache give the same timing and the same pictures as
    // newly spoken ones.
    EXPECT_EQ(json(again_stop->find("recording")->find("digest")), json(summary->find("digest")));
}

// A recording shorter than the 3 s loudness is measured over keeps its narration: the sound track
// meets its target within 1 LU, as reported and as measured again, and the video keeps its length.
TEST_F(NarratedTour, ShortRecordingKeepsItsLoudness) {
    std::ofstream(work / "s.json") << R"({"size": "640x480", "renderer": "glow",
        "record": {"file": "short.mp4", "fps": 10, "hold": 0}, "narration": )"
                                   << spoken_narration() << R"(, "steps": [
        "wait 300",
        {"action": "narrate", "text": "Open the capability now.", "block": true}]})";
    Outcome o = spawn({TALVIO_PROGRAM, "--headless", "--script", "s.json", "--out", "o"}, work);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<Value> lines = reports(o.out);
    const Value* stop = line_of(lines, "record stop");
    ASSERT_TRUE(stop && stop->find("recording")) << o.out;
    const Value* summary = stop->find("recording");
    const double seconds = number(summary->find("seconds"));
    // These two bounds check the premise of the test: a recording of 3 s or more would no longer
    // show what happens to a short one.
    ASSERT_LT(seconds, 3.0) << json(summary);
    ASSERT_GT(seconds, 1.0) << json(summary);
    const Value* audio = summary->find("audio");
    ASSERT_TRUE(audio) << json(summary);
    EXPECT_NEAR(number(audio->find("loudness_lufs")), -16.0, 1.0) << json(audio);
    Outcome ebur = spawn(
        {"ffmpeg", "-hide_banner", "-nostats", "-i", "o/short.mp4", "-af", "ebur128", "-f", "null", "-"}, work);
    std::smatch m;
    const std::string tail = ebur.err.substr(std::min(ebur.err.size(), ebur.err.rfind("Summary:")));
    ASSERT_TRUE(std::regex_search(tail, m, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) << ebur.err;
    EXPECT_NEAR(std::stod(m[1]), -16.0, 1.0) << tail;
    Outcome length = spawn(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0", "o/short.mp4"},
        work);
    // The same number stands for both streams, so picture and sound must match the reported length
    // to six decimals; padding added for the measurement must not reach the video.
    EXPECT_EQ(length.out, fmt::format("video,{0:.6f}\naudio,{0:.6f}\n", seconds)) << length.err;
}

// A missing program costs the sound and nothing else: the run ends with status 0, and the
// subtitles, the narration script and the timing are still made.
TEST_F(NarratedTour, WithoutAProgramTheTourIsSilentButTimed) {
    Outcome o = tour(R"({"piper": "nowhere/piper"})", "o");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string reason = "the Piper program nowhere/piper is not there";
    // The first and the last "narration: " are the same one, so the warning appears once although
    // two texts go unspoken.
    EXPECT_EQ(o.err.find("narration: " + reason + "; the video is made silent"), o.err.rfind("narration: ")) << o.err;
    EXPECT_NE(
        o.err.find("narration: " + reason + "; the video is made silent, with subtitles and a narration script\n"),
        std::string::npos)
        << o.err;
    std::vector<Value> lines = reports(o.out);
    const Value* first = line_of(lines, "narrate The GC");
    const Value* second = line_of(lines, "narrate Open");
    ASSERT_TRUE(first && second) << o.out;
    for (const Value* line : {first, second}) {
        EXPECT_EQ(json(line->find("spoken")), "false");
        EXPECT_EQ(text(line->find("note")),
                  reason + ": the video stays silent here; the text goes into the subtitles and the narration script");
    }
    // The time is estimated at 0.4 s a word plus the pad of 0.45 s: 8 words give 3.2 + 0.45 =
    // 3.65, and 3 words give 1.2 + 0.45 = 1.65.
    EXPECT_EQ(json(first->find("seconds")), "3.65");
    EXPECT_EQ(json(second->find("seconds")), "1.65");
    EXPECT_EQ(streams(work / "o/tour.mp4"), "stream|codec_name=h264|codec_type=video\n");
    const std::string srt = test::read_file(work / "o/tour.srt");
    // The first cue runs from 1.0 to 1.0 + 3.65 - 0.15 = 4.5 s. Its step ends at 4.65 s, which
    // falls between two frames, so the second begins at the next one, 4.7 s, and ends at 4.7 +
    // 1.65 - 0.15 = 6.2 s.
    EXPECT_NE(srt.find("1\n00:00:01,000 --> 00:00:04,500\n"), std::string::npos) << srt;
    EXPECT_NE(srt.find("2\n00:00:04,700 --> 00:00:06,200\n"), std::string::npos) << srt;
    const Value* stop = line_of(lines, "record stop");
    ASSERT_TRUE(stop && stop->find("recording") && stop->find("recording")->find("narration")) << o.out;
    const Value* summary = stop->find("recording");
    // No audio entry at all, in line with the video having no sound stream. Speech that was made
    // but is silent does get one, as the next test shows.
    EXPECT_EQ(summary->find("audio"), nullptr);
    EXPECT_EQ(text(summary->find("narration")->find("note")),
              reason +
                  ": 2 of 2 texts were not spoken (their time is estimated from the words); the subtitles and "
                  "the narration script are written");
}

TEST_F(NarratedTour, SilentSpeechStillGivesASoundStream) {
    const fs::path zeros = work / "zeros.wav";
    std::ofstream(zeros, std::ios::binary) << test::wav_file(1, 1, 22050, 16, std::string(22050 * 2, '\0'));
    Outcome o = tour(fmt::format(R"({{"command": ["{}", "{{wav}}"]}})", stand_in(zeros.string())), "o");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<Value> lines = reports(o.out);
    const Value* stop = line_of(lines, "record stop");
    ASSERT_TRUE(stop && stop->find("recording")) << o.out;
    const Value* audio = stop->find("recording")->find("audio");
    ASSERT_TRUE(audio) << o.out;
    // The entry is present with a null value, because silence has no finite loudness to report.
    EXPECT_EQ(json(audio->find("loudness_lufs")), "null");
    EXPECT_NE(streams(work / "o/tour.mp4").find("codec_name=aac|codec_type=audio"), std::string::npos);
}

// The narration is checked before the tour starts: nothing appears on the standard output, and the
// message names the script file and the part of it that is wrong. This differs from a missing
// speech program, which lets the tour go on.
TEST_F(NarratedTour, PadBeyondFiveSecondsStopsTheProgram) {
    Outcome o = tour(R"({"pad": 5.01})", "o");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "s.json: narration: \"pad\" is 0 to 5 seconds\n");
    EXPECT_EQ(o.out, "");
}

}  // namespace
