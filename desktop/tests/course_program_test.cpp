// A whole course recorded by the program itself on a virtual display: four lessons (narrated with
// chapters, one without an id, one whose script does not load, one short and silent), their lines,
// course.json, the exit status, and the files of the narrated lesson with its metadata. The voice is
// a stand-in for piper around espeak-ng that also notes what it was given to say. Nothing of the run
// stays in its temporary folder: not the speech program's sound-server folder, not xvfb-run's.
#include <gtest/gtest.h>

#include "course_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using course_test::parse;
using course_test::write_text;
using tal::json::Value;

// The text is read whole first because it is used twice: noted in spoken.txt beside the script,
// then spoken. Options other than --output_file are skipped, the voice included. The exec makes
// espeak-ng's exit status the script's own.
const char* piper_stand_in = R"(#!/bin/sh
# piper's command line: --model VOICE --output_file WAV --quiet ...; the text comes on standard input.
while [ $# -gt 0 ]; do
  if [ "$1" = "--output_file" ]; then out="$2"; shift; fi
  shift
done
text=$(cat)
printf '%s\n' "$text" >> "$(dirname "$0")/spoken.txt"
printf '%s' "$text" | exec espeak-ng --stdin -w "$out"
)";

class CourseProgram : public ::testing::Test {
protected:
    // Has to stay above course, which is built from it: members are initialised in the order they
    // are declared.
    fs::path work = test::make_temp_dir("course-program");
    fs::path course = work / "course";
    void TearDown() override { fs::remove_all(work); }
};

// Two of the four lessons are meant to fail, to show that a failure neither stops the lessons
// after it nor spoils the files of those that finish.
TEST_F(CourseProgram, RecordsAWholeCourse) {
    if (!test::program_on_path("xvfb-run") || !test::program_on_path("espeak-ng") || !test::program_on_path("ffprobe"))
        GTEST_SKIP() << "needs xvfb-run, espeak-ng and ffprobe";
    // It sits in the course folder, where the relative "piper" in course.json must be looked up;
    // the check on spoken.txt below depends on that.
    course_test::write_program(course / "piper", piper_stand_in);
    write_text(course / "voice.onnx", "");
    write_text(course / "pronunciations.json", R"({"GC": "gee see"})");
    // An unknown action makes the lesson's own run end with status 2, which the error line must
    // quote.
    write_text(course / "broken.json", R"({"steps": ["no such action at all"]})");
    // YouTube accepts chapters when there are at least three, the first at 0:00 and each 10
    // seconds or longer. The three chapters with their 10-second waits meet that, which
    // chapters_youtube_ok checks below. The small size and 2 frames per second keep the recording
    // cheap.
    write_text(course / "course.json", R"({
  "course": "DNA basics", "description": "A first look", "footer": "Made with care",
  "defaults": {"size": "640x480", "theme": "light", "renderer": "glow", "record": {"fps": 2, "hold": 0.5},
               "narration": {"piper": "piper", "voice": "voice.onnx", "pronunciations": "pronunciations.json"}},
  "lessons": [
    {"id": "Basics", "title": "Basics", "description": "Learn GC.", "tags": ["dna"], "steps": [
      {"action": "chapter", "title": "Start"},
      {"action": "narrate", "text": "GC content counts G and C."},
      {"action": "wait", "hold": 10},
      {"action": "chapter", "title": "Count"},
      {"action": "wait", "hold": 10},
      {"action": "chapter", "title": "End"},
      {"action": "wait", "hold": 10}]},
    {"title": "No id", "steps": []},
    {"id": "Broken lesson", "script": "broken.json"},
    {"id": "Second part", "steps": [{"action": "wait"}]}
  ]})");
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    // A temporary folder of the test's own, made before the run because TMPDIR must name an
    // existing folder. Whatever is found in it afterwards was left by the run.
    fs::create_directories(work / "tmp");
    env["TMPDIR"] = (work / "tmp").string();
    test::Run r = test::run_in(course, {"--course", "course.json", "--out", "../o", "--headless"}, env, work);
    // The output is given relative to the course folder, so "../o" is work/o. The resolved form is
    // needed because the program's messages and scripts are compared with full paths; it can be
    // taken only after the run has made the folder.
    const fs::path o = fs::canonical(work / "o");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work / "tmp")) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);

    // Status 1 means the course ran but a lesson failed; a course that cannot run at all gives 2,
    // as the next test shows.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    auto lines = test::lines_of(r.out);
    // One line per lesson in the order of the course, then the closing line. A lesson without an
    // id is reported under the name "lesson", and "Broken lesson" becomes "broken-lesson".
    ASSERT_EQ(lines.size(), 5u) << r.out << r.err;
    Value basics_line = parse(lines[0]);
    ASSERT_TRUE(basics_line.find("ok") && course_test::get(basics_line, "ok").as_bool()) << lines[0] << r.err;
    EXPECT_EQ(lines[1],
              course_test::compact(R"({"lesson": "lesson", "ok": false, "error": "a lesson has no \"id\""})"));
    EXPECT_EQ(
        lines[2],
        course_test::compact(
            R"({"lesson": "broken-lesson", "ok": false, "error": "lesson broken-lesson: the script did not finish (exit status: 2); the log is )" +
            (o / "broken-lesson" / "broken-lesson.log.jsonl").string() + R"("})"));
    Value second_line = parse(lines[3]);
    ASSERT_TRUE(second_line.find("ok") && course_test::get(second_line, "ok").as_bool()) << lines[3];
    const double total = course_test::get(course_test::get(basics_line, "result"), "seconds").as_double() +
                         course_test::get(course_test::get(second_line, "result"), "seconds").as_double();
    Value done = parse(lines[4]);
    // Counts the lessons that finished, not the four that were listed.
    EXPECT_EQ(tal::json::write(*done.find("lessons")), "2");
    // The total covers the two finished lessons and may differ from their sum by half a
    // millisecond, which allows for rounding.
    EXPECT_NEAR(course_test::get(done, "total_seconds").as_double(), total, 0.0005);
    EXPECT_FALSE(course_test::get(done, "ok").as_bool());

    Value summary = parse(test::read_file(o / "course.json"));
    EXPECT_EQ(course_test::get(summary, "course").text(), "DNA basics");
    EXPECT_EQ(course_test::get(summary, "description").text(), "A first look");
    EXPECT_EQ(course_test::get(summary, "lessons").items().size(), 2u);
    EXPECT_FALSE(course_test::get(summary, "ok").as_bool());

    const fs::path b = o / "basics";
    Value script = parse(test::read_file(b / "basics.script.json"));
    std::vector<std::string> keys;
    for (auto& [k, v] : script.members()) keys.push_back(k);
    // The order of the keys is compared as well. Course matters such as id, title and tags must
    // not reach the lesson's script.
    EXPECT_EQ(keys, (std::vector<std::string>{"size", "theme", "renderer", "record", "narration", "steps"}));
    EXPECT_EQ(course_test::get(course_test::get(script, "record"), "file").text(), "basics.mp4");
    // The script is written into o/basics, from where the relative name in course.json would lead
    // nowhere, so it must have become a full path. The speech cache lies one level up, outside the
    // lesson's folder.
    EXPECT_EQ(course_test::get(course_test::get(script, "narration"), "pronunciations").text(),
              (fs::canonical(course) / "pronunciations.json").string());
    EXPECT_EQ(course_test::get(course_test::get(script, "narration"), "cache").text(), (o / "tts-cache").string());
    auto log = test::lines_of(test::read_file(b / "basics.log.jsonl"));
    // Must stop the test here, as log.size() - 2 below would wrap round on a shorter log.
    ASSERT_GE(log.size(), 2u);
    // The child's lines end with its final line, after the record stop that carries the summary.
    EXPECT_NE(log.back().find("\"done\""), std::string::npos) << log.back();
    EXPECT_NE(log[log.size() - 2].find("\"recording\""), std::string::npos) << log[log.size() - 2];
    for (const char* file : {"basics.mp4", "basics.srt", "basics.vtt", "basics.chapters.txt", "basics.narration.txt",
                             "basics.thumbnail.png", "basics.contact.png", "basics.metadata.json"})
        EXPECT_TRUE(fs::exists(b / file)) << file;
    // "GC" was replaced before the text reached the voice.
    EXPECT_NE(test::read_file(course / "spoken.txt").find("gee see content"), std::string::npos);

    auto probe = tal::run_process({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                   (b / "basics.mp4").string()});
    ASSERT_TRUE(probe && probe->status.success());
    // ffprobe prints one codec name per stream, so this also fixes the number and order: one
    // picture stream, then one sound stream.
    EXPECT_EQ(probe->out, "h264\naac\n");

    Value m = parse(test::read_file(b / "basics.metadata.json"));
    EXPECT_EQ(course_test::integer(course_test::get(m, "lesson")), 1);
    // The count includes the lessons that failed.
    EXPECT_EQ(course_test::integer(course_test::get(m, "of")), 4);
    EXPECT_EQ(course_test::get(m, "summary").text(), "Learn GC.");
    EXPECT_EQ(tal::json::write(*m.find("tags")), course_test::compact(R"(["dna"])"));
    EXPECT_TRUE(course_test::get(m, "chapters_youtube_ok").as_bool());
    EXPECT_EQ(course_test::integer(course_test::get(m, "thumbnail_bytes")),
              int64_t(fs::file_size(b / "basics.thumbnail.png")));
    EXPECT_EQ(course_test::get(m, "made_with").text(), "TALVIO Computational Biology 1.5.0");
    std::string chapters = test::read_file(b / "basics.chapters.txt");
    // The chapters file may end in a newline that the description does not repeat; without this
    // the two blank-line joins would not match.
    if (!chapters.empty() && chapters.back() == '\n') chapters.pop_back();
    EXPECT_EQ(course_test::get(m, "description").text(), "Learn GC.\n\nChapters\n" + chapters + "\n\nMade with care");
    // The narrated lesson has every listed file, so each entry is a name. The silent one below
    // keeps the same keys with null for what was not made.
    for (auto& [key, value] : course_test::get(m, "files").members()) EXPECT_TRUE(value.is_string()) << key;

    Value second = parse(test::read_file(o / "second-part" / "second-part.metadata.json"));
    for (const char* key : {"subtitles_srt", "subtitles_vtt", "chapters", "narration_script"})
        EXPECT_TRUE(course_test::get(course_test::get(second, "files"), key).is_null()) << key;
    EXPECT_TRUE(course_test::get(second, "narration").is_null());
    EXPECT_TRUE(course_test::get(second, "audio").is_null());
    // Missing tags become an empty list, not null, unlike narration and audio.
    EXPECT_EQ(tal::json::write(*second.find("tags")), "[]");
    EXPECT_TRUE(fs::exists(o / "second-part" / "second-part.contact.png"));
}

// Standard error is compared whole, so these errors must be the only thing printed there.
TEST_F(CourseProgram, CoursesThatCannotRunEndWithStatusTwo) {
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    // The first run starts in this folder before any file has been written to it, so it must be
    // made by hand.
    fs::create_directories(course);
    test::Run missing = test::run_in(course, {"--course", "missing.json"}, env, work);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "could not read the course missing.json: No such file or directory\n");
    write_text(course / "nolessons.json", "{}");
    test::Run none = test::run_in(course, {"--course", "nolessons.json", "--out", "o"}, env, work);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "nolessons.json: the course has no \"lessons\" list\n");
    write_text(course / "empty.json", R"({"lessons": [{"id": "a", "steps": []}]})");
    // Choosing no lesson is not an error: the run ends with status 0 and "ok" true, and still
    // writes a course.json.
    test::Run only = test::run_in(course, {"--course", "empty.json", "--only", "nothing"}, env, work);
    EXPECT_EQ(only.status, 0);
    EXPECT_EQ(only.out,
              course_test::compact(R"({"done": true, "lessons": 0, "total_seconds": 0.0, "ok": true})") + "\n");
    EXPECT_TRUE(fs::exists(course / "course" / "course.json"));  // the default output folder
}

}  // namespace
