// How `--enlarge N` counts: from 0, as the program stores the figure's index, so that `--enlarge 0`
// opens the first figure, "1 of N", the figure the script step `enlarge 1` (counting from 1) opens.
// The usage says so. A teacher's `--enlarge 1` slide once showed the second figure unawares.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/identity.hpp"
#include "docs_pages.hpp"
#include "driven_window.hpp"
#include "entry/options.hpp"

namespace {

using namespace talvio;
using tal::json::Value;

// The enlarged figure of the state after the answer of a page opened with `--enlarge <n>`, and the
// one the step `enlarge 1` opens.
struct Enlarged {
    Value at_start, by_step;
};

Enlarged enlarged_with(const char* n) {
    const auto read = read_start_options({"--enlarge", n});
    EXPECT_TRUE(std::holds_alternative<StartOptions>(read));
    test::DrivenWindow w(1366, 768, 1.0f);
    // As the program's start does with the options it read.
    w.app.options.enlarge = std::get<StartOptions>(read).enlarge;
    w.app.pending_enlarge = w.app.options.enlarge;
    w.send("open computational_biology/bio_hardy_weinberg_test");
    w.frames_until_lines(1);
    Enlarged out;
    const Value state = w.state_of(0);
    if (const Value* e = state.find("enlarged")) out.at_start = *e;
    w.send("close");
    w.send("enlarge 1");
    w.frames_until_lines(3);
    const Value again = w.state_of(2);
    if (const Value* e = again.find("enlarged")) out.by_step = *e;
    return out;
}

TEST(EnlargeCount, EnlargeZeroOpensTheFirstFigureOneOfN) {
    const Enlarged e = enlarged_with("0");
    ASSERT_TRUE(e.at_start.is_object()) << "--enlarge 0 opened no figure";
    EXPECT_EQ(e.at_start.find("index")->as_double(), 1);
    EXPECT_GT(e.at_start.find("of")->as_double(), 1);
    ASSERT_TRUE(e.by_step.is_object());
    EXPECT_EQ(e.at_start.find("title")->text(), e.by_step.find("title")->text())
        << "--enlarge 0 and the step enlarge 1 open different figures";
}

TEST(EnlargeCount, EnlargeOneOpensTheSecondFigure) {
    const Enlarged e = enlarged_with("1");
    ASSERT_TRUE(e.at_start.is_object());
    EXPECT_EQ(e.at_start.find("index")->as_double(), 2);
}

TEST(EnlargeCount, TheUsageSaysHowEachCounts) {
    const std::string usage = usage_text();
    EXPECT_NE(usage.find("--enlarge N counts the figures from 0 (--enlarge 0 is the first, 1 of N)"), std::string::npos)
        << usage;
    EXPECT_NE(usage.find("the script step enlarge 1 counts from 1"), std::string::npos) << usage;
}

// The features page says it too, beside the step that counts from 1, its lines joined as a reader
// reads them.
TEST(EnlargeCount, TheFeaturesPageSaysHowEachCounts) {
    std::string page;
    for (const test::DocLine& line : test::body_lines(test::read_file(test::docs_folder() / "FEATURES.md")))
        page += line.text + " ";
    EXPECT_NE(page.find("`--enlarge N`, which counts the figures from 0 (`--enlarge 0` opens the first, \"1 of N\""),
              std::string::npos);
    EXPECT_NE(page.find("the script step `enlarge 1` counts from 1"), std::string::npos);
}

}  // namespace
