#pragma once
// colour: a colour with alpha, as the panels, the formula painter and the figure rasters use it.
#include <cstdint>

namespace talvio {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(uint32_t hex) { return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), 255}; }

// `top` laid over the opaque `under` at `opacity` (0 to 1), opaque.
Rgba over(Rgba top, double opacity, Rgba under);

// The contrast ratio of two opaque colours by their relative luminance (sRGB): 1 to 21.
double contrast_ratio(Rgba a, Rgba b);

}  // namespace talvio
