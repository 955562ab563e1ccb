#pragma once
// figures/text_figures: figures of text inputs. How the answer builds up along growing prefixes of
// one text (a line) or of two texts (a grid), and how far each letter moved along the alphabet
// between a text input and a text answer of the same length.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tal/figures/builder.hpp"
#include "tal/figures/heat_map.hpp"

namespace tal {

// 1..a when n ≥ a, [a] when n ≤ 1, else n lengths spread from 1 to a without repeats.
std::vector<size_t> prefix_lengths(size_t a, size_t n);
// One label per length k: the first k characters of the text, which the grid cuts to its last
// characters where they do not fit, with k as its mark, which stands for it where the last
// characters of neighbouring prefixes read alike (a run of one letter).
GridLabels prefix_labels(std::string_view text, const std::vector<size_t>& lengths);
// The first two text inputs of 3 to 400 letters and blanks, as (name, text).
std::vector<std::pair<std::string, std::string>> prefix_text_inputs(const InputList& inputs,
                                                                    const std::vector<InputSpec>& specs);

std::optional<DrawnFigure> prefix_figure(const EngineFigureContext& context, FigureBudget& budget);
std::optional<DrawnFigure> letter_shift_figure(const EngineFigureContext& context);

}  // namespace tal
