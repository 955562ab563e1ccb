// The answer view's and inputs form's rules apart from the toolkit: the solve time, the cut of
// very long values, the first value's size, and the input cells' measures, hints and choices.
#include "ui/answer_rules.hpp"

#include <gtest/gtest.h>

#include "tal/text.hpp"

namespace {

using namespace talvio;

// The number of decimals follows from the value before rounding. So 0.999 keeps two decimals and
// becomes "1.00", and 99.96 keeps one and becomes "100.0", while 100 itself gets none.
TEST(AnswerRules, TimingIsCorrectlyRounded) {
    const std::pair<double, const char*> cases[] = {
        {0.25, "0.25 ms on this computer"},  {12.34, "12.3 ms on this computer"},  {250.6, "251 ms on this computer"},
        {0.999, "1.00 ms on this computer"}, {99.96, "100.0 ms on this computer"}, {100, "100 ms on this computer"},
    };
    for (const auto& [ms, want] : cases) EXPECT_EQ(timing_text(ms), want) << ms;
}

TEST(AnswerRules, LongValuesAreCutByCharacters) {
    // Exactly 1500 characters is the longest value that stays whole.
    std::string exact(1500, 'a');
    EXPECT_EQ(shown_value_text(exact), exact);
    std::string longer;
    // Each of these letters takes two bytes, so a cut by bytes would keep only half as many of
    // them.
    for (int i = 0; i < 1501; ++i) longer += "\u00e9";
    std::string shown = shown_value_text(longer);
    // 1500 kept characters, one blank and the ellipsis make 1502.
    EXPECT_EQ(tal::text::char_count(shown), 1502u);
    // The last four bytes are the blank (one) and the ellipsis (three in UTF-8).
    EXPECT_EQ(shown.substr(shown.size() - 4), " \u2026");
}

TEST(AnswerRules, FirstValueSize) {
    const std::string forty(40, '9'), forty_one(41, '9');
    // The large size holds up to 40 characters and drops at 41; with the flag set, both sizes are
    // smaller.
    EXPECT_EQ(first_value_points(forty, false), 30);
    EXPECT_EQ(first_value_points(forty_one, false), 17);
    EXPECT_EQ(first_value_points(forty, true), 22);
    EXPECT_EQ(first_value_points(forty_one, true), 15);
    EXPECT_EQ(assumptions_line({"a", "b"}), "Assumes: a; b");
}

TEST(InputRules, MeasuresHintsAndChoices) {
    EXPECT_EQ(input_columns(900), 2u);
    EXPECT_EQ(input_columns(800), 1u);
    // The switch to two columns lies exactly between 825 and 826.
    EXPECT_EQ(input_columns(826), 2u);
    EXPECT_EQ(input_columns(825), 1u);
    // A width of 400 gives 168, which is 42 percent; the same share of 100 or 1000 would be 42 or
    // 420, but the label is held at 96 and 250.
    EXPECT_FLOAT_EQ(input_label_width(100), 96);
    EXPECT_FLOAT_EQ(input_label_width(400), 168);
    EXPECT_FLOAT_EQ(input_label_width(1000), 250);
    EXPECT_FLOAT_EQ(input_editor_width(400, false) - input_editor_width(400, true), 80);
    EXPECT_FLOAT_EQ(input_editor_width(120, true), 50);
    EXPECT_EQ(input_hint("number", false), "default");
    EXPECT_EQ(input_hint("number", true), "");
    EXPECT_EQ(input_hint("vector", true), "e.g. 1, 2, 3");
    EXPECT_EQ(input_hint("matrix", false), "e.g. [[1, 2], [3, 4]]");
    EXPECT_EQ(choice_shown_text("", false), "default");
    EXPECT_EQ(choice_shown_text("", true), "choose");
    EXPECT_EQ(choice_shown_text("x", true), "x");
    // A boolean offers its own two values and ignores the list passed in. The "default" entry
    // appears only when the flag is false.
    EXPECT_EQ(combo_choices("boolean", {"z"}, true), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(combo_choices("boolean", {}, false), (std::vector<std::string>{"default", "true", "false"}));
    EXPECT_EQ(combo_choices("choice", {"a", "b"}, false), (std::vector<std::string>{"default", "a", "b"}));
}

}  // namespace
