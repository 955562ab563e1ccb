#pragma once
// kit_builder: what every model figure builder takes and gives. A builder reads the answer and
// the request's inputs from the context, may re-solve under the context's shared run limit, and
// gives one record made by make_model_figure, or nothing; it never reports why.
#include <optional>

#include "tal/engine/figure_services.hpp"
#include "tal/entry.hpp"

namespace bio {

using Figure = std::optional<tal::FigureRecord>;

}  // namespace bio
