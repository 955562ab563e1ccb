// Side files of a recording: cue splitting and two-line breaking, subtitle and chapter times, the
// SubRip, WebVTT, chapters and narration-script files with their summary members, and a file that
// cannot be written.
#include "record/side_files.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "narration_fixture.hpp"
#include "record/recording.hpp"
#include "tal/text.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::record;
namespace fs = std::filesystem;

struct PathCase {
    const char* name;
    const char* video;
    const char* extension;
    const char* path;
};

TEST(SideFilePath, VideoStemWithAnotherExtension) {
    const PathCase cases[] = {
        {"srt", "out/demo.mp4", "srt", "out/demo.srt"},
        {"chapters", "out/demo.mp4", "chapters.txt", "out/demo.chapters.txt"},
        {"two_dots", "out/archive.tar.mp4", "srt", "out/archive.tar.srt"},
        {"no_extension", "demo", "vtt", "demo.vtt"},
        {"dot_name", "out/.mp4", "srt", "out/.mp4.srt"},
        {"folder", "out/", "srt", "out/video.srt"},
    };
    // Only the last extension is replaced, so `archive.tar.mp4` gives `archive.tar.srt`. In `.mp4`
    // the whole name counts as the stem and stays, and a path that ends in a slash gets the stem
    // `video`.
    for (const PathCase& c : cases) EXPECT_EQ(side_file_path(c.video, c.extension), c.path) << c.name;
}

// Shared by both time tests: in the second one `srt` holds the expected chapter time, such as
// `1:05`.
struct TimeCase {
    const char* name;
    double seconds;
    const char* srt;
};

TEST(SideFileTimes, SubtitleTimesInMilliseconds) {
    // 3661.2346 s is one hour, one minute and 1.2346 s, whose fraction rounds to 235 ms; half a
    // millisecond rounds up to 1. The hours have at least two digits and may grow, as 360000 /
    // 3600 = 100 shows. Negative times and NaN come out as zero.
    const TimeCase cases[] = {
        {"hour", 3661.2346, "01:01:01,235"},
        {"negative", -2, "00:00:00,000"},
        {"hundred_hours", 360000, "100:00:00,000"},
        {"half_millisecond", 0.0005, "00:00:00,001"},
        {"not_a_number", std::nan(""), "00:00:00,000"},
    };
    for (const TimeCase& c : cases) EXPECT_EQ(subtitle_time(c.seconds, ','), c.srt) << c.name;
    // The separator is the caller's choice, because SubRip puts a comma before the milliseconds
    // and WebVTT a full stop.
    EXPECT_EQ(subtitle_time(3661.2346, '.'), "01:01:01.235");
}

TEST(SideFileTimes, ChapterTimesInWholeSeconds) {
    // Chapter times are cut down to the second, where subtitle times round: 59.99 stays `0:59`.
    // The minutes are padded only when an hour stands before them: 3700 = 3600 + 60 + 40 gives
    // `1:01:40`.
    const TimeCase cases[] = {
        {"zero", 0, "0:00"},      {"minute", 65, "1:05"},   {"hour", 3700, "1:01:40"},
        {"floor", 59.99, "0:59"}, {"negative", -1, "0:00"},
    };
    for (const TimeCase& c : cases) EXPECT_EQ(chapter_time(c.seconds), c.srt) << c.name;
}

// Builds five-letter words with one blank between, as a blank is added whenever the length so far
// is 5, 11, 17 and so on. For 100 characters that makes 16 words of five letters, one of four and
// 16 blanks. `chars` must be at least 1, because `back()` needs a character.
std::string repeat_words(size_t chars) {
    std::string text;
    while (text.size() < chars) text += text.empty() ? "w" : (text.size() % 6 == 5 ? " " : "w");
    if (text.back() == ' ') text.back() = 'w';
    return text;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

TEST(SideFileCues, LongTextsAreCutAtSentencesClausesAndWords) {
    const std::string a40(40, 'a'), b40(40, 'b'), c40(40, 'c');
    const std::string eighty_four = std::string(42, 'x') + " " + std::string(41, 'y');
    const std::string hundred = repeat_words(100);
    // The expected lines of the case `words`, filled greedily up to 84 characters. Fourteen words
    // and 13 blanks make 83; one more word would make 89, so the line closes. The other 5 + 1 + 5
    // + 1 + 4 = 16 characters form the second line.
    std::vector<std::string> wrapped;
    {
        std::string line;
        for (size_t at = 0; at < hundred.size();) {
            size_t end = hundred.find(' ', at);
            std::string word = hundred.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty() && line.size() + word.size() + 1 > 84) {
                wrapped.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end == std::string::npos ? hundred.size() : end + 1;
        }
        // The loop stores a line only when the next word overflows it, so the last one is still
        // open here.
        wrapped.push_back(line);
    }
    // Sentence ends are tried first, then commas, then blanks. 41 + 1 + 43 = 85 characters are one
    // too many and are cut after the sentence. The point in `3.5` has no blank after it, so that
    // text is cut between words. Short pieces are joined while they fit: `End.` and the next
    // sentence make 51, but the third would bring the line to 93.
    const SplitCase cases[] = {
        {"exactly_84", eighty_four, {eighty_four}},
        {"blanks_normalised", "  Open \t the\n capability ", {"Open the capability"}},
        {"85_cut_at_sentence", a40 + ". " + b40 + "xx.", {a40 + ".", b40 + "xx."}},
        {"decimal_not_cut", a40 + " 3.5 " + b40, {a40 + " 3.5", b40}},
        {"sentences_merged", "End. Next " + a40 + ". " + b40 + ". Then.", {"End. Next " + a40 + ".", b40 + ". Then."}},
        {"clauses", a40 + " " + b40 + ", " + c40 + ".", {a40 + " " + b40 + ",", c40 + "."}},
        {"words", hundred, wrapped},
    };
    for (const SplitCase& c : cases) {
        auto cues = split_cue(SubtitleCue{c.text, 2.0, 5.0});
        std::vector<std::string> lines;
        for (const auto& cue : cues) lines.push_back(cue.text);
        EXPECT_EQ(lines, c.lines) << c.name;
        for (const auto& line : lines) EXPECT_LE(tal::text::char_count(line), 84u) << c.name;
        // `front()` and `back()` below need at least one cue. The outer times are compared
        // exactly, since a split may only add times between them.
        ASSERT_FALSE(cues.empty());
        EXPECT_EQ(cues.front().start, 2.0) << c.name;
        EXPECT_EQ(cues.back().end, 5.0) << c.name;
    }
}

TEST(SideFileCues, TimeIsSharedByLength) {
    // Lines of 64 and 21 characters share 4 seconds as 64 to 21.
    const std::string first = std::string(63, 'a') + ".", second = std::string(20, 'b') + ".";
    // The text has 64 + 1 + 21 = 86 characters, so it has to be split. The blank at the cut
    // belongs to neither line, hence the divisor 85 and a first end of 10 + 256 / 85, about 13.01
    // s.
    auto cues = split_cue(SubtitleCue{first + " " + second, 10, 14});
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, first);
    EXPECT_DOUBLE_EQ(cues[0].start, 10);
    EXPECT_DOUBLE_EQ(cues[0].end, 10 + 64.0 * 4 / 85);
    EXPECT_DOUBLE_EQ(cues[1].start, cues[0].end);
    EXPECT_DOUBLE_EQ(cues[1].end, 14);
}

TEST(SideFileCues, SplitAfterMarksAndTwoLines) {
    // A mark ends a piece only when a blank or the end of the text follows, which keeps `e.g.x`
    // whole. Blanks around a cut are dropped, and a mark by itself is still a piece.
    EXPECT_EQ(split_after_marks("One. Two! e.g.x Three?", U".!?"),
              (std::vector<std::string>{"One.", "Two!", "e.g.x Three?"}));
    EXPECT_EQ(split_after_marks(" . x", U"."), (std::vector<std::string>{".", "x"}));
    EXPECT_EQ(split_after_marks("", U"."), std::vector<std::string>{});
    // 20 + 1 + 21 = 42 characters still fit on one line. With 43 the blank nearest the middle is
    // replaced by the line break.
    const std::string fortytwo = std::string(20, 'a') + " " + std::string(21, 'b');
    EXPECT_EQ(break_two_lines(fortytwo), fortytwo);
    EXPECT_EQ(break_two_lines(std::string(21, 'a') + " " + std::string(21, 'b')),
              std::string(21, 'a') + "\n" + std::string(21, 'b'));
    // 43 characters, half 21: spaces after 20 and 22 characters are equally near; the earlier wins.
    EXPECT_EQ(break_two_lines(std::string(20, 'a') + " b " + std::string(20, 'c')),
              std::string(20, 'a') + "\nb " + std::string(20, 'c'));
    // Without a blank there is nowhere to break, so the line stays too long rather than being cut
    // inside a word. A no-break space does not count as a place to break.
    EXPECT_EQ(break_two_lines(std::string(50, 'a')), std::string(50, 'a'));
    EXPECT_EQ(break_two_lines(std::string(30, 'a') + "\u00a0" + std::string(30, 'b')),
              std::string(30, 'a') + "\u00a0" + std::string(30, 'b'));
}

struct ProblemCase {
    const char* name;
    std::vector<std::pair<std::string, double>> chapters;
    double length;
    std::vector<std::string> problems;
};

TEST(SideFileChapters, ProblemsForVideoSites) {
    const char* two = "2 chapters; YouTube shows chapters from three";
    // Lengths are differences of whole seconds, as the viewer sees them. `Title` lasts 9.5 s in
    // both of its cases, but 59.7 and 50.2 count as 59 and 50, which is nine, while 60.1 and 50.6
    // count as 60 and 50, which is enough. For the same reason a start at 0.9 passes as 0:00.
    const ProblemCase cases[] = {
        {"two", {{"Start", 0}, {"Open", 30}}, 60, {two}},
        {"one", {{"Start", 0}}, 60, {"1 chapter; YouTube shows chapters from three"}},
        {"late_first", {{"A", 1}, {"B", 20}, {"C", 40}}, 60, {"the first chapter starts at 0:01, not 0:00"}},
        {"nearly_zero", {{"A", 0.9}, {"B", 20}, {"C", 40}}, 60, {}},
        {"short_last", {{"A", 0}, {"B", 20}, {"Title", 50.2}}, 59.7, {"\"Title\" is shorter than 10 s"}},
        {"long_enough_last", {{"A", 0}, {"B", 20}, {"Title", 50.6}}, 60.1, {}},
        {"all_in_order",
         {{"A", 5}, {"B", 6}},
         7,
         {"the first chapter starts at 0:05, not 0:00", two, "\"A\" is shorter than 10 s",
          "\"B\" is shorter than 10 s"}},
    };
    for (const ProblemCase& c : cases) EXPECT_EQ(chapter_problems(c.chapters, c.length), c.problems) << c.name;
}

class SideFiles : public test::NarrationEnv {
protected:
    Recording rec;
    tal::json::Value summary = tal::json::Value::object();
    std::string video() { return (dir_ / "demo.mp4").string(); }
    std::string file(const char* ext) { return test::read_file(side_file_path(video(), ext)); }
    void SetUp() override {
        NarrationEnv::SetUp();
        // Cues and chapters are placed by frame number and become seconds through this rate: frame
        // 45 is 1.5 s, and the 1800 frames make a video of 60 s.
        rec.fps = 30;
        rec.frames = 1800;
    }
};

TEST_F(SideFiles, OneNarrationGivesSubtitlesAndScript) {
    rec.narration_cues.push_back({45, 120, "Open the capability"});
    rec.narration_clips.push_back({45, {1}, 22050});
    // This caption must not reach the subtitles: while there are narration cues, they are taken
    // from those alone.
    rec.caption_cues.push_back({0, 30, "A caption"});
    rec.narration.voice_name = "stand-in";
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_EQ(file("srt"), "1\n00:00:01,500 --> 00:00:04,000\nOpen the capability\n\n");
    EXPECT_EQ(file("vtt"), "WEBVTT\n\n00:00:01.500 --> 00:00:04.000\nOpen the capability\n\n");
    EXPECT_EQ(file("narration.txt"), "[0:01 - 0:04] Open the capability\n");
    // The JSON is compared as one text, so the order of its members counts too. Doubled braces are
    // fmt's way to write a single one.
    EXPECT_EQ(
        tal::json::write(summary),
        fmt::format(R"({{"subtitles":{{"srt":"{0}/demo.srt","vtt":"{0}/demo.vtt","cues":1,"from":"narration"}},)"
                    R"("narration":{{"texts":1,"script":"{0}/demo.narration.txt","spoken":1,"voice":"stand-in"}}}})",
                    dir_.string()));
    EXPECT_FALSE(fs::exists(side_file_path(video(), "chapters.txt")));
}

TEST_F(SideFiles, WebVttEscapesMarkupAndSubRipKeepsIt) {
    rec.caption_cues.push_back({0, 30, "a <b> & c"});
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_EQ(file("srt"), "1\n00:00:00,000 --> 00:00:01,000\na <b> & c\n\n");
    EXPECT_EQ(file("vtt"), "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\na &lt;b&gt; &amp; c\n\n");
    EXPECT_EQ(summary.find("subtitles")->find("from")->text(), "captions");
    EXPECT_FALSE(summary.find("narration"));
}

TEST_F(SideFiles, ChaptersFileAndMember) {
    // Frame 900 at 30 a second is 0:30. Two chapters are too few for `youtube_ok`, but that is
    // only reported: the call succeeds and the file is written.
    rec.chapters = {{0, "Start"}, {900, "Open"}};
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_EQ(file("chapters.txt"), "0:00 Start\n0:30 Open\n");
    EXPECT_EQ(
        tal::json::write(summary),
        fmt::format(
            R"({{"chapters":{{"file":"{}/demo.chapters.txt","list":[{{"seconds":0.0,"time":"0:00","title":"Start"}},)"
            R"({{"seconds":30.0,"time":"0:30","title":"Open"}}],"youtube_ok":false,)"
            R"("problems":["2 chapters; YouTube shows chapters from three"]}}}})",
            dir_.string()));
}

TEST_F(SideFiles, SpokenLinesAndTheSilentNote) {
    rec.narration.pronunciations = {{"DNA", "D N A"}};
    // Only the first text is changed by the pronunciations, so only it gets a `spoken:` line. The
    // empty text keeps its row in the script and counts as one of the three, but it gets no
    // subtitle, which leaves two cues.
    rec.narration_cues = {{0, 90, "Open the DNA"}, {90, 120, "Plain"}, {120, 150, ""}};
    rec.narration_clips.push_back({0, {1}, 22050});
    rec.narration_clips.push_back({90, {1}, 22050});
    rec.silent_count = 1;
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_EQ(file("narration.txt"),
              "[0:00 - 0:03] Open the DNA\n    spoken: Open the D N A\n[0:03 - 0:04] Plain\n[0:04 - 0:05] \n");
    const tal::json::Value* narration = summary.find("narration");
    ASSERT_TRUE(narration);
    EXPECT_EQ(narration->find("texts")->text(), "3");
    EXPECT_EQ(narration->find("spoken")->text(), "2");
    EXPECT_EQ(narration->find("note")->text(),
              "no text-to-speech program: 1 of 3 texts were not spoken (their time is estimated from the words); the "
              "subtitles and the narration script are written");
    EXPECT_EQ(summary.find("subtitles")->find("cues")->text(), "2");
}

TEST_F(SideFiles, OnlyEmptyNarrationsGiveNoSubtitles) {
    // An empty narration still rules out the captions as a source, so there are no subtitles at
    // all although a caption exists. The reason set below takes the place of the note's usual
    // opening.
    rec.narration_cues = {{0, 30, ""}};
    rec.caption_cues = {{0, 30, "A caption"}};
    rec.silent_count = 1;
    rec.narration.unavailable_reason = "the voice v is not there";
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_FALSE(summary.find("subtitles"));
    EXPECT_FALSE(fs::exists(side_file_path(video(), "srt")));
    ASSERT_TRUE(summary.find("narration"));
    EXPECT_TRUE(summary.find("narration")->find("voice")->is_null());
    EXPECT_TRUE(summary.find("narration")->find("note")->text().starts_with("the voice v is not there: 1 of 1 texts"));
}

TEST_F(SideFiles, NothingToWriteWritesNothing) {
    ASSERT_TRUE(write_side_files(rec, video(), summary));
    EXPECT_EQ(tal::json::write(summary), "{}");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SideFiles, UnwritableFileKeepsWhatCameBefore) {
    rec.narration_cues.push_back({0, 30, "Hello"});
    rec.chapters = {{0, "Start"}};
    // A folder with something in it stands where the chapters file should go, so that file can
    // neither be opened nor put in its place.
    fs::create_directories(side_file_path(video(), "chapters.txt") + "/blocker");
    auto written = write_side_files(rec, video(), summary);
    ASSERT_FALSE(written);
    EXPECT_TRUE(
        written.error().message.starts_with("could not write " + side_file_path(video(), "chapters.txt") + ": "))
        << written.error().message;
    // The files are written in the order subtitles, chapters, script, and the first failure ends
    // the call. The subtitles and their member stay, while the narration is missing although there
    // is a cue for it.
    EXPECT_TRUE(summary.find("subtitles"));
    EXPECT_FALSE(summary.find("chapters"));
    EXPECT_FALSE(summary.find("narration"));
    EXPECT_EQ(file("srt"), "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
}

}  // namespace
