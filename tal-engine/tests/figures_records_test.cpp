/*
 * Checks how drawings become figure records with a slug, title, caption and complete svg, along
 * with helpers for sweep points, text width and slugs. make_model_figure works from a context and
 * extends the caption with an SI line and the inputs, while push_figure appends to a list, takes
 * its number from the position there and gets the inputs text ready made. Both derive the svg ids
 * from the slugged key, and the tests compare ids and captions as exact text.
 */
#include "tal/figures/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"

namespace {

using tal::DrawnFigure;
using tal::FigureRecord;
using tal::InputValue;

// The unit is a pointer so that a test can tell no unit (nullptr) from an empty one (""). The
// target stays unset, and a test that needs it sets it afterwards.
tal::FigureContext context_for(const char* key, std::optional<double> value, const char* unit,
                               std::optional<std::string> solved_for, tal::InputList inputs = {}) {
    tal::FigureContext context;
    context.key = key;
    context.answer.value = value;
    context.answer.unit = unit ? std::optional<std::string>(unit) : std::nullopt;
    context.answer.solved_for = std::move(solved_for);
    context.inputs = std::move(inputs);
    return context;
}

TEST(ModelFigure, SlugIdAndDocument) {
    tal::FigureContext context = context_for("bio_gc_content", std::nullopt, nullptr, std::nullopt);
    // The slug is the key with hyphens followed by the kind. The svg ids add a prefix and an
    // ending to it, and aria-labelledby must name exactly the id of the title element. The record
    // keeps the title as given, while the svg holds it escaped.
    FigureRecord record = tal::make_model_figure(context, "profile", "GC <profile>", 300.4, "Along seq.", "<g/>");
    EXPECT_EQ(record.slug, "bio-gc-content-profile");
    EXPECT_EQ(record.kind, "profile");
    EXPECT_EQ(record.title, "GC <profile>");
    EXPECT_EQ(record.caption, "Along seq.");
    EXPECT_NE(record.svg.find("aria-labelledby=\"talm-bio-gc-content-profile-t\""), std::string::npos);
    EXPECT_NE(record.svg.find("<title id=\"talm-bio-gc-content-profile-t\">GC &lt;profile&gt;</title>"),
              std::string::npos);
    figfix::Rendered r = figfix::render_svg(record.svg);
    EXPECT_TRUE(r.ok) << r.error;
    // 600 is twice 300, which is the requested height of 300.4 without its fraction.
    EXPECT_EQ(r.height, 600);
}

// One answer and the caption expected from it. solved_for and target both can name the value in
// the SI line.
struct SiCase {
    std::optional<double> value;
    const char* unit;
    std::optional<std::string> solved_for;
    std::optional<std::string> target;
    const char* caption;
    std::string expected;
};

TEST(ModelFigure, SiLineAndInputs) {
    const double inf = std::numeric_limits<double>::infinity();
    // The SI line needs a finite value and a name, which is target where solved_for is missing.
    // 0.123456 is written as 0.1235, and the first case gets no line because its caption already
    // contains that text. The units "1" and "" print nothing after the number. The inputs follow
    // in each case, with or without an SI line.
    const SiCase cases[] = {
        {0.123456, "1", "x", std::nullopt, "It is 0.1235 here.", "It is 0.1235 here. Your inputs: a = 1."},
        {0.123456, "mol/L", "c", std::nullopt, "Profile.",
         "Profile. In SI units: c = 0.1235 mol/L. Your inputs: a = 1."},
        {0.123456, "1", std::nullopt, "t", "P.", "P. In SI units: t = 0.1235. Your inputs: a = 1."},
        {0.123456, "", "x", std::nullopt, "P.", "P. In SI units: x = 0.1235. Your inputs: a = 1."},
        {inf, "m", "x", std::nullopt, "P.", "P. Your inputs: a = 1."},
        {2.0, "m", std::nullopt, std::nullopt, "P.", "P. Your inputs: a = 1."},
        {std::nullopt, "m", "x", std::nullopt, "P.", "P. Your inputs: a = 1."},
    };
    for (const SiCase& c : cases) {
        tal::FigureContext context = context_for("bio_x", c.value, c.unit, c.solved_for,
                                                 {{"a", InputValue::integer(1)}});
        context.answer.target = c.target;
        FigureRecord record = tal::make_model_figure(context, "k", "T", 340, c.caption, "");
        EXPECT_EQ(record.caption, c.expected);
        // The svg description must hold the same full caption as the record, escaped for markup.
        EXPECT_NE(record.svg.find("<desc id=\"talm-bio-x-k-d\">" + tal::escape_markup(c.expected) + "</desc>"),
                  std::string::npos);
    }
    // With neither a value nor inputs the caption stays as it was given, without a trailing space.
    tal::FigureContext no_inputs = context_for("k", std::nullopt, nullptr, std::nullopt);
    EXPECT_EQ(tal::make_model_figure(no_inputs, "k", "T", 340, "Bare.", "").caption, "Bare.");
}

TEST(PushFigure, NumbersFiguresAndKeepsAtMostFour) {
    std::vector<FigureRecord> list;
    // A missing drawing adds no record and uses up no number, so the first real figure below is
    // still number 1.
    tal::push_figure(" Your inputs: a = 1.", "bio-ace", list, "curve", std::nullopt);
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 5; ++i)
        tal::push_figure(" Your inputs: a = 1.", "bio-ace", list, "curve",
                         DrawnFigure{"Figure " + std::to_string(i + 1), "<g clip-path=\"url(#CLIPID)\"/>", "Cap."});
    // The fifth figure is dropped and the first four keep their places, so the last entry is still
    // "Figure 4".
    ASSERT_EQ(list.size(), 4u);
    // The number in the slug is the position in the list counted from 1, so index 2 gives 3. The
    // same number goes into the ids.
    EXPECT_EQ(list[2].slug, "bio-ace-live-3");
    EXPECT_EQ(list[2].title, "Figure 3");
    EXPECT_EQ(list[2].caption, "Cap. Your inputs: a = 1.");
    EXPECT_NE(list[2].svg.find("aria-labelledby=\"talr-bio-ace-3-t\""), std::string::npos);
    // CLIPID in the drawing is replaced by an id of this figure's own. Ids are shared across a
    // page, so with a common one a figure could be clipped by the shape of another.
    EXPECT_NE(list[2].svg.find("url(#talr-bio-ace-3-k)"), std::string::npos);
    EXPECT_NE(list[2].svg.find("height=\"340\""), std::string::npos);
    EXPECT_EQ(list[3].title, "Figure 4");
}

TEST(SweepValues, EvenAndGeometric) {
    // Both ends are included, so 81 points make 80 steps of 8 / 80 = 0.1.
    std::vector<double> even = tal::sweep_values(81, false, 0, 8);
    ASSERT_EQ(even.size(), 81u);
    EXPECT_DOUBLE_EQ(even[1], 0.1);
    EXPECT_DOUBLE_EQ(even[80], 8);
    // Geometric points share a ratio instead of a step: from 1 to 100 in two steps it is 10.
    std::vector<double> geometric = tal::sweep_values(3, true, 1, 100);
    ASSERT_EQ(geometric.size(), 3u);
    EXPECT_DOUBLE_EQ(geometric[0], 1);
    EXPECT_DOUBLE_EQ(geometric[1], 10);
    EXPECT_DOUBLE_EQ(geometric[2], 100);
    // No ratio leads away from 0, so a geometric sweep starting there falls back to even steps.
    EXPECT_EQ(tal::sweep_values(3, true, 0, 4), (std::vector<double>{0, 2, 4}));
    // A single point is the low end, as there is no step to compute; a count of 0 gives an empty
    // list.
    EXPECT_EQ(tal::sweep_values(1, false, 3, 4), (std::vector<double>{3}));
    EXPECT_TRUE(tal::sweep_values(0, false, 3, 4).empty());
}

TEST(FigureTextWidth, CountsCharactersNotBytes) {
    // In UTF-8 µ takes two bytes, so measuring bytes would count three characters here instead of
    // two.
    EXPECT_DOUBLE_EQ(tal::text_width("µm"), 15.8);
    EXPECT_DOUBLE_EQ(tal::text_width(""), 0);
}

// Each underscore is replaced, not just the first, which gives the front part of the slugs tested
// above.
TEST(SlugKey, UnderscoresBecomeHyphens) { EXPECT_EQ(tal::slug_key("bio_gc_content"), "bio-gc-content"); }

}  // namespace
