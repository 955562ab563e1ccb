// A page that is left lets go of what it held: after a walk through several pages only the page shown
// holds figure rasters and textures, and each page left gives the freed memory back once.
#include "app/page_leave.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame_results.hpp"
#include "app/operations.hpp"
#include "window/texture.hpp"

namespace {

using namespace talvio;

struct Held {
    std::weak_ptr<const FigureRaster> raster;
    std::weak_ptr<Texture> inline_texture;
    std::weak_ptr<Texture> enlarged_texture;
    bool gone() const { return raster.expired() && inline_texture.expired() && enlarged_texture.expired(); }
};

struct Fixture {
    App app;
    int releases = 0;
    TextureLoader load = [](const std::string& name, const FigureRaster&) {
        auto texture = std::make_shared<Texture>();  // no drawing context: a name and no pixels
        texture->name = name;
        return texture;
    };
    Fixture() {
        // Jobs are started but never run: the results are handed in as the worker would send them.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        app.release_freed_memory = [this] { ++releases; };
    }

    static std::shared_ptr<FigureRaster> raster() {
        auto r = std::make_shared<FigureRaster>();
        r->width = 600;
        r->height = 400;
        r->svg_width = 300;
        r->svg_height = 200;
        r->pixels.assign(size_t{600} * 400 * 4, 0);
        return r;
    }

    // Opens a page, takes its answer with one figure, its inline raster and an enlarged one, and ends
    // the frame; gives what the page holds.
    Held visit(const char* key) {
        open_capability(app, "computational_biology", key, true);
        EXPECT_TRUE(app.page()) << key;
        if (!app.page()) return {};
        Computed computed;
        computed.answer.outcome = "SOLVED";
        computed.answer.solved = true;
        FigureEntry figure;
        figure.slug = "f";
        figure.first_raster = raster();
        computed.figures.push_back(figure);
        computed.computation = app.compute_counter;
        computed.dark = app.dark_theme;
        apply_job_result(app, std::move(computed), load);
        FigureRendered enlarged;
        enlarged.raster = raster();
        enlarged.computation = app.compute_counter;
        enlarged.width = 1200;
        enlarged.enlarged = true;
        enlarged.dark = app.dark_theme;
        enlarged.generation = app.page()->figures.at(0).generation;
        app.page()->figures[0].enlarged_slot.pending_width = 1200;
        app.page()->figures[0].enlarged_slot.pending_dark = app.dark_theme;
        apply_job_result(app, std::move(enlarged), load);
        const FigureView& view = app.page()->figures.at(0);
        Held held{view.entry.first_raster, view.inline_slot.texture, view.enlarged_slot.texture};
        EXPECT_FALSE(held.inline_texture.expired()) << key;
        EXPECT_FALSE(held.enlarged_texture.expired()) << key;
        let_go_of_page_left(app);
        return held;
    }
};

TEST(PageLeave, OnlyThePageShownHoldsFiguresAfterAWalkThroughPages) {
    Fixture f;
    const char* keys[] = {"bio_gc_content", "bio_global_alignment_score", "bio_gc_content", "bio_ace"};
    std::vector<Held> held;
    for (const char* key : keys) {
        held.push_back(f.visit(key));
        for (size_t i = 0; i + 1 < held.size(); ++i) EXPECT_TRUE(held[i].gone()) << "page " << i << " at " << key;
        EXPECT_FALSE(held.back().gone()) << key;
    }
    // The first page left nothing behind it; each later one let go of its predecessor.
    EXPECT_EQ(f.releases, 3);
    // The same page opened again is another page.
    held.push_back(f.visit("bio_ace"));
    EXPECT_TRUE(held[held.size() - 2].gone());
    EXPECT_EQ(f.releases, 4);
    // Going home leaves the page shown too.
    f.app.view = StartView{};
    let_go_of_page_left(f.app);
    EXPECT_TRUE(held.back().gone());
    EXPECT_EQ(f.releases, 5);
}

TEST(PageLeave, AFrameThatStaysOnItsPageKeepsIt) {
    Fixture f;
    f.visit("bio_gc_content");
    const int after_open = f.releases;
    for (int frame = 0; frame < 3; ++frame) let_go_of_page_left(f.app);
    EXPECT_EQ(f.releases, after_open);
    // From the start view to a model's overview no page is left.
    Fixture other;
    let_go_of_page_left(other.app);
    other.app.view = ModelView{"computational_biology"};
    let_go_of_page_left(other.app);
    EXPECT_EQ(other.releases, 0);
}

}  // namespace