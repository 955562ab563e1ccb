// The narration track and its mix: clips summed at their video times (resampled, saturating, cut
// at the end), the WAV written beside the video, ffmpeg's passes with their exact filters and
// arguments, their failures and time limit, and a silent track muxed without normalisation.
#include "record/narration_track.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <regex>

#include "case_names.hpp"
#include "mp4_stand_in.hpp"
#include "narration_fixture.hpp"
#include "record/recording.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::record;
namespace fs = std::filesystem;

// The clip starts at frame 90, which at 30 frames a second is 3 s, or sample 3 x 22050 = 66150.
// The video's 120 frames last 4 s and give 88200 samples. The neighbours on both sides are checked
// to be zero, so a shift by one sample fails.
TEST(NarrationTrackMix, ClipLandsAtItsFrame) {
    const std::vector<NarrationClip> clips{{90, {100, 200, 300}, 22050}};
    const NarrationTrack track = mix_clips(clips, 120, 30);
    EXPECT_EQ(track.rate, 22050u);
    ASSERT_EQ(track.samples.size(), 88200u);
    EXPECT_EQ(track.samples[66149], 0);
    EXPECT_EQ(track.samples[66150], 100);
    EXPECT_EQ(track.samples[66152], 300);
    EXPECT_EQ(track.samples[66153], 0);
}

// The second clip starts at frame 30, one second in, so at sample 22050 of the track. The track
// keeps the rate of the first clip and the others are converted by linear interpolation.
TEST(NarrationTrackMix, OtherRatesAreResampledToTheFirstClips) {
    const std::vector<NarrationClip> clips{{0, {1}, 22050}, {30, {0, 1600, 3200, 4800}, 16000}};
    const NarrationTrack track = mix_clips(clips, 60, 30);
    EXPECT_EQ(track.rate, 22050u);
    ASSERT_EQ(track.samples.size(), 44100u);
    // 4 samples at 16000 Hz give floor(4 / (16000 / 22050)) = 5 samples from index 22050.
    const double step = 16000.0 / 22050.0;
    // Recomputes the interpolation on its own. Output sample j lies at j x 0.7256 in the source: j
    // = 1 falls between 0 and 1600 and gives 1161 after rounding. Positions past the last source
    // sample would hold its value, 4800.
    for (int j = 0; j < 5; ++j) {
        const double x = j * step;
        const int f = int(x);
        const double a = f < 4 ? 1600.0 * f : 4800.0, b = f + 1 < 4 ? 1600.0 * (f + 1) : 4800.0;
        EXPECT_EQ(track.samples[22050 + size_t(j)], int16_t(std::round(a + (b - a) * (x - f)))) << j;
    }
    // The sixth sample would lie at 3.63 in the source, beyond the last one, so it must stay
    // silent.
    EXPECT_EQ(track.samples[22055], 0);
}

// The sums 60000 and -60000 do not fit into 16 bits and have to stop at the limits; wrapping round
// would be heard as loud noise. The third sample of the clips lies past the end of the video and
// is dropped.
TEST(NarrationTrackMix, OverlapsSaturateAndTheEndCuts) {
    const std::vector<NarrationClip> clips{{0, {30000, -30000, 5}, 8000}, {0, {30000, -30000, 5}, 8000}};
    const NarrationTrack track = mix_clips(clips, 1, 4000);  // ceil(1 / 4000 x 8000) = 2 samples
    EXPECT_EQ(track.samples, (std::vector<int16_t>{32767, -32768}));
    EXPECT_TRUE(mix_clips({}, 100, 30).samples.empty());
    // Frame 200 lies after the end of a video of 100 frames. The clip contributes nothing, but the
    // track keeps its full length of 26667 silent samples.
    const std::vector<NarrationClip> late{{200, {7, 7}, 8000}};
    EXPECT_EQ(mix_clips(late, 100, 30).samples, std::vector<int16_t>(size_t(std::ceil(100.0 / 30 * 8000)), 0));
}

// The file is 44 bytes of header and two samples of 2 bytes, 48 in all. The RIFF size leaves out
// its first 8 bytes, hence 40; the byte rate is 22050 x 2 = 44100, and the data size is 4.
TEST(NarrationTrackFile, HeaderAndPlace) {
    NarrationTrack track{{1, -2}, 22050};
    const std::string bytes = wav_bytes(track);
    ASSERT_EQ(bytes.size(), 48u);
    std::string header = "RIFF";
    test::put32(header, 40);
    header += "WAVEfmt ";
    test::put32(header, 16);
    test::put16(header, 1);
    test::put16(header, 1);
    test::put32(header, 22050);
    test::put32(header, 44100);
    test::put16(header, 2);
    test::put16(header, 16);
    header += "data";
    test::put32(header, 4);
    EXPECT_EQ(bytes.substr(0, 44), header);
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. -2 is stored as fe ff, low byte first.
    EXPECT_EQ(bytes.substr(44), std::string("\x01\x00\xfe\xff", 4));
    // An .mp4 ending is replaced; a name without one gets the whole ending appended.
    EXPECT_EQ(mux_path("out/tour.mp4"), "out/tour.mux.mp4");
    EXPECT_EQ(mux_path("out/tour"), "out/tour.mux.mp4");
}

class NarrationTrackWrite : public test::NarrationEnv {};

// A recording without clips is a success with an empty path, and no file is created. With a clip,
// the track covers the whole recording: 30 frames at 30 a second are 1 s, so 8000 samples of 2
// bytes after the 44 of the header, although the clip has just two samples.
TEST_F(NarrationTrackWrite, WrittenOnlyWithClips) {
    Recording rec;
    rec.fps = 30;
    rec.frames = 30;
    const std::string video = (dir_ / "tour.mp4").string();
    auto none = write_narration_track(rec, video);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_FALSE(fs::exists(dir_ / "tour.narration.wav"));
    rec.narration_clips.push_back({0, {5, 6}, 8000});
    auto written = write_narration_track(rec, video);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->value_or(""), (dir_ / "tour.narration.wav").string());
    EXPECT_EQ(test::read_file(dir_ / "tour.narration.wav").size(), 44u + 2 * 8000);
    // The folder does not exist, so the file cannot be opened. The system's reason after the colon
    // is not compared.
    auto blocked = write_narration_track(rec, (dir_ / "missing" / "tour.mp4").string());
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().message.starts_with("could not write " +
                                                    (dir_ / "missing" / "tour.narration.wav").string() + ": "));
}

// The target is written as short as possible, -16 and not -16.00, while the measured values carry
// two decimals, as in 3.40. The tests of the mix compare whole command lines and depend on the
// same forms.
TEST(NarrationTrackFilters, TextsFromTheNumbers) {
    EXPECT_EQ(measure_filter(-16.0f), "loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json");
    EXPECT_EQ(measure_filter(-23.5f), "loudnorm=I=-23.5:TP=-1.5:LRA=11:print_format=json");
    EXPECT_EQ(normalise_filter(-16.0f, {-27.61, -6.02, 3.40, -38.12, 0.53}),
              "loudnorm=I=-16:TP=-1.5:LRA=11:measured_I=-27.61:measured_TP=-6.02:measured_LRA=3.40:"
              "measured_thresh=-38.12:offset=0.53:linear=true,aresample=48000");
}

struct JsonCase {
    const char* name;
    const char* text;
    const char* object;  // compact, or none
};

// ffmpeg writes its log and the measurement to the same output, so the search has to pass over
// other text and take the last object. An unclosed or unreadable object counts as none, not as an
// error; the mix turns that into its own message.
TEST(NarrationTrackFilters, LastJsonObjectOfTheOutput) {
    const JsonCase cases[] = {
        {"plain", "noise\n{\"input_i\" : \"-27.61\"}\n", R"({"input_i":"-27.61"})"},
        {"last_one", "{\"a\": 1}\n{\"b\": 2}", R"({"b":2})"},
        {"no_brace", "nothing here", nullptr},
        {"unclosed", "{\"a\": 1", nullptr},
        {"not_json", "{a}", nullptr},
    };
    for (const JsonCase& c : cases) {
        auto value = last_json_object(c.text);
        if (!c.object) {
            EXPECT_FALSE(value) << c.name;
            continue;
        }
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(tal::json::write(*value), c.object) << c.name;
    }
}

// A stand-in ffmpeg that logs each argument vector (one line per run) and answers a measuring
// pass with `measured` on its error output.
class NarrationMux : public test::NarrationEnv {
protected:
    // The order inside the script matters. The arguments are logged first, so a failing run is
    // recorded too. `extra` comes next and can end the run with a failure before anything else
    // happens. A measuring pass then exits without writing a video; whatever passes that point is
    // the mux and writes one. The measurement is kept in a file and printed by cat, so its quotes
    // need no escaping in the shell.
    std::string fake(const std::string& measured, const std::string& extra = "") {
        touch("measured.txt", measured);
        return script("fake-ffmpeg", fmt::format(R"(echo "$*" >> '{0}/runs.txt'
{2}
case "$*" in *print_format=json*) cat '{1}' >&2; exit 0;; esac
{3})",
                                                 dir_.string(), (dir_ / "measured.txt").string(), extra,
                                                 test::write_whole_mp4("muxed")));
    }
    // Relies on echo ending each logged line with a newline, so that find() meets one for every
    // line.
    std::vector<std::string> runs() {
        std::vector<std::string> lines;
        std::string text = test::read_file(dir_ / "runs.txt");
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    // `i` and `thresh` are put in as raw JSON, so callers add the quotes themselves and can pass
    // values such as "-inf" or plain text. output_i differs from the input_i values on purpose: a
    // mix that reported the wrong field would return -16.0.
    static std::string measurement(const char* i, const char* thresh = "\"-38.12\"") {
        return fmt::format(R"([Parsed_loudnorm_0 @ 0x5]
{{
	"input_i" : {},
	"input_tp" : "-6.02",
	"input_lra" : "3.40",
	"input_thresh" : {},
	"output_i" : "-16.0",
	"target_offset" : "0.53"
}}
)",
                           i, thresh);
    }
    // The content "video" lets a test see whether the file was replaced by the mux or left alone.
    std::string video() { return touch("out/tour.mp4", "video"); }
    std::string track() { return touch("out/tour.narration.wav", "track"); }
};

// Three runs are expected in this order: measure the track, mux it with the measured values in the
// filter, then measure the sound of the finished video. The loudness returned comes from input_i
// of the third run.
TEST_F(NarrationMux, NormalisedInTwoPassesAndMeasuredAfter) {
    const std::string program = fake(measurement("\"-27.61\""));
    const std::string v = video(), t = track();
    auto loudness = mix_narration(program, v, t, -16.0f, 3.0);
    ASSERT_TRUE(loudness) << loudness.error().message;
    ASSERT_TRUE(*loudness);
    EXPECT_DOUBLE_EQ(**loudness, -27.61);  // the stand-in measures the same both times
    EXPECT_EQ(test::read_file(v), test::whole_mp4("muxed"));
    EXPECT_FALSE(fs::exists(mux_path(v)));
    const std::vector<std::string> want{
        fmt::format("-hide_banner -nostats -i {} -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null -", t),
        fmt::format("-y -hide_banner -loglevel error -i {} -i {} -map 0:v -map 1:a -c:v copy -af "
                    "loudnorm=I=-16:TP=-1.5:LRA=11:measured_I=-27.61:measured_TP=-6.02:measured_LRA=3.40:"
                    "measured_thresh=-38.12:offset=0.53:linear=true,aresample=48000 -c:a aac -b:a 160k -ar 48000 -ac 2 "
                    "-shortest -map_metadata -1 -fflags +bitexact -flags:a +bitexact -movflags +faststart {{mux}}",
                    v, t),
        fmt::format("-hide_banner -nostats -i {} -vn -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null -", v),
    };
    std::vector<std::string> got = runs();
    ASSERT_EQ(got.size(), 3u);
    // The mux is written under a fresh name beside the video, ".tour.mux.{8 letters}.mp4", and moved over it.
    const size_t cut = got[1].rfind(' ');
    const fs::path mux = got[1].substr(cut + 1);
    EXPECT_EQ(mux.parent_path(), fs::path(v).parent_path());
    EXPECT_TRUE(std::regex_match(mux.filename().string(), std::regex(R"(\.tour\.mux\.[A-Za-z0-9]{8}\.mp4)"))) << mux;
    EXPECT_FALSE(fs::exists(mux));
    got[1] = got[1].substr(0, cut + 1) + "{mux}";
    EXPECT_EQ(got, want);
}

// Without a loudness target there is nothing to measure, before or after: one run does the mux,
// the sound is just resampled, and the mix succeeds with an empty loudness.
TEST_F(NarrationMux, RelativePathsReachFfmpegAbsolute) {
    const std::string program = fake(measurement("-20.5"));
    video();
    track();
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    auto loudness = mix_narration(program, "out/tour.mp4", "out/tour.narration.wav", std::nullopt, 1.0);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // the following tests would otherwise run in the temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(loudness) << loudness.error().message;
    EXPECT_FALSE(*loudness);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_NE(
        runs()[0].find("-i " + (dir_ / "out/tour.mp4").string() + " -i " + (dir_ / "out/tour.narration.wav").string()),
        std::string::npos);
    EXPECT_NE(runs()[0].find("-af aresample=48000 "), std::string::npos);
    EXPECT_EQ(test::read_file(dir_ / "out/tour.mp4"), test::whole_mp4("muxed"));
}

// A loudness of "-inf" is a valid answer for a silent track, unlike the text "loud" in
// FailuresEndTheMix. No gain could bring silence to the target, so the mux goes without loudnorm
// and the last measurement is dropped too, which leaves two runs.
TEST_F(NarrationMux, SilentTrackIsOnlyResampled) {
    const std::string program = fake(measurement("\"-inf\"", "\"-70.00\""));
    auto loudness = mix_narration(program, video(), track(), -16.0f, 1.0);
    ASSERT_TRUE(loudness) << loudness.error().message;
    EXPECT_FALSE(*loudness);
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_NE(runs()[1].find("-af aresample=48000 "), std::string::npos);
}

struct MuxFailure {
    const char* name;
    std::string measured;
    std::string extra;
    std::string error;
};

// In each case the mix must stop before the video is replaced, so its content stays "video". A
// value that is no number gets the same message as a missing one, with the name of the field. For
// a failing run, the last line of its error output is quoted without the trailing blanks; "first
// line" does not appear.
TEST_F(NarrationMux, FailuresEndTheMix) {
    const MuxFailure cases[] = {
        {"no_object", "no json here\n", "", "loudnorm gave no measurement"},
        {"no_thresh", R"({"input_i": "-20", "input_tp": "-1", "input_lra": "1", "target_offset": "0"})", "",
         "loudnorm gave no input_thresh"},
        {"text_not_number", measurement("\"loud\""), "", "loudnorm gave no input_i"},
        {"exit_one", "", "echo 'first line' >&2; echo 'Conversion failed!  ' >&2; exit 1",
         "ffmpeg failed (exit status: 1): Conversion failed!"},
    };
    for (const MuxFailure& c : cases) {
        const std::string program = fake(c.measured, c.extra);
        auto loudness = mix_narration(program, video(), track(), -16.0f, 1.0);
        ASSERT_FALSE(loudness) << c.name;
        EXPECT_EQ(loudness.error().message, c.error) << c.name;
        EXPECT_EQ(test::read_file(dir_ / "out/tour.mp4"), "video") << c.name;
    }
    // A program that cannot be started has a message of its own, without an exit status.
    auto missing = run_ffmpeg((dir_ / "no-ffmpeg").string(), {"-version"}, std::chrono::seconds(5));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "could not start ffmpeg: No such file or directory");
}

TEST_F(NarrationMux, LongErrorOutputIsReadAndSlowRunsAreKilled) {
    // A million bytes is more than a pipe holds, so a caller that waited for the exit before
    // reading would leave the program blocked on its output.
    const std::string chatty = script("chatty", "head -c 1000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo end >&2");
    auto out = run_ffmpeg(chatty, {}, std::chrono::seconds(60));
    ASSERT_TRUE(out) << out.error().message;
    // Read to its end without stalling; only its tail, where the loudness measurement is, is kept.
    EXPECT_EQ(out->size(), tal::kept_output_bytes);
    EXPECT_TRUE(out->ends_with("xxx\nend\n"));
    // exec turns the shell into the sleep itself, so killing the started process ends it. As a
    // child of the shell, the sleep could live on and hold the output open.
    const std::string slow = script("slow", "echo working >&2; exec sleep 30");
    auto stopped = run_ffmpeg(slow, {}, std::chrono::milliseconds(1000));
    ASSERT_FALSE(stopped);
    // What was written before the limit is still reported, and 1000 ms is shown as 1 s.
    EXPECT_EQ(stopped.error().message, "ffmpeg failed (timed out after 1 s): working");
    // The limit grows with the video from a base of 120 s: for 6.2 s it is 120 + 10 x 6.2 = 182 s.
    EXPECT_EQ(FfmpegLimits{}.for_video(0), std::chrono::seconds(120));
    EXPECT_EQ(FfmpegLimits{}.for_video(6.2), std::chrono::seconds(182));
}

}  // namespace
