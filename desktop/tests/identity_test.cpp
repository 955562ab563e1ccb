/*
 * Checks how the program reads and rewrites its own argument list, and the names it reports. One
 * helper gathers the values of a repeated flag, another drops a flag, and a third builds the
 * command that starts the program again inside xvfb-run. All work on plain vectors of strings, so
 * whole results are compared, order included.
 */
#include "base/identity.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

#include "entry/headless.hpp"
#include "data/index.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using Args = std::vector<std::string>;

struct OnlyCase {
    const char* name;
    Args args;
    Args ids;
};

class CollectOnlyIds : public ::testing::TestWithParam<OnlyCase> {};

TEST_P(CollectOnlyIds, Collects) { EXPECT_EQ(talvio::collect_only_ids(GetParam().args), GetParam().ids); }

// Each word after an `--only` counts, even one that is itself a flag: `--only --only x` gives
// `--only` from the first and `x` from the second. A last `--only` with nothing after it adds
// nothing.
INSTANTIATE_TEST_SUITE_P(CommandLine, CollectOnlyIds,
                         ::testing::Values(OnlyCase{"two_ids",
                                                    {"--course", "c.json", "--only", "a", "--out", "o", "--only", "b"},
                                                    {"a", "b"}},
                                           OnlyCase{"trailing_only", {"--course", "c.json", "--only"}, {}},
                                           OnlyCase{"only_after_only", {"--only", "--only", "x"}, {"--only", "x"}},
                                           OnlyCase{"repeats_stay", {"--only", "a", "--only", "a"}, {"a", "a"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArgsWithoutHeadless, RemovesOnlyTheExactFlag) {
    Args args{"--script", "t.json", "--headless", "--out", "o", "--headless=1", "--Headless", "--headless"};
    EXPECT_EQ(talvio::args_without_headless(args),
              (Args{"--script", "t.json", "--out", "o", "--headless=1", "--Headless"}));
}

TEST(Headless, RestartCommandLine) {
    // The flag is gone from the inner command, however often it was given. The server's options
    // stay one argument, spaces and all, because `-s` takes a single word.
    EXPECT_EQ(talvio::xvfb_command("/opt/prog", {"--script", "t.json", "--headless", "--headless", "--out", "o"}),
              (Args{"xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp -noreset", "/opt/prog", "--script",
                    "t.json", "--out", "o"}));
    auto self = talvio::own_executable_path();
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->front(), '/');
}

TEST(ProgramIdentity, Names) {
    EXPECT_EQ(talvio::program_name(), "talvio-computational-biology");
    EXPECT_EQ(talvio::version_line(), "TALVIO Computational Biology 1.5.0 (model computational_biology)");
}

}  // namespace
