// The recording: video time in frames, the frame hash and run digest, the three sinks (ffmpeg, a
// PNG frame list, nothing), the summary, and the lookup and argument vector of ffmpeg.
#include "record/recording.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "record/compose.hpp"
#include "mp4_stand_in.hpp"
#include "record_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace talvio::record;
using talvio::record::finish_recording;
using talvio::record::Recording;
namespace fs = std::filesystem;

struct SecondsCase {
    const char* name;
    float seconds;
    uint32_t fps;
    uint64_t frames;
};

class SecondsToFrames : public ::testing::TestWithParam<SecondsCase> {};

// The product is taken in floats, and that decides the first case: 0.35f is slightly under 0.35,
// yet 0.35f * 30 rounds to exactly 10.5 as a float and so gives 11. In doubles the same product
// stays below 10.5 and would give 10.
TEST_P(SecondsToFrames, RoundHalvesAwayFromZeroInFloats) {
    EXPECT_EQ(frames_for_seconds(GetParam().seconds, GetParam().fps), GetParam().frames);
}

// The count expected when the product is too large for 64 bits, instead of an overflowing
// conversion.
constexpr uint64_t most = std::numeric_limits<uint64_t>::max();

// 0.25 * 10 is 2.5 and must give 3, which rounding halves to even would make 2. Negative and NaN
// lengths give no frames, so a caller need not check for them first.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsToFrames,
                         ::testing::Values(SecondsCase{"click_half_rounds_up", 0.35f, 30, 11},
                                           SecondsCase{"one_second", 1.0f, 30, 30},
                                           SecondsCase{"quarter_at_ten", 0.25f, 10, 3},
                                           SecondsCase{"zero", 0.0f, 30, 0}, SecondsCase{"negative", -1.0f, 30, 0},
                                           SecondsCase{"nan", std::nanf(""), 30, 0},
                                           SecondsCase{"infinite_saturates", INFINITY, 30, most},
                                           SecondsCase{"huge_saturates", 1e30f, 120, most}));

struct HashCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t hash;
};

class FrameHash : public ::testing::TestWithParam<HashCase> {};

// The expected values are written out as constants, so a change to the hash shows up here even if
// the recorder still agrees with itself.
TEST_P(FrameHash, MatchesAnIndependentImplementation) { EXPECT_EQ(frame_hash(GetParam().bytes), GetParam().hash); }

// The lengths cover no input, less than one eight-byte word, exactly one word, a word with one
// byte left over, and two whole words.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameHash,
    ::testing::Values(HashCase{"empty", {}, 0x9e3779b97f4a7c15ULL}, HashCase{"one_byte", {1}, 0x22bfeb334b90d7afULL},
                      HashCase{"one_word", {0, 1, 2, 3, 4, 5, 6, 7}, 0x7d17964c23cbca09ULL},
                      HashCase{"word_and_byte", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0x5ade61ef3ec83e00ULL},
                      HashCase{"four_red_pixels",
                               {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255},
                               0x12d892a38dced5b4ULL}));

// The second fold takes the same frame hash again and must still change the digest. Two recordings
// that differ only in how long a picture is held therefore get different digests.
TEST(RunDigest, FoldsEveryFrameHashRepeatsIncluded) {
    const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    uint64_t d = next_digest(digest_start, frame_hash(red));
    EXPECT_EQ(d, 0xef6cd3b5dda6f863ULL);
    EXPECT_EQ(next_digest(d, frame_hash(red)), 0x81786feaa105e455ULL);
}

// Shared by the suites that turn one path into one string: `text` goes in and `expected` comes
// out.
struct NameCase {
    const char* name;
    std::string text;
    std::string expected;
};

class MakeVideo : public ::testing::TestWithParam<NameCase> {};

// Only the file name is used, without its folder, as the command is meant to run inside the frames
// folder, where frames.txt is. The pad filter rounds each side up to an even number, 65 to 66 for
// example, because yuv420p video from libx264 needs even sides.
TEST_P(MakeVideo, QuotesTheFileNameForAShell) {
    EXPECT_EQ(make_video_command(30, GetParam().text),
              "ffmpeg -f concat -safe 0 -i frames.txt -vf \"fps=30,pad=ceil(iw/2)*2:ceil(ih/2)*2\" -c:v libx264 "
              "-crf 18 -pix_fmt yuv420p -movflags +faststart " +
                  GetParam().expected);
}

// Inside single quotes a shell leaves $ and backquotes alone, so only the single quote needs work:
// it closes the string, adds an escaped quote and opens the string again. A path that ends in a
// slash has no file name and falls back to video.mp4.
INSTANTIATE_TEST_SUITE_P(Cases, MakeVideo,
                         ::testing::Values(NameCase{"plain", "out/tour.mp4", "'tour.mp4'"},
                                           NameCase{"no_file_name", "out/", "'video.mp4'"},
                                           NameCase{"quote_and_dollar", "o/it's $HOME.mp4", "'it'\\''s $HOME.mp4'"},
                                           NameCase{"backquote", "`rm x`.mp4", "'`rm x`.mp4'"}));

// The picture stream is copied without encoding it again; only the sound, taken from the second
// input, is filtered and encoded. Both paths keep their folders here, unlike in the make_video
// command.
TEST(MuxCommand, QuotesBothPathsAndKeepsItsFixedLoudness) {
    EXPECT_EQ(mux_command("o/it's.mp4", "o/$x.narration.wav"),
              "ffmpeg -i 'o/it'\\''s.mp4' -i 'o/$x.narration.wav' -map 0:v -map 1:a -c:v copy "
              "-af loudnorm=I=-16:TP=-1.5:LRA=11,aresample=48000 -c:a aac -b:a 160k -ac 2 -shortest narrated.mp4");
}

class FramesFolder : public ::testing::TestWithParam<NameCase> {};

TEST_P(FramesFolder, SitsBesideTheVideo) { EXPECT_EQ(frames_folder_for(GetParam().text), GetParam().expected); }

// The folder name is the file name without its last extension, so "a.b.mp4" keeps "a.b". It is a
// plain path and not shell text, so quotes and $ pass through unchanged. The name for a path
// without a file matches the video.mp4 fallback of make_video_command.
INSTANTIATE_TEST_SUITE_P(Cases, FramesFolder,
                         ::testing::Values(NameCase{"in_folder", "out/tour.mp4", "out/tour_frames"},
                                           NameCase{"bare", "tour.mp4", "tour_frames"},
                                           NameCase{"no_file_name", "out/", "out/video_frames"},
                                           NameCase{"last_extension_only", "o/a.b.mp4", "o/a.b_frames"},
                                           NameCase{"quote", "o/it's $HOME.mp4", "o/it's $HOME_frames"}));

// Six digits are a least width and not a limit: frame 1000000 gets seven digits and is not cut, so
// no two frames share a file.
TEST(FrameFileName, PadsToSixDigitsAndGrowsBeyond) {
    EXPECT_EQ(frame_file_name(1), "f000001.png");
    EXPECT_EQ(frame_file_name(999999), "f999999.png");
    EXPECT_EQ(frame_file_name(1000000), "f1000000.png");
}

// The order matters to ffmpeg, which applies options to the next file named. Raw video has no
// header, so format, size and rate must stand before "-i -", which reads standard input. This is
// also why -pix_fmt appears twice: rgba describes the input and yuv420p the output.
TEST(EncoderArguments, AreTheFixedVectorWithTheAbsolutePathLast) {
    // The output is given as a relative path, so the expected vector depends on the folder the
    // test runs in.
    const auto cwd = fs::current_path();
    const std::vector<std::string> expected = {"ffmpeg",
                                               "-y",
                                               "-hide_banner",
                                               "-loglevel",
                                               "error",
                                               "-f",
                                               "rawvideo",
                                               "-pix_fmt",
                                               "rgba",
                                               "-s",
                                               "64x48",
                                               "-framerate",
                                               "10",
                                               "-i",
                                               "-",
                                               "-vf",
                                               "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "medium",
                                               "-crf",
                                               "18",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-movflags",
                                               "+faststart",
                                               "-map_metadata",
                                               "-1",
                                               "-fflags",
                                               "+bitexact",
                                               "-flags:v",
                                               "+bitexact",
                                               (cwd / "out/tour.mp4").string()};
    const auto args = encoder_arguments("ffmpeg", 64, 48, 10, "out/tour.mp4");
    EXPECT_EQ(args, expected);
    EXPECT_EQ(args.size(), 34u);
}

class EncoderPath : public ::testing::TestWithParam<NameCase> {};

// A name that ffmpeg would read as an option or a network address stays a file in the working folder.
TEST_P(EncoderPath, IsNeverAnOptionOrProtocol) {
    const auto args = encoder_arguments("ffmpeg", 64, 48, 10, GetParam().text);
    EXPECT_EQ(args.back(), (fs::current_path() / GetParam().expected).string());
    // A leading slash is what keeps ffmpeg from seeing an option or a protocol: "-i.mp4" no longer
    // starts with a dash, nor "tcp:host:9" with a scheme.
    EXPECT_EQ(args.back().front(), '/');
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderPath,
                         ::testing::Values(NameCase{"dash", "-i.mp4", "-i.mp4"},
                                           NameCase{"tcp", "tcp:host:9", "tcp:host:9"},
                                           NameCase{"file_protocol", "file:x.mp4", "file:x.mp4"}));

TEST(EncoderPath, KeepsAnAbsolutePath) {
    EXPECT_EQ(encoder_arguments("ffmpeg", 64, 48, 10, "/tmp/v.mp4").back(), "/tmp/v.mp4");
}

using FindFfmpeg = test::RecordEnv;

TEST_F(FindFfmpeg, NamedExistingFileWins) {
    // stand_in returns the path of the script it makes, and find_ffmpeg must give back that very
    // path and not the bare program name.
    const std::string named = stand_in("exit 0");
    EXPECT_EQ(find_ffmpeg().value(), named);
}

TEST_F(FindFfmpeg, MissingNamedFileFallsBackToThePath) {
    if (!have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ::setenv("TALVIO_FFMPEG", (dir_ / "missing").c_str(), 1);
    // A program found through PATH is returned by its bare name, not as a full path.
    EXPECT_EQ(find_ffmpeg().value(), "ffmpeg");
}

TEST_F(FindFfmpeg, NoneWithoutEither) {
    hide_ffmpeg();
    ::setenv("TALVIO_FFMPEG", (dir_ / "missing").c_str(), 1);
    // Two layers are checked: value() needs the search itself to have succeeded, and the empty
    // optional inside says that nothing was found. A missing ffmpeg is thus an answer and not an
    // error.
    EXPECT_EQ(find_ffmpeg().value(), std::nullopt);
}

TEST_F(FindFfmpeg, PathProgramThatFailsIsNone) {
    hide_ffmpeg();
    // The fake must lie in the folder that is searched after hide_ffmpeg. It is there and can be
    // executed, so the only reason to turn it down is its exit status of 1: being present on PATH
    // is not enough.
    const auto fake = dir_ / "empty-bin" / "ffmpeg";
    std::ofstream(fake) << "#!/bin/sh\nexit 1\n";
    ::chmod(fake.c_str(), 0755);
    EXPECT_EQ(find_ffmpeg().value(), std::nullopt);
}

// Frames with keys of their own, written straight to the sink.
std::vector<uint8_t> frame_of(uint8_t shade) { return test::solid_picture(64, 48, shade, shade, shade).pixels; }

// Takes the recording by value, so callers move theirs in and must not use it afterwards. It uses
// EXPECT because gtest's fatal assertions need a function that returns void; on failure the caller
// gets an empty value.
tal::json::Value finish_ok(Recording rec) {
    auto summary = finish_recording(std::move(rec));
    EXPECT_TRUE(summary.has_value()) << (summary ? "" : summary.error().message);
    return summary ? *summary : tal::json::Value();
}

// Keeps the order of the members, so comparing with a list of names checks the order of the keys
// as well as their presence.
std::vector<std::string> keys_of(const tal::json::Value& object) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : object.members()) keys.push_back(k);
    return keys;
}

using FrameListSink = test::RecordEnv;

TEST_F(FrameListSink, ListsEachDistinctFrameOnceWithItsDuration) {
    hide_ffmpeg();
    const std::string out = (dir_ / "out" / "tour.mp4").string();
    // The fourth argument is the frame rate, and the last asks to keep the frames as files. It is
    // false here, so the frame list is chosen only because ffmpeg cannot be found.
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), out, false, 30, true, false);
    ASSERT_TRUE(rec.has_value()) << rec.error().message;
    // 45 equal frames at 30 per second become one file lasting 45 / 30 = 1.5 seconds. The two
    // single frames after them last 1 / 30 = 0.033333 seconds each.
    for (int i = 0; i < 45; ++i) ASSERT_TRUE(write_frame(*rec, frame_of(10), "a").has_value());
    ASSERT_TRUE(write_frame(*rec, frame_of(20), "b").has_value());
    ASSERT_TRUE(write_frame(*rec, frame_of(30), "c").has_value());
    const auto summary = finish_ok(std::move(*rec));
    const fs::path folder = dir_ / "out" / "tour_frames";
    // The last file is named a second time without a duration. ffmpeg's concat reader needs that
    // entry to honour the duration given before it.
    EXPECT_EQ(test::read_file(folder / "frames.txt"),
              "ffconcat version 1.0\nfile 'f000001.png'\nduration 1.500000\nfile 'f000002.png'\nduration 0.033333\n"
              "file 'f000003.png'\nduration 0.033333\nfile 'f000003.png'\n");
    // The first seven keys are the ones a recording without output also has; those of the frame
    // list follow them.
    EXPECT_EQ(keys_of(summary),
              (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest",
                                        "frames_folder", "frames_written", "make_video", "note"}));
    // The length comes from the frame count: 47 / 30 = 1.5667, shown as 1.567. The text stops at
    // the digest's opening quote because its value is not checked here.
    EXPECT_TRUE(tal::json::write(summary).starts_with(
        R"({"frames":47,"fps":30,"seconds":1.567,"width":64,"height":48,"distinct_frames":3,"digest":")"))
        << tal::json::write(summary);
    EXPECT_EQ(summary.find("frames_written")->text(), "3");
    EXPECT_EQ(summary.find("frames_folder")->text(), folder.string());
    EXPECT_EQ(summary.find("note")->text(),
              "ffmpeg was not found: the frames and frames.txt are written; run make_video in that folder");
    for (const char* name : {"f000001.png", "f000002.png", "f000003.png"}) EXPECT_TRUE(fs::exists(folder / name));
    EXPECT_FALSE(fs::exists(folder / "f000004.png"));
}

TEST_F(FrameListSink, IdenticalFramesMakeOneFileListedTwice) {
    hide_ffmpeg();
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    // 2.5 seconds at 10 frames per second are 25 frames of one picture, hence one file. Its second
    // entry in the list is the closing repeat and not a second stretch of video.
    ASSERT_TRUE(hold_frames(*rec, 2.5f).has_value());
    const auto summary = finish_ok(std::move(*rec));
    EXPECT_EQ(test::read_file(dir_ / "v_frames" / "frames.txt"),
              "ffconcat version 1.0\nfile 'f000001.png'\nduration 2.500000\nfile 'f000001.png'\n");
    EXPECT_EQ(summary.find("frames")->text(), "25");
    EXPECT_EQ(summary.find("distinct_frames")->text(), "1");
}

TEST_F(FrameListSink, KeepFramesUsesTheListEvenWithFfmpegAndAddsNoNote) {
    stand_in("exit 0");
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, true);
    ASSERT_TRUE(rec.has_value());
    EXPECT_TRUE(std::holds_alternative<FrameList>(rec->sink));
    ASSERT_TRUE(emit_frame(*rec).has_value());
    const auto summary = finish_ok(std::move(*rec));
    EXPECT_EQ(summary.find("note"), nullptr);
    EXPECT_NE(summary.find("make_video"), nullptr);
}

// A recording whose narration could not be spoken for want of a thread cannot be whole: its end
// fails with that cause and keeps nothing under its name, a frame list as well as a video.
TEST_F(FrameListSink, AGivenUpRecordingKeepsNothing) {
    // The pass without ffmpeg comes first and changes PATH, so the second pass must put the saved
    // value back before it looks for the real program. Where there is none, that pass is skipped
    // and the frame list is still tested.
    for (bool real_ffmpeg : {false, true}) {
        if (real_ffmpeg) {
            if (!saved_.contains("PATH")) continue;
            ::setenv("PATH", saved_["PATH"].c_str(), 1);
            if (!have_program("ffmpeg")) continue;
        } else {
            hide_ffmpeg();
        }
        // Each pass has a folder of its own, so whatever is found at the end was left by that
        // pass.
        const fs::path out = dir_ / (real_ffmpeg ? "video" : "frames");
        fs::create_directories(out);
        auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (out / "v.mp4").string(), false, 10, true,
                                   false);
        ASSERT_TRUE(rec.has_value()) << rec.error().message;
        ASSERT_TRUE(hold_frames(*rec, 0.5f).has_value());
        // Set after frames have reached the sink, so finishing has something to clear away. The
        // text must come back unchanged as the error.
        rec->given_up = "the text-to-speech program failed (signal: 6 (SIGABRT)): no thread";
        auto ended = finish_recording(std::move(*rec));
        ASSERT_FALSE(ended.has_value());
        EXPECT_EQ(ended.error().message, "the text-to-speech program failed (signal: 6 (SIGABRT)): no thread");
        std::vector<std::string> left;
        // The search is recursive and also lists folders, so even an empty frames folder left
        // behind would fail the test.
        for (const auto& entry : fs::recursive_directory_iterator(out)) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    }
}

// A folder cannot be made below a plain file, so the recording fails at its start, before a frame
// is taken. Only the beginning of the message is compared, as the rest is the system's own
// wording.
TEST_F(FrameListSink, FolderUnderAPlainFileCannotBeMade) {
    hide_ffmpeg();
    std::ofstream(dir_ / "plain") << "x";
    const std::string out = (dir_ / "plain" / "v.mp4").string();
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), out, false, 10, true, false);
    ASSERT_FALSE(rec.has_value());
    EXPECT_TRUE(
        rec.error().message.starts_with(fmt::format("could not make {}: ", (dir_ / "plain" / "v_frames").string())))
        << rec.error().message;
}

TEST_F(FrameListSink, ShortFrameIsRefused) {
    hide_ffmpeg();
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    auto frame = frame_of(5);
    // A whole frame is 64 * 48 * 4 = 12288 bytes; this one is a single byte short. It must be
    // refused without being counted, or the video time would run ahead of the frames written.
    frame.pop_back();
    auto written = write_frame(*rec, frame, "short");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "frame size");
    EXPECT_EQ(rec->frames, 0u);
}

TEST_F(FrameListSink, UnwritableListFailsTheFinish) {
    hide_ffmpeg();
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    ASSERT_TRUE(emit_frame(*rec).has_value());
    // A folder under the list's name makes opening it for writing fail, even for a user whom file
    // permissions would not stop. It can be made at this point because the list is not written
    // until the recording is finished.
    fs::create_directories(dir_ / "v_frames" / "frames.txt");
    auto summary = finish_recording(std::move(*rec));
    ASSERT_FALSE(summary.has_value());
    EXPECT_TRUE(summary.error().message.starts_with("could not write frames.txt: ")) << summary.error().message;
}

// Both recordings get the same calls, so equal counts and digests show that these depend on the
// pictures and not on where the frames go. Only keys that both summaries have are compared.
TEST_F(FrameListSink, DigestAgreesWithTheOffSink) {
    hide_ffmpeg();
    auto listed = start_recording(test::solid_picture(64, 48, 9, 9, 9), (dir_ / "v.mp4").string(), false, 10, true,
                                  false);
    auto off = start_recording(test::solid_picture(64, 48, 9, 9, 9), "", false, 10, true, false);
    ASSERT_TRUE(listed.has_value() && off.has_value());
    for (Recording* rec : {&*listed, &*off}) {
        ASSERT_TRUE(hold_frames(*rec, 0.5f).has_value());
        // A new picture and a highlight after the hold bring in further distinct frames, so the
        // digests are compared over more than one repeated hash.
        set_window_picture(*rec, test::solid_picture(64, 48, 200, 9, 9));
        ASSERT_TRUE(highlight_region(*rec, FractionRect{0.2f, 0.2f, 0.5f, 0.5f}, 1.0f).has_value());
    }
    const auto a = finish_ok(std::move(*listed)), b = finish_ok(std::move(*off));
    for (const char* key : {"frames", "distinct_frames", "digest"})
        EXPECT_EQ(a.find(key)->text(), b.find(key)->text()) << key;
}

struct SecondsTextCase {
    const char* name;
    uint32_t fps;
    float hold;
    std::string seconds;
};

class SummarySeconds : public ::testing::TestWithParam<SecondsTextCase> {};

// The seconds shown come from the frames written and not from the time asked for: 0.6667 seconds
// at 3 frames per second are 2 frames, and 2 / 3 is shown as 0.667. Whole numbers keep one
// decimal, as in "2.0".
TEST_P(SummarySeconds, RoundToThreeDecimals) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, GetParam().fps, true, false);
    ASSERT_TRUE(rec.has_value());
    ASSERT_TRUE(hold_frames(*rec, GetParam().hold).has_value());
    EXPECT_EQ(finish_ok(std::move(*rec)).find("seconds")->text(), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummarySeconds,
                         ::testing::Values(SecondsTextCase{"forty_five_at_thirty", 30, 1.5f, "1.5"},
                                           SecondsTextCase{"two_at_three", 3, 0.6667f, "0.667"},
                                           SecondsTextCase{"whole", 10, 2.0f, "2.0"},
                                           SecondsTextCase{"none", 10, 0.0f, "0.0"}));

// An empty output path selects the sink that keeps nothing, which adds no keys of its own.
TEST(OffSink, SummaryHasExactlyTheSevenFirstKeys) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, 30, true, false);
    ASSERT_TRUE(rec.has_value());
    ASSERT_TRUE(hold_frames(*rec, 0.1f).has_value());
    const auto summary = finish_recording(std::move(*rec));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(keys_of(*summary),
              (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames", "digest"}));
    // The digest is 64 bits in hexadecimal, four bits to a digit, so it must fill 16 places even
    // when it begins with zeros.
    EXPECT_EQ(summary->find("digest")->text().size(), 16u);
}

// The encoder is told one size at the start and reads raw bytes, so each later frame must keep
// that length. The smaller window still gives 64 * 48 * 4 bytes, and the value 90 in the first one
// shows that the new picture is the one in use.
TEST(StartRecording, FramesKeepTheFirstSizeWhenTheWindowResizes) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    set_window_picture(*rec, test::solid_picture(32, 24, 90, 90, 90));
    ASSERT_TRUE(emit_frame(*rec).has_value());
    EXPECT_EQ(rec->last_frame->size(), 64u * 48 * 4);
    EXPECT_EQ((*rec->last_frame)[0], 90);
}

// A picture without pixels leaves the one before it in place, so the next frame repeats it and the
// recording goes on.
TEST(StartRecording, LaterPictureWithoutPixelsIsIgnored) {
    auto rec = start_recording(test::solid_picture(64, 48, 7, 7, 7), "", false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    set_window_picture(*rec, RgbaPicture{});
    ASSERT_TRUE(emit_frame(*rec).has_value());
    EXPECT_EQ(*rec->last_frame, test::solid_picture(64, 48, 7, 7, 7).pixels);
}

// Ten bytes cannot fill 64 by 48 pixels. At the start there is no earlier picture to fall back on,
// so this is an error, unlike the same thing later in a recording.
TEST(StartRecording, RefusesAPictureWithoutPixels) {
    auto picture = test::solid_picture(64, 48, 0, 0, 0);
    picture.pixels.resize(10);
    auto rec = start_recording(picture, "", false, 30, true, false);
    ASSERT_FALSE(rec.has_value());
    EXPECT_EQ(rec.error().message, "the picture has no pixels");
}

struct HoldCase {
    const char* name;
    float seconds;
    uint64_t frames;
};

class Hold : public ::testing::TestWithParam<HoldCase> {};

// Zero, negative and NaN holds must succeed and add nothing; 1.2 seconds at 30 frames per second
// add 36 frames.
TEST_P(Hold, EmitsTheSecondsInFrames) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, 30, true, false);
    ASSERT_TRUE(rec.has_value());
    ASSERT_TRUE(hold_frames(*rec, GetParam().seconds).has_value());
    EXPECT_EQ(rec->frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hold,
                         ::testing::Values(HoldCase{"zero", 0.0f, 0}, HoldCase{"negative", -1.0f, 0},
                                           HoldCase{"nan", std::nanf(""), 0}, HoldCase{"step_hold", 1.2f, 36}));

TEST(Chapters, StartWhereTheNarrationEndsAndIgnoreBlankTitles) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, 30, true, false);
    ASSERT_TRUE(rec.has_value());
    ASSERT_TRUE(hold_frames(*rec, 0.4f).has_value());
    ASSERT_EQ(rec->frames, 12u);
    // narration_end is a frame number. The video stands at frame 12, so marking a chapter must
    // first add 8 frames to reach 20; otherwise the chapter would begin while the narration before
    // it is still being spoken.
    rec->narration_end = 20;
    ASSERT_TRUE(mark_chapter(*rec, "  Start  ").has_value());
    EXPECT_EQ(rec->frames, 20u);
    ASSERT_EQ(rec->chapters.size(), 1u);
    EXPECT_EQ(rec->chapters[0].frame, 20u);
    EXPECT_EQ(rec->chapters[0].title, "Start");
    // A title of blanks alone is no error, but it adds neither a chapter nor a frame. Other titles
    // lose the blanks around them.
    ASSERT_TRUE(mark_chapter(*rec, " \t ").has_value());
    EXPECT_EQ(rec->chapters.size(), 1u);
    EXPECT_EQ(rec->frames, 20u);
}

TEST(Finish, ExtendsTheVideoToTheNarrationEnd) {
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), "", false, 10, true, false);
    ASSERT_TRUE(rec.has_value());
    // No frame has been written yet, so all 7 in the summary are added by the finish to cover the
    // narration.
    rec->narration_end = 7;
    EXPECT_EQ(finish_ok(std::move(*rec)).find("frames")->text(), "7");
}

using EncoderSink = test::RecordEnv;

TEST_F(EncoderSink, StandInThatFailsGivesItsExitStatus) {
    // The script reads its input to the end before it exits, so every frame is accepted and the
    // failure shows only in the exit status seen at the finish.
    stand_in("cat >/dev/null\nexit 3");
    const std::string out = (dir_ / "v.mp4").string();
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), out, false, 10, true, false);
    ASSERT_TRUE(rec.has_value()) << rec.error().message;
    ASSERT_TRUE(hold_frames(*rec, 0.3f).has_value());
    auto summary = finish_recording(std::move(*rec));
    ASSERT_FALSE(summary.has_value());
    EXPECT_EQ(summary.error().message, fmt::format("ffmpeg could not write {} (exit status: 3)", out));
}

// The video takes its name only when the encoder ended well and wrote it whole; otherwise the step
// fails naming why, and neither the video nor its hidden part is left.
TEST_F(EncoderSink, AVideoTakesItsNameOnlyWhole) {
    struct Case {
        const char* name;
        std::string encoder;  // after reading its frames
        const char* reason;   // in "ffmpeg could not write {} ({})"; "" when the video is kept
    };
    // A status of 0 is not enough: the second case writes a whole file and still fails over what
    // it printed about the disk. When the status is bad too, both reasons are given, joined by a
    // semicolon. The last case runs through the arguments to reach the output path, which comes
    // last, and writes one eight-byte mdat atom there, so the file is not empty but has no moov.
    const Case cases[] = {
        {"whole", test::write_whole_mp4("v"), ""},
        {"trailer_failed_on_a_full_disk_with_status_0",
         test::write_whole_mp4("v") + "\necho \"Error writing trailer of $last: No space left on device\" >&2",
         "no space left on device"},
        {"full_disk_and_status_1", "echo 'av_interleaved_write_frame(): No space left on device' >&2\nexit 1",
         "exit status: 1; no space left on device"},
        {"nothing_written", "exit 0", "the video is not whole: it is empty"},
        {"no_moov_written", "for last in \"$@\"; do :; done\nprintf '\\000\\000\\000\\010mdat' > \"$last\"",
         "the video is not whole: it has no moov atom"},
    };
    for (const Case& c : cases) {
        stand_in("cat >/dev/null\n" + c.encoder);
        const std::string out = (dir_ / "v.mp4").string();
        auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), out, false, 10, true, false);
        ASSERT_TRUE(rec.has_value()) << rec.error().message;
        ASSERT_TRUE(hold_frames(*rec, 0.3f).has_value()) << c.name;
        auto summary = finish_recording(std::move(*rec));
        // An empty reason marks the case in which the video is kept.
        if (*c.reason) {
            ASSERT_FALSE(summary.has_value()) << c.name;
            EXPECT_EQ(summary.error().message, fmt::format("ffmpeg could not write {} ({})", out, c.reason)) << c.name;
            EXPECT_FALSE(fs::exists(out)) << c.name;
        } else {
            EXPECT_TRUE(summary.has_value()) << c.name;
            EXPECT_EQ(test::read_file(out), test::whole_mp4("v")) << c.name;
        }
        // The unfinished video has a name that starts with a dot, so any such entry in the folder
        // is a part that was not cleared away. This is checked after success as well as after
        // failure.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with(".")) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << c.name << ": " << ::testing::PrintToString(left);
        // All cases share one output path, so the video of one must be gone before the next checks
        // that none exists. Removing a file that is not there does no harm.
        fs::remove(out);
    }
}

// When the failure shows depends on timing: a pipe can accept some frames before the script's exit
// is noticed. The test therefore accepts an error from a frame or from the finish, each with its
// own wording.
TEST_F(EncoderSink, StandInThatQuitsAtOnceStopsTakingFrames) {
    stand_in("exit 1");
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, false);
    ASSERT_TRUE(rec.has_value()) << rec.error().message;
    std::string error;
    // 40 frames of 12288 bytes are 491520 bytes, more than a pipe holds by default on Linux, so an
    // early exit has ample chance to show while frames are being written.
    for (int i = 0; i < 40 && error.empty(); ++i) {
        set_window_picture(*rec, test::solid_picture(64, 48, uint8_t(i), 0, 0));
        auto emitted = emit_frame(*rec);
        if (!emitted) error = emitted.error().message;
    }
    if (error.empty()) {
        auto summary = finish_recording(std::move(*rec));
        ASSERT_FALSE(summary.has_value());
        error = summary.error().message;
        EXPECT_TRUE(error.starts_with("ffmpeg could not write ")) << error;
    } else {
        EXPECT_TRUE(error.starts_with("ffmpeg stopped taking frames: ")) << error;
    }
}

TEST_F(EncoderSink, ProgramThatCannotStartIsReported) {
    const auto path = dir_ / "not-a-program";
    // The file exists, so it is taken as the named ffmpeg, but it is plain text that cannot be
    // run. The error must come from start_recording and not wait for the first frame.
    std::ofstream(path) << "plain text";
    ::setenv("TALVIO_FFMPEG", path.c_str(), 1);
    auto rec = start_recording(test::solid_picture(64, 48, 0, 0, 0), (dir_ / "v.mp4").string(), false, 10, true, false);
    ASSERT_FALSE(rec.has_value());
    EXPECT_TRUE(rec.error().message.starts_with("could not start ffmpeg: ")) << rec.error().message;
    // The message already says that ffmpeg could not be started, so the cause after it must not
    // say so a second time in other words.
    EXPECT_EQ(rec.error().message.find("cannot start"), std::string::npos) << rec.error().message;
}

TEST_F(EncoderSink, FfmpegEncodesTheFramesAsH264) {
    if (!have_program("ffmpeg") || !have_program("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    ::unsetenv("TALVIO_FFMPEG");
    // The test does not make the folder "sub", so starting the recording has to. The leading dash
    // checks with the real program that such a name is still taken as a file.
    const std::string out = (dir_ / "sub" / "-tour.mp4").string();
    auto rec = start_recording(test::solid_picture(64, 48, 10, 20, 30), out, false, 10, true, false);
    ASSERT_TRUE(rec.has_value()) << rec.error().message;
    ASSERT_TRUE(hold_frames(*rec, 0.3f).has_value());
    set_window_picture(*rec, test::solid_picture(64, 48, 200, 100, 50));
    // Holds of 0.3 and 0.2 seconds at 10 frames per second give 3 + 2 = 5 frames of two different
    // pictures.
    ASSERT_TRUE(hold_frames(*rec, 0.2f).has_value());
    const auto summary = finish_ok(std::move(*rec));
    EXPECT_EQ(summary.find("file")->text(), out);
    EXPECT_EQ(summary.find("frames")->text(), "5");
    EXPECT_EQ(summary.find("distinct_frames")->text(), "2");
    // With -count_frames ffprobe decodes the stream and counts what it reads, so the 5 is the
    // number of frames really in the file and not a figure from its header.
    auto probe = tal::run_process({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                   "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames", "-of",
                                   "default=noprint_wrappers=1", out});
    ASSERT_TRUE(probe && probe->status.success()) << (probe ? probe->err : probe.error().message);
    EXPECT_EQ(probe->out,
              "codec_name=h264\nwidth=64\nheight=48\npix_fmt=yuv420p\nr_frame_rate=10/1\nnb_read_frames=5\n");
}

}  // namespace
