// Recorded runs of the program on a private X server at 640x480 and 10 frames a second: the video
// ffmpeg makes, the video time of the presentation steps, the title card's fade, the frame list
// with its command, and the recording steps of a control run.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "process_helpers.hpp"
#include "tal/json.hpp"
#include "virtual_display.hpp"

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// Holds the result of one child process. The status stays -1 until a run fills it in, and stdout
// and stderr are kept apart so that report lines are parsed without error text mixed in.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Both programs are needed: ffmpeg encodes and also extracts single frames for the brightness
// checks, while ffprobe reads back codec, size and frame count.
bool have_ffmpeg() { return test::program_on_path("ffmpeg") && test::program_on_path("ffprobe"); }

// The parsed report lines of a run.
std::vector<Value> reports(const std::string& out) {
    std::vector<Value> values;
    for (const std::string& line : test::lines_of(out)) {
        auto parsed = tal::json::parse(line);
        // A line that is not JSON is kept as a string value instead of being dropped, so the line
        // counts and fixed indexes used by the tests still cover the whole output.
        values.push_back(parsed.ok() ? std::move(*parsed.value) : Value::string(line));
    }
    return values;
}

// Goes through the JSON text of the value, so it works on numbers only; text that does not start
// as a number makes std::stod throw. A missing member gives NAN, which fails the comparisons it is
// used in instead of dereferencing null.
double number(const Value* v) { return v ? std::stod(tal::json::write(*v)) : NAN; }
// A missing member or one of another type becomes an empty string, so a comparison with the
// expected text fails with a readable message and no crash.
std::string text(const Value* v) { return v && v->is_string() ? v->text() : std::string(); }

// Gives each test its own temporary folder, X server and environment. A test may therefore change
// env, as some do with PATH, without putting it back.
class RecordedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        work = test::make_temp_dir("recorded-window");
        // The folder is made before this check because TearDown also runs for a skipped test and
        // removes it.
        if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.start(work, "1920x1200x24")) << test::read_file(work / "xvfb.err");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["DISPLAY"] = x.display;
    }
    void TearDown() override {
        // After a failure the folder stays, with the last script, the captured output and any
        // videos or frames for inspection.
        if (!HasFailure()) fs::remove_all(work);
    }

    // Runs a command in the work folder with the standard input from `input`.
    Outcome spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
                  const fs::path& folder, const std::string& input = "") {
        // The temporary stream is closed at the end of this statement, so the input is on disk
        // before the child starts. With no input the file is empty and the child reads end of file
        // at once.
        std::ofstream(work / "in.txt", std::ios::binary) << input;
        const test::Run r = test::run_command(argv, environment, folder, work / "out.txt", work / "err.txt",
                                              work / "in.txt");
        return Outcome{r.status, r.out, r.err};
    }

    Outcome program(std::vector<std::string> args, const std::string& input = "") {
        std::vector<std::string> argv{TALVIO_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, env, work, input);
    }

    Outcome script_run(const std::string& script_text, const std::string& out_folder) {
        // Script and output folder are given relative to the work folder, which is also the
        // child's current folder. That is why the tests expect reported paths such as
        // "o/tour.mp4".
        std::ofstream(work / "s.json") << script_text;
        return program({"--headless", "--script", "s.json", "--out", out_folder});
    }

    // ffprobe's view of the first video stream: codec, pixel format, rate, size and frames read.
    std::map<std::string, std::string> probe(const fs::path& video) {
        // With -count_frames ffprobe decodes the stream and counts what it reads, so
        // nb_read_frames does not depend on a number stored in the container.
        Outcome o = spawn({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=codec_name,pix_fmt,r_frame_rate,width,height,nb_read_frames", "-of",
                           "default=noprint_wrappers=1", video.string()},
                          env, work);
        std::map<std::string, std::string> fields;
        for (const std::string& line : test::lines_of(o.out)) {
            size_t eq = line.find('=');
            // Splits at the first equals sign: "r_frame_rate=10/1" becomes the key r_frame_rate
            // with the value 10/1. If ffprobe prints nothing, the map is empty and lookups with []
            // give empty strings.
            if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return fields;
    }

    // The mean brightness (0 to 255) of frame `n` of the video and its share of dark pixels.
    std::pair<double, double> brightness(const fs::path& video, int n) {
        const fs::path raw = work / "frame.raw";
        // Frames count from 0, so n = 4 is the fifth frame. The comma inside eq() is escaped
        // because a bare one would end the filter. Format gray writes one byte per pixel, which
        // makes the file size the pixel count, and -y lets a second call replace frame.raw.
        Outcome o = spawn({"ffmpeg", "-v", "error", "-y", "-i", video.string(), "-vf",
                           "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                           "gray", raw.string()},
                          env, work);
        std::string bytes = test::read_file(raw);
        // NAN makes the later less-than and greater-than checks fail, and the early return also
        // avoids dividing by zero.
        if (o.status != 0 || bytes.empty()) return {NAN, NAN};
        double sum = 0, dark = 0;
        for (char c : bytes) {
            // Plain char may be signed, so without the cast a bright pixel of 200 could be added
            // as -56.
            sum += uint8_t(c);
            if (uint8_t(c) < 100) dark += 1;
        }
        return {sum / double(bytes.size()), dark / double(bytes.size())};
    }

    fs::path work;
    test::VirtualDisplay x;
    std::map<std::string, std::string> env;
};

// An unfinished JSON object: it ends after a comma, and each test appends its record settings, its
// steps and the closing brace.
constexpr const char* tour_head = R"({"size": "640x480", "renderer": "glow", "theme": "light", )";

TEST_F(RecordedWindow, ScriptRecordsAnH264VideoWithTheSummary) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    Outcome o = script_run(std::string(tour_head) + R"("record": {"file": "tour.mp4", "fps": 10},
        "steps": ["home", "open computational_biology/bio_gc_content", "wait 500"]})",
                           "o");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    std::vector<Value> lines = reports(o.out);
    ASSERT_EQ(lines.size(), 6u) << o.out;
    // Of the six lines, the first four (one before the steps, then one for each of the three
    // steps) carry the video time. The recording summary is the fifth, at index 4.
    for (size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_NE(lines[i].find("video_seconds"), nullptr) << o.out;
    const Value* summary = lines[4].find("recording");
    ASSERT_NE(summary, nullptr) << o.out;
    std::vector<std::string> keys;
    for (const auto& [key, value] : summary->members()) keys.push_back(key);
    // Comparing vectors checks the order of the keys as well as their presence, so an added,
    // missing or moved summary member fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"frames", "fps", "seconds", "width", "height", "distinct_frames",
                                              "digest", "file"}));
    EXPECT_TRUE(std::regex_match(text(summary->find("digest")), std::regex("[0-9a-f]{16}"))) << o.out;
    EXPECT_EQ(text(summary->find("file")), "o/tour.mp4");
    auto probed = probe(work / "o/tour.mp4");
    EXPECT_EQ(probed["codec_name"], "h264");
    EXPECT_EQ(probed["pix_fmt"], "yuv420p");
    EXPECT_EQ(probed["r_frame_rate"], "10/1");
    EXPECT_EQ(probed["width"], tal::json::write(*summary->find("width")));
    EXPECT_EQ(probed["height"], tal::json::write(*summary->find("height")));
    EXPECT_EQ(probed["nb_read_frames"], tal::json::write(*summary->find("frames")));
}

TEST_F(RecordedWindow, PresentationStepsTakeExactlyTheirVideoTime) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    Outcome o = script_run(std::string(tour_head) + R"("record": {"file": "tour.mp4", "fps": 10}, "steps": [
        "title \"Welcome | to the tour\" 1s", "zoom 0,0,320,240 0.5s", "highlight 0,0,100,100 0.3s",
        "zoom out 0.5s", "wait 1000", "chapter Start", "caption \"What the tour shows\" 2s"]})",
                           "o");
    std::vector<Value> lines = reports(o.out);
    ASSERT_GE(lines.size(), 2u) << o.out << o.err;
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    ASSERT_EQ(lines.size(), 10u) << o.out;
    // Seconds each step adds to the video time, in script order. The chapter takes none, and
    // neither does the caption: its 2 s are missing here and appear only in the summary's total.
    // The steps add up to 3.3 s, so the recording must last 5.3 s.
    const double added[] = {1.0, 0.5, 0.3, 0.5, 1.0, 0.0, 0.0};
    double before = number(lines[0].find("video_seconds"));
    EXPECT_EQ(before, 0.0);
    for (size_t i = 0; i < 7; ++i) {
        const double now = number(lines[i + 1].find("video_seconds"));
        EXPECT_NEAR(now - before, added[i], 1e-9) << tal::json::write(lines[i + 1]);
        before = now;
    }
    const Value* summary = lines[8].find("recording");
    ASSERT_NE(summary, nullptr) << o.out;
    EXPECT_NEAR(number(summary->find("seconds")), before + 2.0, 1e-9) << "the caption's unshown frames";

    // At 10 frames a second, frame 0 is the very start of the 1 s title and frame 4 is 0.4 s into
    // it, so both fall within the card.
    auto [first, first_dark] = brightness(work / "o/tour.mp4", 0);
    auto [fifth, fifth_dark] = brightness(work / "o/tour.mp4", 4);
    EXPECT_LT(first, fifth / 2) << "the card fades in from black";
    EXPECT_GT(fifth, 200) << "the light card";
    // A share of 0.001 is about 307 of the 307200 pixels in a 640x480 frame.
    EXPECT_GT(fifth_dark, 0.001) << "dark title text";
    (void)first_dark;
}

TEST_F(RecordedWindow, FrameListMatchesTheEncoderAndItsCommandMakesTheVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // Every run in this test uses the same steps, because their digests and frame counts are
    // compared with each other.
    const std::string steps = R"("steps": ["home", "open computational_biology/bio_gc_content", "wait 500"]})";
    // The apostrophe, space and dollar sign in the file name test the quoting: the shell command
    // must neither break at them nor expand $HOME.
    Outcome encoded = script_run(
        std::string(tour_head) + R"("record": {"file": "it's $HOME.mp4", "fps": 10}, )" + steps, "e");
    ASSERT_EQ(encoded.status, 0) << encoded.out << encoded.err;
    Outcome listed = script_run(
        std::string(tour_head) + R"("record": {"file": "it's $HOME.mp4", "fps": 10, "frames": true}, )" + steps, "o");
    ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
    std::vector<Value> encoder_lines = reports(encoded.out);
    ASSERT_EQ(encoder_lines.size(), 6u) << encoded.out;
    const Value* by_encoder = encoder_lines[4].find("recording");
    std::vector<Value> lines = reports(listed.out);
    ASSERT_EQ(lines.size(), 6u) << listed.out;
    const Value* summary = lines[4].find("recording");
    ASSERT_TRUE(by_encoder && summary) << encoded.out << listed.out;
    // The digest and both frame counts must not depend on whether the frames went to the encoder
    // or to a frame list.
    for (const char* key : {"digest", "frames", "distinct_frames"})
        EXPECT_EQ(tal::json::write(*summary->find(key)), tal::json::write(*by_encoder->find(key))) << key;
    EXPECT_EQ(summary->find("note"), nullptr);

    const fs::path folder = work / "o" / "it's $HOME_frames";
    EXPECT_EQ(text(summary->find("frames_folder")), "o/it's $HOME_frames");
    std::vector<std::string> list = test::lines_of(test::read_file(folder / "frames.txt"));
    // Guards the indexing below, which reaches back three entries from the end.
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0], "ffconcat version 1.0");
    // The list ends with file, duration, file. The concat reader needs the repeated entry for the
    // last duration to take effect.
    EXPECT_EQ(list[list.size() - 1], list[list.size() - 3]) << "the last file twice";
    double total = 0;
    // The prefix "duration " is nine characters long, so substr(9) leaves just the number.
    for (const std::string& line : list)
        if (line.starts_with("duration ")) total += std::stod(line.substr(9));
    EXPECT_NEAR(total, number(summary->find("seconds")), 1e-5);
    size_t pngs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) pngs += entry.path().extension() == ".png";
    EXPECT_EQ(tal::json::write(*summary->find("frames_written")), std::to_string(pngs));

    // The command is for a shell, run inside the frames folder.
    Outcome made = spawn({"/bin/sh", "-c", text(summary->find("make_video"))}, env, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    auto probed = probe(folder / "it's $HOME.mp4");
    EXPECT_EQ(probed["codec_name"], "h264");
    // ffmpeg's concat reader repeats the last listed file as a frame of its own.
    const long frames = std::stol(tal::json::write(*summary->find("frames")));
    // An empty count, as after a failed probe, becomes 0 so that std::stol does not throw and the
    // check below reports the failure.
    const long made_frames = std::stol(probed["nb_read_frames"].empty() ? "0" : probed["nb_read_frames"]);
    EXPECT_TRUE(made_frames == frames || made_frames == frames + 1) << made_frames;

    // Without ffmpeg anywhere the frame list is chosen and says why.
    fs::create_directories(work / "no-bin");
    // Done last in this test, since spawn hands the same env to ffmpeg, ffprobe and the shell
    // command above.
    env["PATH"] = (work / "no-bin").string();
    Outcome bare = script_run(std::string(tour_head) + R"("record": {"file": "v.mp4", "fps": 10}, )" + steps, "n");
    ASSERT_EQ(bare.status, 0) << bare.out << bare.err;
    std::vector<Value> bare_lines = reports(bare.out);
    ASSERT_EQ(bare_lines.size(), 6u) << bare.out;
    const Value* noted = bare_lines[4].find("recording");
    ASSERT_NE(noted, nullptr) << bare.out;
    EXPECT_EQ(text(noted->find("note")),
              "ffmpeg was not found: the frames and frames.txt are written; run make_video in that folder");
    EXPECT_EQ(tal::json::write(*noted->find("digest")), tal::json::write(*summary->find("digest")));
}

TEST_F(RecordedWindow, ControlModeChaptersStopsAndASecondStart) {
    env["PATH"] = (work / "no-bin").string();  // a frame list: nothing to encode
    fs::create_directories(work / "no-bin");
    // Five commands give five report lines in order, and the end of the input adds the summary as
    // the sixth. The first two commands arrive before any recording runs.
    Outcome o = program({"--headless", "--size", "640x480", "--control", "--out", "o"},
                        "chapter Intro\nrecord stop\nrecord start v.mp4 10\nrecord start w.mp4\nwait 1000\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    std::vector<Value> lines = reports(o.out);
    ASSERT_EQ(lines.size(), 6u) << o.out;
    EXPECT_EQ(tal::json::write(*lines[0].find("ok")), "true");
    EXPECT_EQ(text(lines[0].find("note")), "not recording: this shows only in a video");
    EXPECT_EQ(text(lines[1].find("error")), "nothing is being recorded");
    EXPECT_EQ(text(lines[2].find("recording")), "o/v.mp4");
    EXPECT_EQ(text(lines[3].find("error")), "a recording is running already (record stop first)");
    // 1000 ms at 10 frames a second is 10 frames, or 1.0 s. The refused second start has neither
    // reset the clock nor changed the rate.
    EXPECT_EQ(tal::json::write(*lines[4].find("video_seconds")), "1.0");
    // The end of the input stops the first recording, which went on.
    const Value* summary = lines[5].find("recording");
    ASSERT_NE(summary, nullptr) << o.out;
    EXPECT_EQ(tal::json::write(*summary->find("frames")), "10");
    // A frame list goes into a folder named after the video without its extension plus "_frames",
    // so this one would exist had the second start taken effect.
    EXPECT_FALSE(fs::exists(work / "o/w_frames"));
}

}  // namespace
