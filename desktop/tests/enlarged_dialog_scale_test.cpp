// The enlarged figure at a projector's scale (1366x768 pixels at scale 2.5), seen in the window's
// own pictures on a private virtual X server, in both themes: the dialog's title and caption stand
// whole (no line of them ends in "…", none is cut by the dialog's edge) beside or under a figure
// that stands whole in the dialog, and a caption longer than its room scrolls to its end. Each
// picture is of a settled window: the program takes it once the window is idle, and two taken in
// a row must be alike. At this scale 41 of 44 captions and 8 titles once ended in "…", often
// before saying what the figure marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/picture.hpp"
#include "course/lesson_pictures.hpp"
#include "tal/json.hpp"
#include "window_session.hpp"

namespace {

namespace fs = std::filesystem;
using tal::json::Value;
using talvio::RgbaPicture;

constexpr int screen_w = 1366, screen_h = 768;
constexpr float scale = 2.5f;

// A rectangle in pixels: left, top, right and bottom (exclusive).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    Box grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

std::optional<Box> region(const Value& state, const std::string& name) {
    const Value* rects = state.find("rects");
    const Value* r = rects ? rects->find(name) : nullptr;
    if (!r || !r->is_array() || r->items().size() != 4) return std::nullopt;
    const auto& v = r->items();
    const int x = int(v[0].as_double()), y = int(v[1].as_double());
    return Box{x, y, x + int(v[2].as_double()), y + int(v[3].as_double())};
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(const RgbaPicture& p, int x, int y) {
    const uint8_t* q = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
    return {q[0], q[1], q[2]};
}
// Text's ink: far enough from the dialog's fill that an anti-aliased edge counts only where it is
// mostly ink.
bool ink(Rgb c, Rgb fill) { return std::abs(c.r - fill.r) + std::abs(c.g - fill.g) + std::abs(c.b - fill.b) > 120; }

// The dialog's text as the picture shows it: the ink in the dialog outside the figure and the
// buttons, in bands of rows (one a line of text) and, in each band, runs of inked columns (a glyph
// or a few that touch).
struct TextInk {
    std::vector<std::vector<bool>> mask;  // [y - box.y0][x - box.x0]
    Box box;
    bool at(int x, int y) const { return box.holds(x, y) && mask[size_t(y - box.y0)][size_t(x - box.x0)]; }
};

TextInk text_ink(const RgbaPicture& p, const Box& dialog, const std::vector<Box>& left_out, Rgb fill) {
    TextInk t;
    t.box = dialog;
    t.mask.assign(size_t(dialog.y1 - dialog.y0), std::vector<bool>(size_t(dialog.x1 - dialog.x0), false));
    for (int y = dialog.y0; y < dialog.y1; ++y)
        for (int x = dialog.x0; x < dialog.x1; ++x) {
            const bool outside = std::none_of(left_out.begin(), left_out.end(),
                                              [&](const Box& b) { return b.holds(x, y); });
            t.mask[size_t(y - dialog.y0)][size_t(x - dialog.x0)] = outside && ink(pixel(p, x, y), fill);
        }
    return t;
}

struct InkRun {
    int x0, x1, top, bottom;  // columns [x0, x1), inked rows [top, bottom]
};

// The lines of text: bands of rows with ink, and in each band its runs of inked columns, left to right.
std::vector<std::vector<InkRun>> text_lines(const TextInk& t) {
    std::vector<std::vector<InkRun>> lines;
    int y = t.box.y0;
    while (y < t.box.y1) {
        auto row_inked = [&](int row) {
            for (int x = t.box.x0; x < t.box.x1; ++x)
                if (t.at(x, row)) return true;
            return false;
        };
        if (!row_inked(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < t.box.y1 && row_inked(y)) ++y;
        const int bottom = y - 1;
        std::vector<InkRun> runs;
        for (int x = t.box.x0; x < t.box.x1;) {
            int y0 = -1, y1 = -1;
            for (int r = top; r <= bottom; ++r)
                if (t.at(x, r)) {
                    if (y0 < 0) y0 = r;
                    y1 = r;
                }
            if (y0 < 0) {
                ++x;
                continue;
            }
            InkRun run{x, x, y0, y1};
            while (run.x1 < t.box.x1) {
                bool any = false;
                for (int r = top; r <= bottom; ++r)
                    if (t.at(run.x1, r)) {
                        any = true;
                        run.top = std::min(run.top, r);
                        run.bottom = std::max(run.bottom, r);
                    }
                if (!any) break;
                ++run.x1;
            }
            runs.push_back(run);
            x = run.x1;
        }
        lines.push_back(std::move(runs));
    }
    return lines;
}

// Whether the runs from `end - 3` to `end` are the three dots of "…": small, of one size, on one
// baseline in the lower part of the line, evenly spaced.
bool three_dots(const std::vector<InkRun>& runs, size_t end, int line_top, int line_bottom) {
    if (end < 3) return false;
    const int line_h = line_bottom - line_top + 1;
    const InkRun& a = runs[end - 3];
    const InkRun& b = runs[end - 2];
    const InkRun& c = runs[end - 1];
    for (const InkRun* r : {&a, &b, &c}) {
        const int w = r->x1 - r->x0, h = r->bottom - r->top + 1;
        if (w > line_h / 4 + 2 || h > line_h / 4 + 2) return false;
        if (r->top < line_top + line_h / 3) return false;
        if (std::abs(r->bottom - a.bottom) > 1 || std::abs(w - (a.x1 - a.x0)) > 2) return false;
    }
    const int gap1 = b.x0 - a.x1, gap2 = c.x0 - b.x1;
    return gap1 > 0 && std::abs(gap1 - gap2) <= 2 && gap1 <= 3 * (a.x1 - a.x0) + 2;
}

// The lines of the dialog's text that end in "…": each line's runs are parted into texts where a
// gap wider than the line's height stands between them (the title beside the position "1 of 4").
size_t lines_ending_in_an_ellipsis(const std::vector<std::vector<InkRun>>& lines) {
    size_t cut = 0;
    for (const std::vector<InkRun>& runs : lines) {
        if (runs.empty()) continue;
        int top = runs[0].top, bottom = runs[0].bottom;
        for (const InkRun& r : runs) top = std::min(top, r.top), bottom = std::max(bottom, r.bottom);
        for (size_t i = 1; i <= runs.size(); ++i) {
            const bool text_ends = i == runs.size() || runs[i].x0 - runs[i - 1].x1 > bottom - top + 1;
            if (text_ends && three_dots(runs, i, top, bottom)) ++cut;
        }
    }
    return cut;
}

// The three dots the figure's own title and caption write ("phenotype at... for each"): a line may
// end in them where it wraps, which a picture cannot tell from a cut.
size_t dots_written(const Value& state) {
    size_t dots = 0;
    const Value* enlarged = state.find("enlarged");
    for (const char* key : {"title", "caption"}) {
        const Value* text = enlarged ? enlarged->find(key) : nullptr;
        if (!text || !text->is_string()) continue;
        const std::string& written = text->text();
        for (size_t at = written.find("..."); at != std::string::npos; at = written.find("...", at + 3)) ++dots;
    }
    return dots;
}

struct Figure {
    const char* key;
    int number;
};

// Figures whose captions were cut at this scale, and whose titles were, among them the long ones.
const Figure figures[] = {
    {"bio_global_alignment_score", 1},
    {"bio_flux_balance_analysis", 1},
    {"bio_restriction_sites", 1},
    {"bio_translation", 1},
    {"bio_chao1", 2},
    {"bio_chao1", 3},
    {"bio_chao1", 4},
    {"bio_cross_phenotype_ratio", 2},
    {"bio_cross_phenotype_ratio", 3},
};

// Pictures of the same figure taken in a row: the window is settled when two in a row are alike.
constexpr int pictures_per_figure = 3;

class EnlargedDialogAtProjectorScale : public ::testing::TestWithParam<const char*>, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb"}); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("enlarged-scale", fmt::format("{}x{}x24", screen_w, screen_h)));
    }
};

// The dialog's text in a settled picture of it: inside the dialog's frame, outside the figure and
// the buttons (whose labels are whole words of their own). The dialog and the figure stand whole in
// the window; no line of the text ends in "…", and none reaches the dialog's edge, where the
// dialog would cut it.
TextInk expect_whole_text(const RgbaPicture& p, const Value& state, Rgb fill, const std::string& where) {
    EXPECT_EQ(p.width, uint32_t(screen_w)) << where;
    EXPECT_EQ(p.height, uint32_t(screen_h)) << where;
    const std::optional<Box> dialog = region(state, "enlarged"), figure = region(state, "enlarged_figure");
    if (!dialog || !figure || p.width != uint32_t(screen_w) || p.height != uint32_t(screen_h)) {
        ADD_FAILURE() << where << ": no dialog or figure";
        return {};
    }
    EXPECT_TRUE(dialog->x0 >= 0 && dialog->y0 >= 0 && dialog->x1 <= screen_w && dialog->y1 <= screen_h) << where;
    EXPECT_TRUE(figure->x0 >= dialog->x0 && figure->y0 >= dialog->y0 && figure->x1 <= dialog->x1 &&
                figure->y1 <= dialog->y1)
        << where;
    const int padding = int(12 * scale);
    const Box inner{dialog->x0 + padding / 2, dialog->y0 + padding / 2, dialog->x1 - padding / 2,
                    dialog->y1 - padding / 2};
    std::vector<Box> left_out{figure->grown(2)};
    for (const char* button : {"close_button", "next_button", "previous_button"})
        if (auto b = region(state, button)) left_out.push_back(b->grown(2));
    TextInk t = text_ink(p, inner, left_out, fill);
    const std::vector<std::vector<InkRun>> lines = text_lines(t);
    // The title and at least two lines of caption.
    EXPECT_GE(lines.size(), 3u) << where;
    EXPECT_LE(lines_ending_in_an_ellipsis(lines), dots_written(state)) << where;
    int lowest = -1, rightmost = -1;
    for (int y = inner.y0; y < inner.y1; ++y)
        for (int x = inner.x0; x < inner.x1; ++x)
            if (t.at(x, y)) lowest = std::max(lowest, y), rightmost = std::max(rightmost, x);
    EXPECT_LT(lowest, dialog->y1 - padding * 3 / 4) << where << ": the text reaches the dialog's foot";
    EXPECT_LT(rightmost, dialog->x1 - padding * 3 / 4) << where << ": the text reaches the dialog's side";
    return t;
}

bool reported_ok(const Value& report) { return report.find("ok") && report.find("ok")->as_bool(); }

TEST_P(EnlargedDialogAtProjectorScale, TitleAndCaptionStandWholeBesideAWholeFigure) {
    const std::string theme = GetParam();
    const Rgb fill = theme == "dark" ? Rgb{0x15, 0x15, 0x1d} : Rgb{0xff, 0xff, 0xff};
    // One control run takes every picture: each `screenshot` waits until the window is idle. A
    // caption whose lines the dialog cannot all hold scrolls to its end; where the step is refused
    // (nothing scrolls, or the caption's view is lower than a scroll may show at this scale), the
    // pictures after it show the dialog as before.
    std::string input;
    auto pictures_of = [&](const Figure& f, const char* tag) {
        for (int k = 0; k < pictures_per_figure; ++k)
            input += fmt::format("screenshot {}-{}-{}-{}.png\n", f.key, f.number, tag, k);
    };
    for (const Figure& f : figures) {
        input += fmt::format("open computational_biology/{}\nenlarge {}\n", f.key, f.number);
        pictures_of(f, "first");
        input += "scroll enlarged_figure bottom\n";
        pictures_of(f, "end");
    }
    const fs::path in = work / "steps.txt", out = work / "out";
    std::ofstream(in) << input;
    program = test::spawn({TALVIO_PROGRAM, "--renderer", renderer, "--size", fmt::format("{}x{}", screen_w, screen_h),
                           "--scale", "2.5", "--theme", theme, "--control", "--out", out.string()},
                          env, work / "out.txt", work / "err.txt", {}, in);
    ASSERT_GT(program.pid(), 0);
    ASSERT_EQ(test::wait_status(program), 0) << test::read_file(work / "err.txt");
    program = tal::Process();

    std::vector<Value> reports;
    for (const std::string& line : test::lines_of(test::read_file(work / "out.txt"))) {
        auto report = tal::json::parse(line);
        ASSERT_TRUE(report.ok()) << line;
        reports.push_back(std::move(*report.value));
    }
    size_t step = 0;
    // The settled picture of the pictures taken next, and the state it was taken in: the last two
    // of them alike.
    auto settled = [&](const Figure& f, const char* tag, const std::string& where) -> std::optional<RgbaPicture> {
        std::vector<RgbaPicture> pictures;
        for (int k = 0; k < pictures_per_figure; ++k, ++step) {
            if (step >= reports.size() || !reported_ok(reports[step])) {
                ADD_FAILURE() << where << ": step " << step + 1 << " failed";
                return std::nullopt;
            }
            auto picture = talvio::course::read_picture(
                (out / fmt::format("{}-{}-{}-{}.png", f.key, f.number, tag, k)).string());
            if (!picture) {
                ADD_FAILURE() << where << ": no picture";
                return std::nullopt;
            }
            pictures.push_back(std::move(*picture));
        }
        EXPECT_EQ(pictures[pictures_per_figure - 2].pixels, pictures.back().pixels)
            << where << ": the window had not settled";
        return std::move(pictures.back());
    };
    for (const Figure& f : figures) {
        const std::string where = fmt::format("{} {} figure {}", theme, f.key, f.number);
        step += 2;  // open, enlarge
        std::optional<RgbaPicture> first = settled(f, "first", where);
        ASSERT_TRUE(first) << where;
        const TextInk before = expect_whole_text(*first, *reports[step - 1].find("state"), fill, where);
        ASSERT_LT(step, reports.size()) << where;
        const bool scrolls = reported_ok(reports[step++]);
        std::optional<RgbaPicture> end = settled(f, "end", where);
        ASSERT_TRUE(end) << where;
        const TextInk after = expect_whole_text(*end, *reports[step - 1].find("state"), fill, where + " scrolled");
        // The caption's end came into view where it scrolls; elsewhere it stood whole already.
        EXPECT_EQ(after.mask != before.mask, scrolls) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, EnlargedDialogAtProjectorScale, ::testing::Values("dark", "light"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
