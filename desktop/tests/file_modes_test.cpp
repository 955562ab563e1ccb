// Under the file mask 022 the files made for the user (pictures, state files, frames, subtitles,
// chapters, narration scripts and tracks, lesson pictures and metadata, the video) can be read by
// others like any file the user makes (0644), while the program's own log and crash reports stay
// this user's alone (0600).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "automation/pictures.hpp"
#include "base/log.hpp"
#include "base/safe_file.hpp"
#include "case_names.hpp"
#include "course/lesson_outputs.hpp"
#include "course/lesson_pictures.hpp"
#include "process_helpers.hpp"
#include "record/compose.hpp"
#include "record/narration_track.hpp"
#include "record/recording.hpp"
#include "record/side_files.hpp"
#include "record_fixture.hpp"

namespace {

// Each case pairs a maker function with the mode its files must have. The fixture sets the file
// mask to 022, the maker writes into a fresh folder through the program's own writers, and the one
// test then inspects every path the maker returned. The mask and an environment variable belong to
// the whole process, so the fixture saves both before a case and puts them back after it.
TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using namespace talvio::record;
using tal::json::Value;

// Makes its file (or files) in the folder; the names to look at, or none when it cannot run here.
using Maker = std::vector<fs::path> (*)(const fs::path& folder);

struct ModeCase {
    const char* name;
    Maker make;
    // Permission bits in octal, compared exactly. A file created with 0666 under mask 022 ends as
    // 0666 & ~022 = 0644, while 0600 has no bits the mask could clear.
    unsigned mode;
};

std::vector<fs::path> screenshot(const fs::path& folder) {
    EXPECT_TRUE(talvio::save_picture(test::solid_picture(4, 3, 1, 2, 3), folder / "shot.png"));
    return {folder / "shot.png"};
}

std::vector<fs::path> state_file(const fs::path& folder) {
    EXPECT_TRUE(talvio::write_json_file(Value::object(), folder / "state.json"));
    return {folder / "state.json"};
}

// A recording nowhere with two narrated texts and two chapters, as its side files need.
Recording narrated() {
    auto rec = start_recording(test::solid_picture(8, 6, 0, 0, 0), "", false, 10, false, false);
    EXPECT_TRUE(rec);
    rec->frames = 40;
    rec->narration_cues = {TimedText{0, 10, "First."}, TimedText{20, 30, "Second."}};
    rec->chapters = {Chapter{0, "Start"}, Chapter{20, "End"}};
    // 2205 samples at 22050 per second make a clip of 0.1 seconds.
    rec->narration_clips = {NarrationClip{0, std::vector<int16_t>(2205, 100), 22050}};
    return std::move(*rec);
}

std::vector<fs::path> side_files(const fs::path& folder) {
    Value summary = Value::object();
    const std::string video = (folder / "tour.mp4").string();
    EXPECT_TRUE(write_side_files(narrated(), video, summary));
    // Each writer gets a recording built afresh, so nothing the first call does to its own can
    // reach the second.
    EXPECT_TRUE(write_narration_track(narrated(), video));
    std::vector<fs::path> files;
    // The names replace the video's extension, so tour.mp4 gives tour.srt and tour.chapters.txt.
    // The video path itself is not among the files checked.
    for (const char* ext : {"srt", "vtt", "chapters.txt", "narration.txt", "narration.wav"})
        files.push_back(folder / (std::string("tour.") + ext));
    return files;
}

std::vector<fs::path> frame_list(const fs::path& folder) {
    auto rec = start_recording(test::solid_picture(8, 6, 9, 9, 9), (folder / "tour.mp4").string(), false, 10, false,
                               true);
    EXPECT_TRUE(rec) << rec.error().message;
    if (!rec) return {};
    EXPECT_TRUE(hold_frames(*rec, 0.2f));
    // Finishing takes the recording over, so rec must not be used afterwards; the paths are built
    // from the folder instead.
    EXPECT_TRUE(finish_recording(std::move(*rec)));
    return {folder / "tour_frames" / "f000001.png", folder / "tour_frames" / "frames.txt"};
}

std::vector<fs::path> video(const fs::path& folder) {
    // Both a program that cannot be started and one that exits with an error give an empty list,
    // which the test turns into a skip.
    auto probe = tal::run_process({"ffmpeg", "-version"});
    if (!probe || !probe->status.success()) return {};
    auto rec = start_recording(test::solid_picture(8, 6, 9, 9, 9), (folder / "tour.mp4").string(), false, 10, false,
                               false);
    EXPECT_TRUE(rec) << rec.error().message;
    if (!rec) return {};
    EXPECT_TRUE(hold_frames(*rec, 0.2f));
    EXPECT_TRUE(finish_recording(std::move(*rec)));
    return {folder / "tour.mp4"};
}

std::vector<fs::path> lesson_files(const fs::path& folder) {
    EXPECT_TRUE(talvio::write_json_file(Value::object(), folder / "a.metadata.json"));
    EXPECT_TRUE(talvio::write_json_file(Value::object(), folder / "course.json"));
    EXPECT_TRUE(
        talvio::course::write_picture(test::solid_picture(4, 3, 1, 2, 3), (folder / "a.thumbnail.png").string()));
    return {folder / "a.metadata.json", folder / "course.json", folder / "a.thumbnail.png"};
}

std::vector<fs::path> log_file(const fs::path& folder) {
    // The folder is new, so this append also has to create the log, and the mode seen is the one
    // given at creation.
    talvio::append_log_line(folder / "talvio.log", "line");
    return {folder / "talvio.log"};
}

std::vector<fs::path> crash_report(const fs::path& folder) {
    auto written = talvio::create_new_file(folder / "crash-1.log", "report");
    EXPECT_TRUE(written);
    return {folder / "crash-1.log"};
}

class FileModes : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        // The value is copied into a string before the variable is removed, because the pointer
        // from getenv may not outlive that change.
        saved_ffmpeg = std::getenv("TALVIO_FFMPEG") ? std::optional<std::string>(std::getenv("TALVIO_FFMPEG"))
                                                    : std::nullopt;
        ::unsetenv("TALVIO_FFMPEG");
        // umask returns the mask it replaces, which TearDown needs.
        saved_mask = ::umask(022);
    }
    void TearDown() override {
        ::umask(saved_mask);
        // With no saved value the variable stays unset, as it was before the case.
        if (saved_ffmpeg) ::setenv("TALVIO_FFMPEG", saved_ffmpeg->c_str(), 1);
        fs::remove_all(dir);
    }
    // Made when the fixture is constructed, before SetUp changes the mask.
    fs::path dir = test::make_temp_dir("modes");
    mode_t saved_mask = 0;
    std::optional<std::string> saved_ffmpeg;
};

TEST_P(FileModes, FollowTheMaskForTheUserAndStayPrivateForTheProgram) {
    const std::vector<fs::path> files = GetParam().make(dir);
    // A maker that failed an expectation before returning nothing still counts as failed, since
    // googletest reports a skip only when no failure was recorded.
    if (files.empty()) GTEST_SKIP() << "needs ffmpeg";
    for (const fs::path& file : files) {
        struct stat st {};
        // lstat does not follow symbolic links, so a link in place of the file fails the
        // regular-file check below.
        ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
        // The mask 07777 drops the file type but keeps the set-user, set-group and sticky bits, so
        // a stray one of those fails too.
        EXPECT_EQ(st.st_mode & 07777, GetParam().mode) << file << std::oct << " is " << (st.st_mode & 07777);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileModes,
    ::testing::Values(ModeCase{"screenshot", screenshot, 0644}, ModeCase{"state_file", state_file, 0644},
                      ModeCase{"side_files", side_files, 0644}, ModeCase{"frame_list", frame_list, 0644},
                      ModeCase{"video", video, 0644}, ModeCase{"lesson_files", lesson_files, 0644},
                      ModeCase{"log", log_file, 0600}, ModeCase{"crash_report", crash_report, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
