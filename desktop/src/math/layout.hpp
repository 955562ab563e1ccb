#pragma once
// layout: the formula typesetter. A math tree (the description's JSON arrays, read in place) becomes
// a MathBox. Text is measured through MathFonts, so the window measures with its font atlas and the
// tests with a fixed-advance stand-in; everything else here is plain arithmetic on 32-bit floats.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "math/math_box.hpp"
#include "tal/json.hpp"

namespace talvio::math {

struct RunMetrics {
    float width = 0;
    std::optional<float> baseline;  // of the first glyph, from the top; none when there is no glyph
    std::optional<Ink> ink;         // where the glyphs paint, when the fonts know it
};

// Measures one line of text in a family ("math", "math-it", "math-bf", "prose") at a size in points.
class MathFonts {
public:
    virtual ~MathFonts() = default;
    virtual RunMetrics measure(std::string_view family, float size, std::string_view text) const = 0;
};

struct MathStyle {
    float size = 0;
    float base = 0;  // the size at the top of the formula; children keep it
    bool display = false;
};

struct MathContext {
    const MathFonts& fonts;
    Rgba math_colour;
    Rgba prose_colour;
};

using Node = tal::json::Value;

// The size of scripts, limits and fraction parts in a style: never below half the top size.
float script_size(const MathStyle& style);

MathBox layout_math(const MathContext& ctx, const Node& node, const MathStyle& style);
MathBox layout_text_run(const MathFonts& fonts, std::string_view text, std::string_view family, float size,
                        Rgba colour);
MathBox layout_group(const MathContext& ctx, const std::vector<Node>& nodes, const MathStyle& style);
// The same over nodes held elsewhere, so that a formula's pieces are laid out without copying them.
MathBox layout_group(const MathContext& ctx, std::span<const Node* const> nodes, const MathStyle& style);

MathBox layout_fraction(const MathContext& ctx, const Node& num, const Node& den, bool bar, const MathStyle& style);
MathBox layout_root(const MathContext& ctx, const Node& radicand, const Node* index, const MathStyle& style);
MathBox layout_scripts(const MathContext& ctx, const Node& base, const Node* sub, const Node* sup,
                       const MathStyle& style);
MathBox layout_accent(const MathContext& ctx, std::string_view name, const Node& base, const MathStyle& style);
Node make_group_node(std::vector<Node> nodes);

MathBox layout_fenced(const MathContext& ctx, std::string_view open, std::string_view close, const Node& body,
                      const MathStyle& style);
MathBox stretch_delimiter(const MathFonts& fonts, std::string_view text, float ascent, float descent, float size,
                          Rgba colour);
// `lower` and `upper` may be null (a JSON null or a missing element).
MathBox layout_big_operator(const MathContext& ctx, std::string_view name, const Node* lower, const Node* upper,
                            const MathStyle& style);
MathBox layout_matrix(const MathContext& ctx, const Node& rows, std::string_view open, std::string_view close,
                      std::string_view align, const MathStyle& style);

// The points of a tall parenthesis for the integers first..last: 16 steps make one whole curve from
// `top` to `bottom`, bulging 0.45 of `width` toward the body.
std::vector<Point> parenthesis_curve(int first, int last, float top, float bottom, float width, bool closing);

}  // namespace talvio::math
