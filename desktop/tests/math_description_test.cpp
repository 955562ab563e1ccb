// The formulas of the built-in description: every capability has its equation text and a math tree
// that passes the shape check and lays out with the window's fonts, every condition tree too, and
// every character of the trees is baked into the formula fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "data/description.hpp"
#include "headless_ui.hpp"
#include "math/fit.hpp"
#include "math/tree_check.hpp"
#include "tal/text.hpp"
#include "window/math_view.hpp"

namespace {

using talvio::math::MathBox;

// The ranges are pairs of first and last character, both included, and a zero in the first place
// ends the list. The walk therefore goes two entries at a time.
bool baked(char32_t c) {
    for (const ImWchar* r = talvio::font_glyph_ranges(); r[0] != 0; r += 2)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// Every text of a tree: tags, names and fences included.
void collect_texts(const tal::json::Value& v, std::vector<std::string>& out) {
    // A text is taken as it is and a list is searched in order; numbers and nulls add nothing. So
    // ["f", ["n", "1"], ["n", "2"]] gives f, n, 1, n, 2.
    if (v.is_string()) out.push_back(v.text());
    if (v.is_array())
        for (const auto& item : v.items()) collect_texts(item, out);
}

// A width of zero counts as a failure because a node that the layout does not know becomes an
// empty box instead of an error.
void expect_sound(const MathBox& box, const std::string& what) {
    EXPECT_TRUE(std::isfinite(box.width) && std::isfinite(box.ascent) && std::isfinite(box.descent)) << what;
    EXPECT_GT(box.width, 0) << what;
}

TEST(MathDescription, EveryCapabilityHasACheckedFormula) {
    test::HeadlessUi ui;
    talvio::WindowMathFonts fonts;
    const talvio::Rgba ink{0, 0, 0, 255};
    const talvio::math::MathContext ctx{fonts, ink, ink};
    const auto& description = talvio::load_model_description(0);
    // With no capabilities the loop below would check nothing and the test would pass.
    ASSERT_FALSE(description.caps.empty());
    size_t condition_trees = 0;
    float widest = 0;
    std::string widest_key;
    for (const auto& [key, cap] : description.caps) {
        EXPECT_FALSE(cap.eq.empty()) << key;
        for (const auto& run : cap.eq) EXPECT_FALSE(run.text.empty()) << key;
        // The tests run from left to right, so the tree is not touched where there is none. The
        // failure is recorded and the loop goes on to the remaining capabilities.
        if (!cap.math || !cap.math->is_array() || cap.math->items().empty()) {
            ADD_FAILURE() << key << " has no formula tree";
            continue;
        }
        EXPECT_EQ(cap.math->items()[0].text(), "g") << key;
        EXPECT_EQ(talvio::math::validate_math_tree(*cap.math).value_or(""), "") << key;

        ui.frame([&] {
            const MathBox whole = talvio::math::layout_math(
                ctx, *cap.math, {talvio::math::formula_size, talvio::math::formula_size, true});
            expect_sound(whole, key);
            if (whole.width > widest) {
                widest = whole.width;
                widest_key = key;
            }
            for (const MathBox& line : talvio::math::fit_formula(ctx, *cap.math, 300)) expect_sound(line, key);
            // Formulas are written to break into lines rather than shrink in a panel of 420 points.
            for (const auto& segment : talvio::math::formula_segments(*cap.math)) {
                const float w = talvio::math::layout_group(ctx, std::span<const tal::json::Value* const>(segment),
                                                           {21, 21, true})
                                    .width;
                // Reported, not failed: a piece that cannot be broken is shrunk by the fitting, so
                // it still shows whole, only smaller.
                if (w > 420) std::cout << key << ": a piece of " << w << " points\n";
            }
        });

        // Fewer trees than conditions are allowed, and an entry may be empty or null; such entries
        // are skipped and not counted.
        EXPECT_LE(cap.cond_math.size(), cap.conditions.size()) << key;
        for (const auto& tree : cap.cond_math) {
            if (!tree || tree->is_null()) continue;
            ++condition_trees;
            EXPECT_EQ(talvio::math::validate_math_tree(*tree).value_or(""), "") << key;
            ui.frame([&] { expect_sound(talvio::math::fit_condition(ctx, *tree, 300), key + " condition"); });
        }

        std::vector<std::string> texts;
        collect_texts(*cap.math, texts);
        // Only the missing entries need a test here, as a JSON null adds no text.
        for (const auto& tree : cap.cond_math)
            if (tree) collect_texts(*tree, texts);
        for (const std::string& text : texts)
            for (char32_t c : tal::text::code_points(text))
                EXPECT_TRUE(baked(c)) << key << ": U+" << std::hex << uint32_t(c) << " is not baked";
    }
    // An upper bound only: fewer condition trees pass.
    EXPECT_LE(condition_trees, 52u);
    std::cout << "widest formula at 21 points: " << widest_key << ", " << widest << " points\n";
}

}  // namespace
