#pragma once
// figures: the figures of a solved answer and their rasters. Only the records travel through the
// job channel for now; the answers carry no figures until the figure list and the rasteriser join.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

// Straight-alpha RGBA pixels, with the SVG document's own size in points.
struct FigureRaster {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    float svg_width = 0.0f;
    float svg_height = 0.0f;
};

struct FigureEntry {
    std::string slug;
    std::string title;
    std::string caption;
    std::string svg;
    std::shared_ptr<const FigureRaster> first_raster;
};

struct ModelRegistration;

// The figures of a solved answer, each with its first raster drawn at `scale`.
std::vector<FigureEntry> answer_figures(const ModelRegistration& registration, std::string_view request_text,
                                        bool dark, float scale);

// One figure drawn at `scale`; none when it cannot be drawn.
std::shared_ptr<const FigureRaster> rasterize_figure(std::string_view svg, bool dark, float scale);

}  // namespace talvio
