// Ends under limits: a disk that fills while a recording is made (control lines, a script, a
// narrated script, a course) and a fault while the data folder is full. Each run has surroundings
// of its own: a small tmpfs mounted in a mount namespace of its own (unshare -m), so that nothing of
// the machine's is filled, and a wrapper inside that namespace copies what the run left on it to
// where the test reads it. Each checks the report line's "ok", the exit status, the message's
// words, and what is left: no file under a finished name that is not whole, no hidden part.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "course_fixture.hpp"
#include "process_helpers.hpp"
#include "record/ffmpeg.hpp"
#include "tal/text.hpp"

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// Mounts a tmpfs of the given size on the disk folder, runs the rest, then copies what is left on
// the disk to the keep folder (the mount goes with the namespace). With a fourth argument "fill",
// the disk is filled before the run, whose standard output goes to the file named next, and the
// run is sent SIGSEGV once its first step is answered (unless it has ended before); with "fill-later"
// the same, but with the disk holding the folders data/, a full disk of its own, and tmp/, which is
// filled only once that step is answered. With "temp" the disk holds a folder tmp/ for the run's temporary folder.
const char* small_disk_wrapper = R"(#!/bin/sh
size=$1; disk=$2; keep=$3; mode=$4; shift 4
mkdir -p "$disk" "$keep" || exit 97
mount -t tmpfs -o size="$size",mode=0755 tmpfs "$disk" || exit 98
if [ "$mode" = temp ]; then mkdir "$disk/tmp"; fi
if [ "$mode" = fill ] || [ "$mode" = fill-later ]; then
  if [ "$mode" = fill ]; then
    mkdir -m 0700 "$disk/talvio"
    dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
    # ROOM bytes are given back: a disk not quite full, which takes a report's beginning.
    if [ -n "$ROOM" ]; then truncate -s -"$ROOM" "$disk/filler"; fi
  else
    # The data folder on a disk of its own, full from the start.
    mkdir "$disk/tmp" "$disk/data"
    mount -t tmpfs -o size=64k,mode=0755 tmpfs "$disk/data" || exit 98
    mkdir -m 0700 "$disk/data/talvio"
    dd if=/dev/zero of="$disk/data/filler" bs=4096 2>/dev/null
  fi
  out=$1; shift
  # A program started in the background reads /dev/null unless given another descriptor.
  exec 3<&0
  "$@" <&3 > "$out" &
  program=$!
  tries=0
  until grep -q '"step":1,' "$out" 2>/dev/null || ! kill -0 $program 2>/dev/null || [ $tries -ge 1200 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  if [ "$mode" = fill-later ]; then dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null; fi
  kill -SEGV $program 2>/dev/null
  wait $program
  status=$?
else
  "$@"
  status=$?
fi
rm -f "$disk/filler" "$disk/data/filler"
cp -a "$disk"/. "$keep"/
exit $status
)";

const char* piper_stand_in = R"(#!/bin/sh
# piper's command line: --model VOICE --output_file WAV ...; the text comes on standard input.
while [ $# -gt 0 ]; do
  if [ "$1" = "--output_file" ]; then out="$2"; shift; fi
  shift
done
text=$(cat)
printf '%s' "$text" | exec espeak-ng --stdin -w "$out"
)";

// Whether this test may mount a tmpfs in a namespace of its own: as root, with unshare.
bool private_mounts_work(const fs::path& work) {
    if (::geteuid() != 0 || !test::program_on_path("unshare")) return false;
    fs::create_directories(work / "trial");
    auto trial = tal::run_process(
        {"unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=4k tmpfs \"$0\"", (work / "trial").string()});
    return trial && trial->status.success();
}

// Every file left on the disk, as a path inside it.
std::vector<std::string> files_left(const fs::path& keep) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(keep, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), keep).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Whether a WAV file is whole: its RIFF header's size is the file's.
bool wav_whole(const fs::path& file) {
    const std::string bytes = test::read_file(file);
    if (bytes.size() < 8 || bytes.compare(0, 4, "RIFF") != 0) return false;
    uint64_t riff = 0;
    for (int i = 7; i >= 4; --i) riff = (riff << 8) | uint8_t(bytes[size_t(i)]);
    return riff + 8 == bytes.size();
}

enum class Kind { Control, ControlPicture, Script, NarratedScript, Course, NarratedCourse };

struct FullDiskCase {
    const char* name;
    Kind kind;
    const char* size;     // of the tmpfs that holds the output folder
    const char* action;   // the report line that fails: its "action", or a course's "lesson"
    const char* words;    // in its error, compared in lower case
    const char* absent;   // a finished name nothing may hold afterwards; "" for none
    bool temp_on_disk = false;  // the run's temporary folder is on the same disk
    bool by_ffmpeg = true;      // ffmpeg met the full disk (its encoder or its mux), not the run itself
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    fs::path work = test::make_temp_dir("whole-outputs");
    void TearDown() override { fs::remove_all(work); }
};

// The line of standard output whose "action" (or "lesson") is the one named.
Value line_of(const std::string& out, const std::string& action) {
    for (const std::string& line : test::lines_of(out)) {
        Value value = course_test::parse(line);
        for (const char* key : {"action", "lesson"})
            if (const Value* named = value.find(key); named && named->is_string() && named->text() == action)
                return value;
    }
    return Value::null();
}

// A disk that fills while the video is made fails the step that finishes it, naming the cause, ends
// the run with status 1, and leaves no video that is not whole under its name, no hidden part of
// one, and no clip cut short in the cache; a narrated script fails at its clip, saying why.
TEST_P(FullDisk, FailsNamingTheCauseAndLeavesNothingBroken) {
    const FullDiskCase& c = GetParam();
    if (!private_mounts_work(work)) GTEST_SKIP() << "needs root and unshare for a private tmpfs";
    if (!test::program_on_path("xvfb-run") || !test::program_on_path("ffmpeg"))
        GTEST_SKIP() << "needs xvfb-run and ffmpeg";
    if (c.kind == Kind::NarratedScript && !test::program_on_path("espeak-ng")) GTEST_SKIP() << "needs espeak-ng";
    course_test::write_program(work / "small-disk", small_disk_wrapper);
    course_test::write_program(work / "piper", piper_stand_in);
    course_test::write_text(work / "voice.onnx", "");
    const std::string steps =
        R"([{"action": "wait", "hold": 3}, {"action": "theme", "value": "dark"}, {"action": "wait", "hold": 3}])";
    const std::string record = R"("size": "640x480", "renderer": "glow", "record": {"file": "v.mp4", "fps": 10})";
    course_test::write_text(work / "s.json", "{" + record + R"(, "steps": )" + steps + "}");
    course_test::write_text(
        work / "n.json",
        "{" + record +
            R"(, "narration": {"piper": "./piper", "voice": "voice.onnx"}, "steps": [{"action": "narrate", "text": "GC content counts G and C in a sequence of letters."}, {"action": "wait", "hold": 1}]})");
    course_test::write_text(
        work / "c.json",
        R"({"course": "C", "defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10}}, "lessons": [{"id": "one", "steps": )" +
            steps + "}]}");
    course_test::write_text(
        work / "nc.json",
        R"({"course": "C", "defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10}, "narration": {"piper": "./piper", "voice": "voice.onnx"}}, "lessons": [{"id": "one", "steps": [{"action": "narrate", "text": "GC content counts G and C in a sequence of letters."}, {"action": "wait", "hold": 1}]}]})");
    course_test::write_text(work / "in.txt", "record start v.mp4\nwait 3000\ntheme dark\nwait 3000\nrecord stop\n");
    // A picture the disk cannot take fails its line; the lines after it are still answered.
    course_test::write_text(work / "pictures.txt", "screenshot x.png\ntheme light\n");

    const fs::path disk = work / "o", keep = work / "left";
    std::vector<std::string> argv{(work / "small-disk").string(),
                                  c.size,
                                  disk.string(),
                                  keep.string(),
                                  c.temp_on_disk ? "temp" : "run",
                                  TALVIO_PROGRAM,
                                  "--headless",
                                  "--out",
                                  disk.string()};
    switch (c.kind) {
    case Kind::Control:
    case Kind::ControlPicture: argv.insert(argv.end(), {"--renderer", "glow", "--control"}); break;
    case Kind::Script: argv.insert(argv.end(), {"--script", "s.json"}); break;
    case Kind::NarratedScript: argv.insert(argv.end(), {"--script", "n.json"}); break;
    case Kind::Course: argv.insert(argv.end(), {"--course", "c.json"}); break;
    case Kind::NarratedCourse: argv.insert(argv.end(), {"--course", "nc.json"}); break;
    }
    argv.insert(argv.begin(), {"unshare", "-m"});
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    fs::create_directories(work / "tmp");
    env["TMPDIR"] = (c.temp_on_disk ? disk / "tmp" : work / "tmp").string();
    const test::Run r = test::run_command(argv, env, work, work / "out.txt", work / "err.txt",
                                          c.kind == Kind::Control          ? work / "in.txt"
                                          : c.kind == Kind::ControlPicture ? work / "pictures.txt"
                                                                           : fs::path());

    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const Value failed = line_of(r.out, c.action);
    ASSERT_TRUE(failed.is_object()) << r.out << r.err;
    EXPECT_FALSE(course_test::get(failed, "ok").as_bool()) << r.out;
    EXPECT_NE(tal::text::to_ascii_lower(course_test::get(failed, "error").text()).find(c.words), std::string::npos) << r.out;
    if (c.kind == Kind::Script || c.kind == Kind::NarratedScript) {
        EXPECT_NE(r.out.find(R"("done":true)"), std::string::npos) << r.out;
    }
    // ffmpeg's own words reach standard error, whatever folder is full: the encoder's and the mux's.
    if (c.by_ffmpeg) {
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
    if (c.kind == Kind::ControlPicture) {
        const Value after = line_of(r.out, "theme light");
        ASSERT_TRUE(after.is_object()) << r.out;
        EXPECT_TRUE(course_test::get(after, "ok").as_bool()) << r.out;
    }

    const std::vector<std::string> left = files_left(keep);
    if (*c.absent) { EXPECT_FALSE(fs::exists(keep / c.absent)) << ::testing::PrintToString(left); }
    for (const std::string& file : left) {
        const fs::path path(file);
        EXPECT_NE(path.filename().string()[0], '.') << "a hidden part is left: " << file;
        // A narration track only feeds its mux; a speech clip stays in its cache only whole.
        if (path.extension() == ".wav") {
            EXPECT_EQ(path.parent_path().filename(), "tts-cache") << "a track is left: " << file;
            EXPECT_TRUE(wav_whole(keep / path)) << "a clip cut short is left: " << file;
        }
        if (path.extension() != ".mp4") continue;
        // A video left under its name is one a player opens.
        const int fd = ::open((keep / path).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file;
        EXPECT_EQ(talvio::record::video_not_whole(fd, file), std::nullopt) << file;
        ::close(fd);
    }
    // Nothing of the run stays in its temporary folder.
    std::vector<std::string> temp_left;
    for (const auto& entry : fs::directory_iterator(c.temp_on_disk ? keep / "tmp" : work / "tmp"))
        temp_left.push_back(entry.path().filename().string());
    EXPECT_TRUE(temp_left.empty()) << ::testing::PrintToString(temp_left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(
        FullDiskCase{"control_run", Kind::Control, "16k", "record stop", "no space left on device", "v.mp4"},
        FullDiskCase{"control_run_picture", Kind::ControlPicture, "16k", "screenshot x.png", "no space left on device",
                     "x.png", false, false},
        FullDiskCase{"script", Kind::Script, "16k", "record stop", "no space left on device", "v.mp4"},
        FullDiskCase{"narrated_script", Kind::NarratedScript, "16k",
                     "narrate GC content counts G and C in a sequence of letters.", "no space left on device", "", false,
                     false},
        FullDiskCase{"course", Kind::Course, "24k", "one", "no space left on device", "one/one.mp4"},
        // The clip and the silent video fit, the narrated one does not.
        FullDiskCase{"narrated_script_mux", Kind::NarratedScript, "400k", "record stop", "no space left on device",
                     "v.mp4"},
        FullDiskCase{"narrated_course_mux", Kind::NarratedCourse, "420k", "one", "no space left on device",
                     "one/one.mp4"},
        FullDiskCase{"control_run_temporary_folder", Kind::Control, "24k", "record stop", "no space left on device",
                     "v.mp4", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FullDataCase {
    const char* name;
    const char* crash_test;  // TALVIO_CRASH_TEST: a defect; nullptr: SIGSEGV sent once step 1 is answered
    int status;              // the exit status, as the shell gives it
    const char* message;     // on standard error, once
    const char* kind;        // the report's "kind:" line
    const char* said;        // the report's "message:" line
    const char* room = "";   // bytes left free on the full disk
};

class FullDataFolder : public ::testing::TestWithParam<FullDataCase> {
protected:
    fs::path work = test::make_temp_dir("full-data");
    void TearDown() override { fs::remove_all(work); }
};

// A crash while the data folder is full: the report that folder cannot take whole is written in
// the temporary folder's talvio/ instead, with its line in the log there, no empty or partial report
// stays behind, and the message is said once.
TEST_P(FullDataFolder, TheCrashReportGoesToTheTemporaryFolder) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    const FullDataCase& c = GetParam();
    if (!private_mounts_work(work)) GTEST_SKIP() << "needs root and unshare for a private tmpfs";
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    course_test::write_program(work / "small-disk", small_disk_wrapper);
    std::string input;
    for (int i = 0; i < 120; ++i) input += "wait 500\n";
    course_test::write_text(work / "in.txt", input);
    const fs::path data = work / "data", keep = work / "left";
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = data.string();
    fs::create_directories(work / "tmp");
    env["TMPDIR"] = (work / "tmp").string();
    if (c.crash_test) env["TALVIO_CRASH_TEST"] = c.crash_test;
    if (*c.room) env["ROOM"] = c.room;
    const test::Run r = test::run_command(
        {"unshare", "-m", (work / "small-disk").string(), "64k", data.string(), keep.string(), "fill",
         (work / "out.txt").string(), TALVIO_PROGRAM, "--headless", "--renderer", "glow", "--control", "--out",
         work.string()},
        env, work, work / "wrapper-out.txt", work / "err.txt", work / "in.txt");
    const std::string out = test::read_file(work / "out.txt");
    EXPECT_EQ(r.status, c.status) << out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.message), r.err.rfind(c.message)) << "said twice: " << r.err;

    for (const std::string& file : files_left(keep))
        EXPECT_FALSE(file.starts_with("talvio/crash-")) << "a report the full folder could not hold: " << file;
    // The full folder's log names no report: the one there is in the temporary folder's log.
    EXPECT_EQ(test::read_file(keep / "talvio" / "talvio.log").find("; report "), std::string::npos)
        << test::read_file(keep / "talvio" / "talvio.log");
    std::vector<fs::path> reports;
    std::error_code ec;
    for (auto it = fs::directory_iterator(work / "tmp" / "talvio", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().filename().string().starts_with("crash-")) reports.push_back(it->path());
    ASSERT_EQ(reports.size(), 1u) << r.err;
    const auto lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 10u) << test::read_file(reports[0]);
    // Under --headless the restart takes a signal: it reports before it knows the program's title.
    EXPECT_TRUE(lines[0].starts_with("TALVIO ") && lines[0].ends_with(" 1.5.0 (linux x86_64)")) << lines[0];
    EXPECT_EQ(lines[3], c.kind);
    EXPECT_EQ(lines[5], c.said);
    EXPECT_EQ(lines[8], "backtrace:");
    EXPECT_NE(test::read_file(work / "tmp" / "talvio" / "talvio.log").find("report " + reports[0].string()),
              std::string::npos);
}

// A fault while the data folder's disk is full and the temporary folder's has just filled: no
// empty or partial report is left anywhere, at most one whole one (in the temporary folder's
// talvio/, once the run's own files there are gone), no log names a report that is not there, and
// the message is said once.
TEST(FullDataAndTemporaryFolders, AFaultLeavesNoPartialReportAndNoLogLineNamingOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    const fs::path work = test::make_temp_dir("full-folders");
    if (!private_mounts_work(work)) GTEST_SKIP() << "needs root and unshare for a private tmpfs";
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    course_test::write_program(work / "small-disk", small_disk_wrapper);
    std::string input;
    for (int i = 0; i < 120; ++i) input += "wait 500\n";
    course_test::write_text(work / "in.txt", input);
    const fs::path disk = work / "disk", keep = work / "left";
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (disk / "data").string();
    env["TMPDIR"] = (disk / "tmp").string();
    const test::Run r = test::run_command({"unshare", "-m", (work / "small-disk").string(), "1m", disk.string(),
                                           keep.string(), "fill-later", (work / "out.txt").string(), TALVIO_PROGRAM,
                                           "--headless", "--renderer", "glow", "--control", "--out", work.string()},
                                          env, work, work / "wrapper-out.txt", work / "err.txt", work / "in.txt");
    const std::string out = test::read_file(work / "out.txt");
    const std::string message = "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_EQ(r.status, 128 + SIGSEGV) << out << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(message), r.err.rfind(message)) << "said twice: " << r.err;
    // A report kept is whole, and every log line names a report that is there.
    const std::vector<std::string> left = files_left(keep);
    int reports = 0;
    for (const std::string& file : left) {
        const std::string name = fs::path(file).filename().string();
        if (name.starts_with("crash-")) {
            ++reports;
            const std::string text = test::read_file(keep / file);
            EXPECT_NE(text.find("\nbacktrace:\n"), std::string::npos) << "a partial report: " << file << "\n" << text;
            EXPECT_TRUE(text.ends_with("\n")) << "a partial report: " << file << "\n" << text;
        }
        if (name != "talvio.log") continue;
        for (const std::string& line : test::lines_of(test::read_file(keep / file))) {
            const size_t at = line.find("; report ");
            if (at == std::string::npos) continue;
            const fs::path named = line.substr(at + 9);
            EXPECT_TRUE(fs::exists(keep / fs::relative(named, disk))) << "names a report that is not there: " << line;
        }
    }
    EXPECT_LE(reports, 1) << ::testing::PrintToString(left);
    for (const std::string& file : left)
        EXPECT_FALSE(file.starts_with("data/talvio/crash-")) << "a report the full folder could not hold: " << file;
    // Nothing of the run stays in its temporary folder but the folder kept for reports.
    for (const std::string& file : left) EXPECT_FALSE(file.starts_with("tmp/talvio-run")) << file;
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDataFolder,
    ::testing::Values(FullDataCase{"fault_signal", nullptr, 128 + SIGSEGV,
                                   "the run crashed: the program was ended by SIGSEGV\n", "kind: signal",
                                   "message: SIGSEGV"},
                      FullDataCase{"defect", "panic", 101, "crash test (TALVIO_CRASH_TEST=panic)\n", "kind: panic",
                                   "message: crash test (TALVIO_CRASH_TEST=panic)"},
                      // Room for the log's first lines and a report's first page, not for all of it.
                      FullDataCase{"fault_signal_report_cut_short", nullptr, 128 + SIGSEGV,
                                   "the run crashed: the program was ended by SIGSEGV\n", "kind: signal",
                                   "message: SIGSEGV", "8192"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
