/*
 * Turns a formula's tree into a flat box of drawing items, with a width and a reach above and
 * below the baseline. layout_math picks the layout by the node's tag: leaves become text runs, and
 * a group walks its members from left to right and calls layout_math again for those that are not
 * operators. Each child's box is laid out around its own origin and then merged into its parent by
 * place_box, so positions are final only in the outermost box. Coordinates grow to the right and
 * downwards, with the baseline at zero.
 */
#include "math/layout.hpp"

#include <algorithm>
#include <cmath>

#include "math/node_access.hpp"
#include "tal/text.hpp"

namespace talvio::math {

namespace {

const Node null_node;

bool has_any(std::string_view text, std::u32string_view set) {
    for (char32_t c : tal::text::code_points(text))
        if (set.find(c) != std::u32string_view::npos) return true;
    return false;
}

bool tall_character(char32_t c) {
    static constexpr std::u32string_view tall = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
    return tal::text::is_uppercase(c) || (c >= '0' && c <= '9') || tall.find(c) != std::u32string_view::npos;
}

bool is_letter(char32_t c) { return tal::text::is_ascii_letter(c) || tal::text::is_alphabetic(c); }

// An upright word such as "ln" or "tanh": spaced from the identifiers and numbers around it.
bool is_word(const Node& node) {
    // One upright letter is no word, and neither is a text holding a blank, digit or bracket; an
    // empty text fails the count.
    if (node_tag(node) != "r") return false;
    std::string_view text = text_at(node, 1);
    size_t count = 0;
    for (char32_t c : tal::text::code_points(text)) {
        if (!is_letter(c)) return false;
        ++count;
    }
    return count >= 2;
}

// The classes that need a space between them and a word. An empty class, as at the start of a
// group, is not among them, nor is "r", so two words in a row get no space from this rule.
bool ordinary_class(std::string_view cls) {
    if (cls == "close" || cls == "^_") return true;
    return cls.size() == 1 && std::string_view("^_adfgiknq").find(cls[0]) != std::string_view::npos;
}

bool binary_operator(std::string_view text) {
    // An operator of several characters is never binary here and gets the wider gap of
    // layout_group.
    if (tal::text::char_count(text) != 1) return false;
    static constexpr std::u32string_view binary = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";
    return has_any(text, binary);
}

std::string_view node_class(const Node& node) {
    std::string_view tag = node_tag(node);
    if (tag == "r") {
        std::string_view text = text_at(node, 1);
        if (text == ")" || text == "]" || text == "}") return "close";
        if (text == "(" || text == "[" || text == "{") return "open";
    }
    return tag;
}
// The class may be a view into the node's own text, so a temporary node is refused at compile
// time.
std::string_view node_class(Node&&) = delete;

MathBox space_box(float width) {
    MathBox b;
    b.width = width;
    return b;
}

// A missing, non-numeric or non-finite width counts as zero, since one NaN would spread to every
// position after it. Negative widths pass and move the pen back.
float finite_or_zero(const Node* value) {
    if (!value || !value->is_number()) return 0;
    float x = float(value->as_double());
    return std::isfinite(x) ? x : 0;
}

}  // namespace

// Takes over the child's items and widens the parent's ascent and descent, but leaves its width
// alone: the caller sets that. A positive dy lowers the child, so one with ascent 10 and descent 2
// placed at dy = -5 asks for ascent 15 and descent -3.
void place_box(MathBox& parent, MathBox&& child, float dx, float dy) {
    for (MathItem& item : child.items) {
        std::visit(
            [&](auto& it) {
                using T = std::decay_t<decltype(it)>;
                auto move = [&](Point& p) { p = Point{p.x + dx, p.y + dy}; };
                if constexpr (std::is_same_v<T, TextItem>) move(it.offset);
                if constexpr (std::is_same_v<T, RectItem>) {
                    move(it.min);
                    move(it.max);
                }
                if constexpr (std::is_same_v<T, PolylineItem>)
                    for (Point& p : it.points) move(p);
                if constexpr (std::is_same_v<T, DiscItem> || std::is_same_v<T, RingItem>) move(it.centre);
            },
            item);
        parent.items.push_back(std::move(item));
    }
    parent.ascent = std::max(parent.ascent, child.ascent - dy);
    parent.descent = std::max(parent.descent, child.descent + dy);
}

// Scripts shrink to 0.71 of the size around them, but not below half the base. With a base of 20
// the sizes go 20, 14.2, 10.08, then stay at 10.
float script_size(const MathStyle& style) {
    float half = 0.5f * style.base;
    if (std::isnan(half)) return 0.71f * style.size;
    return std::max(0.71f * style.size, half);
}

// The width is measured, while ascent and descent are estimated from the characters: one tall or
// descending character sets the value for the whole run. At size 20, "x" gets 10.8 and 0.4, "f(x)"
// 14.8 and 4.4.
MathBox layout_text_run(const MathFonts& fonts, std::string_view text, std::string_view family, float size,
                        Rgba colour) {
    RunMetrics m = fonts.measure(family, size, text);
    const float b = m.baseline ? *m.baseline : 0.93f * size;
    auto run = std::make_shared<TextRun>(TextRun{std::string(text), std::string(family), size, colour, m.width, m.ink});
    MathBox box;
    // The item's offset is the top left corner of the run, so it lies one font baseline above the
    // box's origin.
    box.items.push_back(TextItem{std::move(run), Point{0, -b}});
    box.width = m.width;
    bool tall = false;
    for (char32_t c : tal::text::code_points(text)) tall = tall || tall_character(c);
    box.ascent = (tall ? 0.74f : 0.54f) * size;
    box.descent = (has_any(text, U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋") ? 0.22f : 0.02f) * size;
    return box;
}

MathBox layout_group(const MathContext& ctx, const std::vector<Node>& nodes, const MathStyle& style) {
    std::vector<const Node*> members;
    members.reserve(nodes.size());
    for (const Node& node : nodes) members.push_back(&node);
    return layout_group(ctx, std::span<const Node* const>(members), style);
}

MathBox layout_group(const MathContext& ctx, std::span<const Node* const> nodes, const MathStyle& style) {
    const float s = style.size;
    const bool display = s >= 0.99f * style.base || style.display;
    MathBox box;
    float pen = 0;
    std::string_view previous;  // empty: no previous class
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = *nodes[i];
        // A skipped member leaves `previous` as it was, so spacing is judged as if it were not
        // there.
        if (!is_node(node)) continue;
        std::string_view tag = node_tag(node);
        if (tag == "o") {
            std::string_view text = text_at(node, 1);
            // With nothing before it to act on, a sign belongs to what follows: the minus in "a =
            // −b" gets no gap on either side.
            const bool unary = previous.empty() || previous == "open" || previous == "o" || previous == "p" ||
                               previous == "s";
            float h = 0.28f;
            // At full size 20, a binary operator gets 4.4 points on each side and any other
            // operator 5.6; in scripts outside display style the gaps shrink to 0.6 of that.
            if (binary_operator(text)) h = unary ? 0.0f : 0.22f;
            float gap = h * s;
            if (!display) gap *= 0.6f;
            pen += gap;
            MathBox run = layout_text_run(ctx.fonts, text, "math", s, ctx.math_colour);
            const float w = run.width;
            place_box(box, std::move(run), pen, 0);
            pen += w + gap;
            previous = "o";
            continue;
        }
        const bool word = is_word(node);
        if (word && ordinary_class(previous)) pen += 0.2f * s;
        MathBox child = layout_math(ctx, node, style);
        const float w = child.width;
        place_box(box, std::move(child), pen, 0);
        pen += w;
        if (tag == "p") pen += 0.17f * s;
        // Asks for the bare tag, not node_class: a bracket after the word is then "r" and stays
        // tight against it, as in "ln(" or before a closing ")".
        if (word && i + 1 < nodes.size() && ordinary_class(node_tag(*nodes[i + 1]))) pen += 0.2f * s;
        previous = node_class(node);
    }
    box.width = pen;
    return box;
}

MathBox layout_math(const MathContext& ctx, const Node& node, const MathStyle& style) {
    if (!is_node(node)) return {};
    const std::string_view tag = node_tag(node);
    const float s = style.size;
    const auto& items = node.items();
    // Returns a reference, so a missing argument needs an object that outlives the call.
    auto arg = [&](size_t i) -> const Node& { return i < items.size() ? items[i] : null_node; };
    if (tag == "g") {
        static const std::vector<Node> none;
        return layout_group(ctx, arg(1).is_array() ? arg(1).items() : none, style);
    }
    if (tag == "i") {
        MathBox b = layout_text_run(ctx.fonts, text_at(node, 1), "math-it", s, ctx.math_colour);
        b.single_italic = tal::text::char_count(text_at(node, 1)) == 1;
        return b;
    }
    if (tag == "k") return layout_text_run(ctx.fonts, text_at(node, 1), "math-bf", s, ctx.math_colour);
    if (tag == "n" || tag == "o" || tag == "p" || tag == "r")
        return layout_text_run(ctx.fonts, text_at(node, 1), "math", s, ctx.math_colour);
    if (tag == "t") return layout_text_run(ctx.fonts, text_at(node, 1), "prose", 0.94f * s, ctx.prose_colour);
    if (tag == "s") return space_box(finite_or_zero(element_at(node, 1)) * s);
    if (tag == "f") {
        const Node* k = element_at(node, 3);
        // Only a numeric zero removes the bar; a missing or non-numeric third argument keeps it.
        const bool bar = !(k && k->is_number() && k->as_int64() == 0);
        return layout_fraction(ctx, arg(1), arg(2), bar, style);
    }
    if (tag == "q") return layout_root(ctx, arg(1), element_at(node, 2), style);
    // A null pointer tells layout_scripts which script is absent; the lower one comes first.
    if (tag == "^") return layout_scripts(ctx, arg(1), nullptr, element_at(node, 2), style);
    if (tag == "_") return layout_scripts(ctx, arg(1), element_at(node, 2), nullptr, style);
    if (tag == "^_") return layout_scripts(ctx, arg(1), element_at(node, 2), element_at(node, 3), style);
    if (tag == "a") return layout_accent(ctx, text_at(node, 1), arg(2), style);
    if (tag == "d") return layout_fenced(ctx, text_at(node, 1), text_at(node, 2), arg(3), style);
    if (tag == "L") return layout_big_operator(ctx, text_at(node, 1), element_at(node, 2), element_at(node, 3), style);
    if (tag == "m") {
        std::string_view align = items.size() > 4 && items[4].is_string() ? std::string_view(items[4].text()) : "c";
        return layout_matrix(ctx, arg(1), text_at(node, 2), text_at(node, 3), align, style);
    }
    // An unknown tag yields an empty box, not an error, so the rest of the formula is still laid
    // out.
    return {};
}

}  // namespace talvio::math
