// Control runs driven through the real frame update in a toolkit context without a display: the
// step runner, the panels and a recording together, in the order the window runs them each frame,
// with the test's own clock, window pictures and jobs. Each report line is compared with the
// screen the frames drew: where a recorded step pointed, and which figures a settled report lists.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <tuple>

#include <fmt/format.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "app/frame_results.hpp"
#include "data/description.hpp"
#include "app/operations.hpp"
#include "automation/control.hpp"
#include "automation/run.hpp"
#include "case_names.hpp"
#include "driven_window.hpp"
#include "headless_ui.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"
#include "ui/answer_rules.hpp"
#include "ui/figure_rules.hpp"
#include "window/app.hpp"
#include "window/enlarged_figure.hpp"
#include "window/fonts.hpp"
#include "window/frame_update.hpp"

namespace {

using namespace talvio;
using namespace std::chrono_literals;
using tal::json::Value;
using test::DrivenWindow;

TALVIO_PRINT_CASES_BY_NAME

class DrivenFrames : public ::testing::Test, public DrivenWindow {
protected:
    DrivenFrames() : DrivenWindow(1280, 800, 1.0f) {}
};

// [x, y, width, height] of a named rectangle of a report, in pixels.
std::vector<double> rect_of(const Value& state, const std::string& name) {
    const Value* rects = state.find("rects");
    const Value* rect = rects ? rects->find(name) : nullptr;
    std::vector<double> numbers;
    if (rect && rect->is_array())
        for (const Value& v : rect->items()) numbers.push_back(v.as_double());
    return numbers;
}

std::string input_value(const Value& state, const std::string& symbol) {
    const Value* inputs = state.find("inputs");
    const Value* fields = inputs ? inputs->find("fields") : nullptr;
    if (fields && fields->is_array())
        for (const Value& field : fields->items())
            if (field.find("symbol") && field.find("symbol")->text() == symbol) return field.find("value")->text();
    return "?";
}

// On the Hardy-Weinberg page the inputs n_AA, n_Aa and n_aa differ only in case, and their rows
// are recorded in that name order: each set rings, and ends the pointer on, its own row.
TEST_F(DrivenFrames, RecordedSetsRingTheRowTheySet) {
    // Figures play no part here.
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    // A recording kept in memory, started before the control lines are read.
    app.automation->queued.push_back(Step{act::RecordStart{"", 10}, std::nullopt, true});
    for (const char* line : {"open computational_biology/bio_hardy_weinberg_test", "set n_Aa 400", "set n_aa 100"})
        send(line);
    for (size_t step = 0; step < 2; ++step) {
        const std::string symbol = step == 0 ? "n_Aa" : "n_aa";
        frames_until_lines(3 + step);
        ASSERT_EQ(lines.size(), 3 + step) << ::testing::PrintToString(lines);
        ASSERT_NE(lines.back().find("\"ok\":true"), std::string::npos) << lines.back();
        const Value state = state_of(2 + step);
        EXPECT_EQ(input_value(state, symbol), step == 0 ? "400" : "100");
        const std::vector<double> row = rect_of(state, "input:" + symbol);
        ASSERT_EQ(row.size(), 4u) << lines.back();
        ASSERT_NE(rect_of(state, "input:n_AA"), row) << "the rows must stand apart for the test to tell them";
        // The ring is drawn around the last target, which stays after the ring's frames; the
        // pointer rests where it clicked.
        const auto& recording = app.automation->recording;
        ASSERT_TRUE(recording && recording->focus && recording->pointer && recording->click) << symbol;
        const FractionRect& ring = *recording->focus;
        EXPECT_NEAR(ring.x * 1280, row[0], 0.5) << symbol;
        EXPECT_NEAR(ring.y * 800, row[1], 0.5) << symbol;
        EXPECT_NEAR(ring.width * 1280, row[2], 0.5) << symbol;
        EXPECT_NEAR(ring.height * 800, row[3], 0.5) << symbol;
        const Point pointer = *recording->pointer;
        EXPECT_NEAR(pointer.x * 1280, row[0] + row[2] / 2, 0.5) << symbol;
        EXPECT_NEAR(pointer.y * 800, row[1] + row[3] / 2, 0.5) << symbol;
        EXPECT_EQ(recording->click->at.x, pointer.x);
        EXPECT_EQ(recording->click->at.y, pointer.y);
    }
}

// Recorded tours at window sizes and scales where the inputs card shows few rows or is cut by the
// window. Each set step's report comes after its frames are held; its state is the held frame's.
// There the row set must be whole (as high as a row, inside the window) with the value set, and the
// ring, the pointer and the click of the step's glide must stand on that row: the card and the
// page did not move after the pointer came.
struct TourSize {
    const char* name;
    int width, height;
    float zoom;
};

class RecordedTours : public ::testing::TestWithParam<TourSize> {};

// The report of one line sent to the window, after its frames: the state of its held frame.
Value step_state(DrivenWindow& w, const std::string& line, const std::string& where) {
    const size_t before = w.lines.size();
    w.send(line);
    w.frames_until_lines(before + 1);
    EXPECT_EQ(w.lines.size(), before + 1) << where << ": " << line;
    return w.lines.size() == before + 1 ? w.state_of(before) : Value::object();
}

// A set step's held frame shows the row whole with the value set, and the ring (which stays on the
// last target), the pointer and the click of a glide made by this step (from video frame
// `first_frame` on) stand on that row.
void expect_set_shown(DrivenWindow& w, const TourSize& size, const Value& state, const std::string& symbol,
                      const std::string& value, uint64_t first_frame, const std::string& where) {
    ASSERT_NE(w.lines.back().find("\"ok\":true"), std::string::npos) << where << "\n" << w.lines.back();
    EXPECT_EQ(input_value(state, symbol), value) << where;
    const std::vector<double> row = rect_of(state, "input:" + symbol);
    ASSERT_EQ(row.size(), 4u) << where << ": the row is not on screen";
    EXPECT_NEAR(row[3], std::round(32 * size.zoom), 1.0) << where << ": the row is cut";
    EXPECT_LE(row[1] + row[3], size.height) << where;
    const auto& recording = w.app.automation->recording;
    ASSERT_TRUE(recording && recording->focus && recording->pointer && recording->click) << where << w.lines.back();
    EXPECT_GE(recording->click->start, first_frame) << where << ": the pointer did not glide in this step";
    const FractionRect& ring = *recording->focus;
    EXPECT_NEAR(ring.x * size.width, row[0], 0.5) << where;
    EXPECT_NEAR(ring.y * size.height, row[1], 0.5) << where;
    EXPECT_NEAR(ring.width * size.width, row[2], 0.5) << where;
    EXPECT_NEAR(ring.height * size.height, row[3], 0.5) << where;
    const Point pointer = *recording->pointer;
    EXPECT_NEAR(pointer.x * size.width, row[0] + row[2] / 2, 0.5) << where;
    EXPECT_NEAR(pointer.y * size.height, row[1] + row[3] / 2, 0.5) << where;
    EXPECT_EQ(recording->click->at.x, pointer.x) << where;
    EXPECT_EQ(recording->click->at.y, pointer.y) << where;
}

TEST_P(RecordedTours, EverySetShowsItsRowWithTheValue) {
    const TourSize& size = GetParam();
    DrivenWindow w(size.width, size.height, size.zoom);
    w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    w.app.automation->queued.push_back(Step{act::RecordStart{"", 5}, std::nullopt, true});
    // Each page's sets go down the form and back up, so that the card and the page scroll both ways.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> tours = {
        {"bio_global_alignment_affine",
         {{"mismatch", "-3"}, {"match", "3"}, {"seq2", "ACGTACG"}, {"extend", "-2"}, {"seq1", "ACGTTTACGA"}}},
        {"bio_flux_balance_analysis", {{"ub", "[10, 8, 50, 3]"}, {"lb", "[0, 0, 0, 0]"}, {"c", "[0, 0, 1, 0]"}}},
        {"bio_hardy_weinberg_test", {{"n_aa", "100"}, {"n_Aa", "400"}, {"n_AA", "300"}, {"n_aa", "120"}}},
        {"bio_tm_nearest_neighbor",
         {{"dnac2", "30"}, {"Na", "60"}, {"seq", "CGTTCCAAAGATGTGGGCATGAGC"}, {"dnac1", "40"}}},
        {"bio_chemostat_steady_state", {{"S0", "12"}, {"mu_max", "1.2"}, {"D", "0.4"}, {"Ks", "2"}, {"Y", "0.6"}}},
        {"bio_leslie_projection", {{"t", "3"}, {"n0", "[100, 60, 20]"}, {"F", "[0, 1.4, 1]"}, {"S", "[0.5, 0.7]"}}},
    };
    auto step = [&](const std::string& line) { return step_state(w, line, size.name); };
    w.frames_until_lines(1);
    ASSERT_EQ(w.lines.size(), 1u) << "the recording starts";
    size_t sets = 0;
    for (const auto& [key, sets_of_page] : tours) {
        step("open computational_biology/" + key);
        for (const auto& [symbol, value] : sets_of_page) {
            const std::string line = "set " + symbol + " " + value;
            const std::string where = fmt::format("{} {}: {}", size.name, key, line);
            const uint64_t first_frame = w.app.automation->recording->frames;
            const Value state = step(line);
            ++sets;
            expect_set_shown(w, size, state, symbol, value, first_frame, where);
            if (::testing::Test::HasFatalFailure()) return;
        }
        if (key == "bio_hardy_weinberg_test") {
            // A slip of the Shift key: refused with the symbols that fit, and no input changes.
            const Value state = step("set N_aa 5");
            EXPECT_NE(w.lines.back().find(R"("error":"N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown")"),
                      std::string::npos)
                << w.lines.back();
            EXPECT_EQ(input_value(state, "n_AA"), "300");
            EXPECT_EQ(input_value(state, "n_Aa"), "400");
            EXPECT_EQ(input_value(state, "n_aa"), "120");
        }
    }
    EXPECT_EQ(sets, 25u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RecordedTours,
    ::testing::Values(TourSize{"w1000_h540", 1000, 540, 1.0f}, TourSize{"w1024_h768_scale125", 1024, 768, 1.25f},
                      TourSize{"w1280_h720_scale125", 1280, 720, 1.25f},
                      TourSize{"w800_h600_scale125", 800, 600, 1.25f}, TourSize{"w800_h600_scale150", 800, 600, 1.5f},
                      TourSize{"w800_h600_scale140", 800, 600, 1.4f}, TourSize{"w640_h480_scale150", 640, 480, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A set that repeats an earlier one exactly is a step of its own: after the form was scrolled away
// from its row, after a computation and after a reset it scrolls to its row, glides, rings and
// holds like the first, however the page moved in between.
class RepeatedSets : public ::testing::TestWithParam<TourSize> {};

TEST_P(RepeatedSets, ARepeatedSetShowsItsRowLikeTheFirst) {
    const TourSize& size = GetParam();
    DrivenWindow w(size.width, size.height, size.zoom);
    w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    w.app.automation->queued.push_back(Step{act::RecordStart{"", 5}, std::nullopt, true});
    w.frames_until_lines(1);
    ASSERT_EQ(w.lines.size(), 1u) << "the recording starts";
    step_state(w, "open computational_biology/bio_global_alignment_score", size.name);
    // Lines without a symbol move the page between the sets.
    const std::vector<std::tuple<std::string, std::string, std::string>> tour = {
        {"set", "gap", "-3"},        {"compute", "", ""},         {"scroll inputs top", "", ""},
        {"set", "gap", "-3"},        {"set", "seq1", "GATTACAA"}, {"scroll inputs bottom", "", ""},
        {"set", "seq1", "GATTACAA"}, {"set", "gap", "-3"},        {"scroll inputs top", "", ""},
        {"set", "gap", "-3"},        {"reset", "", ""},           {"set", "gap", "-3"},
        {"compute", "", ""},         {"set", "gap", "-3"},
    };
    size_t sets = 0;
    for (const auto& [command, symbol, value] : tour) {
        const std::string line = symbol.empty() ? command : fmt::format("{} {} {}", command, symbol, value);
        const std::string where = fmt::format("{} step {}: {}", size.name, w.lines.size() + 1, line);
        const uint64_t first_frame = w.app.automation->recording->frames;
        const Value state = step_state(w, line, where);
        if (symbol.empty()) {
            EXPECT_NE(w.lines.back().find("\"ok\":true"), std::string::npos) << where << "\n" << w.lines.back();
            continue;
        }
        ++sets;
        expect_set_shown(w, size, state, symbol, value, first_frame, where);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(sets, 8u);
}

// Two of the tours' small sizes, and the two where the repeated set was seen without its ring.
INSTANTIATE_TEST_SUITE_P(Sizes, RepeatedSets,
                         ::testing::Values(TourSize{"w800_h600_scale150", 800, 600, 1.5f},
                                           TourSize{"w640_h480_scale150", 640, 480, 1.5f},
                                           TourSize{"w1100_h620_scale175", 1100, 620, 1.75f},
                                           TourSize{"w900_h700_scale150", 900, 700, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A card counts as on screen when any part of it shows. At 800x600 with scale 1.5 the window shows
// only the top edge of the inputs card, and its scroll area is out of sight: a scroll of it is
// taken. At 640x480 with scale 1.5 no part of the card shows at first: the page brings it into view,
// and the scroll is taken too.
TEST(DrivenScroll, ACardScrollsWhenAnyPartShows) {
    struct ScrollCase {
        TourSize size;
        bool card_at_first;  // part of the card shows before the scroll
    };
    for (const auto& [size, card_at_first] : {ScrollCase{{"w800_h600_scale150", 800, 600, 1.5f}, true},
                                              ScrollCase{{"w640_h480_scale150", 640, 480, 1.5f}, false}}) {
        DrivenWindow w(size.width, size.height, size.zoom);
        w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) {
            return std::vector<FigureEntry>();
        };
        w.send("open computational_biology/bio_global_alignment_affine");
        w.send("scroll inputs bottom");
        w.frames_until_lines(2);
        ASSERT_EQ(w.lines.size(), 2u) << size.name;
        const Value opened = w.state_of(0);
        EXPECT_EQ(rect_of(opened, "input:seq1").size(), 0u) << size.name << ": the card's rows are out of sight";
        EXPECT_EQ(rect_of(opened, "inputs").size(), card_at_first ? 4u : 0u) << size.name;
        EXPECT_NE(w.lines[1].find(R"("ok":true)"), std::string::npos) << size.name << ": " << w.lines[1];
        // The card's last row is in view after the scroll.
        EXPECT_EQ(rect_of(w.state_of(1), "input:extend").size(), 4u) << size.name << ": " << w.lines[1];
    }
}

// Without a recording too, a set shows its row whole where the window cuts the inputs card: the
// page scrolls as well as the card. The last row of the affine page is out of sight at first.
TEST(DrivenScroll, ASetShowsItsRowWholeWithoutARecording) {
    for (const TourSize& size :
         {TourSize{"w800_h600_scale125", 800, 600, 1.25f}, TourSize{"w640_h480_scale150", 640, 480, 1.5f}}) {
        DrivenWindow w(size.width, size.height, size.zoom);
        w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) {
            return std::vector<FigureEntry>();
        };
        w.send("open computational_biology/bio_global_alignment_affine");
        w.send("set extend -2");
        w.send("set seq1 ACGTTTACGA");
        w.frames_until_lines(3);
        ASSERT_EQ(w.lines.size(), 3u) << size.name;
        EXPECT_EQ(rect_of(w.state_of(0), "input:extend").size(), 0u) << size.name;
        for (const auto& [line, symbol, value] : {std::tuple{1, "extend", "-2"}, std::tuple{2, "seq1", "ACGTTTACGA"}}) {
            const Value state = w.state_of(size_t(line));
            EXPECT_EQ(input_value(state, symbol), value) << size.name;
            const std::vector<double> row = rect_of(state, std::string("input:") + symbol);
            ASSERT_EQ(row.size(), 4u) << size.name << " " << symbol << ": the row is not on screen";
            EXPECT_NEAR(row[3], std::round(32 * size.zoom), 1.0) << size.name << " " << symbol << ": the row is cut";
        }
    }
}

// Plan lines on the Shannon page, planned from the report of the window as drawn: a listed number
// sets the choice input, an unlisted one is refused in every wording, a choice is never found inside
// another word, a list is set whole, and a request said not to be done plans nothing.
TEST_F(DrivenFrames, PlanLinesOnTheShannonPage) {
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    const std::vector<std::pair<std::string, std::string>> plans = {
        {"set base to 2", R"("plan":["set base 2"])"},
        {"set base to 10", R"("plan":["set base 10"])"},
        {"set base to 3", R"("error":"base: one of e, 2, 10; got '3'")"},
        {"don't show the navigation", R"("error":"\"don't show the navigation\" asks for something not to be done)"},
        {"do not switch to dark mode", R"("error":"\"do not switch to dark mode\" asks for something not to be done)"},
        {"never hide the navigation", R"("error":"\"never hide the navigation\" asks for something not to be done)"},
        {"no dark mode please", R"("error":"\"no dark mode\" asks for something not to be done)"},
        {"switch to dark mode but I don't want the navigation",
         R"("error":"\"switch to dark mode but I don't want the navigation\" asks for something not to be done)"},
        {"make sure you compute", R"("error":"Not understood: \"make sure you compute\".)"},
        {"use 3 for base", R"("error":"base: one of e, 2, 10; got '3'")"},
        {"set counts to [5, 10, 20]", R"("plan":["set counts [5, 10, 20]"])"},
    };
    send("open computational_biology/bio_shannon_diversity");
    for (const auto& [sentence, plan] : plans) send("plan " + sentence);
    frames_until_lines(1 + plans.size());
    ASSERT_EQ(lines.size(), 1 + plans.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < plans.size(); ++i)
        EXPECT_NE(lines[1 + i].find(plans[i].second), std::string::npos) << plans[i].first << ": " << lines[1 + i];
}

// Frames slower than the quiet time, and a computation that ends after the sixth frame of the
// wait: the frame that takes the answer has not drawn its figures yet, so its report must wait
// for the next frame, which lays them out, and for their rasters.
TEST_F(DrivenFrames, SettledReportListsOnlyFiguresTheFramesDrew) {
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) {
        std::vector<FigureEntry> figures(3);
        for (size_t i = 0; i < figures.size(); ++i) {
            figures[i].title = fmt::format("Figure {}", i + 1);
            figures[i].svg = "<svg/>";
            auto raster = std::make_shared<FigureRaster>();
            raster->width = 1040;
            raster->height = 680;
            raster->svg_width = 520;
            raster->svg_height = 340;
            raster->pixels.assign(size_t(raster->width) * raster->height * 4, 255);
            figures[i].first_raster = std::move(raster);
        }
        return figures;
    };
    app.jobs.rasterize = [](std::string_view, bool, float) -> std::shared_ptr<const FigureRaster> { return nullptr; };
    hold_jobs = true;
    send("open computational_biology/bio_hardy_weinberg_test");
    for (int i = 0; i < 10; ++i) frame(200ms);
    ASSERT_TRUE(lines.empty()) << "the page computes until its job is let go";
    ASSERT_EQ(held.size(), 1u);
    hold_jobs = false;
    held.front()();
    frames_until_lines(1, 200ms, 100);
    ASSERT_EQ(lines.size(), 1u);
    const Value state = state_of(0);
    const Value* figures = state.find("figures");
    ASSERT_TRUE(figures && figures->find("count")) << lines[0];
    ASSERT_EQ(figures->find("count")->as_double(), 3.0) << lines[0];
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(rect_of(state, fmt::format("figure:{}", n)).size() == 4u ||
                    rect_of(state, fmt::format("figure_tab:{}", n)).size() == 4u)
            << "figure " << n << " is listed but no frame drew it: " << lines[0];
}

}  // namespace

namespace {

// The outcome of `set n_aa 5` on the Hardy-Weinberg page in a window of that size and scale: the
// report line and its state.
std::pair<std::string, Value> set_at(const TourSize& size) {
    DrivenWindow w(size.width, size.height, size.zoom);
    w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    w.send("open computational_biology/bio_hardy_weinberg_test");
    w.send("set n_aa 5");
    w.frames_until_lines(2);
    if (w.lines.size() != 2) return {"", Value::object()};
    return {w.lines[1], w.state_of(1)};
}

// The top bar's buttons stand inside the window and apart from one another.
void expect_top_bar_apart(const Value& state, const TourSize& size) {
    std::vector<std::pair<std::string, std::vector<double>>> shown;
    for (const char* name : {"nav_button", "home_button", "theme_button", "about_button"}) {
        std::vector<double> r = rect_of(state, name);
        if (r.size() == 4) shown.emplace_back(name, r);
    }
    ASSERT_GE(shown.size(), 2u) << size.name << ": the navigation button and the product name show always";
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_LE(shown[i].second[0] + shown[i].second[2], size.width + 0.5) << size.name << " " << shown[i].first;
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_LE(shown[i].second[0] + shown[i].second[2], shown[j].second[0] + 0.5)
                << size.name << ": " << shown[i].first << " runs into " << shown[j].first;
    }
}

// At every scale the program takes, a set shows its row whole with its value, the page scrolled as
// needed; a window that cannot hold a row at its scale fails the set with the scales that fit it,
// and the largest of them does show the row while the next larger one does not.
TEST(DrivenScale, ASetShowsItsRowOrNamesTheScalesThatFit) {
    const std::regex too_small(
        R"re("error":"the window \((\d+)x(\d+) pixels\) is too small at scale ([0-9.]+) )re"
        R"re(to show an input row whole: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");
    for (const TourSize& size :
         {TourSize{"w1320_h860_scale3", 1320, 860, 3.0f}, TourSize{"w1320_h860_scale4", 1320, 860, 4.0f},
          TourSize{"w640_h480_scale27", 640, 480, 2.7f}, TourSize{"w640_h480_scale3", 640, 480, 3.0f},
          TourSize{"w640_h480_scale4", 640, 480, 4.0f}}) {
        auto [line, state] = set_at(size);
        expect_top_bar_apart(state, size);
        std::smatch m;
        if (!std::regex_search(line, m, too_small)) {
            EXPECT_NE(line.find("\"ok\":true"), std::string::npos) << size.name << ": " << line;
            EXPECT_EQ(input_value(state, "n_aa"), "5") << size.name;
            const std::vector<double> row = rect_of(state, "input:n_aa");
            ASSERT_EQ(row.size(), 4u) << size.name << ": the row is not on screen";
            EXPECT_NEAR(row[3], std::round(input_row_height * size.zoom), 1.0) << size.name << ": the row is cut";
            continue;
        }
        EXPECT_EQ(m[1].str() + "x" + m[2].str(), fmt::format("{}x{}", size.width, size.height)) << line;
        EXPECT_EQ(std::stof(m[3].str()), size.zoom) << line;
        EXPECT_EQ(input_value(state, "n_aa"), "213") << size.name << ": a set that failed changes nothing";
        const float fits = std::stof(m[4].str());
        ASSERT_LT(fits, size.zoom) << line;
        const TourSize largest{"largest", size.width, size.height, fits};
        auto [fitting, fitting_state] = set_at(largest);
        EXPECT_NE(fitting.find("\"ok\":true"), std::string::npos) << size.name << " at " << fits << ": " << fitting;
        EXPECT_EQ(rect_of(fitting_state, "input:n_aa").size(), 4u) << size.name << " at " << fits;
        const TourSize larger{"larger", size.width, size.height, fits + 0.1f};
        EXPECT_TRUE(std::regex_search(set_at(larger).first, too_small)) << size.name << " at " << fits + 0.1f;
    }
}

}  // namespace

namespace {

// The lines' reports, in a window of that size and scale that computes and reads at once.
std::vector<std::string> lines_at(const TourSize& size, const std::vector<std::string>& lines) {
    DrivenWindow w(size.width, size.height, size.zoom);
    w.app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    for (const std::string& line : lines) w.send(line);
    w.frames_until_lines(lines.size());
    return w.lines;
}

// A set reported ok shows its row whole with the value field of at least its least width; a set
// refused names a scale at which the same lines show the row so.
void expect_row_with_value_or_advice(const TourSize& size, const std::vector<std::string>& before,
                                     const std::string& set, const std::string& symbol) {
    const std::regex too_small(
        R"re(to show an input row whole: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");
    std::vector<std::string> all = before;
    all.push_back(set);
    const std::vector<std::string> lines = lines_at(size, all);
    ASSERT_EQ(lines.size(), all.size()) << size.name << ": " << ::testing::PrintToString(lines);
    std::smatch m;
    float zoom = size.zoom;
    std::string line = lines.back();
    if (std::regex_search(line, m, too_small)) {
        zoom = std::stof(m[1].str());
        ASSERT_LT(zoom, size.zoom) << line;
        const TourSize advised{"advised", size.width, size.height, zoom};
        const std::vector<std::string> again = lines_at(advised, all);
        ASSERT_EQ(again.size(), all.size()) << size.name << " at " << zoom;
        line = again.back();
    }
    ASSERT_NE(line.find("\"ok\":true"), std::string::npos) << size.name << " at " << zoom << ": " << line;
    auto parsed = tal::json::parse(line);
    ASSERT_TRUE(parsed.ok());
    const Value state = *parsed.value->find("state");
    const std::vector<double> row = rect_of(state, "input:" + symbol);
    ASSERT_EQ(row.size(), 4u) << size.name << " at " << zoom << ": the row is not on screen: " << line;
    EXPECT_GE(row[2] + 0.5, least_input_cell_width(false) * zoom)
        << size.name << " at " << zoom << ": the value field has no room";
    EXPECT_GE(row[3] + 1.0, input_row_height * zoom) << size.name << " at " << zoom << ": the row is cut";
    EXPECT_LE(row[0] + row[2], size.width + 0.5) << size.name;
    EXPECT_LE(row[1] + row[3], size.height + 0.5) << size.name;
    // The head's buttons stand apart.
    const std::vector<double> compute = rect_of(state, "compute_button"), reset = rect_of(state, "reset_button");
    if (compute.size() == 4 && reset.size() == 4) {
        const bool apart = reset[0] + reset[2] <= compute[0] + 0.5 || reset[1] + reset[3] <= compute[1] + 0.5;
        EXPECT_TRUE(apart) << size.name << " at " << zoom << ": Reset runs into Compute";
    }
}

// Beside the navigation panel on the parsimony page, a narrow window once showed the symbol and a
// cut label but no value field.
TEST(DrivenScale, ASetBesideTheNavigationShowsItsValueOrNamesTheScaleThatDoes) {
    for (const TourSize& size :
         {TourSize{"w1024_h768_scale225", 1024, 768, 2.25f}, TourSize{"w1280_h720_scale26", 1280, 720, 2.6f},
          TourSize{"w720_h1280_scale15", 720, 1280, 1.5f}})
        for (const auto& [symbol, value] :
             {std::pair{"tree", "((A,C),(B,D))"}, std::pair{"states", "A:AACG B:AATG C:GACT D:GGCT"}})
            expect_row_with_value_or_advice(size, {"open computational_biology/bio_fitch_parsimony", "nav show"},
                                            fmt::format("set {} {}", symbol, value), symbol);
}

// A question's reading banner stays above the inputs: the advice counts it, and works.
TEST(DrivenScale, AfterAQuestionASetShowsItsRowOrGivesAdviceThatWorks) {
    expect_row_with_value_or_advice(TourSize{"w1280_h720_scale26", 1280, 720, 2.6f},
                                    {"open computational_biology/bio_hardy_weinberg_test",
                                     "ask Hardy-Weinberg test: n_AA = 298, n_Aa = 489, n_aa = 213"},
                                    "set n_aa 7", "n_aa");
}

// The About box and the enlarged figure stand inside the window with their Close reachable, in a
// window that fits an input row only at a smaller scale.
TEST(DrivenScale, DialogsFitTheWindow) {
    for (const TourSize& size :
         {TourSize{"w1024_h768_scale225", 1024, 768, 2.25f}, TourSize{"w640_h480_scale17", 640, 480, 1.7f}}) {
        DrivenWindow w(size.width, size.height, size.zoom);
        for (const char* line : {"open computational_biology/bio_hardy_weinberg_test", "about", "close", "enlarge 1"})
            w.send(line);
        w.frames_until_lines(4);
        ASSERT_EQ(w.lines.size(), 4u) << size.name << ::testing::PrintToString(w.lines);
        for (const auto& [n, dialog] : {std::pair{1, "about"}, std::pair{3, "enlarged"}}) {
            const Value state = w.state_of(size_t(n));
            const std::vector<double> box = rect_of(state, dialog);
            ASSERT_EQ(box.size(), 4u) << size.name << " " << dialog << ": " << w.lines[size_t(n)];
            EXPECT_GE(box[0], 0) << size.name << " " << dialog;
            EXPECT_GE(box[1], 0) << size.name << " " << dialog;
            EXPECT_LE(box[0] + box[2], size.width + 0.5) << size.name << " " << dialog;
            EXPECT_LE(box[1] + box[3], size.height + 0.5) << size.name << " " << dialog;
        }
        const std::vector<double> close = rect_of(w.state_of(3), "close_button");
        ASSERT_EQ(close.size(), 4u) << size.name;
        EXPECT_LE(close[0] + close[2], size.width + 0.5) << size.name;
        EXPECT_NE(w.lines[2].find("\"ok\":true"), std::string::npos) << w.lines[2];
    }
}

// A window the renderer drew nothing in fails the recording's first picture and a held set.
TEST_F(DrivenFrames, ARecordingOfAWindowWithNothingDrawnFails) {
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    drew_nothing = true;
    app.automation->queued.push_back(Step{act::RecordStart{"", 5}, std::nullopt, true});
    frames_until_lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find(
            R"("ok":false,"error":"nothing is drawn in the window: every pixel of its picture has the same colour")"),
        std::string::npos)
        << lines[0];
    drew_nothing = false;
    app.automation->queued.push_back(Step{act::RecordStart{"", 5}, std::nullopt, true});
    send("open computational_biology/bio_hardy_weinberg_test");
    frames_until_lines(3);
    ASSERT_EQ(lines.size(), 3u);
    drew_nothing = true;
    send("set n_aa 7");
    frames_until_lines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(R"("ok":false,"error":"nothing is drawn in the window)"), std::string::npos) << lines[3];
}

}  // namespace

// ---- high scales: the reading banner, the ask box and the enlarged figure ----

namespace {

const char* const hardy_weinberg = "open computational_biology/bio_hardy_weinberg_test";
const char* const hardy_weinberg_question = "ask Hardy-Weinberg test: n_AA = 298, n_Aa = 489, n_aa = 213";

// The window after the lines, each reported, in a window of that size and scale.
std::unique_ptr<DrivenWindow> window_after(const TourSize& size, const std::vector<std::string>& lines) {
    auto w = std::make_unique<DrivenWindow>(size.width, size.height, size.zoom);
    w->app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    for (const std::string& line : lines) w->send(line);
    w->frames_until_lines(lines.size());
    return w;
}

// `inner` lies inside `outer` (rectangles of a report, in pixels).
bool inside(const std::vector<double>& inner, const std::vector<double>& outer) {
    return inner.size() == 4 && outer.size() == 4 && inner[0] >= outer[0] - 0.5 && inner[1] >= outer[1] - 0.5 &&
           inner[0] + inner[2] <= outer[0] + outer[2] + 0.5 && inner[1] + inner[3] <= outer[1] + outer[3] + 0.5;
}

// After a question the banner is drawn whole and the Ask button stands in its box; where the page
// cannot hold the banner at the scale, the ask names the largest scale that does, and at that scale
// it is whole.
void expect_whole_reading_or_advice(const TourSize& size, bool navigation) {
    const std::regex too_small(
        R"re(to show the question's reading whole: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");
    std::vector<std::string> lines{hardy_weinberg};
    if (navigation) lines.push_back("nav show");
    lines.push_back(hardy_weinberg_question);
    const std::string where = fmt::format("{}{}", size.name, navigation ? " beside the navigation" : "");
    std::unique_ptr<DrivenWindow> w = window_after(size, lines);
    ASSERT_EQ(w->lines.size(), lines.size()) << where << ": " << ::testing::PrintToString(w->lines);
    std::smatch m;
    float zoom = size.zoom;
    if (std::regex_search(w->lines.back(), m, too_small)) {
        zoom = std::stof(m[1].str());
        ASSERT_LT(zoom, size.zoom) << w->lines.back();
        w = window_after(TourSize{"advised", size.width, size.height, zoom}, lines);
        ASSERT_EQ(w->lines.size(), lines.size()) << where << " at " << zoom;
    }
    const std::string& line = w->lines.back();
    ASSERT_NE(line.find("\"ok\":true"), std::string::npos) << where << " at " << zoom << ": " << line;
    const Value state = w->state_of(lines.size() - 1);
    const std::vector<double> banner = rect_of(state, "reading"), content = rect_of(state, "content");
    ASSERT_EQ(banner.size(), 4u) << where << " at " << zoom << ": no banner: " << line;
    EXPECT_NEAR(banner[3], w->app.panels.reading_height * zoom, 1.5)
        << where << " at " << zoom << ": the banner is cut";
    EXPECT_TRUE(inside(banner, content)) << where << " at " << zoom;
    EXPECT_TRUE(inside(rect_of(state, "ask_button"), rect_of(state, "ask_box")))
        << where << " at " << zoom << ": the Ask button stands out of its box";
}

}  // namespace

TEST(DrivenScale, AQuestionsReadingShowsWholeOrNamesTheScaleThatHoldsIt) {
    for (const TourSize& size :
         {TourSize{"w1280_h720_scale3", 1280, 720, 3.0f}, TourSize{"w1600_h900_scale36", 1600, 900, 3.6f},
          TourSize{"w1920_h1080_scale4", 1920, 1080, 4.0f}, TourSize{"w1320_h860_scale31", 1320, 860, 3.1f},
          TourSize{"w1366_h768_scale34", 1366, 768, 3.4f}, TourSize{"w640_h480_scale17", 640, 480, 1.7f}})
        for (bool navigation : {false, true}) expect_whole_reading_or_advice(size, navigation);
}

namespace {

// The enlarged figure is as large as its dialog holds it whole, keeping its shape: it takes the
// dialog's content width (but for the buttons' column where they stand beside it), or the window's
// height but for the dialog's margins, the strip of backdrop above and below and less than a
// caption line. At 1366x768 with scale 3.5 it once took 40 % of the width, and at 1920x1080 with
// scale 1.5 a table stood between wide empty margins, cut at the bottom.
void expect_figure_takes_dialog_width(const Value& state, const TourSize& size, const std::string& where) {
    const std::vector<double> dialog = rect_of(state, "enlarged"), shown = rect_of(state, "enlarged_figure"),
                              close = rect_of(state, "close_button");
    ASSERT_EQ(dialog.size(), 4u) << where;
    ASSERT_EQ(shown.size(), 4u) << where;
    ASSERT_EQ(close.size(), 4u) << where;
    const double margin = enlarged_dialog_margin(float(size.height) / size.zoom) * size.zoom;
    const double left = dialog[0] + margin, right = dialog[0] + dialog[2] - margin;
    const bool beside = close[0] >= shown[0] + shown[2];
    const double edge = beside ? close[0] - ImGui::GetStyle().ItemSpacing.x : right;
    // A raster keeps its own shape inside the size it is shown at: 2 % of slack.
    const double slack = 0.02 * (edge - left) + 2;
    const bool wide = shown[2] >= edge - left - slack;
    const bool tall = dialog[3] >= size.height - (16 + 20) * size.zoom - 2;
    EXPECT_TRUE(wide || tall) << where << (beside ? " (buttons beside)" : "") << ": " << shown[2] << "x" << shown[3]
                              << " of " << edge - left << " in a dialog " << dialog[3] << " high";
}

}  // namespace

// The enlarged figure takes its dialog's height before its caption, which scrolls when long, and
// the dialog with its caption stands in the window: at scale 3.5 the figure once kept to its least
// scale under a caption that ran past the window, and then to a third of the dialog's width under
// a header wider than it.
TEST(DrivenScale, TheEnlargedFigureFillsItsDialog) {
    for (const TourSize& size :
         {TourSize{"w1920_h1080_scale35", 1920, 1080, 3.5f}, TourSize{"w1920_h1080_scale3", 1920, 1080, 3.0f},
          TourSize{"w1320_h860_scale1", 1320, 860, 1.0f}}) {
        DrivenWindow w(size.width, size.height, size.zoom);
        for (const char* line : {hardy_weinberg, "enlarge 1"}) w.send(line);
        w.frames_until_lines(2);
        ASSERT_EQ(w.lines.size(), 2u) << size.name << ::testing::PrintToString(w.lines);
        const Value state = w.state_of(1);
        const std::vector<double> dialog = rect_of(state, "enlarged"), figure = rect_of(state, "enlarged_figure");
        ASSERT_EQ(dialog.size(), 4u) << size.name << ": " << w.lines[1];
        ASSERT_EQ(figure.size(), 4u) << size.name << ": " << w.lines[1];
        EXPECT_TRUE(inside(dialog, {0, 0, double(size.width), double(size.height)})) << size.name;
        EXPECT_GE(figure[3], 0.25 * dialog[3]) << size.name << ": " << w.lines[1];
        expect_figure_takes_dialog_width(state, size, size.name);
    }
}

// At a projector's scale the figure takes the dialog's room before its chrome: it stands as high as
// the dialog's content may be, or as wide as the dialog less the column of its buttons, with its
// title and buttons beside it. At 1366x768 with scale 2.5 the figures once stood under a header
// row, 40 to 50 % of the dialog's width unused, table digits 8 to 11 pixels high.
TEST(DrivenScale, TheEnlargedFigureTakesTheRoomBeforeItsChromeAtAProjectorsScale) {
    const TourSize size{"w1366_h768_scale25", 1366, 768, 2.5f};
    for (const auto& [open, number] : {std::pair{"open computational_biology/bio_semiglobal_alignment_score", 1},
                                       std::pair{"open computational_biology/bio_michaelis_menten_progress", 1},
                                       std::pair{"open computational_biology/bio_hamming_distance", 2}}) {
        const std::string where = fmt::format("{} figure {}", open, number);
        DrivenWindow w(size.width, size.height, size.zoom);
        w.send(open);
        w.send(fmt::format("enlarge {}", number));
        w.frames_until_lines(2);
        ASSERT_EQ(w.lines.size(), 2u) << where << ::testing::PrintToString(w.lines);
        const Value state = w.state_of(1);
        const std::vector<double> dialog = rect_of(state, "enlarged"), shown = rect_of(state, "enlarged_figure"),
                                  close = rect_of(state, "close_button");
        ASSERT_EQ(shown.size(), 4u) << where << ": " << w.lines[1];
        ASSERT_EQ(close.size(), 4u) << where << ": " << w.lines[1];
        const double z = size.zoom, points_high = size.height / z;
        const double margin = enlarged_dialog_margin(float(points_high));
        // The dialog's content may be the window less its margins and a strip above and below.
        const double content_high = (points_high - 2 * margin - 16) * z;
        const double beside_width = close[0] - (dialog[0] + margin * z) - ImGui::GetStyle().ItemSpacing.x;
        EXPECT_GE(close[0], shown[0] + shown[2]) << where << ": the buttons stand above the figure";
        EXPECT_TRUE(shown[3] >= content_high - 3 || shown[2] >= beside_width - 3)
            << where << ": " << shown[2] << "x" << shown[3] << " in " << beside_width << "x" << content_high;
        // Its smallest text is larger than the 8 to 11 pixels of a table's digits under a header.
        EXPECT_GE(w.app.last_frame_notes.enlarged_text_points * z, 12) << where;
    }
}

namespace {

// The width in pixels of `text` drawn in the family at `points`, at the window's scale.
float drawn_width(std::string_view text, std::string_view family, float points) {
    float scale = 1.0f;
    ImFont* font = window_fonts().find(family, points, &scale);
    return font->CalcTextSizeA(font->FontSize * scale, FLT_MAX, -1.0f, text.data(), text.data() + text.size()).x;
}

// The pixels the caption's lines and the gap above them take where they stand under the figure
// beside its column; 0 elsewhere.
double caption_under_height(const FrameNotes& notes, float zoom) {
    if (!notes.enlarged_caption_under) return 0;
    float scale = 1.0f;
    const ImFont* font = window_fonts().find("proportional", 13, &scale);
    const double line = font->FontSize * scale + ImGui::GetStyle().ItemSpacing.y;
    return 4 * zoom + double(notes.enlarged_caption.size()) * line;
}

size_t word_count(std::string_view line) {
    size_t words = 0;
    bool in_word = false;
    for (char c : line) {
        const bool blank = c == ' ';
        if (!blank && !in_word) ++words;
        in_word = !blank;
    }
    return words;
}

}  // namespace

// The enlarged figure's caption reads at every size and scale: in lines of several words each,
// whole or cut at a word after a dozen words or more, beside the figure or under it across the
// dialog. Where the figure is as high as the dialog, the column of its chrome is no wider than its
// widest line. At 1366x768 with scale 2.5 captions once stood one to three words long beside the
// figure ("Observed …"), and a tall table's column took 45 % of the width.
TEST(DrivenScale, TheEnlargedCaptionReadsInLinesOfWords) {
    const std::vector<TourSize> sizes = {TourSize{"w1320_h860_scale1", 1320, 860, 1.0f},
                                         TourSize{"w1920_h1080_scale15", 1920, 1080, 1.5f},
                                         TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}};
    const std::vector<std::pair<const char*, size_t>> figures = {
        {"bio_hardy_weinberg_test", 1}, {"bio_pedigree_inbreeding", 1}, {"bio_tajima_d", 1},
        {"bio_local_alignment_score", 1}, {"bio_semiglobal_alignment_score", 1}};
    for (const TourSize& size : sizes)
        for (const auto& [key, number] : figures) {
            const std::string where = fmt::format("{} {} figure {}", size.name, key, number);
            DrivenWindow w(size.width, size.height, size.zoom);
            w.send(fmt::format("open computational_biology/{}", key));
            w.send(fmt::format("enlarge {}", number));
            w.frames_until_lines(2);
            ASSERT_EQ(w.lines.size(), 2u) << where << ::testing::PrintToString(w.lines);
            const CapabilityPage* page = w.app.page();
            ASSERT_TRUE(page && page->figures.size() >= number) << where;
            const FigureEntry& entry = page->figures[number - 1].entry;
            const std::vector<std::string>& lines = w.app.last_frame_notes.enlarged_caption;
            ASSERT_FALSE(lines.empty()) << where;
            const bool whole = !lines.back().ends_with("\u2026");
            size_t shown = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                shown += word_count(lines[i]);
                // Three words, or long ones ("Semi-global (end-gap-free)").
                if (i + 1 < lines.size() || !whole) {
                    EXPECT_TRUE(word_count(lines[i]) >= 3 || tal::text::char_count(lines[i]) >= 20) << where << ": "
                                                                                                   << lines[i];
                }
            }
            EXPECT_GE(shown, std::min<size_t>(word_count(entry.caption), 12)) << where << ": "
                                                                              << ::testing::PrintToString(lines);
            if (whole) { EXPECT_EQ(shown, word_count(entry.caption)) << where; }

            // A column beside a figure as high as the dialog holds no more than its lines and buttons.
            const Value state = w.state_of(1);
            const std::vector<double> shown_rect = rect_of(state, "enlarged_figure");
            ASSERT_EQ(shown_rect.size(), 4u) << where;
            const double z = size.zoom, points_high = size.height / z;
            const double content_high = (points_high - 2 * enlarged_dialog_margin(float(points_high)) - 16) * z;
            const float column = w.app.last_frame_notes.enlarged_column * size.zoom;
            if (column == 0 || shown_rect[3] < content_high - 3) continue;
            float holds = drawn_width(entry.title, "bold", 17);
            for (const char* button : {"close_button", "previous_button", "next_button"}) {
                const std::vector<double> r = rect_of(state, button);
                if (r.size() == 4) holds = std::max(holds, float(r[2]));
            }
            const std::vector<double> close = rect_of(state, "close_button");
            if (page->figures.size() > 1 && close.size() == 4)  // "i of n" beside "Close"
                holds = std::max(holds, float(close[2]) + ImGui::GetStyle().ItemSpacing.x +
                                            drawn_width(fmt::format("{} of {}", number, page->figures.size()),
                                                        "proportional", 12.5f));
            float caption_widest = 0;
            for (const std::string& line : lines)
                caption_widest = std::max(caption_widest, drawn_width(line, "proportional", 13));
            if (caption_widest <= column + 1) holds = std::max(holds, caption_widest);
            EXPECT_LE(column, holds + 2) << where;
        }
}

// An answer of a few rows stands whole in its card where the page has room: at the usual size
// Shannon's assumptions once stood cut in half at the card's foot, the card's height being an
// estimate short of what it held.
TEST(DrivenScale, TheAnswerCardHoldsItsLinesWhereThePageHasRoom) {
    for (const TourSize& size :
         {TourSize{"w1320_h860_scale1", 1320, 860, 1.0f}, TourSize{"w1920_h1080_scale1", 1920, 1080, 1.0f},
          TourSize{"w1600_h1000_scale12", 1600, 1000, 1.2f}})
        for (const char* key : {"bio_shannon_diversity", "bio_kimura_distance", "bio_gc_content"}) {
            const std::string where = fmt::format("{} {}", size.name, key);
            DrivenWindow w(size.width, size.height, size.zoom);
            for (const std::string& line :
                 {fmt::format("open computational_biology/{}", key), std::string("wait 100ms"), std::string("state")})
                w.send(line);
            w.frames_until_lines(3);
            ASSERT_EQ(w.lines.size(), 3u) << where << ::testing::PrintToString(w.lines);
            const CapabilityPage* page = w.app.page();
            ASSERT_TRUE(page && page->answer && page->answer->solved) << where;
            const ImGuiWindow* area = nullptr;
            for (const ImGuiWindow* window : GImGui->Windows)
                if (window->WasActive && std::string_view(window->Name).find("/answer_") != std::string_view::npos)
                    area = window;
            ASSERT_NE(area, nullptr) << where << ": no answer card";
            EXPECT_EQ(area->ScrollMax.y, 0.0f) << where << ": the card holds " << area->InnerRect.GetHeight() << " of "
                                               << area->ContentSize.y << " pixels";
        }
}

// ---- the navigation beside a banner, the answer's value and the enlarged dialog at high scales ----

namespace {

const std::regex banner_beside_navigation(
    R"re(to show the question's reading whole beside the navigation: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");

bool reported_ok(const std::string& line) { return line.find("\"ok\":true") != std::string::npos; }

// The banner of the report line `n` is drawn whole inside the page.
void expect_whole_banner(DrivenWindow& w, size_t n, float zoom, const std::string& where) {
    const Value state = w.state_of(n);
    const std::vector<double> banner = rect_of(state, "reading"), content = rect_of(state, "content");
    ASSERT_EQ(banner.size(), 4u) << where << ": no banner: " << w.lines[n];
    EXPECT_NEAR(banner[3], w.app.panels.reading_height * zoom, 1.5) << where << ": the banner is cut";
    EXPECT_TRUE(inside(banner, content)) << where;
}

}  // namespace

// A question asked with its banner whole, then the navigation shown: the page narrows and the
// banner wraps onto more lines. Either the page still holds it whole, or the step fails naming a
// scale that holds both, and puts the navigation back, so that the banner is whole again; at that
// scale the same lines show both.
TEST(DrivenScale, TheNavigationShownAfterAQuestionKeepsItsBannerWholeOrNamesTheScale) {
    const std::vector<std::string> lines{hardy_weinberg, hardy_weinberg_question, "nav show"};
    size_t refused = 0;
    for (const TourSize& size :
         {TourSize{"w1920_h1080_scale4", 1920, 1080, 4.0f}, TourSize{"w1366_h768_scale33", 1366, 768, 3.3f},
          TourSize{"w1600_h900_scale32", 1600, 900, 3.2f}, TourSize{"w1280_h720_scale26", 1280, 720, 2.6f},
          TourSize{"w1320_h860_scale1", 1320, 860, 1.0f}}) {
        std::unique_ptr<DrivenWindow> w = window_after(size, lines);
        ASSERT_EQ(w->lines.size(), lines.size()) << size.name << ": " << ::testing::PrintToString(w->lines);
        ASSERT_TRUE(reported_ok(w->lines[1]))
            << size.name << ": the question's banner must start whole: " << w->lines[1];
        const std::string& shown = w->lines[2];
        std::smatch m;
        if (reported_ok(shown)) {
            expect_whole_banner(*w, 2, size.zoom, size.name);
            EXPECT_EQ(rect_of(w->state_of(2), "navigation").size(), 4u) << size.name;
            continue;
        }
        ASSERT_TRUE(std::regex_search(shown, m, banner_beside_navigation)) << size.name << ": " << shown;
        ++refused;
        // The navigation goes back, and the banner is whole again.
        w->send("state");
        w->frames_until_lines(lines.size() + 1);
        ASSERT_EQ(w->lines.size(), lines.size() + 1) << size.name;
        EXPECT_EQ(rect_of(w->state_of(3), "navigation").size(), 0u) << size.name << ": the navigation stays";
        expect_whole_banner(*w, 3, size.zoom, size.name + std::string(" after the refusal"));
        const float fits = std::stof(m[1].str());
        ASSERT_LT(fits, size.zoom) << shown;
        const TourSize advised{"advised", size.width, size.height, fits};
        std::unique_ptr<DrivenWindow> again = window_after(advised, lines);
        ASSERT_EQ(again->lines.size(), lines.size()) << size.name << " at " << fits;
        ASSERT_TRUE(reported_ok(again->lines[2])) << size.name << " at " << fits << ": " << again->lines[2];
        expect_whole_banner(*again, 2, fits, fmt::format("{} at {}", size.name, fits));
        EXPECT_EQ(rect_of(again->state_of(2), "navigation").size(), 4u) << size.name << " at " << fits;
    }
    EXPECT_GE(refused, 1u) << "no size of the table cuts the banner: the test no longer tries the refusal";
}

// The answer's first value wins its row's room over its label: it is never drawn as "…" alone, and
// shows at least its first characters, in every window the program takes. At 1920x1080 with scale
// 3.5 beside the navigation, Shannon's H once showed as "…".
// A window so low that the page scrolls the answer's values out of sight draws none; the test judges
// the value where its row is in view.
TEST(DrivenScale, TheAnswersValueIsNeverAnEllipsisAlone) {
    for (const TourSize& size :
         {TourSize{"w1920_h1080_scale35", 1920, 1080, 3.5f}, TourSize{"w1366_h768_scale3", 1366, 768, 3.0f},
          TourSize{"w1280_h720_scale3", 1280, 720, 3.0f}, TourSize{"w640_h480_scale17", 640, 480, 1.7f},
          TourSize{"w800_h600_scale2", 800, 600, 2.0f}})
        for (const char* key : {"bio_shannon_diversity", "bio_chemostat_steady_state", "bio_gc_content"}) {
            std::unique_ptr<DrivenWindow> w = window_after(
                size, {fmt::format("open computational_biology/{}", key), "nav show"});
            const std::string where = fmt::format("{} {}", size.name, key);
            ASSERT_EQ(w->lines.size(), 2u) << where;
            const CapabilityPage* page = w->app.page();
            ASSERT_TRUE(page && page->answer && page->answer->solved && !page->answer->rows.empty()) << where;
            const std::string& value = page->answer->rows[0].display;
            const std::string& shown = w->app.last_frame_notes.answer_value_shown;
            // The Copy button stands in the first value's row, unless the row is too narrow for it:
            // where either shows, the row is in view.
            const bool row_in_view = rect_of(w->state_of(1), "copy_button").size() == 4 || !shown.empty();
            if (size.zoom == 3.5f) {
                EXPECT_TRUE(row_in_view) << where << ": the row to judge is out of sight";
            }
            if (!row_in_view) continue;
            // A card squeezed by the navigation to less than 100 points has no room for any value.
            const std::vector<double> card = rect_of(w->state_of(1), "answer");
            ASSERT_EQ(card.size(), 4u) << where;
            if (card[2] < 100 * size.zoom) continue;
            ASSERT_FALSE(shown.empty()) << where << ": no value drawn";
            EXPECT_FALSE(shown.starts_with("\u2026")) << where << ": \"" << shown << "\" for " << value;
            // At least three characters of the value, or all of a shorter one, as written.
            const size_t least = std::min<size_t>(3, tal::text::char_count(value));
            const std::string head = std::string(tal::text::char_slice(value, 0, least));
            EXPECT_TRUE(shown.starts_with(head)) << where << ": \"" << shown << "\" for " << value;
        }
}

// Without a recording, on the chemostat page at the scales a refusal names in an 800x600 window, every
// set shows its own row whole, or is refused with a scale at which it does. Beside the navigation at
// 1.4, "set D 0.3" once reported the row shown while the screen showed Ks and Y: the grid, drawn for
// the first time, took a scroll bar that made its cells stand their labels above their fields, and
// the row revealed in the frame before moved away.
TEST(DrivenScale, EverySetOfTheChemostatShowsItsRow) {
    for (const TourSize& size :
         {TourSize{"w800_h600_scale14", 800, 600, 1.4f}, TourSize{"w800_h600_scale15", 800, 600, 1.5f},
          TourSize{"w640_h480_scale12", 640, 480, 1.2f}})
        for (bool navigation : {false, true}) {
            std::vector<std::string> before{"open computational_biology/bio_chemostat_steady_state"};
            if (navigation) before.push_back("nav show");
            for (const auto& [symbol, value] : {std::pair{"D", "0.3"}, std::pair{"S0", "12"}, std::pair{"Y", "0.6"},
                                                std::pair{"Ks", "2"}, std::pair{"mu_max", "1.2"}})
                expect_row_with_value_or_advice(size, before, fmt::format("set {} {}", symbol, value), symbol);
        }
}

// At every size and scale the program takes, the enlarged figure's dialog stands in the window, the
// figure takes its width, and it never scrolls: the figure takes the height the header and the
// caption's first line leave, below a fifth of its size where it must, and the caption scrolls in
// its own area. At 1366x768 with scale 3.5 the dialog once scrolled, its figure a third of its width
// and its caption cut by the window.
TEST(DrivenScale, TheEnlargedFiguresDialogNeverScrolls) {
    struct DialogCase {
        TourSize size;
        double least_share;  // of the dialog's width or height that the figure takes at least
    };
    for (const auto& [size, least_share] :
         {DialogCase{{"w1366_h768_scale35", 1366, 768, 3.5f}, 0.4},
          DialogCase{{"w1366_h768_scale3", 1366, 768, 3.0f}, 0.5},
          DialogCase{{"w1920_h1080_scale4", 1920, 1080, 4.0f}, 0.55},
          DialogCase{{"w640_h480_scale2", 640, 480, 2.0f}, 0.3}, DialogCase{{"w800_h600_scale25", 800, 600, 2.5f}, 0.3},
          DialogCase{{"w1320_h860_scale1", 1320, 860, 1.0f}, 0.9}})
        for (const char* figure : {"enlarge 1", "enlarge 2"}) {
            auto w = std::make_unique<DrivenWindow>(size.width, size.height, size.zoom);
            for (const char* line : {hardy_weinberg, figure}) w->send(line);
            w->frames_until_lines(2);
            const std::string where = fmt::format("{} {}", size.name, figure);
            ASSERT_EQ(w->lines.size(), 2u) << where << ::testing::PrintToString(w->lines);
            const Value state = w->state_of(1);
            const std::vector<double> dialog = rect_of(state, "enlarged"), shown = rect_of(state, "enlarged_figure");
            ASSERT_EQ(dialog.size(), 4u) << where << ": " << w->lines[1];
            ASSERT_EQ(shown.size(), 4u) << where << ": " << w->lines[1];
            EXPECT_TRUE(inside(dialog, {0, 0, double(size.width), double(size.height)})) << where;
            EXPECT_TRUE(inside(shown, dialog)) << where;
            EXPECT_TRUE(inside(rect_of(state, "close_button"), dialog)) << where;
            // A wide figure takes a share of the dialog's width, a tall one of its height less the
            // caption's lines where they stand under the figure and its column.
            const double high = dialog[3] - caption_under_height(w->app.last_frame_notes, size.zoom);
            EXPECT_GE(std::max(shown[2] / dialog[2], shown[3] / high), least_share)
                << where << ": " << shown[2] << "x" << shown[3] << " in " << dialog[2] << "x" << high;
            const ImGuiWindow* window = ImGui::FindWindowByName("figure-modal");
            ASSERT_NE(window, nullptr) << where;
            EXPECT_EQ(window->ScrollMax.y, 0.0f) << where << ": the dialog scrolls";
            EXPECT_EQ(window->ScrollMax.x, 0.0f) << where << ": the dialog scrolls";
            expect_figure_takes_dialog_width(state, size, where);
        }
}

// ---- every scroll region within reach ----

namespace {

const std::regex region_too_small(
    R"re(to show the ([a-z]+) region: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");

struct RegionCase {
    const char* name;
    std::vector<std::string> before;  // the lines that lead to the region
    const char* scroll;
    const char* region;  // the region the scroll must show
};

// Shannon's page with an answer the worked example does not give, so that the value shown is the new one.
const std::vector<std::string> shannon_computed{"open computational_biology/bio_shannon_diversity",
                                                "set counts [12, 7, 3, 1, 1]", "compute"};

std::vector<std::string> with(std::vector<std::string> lines, std::initializer_list<const char*> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

const std::regex scale_advised(R"re(a --scale or script \\"scale\\" of at most ([0-9.]+) fits it")re");

std::string head_of(const std::string& line) { return line.substr(0, 300); }

// The scroll shows its region, a line of it at least in the window; or it is refused naming a
// smaller scale, at which it does. A line before it that names a smaller scale (a set whose row the
// window cannot show) moves the case to that scale.
void expect_region_reached(const TourSize& size, const RegionCase& c) {
    std::vector<std::string> lines = c.before;
    lines.emplace_back(c.scroll);
    const std::string where = fmt::format("{} {}", size.name, c.name);
    float zoom = size.zoom;
    std::unique_ptr<DrivenWindow> w;
    bool scroll_refused = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        w = window_after(TourSize{size.name, size.width, size.height, zoom}, lines);
        ASSERT_EQ(w->lines.size(), lines.size()) << where << " at " << zoom;
        std::smatch m;
        size_t advised = lines.size();
        for (size_t i = 0; i < lines.size() && advised == lines.size(); ++i)
            if (!reported_ok(w->lines[i])) advised = i;
        if (advised == lines.size()) break;
        const std::string& line = w->lines[advised];
        ASSERT_TRUE(std::regex_search(line, m, scale_advised)) << where << " at " << zoom << ": " << head_of(line);
        if (advised + 1 == lines.size()) {
            scroll_refused = true;
            ASSERT_TRUE(std::regex_search(line, region_too_small)) << where << ": " << head_of(line);
        }
        const float advice = std::stof(m[1].str());
        ASSERT_LT(advice, zoom) << where << ": " << head_of(line);
        zoom = advice;
    }
    const std::string at = fmt::format("{} at {}{}", where, zoom, scroll_refused ? " (advised)" : "");
    for (const std::string& line : w->lines) ASSERT_TRUE(reported_ok(line)) << at << ": " << head_of(line);
    // One more frame draws what the scroll moved to.
    w->send("state");
    w->frames_until_lines(lines.size() + 1);
    const Value state = w->state_of(lines.size());
    const std::vector<double> region = rect_of(state, c.region), content = rect_of(state, "content");
    ASSERT_EQ(region.size(), 4u) << at << ": the region is not on screen";
    // A page lower than the least room shows all it has (the navigation beside no page: the window's).
    const double view = content.size() == 4 ? content[3] : double(size.height);
    EXPECT_GE(region[3] + 0.5, std::min<double>(least_scroll_room * zoom, view)) << at << ": too little shows";
    if (std::string_view(c.scroll) == "scroll answer top") {
        // The new value stands whole in the window.
        const CapabilityPage* page = w->app.page();
        ASSERT_TRUE(page && page->answer && page->answer->solved) << at;
        const std::vector<double> value = rect_of(state, "answer_value");
        ASSERT_EQ(value.size(), 4u) << at << ": the value is out of sight";
        EXPECT_GE(value[3] + 0.5, 13 * zoom) << at << ": the value is cut";
        const std::string& shown = w->app.last_frame_notes.answer_value_shown;
        EXPECT_TRUE(!shown.empty() && page->answer->rows[0].display.starts_with(shown.substr(0, 4)))
            << at << ": \"" << shown << "\" for " << page->answer->rows[0].display;
    }
}

}  // namespace

// At 1366x768 with scale 2.5, the Shannon page once computed a new H that no scroll could show: the
// page had scrolled to the counts row, and "scroll answer top" found the answer not on screen. Every
// scroll target brings its region into view at every size and scale, or names the scale at which it
// does.
class ScrolledRegions : public ::testing::TestWithParam<TourSize> {};

TEST_P(ScrolledRegions, EveryScrollRegionComesIntoViewOrNamesTheScaleThatShowsIt) {
    const std::vector<RegionCase> cases{
        {"answer_top", shannon_computed, "scroll answer top", "answer"},
        {"answer_bottom", shannon_computed, "scroll answer bottom", "answer"},
        {"inputs_top", with(shannon_computed, {"scroll answer top"}), "scroll inputs top", "inputs"},
        {"explanation_bottom", with(shannon_computed, {"tab explanation"}), "scroll explanation bottom", "explanation"},
        {"model_bottom", {"open computational_biology"}, "scroll model bottom", "model"},
        {"home_bottom", {"home"}, "scroll home bottom", "model"},
        {"navigation_bottom", {"nav show"}, "scroll navigation bottom", "navigation"},
    };
    for (const RegionCase& c : cases) expect_region_reached(GetParam(), c);
}

INSTANTIATE_TEST_SUITE_P(
    DrivenScale, ScrolledRegions,
    ::testing::Values(TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}, TourSize{"w1366_h768_scale1", 1366, 768, 1.0f},
                      TourSize{"w1366_h480_scale15", 1366, 480, 1.5f}, TourSize{"w1920_h1080_scale4", 1920, 1080, 4.0f},
                      TourSize{"w800_h600_scale14", 800, 600, 1.4f}, TourSize{"w640_h480_scale2", 640, 480, 2.0f},
                      TourSize{"w640_h480_scale4", 640, 480, 4.0f}, TourSize{"w3840_h2160_scale05", 3840, 2160, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// Scrolled to its end, the explanation shows its last line whole, and its formula card fits its
// view so that a scroll can bring the card whole into sight: at the usual size, and in a small
// window at scale 2 where the page scrolls and the card's scroll area is rewrapped narrower when
// its scroll bar comes. There, "scroll explanation bottom" once stopped at the end the area had
// before its lines were rewrapped, and Shannon's last condition stood below the view.
class ExplanationEnd : public ::testing::TestWithParam<TourSize> {};

TEST_P(ExplanationEnd, TheExplanationScrolledToItsEndShowsItsLastLineWhole) {
    const TourSize& size = GetParam();
    const auto& description = load_model_description(0);
    ASSERT_FALSE(description.caps.empty());
    for (const auto& [key, cap] : description.caps) {
        const std::string where = fmt::format("{} {}", size.name, key);
        DrivenWindow w(size.width, size.height, size.zoom);
        for (const std::string& line :
             {fmt::format("open computational_biology/{}", key), std::string("tab explanation"),
              std::string("scroll explanation bottom"), std::string("state")})
            w.send(line);
        w.frames_until_lines(4);
        ASSERT_EQ(w.lines.size(), 4u) << where << ::testing::PrintToString(w.lines);
        ASSERT_TRUE(reported_ok(w.lines[2])) << where << ": " << head_of(w.lines[2]);
        const std::optional<ExplanationShown>& shown = w.app.last_frame_notes.explanation;
        ASSERT_TRUE(shown.has_value()) << where << ": no explanation drawn";
        EXPECT_LE(shown->end, shown->view.y1 + 0.5f)
            << where << ": the last line ends at " << shown->end << ", below the view's foot at " << shown->view.y1;
        if (shown->formula_card && size.zoom == 1.0f) {
            EXPECT_LE(shown->formula_card->height(), shown->view.height() + 0.5f)
                << where << ": a formula card " << shown->formula_card->height() << " points high in a view of "
                << shown->view.height();
        }
    }
}

// Without the hold, the last line stood below the view at 1366x768 with scale 2.5 (15 pages) and at
// 800x600 with scale 2 (the mutation-selection page).
INSTANTIATE_TEST_SUITE_P(DrivenScale, ExplanationEnd,
                         ::testing::Values(TourSize{"w1320_h860_scale1", 1320, 860, 1.0f},
                                           TourSize{"w1280_h720_scale2", 1280, 720, 2.0f},
                                           TourSize{"w800_h600_scale2", 800, 600, 2.0f},
                                           TourSize{"w1366_h768_scale25", 1366, 768, 2.5f},
                                           TourSize{"w640_h480_scale15", 640, 480, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the figures within reach, and legible when enlarged ----

namespace {

const char* const lineweaver_burk = "open computational_biology/bio_lineweaver_burk";

// The lines reported, each ok; a line refused with a scale that fits moves the run to that scale.
std::unique_ptr<DrivenWindow> window_at_a_scale_that_fits(const TourSize& size, const std::vector<std::string>& lines,
                                                          float& zoom, const std::string& where) {
    zoom = size.zoom;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto w = std::make_unique<DrivenWindow>(size.width, size.height, zoom);
        for (const std::string& line : lines) w->send(line);
        w->frames_until_lines(lines.size());
        EXPECT_EQ(w->lines.size(), lines.size()) << where << " at " << zoom;
        if (w->lines.size() != lines.size()) return nullptr;
        const auto refused = std::find_if(w->lines.begin(), w->lines.end(), [](const auto& l) { return !reported_ok(l); });
        if (refused == w->lines.end()) return w;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(*refused, m, scale_advised)) << where << " at " << zoom << ": " << head_of(*refused);
        if (m.empty()) return nullptr;
        const float advice = std::stof(m[1].str());
        EXPECT_LT(advice, zoom) << where;
        zoom = advice;
    }
    ADD_FAILURE() << where << ": no scale fits";
    return nullptr;
}

}  // namespace

// At 1366x768 with scale 2.5 "tab figures" once left the figures below the page's view, and a
// screenshot of them found no region "figures" on screen. At every size and scale the tab brings
// the figures into view, a screenshot of them works, or the tab names a scale at which it does.
TEST(DrivenFigures, TheFiguresTabBringsTheFiguresIntoView) {
    const std::string shot =
        (std::filesystem::temp_directory_path() / fmt::format("talvio-figures-{}.png", ::getpid())).string();
    // The window of the report, beside the navigation there too, and a few others, each small for its
    // scale: a low window, a high scale.
    for (const auto& [size, navigation] :
         {std::pair{TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}, false},
          std::pair{TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}, true},
          std::pair{TourSize{"w640_h480_scale2", 640, 480, 2.0f}, false},
          std::pair{TourSize{"w1920_h1080_scale4", 1920, 1080, 4.0f}, true}}) {
            const std::string where = fmt::format("{}{}", size.name, navigation ? " beside the navigation" : "");
            std::vector<std::string> lines{lineweaver_burk};
            if (navigation) lines.emplace_back("nav show");
            lines.emplace_back("tab figures");
            lines.push_back("screenshot " + shot + " figures");
            float zoom = 0;
            std::unique_ptr<DrivenWindow> w = window_at_a_scale_that_fits(size, lines, zoom, where);
            if (!w) continue;
            const std::string at = fmt::format("{} at {}", where, zoom);
            ASSERT_NE(w->app.page(), nullptr) << at;
            EXPECT_FALSE(w->app.page()->figures.empty()) << at;
            const Value state = w->state_of(lines.size() - 1);
            const std::vector<double> figures = rect_of(state, "figures"), content = rect_of(state, "content");
            ASSERT_EQ(figures.size(), 4u) << at << ": the figures are not on screen";
            const double view = content.size() == 4 ? content[3] : double(size.height);
            EXPECT_GE(figures[3] + 1, std::min<double>(least_scroll_room * zoom, view)) << at << ": too little shows";
            // The figure itself shows, not only the card's heading and chips: at 1366x768 with scale
            // 2.5 it was once absent or a strip of 10 pixels.
            const size_t shown = shown_figure(w->app.page()->selected_figure, w->app.page()->figures.size());
            const std::vector<double> picture = rect_of(state, fmt::format("figure:{}", shown + 1));
            ASSERT_EQ(picture.size(), 4u) << at << ": the figure is not on screen";
            EXPECT_GE(picture[3], 0.6 * std::min<double>(least_scroll_room * zoom, view))
                << at << ": a strip of the figure shows";
            auto report = tal::json::parse(w->lines.back());
            ASSERT_TRUE(report.ok()) << at;
            const Value* height = report.value->find("height");
            ASSERT_TRUE(height) << at << ": " << head_of(w->lines.back());
            EXPECT_NEAR(height->as_double(), figures[3], 1.0) << at;
        }
    std::filesystem::remove(shot);
}

namespace {

// The kinds of figure drawn as tables, whose answer stands in one of their cells.
bool table_kind(std::string_view kind) {
    return kind == "table" || kind == "matrix" || kind == "heatmap" || kind == "punnett";
}

// Enlarged, figure `number` of the open page stands whole in its dialog, as large as the dialog
// holds it: its part in view is the whole figure as drawn, with the figure's own proportions; the
// dialog stands in the window and does not scroll.
void expect_whole_enlarged(DrivenWindow& w, const TourSize& size, size_t number, const std::string& where) {
    const size_t before = w.lines.size();
    w.send(fmt::format("enlarge {}", number));
    w.frames_until_lines(before + 1);
    ASSERT_EQ(w.lines.size(), before + 1) << where;
    ASSERT_TRUE(reported_ok(w.lines.back())) << where << ": " << head_of(w.lines.back());
    const Value state = w.state_of(before);
    const std::vector<double> dialog = rect_of(state, "enlarged"), shown = rect_of(state, "enlarged_figure");
    ASSERT_EQ(shown.size(), 4u) << where << ": no figure in view";
    EXPECT_TRUE(inside(dialog, {0, 0, double(size.width), double(size.height)})) << where;
    EXPECT_TRUE(inside(shown, dialog)) << where;
    const ImGuiWindow* window = ImGui::FindWindowByName("figure-modal");
    ASSERT_NE(window, nullptr) << where;
    EXPECT_EQ(window->ScrollMax.y, 0.0f) << where << ": the dialog scrolls";
    // The part in view is the whole figure as the dialog drew it.
    const std::optional<Rect>& whole = w.app.last_frame_notes.enlarged_whole;
    ASSERT_TRUE(whole.has_value()) << where;
    const double z = size.zoom;
    EXPECT_NEAR(shown[0], whole->x0 * z, 1.5) << where;
    EXPECT_NEAR(shown[1], whole->y0 * z, 1.5) << where;
    EXPECT_NEAR(shown[2], whole->width() * z, 1.5) << where << ": cut across";
    EXPECT_NEAR(shown[3], whole->height() * z, 1.5) << where << ": cut at the bottom";
    const FigureView& view = w.app.page()->figures[number - 1];
    EXPECT_NEAR(shown[2] / shown[3], view.natural_width / view.natural_height, 0.01 * shown[2] / shown[3] + 2 / shown[3])
        << where << ": " << shown[2] << "x" << shown[3] << " for " << view.natural_width << "x" << view.natural_height;
    expect_figure_takes_dialog_width(state, size, where);
    w.send("close");
    w.frames_until_lines(before + 2);
}

}  // namespace

// Enlarged, every table figure and one figure of each other kind is shown whole, as large as the
// dialog holds it. At 1920x1080 with scale 1.5 nine alignment and distance tables were once cut at
// the bottom, their ringed answer cell out of sight, in a view scrolled to make their text as large
// as the page's; at 1366x768 with scale 2.5 every figure showed as a fragment.
class EnlargedWhole : public ::testing::TestWithParam<TourSize> {};

TEST_P(EnlargedWhole, EveryTableAndAFigureOfEachKindShowsWhole) {
    const TourSize& size = GetParam();
    const auto& description = load_model_description(0);
    std::set<std::string> kinds;
    size_t tables = 0;
    for (const auto& [key, cap] : description.caps) {
        DrivenWindow w(size.width, size.height, size.zoom);
        w.send(fmt::format("open computational_biology/{}", key));
        w.frames_until_lines(1);
        ASSERT_EQ(w.lines.size(), 1u) << size.name << " " << key;
        const CapabilityPage* page = w.app.page();
        ASSERT_NE(page, nullptr) << size.name << " " << key;
        for (size_t i = 0; i < page->figures.size(); ++i) {
            const std::string kind = page->figures[i].entry.kind;
            if (table_kind(kind)) ++tables;
            else if (!kinds.insert(kind).second) continue;
            expect_whole_enlarged(w, size, i + 1, fmt::format("{} {} figure {} ({})", size.name, key, i + 1, kind));
        }
    }
    EXPECT_GE(tables, 9u) << size.name << ": the alignment and distance tables are not all here";
}

INSTANTIATE_TEST_SUITE_P(DrivenFigures, EnlargedWhole,
                         ::testing::Values(TourSize{"w1920_h1080_scale15", 1920, 1080, 1.5f},
                                           TourSize{"w1366_h768_scale15", 1366, 768, 1.5f},
                                           TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tallest worked figure, the semi-global alignment table (520x646), stands whole beside its
// buttons in the smallest window at the largest scale that draws it: a 720x540 window at scale 2.5
// once showed its top in a view that scrolled under a header, and 640x480 at 2.5 a strip of 58 points
// in a dialog wider than the window. A view that scrolls is kept for a figure taller than the dialog
// holds at a fifth of its size; no worked figure is.
TEST(DrivenFigures, TheEnlargedFigureStandsWholeInTheSmallestWindowThatDrawsIt) {
    for (const TourSize& size :
         {TourSize{"w720_h540_scale25", 720, 540, 2.5f}, TourSize{"w640_h480_scale25", 640, 480, 2.5f}}) {
        DrivenWindow w(size.width, size.height, size.zoom);
        w.send("open computational_biology/bio_semiglobal_alignment_score");
        w.frames_until_lines(1);
        ASSERT_EQ(w.lines.size(), 1u) << size.name << ::testing::PrintToString(w.lines);
        expect_whole_enlarged(w, size, 1, size.name);
    }
    // Where the figure and its caption stand whole there is nothing to scroll, and the step says so
    // of the caption: the dialog and its figure are on screen.
    DrivenWindow large(1920, 1080, 1.5f);
    for (const char* line : {"open computational_biology/bio_semiglobal_alignment_score", "enlarge 1",
                             "scroll enlarged_figure down"})
        large.send(line);
    large.frames_until_lines(3);
    ASSERT_EQ(large.lines.size(), 3u);
    EXPECT_NE(large.lines[2].find("\"error\":\"the caption of figure 1 is whole: there is nothing to scroll\""),
              std::string::npos)
        << head_of(large.lines[2]);
}

namespace {

// The report of `scroll enlarged_figure down` on the first figure of the Hardy-Weinberg page in a
// window of that size and scale, or of the enlarge before it where that was refused.
std::string enlarged_step_report(const TourSize& size) {
    DrivenWindow w(size.width, size.height, size.zoom);
    for (const char* line : {hardy_weinberg, "enlarge 1", "scroll enlarged_figure down"}) w.send(line);
    w.frames_until_lines(3);
    if (w.lines.size() != 3) return "no report";
    return reported_ok(w.lines[1]) ? w.lines[2] : w.lines[1];
}

}  // namespace

// A scroll of the enlarged figure is refused only where its dialog shows nothing of what it
// scrolls, and then names a scale, found by laying the dialog out at it, at which the same step on
// the same figure and window works. A refusal once named a scale at which the dialog gave the
// room to a larger figure and refused the step again. Where the dialog cannot stand whole, the
// enlarge before it is refused so, naming a scale at which both steps work.
TEST(DrivenScale, AnEnlargedFiguresScrollIsRefusedOnlyNamingAScaleThatWorks) {
    const std::regex names_scale(
        R"re(the enlarged(_figure)? region: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it)re");
    size_t refused = 0;
    for (const TourSize& size :
         {TourSize{"w640_h480_scale4", 640, 480, 4.0f}, TourSize{"w800_h480_scale4", 800, 480, 4.0f},
          TourSize{"w640_h480_scale3", 640, 480, 3.0f}, TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}}) {
        const std::string report = enlarged_step_report(size);
        std::smatch m;
        if (!std::regex_search(report, m, names_scale)) {
            EXPECT_TRUE(report.find("\"ok\":true") != std::string::npos ||
                        report.find("is whole: there is nothing to scroll") != std::string::npos)
                << size.name << ": " << report.substr(0, 400);
            continue;
        }
        ++refused;
        const float named = std::stof(m[2].str());
        ASSERT_LT(named, size.zoom) << size.name;
        const std::string there = enlarged_step_report(TourSize{"named", size.width, size.height, named});
        EXPECT_NE(there.find("\"ok\":true"), std::string::npos) << size.name << " at " << named << ": "
                                                               << there.substr(0, 400);
    }
    EXPECT_GT(refused, 0u) << "no size here refuses the step: the named scale is not tried";
}

// ---- the enlarged caption's own box at a projector's size and scale ----

namespace {

// One control line and the frames until its report.
void send_line(DrivenWindow& w, const std::string& line) {
    const size_t before = w.lines.size();
    w.send(line);
    w.frames_until_lines(before + 1);
    ASSERT_EQ(w.lines.size(), before + 1) << line;
}

std::string error_of(const std::string& line) {
    auto parsed = tal::json::parse(line);
    const Value* error = parsed.ok() ? parsed.value->find("error") : nullptr;
    return error && error->is_string() ? error->text() : std::string();
}

// The toolkit's window of the enlarged caption's box, as the last frame drew it.
ImGuiWindow* caption_box_window() {
    ImGuiWindow* found = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).find("/enlarged-caption_") != std::string_view::npos && window->Active)
            found = window;
    return found;
}

// The figures of the Hardy-Weinberg page enlarged in turn at 1366x768 and scale 2.5, and the one
// whose caption has the most to scroll in its own box enlarged again; its number, or 0.
size_t enlarge_a_scrolling_caption(DrivenWindow& w) {
    size_t longest = 0;
    float most = 0;
    for (size_t k = 1; k <= 4; ++k) {
        send_line(w, fmt::format("enlarge {}", k));
        if (!reported_ok(w.lines.back())) break;
        const std::optional<FrameNotes::CaptionBox>& box = w.app.last_frame_notes.enlarged_caption_box;
        if (box && box->end > most) most = box->end, longest = k;
    }
    if (longest > 0) send_line(w, fmt::format("enlarge {}", longest));
    return longest;
}

constexpr const char* themes[] = {"theme dark", "theme light"};

}  // namespace

// Every step of a caption's box lands on a line's top, from its top or from an offset a wheel left
// between two lines, the last on the box's end; the step after it says the caption is at its end
// and moves nothing. A 3-line step once moved 157-158 pixels for a 52-pixel line, the step that
// reached the end landed a few pixels off a line's top, and a fifth step moved 1 pixel and said "ok".
TEST(EnlargedCaptionBox, EveryStepLandsOnALinesTopAndTheLastOnTheEnd) {
    for (const char* theme : themes)
        for (const float wheel : {0.0f, 0.4f}) {
            DrivenWindow w(1366, 768, 2.5f);
            send_line(w, theme);
            send_line(w, hardy_weinberg);
            const size_t figure = enlarge_a_scrolling_caption(w);
            ASSERT_GT(figure, 0u) << theme << ": no caption scrolls in its own box";
            const std::string where = fmt::format("{}, figure {}, from {} of a line", theme, figure, wheel);
            FrameNotes::CaptionBox box = *w.app.last_frame_notes.enlarged_caption_box;
            ASSERT_GT(box.end, box.pitch) << where;
            EXPECT_EQ(std::fmod(box.end, box.pitch), 0.0f) << where << ": the box's end is no line's top";
            if (wheel > 0) {
                // A wheel leaves the box between two lines.
                ImGuiWindow* window = caption_box_window();
                ASSERT_NE(window, nullptr) << where;
                ImGui::SetScrollY(window, std::round(box.pitch * (1 + wheel)));
                for (int i = 0; i < 4; ++i) w.frame(20ms);
                box = *w.app.last_frame_notes.enlarged_caption_box;
                ASSERT_NE(std::fmod(box.offset, box.pitch), 0.0f) << where;
            }
            size_t steps = 0;
            for (float before = box.offset;; before = box.offset) {
                ASSERT_LT(++steps, 30u) << where << ": the steps never reach the end";
                send_line(w, "scroll enlarged_figure down");
                ASSERT_TRUE(w.app.last_frame_notes.enlarged_caption_box) << where;
                box = *w.app.last_frame_notes.enlarged_caption_box;
                if (!reported_ok(w.lines.back())) {
                    EXPECT_EQ(
                        error_of(w.lines.back()),
                        fmt::format("the caption of figure {} is at its end: there is nothing more to scroll", figure))
                        << where;
                    EXPECT_EQ(box.offset, box.end) << where << ": said to be at its end short of it";
                    EXPECT_EQ(box.offset, before) << where << ": the refused step moved the caption";
                    break;
                }
                EXPECT_GT(box.offset, before) << where << " step " << steps;
                EXPECT_EQ(std::fmod(box.offset, box.pitch), 0.0f)
                    << where << " step " << steps << ": from " << before << " to " << box.offset << ", " << box.pitch
                    << " pixels a line";
                // From a line's top, the lines in view less one; from between two lines, to the top of
                // the line below the box's top, then so many lines.
                const float lines = float(box.in_view - 1) * box.pitch;
                if (box.offset != box.end) {
                    EXPECT_EQ(box.offset, std::ceil(before / box.pitch) * box.pitch + lines)
                        << where << " step " << steps;
                }
            }
            EXPECT_GE(steps, 4u) << where;
            // And back up to the top, each step on a line's top.
            for (size_t up = 0;; ++up) {
                ASSERT_LT(up, 30u) << where << ": the steps never reach the top";
                send_line(w, "scroll enlarged_figure up");
                box = *w.app.last_frame_notes.enlarged_caption_box;
                if (!reported_ok(w.lines.back())) {
                    EXPECT_EQ(
                        error_of(w.lines.back()),
                        fmt::format("the caption of figure {} is at its top: there is nothing above to scroll", figure))
                        << where;
                    EXPECT_EQ(box.offset, 0.0f) << where;
                    break;
                }
                EXPECT_EQ(std::fmod(box.offset, box.pitch), 0.0f) << where << " up " << up;
            }
        }
}

// A caption starts at its top whenever its figure is shown: reached by Next and Previous, closed
// and enlarged again, or enlarged again while shown. The program kept one offset per figure for
// the life of the answer, so that a class saw a caption's tail, mid-sentence.
TEST(EnlargedCaptionBox, ACaptionStartsAtItsTopWheneverItsFigureIsShown) {
    const struct {
        const char* name;
        std::vector<std::string> lines;  // after the caption was scrolled to its end; {} for its number
    } ways[] = {
        {"next and previous", {"next figure", "previous figure"}},
        {"previous and next", {"previous figure", "next figure"}},
        {"closed and enlarged again", {"close", "enlarge {}"}},
        {"enlarged again", {"enlarge {}"}},
    };
    for (const char* theme : themes)
        for (const auto& way : ways) {
            DrivenWindow w(1366, 768, 2.5f);
            send_line(w, theme);
            send_line(w, hardy_weinberg);
            const size_t figure = enlarge_a_scrolling_caption(w);
            const std::string where = fmt::format("{}, {}", theme, way.name);
            ASSERT_GT(figure, 0u) << where;
            send_line(w, "scroll enlarged_figure bottom");
            ASSERT_TRUE(w.app.last_frame_notes.enlarged_caption_box) << where;
            ASSERT_GT(w.app.last_frame_notes.enlarged_caption_box->offset, 0.0f) << where;
            for (const std::string& line : way.lines) {
                send_line(w, fmt::format(fmt::runtime(line), figure));
                ASSERT_TRUE(reported_ok(w.lines.back())) << where << ": " << head_of(w.lines.back());
            }
            ASSERT_EQ(w.app.enlarged_index, figure - 1) << where;
            ASSERT_TRUE(w.app.last_frame_notes.enlarged_caption_box) << where;
            EXPECT_EQ(w.app.last_frame_notes.enlarged_caption_box->offset, 0.0f) << where;
            const ImGuiWindow* window = caption_box_window();
            ASSERT_NE(window, nullptr) << where;
            EXPECT_EQ(window->Scroll.y, 0.0f) << where;
        }
}

namespace {

// The enlarged dialog as a report's state shows it: inside the window, its Close too, and some of
// its figure in view.
void expect_dialog_whole(const Value& state, int width, int height, const std::string& where) {
    const std::vector<double> dialog = rect_of(state, "enlarged"), shown = rect_of(state, "enlarged_figure"),
                              close = rect_of(state, "close_button");
    const std::vector<double> window{0, 0, double(width), double(height)};
    ASSERT_EQ(dialog.size(), 4u) << where << ": no dialog";
    EXPECT_TRUE(inside(dialog, window)) << where << ": " << ::testing::PrintToString(dialog);
    ASSERT_EQ(close.size(), 4u) << where << ": Close is off screen";
    EXPECT_TRUE(inside(close, dialog)) << where << ": Close " << ::testing::PrintToString(close);
    ASSERT_EQ(shown.size(), 4u) << where << ": none of the figure in view";
    EXPECT_GE(shown[3], 20.0) << where << ": " << shown[3] << " pixels of the figure in view";
    const ImGuiWindow* modal = ImGui::FindWindowByName("figure-modal");
    ASSERT_NE(modal, nullptr) << where;
    EXPECT_EQ(modal->ScrollMax.x, 0.0f) << where << ": the dialog is wider than it shows";
}

}  // namespace

// At every size and scale, an enlarged figure's dialog stands whole (Close on screen, its title
// within the dialog, some of its figure in view), or the step is refused naming the largest scale
// at which it does, and there it does. At 640x480 with scale 3 and 4 Close once stood off screen,
// the title was cut mid-word and at 4 no pixel of the figure showed.
TEST(EnlargedCaptionBox, TheDialogStandsWholeOrTheEnlargeNamesTheScaleThatHoldsIt) {
    const std::regex names_scale(
        R"re(to show the enlarged region: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it)re");
    const char* pages[] = {"bio_jukes_cantor_distance", "bio_kimura_distance", "bio_neighbor_joining",
                           "bio_hardy_weinberg_test", "bio_semiglobal_alignment_score"};
    size_t refused = 0;
    for (const TourSize& size :
         {TourSize{"w640_h480_scale4", 640, 480, 4.0f}, TourSize{"w640_h480_scale3", 640, 480, 3.0f},
          TourSize{"w640_h480_scale26", 640, 480, 2.6f}, TourSize{"w1366_h768_scale25", 1366, 768, 2.5f}})
        for (const char* theme : themes)
            for (const char* page : pages)
                for (size_t figure = 1; figure <= 2; ++figure) {
                    // The plan reads no theme: the light one is tried where the dialog was cut.
                    if (theme != themes[0] && size.zoom < 3) continue;
                    const std::string where = fmt::format("{} {} {} figure {}", size.name, theme, page, figure);
                    DrivenWindow w(size.width, size.height, size.zoom);
                    send_line(w, theme);
                    send_line(w, fmt::format("open computational_biology/{}", page));
                    send_line(w, fmt::format("enlarge {}", figure));
                    const std::string report = w.lines.back();
                    std::smatch m;
                    if (reported_ok(report)) {
                        expect_dialog_whole(w.state_of(2), size.width, size.height, where);
                        continue;
                    }
                    if (report.find("there is no number") != std::string::npos && figure > 1) continue;  // one figure
                    ASSERT_TRUE(std::regex_search(report, m, names_scale)) << where << ": " << head_of(report);
                    ++refused;
                    EXPECT_EQ(w.app.enlarged_index, std::nullopt) << where << ": the refused dialog stays open";
                    const float named = std::stof(m[1].str());
                    ASSERT_LT(named, size.zoom) << where;
                    DrivenWindow there(size.width, size.height, named);
                    send_line(there, theme);
                    send_line(there, fmt::format("open computational_biology/{}", page));
                    send_line(there, fmt::format("enlarge {}", figure));
                    ASSERT_TRUE(reported_ok(there.lines.back()))
                        << where << " at " << named << ": " << head_of(there.lines.back());
                    expect_dialog_whole(there.state_of(2), size.width, size.height,
                                        fmt::format("{} at {}", where, named));
                }
    EXPECT_GT(refused, 0u) << "no size here refuses the dialog: the named scale is not tried";
}

// ---- the enlarged figure opened with the mouse ----

namespace {

// A click as a user makes it: the pointer on the middle of the region (points), pressed for a frame
// and let go; false where the region is not on screen.
bool click_region(DrivenWindow& w, const std::string& name) {
    const auto& regions = w.app.frame_notes.regions;
    const auto region = regions.find(name);
    if (region == regions.end()) return false;
    const float z = w.app.options.scale.value_or(1.0f);
    const Rect r = region->second;
    w.ui.mouse_at((r.x0 + r.x1) / 2 * z, (r.y0 + r.y1) / 2 * z);
    w.frame(20ms);
    w.ui.press_mouse();
    for (int i = 0; i < 10; ++i) w.frame(20ms);
    return true;
}

// The figure the card shows first on the Hardy-Weinberg page, brought into view by the figures'
// tab and clicked as a user clicks it; its number, or 0 where the card shows none.
size_t click_the_first_figure(DrivenWindow& w) {
    send_line(w, hardy_weinberg);
    send_line(w, "tab figures");
    const CapabilityPage* page = w.app.page();
    if (!page || page->figures.empty()) return 0;
    const size_t shown = shown_figure(page->selected_figure, page->figures.size()) + 1;
    if (click_region(w, fmt::format("figure:{}", shown))) return shown;
    ADD_FAILURE() << "figure " << shown << " is not on screen: " << head_of(w.lines.back());
    return 0;
}

// The notice of a figure that does not fit enlarged, as the last frame drew it: inside the window,
// with room for all it holds.
void expect_notice_whole(int width, int height, const std::string& where) {
    const ImGuiWindow* notice = ImGui::FindWindowByName("figure-notice");
    ASSERT_TRUE(notice && notice->Active) << where << ": no notice";
    EXPECT_GE(notice->Pos.x, 0.0f) << where;
    EXPECT_GE(notice->Pos.y, 0.0f) << where;
    EXPECT_LE(notice->Pos.x + notice->Size.x, float(width)) << where;
    EXPECT_LE(notice->Pos.y + notice->Size.y, float(height)) << where;
    EXPECT_EQ(notice->ScrollMax.x, 0.0f) << where << ": the notice is wider than it shows";
    EXPECT_EQ(notice->ScrollMax.y, 0.0f) << where << ": the notice is higher than it shows";
}

// No part of the enlarged dialog was drawn in the last frame, nor is it reported.
void expect_no_dialog(const DrivenWindow& w, const std::string& where) {
    EXPECT_EQ(w.app.enlarged_index, std::nullopt) << where << ": a cut dialog is open";
    for (const char* region : {"enlarged", "enlarged_figure", "close_button"})
        EXPECT_EQ(w.app.frame_notes.regions.count(region), 0u) << where << ": " << region << " is reported";
    const ImGuiWindow* modal = ImGui::FindWindowByName("figure-modal");
    EXPECT_FALSE(modal && modal->Active) << where << ": the dialog is drawn";
}

// The largest scale the "enlarge" step names for that figure in a window of that size and scale.
std::optional<float> scale_the_step_names(const TourSize& size, size_t figure) {
    const std::regex names_scale(R"re(of at most ([0-9.]+) fits it)re");
    DrivenWindow w(size.width, size.height, size.zoom);
    send_line(w, hardy_weinberg);
    send_line(w, fmt::format("enlarge {}", figure));
    std::smatch m;
    if (!std::regex_search(w.lines.back(), m, names_scale)) return std::nullopt;
    return std::stof(m[1].str());
}

}  // namespace

// A dialog the window cannot hold whole at its scale is never left drawn cut. At 640x480 with scale
// 3 and 4 the page has no room for the figures card, so a user reaches the dialog there only by
// opening it in a larger window and making the window smaller: the dialog then gives way to a
// notice, whole in the window, that names the largest scale that holds it (the scale the "enlarge"
// step names); a click beside the notice closes it, and the window reports no dialog. At the scale
// named, the dialog stands whole in that window. Where the window holds the dialog, as at 1366x768
// with scale 2.5, the click opens it. The dialog once stayed open with Close off screen and the
// title cut mid-word.
TEST(EnlargedByTheMouse, AClickedDialogTheWindowCannotHoldGivesWayToANoticeNamingTheScaleThatHoldsIt) {
    const std::regex names_scale(
        R"re(^Figure (\d+) does not fit enlarged at scale ([0-9.]+); scale ([0-9.]+) does\.$)re");
    struct Row {
        TourSize opened;
        bool made_small;
    };
    for (const Row& row : {Row{{"w1366_h768_scale25", 1366, 768, 2.5f}, false},
                           Row{{"w2560_h1600_scale3", 2560, 1600, 3.0f}, true},
                           Row{{"w3840_h2160_scale4", 3840, 2160, 4.0f}, true}}) {
        const TourSize& size = row.opened;
        DrivenWindow w(size.width, size.height, size.zoom);
        const size_t figure = click_the_first_figure(w);
        ASSERT_GT(figure, 0u) << size.name << ": the card shows no figure to click";
        ASSERT_EQ(w.app.enlarged_index, figure - 1) << size.name << ": the click opened nothing";
        EXPECT_EQ(w.app.panels.enlarge_refused, std::nullopt) << size.name;
        for (const char* region : {"enlarged", "enlarged_figure", "close_button"})
            EXPECT_EQ(w.app.frame_notes.regions.count(region), 1u) << size.name << ": no " << region;
        if (!row.made_small) continue;

        const std::string where = fmt::format("{} made 640x480", size.name);
        w.ui.resize(640, 480);
        w.width = 640, w.height = 480;
        for (int i = 0; i < 5; ++i) w.frame(20ms);
        expect_no_dialog(w, where);
        ASSERT_TRUE(w.app.panels.enlarge_refused) << where << ": no notice";
        const std::string notice = *w.app.panels.enlarge_refused;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(notice, m, names_scale)) << where << ": " << notice;
        EXPECT_EQ(std::stoul(m[1].str()), figure) << notice;
        EXPECT_EQ(std::stof(m[2].str()), size.zoom) << notice;
        const float named = std::stof(m[3].str());
        EXPECT_LT(named, size.zoom) << notice;
        expect_notice_whole(640, 480, where);

        // A click beside the notice closes it, and the window stays without a dialog.
        w.ui.mouse_at(1, 1);
        w.frame(20ms);
        w.ui.press_mouse();
        for (int i = 0; i < 5; ++i) w.frame(20ms);
        EXPECT_EQ(w.app.panels.enlarge_refused, std::nullopt) << where << ": the notice stays";
        const ImGuiWindow* left = ImGui::FindWindowByName("figure-notice");
        EXPECT_FALSE(left && left->Active) << where << ": the notice is drawn";
        expect_no_dialog(w, where);

        // The "enlarge" step names the same scale, and at it the same figure's dialog stands whole in
        // that window.
        const TourSize small{"w640_h480", 640, 480, size.zoom};
        EXPECT_EQ(scale_the_step_names(small, figure), named) << where << ": the step and the notice differ";
        DrivenWindow there(640, 480, named);
        send_line(there, hardy_weinberg);
        send_line(there, fmt::format("enlarge {}", figure));
        EXPECT_TRUE(reported_ok(there.lines.back())) << where << " at " << named << ": " << head_of(there.lines.back());
        EXPECT_EQ(there.app.panels.enlarge_refused, std::nullopt) << where << " at " << named;
    }
}
