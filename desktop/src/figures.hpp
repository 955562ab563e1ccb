#pragma once
// figures: the figures of a solved answer and their rasters. The engine's figure entry gives the
// records; each SVG is cleaned up (figure_svg) and drawn with librsvg and cairo into straight-alpha
// RGBA pixels. Drawing runs on worker threads, several at a time; nothing here keeps state but the
// run-once font set-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    std::string kind;
    std::string title;
    std::string caption;
    std::string svg;
    std::shared_ptr<const FigureRaster> first_raster;
    // The size of its smallest text in the document's units; 0 when it has none.
    float smallest_text = 0;
};

struct ModelRegistration;

using Rasterizer = std::function<std::shared_ptr<const FigureRaster>(std::string_view svg, bool dark, float scale)>;

// The figures of an answer, and where the figure clock cut the list: the name of the figure that was
// being drawn when the time ran out (it and the figures after it are not among the entries).
struct AnswerFigures {
    std::vector<FigureEntry> entries;
    std::optional<std::string> cut_at;
    // A list the clock did not cut.
    AnswerFigures(std::vector<FigureEntry> list = {}, std::optional<std::string> cut = std::nullopt)
        : entries(std::move(list)), cut_at(std::move(cut)) {}
};

// The figures of a solved answer, each with its first raster drawn at `scale`. The request text
// is the solve request, sent unchanged, so the engine finds the answer it just solved.
AnswerFigures answer_figures(const ModelRegistration& registration, std::string_view request_text, bool dark,
                                        float scale);

// The entries of a figure answer (a JSON array of records); none when it is not an array. A record
// without a string svg keeps its texts and has no raster; "kind" is not read.
std::vector<FigureEntry> read_figure_entries(std::string_view answer_text, bool dark, float scale,
                                             const Rasterizer& rasterize);

// The size of the smallest text the SVG draws, in its own units; 0 when it draws none.
float smallest_text_size(std::string_view svg);

// One figure drawn at `scale`; none when it is empty or cannot be read or drawn.
std::shared_ptr<const FigureRaster> rasterize_figure(std::string_view svg, bool dark, float scale);

// The fonts the figures are drawn with (DejaVu Sans Book and Bold, DejaVu Sans Mono; serif and
// sans-serif read as DejaVu Sans, monospace as DejaVu Sans Mono), with the card faces beside them
// (card_fonts), made fontconfig's current set on first use. Called at start, before any
// thread draws; later calls do nothing.
void figure_raster_options();

}  // namespace talvio
