/*
 * Feeds argument lists to the command-line reader and checks the options, the automation source or
 * the early exit that comes back. The ordinary cases go through options_of, which unwraps the
 * options, while the tests of bad scripts take the early exit out themselves. Script tests create
 * real files, folders and devices under a temporary folder and pass their paths, so opening and
 * measuring are exercised too. The frame rate and the window size limits are checked by calling
 * their functions directly. Most rules are tables in which a row's name becomes part of the test's
 * name.
 */
#include "entry/options.hpp"
#include "action/script.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "process_helpers.hpp"
#include "tal/engine/coerce.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using Args = std::vector<std::string>;

// The check is non-fatal because the function returns a value. If the reader gave an early exit
// instead, std::get throws and the test fails there, so callers can rely on the options they
// receive.
talvio::StartOptions options_of(const Args& args) {
    auto read = talvio::read_start_options(args);
    EXPECT_TRUE(std::holds_alternative<talvio::StartOptions>(read));
    return std::get<talvio::StartOptions>(read);
}

// An empty scale means the option is treated as not given.
struct ScaleCase {
    const char* name;
    const char* text;
    std::optional<float> scale;
};

class ScaleOption : public ::testing::TestWithParam<ScaleCase> {};

// Both ends of the range are included, and a value outside it is dropped, not moved to the nearest
// end: 4.01 gives nothing, not 4. NaN needs care in such a check, because it compares false with
// both bounds.
TEST_P(ScaleOption, KeptOnlyFromHalfToFour) {
    EXPECT_EQ(options_of({"--scale", GetParam().text}).scale, GetParam().scale);
}

// A leading plus is accepted, but a leading blank is not, unlike in the sizes below.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ScaleOption,
    ::testing::Values(ScaleCase{"four", "4", 4.0f}, ScaleCase{"half", "0.5", 0.5f}, ScaleCase{"plus_sign", "+2", 2.0f},
                      ScaleCase{"above_four", "4.01", std::nullopt}, ScaleCase{"below_half", "0.49", std::nullopt},
                      ScaleCase{"word", "big", std::nullopt}, ScaleCase{"nan", "NaN", std::nullopt},
                      ScaleCase{"blank_before", " 2", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty size means that the whole option is dropped, even if one of its numbers was readable.
struct SizeCase {
    const char* name;
    const char* text;
    std::optional<std::pair<float, float>> size;
};

class SizeOption : public ::testing::TestWithParam<SizeCase> {};

// The text is split at the first x of either case, and blanks around each half are ignored.
// "8x6x4" therefore becomes "8" and "6x4", and the second half is no number.
TEST_P(SizeOption, BothNumbersRequired) { EXPECT_EQ(options_of({"--size", GetParam().text}).size, GetParam().size); }

INSTANTIATE_TEST_SUITE_P(CommandLine, SizeOption,
                         ::testing::Values(SizeCase{"capital_x_and_blanks", " 800X600", std::pair{800.0f, 600.0f}},
                                           SizeCase{"blanks_around_both", "1024 x 768 ", std::pair{1024.0f, 768.0f}},
                                           SizeCase{"fraction", "800.5x600", std::pair{800.5f, 600.0f}},
                                           SizeCase{"missing_height", "800x", std::nullopt},
                                           SizeCase{"no_x", "800", std::nullopt},
                                           SizeCase{"split_at_first_x", "8x6x4", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the whole argument list, because read_fps searches it itself and returns a plain number
// with no sign of a fallback.
struct FpsCase {
    const char* name;
    Args args;
    uint32_t fps;
};

class FpsOption : public ::testing::TestWithParam<FpsCase> {};

// Anything unusable gives 30: 0 and 121 are out of range, "fast" is no number, and a final --fps
// has no value. A rate that is too high is thus not cut to 120.
TEST_P(FpsOption, OneToOneHundredTwenty) { EXPECT_EQ(talvio::read_fps(GetParam().args), GetParam().fps); }

// When the option is repeated, the first one counts, so 10 then 20 gives 10.
INSTANTIATE_TEST_SUITE_P(CommandLine, FpsOption,
                         ::testing::Values(FpsCase{"zero", {"--record", "v.mp4", "--fps", "0"}, 30},
                                           FpsCase{"max", {"--fps", "120"}, 120}, FpsCase{"plus", {"--fps", "+24"}, 24},
                                           FpsCase{"too_many", {"--fps", "121"}, 30},
                                           FpsCase{"word", {"--fps", "fast"}, 30}, FpsCase{"last", {"--fps"}, 30},
                                           FpsCase{"first_counts", {"--fps", "10", "--fps", "20"}, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnsignedCase {
    const char* name;
    const char* text;
    std::optional<uint64_t> value;
};

class EnlargeOption : public ::testing::TestWithParam<UnsignedCase> {};

// The full 64-bit range is accepted. 18446744073709551615 is the largest value, and one more must
// give nothing instead of wrapping to 0. A plus sign needs at least one digit after it.
TEST_P(EnlargeOption, UnsignedDecimal) {
    EXPECT_EQ(options_of({"--enlarge", GetParam().text}).enlarge, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EnlargeOption,
                         ::testing::Values(UnsignedCase{"two", "2", 2}, UnsignedCase{"plus", "+3", 3},
                                           UnsignedCase{"lone_plus", "+", std::nullopt},
                                           UnsignedCase{"minus", "-1", std::nullopt},
                                           UnsignedCase{"empty", "", std::nullopt},
                                           UnsignedCase{"max", "18446744073709551615", UINT64_MAX},
                                           UnsignedCase{"above_64_bits", "18446744073709551616", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartOptions, OptionValueTakesTheNextArgumentWhateverItIs) {
    // A value is not used up by the option before it. --open takes "--ask" as its value, and --ask
    // is still found at its own place and takes "x".
    auto o = options_of({"--open", "--ask", "x"});
    EXPECT_EQ(o.open, "--ask");
    EXPECT_EQ(o.ask, "x");
    // An option at the very end has no value and counts as not given.
    EXPECT_FALSE(options_of({"--theme"}).theme.has_value());
    // The first of two equal options wins, and the letter case of its value is kept.
    EXPECT_EQ(options_of({"--theme", "Dark", "--theme", "light"}).theme, "Dark");
}

TEST(StartOptions, LoneScreenshotUsesTheCurrentFolder) {
    // Without --do, a screenshot becomes a script of one step, and neither --out nor --record
    // changes it. Both take effect in SentenceRuns below.
    auto o = options_of({"--screenshot", "s.png", "--out", "elsewhere", "--record", "v.mp4"});
    auto* run = std::get_if<talvio::ScriptSource>(&o.automation);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->out, ".");
    ASSERT_EQ(run->script.steps.size(), 1u);
    EXPECT_EQ(talvio::describe_action(run->script.steps[0].action), "screenshot s.png");
    EXPECT_FALSE(run->script.record.has_value());
}

TEST(StartOptions, SentenceRuns) {
    // --frames takes no value, so the --out after it is still read as an option. The rate of 0
    // falls back to 30.
    auto o = options_of(
        {"--do", "open it", "--screenshot", "s.png", "--record", "v.mp4", "--fps", "0", "--frames", "--out", "o"});
    auto* run = std::get_if<talvio::ScriptSource>(&o.automation);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->out, "o");
    // The sentence runs before the screenshot, so the picture shows its outcome.
    ASSERT_EQ(run->script.steps.size(), 2u);
    EXPECT_EQ(talvio::describe_action(run->script.steps[0].action), "do open it");
    EXPECT_EQ(talvio::describe_action(run->script.steps[1].action), "screenshot s.png");
    ASSERT_TRUE(run->script.record.has_value());
    EXPECT_EQ(run->script.record->fps, 30u);
    EXPECT_TRUE(run->script.record->frames);

    // With --plan the sentence is planned and not run, so the script keeps that one step and drops
    // both the screenshot and the recording.
    auto planned = options_of({"--do", "open it", "--screenshot", "s.png", "--plan", "--record", "v.mp4"});
    auto* plan = std::get_if<talvio::ScriptSource>(&planned.automation);
    ASSERT_EQ(plan->script.steps.size(), 1u);
    EXPECT_EQ(talvio::describe_action(plan->script.steps[0].action), "plan open it");
    EXPECT_FALSE(plan->script.record.has_value());
}

TEST(StartOptions, ControlIgnoresRecordAndScriptWins) {
    // --control takes precedence over --do: the result is a control source, although a sentence
    // was given as well. Without --out its folder is the current one.
    auto control = options_of({"--control", "--record", "v.mp4", "--do", "x"});
    auto* c = std::get_if<talvio::ControlSource>(&control.automation);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->out, ".");
    // --headless alone selects no automation, which is the empty alternative of the variant.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(options_of({"--headless"}).automation));
}

TEST(StartOptions, UnreadableScriptEndsWithStatusTwo) {
    // The reader returns the status and message and does not end the process itself, so a failed
    // start can be examined here.
    auto read = talvio::read_start_options({"--script", "/nonexistent/x.json"});
    auto* early = std::get_if<talvio::EarlyExit>(&read);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->status, 2);
    EXPECT_EQ(early->message, "could not read the script /nonexistent/x.json: No such file or directory");
}

TEST(StartOptions, HugeScriptArgumentIsQuotedClipped) {
    // A name of 100000 letters is far beyond what file systems allow, so the system refuses the
    // path before any file is looked for.
    const std::string path = "/nonexistent/" + std::string(100000, 'a');
    auto read = talvio::read_start_options({"--script", path});
    auto* early = std::get_if<talvio::EarlyExit>(&read);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->message, "could not read the script " + tal::clip_for_message(path) + ": File name too long");
    // The expected text above is built with the same clipping function, so this bound is what
    // shows that the path was really shortened.
    EXPECT_LT(early->message.size(), 300u);
}

TEST(StartOptions, ScriptThatIsNotUtf8CannotBeRead) {
    auto dir = test::make_temp_dir("script");
    auto path = (dir / "bad.json").string();
    // Each case: the file, and the byte where its UTF-8 goes wrong (a sequence cut short, an overlong
    // form, a byte that begins none).
    for (const auto& [text, at] : {std::pair<std::string, int>{"[\"\xff\"]", 2}, {"[\"\xc3\xa9\xc3\"]", 4},
                                   {"[\"ok\", \"\xc0\xaf\"]", 8}, {std::string("\xe2\x82"), 0}}) {
        // The cases share one path, so each must truncate what the last one wrote. The temporary
        // stream closes at the end of this statement, which puts the bytes in the file before the
        // reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        auto read = talvio::read_start_options({"--script", path});
        auto* early = std::get_if<talvio::EarlyExit>(&read);
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(early->message, "could not read the script " + path +
                                      ": stream did not contain valid UTF-8 (at byte " + std::to_string(at) +
                                      ", counted from 0)");
    }
    std::filesystem::remove_all(dir);
}

// A script file larger than a script may be is refused by its size, unread: one set step of 50 MB
// never reaches the JSON reader. One byte less is read (and judged as a script).
TEST(StartOptions, ScriptFileIsMeasuredBeforeItIsRead) {
    auto dir = test::make_temp_dir("script");
    const std::string head = R"([{"action": "set", "target": "x", "value": ")";
    // The two sizes are one byte over the limit, 4194305, and 50 MB, which is 52428800.
    for (size_t size : {talvio::largest_script_bytes + 1, size_t{50} << 20}) {
        auto path = (dir / "big.json").string();
        // The 3 stands for the closing quote, brace and bracket, so head, filler and ending add up
        // to exactly the wanted size.
        std::ofstream(path) << head << std::string(size - head.size() - 3, 'a') << "\"}]";
        ASSERT_EQ(std::filesystem::file_size(path), size);
        auto read = talvio::read_start_options({"--script", path});
        auto* early = std::get_if<talvio::EarlyExit>(&read);
        ASSERT_NE(early, nullptr) << size;
        EXPECT_EQ(early->status, 2);
        // The message names the limit and not the size of the file, so both cases expect the same
        // text.
        EXPECT_EQ(early->message, "could not read the script " + path + ": larger than 4194304 bytes") << size;
    }
    auto path = (dir / "most.json").string();
    // Exactly the largest size is still allowed. The start fails for another reason, and the check
    // below asks only that size is not the one given.
    std::ofstream(path) << head << std::string(talvio::largest_script_bytes - head.size() - 3, 'a') << "\"}]";
    auto read = talvio::read_start_options({"--script", path});
    auto* early = std::get_if<talvio::EarlyExit>(&read);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->message.find("larger than"), std::string::npos) << early->message;
    std::filesystem::remove_all(dir);
}

// Each function creates its own kind of object at a path where nothing exists yet, and error is
// the end of the message expected for it.
struct ScriptPathCase {
    const char* name;
    void (*make)(const std::filesystem::path& path);
    const char* error;
};

void script_folder(const std::filesystem::path& p) { std::filesystem::create_directory(p); }
// Opening a fifo for reading normally waits for a writer, and none ever comes here, so a reader
// that did not look at the file's kind first could hang.
void script_fifo(const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }
// The path is a link, so the kind has to be that of its target. Reading /dev/zero never reaches an
// end, and removing the folder later deletes the link, not the device.
void script_dev_zero(const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }

class ScriptPath : public ::testing::TestWithParam<ScriptPathCase> {};

// Each answers at once with the message of an unreadable script: nothing waits or reads forever.
TEST_P(ScriptPath, NotARegularFileCannotBeRead) {
    auto dir = test::make_temp_dir("script");
    auto path = (dir / "tour.json").string();
    GetParam().make(path);
    auto read = talvio::read_start_options({"--script", path});
    auto* early = std::get_if<talvio::EarlyExit>(&read);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->status, 2);
    // A folder is reported in the system's own words, while the other two share the reader's text
    // for anything else that is not a regular file.
    EXPECT_EQ(early->message, "could not read the script " + path + ": " + GetParam().error);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ScriptPath,
                         ::testing::Values(ScriptPathCase{"folder", script_folder, "Is a directory"},
                                           ScriptPathCase{"fifo", script_fifo, "not a regular file"},
                                           ScriptPathCase{"dev_zero", script_dev_zero, "not a regular file"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExtentCase {
    const char* name;
    float points;
    int pixels;
};

class WindowExtent : public ::testing::TestWithParam<ExtentCase> {};

// Converting a float that does not fit into an int is undefined in C++, so infinities and 1e30
// have to be bounded while they are still floats.
TEST_P(WindowExtent, RangeCheckedBeforeConversion) {
    // The 860 is the fallback, and the table expects it for NaN alone. Other values are rounded
    // and bounded: 799.5 gives 800, while 0.2 would round to 0 and is raised to 1.
    EXPECT_EQ(talvio::window_extent(GetParam().points, 860), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowExtent,
    ::testing::Values(ExtentCase{"rounded", 799.5f, 800}, ExtentCase{"at_least_one", 0.2f, 1},
                      ExtentCase{"negative", -5.0f, 1}, ExtentCase{"nan_falls_back", std::nanf(""), 860},
                      ExtentCase{"infinity", std::numeric_limits<float>::infinity(), talvio::max_window_extent},
                      ExtentCase{"minus_infinity", -std::numeric_limits<float>::infinity(), 1},
                      ExtentCase{"huge", 1e30f, talvio::max_window_extent},
                      ExtentCase{"largest", 32767.0f, talvio::max_window_extent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizeOption, NonFiniteSizesStillRead) {
    // The option is read as the command line gives it; the window start bounds it.
    auto size = options_of({"--size", "nanxinf"}).size;
    ASSERT_TRUE(size.has_value());
    // NaN is unequal even to itself, so comparing the pair as a whole could not work here.
    EXPECT_TRUE(std::isnan(size->first));
    EXPECT_EQ(talvio::window_extent(size->second, 860), talvio::max_window_extent);
}

}  // namespace

namespace {

// An empty screen means that its size is unknown. The expected value holds the width, the height
// and whether either was changed.
struct ClampCase {
    const char* name;
    int width, height;
    std::optional<std::pair<int, int>> screen;
    talvio::WindowPixels expected;
};

class WindowSizeClamp : public ::testing::TestWithParam<ClampCase> {};

// A size must lie between 640 by 480 and 7680 by 4320, and a known screen lowers the upper bound
// further. The sides are bounded separately.
TEST_P(WindowSizeClamp, StaysWithinTheWindowRangeAndTheScreen) {
    const ClampCase& c = GetParam();
    talvio::WindowPixels got = talvio::clamp_window_size(c.width, c.height, c.screen);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.clamped, c.expected.clamped);
}

const std::pair<int, int> full_hd{1920, 1080};

// With 800 by 20000 on the 1920 by 1080 screen, the width stays and the height becomes 1080, which
// already sets the flag. A 10000 by 10000 screen does not raise the upper bound. On a 320 by 200
// screen the least size wins, so the window may be larger than the screen.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowSizeClamp,
    ::testing::Values(
        ClampCase{"within", 1320, 860, full_hd, {1320, 860, false}},
        ClampCase{"the_screen_exactly", 1920, 1080, full_hd, {1920, 1080, false}},
        ClampCase{
            "huge_to_the_screen", talvio::max_window_extent, talvio::max_window_extent, full_hd, {1920, 1080, true}},
        ClampCase{"huge_without_a_screen", 16384, 16384, std::nullopt, {7680, 4320, true}},
        ClampCase{"huge_on_a_larger_screen", 99999, 99999, std::pair{10000, 10000}, {7680, 4320, true}},
        ClampCase{"tiny", 1, 1, full_hd, {640, 480, true}},
        ClampCase{"one_side", 800, 20000, full_hd, {800, 1080, true}},
        ClampCase{"small_screen_keeps_the_least", 2000, 2000, std::pair{320, 200}, {640, 480, true}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The expected settings are listed as file, rate, hold, pointer and frames.
struct RecordMergeCase {
    const char* name;
    const char* script;  // the script's "record" member, or empty for none
    Args args;
    talvio::RecordSettings expected;
};

class RecordMerge : public ::testing::TestWithParam<RecordMergeCase> {};

// The command line names the file; the script keeps its hold and pointer, and its rate unless
// --fps is given; frames are kept when either side asks.
TEST_P(RecordMerge, CommandLineAndScriptRecordCombine) {
    const RecordMergeCase& c = GetParam();
    auto dir = test::make_temp_dir("record-merge");
    auto path = (dir / "tour.json").string();
    // With a record member the file reads {"record": ..., "steps": []}, and without one just
    // {"steps": []}. An empty list of steps is a valid script, so the recording can be tested
    // alone.
    std::ofstream(path) << "{" << (std::string(c.script).empty() ? "" : std::string("\"record\": ") + c.script + ", ")
                        << "\"steps\": []}";
    Args args{"--script", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto o = options_of(args);
    // The script has been read by now, and removing the folder before the fatal checks means that
    // a failure leaves nothing behind.
    std::filesystem::remove_all(dir);
    auto* run = std::get_if<talvio::ScriptSource>(&o.automation);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->script.record.has_value());
    const talvio::RecordSettings& r = *run->script.record;
    EXPECT_EQ(r.file, c.expected.file);
    EXPECT_EQ(r.fps, c.expected.fps);
    EXPECT_FLOAT_EQ(r.hold, c.expected.hold);
    EXPECT_EQ(r.pointer, c.expected.pointer);
    EXPECT_EQ(r.frames, c.expected.frames);
}

// The values differ from the defaults of 30, 1.2 and true seen in the table, so a setting that was
// reset instead of kept shows up.
constexpr const char* own_record = R"({"file": "a.mp4", "fps": 12, "hold": 0.5, "pointer": false})";

// An --fps that cannot be read still counts as given: "x" replaces the script's 12 with 30,
// whereas leaving the option out keeps 12.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, RecordMerge,
    ::testing::Values(
        RecordMergeCase{"script_alone", own_record, {}, {"a.mp4", 12, 0.5f, false, false}},
        RecordMergeCase{
            "file_from_the_command_line", own_record, {"--record", "b.mp4"}, {"b.mp4", 12, 0.5f, false, false}},
        RecordMergeCase{
            "explicit_fps_wins", own_record, {"--record", "b.mp4", "--fps", "24"}, {"b.mp4", 24, 0.5f, false, false}},
        RecordMergeCase{"malformed_fps_is_thirty",
                        own_record,
                        {"--record", "b.mp4", "--fps", "x"},
                        {"b.mp4", 30, 0.5f, false, false}},
        RecordMergeCase{"frames_from_the_command_line",
                        own_record,
                        {"--record", "b.mp4", "--frames"},
                        {"b.mp4", 12, 0.5f, false, true}},
        RecordMergeCase{"frames_from_the_script",
                        R"({"file": "a.mp4", "frames": true})",
                        {"--record", "b.mp4"},
                        {"b.mp4", 30, 1.2f, true, true}},
        RecordMergeCase{"no_script_record", "", {"--record", "b.mp4", "--fps", "5"}, {"b.mp4", 5, 1.2f, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
