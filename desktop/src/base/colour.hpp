#pragma once
// colour: a colour with alpha, as the panels, the formula painter and the figure rasters use it.
#include <cstdint>

namespace talvio {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(uint32_t hex) { return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), 255}; }

}  // namespace talvio
