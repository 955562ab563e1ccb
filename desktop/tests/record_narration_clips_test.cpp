// Narration clips: the cache key, the speech program run (its failures, its time limit, the cache
// that spares it), the WAV reader, the silence trim, and the placing of spoken and silent
// narrations on a recording's timeline.
#include "record/narration_clips.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "narration_fixture.hpp"
#include "app/app_options.hpp"
#include "app/state.hpp"
#include "automation/runner.hpp"
#include "record/compose.hpp"
#include "record/recording.hpp"
#include "record_fixture.hpp"

namespace {

// Checks the way from a narration's text to its place in a recording: cache key, speech program,
// WAV reading, silence trimming, then clip and cue on the timeline. Shell scripts written for each
// test act as the speech program, so exit statuses, output and the number of runs are under the
// test's control. make_clip and read_wav are first tried alone, then through narrate_step on a
// recording, and last through a whole automation run with a clock the test moves. A clip's file
// name comes from the command and the spoken text, so tests that prepare or look for a cached clip
// must compute it from the same two values.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::record;
namespace fs = std::filesystem;

// A window's picture, 640 x 480: grey with one darker pixel, as a window that drew something.
std::vector<uint8_t> window_pixels() {
    std::vector<uint8_t> pixels(size_t(640) * 480 * 4, 180);
    pixels[0] = 20;
    return pixels;
}

// The span only points into the string, so the string must outlive every use of it.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The WAV file with another size in its data chunk's header.
std::string with_data_size(std::string wav, uint32_t size) {
    // The offset 40 holds for the plain layout only: 12 bytes of RIFF header, 24 of fmt chunk and
    // the 4 letters "data". A file with another chunk inserted before the data must not be passed
    // here.
    std::string field;
    test::put32(field, size);
    return wav.replace(40, 4, field);
}

// The fixed name pins the hash itself: if it changed, clips already in a cache would no longer be
// found. Texts that differ by one space have different keys, and short values are padded with
// zeros to 16 hex digits.
TEST(NarrationClipKey, FnvOfCommandAndSpokenText) {
    const std::vector<std::string> command{"espeak-ng", "--stdin", "-w", "{wav}"};
    EXPECT_EQ(clip_file_name(clip_cache_key(command, "Open the capability")), "ccad5370ce9abdf9.wav");
    EXPECT_NE(clip_cache_key(command, "Open the capability"), clip_cache_key(command, "Open the  capability"));
    EXPECT_EQ(clip_file_name(0x1f), "000000000000001f.wav");
}

// A null error means the file must be read. Where an error is given, samples and rate are not
// compared and stay empty and 0.
struct WavCase {
    const char* name;
    std::string bytes;
    const char* error;
    std::vector<int16_t> samples;
    uint32_t rate;
};

TEST(NarrationWav, ReadsSixteenBitPcmAsMono) {
    std::string no_data = test::wav_file(1, 1, 22050, 16, "");
    no_data.resize(no_data.size() - 8);  // the data chunk's header goes
    std::string short_fmt = "RIFF";
    test::put32(short_fmt, 20);
    // The chunk claims 16 bytes but only 8 follow, so the file ends inside its fmt chunk.
    short_fmt += "WAVEfmt ";
    test::put32(short_fmt, 16);
    short_fmt += std::string(8, '\0');
    std::string huge_chunk = test::wav_file(1, 1, 22050, 16, test::pcm16({5, 6}));
    // The size bytes are little-endian 0xfffffff0, a length that would wrap a 32-bit offset when
    // added to the position. Such a chunk is an error, whereas a data chunk that claims too much
    // is read up to the end of the file.
    huge_chunk.insert(12, std::string("LIST") + std::string("\xf0\xff\xff\xff", 4));
    std::string odd_chunk = test::wav_file(1, 1, 8000, 16, test::pcm16({7}));
    // Chunks start at even offsets: this one has 3 bytes of content and one byte of padding that
    // its size does not count. A reader that missed the padding would look for the next header one
    // byte too early.
    odd_chunk.insert(12, std::string("junk\x03\0\0\0abc\0", 12));
    std::string streamed = test::wav_file(1, 1, 8000, 16, test::pcm16({1, 2, 3}));
    streamed[40] = streamed[41] = streamed[42] = streamed[43] = char(0xff);  // size unknown: to the end
    // Channels are averaged per frame and rounded toward zero: (1000 - 1001) / 2 gives 0, and (-3
    // - 6 - 10) / 3 gives -6. A last frame without all its channels is dropped, so 10, 20, 30 in
    // stereo leaves only 15. In highest_rate_is_read the bytes "ab" are one little-endian sample,
    // 0x6261. Both ends of the accepted rates are tested one step outside.
    const WavCase cases[] = {
        {"mono", test::wav_file(1, 1, 22050, 16, test::pcm16({1, -2, 3})), nullptr, {1, -2, 3}, 22050},
        {"stereo_truncates_toward_zero",
         test::wav_file(1, 2, 16000, 16, test::pcm16({1000, -1001, 4, 4})),
         nullptr,
         {0, 4},
         16000},
        {"partial_frame_dropped", test::wav_file(1, 2, 8000, 16, test::pcm16({10, 20, 30})), nullptr, {15}, 8000},
        {"extensible", test::wav_file(65534, 1, 8000, 16, test::pcm16({9})), nullptr, {9}, 8000},
        {"odd_chunk_padded", odd_chunk, nullptr, {7}, 8000},
        {"streamed_data_size", streamed, nullptr, {1, 2, 3}, 8000},
        {"streamed_zero_size",
         with_data_size(test::wav_file(1, 1, 8000, 16, test::pcm16({1, 2})), 0),
         nullptr,
         {1, 2},
         8000},
        {"size_past_the_end",
         with_data_size(test::wav_file(1, 1, 8000, 16, test::pcm16({4})), 1000),
         nullptr,
         {4},
         8000},
        {"three_channels_averaged",
         test::wav_file(1, 3, 8000, 16, test::pcm16({3, 6, 9, -3, -6, -10})),
         nullptr,
         {6, -6},
         8000},
        {"no_channels", test::wav_file(1, 0, 8000, 16, "ab"), "only 16-bit PCM is read (format 1, 16 bits)", {}, 0},
        {"rate_below_speech",
         test::wav_file(1, 1, 7999, 16, "ab"),
         "only rates of 8000 to 192000 Hz are read (7999 Hz)",
         {},
         0},
        {"rate_above_speech",
         test::wav_file(1, 1, 192001, 16, "ab"),
         "only rates of 8000 to 192000 Hz are read (192001 Hz)",
         {},
         0},
        {"highest_rate_is_read", test::wav_file(1, 1, 192000, 16, "ab"), nullptr, {0x6261}, 192000},
        {"float",
         test::wav_file(3, 1, 22050, 32, std::string(8, '\0')),
         "only 16-bit PCM is read (format 3, 32 bits)",
         {},
         0},
        {"eight_bit",
         test::wav_file(1, 1, 22050, 8, std::string(8, '\0')),
         "only 16-bit PCM is read (format 1, 8 bits)",
         {},
         0},
        {"eleven_bytes", std::string("RIFF\0\0\0\0WAV", 11), "not a WAV file", {}, 0},
        {"not_riff", std::string("RIFX\0\0\0\0WAVEfmt ", 16), "not a WAV file", {}, 0},
        {"header_only", std::string("RIFF\0\0\0\0WAVE", 12), "no fmt chunk", {}, 0},
        {"no_data", no_data, "no data chunk", {}, 0},
        {"short_fmt", short_fmt, "bad fmt", {}, 0},
        {"chunk_past_the_end", huge_chunk, "bad chunk", {}, 0},
    };
    for (const WavCase& c : cases) {
        auto sound = read_wav(bytes_of(c.bytes));
        if (c.error) {
            ASSERT_FALSE(sound) << c.name;
            EXPECT_EQ(sound.error().message, c.error) << c.name;
        } else {
            ASSERT_TRUE(sound) << c.name << ": " << sound.error().message;
            EXPECT_EQ(sound->samples, c.samples) << c.name;
            EXPECT_EQ(sound->rate, c.rate) << c.name;
        }
    }
}

TEST(NarrationWav, SilenceIsTrimmedWithFiftyMillisecondsKept) {
    std::vector<int16_t> samples(22050 * 2, 100);
    // Even samples are -181 and odd ones 2000, so the loud part begins and ends, at 5000 and 9000,
    // with a value just over the threshold and negative. That shows the magnitude counts, not the
    // sign.
    for (size_t i = 5000; i <= 9000; ++i) samples[i] = int16_t(i % 2 ? 2000 : -181);
    auto trimmed = trim_silence(samples, 22050);
    // Fifty milliseconds at 22050 Hz are 1102 whole samples: 5000 - 1102 = 3898 is the first one
    // kept and 9000 + 1102 = 10102 the last.
    ASSERT_EQ(trimmed.size(), size_t(10102 - 3898 + 1));
    EXPECT_EQ(trimmed[5000 - 3898], -181);
    // A magnitude of 180 still counts as silence. A clip with nothing louder comes back whole
    // instead of empty.
    const std::vector<int16_t> quiet(1000, -180);
    EXPECT_EQ(trim_silence(quiet, 22050), quiet);
    const std::vector<int16_t> edge{500, 0, 0, 0, 0, 600};
    EXPECT_EQ(trim_silence(edge, 40), edge);  // a margin of two samples past both ends stays inside
    EXPECT_TRUE(trim_silence({}, 22050).empty());
}

class NarrationSpeech : public test::NarrationEnv {
protected:
    // make_clip takes the final path as given, so a fixed name serves here and no cache key is
    // needed.
    fs::path clip() { return dir_ / "cache" / "0123456789abcdef.wav"; }
    void SetUp() override {
        // The base set-up has to run first, because the cache folder is made inside dir_.
        NarrationEnv::SetUp();
        fs::create_directories(dir_ / "cache");
    }
};

struct FailureCase {
    const char* name;
    std::string body;
    std::string error;
};

// The message gives how the program ended and its last line of error output that is not blank,
// without trailing spaces: "bad voice \n\n" after "first" becomes "bad voice". Ending with status
// 0 is not enough, since a program that wrote no file has failed too. The reads_nothing program
// quits without taking its input, and its own status must still be the one reported.
TEST_F(NarrationSpeech, FailuresNameStatusAndLastErrorLine) {
    const FailureCase cases[] = {
        {"exit_one", "cat >/dev/null; echo first >&2; printf 'bad voice \\n\\n' >&2; exit 1",
         "the text-to-speech program failed (exit status: 1): bad voice"},
        {"no_file", "cat >/dev/null; exit 0", "the text-to-speech program failed (exit status: 0): "},
        {"killed", "cat >/dev/null; kill -9 $$", "the text-to-speech program failed (signal: 9 (SIGKILL)): "},
        {"reads_nothing", "echo gone >&2; exit 2", "the text-to-speech program failed (exit status: 2): gone"},
    };
    for (const FailureCase& c : cases) {
        const std::string program = script(std::string("speak-") + c.name, c.body);
        auto made = make_clip({program, "{wav}"}, "Hello", clip());
        ASSERT_FALSE(made) << c.name;
        EXPECT_EQ(made.error().message, c.error) << c.name;
        EXPECT_FALSE(fs::exists(clip())) << c.name;
    }
    // A program that cannot be started has no status or output to quote, so this failure has a
    // text of its own with the system's reason.
    auto missing = make_clip({(dir_ / "nothing").string(), "{wav}"}, "Hello", clip());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "could not start the text-to-speech program " + (dir_ / "nothing").string() +
                                           ": No such file or directory");
}

// {wav} is replaced inside a longer argument as well as when it stands alone. The program is
// handed a partial path, not the final one, so an unfinished clip never stands under the name the
// cache looks for. The text arrives on standard input with a newline added.
TEST_F(NarrationSpeech, ProgramGetsTheTextAndThePartialClipPath) {
    const std::string program = script("speak", "cat > \"$2.txt\"; printf RIFF > \"$2\"; echo \"$1\" > \"$2.arg\"");
    // Four letters are enough to succeed here: make_clip asks for a file, and whether it is a
    // readable WAV is settled later by the reader.
    ASSERT_TRUE(make_clip({program, "x{wav}y", "{wav}"}, "Hello there", clip()));
    EXPECT_TRUE(fs::exists(clip()));
    const fs::path part = dir_ / "cache" / "0123456789abcdef.part.wav";
    EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(test::read_file(part.string() + ".txt"), "Hello there\n");
    EXPECT_EQ(test::read_file(part.string() + ".arg"), "x" + part.string() + "y\n");
}

// The old partial file lies exactly where the program should write. If it were left there, a run
// that wrote nothing would pass off the old bytes as its clip, so the expected result is the same
// failure as without any file.
TEST_F(NarrationSpeech, StalePartFromAnEarlierRunIsNotTaken) {
    touch("cache/0123456789abcdef.part.wav", "old");
    const std::string program = script("speak", "cat >/dev/null; exit 0");
    auto made = make_clip({program, "{wav}"}, "Hello", clip());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "the text-to-speech program failed (exit status: 0): ");
}

// Both amounts are larger than a pipe usually holds. If the whole text were written before any
// error output was read, the program would block on its output and the caller on its input, each
// waiting for the other. Input and output have to be served together.
TEST_F(NarrationSpeech, LongTextAndLongErrorOutputDoNotStall) {
    // The program writes a lot of error output before it reads its input.
    const std::string program = script("speak",
                                       "head -c 300000 /dev/zero | tr '\\0' x >&2; cat >/dev/null; : > \"$1\"");
    ASSERT_TRUE(make_clip({program, "{wav}"}, std::string(500000, 'a'), clip()));
}

// 1 GB of error output: the run ends with the last line, and only the tail of it is ever held.
TEST_F(NarrationSpeech, FloodOfErrorOutputKeepsOnlyItsTail) {
    const std::string program = script(
        "speak",
        "cat >/dev/null; { head -c 1000000000 /dev/zero | tr '\\0' x; printf '\\nthe voice gave up\\n'; } >&2; exit 1");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak of the resident memory
    // Read after the peak is reset and before the run, so that the difference from the peak below
    // is what the run itself added.
    const long before = test::memory_kib("VmRSS");
    auto made = make_clip({program, "{wav}"}, "Hello", clip());
    const long peak = test::memory_kib("VmHWM");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "the text-to-speech program failed (exit status: 1): the voice gave up");
    // Guards the comparison after it: a reading of 0 would mean that the memory figures could not
    // be had.
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, 100 * 1024) << "peak " << peak << " KiB, before " << before << " KiB";
}

TEST_F(NarrationSpeech, ProgramPastItsTimeLimitIsKilled) {
    // exec puts sleep in the place of the shell, so the process that gets killed is the one that
    // sleeps. What it printed before the limit is still quoted in the failure.
    const std::string program = script("speak", "echo thinking >&2; exec sleep 30");
    auto made = make_clip({program, "{wav}"}, "Hello", clip(), std::chrono::milliseconds(1000));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "the text-to-speech program failed (timed out after 1 s): thinking");
}

TEST_F(NarrationSpeech, SharedCacheFolderIsPrivate) {
    ::setenv("TMPDIR", dir_.c_str(), 1);
    // Without a cache_dir in the settings the folder is a shared one under TMPDIR. Only the owner
    // may enter it, whence the check for mode 0700.
    NarrationSettings settings;
    auto folder = clip_cache_folder(settings);
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, dir_ / "talvio-tts-cache");
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(clip_cache_folder(settings));  // made before: taken again

    // A link is refused even though it leads to a real folder, because whoever made the link
    // decides where the clips would go.
    fs::remove(*folder);
    fs::create_directories(dir_ / "elsewhere");
    fs::create_directory_symlink(dir_ / "elsewhere", *folder);
    auto linked = clip_cache_folder(settings);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message, "could not make " + folder->string() + ": it is a link");

    // Here a plain file stands where the parent folder should be. Only the start of the message is
    // compared, as the rest is the system's own text.
    settings.cache_dir = dir_ / "file" / "sub";
    touch("file");
    auto blocked = clip_cache_folder(settings);
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().message.starts_with("could not make " + (dir_ / "file" / "sub").string() + ": "));
}

class NarrationPlacing : public test::NarrationEnv {
protected:
    // The pad is the pause in seconds that follows a narration. It is set on the recording and not
    // in the settings, so it must be in place before the first narrate_step.
    Recording recording(uint32_t fps, float pad) {
        auto rec = start_recording(test::solid_picture(8, 6, 10, 20, 30), "", false, fps, false, false);
        EXPECT_TRUE(rec);
        rec->narration.pad = pad;
        return std::move(*rec);
    }
    // Settings whose clip for `text` is already cached: `seconds` of loud samples at 22050 Hz.
    NarrationSettings cached(const std::string& text, double seconds) {
        NarrationSettings settings;
        // This program does not exist, so a cache lookup that missed would fail the step instead
        // of quietly making a clip. The command is part of the key and must be set before the file
        // name is computed below.
        settings.tts_command = std::vector<std::string>{(dir_ / "never-run").string(), "{wav}"};
        settings.cache_dir = dir_ / "cache";
        fs::create_directories(*settings.cache_dir);
        // The value 3000 is far above the silence threshold, so trimming removes nothing and 2.0 s
        // stay exactly 44100 samples.
        const std::vector<int16_t> samples(size_t(seconds * 22050), 3000);
        touch("cache/" + clip_file_name(clip_cache_key(*settings.tts_command, text)),
              test::wav_file(1, 1, 22050, 16, test::pcm16(samples)));
        return settings;
    }
    static void advance(Recording& rec, uint64_t frames) {
        while (rec.frames < frames) ASSERT_TRUE(emit_frame(rec));
    }
    // narrate_step takes this flag to know whether the notice about silent narration was already
    // printed. Each test has a fresh fixture and so begins with false.
    bool notice = false;
};

struct PlaceCase {
    const char* name;
    float pad;
    uint64_t narration_end;
    uint64_t cue_end;
    const char* seconds;
};

// From frame 90, two seconds of speech at 30 frames a second end at frame 150. The pad moves the
// narration's end: 2.45 s is 73.5 frames, rounded to 74, so 164. The cue follows the pad for 0.3 s
// at most, 9 frames, so it ends at 159 with the long pad and together with the narration at 153
// with the short one.
TEST_F(NarrationPlacing, SpokenClipSetsCueAndNarrationEnd) {
    const PlaceCase cases[] = {
        {"long_pad", 0.45f, 164, 159, "2.45"},
        {"short_pad", 0.1f, 153, 153, "2.1"},
        {"no_pad", 0.0f, 150, 150, "2.0"},
    };
    for (const PlaceCase& c : cases) {
        Recording rec = recording(30, c.pad);
        advance(rec, 90);
        NarrationSettings settings = cached("Open the capability", 2.0);
        auto result = narrate_step(&rec, settings, notice, "Open the capability", std::nullopt, false);
        ASSERT_TRUE(result) << c.name << ": " << result.error().message;
        EXPECT_EQ(tal::json::write(*result), fmt::format(R"({{"seconds":{},"spoken":true}})", c.seconds)) << c.name;
        EXPECT_EQ(rec.narration_end, c.narration_end) << c.name;
        ASSERT_EQ(rec.narration_cues.size(), 1u);
        EXPECT_EQ(rec.narration_cues[0].start, 90u);
        EXPECT_EQ(rec.narration_cues[0].end, c.cue_end) << c.name;
        EXPECT_EQ(rec.narration_cues[0].text, "Open the capability");
        ASSERT_EQ(rec.narration_clips.size(), 1u);
        EXPECT_EQ(rec.narration_clips[0].start, 90u);
        EXPECT_EQ(rec.narration_clips[0].samples.size(), 44100u);
        EXPECT_EQ(rec.frames, 90u);  // without block the tour goes on at once
        EXPECT_EQ(rec.silent_count, 0u);
    }
    EXPECT_FALSE(notice);
}

// No frame is emitted by the first call, yet the second clip starts at 74, where the first
// narration ends, and not at the current frame 0. Its 1.45 s are 43.5 frames, rounded to 44. With
// block set, frames are emitted until the recording has caught up with the narration's end.
TEST_F(NarrationPlacing, NextNarrationWaitsForTheLastAndBlockHolds) {
    Recording rec = recording(30, 0.45f);
    NarrationSettings settings = cached("One", 2.0);
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "One", std::nullopt, false));
    EXPECT_EQ(rec.narration_end, 74u);
    settings = cached("Two", 1.0);
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "Two", std::nullopt, true));
    EXPECT_EQ(rec.narration_clips[1].start, 74u);
    EXPECT_EQ(rec.narration_end, 74u + 44u);
    EXPECT_EQ(rec.frames, rec.narration_end);
}

// The expected seconds include the pad, while the cue ends 0.3 s after the time the words take.
struct SilentCase {
    const char* name;
    const char* text;
    const char* seconds;
    uint64_t cue_end;
    const char* cue_text;
};

// A word counts for 0.4 s, with 0.8 s as the least, and the pad of 0.45 s is added: four words
// give 1.6 + 0.45 = 2.05. The cue ends at (1.6 + 0.3) * 10 = 19. In blank_runs the no-break space
// and the tab both part words, which makes three; the cue's text loses its outer blanks and keeps
// the inner ones.
TEST_F(NarrationPlacing, SilentNarrationIsTimedFromItsWords) {
    const SilentCase cases[] = {
        {"four_words", "Open the alignment figure", "2.05", 19, "Open the alignment figure"},
        {"one_word", "Next", "1.25", 11, "Next"},
        {"empty", "", "1.25", 11, ""},
        {"blank_runs", " GC\u00a0content\tcounts ", "1.65", 15, "GC\u00a0content\tcounts"},
    };
    for (const SilentCase& c : cases) {
        Recording rec = recording(10, 0.45f);
        NarrationSettings settings;  // no program and no reason recorded
        // Set to true so that nothing is printed to standard error. The note in the step's result
        // does not depend on this flag and is given each time.
        bool printed = true;
        auto result = narrate_step(&rec, settings, printed, c.text, std::nullopt, false);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(tal::json::write(*result),
                  fmt::format(R"({{"seconds":{},"spoken":false,"note":"no text-to-speech program: the video stays )"
                              R"(silent here; the text goes into the subtitles and the narration script"}})",
                              c.seconds))
            << c.name;
        ASSERT_EQ(rec.narration_cues.size(), 1u);
        EXPECT_EQ(rec.narration_cues[0].end, c.cue_end) << c.name;
        EXPECT_EQ(rec.narration_cues[0].text, c.cue_text) << c.name;
        EXPECT_EQ(rec.silent_count, 1u);
        EXPECT_TRUE(rec.narration_clips.empty());
    }
}

// The first silent step prints the reason and sets the flag, and the second finds it set and
// prints nothing. Both still count in silent_count.
TEST_F(NarrationPlacing, SilentNoticeIsPrintedOncePerRun) {
    Recording rec = recording(10, 0.45f);
    NarrationSettings settings;
    settings.unavailable_reason = "the voice v.onnx is not there";
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "One", std::nullopt, false));
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "Two", std::nullopt, false));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        err,
        "narration: the voice v.onnx is not there; the video is made silent, with subtitles and a narration script\n");
    EXPECT_TRUE(notice);
    EXPECT_EQ(rec.silent_count, 2u);
}

// With a speech program the clip is made before the missing recording is reported, so the failed
// step still leaves a clip in the cache for later. Without a program there is nothing to make, and
// the error is the same.
TEST_F(NarrationPlacing, WithoutARecordingTheClipIsStillCached) {
    NarrationSettings silent;
    auto nothing = narrate_step(nullptr, silent, notice, "Hello", std::nullopt, false);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().message, "nothing is being recorded");

    NarrationSettings settings;
    settings.cache_dir = dir_ / "cache";
    const std::string counter = (dir_ / "runs").string();
    const std::string source = touch("one.wav", test::wav_file(1, 1, 22050, 16, test::pcm16({1000, 2000})));
    // The script adds a line to the counter file at each run, which lets the test tell a cached
    // clip from a new one.
    const std::string program = script(
        "speak", fmt::format("cat >/dev/null; echo run >> '{}'; cp '{}' \"$1\"", counter, source));
    settings.tts_command = std::vector<std::string>{program, "{wav}"};
    // The key is computed from the text as it is spoken, after the replacement, so the clip is
    // found under "G C" and not under "GC".
    settings.pronunciations = {{"GC", "G C"}};
    auto made = narrate_step(nullptr, settings, notice, "GC", std::nullopt, false);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "nothing is being recorded");
    EXPECT_TRUE(fs::exists(dir_ / "cache" / clip_file_name(clip_cache_key(*settings.tts_command, "G C"))));

    // The cached text does not start the program again; a changed pronunciation does.
    Recording rec = recording(30, 0.45f);
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "GC", std::nullopt, false));
    EXPECT_EQ(test::read_file(counter), "run\n");
    settings.pronunciations = {{"GC", "gee see"}};
    ASSERT_TRUE(narrate_step(&rec, settings, notice, "GC", std::nullopt, false));
    EXPECT_EQ(test::read_file(counter), "run\nrun\n");
}

// ---- a clip that cannot be used, in a whole run ----

// Tours recorded without a window: "record start", then one narration whose clip a stand-in speech
// program makes by copying a prepared file.
class NarratedRun : public test::NarrationEnv {
protected:
    void SetUp() override {
        NarrationEnv::SetUp();
        // The exit status is shared by the whole process. The value 7 is neither of the two
        // results looked for, 0 and 1, so a run that never set the status would be noticed.
        talvio::exit_status.store(7);
    }
    void TearDown() override {
        // Put back to 0 so that the 7 does not stay behind for whatever runs next in this process.
        talvio::exit_status.store(0);
        NarrationEnv::TearDown();
    }

    struct Outcome {
        std::vector<std::string> lines;
        int status = -1;
    };

    // The speech program: notes each run in "runs", then copies "source.wav" to its {wav} path.
    std::vector<std::string> command() {
        // Each call writes the same script to the same path again, so the command, and with it the
        // cache key, stays the same within a test. The bytes of source.wav are not part of the
        // key.
        return {script("speak", fmt::format("cat >/dev/null; echo run >> '{}'; cp '{}' \"$1\"",
                                            (dir_ / "runs").string(), (dir_ / "source.wav").string())),
                "{wav}"};
    }
    fs::path clip_path() { return dir_ / "cache" / clip_file_name(clip_cache_key(command(), "Hi there")); }

    Outcome run_tour() {
        using namespace talvio;
        // The run's callbacks refer to now and outcome by reference, so these are declared before
        // the run and outlive it.
        App app;
        WindowSide window;
        window.inner_width = 640;
        window.inner_height = 480;
        SteadyClock::time_point now{};
        Outcome outcome;
        AutomationRun run;
        run.now = [&] { return now; };
        run.write_line = [&](std::string_view line) { outcome.lines.emplace_back(line); };
        run.out_folder = dir_;
        run.narration.tts_command = command();
        run.narration.cache_dir = dir_ / "cache";
        run.source = std::deque<Step>{Step{act::RecordStart{"", 10}, std::nullopt, true},
                                      Step{act::Narrate{"Hi there", std::nullopt, false}, std::nullopt, true}};
        // The turns are limited so that a run which never finishes ends in a failed check and not
        // in a hang: 5000 turns of 20 ms are 100 s on the test's clock, with no real waiting.
        for (int i = 0; i < 5000 && !std::holds_alternative<phase::Finished>(run.phase); ++i) {
            now += std::chrono::milliseconds(20);
            // The request is read and cleared in one go, so a picture is handed over only in the
            // turn after the run asked for it, once for each request. In the other turns there is
            // none.
            window.picture = std::exchange(window.picture_requested, false)
                                 ? std::make_shared<WindowPicture>(WindowPicture{640, 480, window_pixels()})
                                 : nullptr;
            // Both are cleared before each step, so that a repaint or edit left from the turn
            // before cannot hold up the next one.
            window.repaint_after.reset();
            app.edited_at.reset();
            run_step(run, app, window);
        }
        // Takes the run's status and puts the 7 back in one step, ready for a second run in the
        // same test.
        outcome.status = talvio::exit_status.exchange(7);
        return outcome;
    }

    // The member of a report line.
    static std::string member(const std::string& line, const char* key) {
        // A line that is not JSON gives "?" and a missing member gives an empty text, so neither
        // passes for "true" or "false". Values come back as JSON, which means that strings keep
        // their quotes.
        auto parsed = tal::json::parse(line);
        if (!parsed.ok()) return "?";
        const tal::json::Value* v = parsed.value->find(key);
        return v ? tal::json::write(*v) : "";
    }
};

struct ClipCase {
    const char* name;
    std::string bytes;
    uint64_t size;       // the file is made this long (its end a hole): 0 keeps the bytes' length
    std::string reason;  // after the clip's path; empty: the clip is spoken
    const char* seconds;
};

// A clip that cannot be used fails its narrate step, and so the run, naming the clip and why; it
// leaves the cache, so the next run asks the speech program again. Clips read to the end of their
// file and clips of any channel count are spoken.
TEST_F(NarratedRun, ClipThatCannotBeUsedFailsTheStepAndLeavesTheCache) {
    // One second of sound: 8000 samples at 8000 Hz. With the pad of 0.45 s the step reports 1.45.
    // The three-channel clip has three times the samples and so lasts as long.
    const std::string second = test::pcm16(std::vector<int16_t>(8000, 3000));
    const std::vector<int16_t> three(8000 * 3, 3000);
    // An hour at 8000 Hz: 57,600,000 bytes of samples, which the file holds as a hole.
    const std::string hour = with_data_size(test::wav_file(1, 1, 8000, 16, ""), 57600000);
    const std::string two = test::pcm16({1000, -1000});
    // In just_over_ten_minutes the header gives a size of 0, so the data runs to the end of the
    // file: 9,600,002 bytes are 4,800,001 samples, one more than 600 s holds. The message rounds
    // up to 601, as "600 s" would contradict its own limit.
    const ClipCase cases[] = {
        {"not_a_wav", "plain text", 0, "not a WAV file", nullptr},
        {"eight_bit", test::wav_file(1, 1, 22050, 8, "ab"), 0, "only 16-bit PCM is read (format 1, 8 bits)", nullptr},
        {"float", test::wav_file(3, 1, 22050, 32, std::string(8, '\0')), 0,
         "only 16-bit PCM is read (format 3, 32 bits)", nullptr},
        {"no_channels", test::wav_file(1, 0, 22050, 16, two), 0, "only 16-bit PCM is read (format 1, 16 bits)",
         nullptr},
        {"rate_zero", test::wav_file(1, 1, 0, 16, two), 0, "only rates of 8000 to 192000 Hz are read (0 Hz)", nullptr},
        {"rate_one", test::wav_file(1, 1, 1, 16, two), 0, "only rates of 8000 to 192000 Hz are read (1 Hz)", nullptr},
        {"rate_most", test::wav_file(1, 1, 4294967295u, 16, two), 0,
         "only rates of 8000 to 192000 Hz are read (4294967295 Hz)", nullptr},
        {"an_hour", hour, 44 + 57600000, "only clips of at most 600 s are read (3600 s)", nullptr},
        {"just_over_ten_minutes", test::wav_file(1, 1, 8000, 16, ""), 44 + 9600002,
         "only clips of at most 600 s are read (601 s)", nullptr},
        {"three_channels", test::wav_file(1, 3, 8000, 16, test::pcm16(three)), 0, "", "1.45"},
        {"streamed_size", with_data_size(test::wav_file(1, 1, 8000, 16, second), 0xffffffff), 0, "", "1.45"},
        {"streamed_zero_size", with_data_size(test::wav_file(1, 1, 8000, 16, second), 0), 0, "", "1.45"},
        // as espeak-ng writes into a pipe
        {"size_past_the_end", with_data_size(test::wav_file(1, 1, 8000, 16, second), 0x7ffff000), 0, "", "1.45"},
    };
    for (const ClipCase& c : cases) {
        // The cases share one folder and one cache key, so a clip or a count from the case before
        // would be taken for this one's.
        fs::remove_all(dir_ / "cache");
        fs::remove(dir_ / "runs");
        touch("source.wav", c.bytes);
        // Lengthening the file leaves a hole that reads as zeros, so an hour of samples need not
        // be written out. The speech script then copies it like any other clip.
        if (c.size) fs::resize_file(dir_ / "source.wav", c.size);
        const std::string clip = clip_path().string();

        Outcome first = run_tour();
        ASSERT_GE(first.lines.size(), 2u) << c.name;
        // The steps report in order: the first line belongs to the start of the recording and the
        // second to the narration.
        const std::string& narrate = first.lines[1];
        if (c.reason.empty()) {
            EXPECT_EQ(member(narrate, "ok"), "true") << c.name << ": " << narrate;
            EXPECT_EQ(member(narrate, "spoken"), "true") << c.name << ": " << narrate;
            EXPECT_EQ(member(narrate, "seconds"), c.seconds) << c.name;
            EXPECT_EQ(first.status, 0) << c.name;
            EXPECT_TRUE(fs::exists(clip)) << c.name;
        } else {
            EXPECT_EQ(member(narrate, "ok"), "false") << c.name << ": " << narrate;
            // The expected text is written as JSON too, because member returns the error with its
            // quotes and escapes.
            EXPECT_EQ(member(narrate, "error"), tal::json::write(tal::json::Value::string(clip + ": " + c.reason)))
                << c.name;
            EXPECT_EQ(first.status, 1) << c.name;
            // The failure has to show in the run's last line as well, not just in the line of the
            // step.
            EXPECT_EQ(member(first.lines.back(), "ok"), "false") << c.name;
            EXPECT_FALSE(fs::exists(clip)) << c.name;
            // A clip that cannot be read must not be treated like a missing speech program, which
            // would make the narration silent and let the run pass.
            for (const std::string& line : first.lines)
                EXPECT_EQ(line.find("no text-to-speech program"), std::string::npos) << c.name << ": " << line;
        }

        // The next run takes a clip that works from the cache, and asks again for one that did not.
        Outcome again = run_tour();
        ASSERT_GE(again.lines.size(), 2u) << c.name;
        EXPECT_EQ(member(again.lines[1], "ok"), c.reason.empty() ? "true" : "false") << c.name;
        // The count shows which way was taken: one run means the second tour used the cached clip,
        // two mean the bad clip was gone and the program was asked again.
        EXPECT_EQ(test::read_file(dir_ / "runs"), c.reason.empty() ? "run\n" : "run\nrun\n") << c.name;
    }
}

// espeak-ng writing into a pipe cannot go back to fill in the sizes: its clip still speaks.
TEST_F(NarrationPlacing, SpeechWrittenIntoAPipeIsSpoken) {
    // The one test here that needs a real speech program; where it is not installed the test is
    // skipped and does not fail.
    if (!fs::exists("/usr/bin/espeak-ng")) GTEST_SKIP() << "needs espeak-ng";
    NarrationSettings settings;
    settings.cache_dir = dir_ / "cache";
    settings.tts_command = std::vector<std::string>{
        script("speak", "/usr/bin/espeak-ng --stdin --stdout | cat > \"$1\""), "{wav}"};
    Recording rec = recording(10, 0.45f);
    auto result = narrate_step(&rec, settings, notice, "Open the capability", std::nullopt, false);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(tal::json::write(*result->find("spoken")), "true");
    ASSERT_EQ(rec.narration_clips.size(), 1u);
    EXPECT_EQ(rec.narration_clips[0].rate, 22050u);
    // More than half a second of sound must remain after trimming. An exact length would depend on
    // the installed voice.
    EXPECT_GT(rec.narration_clips[0].samples.size(), 22050u / 2);
}

}  // namespace
