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
// run is sent SIGSEGV once its first step is answered (unless it has ended before).
const char* small_disk_wrapper = R"(#!/bin/sh
size=$1; disk=$2; keep=$3; mode=$4; shift 4
mkdir -p "$disk" "$keep" || exit 97
mount -t tmpfs -o size="$size",mode=0755 tmpfs "$disk" || exit 98
if [ "$mode" = fill ]; then
  mkdir -m 0700 "$disk/talvio"
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
  out=$1; shift
  # A program started in the background reads /dev/null unless given another descriptor.
  exec 3<&0
  "$@" <&3 > "$out" &
  program=$!
  tries=0
  until grep -q '"step":1,' "$out" 2>/dev/null || ! kill -0 $program 2>/dev/null || [ $tries -ge 1200 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  kill -SEGV $program 2>/dev/null
  wait $program
  status=$?
else
  "$@"
  status=$?
fi
rm -f "$disk/filler"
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

enum class Kind { Control, ControlPicture, Script, NarratedScript, Course };

struct FullDiskCase {
    const char* name;
    Kind kind;
    const char* size;     // of the tmpfs that holds the output folder
    const char* action;   // the report line that fails: its "action", or a course's "lesson"
    const char* words;    // in its error, compared in lower case
    const char* absent;   // a finished name nothing may hold afterwards; "" for none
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
    course_test::write_text(work / "in.txt", "record start v.mp4\nwait 3000\ntheme dark\nwait 3000\nrecord stop\n");
    // A picture the disk cannot take fails its line; the lines after it are still answered.
    course_test::write_text(work / "pictures.txt", "screenshot x.png\ntheme light\n");

    const fs::path disk = work / "o", keep = work / "left";
    std::vector<std::string> argv{(work / "small-disk").string(), c.size, disk.string(), keep.string(), "run",
                                  TALVIO_PROGRAM, "--headless", "--out", disk.string()};
    switch (c.kind) {
    case Kind::Control:
    case Kind::ControlPicture: argv.insert(argv.end(), {"--renderer", "glow", "--control"}); break;
    case Kind::Script: argv.insert(argv.end(), {"--script", "s.json"}); break;
    case Kind::NarratedScript: argv.insert(argv.end(), {"--script", "n.json"}); break;
    case Kind::Course: argv.insert(argv.end(), {"--course", "c.json"}); break;
    }
    argv.insert(argv.begin(), {"unshare", "-m"});
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    fs::create_directories(work / "tmp");
    env["TMPDIR"] = (work / "tmp").string();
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
        EXPECT_NE(path.extension(), ".wav") << "a clip or track is left: " << file;
        if (path.extension() != ".mp4") continue;
        // A video left under its name is one a player opens.
        const int fd = ::open((keep / path).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file;
        EXPECT_EQ(talvio::record::video_not_whole(fd, file), std::nullopt) << file;
        ::close(fd);
    }
    // Nothing of the run stays in its temporary folder.
    std::vector<std::string> temp_left;
    for (const auto& entry : fs::directory_iterator(work / "tmp")) temp_left.push_back(entry.path().filename().string());
    EXPECT_TRUE(temp_left.empty()) << ::testing::PrintToString(temp_left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(
        FullDiskCase{"control_run", Kind::Control, "16k", "record stop", "no space left on device", "v.mp4"},
        FullDiskCase{"control_run_picture", Kind::ControlPicture, "16k", "screenshot x.png", "no space left on device",
                     "x.png"},
        FullDiskCase{"script", Kind::Script, "16k", "record stop", "no space left on device", "v.mp4"},
        FullDiskCase{"narrated_script", Kind::NarratedScript, "16k",
                     "narrate GC content counts G and C in a sequence of letters.", "no space left on device", ""},
        FullDiskCase{"course", Kind::Course, "24k", "one", "no space left on device", "one/one.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FullDataCase {
    const char* name;
    const char* crash_test;  // TALVIO_CRASH_TEST: a defect; nullptr: SIGSEGV sent once step 1 is answered
    int status;              // the exit status, as the shell gives it
    const char* message;     // on standard error, once
    const char* kind;        // the report's "kind:" line
    const char* said;        // the report's "message:" line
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

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDataFolder,
    ::testing::Values(FullDataCase{"fault_signal", nullptr, 128 + SIGSEGV,
                                   "the run crashed: the program was ended by SIGSEGV\n", "kind: signal",
                                   "message: SIGSEGV"},
                      FullDataCase{"defect", "panic", 101, "crash test (TALVIO_CRASH_TEST=panic)\n", "kind: panic",
                                   "message: crash test (TALVIO_CRASH_TEST=panic)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
