// The window's start on a private virtual X server: the command line's capability and question
// are computed at start (the state the window reports once settled shows the answer), and the
// window closes normally afterwards; the crash-test switch.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "case_names.hpp"
#include "tal/json.hpp"
#include "window_session.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using tal::json::Value;
using Args = std::vector<std::string>;

class WindowStart : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(open_display("start", "1600x1000x24"));
    }
    fs::path data() const { return work / "data" / "talvio"; }
    std::vector<fs::path> reports() const { return test::crash_reports_in(data()); }
    // With `control`, the standard input is a pipe the test writes control lines into.
    tal::Process spawn(const Args& args, bool control = false) {
        Args argv{TALVIO_PROGRAM, "--renderer", "glow"};
        argv.insert(argv.end(), args.begin(), args.end());
        if (control) argv.push_back("--control");
        tal::ProcessOptions options{control ? tal::Stdio::Pipe : tal::Stdio::Null, tal::Stdio::File, tal::Stdio::File};
        options.out_file = (work / "out.txt").string();
        options.err_file = (work / "err.txt").string();
        std::vector<std::string> environment;
        for (const auto& [k, v] : env) environment.push_back(k + "=" + v);
        options.environment = std::move(environment);
        auto started = tal::Process::start(argv, options);
        return started ? std::move(*started) : tal::Process();
    }
};

struct StartCase {
    const char* name;
    Args args;
    const char* view;        // "capability" or "model"
    const char* capability;  // the id of the open capability; "" for none
    const char* answer;      // the answer card's state, with its first value; "" for no card
    const char* question;    // the question the answer was read from; "" for none
};

class StartsAndCloses : public WindowStart, public ::testing::WithParamInterface<StartCase> {};

// The text of a member, "" when there is none.
std::string text_of(const Value* object, std::string_view key) {
    const Value* member = object && object->is_object() ? object->find(key) : nullptr;
    return member && member->is_string() ? member->text() : "";
}

// The answer card in a few words: "answer 9.7193" (its state and first value).
std::string answer_words(const Value& state) {
    const Value* answer = state.find("answer");
    if (!answer) return "";
    std::string words = text_of(answer, "state");
    if (const Value* rows = answer->find("values"); rows && rows->is_array() && !rows->items().empty())
        words += " " + text_of(&rows->items().front(), "value");
    return words;
}

TEST_P(StartsAndCloses, ComputesAtStartAndClosesNormally) {
    // Driven by control lines, the window reports its state once the start-up work has settled.
    Args args = GetParam().args;
    program = spawn(args, true);
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(data() / "talvio.log", "window open (renderer glow)"))
        << test::read_file(work / "err.txt");
    const bool sent = program.write_stdin("wait idle\n").has_value();
    const bool reported = sent && test::wait_for_text(work / "out.txt", "\n");
    ASSERT_TRUE(reported) << test::read_file(work / "err.txt");
    auto report = tal::json::parse(test::lines_of(test::read_file(work / "out.txt")).front());
    ASSERT_TRUE(report.ok() && report.value->find("state")) << test::read_file(work / "out.txt");
    const Value& state = *report.value->find("state");
    EXPECT_EQ(tal::json::write(*state.find("idle")), "true");
    EXPECT_EQ(text_of(&state, "view"), GetParam().view);
    EXPECT_EQ(text_of(state.find("capability"), "id"), GetParam().capability);
    EXPECT_EQ(answer_words(state), GetParam().answer);
    EXPECT_EQ(text_of(state.find("reading"), "question"), GetParam().question);

    // A stop signal closes the window as usual; the control run it cut short fails.
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(test::wait_status(program), 1);
    program.close_stdin();
    auto log = test::log_messages(data() / "talvio.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "closed normally (renderer glow)") << test::read_file(work / "err.txt");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(test::read_file(work / "err.txt").find("panicked"), std::string::npos)
        << test::read_file(work / "err.txt");
}

constexpr const char* ace_question = "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10";

INSTANTIATE_TEST_SUITE_P(
    Start, StartsAndCloses,
    ::testing::Values(StartCase{"capability_and_question",
                                {"--open", "computational_biology/bio_ace", "--ask", ace_question},
                                "capability",
                                "bio_ace",
                                "answer 9.7193",
                                ace_question},
                      StartCase{"alignment",
                                {"--open", "computational_biology/bio_global_alignment_score"},
                                "capability",
                                "bio_global_alignment_score",
                                "answer 0",
                                ""},
                      StartCase{"model_page", {"--open", "computational_biology/"}, "model", "", "", ""},
                      StartCase{"unknown_model", {"--open", "other_model/bio_ace"}, "model", "", "", ""},
                      StartCase{"unknown_key_blank_question",
                                {"--open", "computational_biology/bio_nothing", "--ask", "   "},
                                "model",
                                "",
                                "",
                                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault goes through the program's own handler: one message, a report, and the fault's own end.
TEST_F(WindowStart, NativeCrashTestEndsBySegmentationFaultWithAReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    env["TALVIO_CRASH_TEST"] = "native";
    tal::Process program = spawn({});
    ASSERT_GT(program.pid(), 0);
    auto status = program.wait();
    ASSERT_TRUE(status.has_value());
    ASSERT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGSEGV);
    const std::string err = test::read_file(work / "err.txt");
    const std::string message = "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find("the run crashed"), err.rfind("the run crashed")) << err;
    const std::vector<fs::path> found = reports();
    ASSERT_EQ(found.size(), 1u);
    const std::string report = test::read_file(found[0]);
    EXPECT_NE(report.find("\nkind: signal\nthread: main\nmessage: SIGSEGV\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos) << report;
}

// A data folder whose path leaves no room for a report's name (near the system's 4,096 bytes): the
// report, and its log line, go to talvio/ in the temporary folder instead, by the same folder rule.
TEST_F(WindowStart, ReportFallsBackToTheTemporaryFolderWhenTheDataFolderCannotHoldIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    fs::path deep = work / "deep";
    while (deep.native().size() + 200 < 4070) deep /= std::string(190, 'd');
    deep /= std::string(4070 - deep.native().size() - 8, 'e');
    ASSERT_TRUE(fs::create_directories(deep)) << deep.native().size();
    fs::create_directories(work / "tmp");
    env["XDG_DATA_HOME"] = deep.string();
    env["TMPDIR"] = (work / "tmp").string();
    env["TALVIO_CRASH_TEST"] = "native";
    tal::Process program = spawn({});
    ASSERT_GT(program.pid(), 0);
    auto status = program.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGSEGV);
    const std::string err = test::read_file(work / "err.txt");
    EXPECT_EQ(err.find("the run crashed"), err.rfind("the run crashed")) << err;
    EXPECT_NE(err.find("the run crashed: the program was ended by SIGSEGV\n"), std::string::npos) << err;
    const std::vector<fs::path> found = test::crash_reports_in(work / "tmp" / "talvio");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(test::read_file(found[0]).find("\nmessage: SIGSEGV\n"), std::string::npos);
    EXPECT_NE(test::read_file(work / "tmp" / "talvio" / "talvio.log").find("report " + found[0].string()),
              std::string::npos);
}

}  // namespace
