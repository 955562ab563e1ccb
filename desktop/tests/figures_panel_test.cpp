// The figures panel and the enlarged figure, drawn for real in a toolkit context without a
// display: the regions they record, grid or chips, the actions their clicks queue and what the
// executor makes of them, and the raster requests they make.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <imgui.h>

#include "app/frame_results.hpp"
#include "app/jobs.hpp"
#include "data/index.hpp"
#include "selftest/worker.hpp"
#include "tal/figures/label_cut.hpp"
#include "tal/text.hpp"
#include "ui/figure_rules.hpp"
#include "ui/text_fit.hpp"
#include "app/operations.hpp"
#include "headless_ui.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"
#include "window/texture.hpp"

namespace {

using namespace talvio;

struct Frame {
    test::HeadlessUi ui;
    App app;
    FrameInput input;
    size_t started = 0;
    explicit Frame(float w = 1600, float h = 1200) : ui(w, h) {
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
        app.focus_ask = false;
        app.jobs.start_thread = [this](std::function<void()>) -> tal::Result<void> {
            ++started;  // never run: the slots stay pending
            return {};
        };
        open_capability(app, "computational_biology", "bio_ace", false);
    }
    void answer(size_t n, const std::string& caption = "") {
        Computed c;
        c.answer.outcome = "SOLVED";
        c.answer.solved = true;
        c.computation = app.compute_counter;
        for (size_t i = 0; i < n; ++i) {
            FigureEntry e;
            e.title = fmt::format("Figure number {}", i + 1);
            e.caption = caption;
            e.svg = "<svg/>";
            auto r = std::make_shared<FigureRaster>();
            r->width = 1040;
            r->height = 680;
            r->svg_width = 520;
            r->svg_height = 340;
            e.first_raster = r;
            c.figures.push_back(std::move(e));
        }
        apply_job_result(app, std::move(c), &load_raster_texture);
    }
    void run() {
        ui.frame([&] { update_frame(app, input); });
    }
    const std::map<std::string, Rect, std::less<>>& regions() const { return app.frame_notes.regions; }
    void click(const std::string& region) {
        ASSERT_TRUE(regions().count(region)) << region;
        const Rect r = regions().at(region);
        ui.mouse_at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        run();
        ui.press_mouse();
        run();
        run();
    }
};

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

TEST(FiguresPanel, AGridOfFiguresWithTheirRegionsAndRequests) {
    Frame f;
    f.answer(3);
    f.run();
    f.run();
    ASSERT_TRUE(f.regions().count("figures"));
    const Rect panel = f.regions().at("figures");
    for (int i = 1; i <= 3; ++i) {
        const std::string name = fmt::format("figure:{}", i);
        ASSERT_TRUE(f.regions().count(name)) << name;
        EXPECT_TRUE(inside(f.regions().at(name), panel)) << name;
        // The picture keeps the figure's proportions.
        const Rect r = f.regions().at(name);
        EXPECT_NEAR(r.height() / r.width(), 340.0 / 520.0, 0.02) << name;
    }
    EXPECT_FALSE(f.app.frame_notes.figures_one_at_a_time);
    EXPECT_EQ(f.regions().count("figure_tab:1"), 0u);
    // Each drawn figure asked once for a raster of its shown width, however many frames.
    EXPECT_EQ(f.started, 3u);
    for (const FigureView& v : f.app.page()->figures) {
        ASSERT_TRUE(v.inline_slot.pending_dark);
        EXPECT_EQ(v.inline_slot.pending_width % 48, 0u);
    }
}

TEST(FiguresPanel, ClickingAPictureEnlargesItAndTheWindowSteps) {
    Frame f;
    f.answer(4, "what the figure shows");
    f.run();
    f.run();
    f.click("figure:2");
    ASSERT_EQ(f.app.enlarged_index, 1u);
    f.run();
    f.run();
    for (const char* name : {"close_button", "next_button", "previous_button", "enlarged_figure"})
        EXPECT_TRUE(f.regions().count(name)) << name;
    // The enlarged slot asked for its own raster.
    EXPECT_TRUE(f.app.page()->figures[1].enlarged_slot.pending_dark);
    // The shown figure is larger than in the panel.
    EXPECT_GT(f.regions().at("enlarged_figure").width(), f.regions().at("figures").width());

    f.click("next_button");
    EXPECT_EQ(f.app.enlarged_index, 2u);
    f.click("next_button");
    f.click("next_button");
    EXPECT_EQ(f.app.enlarged_index, 0u);  // from the fourth to the first
    f.click("previous_button");
    EXPECT_EQ(f.app.enlarged_index, 3u);
    f.click("close_button");
    EXPECT_FALSE(f.app.enlarged_index.has_value());
}

// The arrow keys step the enlarged figure, and back on the first figure the dialog shows the very
// raster it showed before, at the same place and size, asking for no other: the first figure is
// drawn alike after Right then Left. (A window test once judged the first picture while the small
// raster still stood in for the large one, and never saw it again once the large one came.)
TEST(FiguresPanel, TheArrowKeysStepAndTheFirstFigureComesBackAsItWas) {
    Frame f;
    f.answer(3, "what the figure shows");
    f.app.enlarged_index = 0;
    f.run();
    f.run();
    RasterSlot& first = f.app.page()->figures[0].enlarged_slot;
    ASSERT_TRUE(first.pending_dark);
    // The large raster of the first figure comes.
    FigureRendered large;
    auto raster = std::make_shared<FigureRaster>();
    raster->width = first.pending_width;
    raster->height = uint32_t(first.pending_width * 340 / 520);
    raster->svg_width = 520;
    raster->svg_height = 340;
    large.raster = raster;
    large.computation = f.app.compute_counter;
    large.figure_index = 0;
    large.width = first.pending_width;
    large.enlarged = true;
    large.dark = *first.pending_dark;
    large.generation = f.app.figure_generation;
    apply_job_result(f.app, large, &load_raster_texture);
    f.run();
    f.run();
    ASSERT_TRUE(first.texture);
    const std::shared_ptr<Texture> shown = first.texture;
    const uint32_t width = first.width;
    const Rect place = f.regions().at("enlarged_figure");
    const size_t started = f.started;

    f.input.taken_keys.push_back(KeyUse::NextFigure);
    f.run();
    f.run();
    EXPECT_EQ(f.app.enlarged_index, 1u);
    f.input.taken_keys.push_back(KeyUse::PreviousFigure);
    f.run();
    f.run();
    ASSERT_EQ(f.app.enlarged_index, 0u);
    EXPECT_EQ(f.app.page()->figures.size(), 3u);
    EXPECT_EQ(first.texture, shown);
    EXPECT_EQ(first.width, width);
    EXPECT_FALSE(first.pending_dark) << "the first figure was asked for again at " << first.pending_width;
    const Rect again = f.regions().at("enlarged_figure");
    EXPECT_EQ(again.x0, place.x0);
    EXPECT_EQ(again.y0, place.y0);
    EXPECT_EQ(again.width(), place.width());
    EXPECT_EQ(again.height(), place.height());
    // Only the second figure's raster was asked for on the way.
    EXPECT_EQ(f.started, started + 1);
}

TEST(FiguresPanel, OneFigureShowsOnlyTitleAndClose) {
    Frame f;
    f.answer(1);
    f.app.enlarged_index = 0;
    f.run();
    f.run();
    EXPECT_TRUE(f.regions().count("close_button"));
    EXPECT_FALSE(f.regions().count("next_button"));
    EXPECT_FALSE(f.regions().count("previous_button"));
}

TEST(FiguresPanel, NarrowPanelsShowOneFigureUnderChips) {
    Frame f(1100, 900);
    f.answer(4);
    f.app.page()->tab = PageTab::Figures;  // the narrow layout shows the figures under their tab
    f.run();
    f.run();
    ASSERT_TRUE(f.regions().count("figures")) << f.app.frame_notes.layout;
    ASSERT_TRUE(f.app.frame_notes.figures_one_at_a_time) << f.regions().at("figures").width();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(f.regions().count(fmt::format("figure_tab:{}", i))) << i;
    EXPECT_TRUE(f.regions().count("figure:1"));
    EXPECT_FALSE(f.regions().count("figure:2"));
    f.click("figure_tab:3");
    EXPECT_EQ(f.app.page()->selected_figure, 2u);
    f.run();
    EXPECT_TRUE(f.regions().count("figure:3"));
    EXPECT_FALSE(f.regions().count("figure:1"));
    // A selection past the figures shows the last one.
    f.app.page()->selected_figure = 9;
    f.run();
    EXPECT_TRUE(f.regions().count("figure:4"));
}

TEST(FiguresPanel, ClickingBesideThePictureDoesNothing) {
    Frame f(1900, 760);  // a wide, low panel: the picture is narrower than its frame
    f.answer(1);
    f.run();
    f.run();
    const Rect picture = f.regions().at("figure:1");
    const Rect panel = f.regions().at("figures");
    // Within the frame's row, left of the centred picture.
    ASSERT_GT(picture.x0 - panel.x0, 24);
    f.ui.mouse_at(panel.x0 + 20, (picture.y0 + picture.y1) / 2);
    f.run();
    f.ui.press_mouse();
    f.run();
    f.run();
    EXPECT_FALSE(f.app.enlarged_index.has_value());
}

TEST(FiguresPanel, WithoutFiguresOnlyThePanelIsRecorded) {
    Frame f;
    f.answer(0);
    f.run();
    f.run();
    EXPECT_TRUE(f.regions().count("figures"));
    EXPECT_FALSE(f.regions().count("figure:1"));
    EXPECT_EQ(f.started, 0u);
}

}  // namespace

// ---- shortened titles stay apart ----

namespace {

// Two alignment chips once both read "Optimal global alignment score a…", and two Michaelis-Menten
// titles "Michaelis constant as initial rates (any on…".
struct ChipCase {
    const char* name;
    std::vector<std::string> titles;
    std::vector<std::string> labels;
};

class ChipLabels : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipLabels, KeepTheWordsThatTellThemApart) {
    EXPECT_EQ(figure_chip_labels(GetParam().titles), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, ChipLabels,
    ::testing::Values(
        ChipCase{"alignment_scores",
                 {"Global alignment table with an optimal path",
                  "Optimal global alignment score as score of a match varies",
                  "Optimal global alignment score as score of a mismatch varies"},
                 {"Global alignment table with an\u2026", "Optimal global \u2026 a match varies",
                  "Optimal \u2026 a mismatch varies"}},
        ChipCase{"michaelis_menten_entries",
                 {"Michaelis constant as initial rates (any one unit), entry 4 varies",
                  "Michaelis constant as initial rates (any one unit), entry 1 varies"},
                 {"Michaelis \u2026 entry 4 varies", "Michaelis \u2026 entry 1 varies"}},
        ChipCase{"short_titles_stay_whole", {"Fit", "Residuals"}, {"Fit", "Residuals"}},
        ChipCase{"one_title_is_cut_as_usual",
                 {"Shannon index H' in the stated base as number of individuals of each species, entry 1 varies"},
                 {"Shannon index H' in the stated\u2026"}},
        ChipCase{"same_titles_stay_as_they_are",
                 {"Optimal global alignment score as gap varies", "Optimal global alignment score as gap varies"},
                 {"Optimal global alignment score\u2026", "Optimal global alignment score\u2026"}},
        ChipCase{"a_long_parting_middle_is_kept_from_its_first_word",
                 {"Optimal global alignment score as the score of one match and every other thing varies",
                  "Optimal global alignment score as the score of one mismatch and every other thing varies"},
                 {"\u2026match and every other thing\u2026", "\u2026mismatch and every other thing\u2026"}},
        ChipCase{"only_the_siblings_that_read_alike_change",
                 {"Effective population size over generations one", "Effective population size over generations two",
                  "Effective population size over time"},
                 {"Effective \u2026 generations one", "Effective \u2026 generations two",
                  "Effective population \u2026 over time"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Every capability's worked example: no two chips, and no two grid titles at the narrowest cell and
// a wider one, of one answer read the same unless their titles do.
TEST(FigureTitles, NoTwoFiguresOfAnAnswerShortenAlike) {
    const CapabilitySteps steps = program_capability_steps();
    const ModelRegistration& model = model_registrations().at(0);
    const IndexModel* row = find_index_model(load_model_index(), model.name);
    ASSERT_NE(row, nullptr);
    size_t answers = 0;
    // A face's width as a count of characters: enough to tell which titles are cut where.
    auto measure = [](std::string_view t) { return 7.0 * double(tal::text::char_count(t)); };
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps) {
            std::optional<CapabilityData> data = steps.load(model, cap.id);
            ASSERT_TRUE(data) << cap.id;
            const Answer answer = steps.compute(model, *data);
            if (!answer.solved) continue;
            std::vector<std::string> titles;
            for (const FigureEntry& entry : steps.figures(model, answer.request_text)) titles.push_back(entry.title);
            if (titles.size() < 2) continue;
            ++answers;
            std::vector<std::pair<std::string, std::vector<std::string>>> shortened{
                {"chips", figure_chip_labels(titles)}};
            for (float width : {figure_min_cell_width - 4, 400.0f})
                shortened.emplace_back(fmt::format("grid titles at {}", width),
                                       tal::tell_apart(titles, width, width, measure, tal::CutAt::words).texts);
            for (const auto& [what, labels] : shortened)
                for (size_t i = 0; i < titles.size(); ++i)
                    for (size_t j = i + 1; j < titles.size(); ++j) {
                        if (titles[i] == titles[j]) continue;
                        EXPECT_NE(labels[i], labels[j]) << cap.id << " " << what << ": \"" << titles[i] << "\" and \""
                                                        << titles[j] << "\" both read \"" << labels[i] << "\"";
                    }
        }
    EXPECT_GE(answers, 10u) << "too few answers with several figures to judge";
}
