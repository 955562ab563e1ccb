/*
 * Blends directly on the encoded channel values, but linearises them first to compare luminance
 * for contrast.
 */
#include "base/colour.hpp"

#include <algorithm>
#include <cmath>

namespace talvio {

namespace {

double relative_luminance(Rgba c) {
    auto linear = [](uint8_t channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

Rgba over(Rgba top, double opacity, Rgba under) {
    // The clamp keeps each mix between its two channels, so it fits a byte; `top.a` plays no part.
    const double a = std::clamp(opacity, 0.0, 1.0);
    auto mix = [a](uint8_t t, uint8_t u) { return uint8_t(std::lround(t * a + u * (1 - a))); };
    return Rgba{mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

double contrast_ratio(Rgba a, Rgba b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    // Larger over smaller makes argument order irrelevant; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace talvio
