// The figures panel's and the enlarged figure's arithmetic: columns, chips, picture places,
// raster widths, notices, the enlarged scale and the stepping between figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/figure_render.hpp"
#include "ui/figure_rules.hpp"

namespace {

using namespace talvio;

TEST(FigureRules, WorkedExampleOfTheGrid) {
    // Three 520 × 340 figures in 900 × 500 points.
    const float q = 340.0f / 520.0f;
    FigureGrid g = figure_grid(3, q, 900, 500);
    EXPECT_EQ(g.columns, 2u);
    EXPECT_EQ(g.rows, 2u);
    EXPECT_NEAR(g.best, 336.47, 0.01);
    EXPECT_FALSE(g.one_at_a_time);
    EXPECT_FLOAT_EQ(g.cell_width, 444);
    EXPECT_FLOAT_EQ(g.cell_height, 244);
    // The other candidates, one column 205.96 and three 292, lose: a narrower area forces them.
    EXPECT_EQ(figure_grid(3, q, 250, 500).columns, 1u);
    const Rect area{0, 0, 900, 500};
    EXPECT_EQ(figure_cell(g, area, 0), (Rect{0, 0, 444, 244}));
    EXPECT_EQ(figure_cell(g, area, 1), (Rect{456, 0, 900, 244}));
    EXPECT_EQ(figure_cell(g, area, 2), (Rect{0, 256, 444, 500}));
    FigurePicture pic = place_figure(figure_cell(g, area, 0), 24, 520, 340);
    EXPECT_NEAR(pic.scale, 0.647, 0.001);
    EXPECT_NEAR(pic.picture.width(), 336.5, 0.1);
    EXPECT_NEAR(pic.picture.height(), 220, 0.01);
    EXPECT_NEAR(pic.picture.x0, (444 - 336.47) / 2, 0.01);
    EXPECT_EQ(pic.frame.x0, 0);
    EXPECT_EQ(pic.frame.x1, 444);
    EXPECT_EQ(figure_raster_width(pic.picture.width(), 1), 384u);
}

TEST(FigureRules, CandidatesAndOneAtATime) {
    const struct {
        const char* name;
        size_t n;
        float q, w, h;
        size_t columns;
        bool one_at_a_time;
    } cases[] = {
        // Two square figures side by side: the candidate is min((w − 12) / 2, h − 24); one column
        // would give only (h − 12) / 2 − 24.
        {"249.9 goes to chips", 2, 1, 511.8f, 273.9f, 2, true},
        {"250 stays in the grid", 2, 1, 512, 274, 2, false},
        {"one figure never goes one at a time", 1, 0.6f, 100, 50, 1, false},
        // One column: min(488, (536 − 12) / 2 − 24) = 238; two: min((488 − 12) / 2, 512) = 238.
        {"equal candidates keep fewer columns", 2, 1, 488, 536, 1, true},
        {"a zero-high area still lays out", 3, 0.6f, 900, 0, 1, true},
    };
    for (const auto& c : cases) {
        FigureGrid g = figure_grid(c.n, c.q, c.w, c.h);
        EXPECT_EQ(g.columns, c.columns) << c.name;
        EXPECT_EQ(g.one_at_a_time, c.one_at_a_time) << c.name << " best " << g.best;
    }
}

TEST(FigureRules, RasterWidths) {
    const struct {
        float points, ppp;
        uint32_t pixels;
    } cases[] = {
        {20, 1, 96},       {300, 1.5f, 480}, {3000, 2, 4096}, {500, 2, 1008},
        {336.47f, 1, 384}, {0, 1, 96},       {48, 2, 96},     {49, 2, 144},
    };
    for (const auto& c : cases) EXPECT_EQ(figure_raster_width(c.points, c.ppp), c.pixels) << c.points << " " << c.ppp;
}

TEST(FigureRules, PictureAreaAndScaleHaveFloors) {
    // A cell with no height below the title still gives 40 points; a tiny scale is raised to 0.05.
    FigurePicture pic = place_figure(Rect{0, 0, 100, 10}, 24, 520, 340);
    EXPECT_NEAR(pic.scale, 40.0f / 340, 1e-4);
    pic = place_figure(Rect{0, 0, 1, 1000}, 0, 520, 340);
    EXPECT_FLOAT_EQ(pic.scale, 0.05f);
    EXPECT_FLOAT_EQ(pic.picture.width(), 26);
}

TEST(FigureRules, ChipLabels) {
    const std::string t34(34, 'a'), t35(35, 'b');
    EXPECT_EQ(figure_chip_labels({t34}), std::vector<std::string>{t34});
    EXPECT_EQ(figure_chip_labels({t35}), std::vector<std::string>{std::string(32, 'b') + "\u2026"});
    // Characters, not bytes: 35 two-byte letters are cut after 32 of them.
    std::string greek;
    for (int i = 0; i < 35; ++i) greek += "\u03b1";
    EXPECT_EQ(figure_chip_labels({greek}), std::vector<std::string>{greek.substr(0, 64) + "\u2026"});
    EXPECT_EQ(shown_figure(5, 3), 2u);
    EXPECT_EQ(shown_figure(1, 3), 1u);
}

TEST(FigureRules, NoticesInOrder) {
    const struct {
        bool computing, answer, solved;
        const char* text;
    } cases[] = {
        {true, true, true, "Drawing the figures"},
        {true, false, false, "Drawing the figures"},
        {false, false, false, "The figures appear with the answer."},
        {false, true, false, "No figure: these inputs were not computed."},
        {false, true, true, "No figure is drawn for these inputs."},
    };
    for (const auto& c : cases) EXPECT_EQ(figures_notice(c.computing, c.answer, c.solved), c.text);
}

// Under a figure 340 points high in 600 points of room, each caption line 20 points: one line leaves
// the figure a scale of 1.71; three keep it at 1.59, four would take it to 1.53, under nine tenths (1.54).
TEST(FigureRules, TheCaptionKeepsTheLinesThatCostTheFigureAtMostATenth) {
    const auto scale_with = [](size_t lines) { return (600 - 20 * float(lines)) / 340; };
    EXPECT_EQ(caption_lines_kept(10, scale_with), 3u);
    EXPECT_EQ(caption_lines_kept(2, scale_with), 2u);
    EXPECT_EQ(caption_lines_kept(1, scale_with), 1u);
    EXPECT_EQ(caption_lines_kept(0, scale_with), 1u);
    // A figure that the room's width holds, whatever the height: every line costs it nothing.
    EXPECT_EQ(caption_lines_kept(10, [](size_t) { return 1.2f; }), 10u);
}

// A caption that scrolls keeps two lines in view, however little room the figure leaves it: with
// one line alone in view it would read as the whole caption.
TEST(FigureRules, ACaptionThatScrollsKeepsTwoLinesInView) {
    // Room for one line: a second costs the figure far more than a tenth of its scale.
    const auto room_for_one = [](size_t lines) { return lines <= 1 ? 1.0f : 0.5f; };
    const struct { size_t whole_lines, in_view; } cases[] = {{3, 2}, {10, 2}, {2, 2}, {1, 1}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(caption_lines_in_view(c.whole_lines, room_for_one), c.in_view) << c.whole_lines << " lines";
    // Where the room holds more, the caption keeps what the figure can spare.
    EXPECT_EQ(caption_lines_in_view(10, [](size_t lines) { return (600 - 20 * float(lines)) / 340; }), 3u);
}

// A scroll step moves the caption by whole lines of 17.5 points, the lines in view less one: at
// least a line, so that a box of two lines moves at all, and the reader keeps a line of context.
TEST(FigureRules, ACaptionStepMovesTheLinesInViewLessOne) {
    const float line = 17.5f;
    const struct {
        float points;
        size_t in_view;
        float moved;
    } cases[] = {
        {300, 2, 17.5f}, {300, 3, 35}, {300, 5, 70},  {-300, 3, -35}, {-300, 2, -17.5f},
        {20, 5, 17.5f},  {40, 5, 35},  {1, 4, 17.5f}, {0, 4, 0},      {300, 1, 17.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(caption_scroll_step(c.points, line, c.in_view), c.moved) << c.points << " in " << c.in_view;
}

// A caption's box of `in_view` lines, each line `line_height` high and its top `pitch` below the
// one before: the box is as high as its lines, so that its end is a line's top.
struct CaptionBoxCase {
    size_t lines, in_view;
    float pitch, line_height;
    float box() const { return float(in_view - 1) * pitch + line_height; }
    float end() const { return std::max(0.0f, float(lines - 1) * pitch + line_height - box()); }
    // Whether line k stands whole in the box at this offset.
    bool whole(size_t k, float offset) const {
        const float top = float(k) * pitch;
        return top >= offset - 0.5f && top + line_height <= offset + box() + 0.5f;
    }
};

// Steps from `start` in the direction of `points` until the box says it is at that end: every step
// moves, lands on a line's top, and shows whole every line between the start and the end that the
// start did not.
void expect_steps_read_every_line(const CaptionBoxCase& c, float start, float points, const std::string& where) {
    const float end = c.end();
    float offset = std::min(start, end);
    std::vector<bool> seen(c.lines, false);
    auto look = [&] {
        for (size_t k = 0; k < c.lines; ++k)
            if (c.whole(k, offset)) seen[k] = true;
    };
    look();
    // The lines past the start's top (down) or above its foot (up) are the ones to be read.
    const float from = offset;
    size_t steps = 0;
    for (;; ++steps) {
        ASSERT_LT(steps, c.lines + 2) << where << ": the steps never reach the end";
        const CaptionLanding landing = caption_step_landing(offset, end, c.pitch, c.in_view, points);
        if (!landing.moves) {
            EXPECT_FLOAT_EQ(landing.offset, points > 0 ? end : 0.0f) << where << ": said to be at its end short of it";
            break;
        }
        EXPECT_TRUE(points > 0 ? landing.offset > offset : landing.offset < offset) << where << " from " << offset;
        const float lines = landing.offset / c.pitch;
        EXPECT_FLOAT_EQ(lines, std::round(lines))
            << where << ": from " << offset << " to " << landing.offset << ", not a line's top";
        // From a line's top, a step moves the lines in view less one (at least one), or to the end.
        if (std::fmod(offset, c.pitch) == 0 && landing.offset != end && landing.offset != 0) {
            EXPECT_FLOAT_EQ(std::fabs(landing.offset - offset), float(std::max<size_t>(c.in_view, 2) - 1) * c.pitch)
                << where << " from " << offset;
        }
        offset = landing.offset;
        look();
    }
    for (size_t k = 0; k < c.lines; ++k) {
        const float top = float(k) * c.pitch;
        const bool to_read = points > 0 ? top >= from - 0.5f : top + c.line_height <= from + c.box() + 0.5f;
        if (to_read) {
            EXPECT_TRUE(seen[k]) << where << ": line " << k + 1 << " of " << c.lines << " went by unseen";
        }
    }
}

// Each scroll step of a caption's box lands on a line's top, from any offset a wheel or a resize
// left it at, and no line goes by unseen; the step that reaches the end lands on it, and a step at
// the end says so instead of moving a pixel. A 3-line step once moved 157 pixels for a 52-pixel
// line, and the fifth step of a 16-line caption moved it by one pixel and said "ok".
TEST(FigureRules, ACaptionStepLandsOnALinesTopFromAnyOffset) {
    const struct {
        const char* name;
        float (*start)(const CaptionBoxCase&);
    } starts[] = {
        {"top", [](const CaptionBoxCase&) { return 0.0f; }},
        {"a line down", [](const CaptionBoxCase& c) { return c.pitch; }},
        {"a pixel down", [](const CaptionBoxCase&) { return 1.0f; }},
        {"half a line down", [](const CaptionBoxCase& c) { return std::floor(c.pitch / 2); }},
        {"a wheel's turn down", [](const CaptionBoxCase& c) { return 2 * c.pitch + 7; }},
        {"a pixel short of the end", [](const CaptionBoxCase& c) { return std::max(0.0f, c.end() - 1); }},
        {"the end", [](const CaptionBoxCase& c) { return c.end(); }},
    };
    for (const float pitch : {52.0f, 21.0f, 43.0f})
        for (size_t in_view = 2; in_view <= 5; ++in_view)
            for (size_t lines = 3; lines <= 20; ++lines) {
                const CaptionBoxCase c{lines, in_view, pitch, pitch - 10};
                for (const auto& s : starts) {
                    const std::string where = fmt::format("{} lines, {} in view, {} px apart, from {}", lines, in_view,
                                                          pitch, s.name);
                    expect_steps_read_every_line(c, s.start(c), 300, where + ", down");
                    expect_steps_read_every_line(c, s.start(c), -300, where + ", up");
                }
            }
}

// Named landings: a 16-line caption with 4 in view, 52 pixels apart, as the Hardy-Weinberg page's
// second figure has it.
TEST(FigureRules, ACaptionStepsLandings) {
    const CaptionBoxCase c{16, 4, 52, 42};
    ASSERT_FLOAT_EQ(c.end(), 624);
    const struct {
        const char* name;
        float offset, points, lands;
        bool moves;
    } cases[] = {
        {"from the top", 0, 300, 156, true},
        {"the fourth step", 468, 300, 624, true},
        {"at the end", 624, 300, 624, false},
        {"off the grid, down", 157, 300, 364, true},
        {"a pixel short of the end", 623, 300, 624, true},
        {"a wheel's offset near the end", 600, 300, 624, true},
        {"up from the end", 624, -300, 468, true},
        {"off the grid, up", 157, -300, 0, true},
        {"off the grid, up further down", 400, -300, 208, true},
        {"a pixel down, up", 1, -300, 0, true},
        {"at the top, up", 0, -300, 0, false},
        {"a small step is still a line", 0, 20, 52, true},
        {"nothing", 156, 0, 156, false},
        {"past the end, as a resize may leave it", 700, 300, 624, false},
    };
    for (const auto& k : cases) {
        const CaptionLanding landing = caption_step_landing(k.offset, c.end(), c.pitch, c.in_view, k.points);
        EXPECT_FLOAT_EQ(landing.offset, k.lands) << k.name;
        EXPECT_EQ(landing.moves, k.moves) << k.name;
    }
    // A caption no longer than its box has nothing to scroll.
    EXPECT_FALSE(caption_step_landing(0, 0, 52, 4, 300).moves);
}

// ---- the title and the caption scrolling together beside the figure ----

// A column of `titles` title lines `title_pitch` apart, a gap, and `captions` caption lines
// `caption_pitch` apart, each line 10 pixels short of its pitch, in a view `view` pixels high.
LinedView column_of(size_t titles, float title_pitch, size_t captions, float caption_pitch, float view) {
    LinedView lines;
    lines.view = view;
    float y = 0;
    for (size_t k = 0; k < titles; ++k, y += title_pitch)
        lines.tops.push_back(y), lines.feet.push_back(y + title_pitch - 10);
    y += 10;
    for (size_t k = 0; k < captions; ++k, y += caption_pitch)
        lines.tops.push_back(y), lines.feet.push_back(y + caption_pitch - 10);
    return lines;
}

bool on_a_top(const LinedView& lines, float offset) {
    return std::any_of(lines.tops.begin(), lines.tops.end(), [&](float top) { return std::fabs(top - offset) < 0.5f; });
}

// Steps from `start` till the view stops: each step moves, lands on a line's top (or the top), and
// every line it passes was seen whole in a view before; the last lands on the end (or the top).
void expect_column_read_every_line(const LinedView& lines, float start, float points, const std::string& where) {
    const float end = lined_view_end(lines);
    std::vector<bool> seen(lines.tops.size(), false);
    auto see = [&](float offset) {
        for (size_t k = 0; k < lines.tops.size(); ++k)
            if (lines.tops[k] >= offset - 0.5f && lines.feet[k] <= offset + lines.view + 0.5f) seen[k] = true;
    };
    float offset = std::clamp(start, 0.0f, end);
    see(offset);
    for (int step = 0; step < 200; ++step) {
        const CaptionLanding landing = lined_step_landing(lines, offset, 52, points);
        if (!landing.moves) break;
        ASSERT_NE(landing.offset, offset) << where << ": a step that moves nothing";
        EXPECT_TRUE(on_a_top(lines, landing.offset)) << where << ": landed at " << landing.offset;
        // The lines the step passes: above the new view going down, below it going up.
        for (size_t k = 0; k < lines.tops.size(); ++k) {
            const bool passed = points > 0 ? lines.tops[k] < landing.offset - 0.5f && lines.tops[k] >= offset - 0.5f
                                           : lines.feet[k] > landing.offset + lines.view + 0.5f &&
                                                 lines.feet[k] <= offset + lines.view + 0.5f;
            if (passed) {
                EXPECT_TRUE(seen[k]) << where << ": line " << k << " went by unseen";
            }
        }
        offset = landing.offset;
        see(offset);
    }
    EXPECT_FLOAT_EQ(offset, points > 0 ? end : 0.0f) << where;
}

TEST(FigureRules, TheColumnStepsByLinesFromAnyOffset) {
    for (const float view : {110.0f, 156.0f, 176.0f, 290.0f})
        for (const auto& [title_pitch, caption_pitch] : {std::pair{50.0f, 39.0f}, std::pair{68.0f, 52.0f}})
            for (size_t titles = 1; titles <= 3; ++titles)
                for (size_t captions = 0; captions <= 30; captions += 3) {
                    const LinedView lines = column_of(titles, title_pitch, captions, caption_pitch, view);
                    const float end = lined_view_end(lines);
                    EXPECT_TRUE(on_a_top(lines, end));
                    for (const float start : {0.0f, 1.0f, title_pitch + 7, end / 2, end - 1, end}) {
                        const std::string where = fmt::format("{} + {} lines in {} px, from {}", titles, captions, view,
                                                              start);
                        expect_column_read_every_line(lines, start, 300, where + ", down");
                        expect_column_read_every_line(lines, start, -300, where + ", up");
                    }
                }
}

// Named landings: a title of 2 lines 68 pixels apart and a caption of 6 lines 52 apart, in a view of
// 176 pixels (2 to 3 lines): a step moves by the lines in view less one.
TEST(FigureRules, TheColumnsLandings) {
    const LinedView lines = column_of(2, 68, 6, 52, 176);
    // Tops 0 68 | 146 198 250 302 354 406; the last three lines stand whole from 302.
    ASSERT_FLOAT_EQ(lined_view_end(lines), 302);
    const struct {
        const char* name;
        float offset, points, lands;
        bool moves;
    } cases[] = {
        {"from the top", 0, 300, 68, true},
        {"the caption's first line", 146, 300, 250, true},
        {"off the grid, down", 150, 300, 250, true},
        {"to the end", 250, 300, 302, true},
        {"at the end", 302, 300, 302, false},
        {"up from the end", 302, -300, 198, true},
        {"off the grid, up", 150, -300, 68, true},
        {"a pixel down, up", 1, -300, 0, true},
        {"at the top, up", 0, -300, 0, false},
        {"nothing", 146, 0, 146, false},
        {"past the end, as a resize may leave it", 500, 300, 302, false},
    };
    for (const auto& k : cases) {
        const CaptionLanding landing = lined_step_landing(lines, k.offset, 52, k.points);
        EXPECT_FLOAT_EQ(landing.offset, k.lands) << k.name;
        EXPECT_EQ(landing.moves, k.moves) << k.name;
    }
    // A column its view holds whole has nothing to scroll.
    EXPECT_FALSE(lined_step_landing(column_of(1, 68, 1, 52, 176), 0, 52, 300).moves);
}

TEST(FigureRules, EnlargedStepping) {
    EXPECT_EQ(next_figure(3, 4), 0u);
    EXPECT_EQ(previous_figure(0, 4), 3u);
    EXPECT_EQ(next_figure(0, 1), 0u);
}

}  // namespace
