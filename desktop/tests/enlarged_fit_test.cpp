// The one fit rule of the enlarged figure's dialog. Laid out without a window at every scale from 1
// to 4 by tenths, in the small windows of a class's projector, on the wide sequence strips and a
// sample of the other figures: each scale at or below the one a refusal names holds the dialog
// whole, and each above it is refused. At 640x480, scale 3 once named 2.6 for the GC content's
// second figure while 2.5 to 2.3 were refused, naming 2.2; at 800x600 scale 4 named 3.2 and 3 was
// refused. A few rows are then driven through the frame update: the enlarge step is refused naming
// that scale, and there and below it the figure enlarges.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "case_names.hpp"
#include "data/description.hpp"
#include "driven_window.hpp"
#include "headless_ui.hpp"
#include "selftest/worker.hpp"
#include "window/enlarged_figure.hpp"

namespace {

using namespace talvio;

TALVIO_PRINT_CASES_BY_NAME

// The wide sequence strips, whose dialogs once held at a scale and not at smaller ones, and pages
// of other kinds: plots, a pedigree, a distance table, an alignment grid.
constexpr const char* pages[] = {"bio_gc_content",
                                 "bio_translation",
                                 "bio_hamming_distance",
                                 "bio_longest_orf",
                                 "bio_restriction_sites",
                                 "bio_reverse_complement",
                                 "bio_transcription",
                                 "bio_nucleotide_diversity",
                                 "bio_watterson_theta",
                                 "bio_upgma",
                                 "bio_faith_pd",
                                 "bio_hardy_weinberg_test",
                                 "bio_pedigree_inbreeding",
                                 "bio_kimura_distance",
                                 "bio_tm_wallace",
                                 "bio_edit_distance"};

struct Page {
    std::string key;
    std::vector<FigureView> figures;
};

// The figures of a page at its worked example as the window holds them: title, caption, natural
// size.
Page page_of(const CapabilitySteps& steps, const char* key) {
    const ModelRegistration& model = model_registrations().at(0);
    Page page{key, {}};
    std::optional<CapabilityData> data = steps.load(model, key);
    if (!data) return page;
    const Answer answer = steps.compute(model, *data);
    if (!answer.solved) return page;
    for (FigureEntry& entry : steps.figures(model, answer.request_text)) {
        FigureView view;
        if (entry.first_raster) {
            view.natural_width = std::max(entry.first_raster->svg_width, 1.0f);
            view.natural_height = std::max(entry.first_raster->svg_height, 1.0f);
        }
        entry.first_raster.reset();
        view.entry = std::move(entry);
        page.figures.push_back(std::move(view));
    }
    return page;
}

struct WindowSize {
    int width, height;
};
constexpr WindowSize sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
constexpr int least_tenths = 10, most_tenths = 40;

// At each scale, whether each dialog holds, and where it does not the scale its refusal names.
struct Row {
    std::map<int, bool> holds;
    std::map<int, std::optional<float>> named;
};

// The dialog of every figure in every size at the scale of the current fonts, into `rows`.
void judge_scale(int tenths, const std::vector<Page>& drawn, std::map<std::string, Row>& rows) {
    for (const WindowSize& size : sizes)
        for (const Page& page : drawn)
            for (size_t i = 0; i < page.figures.size(); ++i) {
                const FigureView& view = page.figures[i];
                const size_t n = page.figures.size();
                const float w = float(size.width), h = float(size.height);
                Row& row = rows[fmt::format("{}x{} {} figure {}", size.width, size.height, page.key, i + 1)];
                const std::optional<FrameNotes::EnlargedCut> cut = enlarged_dialog_cut(view, i, n, w, h);
                row.holds[tenths] = !cut;
                EXPECT_EQ(enlarged_dialog_holds(view, i, n, w, h), !cut);
                if (cut) row.named[tenths] = cut->scale_that_holds;
            }
}

TEST(EnlargedFit, EveryScaleAtOrBelowTheNamedOneHoldsAndEveryOneAboveIsRefused) {
    const CapabilitySteps steps = program_capability_steps();
    std::vector<Page> drawn;
    for (const char* key : pages) {
        drawn.push_back(page_of(steps, key));
        ASSERT_FALSE(drawn.back().figures.empty()) << key << " draws no figure";
    }
    std::map<std::string, Row> rows;
    for (int tenths = least_tenths; tenths <= most_tenths; ++tenths) {
        // The fonts as a window at this scale builds them.
        test::HeadlessUi ui(640, 480, float(tenths) / 10);
        ui.frame([&] { judge_scale(tenths, drawn, rows); });
    }
    size_t refusals = 0, named_within = 0;
    for (const auto& [where, row] : rows)
        for (const auto& [refused, named] : row.named) {
            ++refusals;
            const int largest = named ? int(std::lround(*named * 10)) : 0;
            EXPECT_LT(largest, refused) << where;
            if (largest >= least_tenths) ++named_within;
            for (int tenths = least_tenths; tenths <= most_tenths; ++tenths)
                EXPECT_EQ(row.holds.at(tenths), tenths <= largest)
                    << fmt::format("{}: scale {:.1f} names {:.1f}, yet scale {:.1f} {}", where, refused / 10.0,
                                   largest / 10.0, tenths / 10.0, tenths <= largest ? "is refused" : "holds");
        }
    // The table has refusals to judge, most of them naming a scale in it.
    EXPECT_GT(refusals, 200u);
    EXPECT_GT(named_within, refusals / 2);
}

// ---- a few rows driven through the frame update ----

struct DrivenRow {
    const char* name;
    int width, height;
    float scale;
    const char* page;
    size_t figure;
};

class EnlargedFitDriven : public ::testing::TestWithParam<DrivenRow> {};

// The report of `enlarge` on the page's figure in a window of that size and scale.
std::string enlarge_report(const DrivenRow& row, float scale) {
    test::DrivenWindow w(row.width, row.height, scale);
    for (const std::string& line :
         {fmt::format("open computational_biology/{}", row.page), fmt::format("enlarge {}", row.figure)})
        w.send(line);
    w.frames_until_lines(2);
    return w.lines.size() == 2 ? w.lines[1] : "no report";
}

bool reported_ok(const std::string& line) { return line.find("\"ok\":true") != std::string::npos; }

TEST_P(EnlargedFitDriven, TheEnlargeIsRefusedNamingAScaleAtAndBelowWhichItHolds) {
    const DrivenRow& row = GetParam();
    const std::string refused = enlarge_report(row, row.scale);
    const std::regex names_scale(
        R"re(the enlarged region: a --scale or script \\"scale\\" of at most ([0-9.]+) fits it)re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refused, m, names_scale)) << refused.substr(0, 400);
    const float named = std::stof(m[1].str());
    const std::string above = enlarge_report(row, named + 0.1f);
    EXPECT_FALSE(reported_ok(above)) << fmt::format("scale {:.1f}: {}", named + 0.1f, above.substr(0, 400));
    for (const float scale : {named, named - 0.1f, named - 0.3f, 1.0f}) {
        const std::string report = enlarge_report(row, scale);
        EXPECT_TRUE(reported_ok(report)) << fmt::format("scale {:.1f}: {}", scale, report.substr(0, 400));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnlargedFitDriven,
    ::testing::Values(DrivenRow{"w640_h480_scale3_gc_content_2", 640, 480, 3.0f, "bio_gc_content", 2},
                      DrivenRow{"w640_h480_scale3_translation_1", 640, 480, 3.0f, "bio_translation", 1},
                      DrivenRow{"w800_h600_scale4_hamming_distance_1", 800, 600, 4.0f, "bio_hamming_distance", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
