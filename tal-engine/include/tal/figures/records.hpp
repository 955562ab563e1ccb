#pragma once
// figures/records: the figure records of an answer. Engine drawers hand their drawings to
// push_figure; the model's figure builders make theirs with make_model_figure. Both wrap the body
// into a document, name the figure and extend its caption with the answer and the inputs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/entry.hpp"

namespace tal {

// What an engine drawer gives when it has something to show. The body holds SVG elements without
// the root element; a clip path's id is written "CLIPID".
struct DrawnFigure {
    std::string title;
    std::string body;
    std::string caption;
    bool operator==(const DrawnFigure&) const = default;
};

inline constexpr size_t max_engine_figures = 4;
inline constexpr double engine_figure_height = 340;

// The capability key with every "_" replaced by "-".
std::string slug_key(std::string_view key);

// Appends the drawn figure as engine figure n ("{slug}-live-{n}", id "talr-{slug}-{n}"), its caption
// followed by extra; nothing when nothing was drawn or the list already holds four.
void push_figure(std::string_view extra, std::string_view slug, std::vector<FigureRecord>& list, std::string_view kind,
                 std::optional<DrawnFigure> drawn);

// A model figure ("{slug}-{kind}", id "talm-{slug}-{kind}"). The caption gains the answer in SI
// units unless it already states that number, then the inputs. Title and caption are plain text.
FigureRecord make_model_figure(const FigureContext& context, std::string_view kind, std::string_view title,
                               double height, std::string_view caption, std::string_view body);

// n values from a to b, evenly spaced, or geometric when asked and both ends are positive.
std::vector<double> sweep_values(size_t n, bool geometric, double a, double b);

// The estimated width of a label in pixels: 7.9 per character.
double text_width(std::string_view text);

}  // namespace tal
