// Lesson runs and the course runner: slugs, script composition and path resolution as tables, then
// whole runs with a stand-in child that plays its script's steps literally, and videos made by ffmpeg.
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "course/course.hpp"
#include "course/lesson_run.hpp"
#include "course_fixture.hpp"

namespace {

using namespace talvio::course;
using tal::json::Value;
namespace fs = std::filesystem;
using course_test::parse;
TALVIO_PRINT_CASES_BY_NAME

struct SlugCase {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores, so it is kept apart from the id under test.
    const char* name;
    const char* id;
    const char* slug;
};
// The table pins the rule by its results: letters are lowered, each run of other characters
// becomes one hyphen, and hyphens at either end go. "  Intro: GC content! " gives
// "intro-gc-content". Underscores and digits stay, an accented letter counts as a separator
// ("Café" ends as "caf"), and an id with nothing left falls back to "lesson", so a folder name is
// never empty.
class CourseSlug : public ::testing::TestWithParam<SlugCase> {};
TEST_P(CourseSlug, NamesTheLesson) { EXPECT_EQ(lesson_slug(GetParam().id), GetParam().slug); }
INSTANTIATE_TEST_SUITE_P(Slugs, CourseSlug,
                         ::testing::Values(SlugCase{"title", "  Intro: GC content! ", "intro-gc-content"},
                                           SlugCase{"underscores", "__Part_2__", "__part_2__"},
                                           SlugCase{"accent", "Café", "caf"}, SlugCase{"nothing_left", "???", "lesson"},
                                           SlugCase{"empty", "", "lesson"},
                                           SlugCase{"numbered", "Lesson 1: Basics", "lesson-1-basics"},
                                           SlugCase{"shouting", "BASICS!", "basics"},
                                           SlugCase{"unicode_space", "\u3000Basics\u00a0", "basics"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An absolute name stands as it is, and an empty folder adds no leading slash: "v.onnx" must not
// turn into "/v.onnx".
TEST(CoursePaths, RelativeNamesJoinTheFolder) {
    EXPECT_EQ(resolve_course_path("/data/course", "voices/en.onnx"), "/data/course/voices/en.onnx");
    EXPECT_EQ(resolve_course_path("/data/course", "/opt/v.onnx"), "/opt/v.onnx");
    EXPECT_EQ(resolve_course_path("", "v.onnx"), "v.onnx");
    // Path keys are rewritten in place and the rest is copied through: "command" is left as "x"
    // although it could be read as a relative name, and "pad" stays a number. The comparison is on
    // written JSON, so the order of the keys is checked too.
    EXPECT_EQ(
        tal::json::write(resolve_narration_paths(
            parse(R"({"voice": "voices/en.onnx", "piper": "/opt/piper", "pronunciations": "p.json", "cache": "c",
                            "command": "x", "pad": 1})"),
            "/data/course")),
        course_test::compact(
            R"({"voice": "/data/course/voices/en.onnx", "piper": "/opt/piper", "pronunciations": "/data/course/p.json", )"
            R"("cache": "/data/course/c", "command": "x", "pad": 1})"));
    // Values of the wrong type pass through unchanged instead of failing here: first a narration
    // that is no object, then a voice that is no text.
    EXPECT_EQ(resolve_narration_paths(Value::string("v"), "/d"), Value::string("v"));
    EXPECT_EQ(tal::json::write(resolve_narration_paths(parse(R"({"voice": 3})"), "/d")),
              course_test::compact(R"({"voice": 3})"));
}

// Shallow means that a nested object is replaced whole: {"x": 1, "y": 2} overridden by {"x": 3}
// loses "y". A replaced key keeps its position and a new one goes to the end. When one side is no
// object the other side is the result, which lets a plain "file.mp4" stand beside an object of
// settings.
TEST(CourseMerge, OverridesReplaceInPlaceShallowly) {
    struct Case {
        const char* base;
        const char* overrides;
        const char* merged;
    };
    for (const Case& c :
         {Case{R"({"fps": 30, "hold": 2})", R"({"fps": 24})", R"({"fps": 24, "hold": 2})"},
          Case{R"({"a": {"x": 1, "y": 2}})", R"({"a": {"x": 3}, "b": 1})", R"({"a": {"x": 3}, "b": 1})"},
          Case{R"("file.mp4")", R"({"fps": 24})", R"({"fps": 24})"},
          Case{R"({"fps": 30})", R"("file.mp4")", R"({"fps": 30})"}})
        EXPECT_EQ(tal::json::write(merge_objects(parse(c.base), parse(c.overrides))), course_test::compact(c.merged))
            << c.base << c.overrides;
}

class CourseCompose : public ::testing::Test {
protected:
    // Made anew for each test, since googletest builds a fresh fixture object every time; scripts
    // written by one test cannot be found by another.
    fs::path dir = test::make_temp_dir("course-compose");
    void TearDown() override { fs::remove_all(dir); }
    // The course folder is the temporary one, while "/out" is just text that shows up again in the
    // composed cache path.
    tal::Result<ComposedScript> compose(const std::string& course, const std::string& lesson) {
        return compose_lesson_script(parse(course), parse(lesson), dir.string(), "/out");
    }
};

// With inline steps the lesson's own "size", "narration" and "record" have no effect: size stays
// 640 by 480 and fps stays 30. A default the script format does not take ("other") is dropped, the
// recording is named after the slug whatever "file" said, and a narration without a cache gets the
// shared one under the output folder.
TEST_F(CourseCompose, InlineStepsTakeOnlyTheDefaults) {
    auto composed = compose(
        R"({"defaults": {"size": [640, 480], "theme": "light", "scale": 1, "record": {"fps": 30, "hold": 2, "file": "x.mp4"},
            "narration": {"voice": "voices/en.onnx"}, "other": 1}})",
        R"({"id": "Lesson 1: Basics", "steps": [{"a": 1}], "size": [1, 1], "narration": {"voice": "mine"},
            "record": {"fps": 5}})");
    ASSERT_TRUE(composed.has_value()) << composed.error().message;
    EXPECT_EQ(composed->slug, "lesson-1-basics");
    EXPECT_EQ(tal::json::write(composed->script),
              course_test::compact(R"({"size": [640, 480], "theme": "light", "scale": 1, )"
                                   R"("record": {"fps": 30, "hold": 2, "file": "lesson-1-basics.mp4"}, )"
                                   R"("narration": {"voice": ")" +
                                   dir.string() +
                                   R"(/voices/en.onnx", "cache": "/out/tts-cache"}, )"
                                   R"("steps": [{"a": 1}]})"));
}

// Each side's paths must be resolved before the two are merged, because they start from different
// folders: the defaults from the course's, the script's from its own. Here the script's "c"
// becomes scripts/c and takes the place of the course's "shared". Record settings merge key by
// key, so fps is 24 from the script and hold is 2 from the defaults; "extra" is dropped.
TEST_F(CourseCompose, ScriptFileOverridesTheDefaultsAndResolvesAgainstItsFolder) {
    course_test::write_text(dir / "scripts" / "b.json",
                            R"({"theme": "dark", "renderer": "glow", "record": {"fps": 24},
                                "narration": {"pronunciations": "p.json", "cache": "c"}, "steps": [1], "extra": 1})");
    auto composed = compose(R"({"defaults": {"theme": "light", "record": {"fps": 30, "hold": 2},
                                 "narration": {"voice": "/opt/v.onnx", "cache": "shared"}}})",
                            R"({"id": "b", "script": "scripts/b.json"})");
    ASSERT_TRUE(composed.has_value()) << composed.error().message;
    const std::string scripts = (dir / "scripts").string();
    EXPECT_EQ(tal::json::write(composed->script),
              course_test::compact(
                  R"({"theme": "dark", "renderer": "glow", "record": {"fps": 24, "hold": 2, "file": "b.mp4"}, )"
                  R"("narration": {"voice": "/opt/v.onnx", "cache": ")" +
                  scripts + R"(/c", "pronunciations": ")" + scripts + R"(/p.json"}, "steps": [1]})"));
}

// Two short forms are accepted: a script file that is a bare list is taken as its steps, and a
// "record" given as text counts as no settings at all.
TEST_F(CourseCompose, BareListScriptAndFileNameRecord) {
    course_test::write_text(dir / "list.json", R"([{"x": 1}])");
    course_test::write_text(dir / "named.json", R"({"record": "mine.mp4", "steps": []})");
    auto list = compose("{}", R"({"id": "l", "script": "list.json"})");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(tal::json::write(list->script),
              course_test::compact(
                  R"({"record": {"file": "l.mp4"}, "narration": {"cache": "/out/tts-cache"}, "steps": [{"x": 1}]})"));
    // Defaults that are no object (5) are treated as absent, and an absolute script path is used
    // without joining the course's folder. The name "mine.mp4" gives way to the slug's.
    auto named = compose(R"({"defaults": 5})", R"({"id": "n", "script": ")" + (dir / "named.json").string() + R"("})");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(tal::json::write(*named->script.find("record")), course_test::compact(R"({"file": "n.mp4"})"));
}

// Once an id is known, each message starts with the lesson's slug ("X y" is reported as x-y);
// without a usable id there is nothing to name. File errors add the full path after it.
TEST_F(CourseCompose, ErrorsNameTheLesson) {
    course_test::write_text(dir / "bad.json", "{\"steps\": [}");
    course_test::write_text(dir / "nosteps.json", R"({"theme": "dark"})");
    course_test::write_text(dir / "twice.json", R"({"steps": ["home"], "steps": ["wait 1"]})");
    // The expected messages quote full paths, which differ from run to run with the temporary
    // folder, so they are built here instead of being written into the table.
    const std::string bad = (dir / "bad.json").string(), missing = (dir / "missing.json").string(),
                      twice = (dir / "twice.json").string();
    struct Case {
        const char* name;
        std::string lesson;
        std::string error;
    };
    // The not_json case takes its wording from the parser itself, so a reworded parse error does
    // not break this test. A key given twice is refused, since picking either list of steps would
    // silently lose the other.
    for (const Case& c :
         {Case{"no_id", R"({"steps": []})", "a lesson has no \"id\""},
          Case{"id_not_text", R"({"id": 3, "steps": []})", "a lesson has no \"id\""},
          Case{"not_an_object", R"("basics")", "a lesson has no \"id\""},
          Case{"neither", R"({"id": "X y", "steps": {}})",
               "lesson x-y: give \"script\" (a file) or \"steps\" (a list)"},
          Case{"unreadable", R"({"id": "m", "script": "missing.json"})",
               "lesson m: could not read " + missing + ": No such file or directory"},
          Case{"not_json", R"({"id": "b", "script": "bad.json"})",
               "lesson b: " + bad + ": " + tal::json::parse("{\"steps\": [}").error.message},
          Case{"no_steps", R"({"id": "n", "script": "nosteps.json"})", "lesson n: the script has no \"steps\""},
          Case{"steps_twice", R"({"id": "t", "script": "twice.json"})",
               "lesson t: " + twice + ": the key \"steps\" is given twice in one object; give each key once"}}) {
        // Scripts in the table are relative names, so they are found through the fixture's folder,
        // where the three files above were written.
        auto composed = compose("{}", c.lesson);
        ASSERT_FALSE(composed.has_value()) << c.name;
        EXPECT_EQ(composed.error().message, c.error) << c.name;
    }
}

// Whole runs with the stand-in child.
class CourseRunning : public ::testing::Test {
protected:
    // Shared by the whole suite, so the video is encoded once and not for every test. Tests read
    // from this folder and write to their own.
    static inline fs::path shared;
    static void SetUpTestSuite() {
        shared = test::make_temp_dir("course-videos");
        ASSERT_TRUE(course_test::make_video(shared / "half.mp4", 0.5, 10));
        course_test::write_program(shared / "child", course_test::child_stand_in);
        // Grabs copy one prepared frame: the runner is tested here, not ffmpeg.
        ASSERT_TRUE(course_test::write_copying_ffmpeg(shared, shared / "half.mp4"));
    }
    static void TearDownTestSuite() { fs::remove_all(shared); }

    fs::path dir = test::make_temp_dir("course-run");
    // Both grow over every run in a test; a test that runs more than one course clears them in
    // between, or it would compare the earlier run's text as well.
    std::string out_text, err_text;
    void TearDown() override { fs::remove_all(dir); }

    CourseRun run() {
        CourseRun r{[this](std::string_view t) { out_text += t; }, [this](std::string_view t) { err_text += t; }, {}};
        r.programs.child = (shared / "child").string();
        r.programs.ffmpeg = std::optional<std::string>((shared / "ffmpeg").string());
        return r;
    }
    // Returns the course's exit status, which the tests below pin: 0 when everything asked for
    // succeeded, 1 when a lesson or the course file failed, 2 when the course was refused before
    // any lesson ran.
    int run_course(const std::string& course_text, std::vector<std::string> only = {}, bool headless = false,
                   const std::string& name = "course.json") {
        course_test::write_text(dir / name, course_text);
        return run_course_with(run(), (dir / name).string(), (dir / "o").string(), headless, only);
    }
    std::string video() const { return (shared / "half.mp4").string(); }
    // Steps of a lesson that records the short video and reports its summary.
    std::string recorded(double seconds, const std::string& before = "") const {
        // The summary is JSON inside a JSON string, so it is written through Value::string to have
        // its quotes escaped. `before` is spliced in as it is and has to end with a comma.
        // `seconds` is what the child claims, not what the video lasts: the runner takes the
        // length from this line, which lets a test report 12.3456 seconds for a half-second file.
        return R"([)" + before + R"({"copy": ")" + video() + R"("}, {"print": )" +
               tal::json::write(Value::string(course_test::stop_line(2, seconds, 5, 10))) + "}]";
    }
    std::vector<std::string> lines() const { return test::lines_of(out_text); }
};

// No lessons is a success, not an error. The course file is still written, with null for a name
// and description that were not given, and the total is written as 0.0 so that it stays a decimal
// number.
TEST_F(CourseRunning, EmptyCourseWritesAnEmptySummary) {
    EXPECT_EQ(run_course(R"({"lessons": []})"), 0);
    EXPECT_EQ(out_text,
              course_test::compact(R"({"done": true, "lessons": 0, "total_seconds": 0.0, "ok": true})") + "\n");
    EXPECT_EQ(
        test::read_file(dir / "o" / "course.json"),
        "{\n  \"course\": null,\n  \"description\": null,\n  \"lessons\": [],\n  \"total_seconds\": 0.0,\n  \"ok\": true\n}\n");
    EXPECT_EQ(err_text, "");
}

// Everything here ends with status 2, one line on the error stream, nothing on the output stream
// and no output folder.
TEST_F(CourseRunning, CourseThatCannotRunSaysWhy) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Known before the file exists: run_course writes each case's text to this same path.
    const std::string file = (dir / "course.json").string();
    for (const Case& c :
         {Case{"not_json", "{\"lessons\": [",
               "could not read the course " + file + ": " + tal::json::parse("{\"lessons\": [").error.message + "\n"},
          Case{"no_list", R"({"lessons": {}})", file + ": the course has no \"lessons\" list\n"},
          Case{"not_an_object", "[]", file + ": the course has no \"lessons\" list\n"},
          Case{"lessons_twice", R"({"lessons": [], "lessons": [{"id": "a", "steps": []}]})",
               "the course " + file + " cannot be read: the key \"lessons\" is given twice in one object; give each "
               "key once\n"}}) {
        // Output is appended, so the previous case's message has to go before the exact
        // comparison.
        err_text.clear();
        EXPECT_EQ(run_course(c.text), 2) << c.name;
        EXPECT_EQ(err_text, c.error) << c.name;
    }
    err_text.clear();
    // Called directly because run_course would first write the file that has to be missing.
    EXPECT_EQ(run_course_with(run(), (dir / "missing.json").string(), (dir / "o").string(), false, {}), 2);
    EXPECT_EQ(err_text,
              "could not read the course " + (dir / "missing.json").string() + ": No such file or directory\n");
    // A plain file standing where a parent folder is needed makes the output folder impossible to
    // create, whoever runs the test; taking write permission away would not stop root.
    course_test::write_text(dir / "file", "");
    course_test::write_text(dir / "c.json", R"({"lessons": []})");
    err_text.clear();
    EXPECT_EQ(run_course_with(run(), (dir / "c.json").string(), (dir / "file" / "o").string(), false, {}), 2);
    EXPECT_EQ(err_text, "could not make " + (dir / "file" / "o").string() + ": Not a directory\n");
    // A link that leads nowhere is said as such, not as a name that is taken; nothing is made at
    // its end.
    fs::create_symlink(dir / "nowhere" / "x", dir / "dangling");
    err_text.clear();
    EXPECT_EQ(run_course_with(run(), (dir / "c.json").string(), (dir / "dangling").string(), false, {}), 2);
    EXPECT_EQ(err_text, "could not make " + (dir / "dangling").string() + ": it is a link to " +
                            (dir / "nowhere" / "x").string() + ", which is not there\n");
    // Making the folder through the link would have created its target's parent, so this shows
    // that the link was not followed.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // These two hold for all the runs above together: neither stream nor folder was cleared in
    // between, so a single lesson line or an early folder would show here.
    EXPECT_EQ(out_text, "");
    EXPECT_FALSE(fs::exists(dir / "o"));
}

// Joins with commas, for the items of a list or the members of an object: repeated("1", 3) is
// "1,1,1".
std::string repeated(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + piece;
    return out;
}

// Joins without a separator, for text inside one JSON string.
std::string times(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// A course past a limit is refused as it is read, naming the limit, before any lesson runs and
// before the output folder is made; one at the limit runs.
TEST_F(CourseRunning, CoursePastItsLimitsIsRefusedBeforeAnyLesson) {
    // Cases come in pairs where it matters: one step past a limit is refused with its message, and
    // exactly at the limit is accepted, which catches a comparison that is off by one.
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: the course runs
    };
    const std::string file = (dir / "course.json").string();
    const std::string lesson = R"({"id": "a", "steps": [{"print": "x"}]})";
    // Starts with a comma and closes the course's object, so it can follow any first member. It
    // adds a valid lesson, which leaves the limit as the reason nothing runs.
    const std::string none_runs = R"(, "lessons": [)" + lesson + "]}";
    for (const Case& c : {
             Case{"lessons_past_it", R"({"lessons": [)" + repeated("{}", 1'001) + "]}",
                  "the course " + file + " has 1,001 lessons; a course has at most 1,000\n"},
             Case{"lessons_far_past_it", R"({"lessons": [)" + repeated("{}", 100'000) + "]}",
                  "the course " + file + " has 100,000 lessons; a course has at most 1,000\n"},
             Case{"lessons_at_it", R"({"lessons": [)" + repeated(R"({"id": "a"})", 1'000) + "]}", ""},
             Case{"list_in_an_ignored_key", R"({"notes": [)" + repeated("1", 10'001) + "]" + none_runs,
                  "the course " + file + " is too large: a list in it has more than 10,000 items\n"},
             Case{"lists_in_an_ignored_key", R"({"notes": [)" + repeated("[" + repeated("1", 20) + "]", 10'000) + "]" + none_runs,
                  "the course " + file + " is too large: more than 200,000 values at line 1 column 0\n"},
             Case{"members", R"({"notes": {)" + repeated(R"("k": 1)", 10'001) + "}" + none_runs,
                  "the course " + file + " is too large: more than 10,000 members in an object at line 1 column 0\n"},
             Case{"nesting", R"({"notes": )" + std::string(70, '[') + std::string(70, ']') + none_runs,
                  "the course " + file + " is too large: more than 64 levels of nesting at line 1 column 75\n"},
             Case{"long_text", R"({"description": ")" + std::string(100'001, 'x') + "\"" + none_runs,
                  "the course " + file + " is too large: a text in it has more than 100,000 bytes\n"},
             Case{"long_key", R"({"notes": {")" + std::string(100'001, 'k') + "\": 1}" + none_runs,
                  "the course " + file + " is too large: a text in it has more than 100,000 bytes\n"},
             Case{"text_at_the_limit", R"({"lessons": [], "description": ")" + std::string(100'000, 'x') + "\"}", ""},
             Case{"long_text_in_a_lesson", R"({"lessons": [{"id": "a", "steps": [{"print": ")" + std::string(100'001, 'x') + "\"}]}]}",
                  "the course " + file + " is too large: a text in it has more than 100,000 bytes\n"},
             Case{"long_text_of_escapes", R"({"description": ")" + times("\\u00e9", 50'001) + "\"" + none_runs,
                  "the course " + file + " is too large: a text in it has more than 100,000 bytes\n"},
             Case{"escapes_at_the_limit", R"({"lessons": [], "description": ")" + times("\\n", 100'000) + "\"}", ""},
             Case{"file_past_its_size", R"({"lessons": [], "notes": ")" + std::string(4u << 20, 'x') + "\"}",
                  "could not read the course " + file + ": larger than 4194304 bytes\n"},
         }) {
        // The folder has to go as well as the text: a case at its limit runs and makes "o", which
        // would fail the next refused case's check that no folder was made.
        err_text.clear();
        out_text.clear();
        fs::remove_all(dir / "o");
        // No lesson is called "zz", so a course at its limit is read and accepted without starting
        // a child for each of its 1,000 lessons.
        const int status = run_course(c.text, {"zz"});
        if (c.error.empty()) {
            EXPECT_EQ(status, 0) << c.name << ": " << err_text;
            EXPECT_EQ(err_text, "") << c.name;
            continue;
        }
        EXPECT_EQ(status, 2) << c.name;
        // The column of a limit past mid-line is where the reader stood: only the words are checked.
        const std::string words = c.error.substr(0, c.error.find(" at line "));
        EXPECT_EQ(err_text.substr(0, words.size()), words) << c.name << ": " << err_text;
        // Even the closing "done" line is absent: a refusal comes before anything is reported.
        EXPECT_EQ(out_text, "") << c.name;
        EXPECT_FALSE(fs::exists(dir / "o")) << c.name;
    }
}

// One lesson for each way to fail, set between two that succeed, so the last one shows that the
// run went on after the failures.
TEST_F(CourseRunning, FailingLessonsAreReportedAndTheRestRun) {
    int status = run_course(R"({"course": {"name": 1}, "description": [1], "lessons": [
        {"steps": []},
        {"id": "Good one", "title": "Good", "steps": )" +
                            recorded(12.3456) + R"(},
        {"id": "steps fail", "steps": [{"print": "{\"step\": 3, \"action\": \"click a\", \"ok\": false, \"error\": \"no a\"}"},
                                       {"print": "{\"step\": 5, \"action\": \"click b\", \"ok\": false, \"error\": \"no b\"}"}]},
        {"id": "no summary", "steps": [{"print": "{\"step\": 1, \"ok\": true}"}]},
        {"id": "exits", "steps": )" +
                            recorded(1, R"({"exit": 2}, )") + R"(},
        {"id": "Other", "steps": )" +
                            recorded(7.0004) + R"(}]})");
    EXPECT_EQ(status, 1);
    // Messages quote the output folder with links resolved, so the expected text needs the
    // canonical path; it can be taken only after the run has made the folder.
    const std::string o = fs::canonical(dir / "o").string();
    auto got = lines();
    // Six lessons give one line each, in course order, and the closing line makes seven.
    ASSERT_EQ(got.size(), 7u) << out_text;
    EXPECT_EQ(got[0], course_test::compact(R"({"lesson": "lesson", "ok": false, "error": "a lesson has no \"id\""})"));
    EXPECT_TRUE(got[1].starts_with(
        R"({"lesson":"good-one","ok":true,"result":{"id":"good-one","title":"Good","seconds":12.3456,)"))
        << got[1];
    // Two steps failed, 3 and 5; the error names the first, as later failures often follow from
    // it.
    EXPECT_EQ(
        got[2],
        course_test::compact(
            R"({"lesson": "steps-fail", "ok": false, "error": "lesson steps-fail: step 3: click a (no a); the log is )" +
            o + R"(/steps-fail/steps-fail.log.jsonl"})"));
    // An exit status of 0 is not enough: without the closing summary line the lesson counts as
    // unfinished.
    EXPECT_EQ(
        got[3],
        course_test::compact(
            R"({"lesson": "no-summary", "ok": false, "error": "lesson no-summary: the script did not finish (exit status: 0); the log is )" +
            o + R"(/no-summary/no-summary.log.jsonl"})"));
    // The exit step stands before the copy and the summary, so the child ends with neither done.
    EXPECT_EQ(
        got[4],
        course_test::compact(
            R"({"lesson": "exits", "ok": false, "error": "lesson exits: the script did not finish (exit status: 2); the log is )" +
            o + R"(/exits/exits.log.jsonl"})"));
    EXPECT_TRUE(got[5].starts_with(R"({"lesson":"other","ok":true,)")) << got[5];
    // Counts and adds up the successful lessons alone: 12.3456 + 7.0004 = 19.346. One failure is
    // enough to make "ok" false.
    EXPECT_EQ(got[6], course_test::compact(R"({"done": true, "lessons": 2, "total_seconds": 19.346, "ok": false})"));
    Value summary = parse(test::read_file(dir / "o" / "course.json"));
    // The name and description are carried over as whatever JSON they were, here an object and a
    // list.
    EXPECT_EQ(tal::json::write(*summary.find("course")), course_test::compact(R"({"name": 1})"));
    EXPECT_EQ(tal::json::write(*summary.find("description")), "[1]");
    ASSERT_EQ(course_test::get(summary, "lessons").items().size(), 2u);
    EXPECT_EQ(course_test::get(course_test::get(summary, "lessons").items()[1], "id").text(), "other");
    EXPECT_EQ(tal::json::write(*summary.find("total_seconds")), "19.346");
    EXPECT_FALSE(course_test::get(summary, "ok").as_bool());
    // Each lesson's metadata counts the whole course.
    Value other = parse(test::read_file(dir / "o" / "other" / "other.metadata.json"));
    // The lesson's number is its place in the course file, failed lessons included, so it stays 6
    // although just two succeeded.
    EXPECT_EQ(course_test::integer(course_test::get(other, "lesson")), 6);
    EXPECT_EQ(course_test::integer(course_test::get(other, "of")), 6);
}

TEST_F(CourseRunning, CourseFileThatCannotBeWrittenFailsTheCourse) {
    // The folder is not empty, so it could not be removed in passing either; the last check of
    // this test sees that it was left alone.
    fs::create_directories(dir / "o" / "course.json" / "in-the-way");  // a folder where the course file goes
    EXPECT_EQ(run_course(R"({"lessons": [{"id": "a", "steps": )" + recorded(0.5) + "}]}"), 1);
    EXPECT_EQ(err_text,
              "could not write " + (fs::canonical(dir / "o") / "course.json").string() + ": Is a directory\n");
    auto got = lines();
    ASSERT_EQ(got.size(), 2u) << out_text;
    EXPECT_TRUE(got[0].starts_with(R"({"lesson":"a","ok":true,)")) << got[0];
    // The lesson itself succeeded and is counted, yet "ok" is false and the status is 1, because
    // the course's own summary is missing.
    EXPECT_EQ(got[1], course_test::compact(R"({"done": true, "lessons": 1, "total_seconds": 0.5, "ok": false})"));
    for (const char* file : {"a.mp4", "a.thumbnail.png", "a.contact.png", "a.metadata.json"})
        EXPECT_TRUE(fs::exists(dir / "o" / "a" / file)) << file;
    EXPECT_TRUE(fs::is_directory(dir / "o" / "course.json" / "in-the-way"));
}

TEST_F(CourseRunning, OnlyRunsTheLessonsNamed) {
    const std::string lessons = R"({"lessons": [{"id": "intro", "steps": )" + recorded(0.5) +
                                R"(}, {"id": "basics", "steps": )" + recorded(0.5) +
                                R"(}, {"id": "BASICS!", "steps": )" + recorded(0.5) + R"(}]})";
    // The requested name goes through the same slug rule as the ids, so "Basics" picks both
    // "basics" and "BASICS!".
    EXPECT_EQ(run_course(lessons, {"Basics"}), 0);
    auto got = lines();
    ASSERT_EQ(got.size(), 3u) << out_text;
    EXPECT_TRUE(got[0].starts_with(R"({"lesson":"basics","ok":true,)"));
    EXPECT_TRUE(got[1].starts_with(R"({"lesson":"basics","ok":true,)"));
    EXPECT_EQ(got[2], course_test::compact(R"({"done": true, "lessons": 2, "total_seconds": 1.0, "ok": true})"));
    // A lesson that was not asked for leaves no folder and no output line.
    EXPECT_FALSE(fs::exists(dir / "o" / "intro"));
    // The two share one folder: the later run's files replace the earlier's.
    EXPECT_EQ(course_test::integer(
                  course_test::get(parse(test::read_file(dir / "o" / "basics" / "basics.metadata.json")), "lesson")),
              3);

    out_text.clear();
    // A name that matches no lesson is not an error: the run ends with status 0 and zero lessons.
    EXPECT_EQ(run_course(lessons, {"nothing"}), 0);
    EXPECT_EQ(out_text,
              course_test::compact(R"({"done": true, "lessons": 0, "total_seconds": 0.0, "ok": true})") + "\n");
}

// Follows one lesson from the child's arguments to its finished files. The course lies in a
// subfolder, so that paths taken from the course's folder can be told from those taken from the
// output folder.
TEST_F(CourseRunning, LessonFolderHoldsScriptLogAndPictures) {
    course_test::write_text(dir / "courses" / "voice.txt", "");
    int status = run_course(
        R"({"defaults": {"narration": {"voice": "voices/en.onnx"}}, "lessons": [
        {"id": "Intro", "steps": )" +
            recorded(0.5,
                     R"({"print": "not json"}, {"hex": "ff fe 0a"}, {"print": "{\"step\": 1, \"ok\": true}\r"}, )") +
            R"(}]})",
        {}, true, "courses/bio.json");
    EXPECT_EQ(status, 0) << out_text << err_text;
    const fs::path lesson = dir / "o" / "intro";
    Value args = parse(test::read_file(lesson / "args.json"));
    ASSERT_EQ(args.items().size(), 5u);
    EXPECT_EQ(args.items()[0].text(), "--script");
    EXPECT_EQ(args.items()[1].text(), (fs::canonical(dir / "o") / "intro" / "intro.script.json").string());
    EXPECT_EQ(args.items()[2].text(), "--out");
    EXPECT_EQ(args.items()[3].text(), (fs::canonical(dir / "o") / "intro").string());
    EXPECT_EQ(args.items()[4].text(), "--headless");
    Value script = parse(test::read_file(lesson / "intro.script.json"));
    // The voice is resolved from the course's folder although no such file exists: composing does
    // not look for it. The cache goes to the output folder, beside the lessons' folders.
    EXPECT_EQ(course_test::get(course_test::get(script, "narration"), "voice").text(),
              (fs::canonical(dir / "courses") / "voices/en.onnx").string());
    EXPECT_EQ(course_test::get(course_test::get(script, "narration"), "cache").text(),
              (fs::canonical(dir / "o") / "tts-cache").string());
    // The log keeps the child's output line by line, including text that is not JSON and bytes
    // that are not UTF-8 (ff fe; the 0a ends that line). A carriage return at the end of a line is
    // dropped.
    EXPECT_EQ(test::read_file(lesson / "intro.log.jsonl"),
              "not json\n\xff\xfe\n{\"step\": 1, \"ok\": true}\n" + course_test::stop_line(2, 0.5, 5, 10) + "\n");
    for (const char* file : {"intro.mp4", "intro.thumbnail.png", "intro.contact.png", "intro.metadata.json"})
        EXPECT_TRUE(fs::exists(lesson / file)) << file;
    // The single frames are working files for the thumbnail and the contact sheet, and are gone
    // once the pictures are made.
    for (const char* file : {"thumb-frame.png", "sheet00.png", "sheet23.png"})
        EXPECT_FALSE(fs::exists(lesson / file)) << file;

    out_text.clear();
    EXPECT_EQ(
        run_course(R"({"lessons": [{"id": "Intro", "steps": )" + recorded(0.5) + "}]}", {}, false, "courses/bio.json"),
        0);
    // The second run wrote over the first one's arguments; without headless the flag is left out,
    // not passed with a value.
    EXPECT_EQ(parse(test::read_file(lesson / "args.json")).items().size(), 4u);
}

// Both the course and the output folder are given as relative names. The child is handed a script
// and a folder by path, so these have to hold wherever it works.
TEST_F(CourseRunning, RelativeCoursePathResolvesScriptsAgainstItsAbsoluteFolder) {
    course_test::write_text(dir / "courses" / "scripts" / "s.json", R"({"steps": )" + recorded(0.5) + "}");
    course_test::write_text(dir / "courses" / "bio.json", R"({"lessons": [{"id": "s", "script": "scripts/s.json"}]})");
    // The working folder belongs to the whole process, so it is put back right after the run and
    // before any check.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    int status = run_course_with(run(), "courses/bio.json", "o", false, {});
    fs::current_path(before);
    EXPECT_EQ(status, 0) << out_text << err_text;
    EXPECT_TRUE(fs::exists(dir / "o" / "s" / "s.metadata.json"));
    EXPECT_TRUE(fs::exists(dir / "o" / "course.json"));
}

// Only the system's reason is quoted, even when the program's path holds ": ".
TEST_F(CourseRunning, ChildThatCannotStartFailsTheLesson) {
    course_test::write_text(dir / "c.json", R"({"lessons": [{"id": "a", "steps": []}]})");
    for (const char* child : {"none", "a: b/none"}) {
        out_text.clear();
        CourseRun r = run();
        // Neither path exists, so starting the child fails before it can write a log; unlike the
        // other failures, this message names none.
        r.programs.child = (dir / child).string();
        // Gives each case its own output folder: "none" has no parent and uses "o" itself, the
        // other uses "o/a: b".
        const std::string out = (dir / "o" / fs::path(child).parent_path()).string();
        EXPECT_EQ(run_course_with(r, (dir / "c.json").string(), out, false, {}), 1) << child;
        // The first line is the lesson's; a child that cannot start fails its lesson, and the
        // course itself still ends with status 1 and not 2.
        EXPECT_EQ(
            lines()[0],
            course_test::compact(
                R"({"lesson": "a", "ok": false, "error": "could not run the lesson's script: No such file or directory"})"))
            << child;
    }
}

TEST_F(CourseRunning, CourseWithoutAFolderResolvesAgainstTheWorkingFolder) {
    fs::path before = fs::current_path();
    fs::current_path(dir);
    // A bare file name has no folder part, so the working folder stands in for it, as a full path
    // with links resolved.
    EXPECT_EQ(course_folder_of("course.json"), fs::canonical(dir).string());
    EXPECT_EQ(course_folder_of("sub/course.json"), "sub");  // not there: kept as written
    fs::current_path(before);
}

}  // namespace
