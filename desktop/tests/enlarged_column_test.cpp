// The title and the caption beside the enlarged figure, where they scroll together in one column
// (800x600 at scale 3, 640x480 at 2.5, 1024x768 at 4), stepped by `scroll enlarged_figure` through
// the real frame update in both themes: each step lands on a line's top, no line goes by unseen,
// and the steps reach the end, where one more says so. A step once moved 300 points: the pedigree
// figure's 30 caption lines, 2 in view, ended in 3 steps, lines skipped and cut at the column's top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "case_names.hpp"
#include "driven_window.hpp"
#include "ui/figure_rules.hpp"

namespace {

using namespace talvio;
using test::DrivenWindow;

TALVIO_PRINT_CASES_BY_NAME

void send_line(DrivenWindow& w, const std::string& line) {
    const size_t before = w.lines.size();
    w.send(line);
    w.frames_until_lines(before + 1);
    ASSERT_EQ(w.lines.size(), before + 1) << line;
    // The offset a step asked for is the one the next frame records.
    for (int k = 0; k < 3; ++k) w.frame(std::chrono::milliseconds(20));
}

bool reported_ok(const std::string& line) { return line.find("\"ok\":true") != std::string::npos; }

struct ColumnCase {
    const char* name;
    int width, height;
    float zoom;
    const char* theme;
};

class EnlargedColumn : public ::testing::TestWithParam<ColumnCase> {};

// Pages whose figures' titles and captions scroll in the column at these settings: the pedigree's
// long captions, a distance table, sequence strips and the Hardy-Weinberg plots.
constexpr const char* pages[] = {"bio_pedigree_inbreeding", "bio_kimura_distance", "bio_gc_content",
                                 "bio_hardy_weinberg_test", "bio_edit_distance"};

struct Column {
    LinedView lines;
    float offset = 0;
};

Column column_of(const DrivenWindow& w) {
    const FrameNotes::TextColumn& c = *w.app.last_frame_notes.enlarged_text_column;
    return {c.lines, c.offset};
}

bool on_a_top(const LinedView& lines, float offset) {
    return std::any_of(lines.tops.begin(), lines.tops.end(), [&](float top) { return std::fabs(top - offset) < 0.5f; });
}

// The lines standing whole in the view at `offset`, marked seen.
void see(const LinedView& lines, float offset, std::vector<bool>& seen) {
    for (size_t k = 0; k < lines.tops.size(); ++k)
        if (lines.tops[k] >= offset - 0.5f && lines.feet[k] <= offset + lines.view + 0.5f) seen[k] = true;
}

// Steps the column one way till a step says it is at its end (or top): the steps taken.
size_t step_through(DrivenWindow& w, const char* way, const std::string& where) {
    const bool down = std::string_view(way) == "down";
    Column at = column_of(w);
    std::vector<bool> seen(at.lines.tops.size(), false);
    see(at.lines, at.offset, seen);
    size_t steps = 0;
    for (; steps < 100; ++steps) {
        send_line(w, fmt::format("scroll enlarged_figure {}", way));
        if (!reported_ok(w.lines.back())) {
            EXPECT_NE(w.lines.back().find(down ? "is at its end" : "is at its top"), std::string::npos)
                << where << ": " << w.lines.back();
            break;
        }
        const Column next = column_of(w);
        EXPECT_NE(next.offset, at.offset) << where << ": step " << steps + 1 << " moved nothing";
        EXPECT_TRUE(on_a_top(next.lines, next.offset))
            << where << ": step " << steps + 1 << " landed at " << next.offset << ", between two lines";
        for (size_t k = 0; k < next.lines.tops.size(); ++k) {
            const bool passed = down ? next.lines.tops[k] < next.offset - 0.5f && next.lines.tops[k] >= at.offset - 0.5f
                                     : next.lines.feet[k] > next.offset + next.lines.view + 0.5f &&
                                           next.lines.feet[k] <= at.offset + next.lines.view + 0.5f;
            if (passed) {
                EXPECT_TRUE(seen[k]) << where << ": step " << steps + 1 << " passed line " << k + 1 << " unseen";
            }
        }
        at = next;
        see(at.lines, at.offset, seen);
    }
    EXPECT_FLOAT_EQ(at.offset, down ? lined_view_end(at.lines) : 0.0f) << where << ": the steps stop short";
    if (down) {
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << where << ": line " << k + 1 << " never stood whole";
    }
    return steps;
}

TEST_P(EnlargedColumn, EveryStepLandsOnALinesTopAndTheLastReachesTheEnd) {
    const ColumnCase& c = GetParam();
    DrivenWindow w(c.width, c.height, c.zoom);
    send_line(w, fmt::format("theme {}", c.theme));
    size_t columns = 0;
    for (const char* page : pages) {
        send_line(w, fmt::format("open computational_biology/{}", page));
        const size_t n = w.app.page() ? w.app.page()->figures.size() : 0;
        for (size_t k = 1; k <= n; ++k) {
            send_line(w, fmt::format("enlarge {}", k));
            if (!reported_ok(w.lines.back()) || !w.app.last_frame_notes.enlarged_text_column) continue;
            ++columns;
            const std::string where = fmt::format("{} figure {}", page, k);
            const Column start = column_of(w);
            EXPECT_FLOAT_EQ(start.offset, 0) << where << ": the column does not start at its top";
            const size_t down = step_through(w, "down", where + ", down");
            // Each step shows at least one line not seen before: no more steps than lines.
            EXPECT_LE(down, start.lines.tops.size()) << where;
            step_through(w, "up", where + ", up");
        }
        send_line(w, "close");
    }
    EXPECT_GE(columns, 5u) << "too few figures scroll their title and caption in the column here";
}

INSTANTIATE_TEST_SUITE_P(SmallSettings, EnlargedColumn,
                         ::testing::Values(ColumnCase{"w800_h600_scale3_dark", 800, 600, 3.0f, "dark"},
                                           ColumnCase{"w800_h600_scale3_light", 800, 600, 3.0f, "light"},
                                           ColumnCase{"w640_h480_scale25_dark", 640, 480, 2.5f, "dark"},
                                           ColumnCase{"w640_h480_scale25_light", 640, 480, 2.5f, "light"},
                                           ColumnCase{"w1024_h768_scale4_dark", 1024, 768, 4.0f, "dark"},
                                           ColumnCase{"w1024_h768_scale4_light", 1024, 768, 4.0f, "light"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
