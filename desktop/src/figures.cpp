#include "figures.hpp"

namespace talvio {

// FIXME: the figure list and the rasteriser join with the figures of the page; until then an
// answer carries no figures and no figure is drawn.
std::vector<FigureEntry> answer_figures(const ModelRegistration&, std::string_view, bool, float) { return {}; }

std::shared_ptr<const FigureRaster> rasterize_figure(std::string_view, bool, float) { return nullptr; }

}  // namespace talvio
