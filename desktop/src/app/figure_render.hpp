#pragma once
// figure_render: the request side of a figure's rasters. Each view of a figure (the figures panel,
// the enlarged window) has its own slot; asking for the width and theme it is drawn at starts at
// most one figure job per slot, and none when the slot already holds, or already failed at, that
// width and theme. Window thread only.
#include <cstdint>
#include <string_view>

#include "app/jobs.hpp"
#include "app/state.hpp"

namespace talvio {

// The raster width a view asks for when a figure is shown `points` wide: at least 64 pixels,
// raised to the next multiple of 48, at most 4096.
uint32_t figure_raster_width(float points, float pixels_per_point);

struct FigureRenderRequest {
    std::string_view svg;
    uint32_t width = 0;  // pixels
    bool dark = true;
    uint64_t computation = 0;
    float natural_width = 520.0f;
    size_t index = 0;
    bool enlarged = false;
    uint64_t generation = 0;
};

// Starts a figure job for the slot unless one is pending or the slot's last render (drawn or
// failed) had this width and theme. A thread that cannot start leaves the slot pending.
void start_figure_render(RasterSlot& slot, const FigureRenderRequest& request, const JobBodies& bodies,
                         const JobSender& sender);

// The same for figure `index` of the open page, in the panel's slot or the enlarged one.
void request_figure_raster(App& app, size_t index, bool enlarged, uint32_t width);

}  // namespace talvio
