// Lesson pictures: sheet times and labels, tile places, the title's fitting and its SVG, the frame-grab
// arguments, how ffmpeg failures are quoted, PNG reading and writing, and the two makers on a short
// video made by ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "case_names.hpp"
#include "course/lesson_pictures.hpp"
#include "course_fixture.hpp"

namespace {

using namespace talvio;
using namespace talvio::course;
namespace fs = std::filesystem;
TALVIO_PRINT_CASES_BY_NAME

std::string ms_text(double t) { return fmt::format("{:.3f}", t); }

// The frame filters of the thumbnail and of a contact-sheet cell: neither stretches the frame.
const std::string cover_1280 = "scale=1280:720:force_original_aspect_ratio=increase,crop=1280:720";
// An 800x600 frame comes out of this filter at 288x216, narrower than the cell. Nothing here pads
// it, so the sheet's own background has to show at the sides.
const std::string inside_384 = "scale=384:216:force_original_aspect_ratio=decrease";

// The expected values are the midpoints of 24 equal slices, (k + 0.5) * duration / 24. For 48 s a
// slice is 2 s, giving 1, 3, 5 and so on; for 10 s the first is 10 / 48 = 0.20833. A zero duration
// must give zeros.
TEST(CourseSheet, TimesAreEvenStepsKeptToMilliseconds) {
    auto long_video = sheet_times(48);
    for (size_t k = 0; k < 24; ++k) EXPECT_EQ(ms_text(long_video[k]), ms_text(1.0 + 2.0 * double(k))) << k;
    for (double t : sheet_times(0)) EXPECT_EQ(ms_text(t), "0.000");
    auto ten = sheet_times(10);
    EXPECT_EQ(ms_text(ten[0]), "0.208");
    EXPECT_EQ(ms_text(ten[1]), "0.625");
    EXPECT_EQ(ms_text(ten[2]), "1.042");
    // Compared as a number because the text would be "0.208" for an unrounded 0.20833 too. The
    // returned value itself has to be rounded to milliseconds.
    EXPECT_EQ(ten[0], 0.208);
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the list.
struct LabelCase {
    const char* name;
    double seconds;
    const char* label;
};
class CourseSheetLabel : public ::testing::TestWithParam<LabelCase> {};
TEST_P(CourseSheetLabel, ReadsMinutesSecondsTenths) { EXPECT_EQ(sheet_label(GetParam().seconds), GetParam().label); }
// Minutes are not carried into hours: 3725 s is 62 * 60 + 5 and reads "62:05.0". Negative times
// read as zero.
INSTANTIATE_TEST_SUITE_P(Labels, CourseSheetLabel,
                         ::testing::Values(LabelCase{"fifth", 0.208, "0:00.2"}, LabelCase{"minute", 75.34, "1:15.3"},
                                           LabelCase{"hour_not_wrapped", 3725.0, "62:05.0"},
                                           LabelCase{"zero", 0, "0:00.0"}, LabelCase{"negative", -3, "0:00.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The places imply six columns 392 apart and rows 254 apart, starting at 8. Tile 23 is column 5,
// row 3: 8 + 5 * 392 = 1968 and 8 + 3 * 254 = 770.
TEST(CourseSheet, TilesAndLabelsSitOnTheGrid) {
    struct Place {
        uint32_t k, x, y;
    };
    // These are the first tile, the end of the first row, the start of the second and the last
    // tile, so a wrong column count or row step shows up.
    for (Place p : {Place{0, 8, 8}, Place{5, 1968, 8}, Place{6, 8, 262}, Place{23, 1968, 770}}) {
        EXPECT_EQ(sheet_tile(p.k).x, p.x) << p.k;
        EXPECT_EQ(sheet_tile(p.k).y, p.y) << p.k;
    }
    // The label is 4 right of its tile and 238 below the tile's top, which is 22 below the lower
    // edge of the 216-high picture.
    EXPECT_EQ(sheet_label_place(23).x, 1972u);
    EXPECT_EQ(sheet_label_place(23).y, 1008u);
}

// The last frame starts at (frames - 1) / rate, cut down to whole milliseconds: 14 / 30 s is
// 466.67 ms and gives 466. Without frames or without a rate there is no such time, and the result
// is empty rather than 0, since 0 is the true answer for a one-frame video.
TEST(CourseSheet, GrabsStopAtTheLastFrameStart) {
    EXPECT_EQ(last_frame_ms(15, 30), 466u);  // 14/30 s, not rounded up past the frame
    EXPECT_EQ(last_frame_ms(5, 10), 400u);
    EXPECT_EQ(last_frame_ms(1, 30), 0u);
    EXPECT_FALSE(last_frame_ms(0, 30).has_value());
    EXPECT_FALSE(last_frame_ms(10, 0).has_value());
    EXPECT_EQ(ms_text(clamp_to_last_frame(0.479, 466)), "0.466");
    EXPECT_EQ(ms_text(clamp_to_last_frame(0.385, 400)), "0.385");
    // With no known last frame the time passes through unchanged.
    EXPECT_EQ(ms_text(clamp_to_last_frame(7.5, std::nullopt)), "7.500");
}

// The line height is 1.1 times the font size, 84 * 1.1 = 92.4, and a one-line block is as high as
// its line. The block ends at 330.6 + 92.4 = 423, and the bar under it starts 26 lower, at 449.
TEST(CourseThumbnail, ShortTitleSitsOnOneLineAtFullSize) {
    TitleLayout layout = fit_title("Basics");
    EXPECT_EQ(layout.font_size, 84);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.line_height, 92.4f);
    EXPECT_FLOAT_EQ(layout.block_height, 92.4f);
    EXPECT_FLOAT_EQ(layout.top, 330.6f);
    // The kicker is passed in lower case and expected in capitals, so the upper-casing belongs to
    // thumbnail_svg and callers need not do it.
    std::string svg = thumbnail_svg("Basics", "lesson 2 of 5");
    EXPECT_NE(svg.find("<text x=\"64\" y=\"297\" font-family=\"Liberation Sans\" font-size=\"32\" font-weight=\"700\" "
                       "fill=\"#f0347a\" letter-spacing=\"1\">LESSON 2 OF 5</text>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<text x=\"64\" y=\"406\" font-family=\"Liberation Sans\" font-size=\"84\" font-weight=\"700\" "
                       "fill=\"#ffffff\">Basics</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"64\" y=\"449\" width=\"120\" height=\"8\" rx=\"4\" fill=\"#f0347a\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find(">TALVIO</text></svg>"), std::string::npos);
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"720\">"));
}

// Forty repeats of an 11-character piece make 440 characters. The font size stops shrinking at 44
// however long the title is; only that lower limit is checked here, not how the text is cut into
// lines.
TEST(CourseThumbnail, TitleTooLongForThreeLinesFallsToTheSmallestSize) {
    std::string title;
    for (int i = 0; i < 40; ++i) title += "Nucleotide ";
    EXPECT_EQ(fit_title(title).font_size, 44);
}

TEST(CourseThumbnail, TextsAreEscaped) {
    std::string svg = thumbnail_svg("A < B & C", "x&y");
    EXPECT_EQ(svg.find("A < B"), std::string::npos);
    EXPECT_NE(svg.find("&lt;"), std::string::npos);
    // Upper-casing has to come before escaping. The other way round, "x&y" would turn into
    // "X&AMP;Y", which is not an XML entity.
    EXPECT_NE(svg.find("X&amp;Y"), std::string::npos);
}

// The order matters beyond this test: the maker tests read the time at index 5, the filter at 11
// and the output file at 12 of each noted call. With -ss before -i, ffmpeg seeks in the input
// instead of decoding and dropping everything up to that time.
TEST(CourseGrab, ArgumentsAreTheThirteen) {
    EXPECT_EQ(grab_arguments(12.5, "/v/a.mp4", 1280, 720, FrameFit::Cover, "/v/thumb-frame.png"),
              (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-ss", "12.500", "-i", "/v/a.mp4",
                                        "-frames:v", "1", "-vf", cover_1280, "/v/thumb-frame.png"}));
    EXPECT_EQ(grab_arguments(0.2083, "v.mp4", 384, 216, FrameFit::Inside, "sheet00.png")[11], inside_384);
    EXPECT_EQ(grab_arguments(0.2083, "v.mp4", 384, 216, FrameFit::Inside, "sheet00.png")[5], "0.208");
}

// GoogleTest builds a new fixture object for each test, so every test gets its own folder and
// removes it at the end.
class CourseFfmpeg : public ::testing::Test {
protected:
    fs::path dir = test::make_temp_dir("course-ffmpeg");
    void TearDown() override { fs::remove_all(dir); }
    // Each call overwrites the same file, so a program has to be run before the next one is made.
    // The loop below relies on this by making and running one per case.
    std::string program(const std::string& body) {
        fs::path file = dir / "ffmpeg";
        course_test::write_program(file, "#!/bin/sh\n" + body);
        return file.string();
    }
};

// Only the last line of standard error is quoted, without its line ending, whether that is \n or
// \r\n. A program that says nothing, or dies from a signal, leaves the part after the colon empty.
TEST_F(CourseFfmpeg, FailureQuotesTheLastErrorLine) {
    struct Case {
        const char* name;
        std::string body;
        std::string error;
    };
    // The doubled backslashes leave the escapes for the shell's printf. There \377 becomes the
    // byte 0xFF, which cannot occur in UTF-8, and the message must carry U+FFFD (EF BF BD) in its
    // place so that it stays valid text.
    for (const Case& c :
         {Case{"last_line", "printf 'one\\nInvalid argument\\n' >&2; exit 1\n", "ffmpeg failed: Invalid argument"},
          Case{"silent", "exit 1\n", "ffmpeg failed: "},
          Case{"carriage_return", "printf 'x\\r\\nbad input\\r\\n' >&2; exit 1\n", "ffmpeg failed: bad input"},
          Case{"not_utf8", "printf 'bad \\377\\n' >&2; exit 1\n", "ffmpeg failed: bad \xEF\xBF\xBD"},
          Case{"signal", "kill -9 $$\n", "ffmpeg failed: "}}) {
        auto ran = run_ffmpeg_quiet(program(c.body), {"-y"});
        ASSERT_FALSE(ran.has_value()) << c.name;
        EXPECT_EQ(ran.error().message, c.error) << c.name;
    }
    // Output on standard error alone is no failure; the exit status decides.
    EXPECT_TRUE(run_ffmpeg_quiet(program("echo noise >&2; exit 0\n"), {}).has_value());
}

TEST_F(CourseFfmpeg, MissingProgramCannotStart) {
    auto ran = run_ffmpeg_quiet((dir / "none").string(), {});
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "could not start ffmpeg: No such file or directory");
}

TEST_F(CourseFfmpeg, GrabThatOutlivesItsLimitIsStopped) {
    // With exec the shell becomes sleep, so stopping the started process stops sleep itself. A
    // child of the shell could live on and hold the output pipes open.
    auto ran = run_ffmpeg_quiet(program("exec sleep 30\n"), {}, std::chrono::milliseconds(300));
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "ffmpeg failed: timed out after 0.3 s");
    // The default limit is checked through its value in seconds, since waiting it out would take a
    // minute.
    EXPECT_EQ(fmt::format("timed out after {} s", std::chrono::duration<double>(grab_time_limit).count()),
              "timed out after 60 s");
}

// Rows lie one after another without padding, four bytes to a pixel, so pixel (x, y) begins at (y
// * w + x) * 4. The tests below index by this rule.
RgbaPicture solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba) {
    RgbaPicture p{w, h, {}};
    for (uint32_t i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), rgba.begin(), rgba.end());
    return p;
}

TEST_F(CourseFfmpeg, PicturesRoundTripThroughPng) {
    RgbaPicture p = solid(3, 2, {10, 20, 30, 40});
    // Byte 4 is the red of the second pixel. It makes one pixel differ, so swapped pixels would be
    // noticed, and at 200 it is above the alpha of 40, which no premultiplied pixel could hold.
    p.pixels[4] = 200;
    std::string file = (dir / "p.png").string();
    ASSERT_TRUE(write_picture(p, file).has_value());
    auto back = read_picture(file);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->width, 3u);
    EXPECT_EQ(back->height, 2u);
    EXPECT_EQ(back->pixels, p.pixels);
}

TEST_F(CourseFfmpeg, AnyColourTypeReadsAsRgba) {
    // One grey channel, a palette, colour without alpha, and grey with alpha: the reader has to
    // widen each of them to four channels and give the opaque white an alpha of 255.
    for (const char* format : {"gray", "pal8", "rgb24", "ya8"}) {
        std::string file = (dir / (std::string(format) + ".png")).string();
        auto made = tal::run_process({"ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                      "color=c=white:size=4x2", "-frames:v", "1", "-pix_fmt", format, file});
        ASSERT_TRUE(made && made->status.success()) << format;
        auto picture = read_picture(file);
        ASSERT_TRUE(picture.has_value()) << format << ": " << picture.error().message;
        ASSERT_EQ(picture->pixels.size(), 4u * 2 * 4) << format;
        EXPECT_GE(picture->pixels[0], 250) << format;  // a palette may hold white as 252
        EXPECT_EQ(picture->pixels[3], 255) << format;
    }
}

// A PNG signature and an IHDR chunk declaring the given size, nothing after it.
std::string declared_png(uint32_t width, uint32_t height) {
    // The lengths are given because both literals need care with zero bytes: built from a plain
    // literal, the second string would end at its first \0 and be empty. The chunk length 0x0d is
    // 13, two 4-byte sizes and the 5 bytes that follow them.
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores its numbers with the highest byte first, hence the shift from 24 down to 0.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xff);
    bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return bytes;
}

// Damaged or impossible input must come back as an error with a fixed text, not as a picture. The
// sizes are judged from the header, as these files hold no pixel data at all.
TEST_F(CourseFfmpeg, PictureFaultsHaveTheirTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    std::string file = (dir / "f.png").string();
    // A row of 2^29 pixels at 4 bytes is 2^31 bytes, one more than a signed 32-bit number can
    // hold. The last case has ordinary rows of 4 MiB, but 2^20 of them make 2^42 bytes.
    for (const Case& c : {Case{"zero_height", declared_png(10, 0), "empty picture"},
                          Case{"zero_width", declared_png(0, 10), "empty picture"},
                          Case{"row_too_wide", declared_png(1u << 29, 1), "picture"},
                          Case{"absurd_size", declared_png(1u << 20, 1u << 20), "picture"}}) {
        course_test::write_text(file, c.bytes);
        auto read = read_picture(file);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error().message, c.error) << c.name;
    }
    course_test::write_text(file, "not a picture");
    auto garbage = read_picture(file);
    ASSERT_FALSE(garbage.has_value());
    // Only the beginning is compared, because the reason after the colon is left open here.
    EXPECT_TRUE(garbage.error().message.starts_with("could not read " + file + ": ")) << garbage.error().message;
    auto missing = read_picture((dir / "none.png").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().message.starts_with("could not read ")) << missing.error().message;

    RgbaPicture short_data = solid(4, 4, {0, 0, 0, 255});
    // A 4x4 picture needs 64 bytes and now has 10. The mismatch has to be reported without leaving
    // a file behind.
    short_data.pixels.resize(10);
    auto written = write_picture(short_data, (dir / "s.png").string());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "picture size");
    EXPECT_FALSE(fs::exists(dir / "s.png"));
    // The folder "no" is never made, so the file cannot be opened; the writer does not create
    // missing folders.
    auto nowhere = write_picture(solid(1, 1, {0, 0, 0, 255}), (dir / "no" / "s.png").string());
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_EQ(nowhere.error().message,
              "could not write " + (dir / "no" / "s.png").string() + ": No such file or directory");
}

// The index (2 * 4 + 3) * 4 is the red byte at column 3, row 2. The 2x2 layer placed there
// overlaps the 4x3 base in that one pixel, and its neighbour must keep 100.
TEST(CourseDraw, LayersBlendSourceOverAtWholePixels) {
    RgbaPicture base = solid(4, 3, {100, 100, 100, 255});
    draw_over(base, solid(2, 2, {200, 0, 0, 255}), 3, 2, LayerAlpha::Straight);  // clipped to one pixel
    EXPECT_EQ(base.pixels[(2 * 4 + 3) * 4], 200);
    EXPECT_EQ(base.pixels[(2 * 4 + 2) * 4], 100);
    // Straight colour is weighted by its alpha: 200 * 128 / 255 + 100 * 127 / 255 = 150.2, stored
    // as 150.
    draw_over(base, solid(1, 1, {200, 200, 200, 128}), 0, 0, LayerAlpha::Straight);
    EXPECT_EQ(base.pixels[0], 150);
    // A premultiplied layer is added as it is: 100 + 100 * 127 / 255 = 149.8. The expected 150
    // needs rounding, as cutting off would give 149. Alpha adds up the same way, 128 + 127 = 255,
    // so the base stays opaque.
    draw_over(base, solid(1, 1, {100, 100, 100, 128}), 1, 0, LayerAlpha::Premultiplied);  // premultiplied 200 at half
    EXPECT_EQ(base.pixels[4], 150);
    EXPECT_EQ(base.pixels[7], 255);
    // At (-1, -1) the layer's lower right pixel lands on (0, 0). The offsets must therefore be
    // signed, and a fully transparent pixel must change nothing.
    draw_over(base, solid(2, 2, {0, 0, 0, 0}), -1, -1, LayerAlpha::Premultiplied);
    EXPECT_EQ(base.pixels[0], 150);
}

// The makers on a real short video, through an ffmpeg that notes its arguments.
class CourseMakers : public ::testing::Test {
protected:
    // Encoded once for the whole suite, since the tests only read it. Half a second at 10 frames
    // per second is 5 frames, which is where last_frame_ms(5, 10) below comes from.
    static inline fs::path shared;
    static void SetUpTestSuite() {
        shared = test::make_temp_dir("course-makers");
        ASSERT_TRUE(course_test::make_video(shared / "half.mp4", 0.5, 10));
    }
    static void TearDownTestSuite() { fs::remove_all(shared); }
    fs::path dir = test::make_temp_dir("course-maker");
    // The program and its notes live in the test's own folder, so the number of calls counted
    // belongs to this test alone.
    void SetUp() override { course_test::write_noting_ffmpeg(dir / "ffmpeg"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string ffmpeg() const { return (dir / "ffmpeg").string(); }
    // Gives one JSON array of arguments per call, in the order the calls were noted.
    std::vector<tal::json::Value> calls() const {
        std::vector<tal::json::Value> out;
        for (auto& line : test::lines_of(test::read_file(dir / "calls.jsonl"))) out.push_back(course_test::parse(line));
        return out;
    }
};

// ffmpeg writes each grab under a fresh name beside the wanted one: ".{stem}.{8 letters}{extension}".
bool fresh_name_of(const fs::path& given, const fs::path& wanted) {
    // For "sheet00.png" the name must have 9 + 8 + 4 = 21 characters. The exact length keeps the
    // start and end from overlapping; the eight characters between them are not looked at.
    const std::string name = given.filename().string(), stem = "." + wanted.stem().string() + ".";
    const std::string extension = wanted.extension().string();
    return given.parent_path() == wanted.parent_path() && name.size() == stem.size() + 8 + extension.size() &&
           name.starts_with(stem) && name.ends_with(extension);
}

// The row offset is computed as size_t so that it cannot wrap in 32 bits. Nothing checks the
// range: x and y must lie inside the picture.
const uint8_t* pixel(const RgbaPicture& p, uint32_t x, uint32_t y) {
    return p.pixels.data() + (size_t(y) * p.width + x) * 4;
}

// The sheet's size follows from the grid: 8 + 6 * 392 = 2360 wide and 8 + 4 * 254 = 1024 high.
TEST_F(CourseMakers, ContactSheetOfAShortVideoHasEveryTile) {
    std::string out = (dir / "sheet.png").string();
    auto made = make_contact_sheet(ffmpeg(), (shared / "half.mp4").string(), 0.5, dir.string(), out,
                                   last_frame_ms(5, 10));
    ASSERT_TRUE(made.has_value()) << made.error().message;
    auto sheet = read_picture(out);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->width, 2360u);
    EXPECT_EQ(sheet->height, 1024u);
    EXPECT_EQ(std::vector<uint8_t>(pixel(*sheet, 0, 0), pixel(*sheet, 0, 0) + 4),
              (std::vector<uint8_t>{11, 11, 16, 255}));
    for (uint32_t k = 0; k < 24; ++k) {
        TilePlace t = sheet_tile(k);
        const uint8_t* inside = pixel(*sheet, t.x + 100, t.y + 60);
        // A cell still showing the background colour at this point would mean that its grab was
        // never drawn.
        EXPECT_FALSE(inside[0] == 11 && inside[1] == 11 && inside[2] == 16) << "tile " << k;
    }
    auto noted = calls();
    ASSERT_EQ(noted.size(), 24u);
    // Call k must belong to tile k, so the grabs are made one by one in tile order, even where
    // several take the same frame. Neither the fresh name nor the plain one may remain afterwards.
    for (uint32_t k = 0; k < 24; ++k) {
        ASSERT_EQ(noted[k].items().size(), 13u);
        EXPECT_EQ(noted[k].items()[11].text(), inside_384);
        EXPECT_TRUE(fresh_name_of(noted[k].items()[12].text(), dir / fmt::format("sheet{:02}.png", k)))
            << noted[k].items()[12].text();
        EXPECT_FALSE(fs::exists(noted[k].items()[12].text()));
        EXPECT_FALSE(fs::exists(dir / fmt::format("sheet{:02}.png", k)));
    }
    // Tiles 19 to 23 (t >= 0.406 s) take the last frame, at 0.4 s.
    EXPECT_EQ(noted[18].items()[5].text(), "0.385");
    // The slices are 0.5 / 24 s long. Tile 18 falls at 18.5 slices, 0.385 s, and keeps its time;
    // tile 19 falls at 0.406 s and is pulled back to 0.400.
    for (uint32_t k = 19; k < 24; ++k) EXPECT_EQ(noted[k].items()[5].text(), "0.400") << k;
}

TEST_F(CourseMakers, ThumbnailIsDarkenedFromTheLeft) {
    std::string out = (dir / "thumb.png").string();
    auto made = make_thumbnail(ffmpeg(), (shared / "half.mp4").string(), "Basics", 0.2, "Lesson 1 of 4", dir.string(),
                               out);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    auto thumb = read_picture(out);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->width, 1280u);
    EXPECT_EQ(thumb->height, 720u);
    // Adds up the three colours over a strip 40 columns wide, taking every seventh row. The left
    // strip ends before column 64, where the title and the bar begin, so the text does not
    // brighten it.
    auto brightness = [&](uint32_t x0) {
        double sum = 0;
        for (uint32_t y = 0; y < 720; y += 7)
            for (uint32_t x = x0; x < x0 + 40; ++x)
                sum += pixel(*thumb, x, y)[0] + pixel(*thumb, x, y)[1] + pixel(*thumb, x, y)[2];
        return sum;
    };
    EXPECT_LT(brightness(0) * 3, brightness(1240));
    auto noted = calls();
    ASSERT_EQ(noted.size(), 1u);
    ASSERT_EQ(noted[0].items().size(), 13u);
    EXPECT_EQ(noted[0].items()[5].text(), "0.200");
    EXPECT_EQ(noted[0].items()[11].text(), cover_1280);
    EXPECT_TRUE(fresh_name_of(noted[0].items()[12].text(), dir / "thumb-frame.png")) << noted[0].items()[12].text();
    EXPECT_FALSE(fs::exists(noted[0].items()[12].text()));
    EXPECT_FALSE(fs::exists(dir / "thumb-frame.png"));
}

// The two failures come at different points: ffmpeg runs but cannot open the video, and ffmpeg
// cannot be started at all. In both the output file must keep its old bytes, so it may be replaced
// only once the new picture is complete.
TEST_F(CourseMakers, FailingMakerLeavesAnOlderPicture) {
    std::string out = (dir / "sheet.png").string();
    course_test::write_text(out, "older");
    auto made = make_contact_sheet(ffmpeg(), (dir / "no-such-video.mp4").string(), 10, dir.string(), out);
    ASSERT_FALSE(made.has_value());
    EXPECT_TRUE(made.error().message.starts_with("ffmpeg failed: ")) << made.error().message;
    EXPECT_EQ(test::read_file(out), "older");
    auto thumb = make_thumbnail((dir / "none").string(), (shared / "half.mp4").string(), "T", 0, "K", dir.string(),
                                out);
    ASSERT_FALSE(thumb.has_value());
    EXPECT_TRUE(thumb.error().message.starts_with("could not start ffmpeg: "));
    EXPECT_EQ(test::read_file(out), "older");
}

// The bounds of the red pixels inside a rectangle of a picture.
struct Bounds {
    // Starts inside out, with left above right, so the first red pixel sets all four sides. If
    // none is found it stays so, and width and height answer 0.
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
    // Both edges belong to the area, hence the + 1.
    double width() const { return left > right ? 0 : right - left + 1; }
    double height() const { return top > bottom ? 0 : bottom - top + 1; }
};
// Red means more than 100 above green, which leaves out white, grey and the dark background but
// lets through the pink #f0347a (240 against 52). The caller has to choose a rectangle without
// pink text.
Bounds red_bounds(const RgbaPicture& p, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height) {
    Bounds b;
    for (uint32_t y = y0; y < y0 + height; ++y)
        for (uint32_t x = x0; x < x0 + width; ++x)
            if (const uint8_t* px = pixel(p, x, y); px[0] > px[1] + 100) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// An 800x600 lesson, white with a red circle of radius 60 at (720, 300): right of the title, where
// the thumbnail's gradient is faint. Stretched to 16:9 the circle would be 1.6 times wider than
// tall in the thumbnail and 1.33 times in a sheet cell.
TEST_F(CourseMakers, FramesOfAnotherShapeKeepIt) {
    RgbaPicture drawn{800, 600, std::vector<uint8_t>(size_t(800) * 600 * 4, 255)};
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
            if (std::hypot(double(x) + 0.5 - 720, double(y) + 0.5 - 300) < 60) {
                uint8_t* px = drawn.pixels.data() + (size_t(y) * 800 + x) * 4;
                px[1] = px[2] = 0;
            }
    ASSERT_TRUE(write_picture(drawn, (dir / "circle.png").string()));
    const std::string video = (dir / "circle.mp4").string();
    // One second at 10 frames per second gives 10 frames, matching last_frame_ms(10, 10) below.
    // yuv420p stores colour at half resolution, so the red edges are soft and the sizes are
    // compared with a tolerance.
    auto encoded = tal::run_process({"ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-loop", "1", "-i",
                                     (dir / "circle.png").string(), "-t", "1", "-r", "10", "-c:v", "libx264",
                                     "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(encoded && encoded->status.success());

    // The thumbnail: scaled by 1.6 to cover 1280x720 and cut to it, 120 rows off the top and bottom.
    ASSERT_TRUE(
        make_thumbnail(ffmpeg(), video, "Basics", 0.5, "Lesson 1 of 4", dir.string(), (dir / "thumb.png").string()));
    auto thumb = read_picture((dir / "thumb.png").string());
    ASSERT_TRUE(thumb.has_value());
    ASSERT_EQ(thumb->width, 1280u);
    ASSERT_EQ(thumb->height, 720u);
    // The diameter becomes 120 * 1.6 = 192 and the centre 720 * 1.6 = 1152 across and 300 * 1.6 -
    // 120 = 360 down. The circle thus spans about 1056 to 1248, well inside the searched columns.
    const Bounds circle = red_bounds(*thumb, 900, 0, 380, 720);  // right of the pink kicker and bar
    EXPECT_NEAR(circle.width(), 192, 4);
    EXPECT_NEAR(circle.height(), 192, 4);
    EXPECT_NEAR((circle.left + circle.right) / 2.0, 1152, 3);
    EXPECT_NEAR((circle.top + circle.bottom) / 2.0, 360, 3);

    // Each cell: the whole frame at 288x216, 48 columns of the sheet's background on either side.
    ASSERT_TRUE(
        make_contact_sheet(ffmpeg(), video, 1.0, dir.string(), (dir / "sheet.png").string(), last_frame_ms(10, 10)));
    auto sheet = read_picture((dir / "sheet.png").string());
    ASSERT_TRUE(sheet.has_value());
    for (uint32_t k : {0u, 7u, 23u}) {
        const TilePlace t = sheet_tile(k);
        // The scale is 216 / 600 = 0.36, so the circle is 120 * 0.36 = 43.2 wide and its centre
        // lies 48 + 259.2 = 307.2 from the cell's left edge.
        const Bounds cell = red_bounds(*sheet, t.x, t.y, 384, 216);
        EXPECT_NEAR(cell.width(), 43.2, 2) << "cell " << k;
        EXPECT_NEAR(cell.height(), 43.2, 2) << "cell " << k;
        EXPECT_NEAR((cell.left + cell.right) / 2.0 - t.x, 48 + 720 * 0.36, 2) << "cell " << k;
        // The picture fills columns 48 to 335, so 47 and 336 are the background columns right next
        // to it.
        for (uint32_t x : {0u, 47u, 336u, 383u})
            EXPECT_EQ(std::vector<uint8_t>(pixel(*sheet, t.x + x, t.y + 100), pixel(*sheet, t.x + x, t.y + 100) + 4),
                      (std::vector<uint8_t>{11, 11, 16, 255}))
                << "cell " << k << " column " << x;
        // One column in from each edge the frame must be white. Column 334 is also clear of the
        // circle, which ends near 329.
        for (uint32_t x : {49u, 334u}) EXPECT_GT(pixel(*sheet, t.x + x, t.y + 100)[1], 200) << "cell " << k;
    }
}

}  // namespace
