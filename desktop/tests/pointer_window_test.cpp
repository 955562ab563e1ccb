// A driven window on a private X server owns no pointer of the user's: the same tour takes the
// same picture wherever the real pointer rests, over a button of the window or outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tal/json.hpp"
#include "window_session.hpp"

namespace {

// The screen is larger than the window, which opens in its middle, so the pointer can rest
// outside the window as well as over it.
constexpr int screen_width = 1600, screen_height = 1000, window_width = 1280, window_height = 800;
constexpr int window_left = (screen_width - window_width) / 2, window_top = (screen_height - window_height) / 2;

class DrivenPointer : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb", "xdotool"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        // A server resets when its last client leaves, and its pointer goes back to the middle of
        // the screen: this one keeps it where it was put, as a desktop does.
        ASSERT_TRUE(open_display("driven-pointer",
                                 std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24",
                                 {"-noreset"}));
    }

    // The tour with the real pointer resting at (px, py) on the screen before the window opens: it
    // writes the state as `name`.json and the window's picture as `name`.png.
    test::Run tour(const std::string& name, int px, int py) {
        xdotool({"mousemove", std::to_string(px), std::to_string(py)});
        std::ofstream(work / "tour.json") << R"({"size":")" << window_width << "x" << window_height
                                          << R"(","theme":"light","steps":["open computational_biology/bio_upgma",)"
                                          << R"("state )" << name << R"(.json","screenshot )" << name << R"(.png"]})";
        return test::run_command(
            {TALVIO_PROGRAM, "--renderer", "glow", "--script", (work / "tour.json").string(), "--out", work.string()},
            env, work, work / (name + ".out"), work / (name + ".err"));
    }
};

TEST_F(DrivenPointer, TheUsersPointerShowsInNoPicture) {
    test::Run away = tour("away", 5, 5);
    ASSERT_EQ(away.status, 0) << away.out << away.err;
    // Where the Compute button stands, whose hover shows a tooltip over the inputs.
    auto state = tal::json::parse(test::read_file(work / "away.json"));
    ASSERT_TRUE(state.ok()) << state.error.message;
    const tal::json::Value* rects = state.value->find("rects");
    const tal::json::Value* button = rects ? rects->find("compute_button") : nullptr;
    ASSERT_TRUE(button && button->items().size() == 4u);
    auto at = [&](size_t i) { return int(button->items()[i].as_double()); };
    const int over_x = window_left + at(0) + at(2) / 2, over_y = window_top + at(1) + at(3) / 2;

    test::Run over = tour("over", over_x, over_y);
    ASSERT_EQ(over.status, 0) << over.out << over.err;
    const std::string away_picture = test::read_file(work / "away.png"),
                      over_picture = test::read_file(work / "over.png");
    ASSERT_FALSE(away_picture.empty());
    // The same pixels make the same file.
    EXPECT_TRUE(over_picture == away_picture)
        << "the picture with the pointer at " << over_x << "," << over_y
        << " differs from the one with the pointer outside the window; both are in " << work;
}

}  // namespace
