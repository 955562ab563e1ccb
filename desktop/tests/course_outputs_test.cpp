// Lesson outputs: the video description, the thumbnail's moment, render seconds, and the metadata
// file and lesson result of a lesson whose video ffmpeg made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "course/lesson_outputs.hpp"
#include "course_fixture.hpp"
#include "data/index.hpp"

namespace {

using namespace talvio::course;
using tal::json::Value;
namespace fs = std::filesystem;
TALVIO_PRINT_CASES_BY_NAME

struct DescriptionCase {
    // Becomes the last part of the test's name through the lambda given to the instantiation.
    // GoogleTest accepts only letters, digits and underscores there, and no two cases of one suite
    // may share a name.
    const char* name;
    const char* description;
    const char* chapters;
    // Decides whether the chapters go into the description at all. With false, the same inputs as
    // in the "accepted" case end as the summary, a blank line and the footer, with no "Chapters"
    // heading.
    bool accepted;
    // Trimmed at both ends, and left out together with its blank line when nothing remains: two
    // spaces add nothing after "Learn.".
    const char* footer;
    // Compared as a whole, so blank lines and the missing newline at the end are part of the
    // check.
    const char* expected;
};
class CourseDescription : public ::testing::TestWithParam<DescriptionCase> {};
TEST_P(CourseDescription, JoinsSummaryChaptersAndFooter) {
    const auto& c = GetParam();
    EXPECT_EQ(lesson_description(c.description, c.chapters, c.accepted, c.footer), c.expected);
}
// The summary and the footer lose blanks at both ends, the chapters only at their end: "  0:00
// Start" keeps its two leading spaces, since they belong to the first entry. Chapters of nothing
// but blanks drop the heading as well. The blank line before "Chapters" is written even after an
// empty summary, so that text starts with two newlines.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, CourseDescription,
    ::testing::Values(DescriptionCase{"accepted", "  Learn GC.  ", "0:00 Start\n0:30 Count\n", true, " Made with care ",
                                      "Learn GC.\n\nChapters\n0:00 Start\n0:30 Count\n\nMade with care"},
                      DescriptionCase{"not_accepted", "  Learn GC.  ", "0:00 Start\n0:30 Count\n", false,
                                      " Made with care ", "Learn GC.\n\nMade with care"},
                      DescriptionCase{"empty_description", "", "0:00 Start\n", true, "", "\n\nChapters\n0:00 Start"},
                      DescriptionCase{"blank_chapters", "Learn.", " \n ", true, "", "Learn."},
                      DescriptionCase{"blank_footer", "Learn.", "", true, "  ", "Learn."},
                      DescriptionCase{"chapters_keep_leading_blanks", "", "  0:00 Start\n", true, "",
                                      "\n\nChapters\n  0:00 Start"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ThumbnailCase {
    const char* name;
    // The lesson as JSON text. Only "thumbnail.at" varies between the cases; "{}" leaves the
    // choice to the default moment.
    const char* lesson;
    // Length of the video, which sets both the default moment and the latest one allowed.
    double seconds;
    double expected;
};
class CourseThumbnailTime : public ::testing::TestWithParam<ThumbnailCase> {};
TEST_P(CourseThumbnailTime, IsHeldInsideTheVideo) {
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(thumbnail_time(course_test::parse(c.lesson), c.seconds), c.expected);
}
// Without a usable "at" the moment is two fifths of the length: 60 gives 24. The result is held
// between 0 and a tenth of a second before the end, so 90 in a 60 second video becomes 59.9 and -5
// becomes 0. For 0.05 seconds that upper limit would itself be negative, and 0 wins. An "at" that
// is a string is ignored, not converted: "3" in 10 seconds gives the default 4, not 3.
INSTANTIATE_TEST_SUITE_P(Times, CourseThumbnailTime,
                         ::testing::Values(ThumbnailCase{"two_fifths", "{}", 60, 24},
                                           ThumbnailCase{"at_beyond_end", R"({"thumbnail": {"at": 90}})", 60, 59.9},
                                           ThumbnailCase{"at_negative", R"({"thumbnail": {"at": -5}})", 60, 0},
                                           ThumbnailCase{"very_short", "{}", 0.05, 0},
                                           ThumbnailCase{"no_length", R"({"thumbnail": {"at": 3}})", 0, 0},
                                           ThumbnailCase{"at_not_a_number", R"({"thumbnail": {"at": "3"}})", 10, 4},
                                           ThumbnailCase{"at_inside", R"({"thumbnail": {"at": 2.5}})", 10, 2.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// 12340 ms is 12.34 s and rounds down to 12.3. 12250 ms is the telling case: 12.25 lies exactly
// halfway, and is exact in binary too, so rounding halves to even would give 12.2 where 12.3 is
// expected.
TEST(CourseRenderSeconds, RoundToOneDecimalHalvesAway) {
    using std::chrono::milliseconds;
    EXPECT_DOUBLE_EQ(render_seconds(milliseconds(12340)), 12.3);
    EXPECT_DOUBLE_EQ(render_seconds(milliseconds(12250)), 12.3);
    EXPECT_DOUBLE_EQ(render_seconds(milliseconds(0)), 0.0);
}

class CourseFinish : public ::testing::Test {
protected:
    // Static because GoogleTest builds a new fixture object for every test, while this folder has
    // to outlive them all.
    static inline fs::path shared;
    static void SetUpTestSuite() {
        shared = test::make_temp_dir("course-finish");
        ASSERT_TRUE(course_test::make_video(shared / "video.mp4", 1.0, 10));
        ASSERT_TRUE(course_test::write_copying_ffmpeg(shared, shared / "video.mp4"));
    }
    static void TearDownTestSuite() { fs::remove_all(shared); }
    // Made anew with each fixture object, so files left by one test can't show up as existing
    // files in another.
    fs::path dir = test::make_temp_dir("course-lesson");
    void TearDown() override { fs::remove_all(dir); }

    // Puts the video where a recording would have left it, as slug/slug.mp4, and finishes the
    // lesson as number 3 of 7 with a render time of 12250 ms, which the results show as 12.3. Side
    // files are looked up in that same folder, so a test that wants them found writes them before
    // calling this.
    tal::Result<Value> finish(const std::string& course, const std::string& lesson, const std::string& slug,
                              const std::string& summary, std::optional<std::string> ffmpeg = std::string()) {
        // Three meanings in one argument: the empty default stands for the suite's copying ffmpeg,
        // nullopt is passed on as no ffmpeg at all, and any other text is the path of the program
        // to use.
        if (ffmpeg && ffmpeg->empty()) ffmpeg = (shared / "ffmpeg").string();
        // A test may have made this folder already to hold side files; create_directories accepts
        // that and leaves its contents alone.
        fs::create_directories(dir / slug);
        fs::copy_file(shared / "video.mp4", dir / slug / (slug + ".mp4"), fs::copy_options::overwrite_existing);
        return finish_lesson_with(ffmpeg, course_test::parse(course), course_test::parse(lesson), 3, 7, slug,
                                  (dir / slug).string(), course_test::parse(summary), std::chrono::milliseconds(12250));
    }
    // Reads back the file that was written, not the returned value. Text that is not JSON becomes
    // a string value saying so, which then fails the comparisons with its reason.
    Value metadata(const std::string& slug) {
        return course_test::parse(test::read_file(dir / slug / (slug + ".metadata.json")));
    }
};

// Keeps the keys in the order members() gives them, so comparing the list checks the order of the
// metadata's keys as well as their presence.
std::vector<std::string> keys_of(const Value& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.members()) keys.push_back(key);
    return keys;
}

// The lack of ffmpeg comes back as an error value with a message for the user, which is compared
// word for word.
TEST_F(CourseFinish, WithoutFfmpegTheLessonCannotBeFinished) {
    auto result = finish("{}", "{}", "intro", "{\"seconds\": 1}", std::nullopt);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "ffmpeg is needed for a course (thumbnails, contact sheets)");
}

// A lesson whose pictures cannot be made (here its ffmpeg cannot start a thread) fails, and leaves
// none of its finished files: no video, side files, pictures or metadata. Its script and log stay.
TEST_F(CourseFinish, AFailedLessonLeavesNoneOfItsFinishedFiles) {
    // Kept beside the lesson folder, not in it, so it doesn't appear in the listing checked below.
    const fs::path failing = dir / "failing-ffmpeg";
    // The stream is a temporary and closes at the end of this statement. That matters: Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(failing) << "#!/bin/sh\necho 'pthread_create failed: Resource temporarily unavailable' >&2\nexit 1\n";
    ::chmod(failing.c_str(), 0755);
    // Made here because the side files are written before finish() runs. The video is not among
    // them: finish() copies it in, so it too must be gone afterwards.
    fs::create_directories(dir / "one");
    for (const char* name :
         {"one.srt", "one.vtt", "one.chapters.txt", "one.narration.txt", "one.script.json", "one.log.jsonl"})
        std::ofstream(dir / "one" / name) << "x";
    auto result = finish("{}", R"({"id": "one"})", "one", R"({"seconds": 1.0, "frames": 10, "fps": 10})",
                         failing.string());
    ASSERT_FALSE(result.has_value());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "one")) left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting makes the comparison stable.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"one.log.jsonl", "one.script.json"}));
}

// A summary with only length and frame numbers shows what stands in for the rest. The title
// becomes "intro", values the recording didn't report are null, and the lesson, having no tags,
// gets those of the course.
TEST_F(CourseFinish, BareSummaryGivesTheDefaults) {
    auto result = finish(R"({"tags": ["biology"], "category_id": 12, "privacy": "public", "made_for_kids": true})",
                         R"({"id": "intro"})", "intro", R"({"seconds": 1.0, "frames": 10, "fps": 10})");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(
        tal::json::write(*result),
        course_test::compact(
            R"({"id": "intro", "title": "intro", "seconds": 1.0, "metadata": "intro/intro.metadata.json", )"
            R"("chapters_youtube_ok": false, "spoken": null, "loudness_lufs": null, "digest": null, "render_seconds": 12.3})"));
    Value m = metadata("intro");
    // The full list in order: a key added, dropped or moved in the metadata has to be changed here
    // too.
    EXPECT_EQ(keys_of(m), (std::vector<std::string>{"course",
                                                    "lesson",
                                                    "of",
                                                    "id",
                                                    "title",
                                                    "description",
                                                    "summary",
                                                    "tags",
                                                    "language",
                                                    "category_id",
                                                    "privacy",
                                                    "made_for_kids",
                                                    "duration_seconds",
                                                    "files",
                                                    "thumbnail_bytes",
                                                    "chapters",
                                                    "chapters_youtube_ok",
                                                    "chapter_problems",
                                                    "narration",
                                                    "audio",
                                                    "video",
                                                    "render_seconds",
                                                    "made_with"}));
    EXPECT_EQ(course_test::get(m, "course").text(), "");
    EXPECT_EQ(course_test::integer(course_test::get(m, "lesson")), 3);
    EXPECT_EQ(course_test::integer(course_test::get(m, "of")), 7);
    EXPECT_EQ(tal::json::write(*m.find("tags")), course_test::compact(R"(["biology"])"));
    EXPECT_EQ(course_test::get(m, "language").text(), "en");
    // The course gives 12 as a number, and the default "27" is used instead; the next test gives
    // "28" as a string and that one is kept.
    EXPECT_EQ(course_test::get(m, "category_id").text(), "27");
    // The course says "public" and made for kids, yet the metadata says "private" and false:
    // neither value is carried over from the course.
    EXPECT_EQ(course_test::get(m, "privacy").text(), "private");
    EXPECT_FALSE(course_test::get(m, "made_for_kids").as_bool());
    // A file is named only if it is in the lesson folder when the lesson is finished. The keys of
    // absent files stay, as null, so readers find the same keys for every lesson.
    EXPECT_EQ(
        tal::json::write(*m.find("files")),
        course_test::compact(
            R"({"video": "intro.mp4", "subtitles_srt": null, "subtitles_vtt": null, "chapters": null, )"
            R"("narration_script": null, "thumbnail": "intro.thumbnail.png", "contact_sheet": "intro.contact.png", )"
            R"("script": null, "log": null})"));
    // The size must be that of the picture on disk, so it has to be taken once the thumbnail is
    // complete.
    EXPECT_EQ(course_test::integer(course_test::get(m, "thumbnail_bytes")),
              int64_t(fs::file_size(dir / "intro" / "intro.thumbnail.png")));
    EXPECT_EQ(tal::json::write(*m.find("video")),
              course_test::compact(R"({"width": null, "height": null, "fps": 10, "frames": 10, "digest": null})"));
    EXPECT_TRUE(course_test::get(m, "narration").is_null());
    EXPECT_TRUE(course_test::get(m, "audio").is_null());
    // Without chapters the list is empty, not null, while the "chapters" entry under "files" is
    // null because no chapter file exists.
    EXPECT_EQ(tal::json::write(*m.find("chapters")), "[]");
    EXPECT_EQ(course_test::get(m, "made_with").text(), talvio::app_title() + " 1.5.0");
    // The line above follows app_title() wherever it goes; this one pins the text itself, so a
    // change of title can't pass unnoticed.
    EXPECT_EQ(course_test::get(m, "made_with").text(), "TALVIO Computational Biology 1.5.0");
    EXPECT_EQ(test::read_file(dir / "intro" / "intro.metadata.json").back(), '\n');
}

// The opposite of the bare case: course, lesson and summary all have something to say. Where
// course and lesson both do, as with the tags, the lesson's replace the course's and are not
// merged with them.
TEST_F(CourseFinish, FullSummaryIsCarriedOver) {
    // No basics.vtt is written, so one run shows both a subtitle file that is named and one that
    // is null.
    course_test::write_text(dir / "basics" / "basics.chapters.txt", "0:00 Start\n0:10 Count\n");
    course_test::write_text(dir / "basics" / "basics.srt", "1\n");
    course_test::write_text(dir / "basics" / "basics.log.jsonl", "{}\n");
    auto result = finish(
        R"({"course": "DNA", "footer": "Made with care", "tags": ["biology"], "language": "fi", "category_id": "28"})",
        R"({"id": "Basics", "title": "Basics", "description": "Learn GC.", "tags": ["dna"],
            "thumbnail": {"kicker": "part one", "title": "GC", "at": 0.5}})",
        "basics",
        R"({"frames": 10, "fps": 10, "seconds": 1.0, "width": 320, "height": 240, "digest": "00000000000000ab",
            "narration": {"spoken": 2}, "audio": {"codec": "aac", "loudness_lufs": -16.1},
            "chapters": {"list": [{"time": "0:00"}], "problems": ["x"], "youtube_ok": true}})");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // The id is the slug "basics", not the lesson's own "Basics". "spoken" and "loudness_lufs" are
    // lifted out of the summary's "narration" and "audio" objects to the top level of the result.
    EXPECT_EQ(
        tal::json::write(*result),
        course_test::compact(
            R"({"id": "basics", "title": "Basics", "seconds": 1.0, "metadata": "basics/basics.metadata.json", )"
            R"("chapters_youtube_ok": true, "spoken": 2, "loudness_lufs": -16.1, "digest": "00000000000000ab", "render_seconds": 12.3})"));
    Value m = metadata("basics");
    EXPECT_EQ(course_test::get(m, "course").text(), "DNA");
    // The chapter lines come from basics.chapters.txt, not from the summary's list, which holds a
    // single time and no titles. They are included because "youtube_ok" is true.
    EXPECT_EQ(course_test::get(m, "description").text(),
              "Learn GC.\n\nChapters\n0:00 Start\n0:10 Count\n\nMade with care");
    // The lesson's description alone, without the chapters and footer joined to it above.
    EXPECT_EQ(course_test::get(m, "summary").text(), "Learn GC.");
    EXPECT_EQ(tal::json::write(*m.find("tags")), course_test::compact(R"(["dna"])"));
    EXPECT_EQ(course_test::get(m, "language").text(), "fi");
    EXPECT_EQ(course_test::get(m, "category_id").text(), "28");
    EXPECT_EQ(course_test::get(course_test::get(m, "files"), "subtitles_srt").text(), "basics.srt");
    EXPECT_TRUE(course_test::get(course_test::get(m, "files"), "subtitles_vtt").is_null());
    EXPECT_EQ(course_test::get(course_test::get(m, "files"), "log").text(), "basics.log.jsonl");
    EXPECT_EQ(tal::json::write(*m.find("chapter_problems")), course_test::compact(R"(["x"])"));
    EXPECT_EQ(tal::json::write(*m.find("video")),
              course_test::compact(
                  R"({"width": 320, "height": 240, "fps": 10, "frames": 10, "digest": "00000000000000ab"})"));
    EXPECT_EQ(tal::json::write(*m.find("audio")), course_test::compact(R"({"codec": "aac", "loudness_lufs": -16.1})"));
}

// Every file name of the metadata is relative to the lesson folder: the narration script too, which
// the recording names by the path it wrote; a script outside the folder keeps its path.
TEST_F(CourseFinish, FileNamesAreRelativeToTheLessonFolder) {
    course_test::write_text(dir / "spoken" / "spoken.narration.txt", "[0:00 - 0:01] Hello\n");
    course_test::write_text(dir / "spoken" / "spoken.srt", "1\n");
    // Pasted into the JSON below without escaping, so the path must hold no quote or backslash.
    const std::string script = (dir / "spoken" / "spoken.narration.txt").string();
    auto result = finish("{}", R"({"id": "spoken"})", "spoken",
                         R"({"seconds": 1, "frames": 10, "fps": 10, "narration": {"texts": 1, "script": ")" + script +
                             R"(", "spoken": 1, "voice": null}})");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const Value m = metadata("spoken");
    // Only "script" is rewritten, from the full path to the bare file name; the other members pass
    // through as they came, the null voice included.
    EXPECT_EQ(tal::json::write(*m.find("narration")),
              course_test::compact(R"({"texts": 1, "script": "spoken.narration.txt", "spoken": 1, "voice": null})"));
    for (const auto& [key, name] : course_test::get(m, "files").members()) {
        // Null entries stand for files that don't exist and have no path to check.
        if (name.is_string()) {
            EXPECT_FALSE(fs::path(name.text()).is_absolute()) << key;
        }
    }
    EXPECT_EQ(course_test::get(course_test::get(m, "files"), "narration_script").text(), "spoken.narration.txt");

    // The script still lies in the folder of "spoken", while this lesson's folder is "other". A
    // bare file name would point at nothing there, so the path stays as given.
    auto elsewhere = finish("{}", R"({"id": "other"})", "other",
                            R"({"seconds": 1, "frames": 10, "fps": 10, "narration": {"script": ")" + script + R"("}})");
    ASSERT_TRUE(elsewhere.has_value()) << elsewhere.error().message;
    EXPECT_EQ(course_test::get(course_test::get(metadata("other"), "narration"), "script").text(), script);
}

TEST_F(CourseFinish, NoTagsAnywhereGiveAnEmptyList) {
    auto result = finish("{}", R"({"id": "a"})", "a", R"({"seconds": 1, "frames": 10, "fps": 10})");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(tal::json::write(*metadata("a").find("tags")), "[]");
    // The summary gives the whole number 1; the metadata writes it as a decimal, 1.0.
    EXPECT_EQ(tal::json::write(*metadata("a").find("duration_seconds")), "1.0");
}

TEST(CourseFiles, ExistingFileNameIsNullWhenMissing) {
    fs::path dir = test::make_temp_dir("course-files");
    // An empty file on purpose: being there is what counts, not having content.
    course_test::write_text(dir / "a.srt", "");
    EXPECT_EQ(existing_file_name(dir.string(), "a.srt"), Value::string("a.srt"));
    EXPECT_TRUE(existing_file_name(dir.string(), "a.vtt").is_null());
    fs::remove_all(dir);
}

}  // namespace
