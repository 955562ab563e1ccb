/*
 * Picks the pixel width for a shown figure and starts a job to draw it when its slot needs one.
 * request_figure_raster gathers the page's and the app's values, and start_figure_render checks
 * them against the slot. The pending theme marks a job as under way until its result clears it.
 */
#include "app/figure_render.hpp"

#include <algorithm>
#include <cmath>

namespace talvio {

uint32_t figure_raster_width(float points, float pixels_per_point) {
    const double wanted = std::max(double(points) * pixels_per_point, 64.0);
    // Reached by infinity and by NaN, which std::max passes through as its first argument.
    if (!std::isfinite(wanted)) return 4096;
    // Steps of 48 let small size changes share a raster: 500 points at 2 pixels each want 1000 and
    // get 1008.
    return uint32_t(std::min(std::ceil(wanted / 48.0) * 48.0, 4096.0));
}

void start_figure_render(RasterSlot& slot, const FigureRenderRequest& request, const JobBodies& bodies,
                         const JobSender& sender) {
    // Blocks other widths and themes as well; a later call must ask again once the slot is free.
    if (slot.pending_dark) return;
    // A failed render is remembered like a drawn one, so a figure that cannot be drawn starts no
    // thread per frame; another width or theme asks again.
    if (slot.width == request.width && slot.dark == request.dark) return;
    slot.pending_width = request.width;
    slot.pending_dark = request.dark;
    FigureJob job;
    // The job runs on another thread, so it takes its own copy of the viewed text.
    job.svg = std::string(request.svg);
    job.computation = request.computation;
    job.figure_index = request.index;
    // A raster 1040 wide of a figure 520 wide gives scale 2; the floor of 1 rules out division by
    // zero.
    job.scale = float(request.width) / std::max(request.natural_width, 1.0f);
    job.width = request.width;
    job.dark = request.dark;
    job.enlarged = request.enlarged;
    job.generation = request.generation;
    (void)start_figure_job(bodies, sender, std::move(job));
}

void request_figure_raster(App& app, size_t index, bool enlarged, uint32_t width) {
    CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return;
    FigureView& view = page->figures[index];
    FigureRenderRequest request{view.entry.svg,     width, app.dark_theme, app.compute_counter,
                                view.natural_width, index, enlarged,       view.generation};
    start_figure_render(enlarged ? view.enlarged_slot : view.inline_slot, request, app.jobs, app.job_sender);
}

}  // namespace talvio
