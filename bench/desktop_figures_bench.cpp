// What drawing figures costs the desktop. `rasterize_figure` of a 520 × 340 engine figure at scale
// 2 against a bare librsvg and cairo render of the same document (the clean-up and the alpha
// conversion should add at most 30 %), and a windowless frame of a capability page whose four
// figures wait for their rasters against the same frame without figures (at most 20 % more: the
// panel asks for rasters and never draws one on the window thread).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "app/frame_results.hpp"
#include "app/operations.hpp"
#include "bio/lib.hpp"
#include "figures.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"
#include "window/app.hpp"
#include "window/fonts.hpp"
#include "window/frame_update.hpp"
#include "window/texture.hpp"
#include "window/theme.hpp"

namespace {

using namespace talvio;

// The first figure the engine draws for the worked example of the ACE estimator.
const std::string& engine_figure() {
    static const std::string svg = [] {
        bio::register_model();
        const std::string answer = tal::figures_for_request(
            bio::model_entry(),
            R"({"key":"bio_ace","inputs":{"counts":"1, 1, 2, 3, 5, 8, 20, 50","rare_threshold":"10"}})");
        tal::json::ParseResult parsed = tal::json::parse(answer);
        if (!parsed.ok() || !parsed.value->is_array() || parsed.value->items().empty()) return std::string();
        const tal::json::Value* s = parsed.value->items()[0].find("svg");
        return s && s->is_string() ? s->text() : std::string();
    }();
    return svg;
}

void BM_RasterizeFigure(benchmark::State& state) {
    const std::string& svg = engine_figure();
    if (svg.empty()) return state.SkipWithError("the engine drew no figure");
    for (auto _ : state) benchmark::DoNotOptimize(rasterize_figure(svg, true, 2.0f));
}

void BM_BareLibrsvgRender(benchmark::State& state) {
    const std::string& svg = engine_figure();
    if (svg.empty()) return state.SkipWithError("the engine drew no figure");
    figure_raster_options();  // the same fonts
    for (auto _ : state) {
        RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(),
                                                       nullptr);
        double w = 0, h = 0;
        rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * 2), int(h * 2));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        RsvgRectangle viewport{0, 0, w, h};
        benchmark::DoNotOptimize(rsvg_handle_render_document(handle, cr, &viewport, nullptr));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
}

// A toolkit context without a display, and an App on the ACE page; the figures' raster requests
// never run, so every frame finds them pending.
struct PageFrame {
    ImGuiContext* context = ImGui::CreateContext();
    FontSet fonts;
    App app;
    FrameInput input;
    explicit PageFrame(size_t figures) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1600, 1200);
        io.DeltaTime = 1.0f / 60.0f;
        install_fonts(fonts, 1.0f);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = initial_theme_state(1.0f);
        apply_theme(app.toolkit->theme, true);
        app.focus_ask = false;
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        open_capability(app, "computational_biology", "bio_ace", false);
        Computed c;
        c.answer.outcome = "SOLVED";
        c.answer.solved = true;
        c.computation = app.compute_counter;
        for (size_t i = 0; i < figures; ++i) {
            FigureEntry e;
            e.title = "Estimated species richness";
            e.svg = engine_figure();
            // A first raster as the compute job delivers it; the panel then asks for its own width.
            auto raster = std::make_shared<FigureRaster>();
            raster->width = 1040;
            raster->height = 680;
            raster->svg_width = 520;
            raster->svg_height = 340;
            e.first_raster = raster;
            c.figures.push_back(std::move(e));
        }
        apply_job_result(app, std::move(c), &load_raster_texture);
    }
    ~PageFrame() { ImGui::DestroyContext(context); }
    void frame() {
        ImGui::NewFrame();
        update_frame(app, input);
        ImGui::Render();
    }
};

void BM_PageFrame(benchmark::State& state) {
    PageFrame page(size_t(state.range(0)));
    page.frame();
    for (auto _ : state) page.frame();
}

BENCHMARK(BM_RasterizeFigure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibrsvgRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
