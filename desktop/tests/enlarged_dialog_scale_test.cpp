// The enlarged figure at a projector's scale (1366x768 pixels at scale 2.5), seen in the window's
// own pictures on a private virtual X server, in both themes: the dialog's title and caption stand
// whole (no line of them ends in "…", none is cut by the dialog's edge) beside or under a figure
// that stands whole in the dialog, and a caption longer than its room scrolls to its end. Each
// picture is of a settled window: the program takes it once the window is idle, and two taken in
// a row must be alike. At this scale 41 of 44 captions and 8 titles once ended in "…", often
// before saying what the figure marks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/colour.hpp"
#include "base/picture.hpp"
#include "course/lesson_pictures.hpp"
#include "data/index.hpp"
#include "ui/palette.hpp"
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

    // One control run of the lines of `input` at the projector's size and scale in the theme: its
    // reports in out.txt and its pictures in the folder out, both in the work folder.
    void run_control(const std::string& input, const std::string& theme) {
        const fs::path in = work / "steps.txt";
        std::ofstream(in) << input;
        program = test::spawn({TALVIO_PROGRAM, "--renderer", renderer, "--size",
                               fmt::format("{}x{}", screen_w, screen_h), "--scale", "2.5", "--theme", theme,
                               "--control", "--out", (work / "out").string()},
                              env, work / "out.txt", work / "err.txt", {}, in);
        ASSERT_GT(program.pid(), 0);
        ASSERT_EQ(test::wait_status(program), 0) << test::read_file(work / "err.txt");
        program = tal::Process();
    }
};

// The dialog's text in a settled picture of it: inside the dialog's frame, outside the figure and
// the buttons (whose labels are whole words of their own). The dialog and the figure stand whole in
// the window; no line of the text ends in "…", and none reaches the dialog's edge, where the
// dialog would cut it.
TextInk expect_whole_text(const RgbaPicture& p, const Value& state, Rgb fill, const std::string& where,
                          std::optional<Box> scroll_bar = std::nullopt) {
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
    // The caption's scroll bar is no text.
    if (scroll_bar) left_out.push_back(*scroll_bar);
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
    const fs::path out = work / "out";
    ASSERT_NO_FATAL_FAILURE(run_control(input, theme));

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

// ---- the digits on table cells ----

talvio::Rgba rgba_of(Rgb c) { return talvio::Rgba{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255}; }

struct DigitInk {
    size_t runs = 0;     // glyphs judged
    double worst = 1e9;  // the lowest contrast of a glyph's strongest pixel to its cell
};

// The glyphs on table cells in the figure's part of a picture, judged as the eye sees them: a cell
// is a tinted colour that fills a good many pixels; a glyph, a run of pixels that touch, of a
// glyph's size, inside one cell and unlike it toward the theme's ink (lighter in the dark theme,
// darker in the light one: the card between cells is neither). Its contrast is that of its
// strongest pixel against the cell: a small digit's antialiased strokes may never reach the ink's
// own colour.
DigitInk digits_on_cells(const RgbaPicture& p, const Box& figure, bool dark) {
    const talvio::Rgba card = talvio::make_palette(dark).card;
    const Box box{std::max(0, figure.x0), std::max(0, figure.y0), std::min(int(p.width), figure.x1),
                  std::min(int(p.height), figure.y1)};
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w <= 0 || h <= 0) return {};
    auto key = [](Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); };
    std::map<uint32_t, size_t> counts;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) ++counts[key(pixel(p, x, y))];
    std::set<uint32_t> fills;
    for (const auto& [k, count] : counts) {
        const Rgb c{int(k >> 16), int((k >> 8) & 0xff), int(k & 0xff)};
        if (count >= 150 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) >= 20 &&
            k != key(Rgb{card.r, card.g, card.b}))
            fills.insert(k);
    }
    // The cell each pixel lies in: -1 for none, else the fill's key; fills are tinted colours of at
    // least a small cell's worth of pixels.
    std::vector<int64_t> cell(size_t(w) * size_t(h), -1);
    auto is_fill = [&](Rgb c) { return fills.count(key(c)) > 0; };
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            // The fill most of the pixels round it have, a glyph's width each way.
            std::vector<std::pair<uint32_t, int>> near;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (!box.holds(nx, ny)) continue;
                    const Rgb c = pixel(p, nx, ny);
                    if (!is_fill(c)) continue;
                    auto it = std::find_if(near.begin(), near.end(), [&](const auto& e) { return e.first == key(c); });
                    if (it == near.end()) near.emplace_back(key(c), 1);
                    else ++it->second;
                }
            const auto most = std::max_element(near.begin(), near.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            if (most != near.end() && most->second >= 16)
                cell[size_t(y - box.y0) * w + size_t(x - box.x0)] = most->first;
        }
    auto rgb_of_key = [](uint32_t k) { return talvio::Rgba{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k), 255}; };
    // Ink on a cell: unlike it at a glance.
    std::vector<bool> ink_on_cell(size_t(w) * size_t(h), false);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const size_t at = size_t(y - box.y0) * w + size_t(x - box.x0);
            if (cell[at] < 0) continue;
            const Rgb c = pixel(p, x, y);
            const talvio::Rgba under = rgb_of_key(uint32_t(cell[at]));
            const bool lighter = talvio::contrast_ratio(rgba_of(c), talvio::Rgba{0, 0, 0, 255}) >
                                 talvio::contrast_ratio(under, talvio::Rgba{0, 0, 0, 255});
            ink_on_cell[at] = lighter == dark && talvio::contrast_ratio(rgba_of(c), under) >= 1.25;
        }
    DigitInk judged;
    std::vector<bool> seen(ink_on_cell.size(), false);
    for (size_t start = 0; start < ink_on_cell.size(); ++start) {
        if (!ink_on_cell[start] || seen[start]) continue;
        std::vector<size_t> stack{start}, members;
        seen[start] = true;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            members.push_back(at);
            const int x = int(at % size_t(w)), y = int(at / size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const size_t next = size_t(ny) * w + size_t(nx);
                    if (ink_on_cell[next] && !seen[next] && cell[next] == cell[start]) {
                        seen[next] = true;
                        stack.push_back(next);
                    }
                }
        }
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        double strongest = 1;
        for (size_t at : members) {
            const int x = int(at % size_t(w)), y = int(at / size_t(w));
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            strongest = std::max(strongest, talvio::contrast_ratio(rgba_of(pixel(p, x + box.x0, y + box.y0)),
                                                                   rgb_of_key(uint32_t(cell[start]))));
        }
        const int gw = x1 - x0 + 1, gh = y1 - y0 + 1;
        // A glyph's size: a dot or a bar of a cell's outline is none.
        if (gh < 5 || gh > 30 || gw > 30) continue;
        // Inside its cell: what stands round it lies on the same cell.
        bool inside = x0 >= 2 && y0 >= 2 && x1 + 2 < w && y1 + 2 < h;
        for (int y = y0 - 2; inside && y <= y1 + 2; ++y)
            for (int x = x0 - 2; inside && x <= x1 + 2; ++x) inside = cell[size_t(y) * w + size_t(x)] == cell[start];
        if (!inside) continue;
        ++judged.runs;
        judged.worst = std::min(judged.worst, strongest);
    }
    return judged;
}

// The digits on the deepest cells of the prefix grids stand at 4.5:1 or more against their cells
// in the picture of the enlarged figure at a projector's scale, in both themes: there 3 runs of
// digits in the dark theme and 9 in the light one once measured 3.75 to 4.46 to 1.
TEST_P(EnlargedDialogAtProjectorScale, DigitsOnTheDeepestPrefixGridCellsStandOut) {
    const std::string theme = GetParam();
    const Figure grids[] = {{"bio_kimura_distance", 1},
                            {"bio_semiglobal_alignment_score", 3},
                            {"bio_protein_local_blosum62", 3},
                            {"bio_hamming_distance", 2}};
    std::string input;
    for (const Figure& f : grids)
        input += fmt::format(
            "open computational_biology/{0}\nenlarge {1}\nscreenshot {0}-{1}-a.png\n"
            "screenshot {0}-{1}-b.png\n",
            f.key, f.number);
    const fs::path out = work / "out";
    ASSERT_NO_FATAL_FAILURE(run_control(input, theme));
    const std::vector<std::string> lines = test::lines_of(test::read_file(work / "out.txt"));
    ASSERT_EQ(lines.size(), 4 * std::size(grids));
    for (size_t i = 0; i < std::size(grids); ++i) {
        const Figure& f = grids[i];
        const std::string where = fmt::format("{} {} figure {}", theme, f.key, f.number);
        auto report = tal::json::parse(lines[4 * i + 3]);
        ASSERT_TRUE(report.ok() && reported_ok(*report.value)) << where << ": " << lines[4 * i + 3].substr(0, 300);
        auto a = talvio::course::read_picture((out / fmt::format("{}-{}-a.png", f.key, f.number)).string());
        auto b = talvio::course::read_picture((out / fmt::format("{}-{}-b.png", f.key, f.number)).string());
        ASSERT_TRUE(a && b) << where;
        EXPECT_EQ(a->pixels, b->pixels) << where << ": the window had not settled";
        const std::optional<Box> figure = region(*report.value->find("state"), "enlarged_figure");
        ASSERT_TRUE(figure) << where;
        const DigitInk digits = digits_on_cells(*b, *figure, theme == "dark");
        EXPECT_GT(digits.runs, 0u) << where << ": no digits on cells";
        EXPECT_GE(digits.worst, 4.5) << where << ": " << digits.runs << " glyphs";
        std::cout << fmt::format("{}: {} glyphs on cells, the weakest at {:.2f}:1\n", where, digits.runs, digits.worst);
    }
}

// ---- every caption that scrolls, read to its end by the scroll step ----

// A control run fed one line at a time through a fifo: each line's report is read back before the
// next line is written, so that what the run does next may depend on it.
class ControlFeed {
public:
    ~ControlFeed() { end(); }
    bool make(const fs::path& fifo, const fs::path& out_file) {
        out = out_file;
        // Open for reading and writing, the fifo does not wait for a reader; the program opens it
        // for reading when it starts.
        if (::mkfifo(fifo.c_str(), 0600) != 0) return false;
        fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        return fd >= 0;
    }
    // The report of the line; none when the program wrote none within a minute.
    std::optional<Value> send(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(out, std::ios::binary);
            in.seekg(std::streamoff(read_to));
            std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            pending += more;
            read_to += more.size();
            if (const size_t end = pending.find('\n'); end != std::string::npos) {
                auto report = tal::json::parse(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (!report.ok()) return std::nullopt;
                return std::move(*report.value);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // The end of the program's input: the run ends.
    void end() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
    fs::path out;
    size_t read_to = 0;
    std::string pending;
};

std::string error_of(const Value& report) {
    const Value* error = report.find("error");
    return error && error->is_string() ? error->text() : std::string();
}

bool same_colour(Rgb c, talvio::Rgba want) {
    return std::abs(c.r - want.r) <= 1 && std::abs(c.g - want.g) <= 1 && std::abs(c.b - want.b) <= 1;
}

// The caption's scroll bar as the picture shows it: a column of the dialog where a run of the
// thumb's ink meets a run of the track's, each standing at 3:1 or more against what it is drawn on
// (the thumb on the track, the track on the dialog). Some 20 and 4 pixels at least: the thumb is 12
// points long at the least, and the track shows past it where lines are out of view.
struct ScrollBarSeen {
    Box box;      // the bar, a little grown
    bool at_end;  // no track below the thumb: the caption's last line is in view
};

std::optional<ScrollBarSeen> scroll_bar_that_stands_out(const RgbaPicture& p, const Box& dialog, bool dark) {
    const talvio::Palette palette = talvio::make_palette(dark);
    const talvio::CaptionScrollBar bar = talvio::caption_scroll_bar(palette);
    if (talvio::contrast_ratio(bar.track, palette.card) < 3 || talvio::contrast_ratio(bar.thumb, bar.track) < 3)
        return std::nullopt;
    const int x_end = std::min(int(p.width), dialog.x1), y_begin = std::max(0, dialog.y0),
              y_end = std::min(int(p.height), dialog.y1);
    for (int x = std::max(0, dialog.x0); x < x_end; ++x) {
        int thumb_run = 0, track_run = 0, since_thumb = 1 << 20, since_track = 1 << 20;
        for (int y = y_begin; y < y_end; ++y) {
            const Rgb c = pixel(p, x, y);
            thumb_run = same_colour(c, bar.thumb) ? thumb_run + 1 : 0;
            track_run = same_colour(c, bar.track) ? track_run + 1 : 0;
            since_thumb = thumb_run >= 20 ? 0 : since_thumb + 1;
            since_track = track_run >= 4 ? 0 : since_track + 1;
            // The thumb's rounded end blends into the track over a few pixels.
            if (since_thumb > 24 || since_track > 24) continue;
            // The bar's column a few pixels in, past the rounding of its sides.
            const int mid = std::min(x_end - 1, x + int(2 * scale));
            int thumb_low = -1, track_low = -1, top = y_end, bottom = y_begin;
            for (int by = y_begin; by < y_end; ++by) {
                const Rgb b = pixel(p, mid, by);
                if (same_colour(b, bar.thumb)) thumb_low = by;
                if (same_colour(b, bar.track)) track_low = by;
                if (same_colour(b, bar.thumb) || same_colour(b, bar.track)) top = std::min(top, by), bottom = by + 1;
            }
            const Box found{x - 3, top, std::min(x_end, x + int(10 * scale)), bottom};
            // The thumb stands a few pixels inside the track's ends; one line from the end the
            // track shows a line's share of its length more.
            return ScrollBarSeen{found.grown(2), track_low - thumb_low <= int(2 * scale) + 2};
        }
    }
    return std::nullopt;
}

// A theme, and which of six shares of the capabilities (every sixth one): six runs of a minute or
// less each rather than one of several minutes.
struct StepShare {
    const char* theme;
    size_t share;
};
constexpr size_t step_shares = 6;

// A picture of the settled window after a caption step, taken through the feed and judged: it
// differs from the picture before it (none after the first step), the dialog's text stands whole,
// and the caption's scroll bar stands out from the dialog in the theme's inks. Whether its thumb
// shows the caption's end; true too where the picture could not be judged.
bool judge_caption_step(ControlFeed& feed, const fs::path& out, size_t& pictures, std::optional<RgbaPicture>& before,
                        bool dark, const std::string& where) {
    const std::string name = fmt::format("p{}.png", pictures++);
    std::optional<Value> shot = feed.send("screenshot " + name);
    if (!shot || !reported_ok(*shot) || !shot->find("state")) {
        ADD_FAILURE() << where << ": no picture";
        return true;
    }
    auto read = talvio::course::read_picture((out / name).string());
    fs::remove(out / name);
    if (!read) {
        ADD_FAILURE() << where << ": no picture";
        return true;
    }
    const Value& state = *shot->find("state");
    if (before && read->pixels == before->pixels) {
        ADD_FAILURE() << where << ": the step did not move the caption, nor did its thumb show the end before";
        return true;
    }
    const talvio::Rgba card = talvio::make_palette(dark).card;
    const std::optional<Box> dialog = region(state, "enlarged");
    const std::optional<ScrollBarSeen> bar = dialog ? scroll_bar_that_stands_out(*read, *dialog, dark) : std::nullopt;
    EXPECT_TRUE(bar) << where << ": no scroll bar that stands out";
    if (read->width == uint32_t(screen_w) && read->height == uint32_t(screen_h))
        expect_whole_text(*read, state, Rgb{card.r, card.g, card.b}, where,
                          bar ? std::optional<Box>(bar->box) : std::nullopt);
    before = std::move(*read);
    return !bar || bar->at_end;
}

// Steps a caption from its top to its end, a judged picture after each; the steps taken.
size_t read_caption_to_its_end(ControlFeed& feed, const fs::path& out, size_t& pictures, bool dark,
                               const std::string& where) {
    std::optional<RgbaPicture> before;
    for (size_t step = 1; step <= 40; ++step) {
        const std::string at = fmt::format("{} step {}", where, step);
        if (step > 1) {
            std::optional<Value> down = feed.send("scroll enlarged_figure down");
            if (!down || !reported_ok(*down)) {
                ADD_FAILURE() << at << ": " << (down ? error_of(*down) : "no report");
                return step;
            }
        }
        if (judge_caption_step(feed, out, pictures, before, dark, at)) return step;
    }
    ADD_FAILURE() << where << ": the caption never came to its end";
    return 40;
}

class EnlargedCaptionStepsAtProjectorScale : public ::testing::TestWithParam<StepShare>, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb"}); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("caption-steps", fmt::format("{}x{}x24", screen_w, screen_h)));
    }
};

// Every figure of every capability is enlarged at 1366x768 with scale 2.5, in both themes. Where
// its caption scrolls, `scroll enlarged_figure down` steps it to its end, a picture of the settled
// window after each step: each step moves the caption, the dialog's text stands whole, and the
// caption's scroll bar stands out, till its thumb stands at the track's foot. At this scale the step
// was once refused for 130 of 148 such captions, naming a scale at which it was refused again for
// 57. A refusal is left only where the dialog shows nothing of what it scrolls; the scale it names
// is tried, and there the step works.
TEST_P(EnlargedCaptionStepsAtProjectorScale, EveryCaptionThatScrollsIsReadToItsEndByTheStep) {
    const std::string theme = GetParam().theme;
    const bool dark = theme == "dark";
    const fs::path fifo = work / "control", out = work / "out", report_file = work / "out.txt";
    ControlFeed feed;
    ASSERT_TRUE(feed.make(fifo, report_file));
    program = test::spawn({TALVIO_PROGRAM, "--renderer", renderer, "--size", fmt::format("{}x{}", screen_w, screen_h),
                           "--scale", "2.5", "--theme", theme, "--control", "--out", out.string()},
                          env, report_file, work / "err.txt", {}, fifo);
    ASSERT_GT(program.pid(), 0);
    const talvio::IndexModel* model = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    ASSERT_TRUE(model);
    const std::regex names_scale(R"(of at most ([0-9.]+) fits it)");
    struct Refused {
        std::string key;
        size_t number;
        std::string scale;
    };
    std::vector<Refused> refused;
    size_t figures = 0, scrolling = 0, steps = 0, pictures = 0;
    auto send_ok = [&](const std::string& line, const std::string& where) {
        std::optional<Value> report = feed.send(line);
        EXPECT_TRUE(report && reported_ok(*report))
            << where << ": " << line << ": " << (report ? error_of(*report) : "no report");
        return report && reported_ok(*report);
    };
    size_t nth = 0;
    for (const talvio::IndexTopic& topic : model->topics)
        for (const talvio::CapabilityTriple& cap : topic.caps) {
            if (nth++ % step_shares != GetParam().share) continue;
            ASSERT_TRUE(send_ok("open computational_biology/" + cap.id, cap.id));
            std::optional<Value> first = feed.send("enlarge 1");
            ASSERT_TRUE(first) << cap.id;
            if (!reported_ok(*first)) continue;  // no figure
            const Value* enlarged = first->find("state") ? first->find("state")->find("enlarged") : nullptr;
            ASSERT_TRUE(enlarged && enlarged->find("of")) << cap.id;
            const size_t n = size_t(enlarged->find("of")->as_double());
            for (size_t k = 1; k <= n; ++k) {
                const std::string where = fmt::format("{} figure {}", cap.id, k);
                if (k > 1) {
                    ASSERT_TRUE(send_ok(fmt::format("enlarge {}", k), where));
                }
                ++figures;
                // The first step: refused only where nothing of the caption shows, and said to
                // have nothing to scroll where the caption stands whole.
                std::optional<Value> down = feed.send("scroll enlarged_figure down");
                ASSERT_TRUE(down) << where;
                if (!reported_ok(*down)) {
                    const std::string error = error_of(*down);
                    std::smatch m;
                    if (std::regex_search(error, m, names_scale)) refused.push_back({cap.id, k, m[1].str()});
                    else
                        EXPECT_TRUE(
                            error == fmt::format("the caption of figure {} is whole: there is nothing to scroll", k) ||
                            error ==
                                fmt::format("figure {} is whole and has no caption: there is nothing to scroll", k))
                            << where << ": " << error;
                    continue;
                }
                ++scrolling;
                steps += read_caption_to_its_end(feed, out, pictures, dark, fmt::format("{} {}", theme, where));
            }
        }
    feed.end();
    ASSERT_EQ(test::wait_status(program), 0) << test::read_file(work / "err.txt");
    program = tal::Process();
    std::cout << fmt::format("{}: {} figures, {} captions that scroll, {} steps with a picture, {} refused\n", theme,
                             figures, scrolling, steps, refused.size());
    EXPECT_GT(scrolling, 0u);
    // The scale a refusal names works for the same step on the same figure and window.
    for (const Refused& r : refused) {
        const std::string where = fmt::format("{} {} figure {} at {}", theme, r.key, r.number, r.scale);
        const fs::path in = work / "refused.txt", refused_out = work / "refused.out";
        std::ofstream(in) << fmt::format("open computational_biology/{}\nenlarge {}\nscroll enlarged_figure down\n",
                                         r.key, r.number);
        program = test::spawn({TALVIO_PROGRAM, "--renderer", renderer, "--size",
                               fmt::format("{}x{}", screen_w, screen_h), "--scale", r.scale, "--theme", theme,
                               "--control", "--out", out.string()},
                              env, refused_out, work / "err.txt", {}, in);
        ASSERT_EQ(test::wait_status(program), 0) << where;
        program = tal::Process();
        const std::vector<std::string> lines = test::lines_of(test::read_file(refused_out));
        ASSERT_EQ(lines.size(), 3u) << where;
        auto report = tal::json::parse(lines[2]);
        ASSERT_TRUE(report.ok()) << where;
        EXPECT_TRUE(reported_ok(*report.value)) << where << ": " << error_of(*report.value);
    }
}

// The dialog's plan reads the scale, the fonts and the window, never the theme: the layout and the
// steps are judged in one theme, and each theme's inks on a few figures below.
INSTANTIATE_TEST_SUITE_P(Shares, EnlargedCaptionStepsAtProjectorScale,
                         ::testing::Values(StepShare{"dark", 0}, StepShare{"dark", 1}, StepShare{"dark", 2},
                                           StepShare{"dark", 3}, StepShare{"dark", 4}, StepShare{"dark", 5}),
                         [](const ::testing::TestParamInfo<StepShare>& info) {
                             return fmt::format("{}_{}", info.param.theme, info.param.share + 1);
                         });

// ---- each theme's inks on the dialog's scroll bars ----

class EnlargedCaptionInks : public ::testing::TestWithParam<const char*>, protected test::WindowSession {
protected:
    void SetUp() override {
        if (std::string tool = test::missing_tool({"Xvfb"}); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(open_display("caption-inks", fmt::format("{}x{}x24", screen_w, screen_h)));
    }
};

// In each theme, the captions that scroll in a box of their own (under the figure and its column,
// under a header, in the column beside the figure) are stepped to their end at 1366x768 with scale
// 2.5, each settled picture judged as above: the caption's scroll bar stands out and the dialog's
// text stands whole in that theme's inks. At 640x480 with scale 2.6 the title and the caption
// scroll together in the column beside the figure, and that view's scroll bar stands out too: its
// thumb once stood at 1.16:1 against the dialog.
TEST_P(EnlargedCaptionInks, EveryScrollBarOfTheDialogStandsOutInTheTheme) {
    const std::string theme = GetParam();
    const bool dark = theme == "dark";
    const struct {
        int width, height;
        const char* scale;
        const char* key;
        size_t number;
    } figures_to_step[] = {
        {screen_w, screen_h, "2.5", "bio_jukes_cantor_distance", 1},  // under the figure and its column
        {screen_w, screen_h, "2.5", "bio_neighbor_joining", 2},       // under a header
        {screen_w, screen_h, "2.5", "bio_tajima_d", 1},               // in the column, several steps
        {640, 480, "2.6", "bio_jukes_cantor_distance", 1},            // title and caption together
    };
    size_t pictures = 0;
    for (const auto& f : figures_to_step) {
        const std::string where = fmt::format("{} {}x{}@{} {} figure {}", theme, f.width, f.height, f.scale, f.key,
                                              f.number);
        const fs::path fifo = work / fmt::format("control{}", pictures), out = work / "out",
                       report_file = work / fmt::format("out{}.txt", pictures);
        ControlFeed feed;
        ASSERT_TRUE(feed.make(fifo, report_file)) << where;
        program = test::spawn({TALVIO_PROGRAM, "--renderer", renderer, "--size",
                               fmt::format("{}x{}", f.width, f.height), "--scale", f.scale, "--theme", theme,
                               "--control", "--out", out.string()},
                              env, report_file, work / "err.txt", {}, fifo);
        ASSERT_GT(program.pid(), 0) << where;
        for (const std::string& line :
             {fmt::format("open computational_biology/{}", f.key), fmt::format("enlarge {}", f.number)}) {
            std::optional<Value> report = feed.send(line);
            ASSERT_TRUE(report && reported_ok(*report))
                << where << ": " << line << ": " << (report ? error_of(*report) : "no report");
        }
        EXPECT_GE(read_caption_to_its_end(feed, out, pictures, dark, where), 2u) << where << ": nothing scrolled";
        feed.end();
        ASSERT_EQ(test::wait_status(program), 0) << where << ": " << test::read_file(work / "err.txt");
        program = tal::Process();
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, EnlargedCaptionInks, ::testing::Values("dark", "light"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
