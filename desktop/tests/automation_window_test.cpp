// The program driven by scripts, control lines and sentences on a private X server: the exact
// report lines, the exit status, the files that steps write, and bad scripts stopped before the
// window opens.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "case_names.hpp"
#include "process_helpers.hpp"
#include "tal/json.hpp"
#include "virtual_display.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process to its end and judges it by its exit status, its
// output streams and the files it leaves. The fixture gives each test its own work folder, X
// display and environment; run() feeds the standard input from a file and collects the result. An
// accepted script ends with a "done" line, while a control run answers line by line with JSON that
// carries the state. The tests of questions pick an answer by its position in the output and read
// its state. Commands of one run share one process, so the next question meets the page the last
// one left.
TALVIO_PRINT_CASES_BY_NAME

struct Outcome {
    int status = -1;
    std::string out, err;
};

// One run of the program with the standard input read from `input`, on a private 1920x1200 screen.
class Driven : public ::testing::Test {
protected:
    // The work folder is made before the check for Xvfb, because TearDown runs after a skipped
    // SetUp too and removes it. ASSERT_TRUE ends SetUp when the server does not start, which keeps
    // the test body from running without a display.
    void SetUp() override {
        work = test::make_temp_dir("driven");
        if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.start(work, "1920x1200x24")) << test::read_file(work / "xvfb.err");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["DISPLAY"] = x.display;
    }
    void TearDown() override {
        // A failed test keeps its folder, with the input, the captured streams and the written
        // files, for a look afterwards.
        if (!HasFailure()) fs::remove_all(work);
    }

    Outcome run(std::vector<std::string> args, const std::string& input = "") {
        // The unnamed stream closes at the end of this statement, so the whole input is on disk
        // before the program starts. Binary mode keeps a carriage return or a byte 0xFF as the
        // test wrote it.
        std::ofstream(work / "in.txt", std::ios::binary) << input;
        std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The work folder is also the working directory, which is why a relative --out folder such
        // as "o" is found again under work.
        const test::Run r = test::run_command(argv, env, work, work / "out.txt", work / "err.txt", work / "in.txt");
        return Outcome{r.status, r.out, r.err};
    }

    // Writes the same s.json each time, so a second call in one test replaces the first script.
    // The returned path is also the prefix BadScript expects before its message.
    std::string script(const std::string& text) {
        std::ofstream(work / "s.json") << text;
        return (work / "s.json").string();
    }

    fs::path work;
    test::VirtualDisplay x;
    std::map<std::string, std::string> env;
};

struct ScriptRunCase {
    const char* name;
    const char* script;
    const char* out;
    int status;
};

// WithParamInterface adds only the parameter, since Driven already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class ScriptRun : public Driven, public ::testing::WithParamInterface<ScriptRunCase> {};

TEST_P(ScriptRun, ExactLinesAndStatus) {
    Outcome o = run({"--script", script(GetParam().script)});
    EXPECT_EQ(o.out, GetParam().out) << o.err;
    EXPECT_EQ(o.status, GetParam().status) << o.err;
}

// A failed step and a quit both end the run, and both are counted: ["home","copy answer","home"]
// stops at step 2 because no capability is open, so the closing line says 2 steps and the third
// entry gets no line. An empty list still gives the closing line, with 0 steps and ok true.
INSTANTIATE_TEST_SUITE_P(
    Driven, ScriptRun,
    ::testing::Values(ScriptRunCase{"no_steps", "[]", "{\"done\":true,\"steps\":0,\"ok\":true}\n", 0},
                      ScriptRunCase{
                          "failed_step_ends_the_run", R"(["home","copy answer","home"])",
                          "{\"step\":1,\"action\":\"home\",\"ok\":true}\n"
                          "{\"step\":2,\"action\":\"copy answer\",\"ok\":false,\"error\":\"no capability is open\"}\n"
                          "{\"done\":true,\"steps\":2,\"ok\":false}\n",
                          1},
                      ScriptRunCase{"quit_ends_the_run", R"(["home","quit","home"])",
                                    "{\"step\":1,\"action\":\"home\",\"ok\":true}\n"
                                    "{\"step\":2,\"action\":\"quit\",\"ok\":true}\n"
                                    "{\"done\":true,\"steps\":2,\"ok\":true}\n",
                                    0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadScriptCase {
    const char* name;
    const char* script;
    const char* message;  // after "{path}: "
};

class BadScript : public Driven, public ::testing::WithParamInterface<BadScriptCase> {};

// Status 2 sets a refused script apart from a run whose step failed, which ends with 1. Nothing
// may reach the standard output, not even the closing line.
TEST_P(BadScript, StopsBeforeTheWindow) {
    std::string path = script(GetParam().script);
    Outcome o = run({"--script", path});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    std::string start = path + ": " + GetParam().message;
    // Only the start is compared, because for a script cut short the JSON parser's own words
    // follow the message.
    EXPECT_TRUE(o.err.starts_with(start)) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // The log need not exist; if it does, it must hold no "window open" entry.
    EXPECT_FALSE(fs::exists(work / "data" / "talvio" / "talvio.log") &&
                 test::read_file(work / "data" / "talvio" / "talvio.log").find("window open") != std::string::npos);
}

// Steps are counted by their place in the list, notes included: in ["# note","home",7] the 7 is
// step 3. The 600x400 case has no "steps" either, yet the size is what gets reported, so the size
// is judged before the missing list.
INSTANTIATE_TEST_SUITE_P(Driven, BadScript,
                         ::testing::Values(BadScriptCase{"no_steps", "{}", "the script has no \"steps\" list\n"},
                                           BadScriptCase{
                                               "number_step", R"(["# note","home",7])",
                                               "step 3: an action is a string or an object {\"action\": ...}\n"},
                                           BadScriptCase{"small_size", R"({"size":"600x400"})",
                                                         "600x400: the window is between 640x480 and 7680x4320\n"},
                                           BadScriptCase{"zero_fps", R"({"record":{"fps":0},"steps":[]})",
                                                         "\"0\": frames a second, 1 to 120\n"},
                                           BadScriptCase{"cut_short", "[1,", "the script is not valid JSON: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the four input lines the blank one gets neither an answer nor a step number, so three answers
// come back, numbered 1 to 3. The carriage return is dropped before the action is echoed. The lone
// brace is taken as JSON and fails, but unlike in a script the run goes on to quit, and the status
// stays 0.
TEST_F(Driven, ControlLinesEachAnsweredWithTheState) {
    Outcome o = run({"--control"}, "home\r\n\n{\nquit\n");
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out;
    for (const auto& line : lines) {
        EXPECT_NE(line.find(",\"state\":{"), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("}}")) << line;
    }
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"home","ok":true,"state":)")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"{","ok":false,"error":"not valid JSON: )")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with(R"({"step":3,"action":"quit","ok":true,"state":)")) << lines[2];
}

// run() leaves in.txt empty here, so the program meets the end of its input at once: no answer, no
// closing line, and status 0.
TEST_F(Driven, EmptyControlInputEndsQuietly) {
    Outcome o = run({"--control"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
}

// A line with bytes that are not UTF-8 is that line's error; the lines after it still run.
TEST_F(Driven, BytesThatAreNotUtf8AreThatLinesError) {
    Outcome o = run({"--control"}, "home\nbad \xff\nquit\n");
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out;
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"home","ok":true,)")) << lines[0];
    // The bad byte is echoed as the replacement character U+FFFD, so the answer itself stays valid
    // UTF-8. Line and step are both 2 here because no blank line comes before.
    EXPECT_TRUE(lines[1].starts_with("{\"step\":2,\"action\":\"bad \ufffd\",\"ok\":false,\"error\":\"line 2 is not UTF-8\","))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with(R"({"step":3,"action":"quit","ok":true,)")) << lines[2];
}

TEST_F(Driven, SetWithoutWaitIsReportedBeforeTheRecompute) {
    // The first wait lets the opening's own computation finish; without it the idle:false in the
    // third answer could come from the opening instead of the set.
    Outcome o = run({"--control"},
                    "open computational_biology/bio_gc_content\nwait idle\n"
                    "{\"action\":\"set\",\"input\":\"seq\",\"value\":\"GGCC\",\"wait\":false}\nwait idle\n");
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 4u) << o.out;
    EXPECT_NE(lines[2].find("\"ok\":true"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"idle\":false"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"idle\":true"), std::string::npos) << lines[3];
}

// The first eight bytes of a PNG, then its header's width and height.
std::pair<uint32_t, uint32_t> png_size(const std::string& bytes) {
    // Width and height lie at bytes 16 to 19 and 20 to 23, after the 8-byte signature and the
    // header chunk's 4-byte length and 4-byte name, so 24 bytes are enough. Anything shorter or
    // with another start gives {0, 0}, which matches no expected size.
    if (bytes.size() < 24 || !bytes.starts_with("\x89PNG")) return {0, 0};
    // Reads four bytes, highest first. The cast to uint8_t comes before widening because char may
    // be signed: 1200 is stored as 00 00 04 B0, and a negative B0 would spread ones over the upper
    // bits instead of giving 1024 + 176.
    auto be = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {be(16), be(20)};
}

TEST_F(Driven, StepsWriteTheirFilesUnderTheOutFolder) {
    // The failing screenshot stands last, because a failed step ends the run and steps after it
    // would leave no line.
    std::string s = script(R"({"size":"1200x800","steps":[
        "screenshot shot.png",
        "screenshot sub/dir/cut.png 10,20,30,40",
        "state out.json",
        {"action":"resize","width":1600,"height":1000},
        "screenshot bad.xyz"]})");
    Outcome o = run({"--script", s, "--out", "o"});
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 6u) << o.out << o.err;
    EXPECT_EQ(
        lines[0],
        R"({"step":1,"action":"screenshot shot.png","ok":true,"file":"o/shot.png","width":1200,"height":800,"renderer":"glow"})");
    EXPECT_EQ(png_size(test::read_file(work / "o/shot.png")), (std::pair<uint32_t, uint32_t>{1200, 800}));
    // The four numbers are a corner, then width and height: the image is 30 by 40, not the 20 by
    // 20 that two corners would give. The step also makes the folders sub/dir, which did not exist
    // before.
    EXPECT_EQ(
        lines[1],
        R"({"step":2,"action":"screenshot sub/dir/cut.png 10,20,30,40","ok":true,"file":"o/sub/dir/cut.png","width":30,"height":40,"renderer":"glow"})");
    EXPECT_EQ(png_size(test::read_file(work / "o/sub/dir/cut.png")), (std::pair<uint32_t, uint32_t>{30, 40}));
    EXPECT_EQ(lines[2], R"({"step":3,"action":"state out.json","ok":true,"file":"o/out.json"})");
    std::string state = test::read_file(work / "o/out.json");
    EXPECT_TRUE(state.starts_with("{\n  \"") && state.ends_with("}\n")) << state.substr(0, 40);
    // An action given as an object is reported in its written form, here "resize 1600x1000".
    EXPECT_EQ(lines[3], R"({"step":4,"action":"resize 1600x1000","ok":true,"width":1600.0,"height":1000.0})");
    EXPECT_TRUE(lines[4].starts_with(R"({"step":5,"action":"screenshot bad.xyz","ok":false,"error":"could not save )"))
        << lines[4];
    EXPECT_EQ(lines[5], R"({"done":true,"steps":5,"ok":false})");
    EXPECT_EQ(o.status, 1);
}

TEST_F(Driven, PlanOnlySentenceIsReportedAndEndsTheRun) {
    // The error is compared only up to its opening quote, so its wording is left open. The failed
    // plan counts as the run's one step and gives status 1, as a failed script step does.
    Outcome o = run({"--do", "xyzzy", "--plan"});
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 2u) << o.out << o.err;
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"plan xyzzy","ok":false,"error":")")) << lines[0];
    EXPECT_EQ(lines[1], R"({"done":true,"steps":1,"ok":false})");
    EXPECT_EQ(o.status, 1);
}

// Questions about the user's own texts (several sequences, a choice the worked example does not
// use, a tree with leaf states) are read as their capability with the values written, and the page
// answers them, not its worked example.
TEST_F(Driven, AskedQuestionsWithTheUsersOwnTextsAreReadWithTheirValues) {
    struct Asked {
        const char* question;
        std::vector<std::pair<std::string, std::string>> values;  // symbol, value as read
        const char* result;                                        // the first answer value's symbol
        const char* digits;                                        // and its digits
    };
    // The expected digits can be followed by hand. For Tajima's D the six sequences differ at 5
    // sites and by 31/15 = 2.067 on average per pair, below 5 / 2.2833 = 2.190, so D is negative.
    // GGATCC, the BamHI site, occurs once. For the tree the fewest changes at the four sites are
    // 1, 1, 1 and 2, which add up to 5.
    const Asked asked[] = {
        {"Tajima's D: seqs = ATGCTAGCTAGGAC ATGCTTGCTAGGAC ATGATAGCTAGCAC ATGCTAGCAAGGAC ATGCTTGCTAGCAC ATGCTAGCTAGGTC",
         {{"seqs", "ATGCTAGCTAGGAC ATGCTTGCTAGGAC ATGATAGCTAGCAC ATGCTAGCAAGGAC ATGCTTGCTAGCAC ATGCTAGCTAGGTC"}},
         "D",
         "-0.314656962875"},
        {"Restriction sites: seq = TTGGATCCAAGCTTACGAATTCGG, enzyme = BamHI",
         {{"seq", "TTGGATCCAAGCTTACGAATTCGG"}, {"enzyme", "BamHI"}},
         "n_sites",
         "1"},
        {"Parsimony score: tree = ((A,B),(C,(D,E))), states = A:ACGT B:ACTT C:GCTA D:GGTA E:GGTT",
         {{"tree", "((A,B),(C,(D,E)))"}, {"states", "A:ACGT B:ACTT C:GCTA D:GGTA E:GGTT"}},
         "score",
         "5"},
    };
    std::string input;
    // Each question is followed by a wait, so question i has its ask answer at 2i and the settled
    // state at 2i + 1; for the second question that is lines[3].
    for (const Asked& a : asked) input += std::string("ask ") + a.question + "\nwait idle\n";
    Outcome o = run({"--control"}, input);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 2 * std::size(asked)) << o.out << o.err;
    // A null object, a missing key or a value that is no string all become "(none)", so a wrong
    // shape shows up as a failed comparison instead of a null dereference.
    auto text_at = [](const tal::json::Value* object, std::string_view key) {
        const tal::json::Value* member = object != nullptr ? object->find(key) : nullptr;
        return member != nullptr && member->is_string() ? member->text() : std::string("(none)");
    };
    for (size_t i = 0; i < std::size(asked); ++i) {
        const Asked& a = asked[i];
        auto line = tal::json::parse(lines[2 * i + 1]);
        ASSERT_TRUE(line.ok()) << lines[2 * i + 1];
        const tal::json::Value* state = line.value->find("state");
        ASSERT_NE(state, nullptr) << lines[2 * i + 1];
        const tal::json::Value* reading = state->find("reading");
        ASSERT_NE(reading, nullptr) << lines[2 * i + 1];
        EXPECT_EQ(text_at(reading, "question"), a.question);
        EXPECT_EQ(text_at(reading, "status"), "read as") << a.question;
        std::vector<std::pair<std::string, std::string>> read;
        if (const tal::json::Value* values = reading->find("values"))
            for (const tal::json::Value& v : values->items()) read.emplace_back(text_at(&v, "symbol"), text_at(&v, "value"));
        EXPECT_EQ(read, a.values) << a.question;
        const tal::json::Value* answer = state->find("answer");
        ASSERT_NE(answer, nullptr) << lines[2 * i + 1];
        EXPECT_EQ(text_at(answer, "outcome"), "SOLVED") << a.question;
        // The flag is a JSON boolean, for which text_at would give "(none)", so it is compared in
        // its written form.
        EXPECT_EQ(tal::json::write(*answer->find("worked_example")), "false") << a.question;
        const tal::json::Value* results = answer->find("values");
        ASSERT_TRUE(results != nullptr && !results->items().empty()) << a.question;
        EXPECT_EQ(text_at(&results->items()[0], "symbol"), a.result) << a.question;
        EXPECT_EQ(text_at(&results->items()[0], "digits"), a.digits) << a.question;
    }
}

}  // namespace

// A question asked while a field of the page holds the keyboard (the one the question before left
// without a value) places its values in every field, that one too, and the answer is computed from
// them: the held field's own copy of its text does not stand in for the value placed.
struct FollowUpCase {
    const char* name;
    // Asked in this order in one run. The first has to leave the field named by symbol without a
    // value, or the last would find another field holding the keyboard, or none.
    std::vector<const char*> questions;
    const char* symbol;  // the field the first question left empty and focused
    const char* value;   // what the last question places in it
};

class FollowUpQuestion : public Driven, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(FollowUpQuestion, PlacesItsValueInTheHeldFieldAndComputesFromIt) {
    const FollowUpCase& c = GetParam();
    std::string input;
    for (const char* question : c.questions) input += std::string("ask ") + question + "\nwait idle\n";
    // The closing state command adds one line, so two questions give 2 * 2 + 1 = 5 answers and the
    // last holds the final page.
    input += "state\n";
    Outcome o = run({"--control"}, input);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 2 * c.questions.size() + 1) << o.out << o.err;
    auto line = tal::json::parse(lines.back());
    ASSERT_TRUE(line.ok()) << lines.back();
    const tal::json::Value* state = line.value->find("state");
    ASSERT_NE(state, nullptr) << lines.back();
    auto text_at = [](const tal::json::Value* object, std::string_view key) {
        const tal::json::Value* member = object != nullptr ? object->find(key) : nullptr;
        return member != nullptr && member->is_string() ? member->text() : std::string("(none)");
    };
    const tal::json::Value* inputs = state->find("inputs");
    const tal::json::Value* fields = inputs != nullptr ? inputs->find("fields") : nullptr;
    ASSERT_NE(fields, nullptr) << lines.back();
    // Tells a page that lacks the field apart from one whose field is empty.
    std::string placed = "(no field)";
    for (const tal::json::Value& field : fields->items())
        if (text_at(&field, "symbol") == c.symbol) placed = text_at(&field, "value");
    EXPECT_EQ(placed, c.value);
    const tal::json::Value* answer = state->find("answer");
    ASSERT_NE(answer, nullptr) << lines.back();
    EXPECT_EQ(text_at(answer, "outcome"), "SOLVED") << text_at(answer, "message");
}

// Three ways to leave a field empty: pH is not given, the Hill fit has no v, and the list [1, 2, ,
// 8] has a gap. The values that follow lie on exact curves: 10 * S / (1 + S) gives 5, 6.67, 8 and
// 8.89 for S = 1, 2, 4 and 8, and with I = 2 and an inhibition constant of 1 the 1 in the divisor
// becomes 3, as in 10 / (3 + 1) = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Driven, FollowUpQuestion,
    ::testing::Values(
        FollowUpCase{"net_charge_given_its_ph",
                     {"Protein net charge: seq = INGAR", "Protein net charge: seq = KKRPHDEWYC, pH = 6.5"},
                     "pH",
                     "6.5"},
        FollowUpCase{"michaelis_menten_after_a_hill_fit_without_rates",
                     {"Hill fit: S = [1, 2, 4, 8, 16]",
                      "Michaelis-Menten fit: S = [1, 2, 4, 8], v = [5, 6.6666666667, 8, 8.8888888889]"},
                     "v",
                     "5, 6.6666666667, 8, 8.8888888889"},
        FollowUpCase{"competitive_inhibition_after_a_refused_substrate",
                     {"Hanes-Woolf fit: S = [1, 2, , 8], v = [5, 6.6666666667, 8, 8.8888888889]",
                      "Competitive inhibition fit: S = [1, 2, 4, 8, 1, 2, 4, 8], I = [0, 0, 0, 0, 2, 2, 2, 2], "
                      "v = [5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273]"},
                     "S",
                     "1, 2, 4, 8, 1, 2, 4, 8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A word that points at another value ("same", "that", "the same") written for a sequence of any
// letters, or a protein's, is refused in the window naming both readings, as the planner refuses it:
// the field stays empty and nothing is computed, neither from the word's letters nor from the other
// sequence. Where the sequence cannot hold the word (a DNA "that"), the capability judges it as typed.
TEST_F(Driven, ReferenceWordsForASequenceAreRefusedInTheAskBoxNamingBothReadings) {
    struct Asked {
        const char* question;
        const char* symbol;   // the field the word was written for
        const char* field;    // what the field holds afterwards
        const char* message;  // a piece of the reading's message, or of the answer's for a capability's refusal
    };
    // Each letter of SAME is an amino acid code, so a protein field could take the word as a
    // sequence. THAT has an H, which is not among the letters the DNA or RNA message allows, so
    // only one reading is left there and the text stays in the field for the capability to refuse.
    const Asked asked[] = {
        {"Edit distance: seq1 = KITTEN, seq2 = same", "seq2", "",
         "'same' may be read two ways, as letters for seq2 or as the value of another input: write the value of "
         "seq2 itself"},
        {"Edit distance: seq1 = KITTEN, seq2 = that", "seq2", "",
         "'that' may be read two ways, as letters for seq2 or as the value of another input"},
        {"Edit distance: seq1 = KITTEN, seq2 = the same", "seq2", "",
         "'the same' may be read two ways, as letters for seq2 or as the value of another input"},
        {"Global protein alignment score: seq1 = HEAGAWGHEE, seq2 = same, open = -10, extend = -1", "seq2", "",
         "'same' may be read two ways, as letters of a protein for seq2 or as the value of another input"},
        {"GC content: seq = that", "seq", "that", "'that' must be a DNA (A, C, G, T) or RNA (A, C, G, U) sequence"},
    };
    std::string input;
    for (const Asked& a : asked) input += std::string("ask ") + a.question + "\nwait idle\nstate\n";
    Outcome o = run({"--control"}, input);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 3 * std::size(asked)) << o.out << o.err;
    auto text_at = [](const tal::json::Value* object, std::string_view key) {
        const tal::json::Value* member = object != nullptr ? object->find(key) : nullptr;
        return member != nullptr && member->is_string() ? member->text() : std::string("(none)");
    };
    for (size_t i = 0; i < std::size(asked); ++i) {
        const Asked& a = asked[i];
        // Three commands a question, so its state answer stands at 3i + 2.
        auto line = tal::json::parse(lines[3 * i + 2]);
        ASSERT_TRUE(line.ok()) << lines[3 * i + 2];
        const tal::json::Value* state = line.value->find("state");
        ASSERT_NE(state, nullptr) << lines[3 * i + 2];
        const tal::json::Value* answer = state->find("answer");
        ASSERT_NE(answer, nullptr) << a.question;
        EXPECT_NE(text_at(answer, "outcome"), "SOLVED") << a.question;
        // A reference word is refused by the reading and a DNA text by the answer, so both
        // messages are joined and searched as one.
        const std::string said = text_at(state->find("reading"), "message") + " | " + text_at(answer, "message");
        EXPECT_NE(said.find(a.message), std::string::npos) << a.question << ": " << said;
        const tal::json::Value* inputs = state->find("inputs");
        const tal::json::Value* fields = inputs != nullptr ? inputs->find("fields") : nullptr;
        ASSERT_NE(fields, nullptr) << a.question;
        std::string held = "(no field)";
        for (const tal::json::Value& field : fields->items())
            if (text_at(&field, "symbol") == a.symbol) held = text_at(&field, "value");
        EXPECT_EQ(held, a.field) << a.question;
    }
}

// A capability's refusal of a text the question wrote quotes that text in the window as the
// question's answer does: one message, whichever door shows it.
TEST_F(Driven, RefusedTextIsQuotedInTheWindowAsTheQuestionsAnswerQuotesIt) {
    // The x between the parents ends up in the first parent's text, so the quoted text is 'AaBb
    // x', which is no list of letter pairs.
    const char* question = "Phenotype ratio of a cross: parent1 = AaBb x parent2 = Aabb";
    Outcome o = run({"--control"}, std::string("ask ") + question + "\nwait idle\nstate\n");
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines = test::lines_of(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out << o.err;
    auto line = tal::json::parse(lines.back());
    ASSERT_TRUE(line.ok()) << lines.back();
    const tal::json::Value* state = line.value->find("state");
    const tal::json::Value* answer = state != nullptr ? state->find("answer") : nullptr;
    ASSERT_NE(answer, nullptr) << lines.back();
    const tal::json::Value* message = answer->find("message");
    ASSERT_TRUE(message != nullptr && message->is_string()) << lines.back();
    EXPECT_EQ(message->text(),
              "Phenotype ratio of a cross (complete dominance): parent1: 'AaBb x' must be letter pairs, one pair per "
              "locus (e.g. AaBb).");
}
