/*
 * Tests the helpers that figures use to solve again with changed inputs and to read inputs and
 * outcomes. The first group shares a fixture with a stub procedure, whose call count and received
 * inputs show what actually reached the solver, and a run counter in the context that limits
 * repeated solves. The other tests need no context: they read numbers, lists and display texts
 * from outcome values and check how long texts are shortened.
 */
#include "tal/engine/figure_services.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine_fixtures.hpp"
#include "tal/text.hpp"

namespace {

using tal::FigureContext;
using tal::InputList;
using tal::InputValue;
using tal::json::Value;

InputValue text(const char* s) { return InputValue::text(s); }

// The context holds a pointer to the model member, so both must live equally long. Inputs are
// stored in a fixed order, counts first, and one test relies on that index.
struct ContextFixture : ::testing::Test {
    tal::Model model = fixtures::procedure_model();
    FigureContext context;
    void SetUp() override {
        // The stub's record is shared between tests. Without this reset, calls and inputs from an
        // earlier test would show up in the next one.
        fixtures::t_stub = {};
        context.model = &model;
        context.key = "bio_stub";
        context.inputs = {{"counts", text("1 2 3")}, {"rare_threshold", InputValue::integer(10)}};
    }
};

using Resolve = ContextFixture;

// A refused run neither raises the counter nor reaches the stub. The limit in force is 400.
TEST_F(Resolve, AtTheLimitNothingIsSolvedAndTheCountStays) {
    context.runs = context.run_limit;
    EXPECT_FALSE(tal::solve_with_value(context, "x", 2.0));
    EXPECT_FALSE(tal::solve_with_changed_inputs(context, {{"x", InputValue::number(2.0)}}));
    EXPECT_FALSE(tal::solve_other_capability(context, "bio_stub", context.inputs));
    EXPECT_EQ(context.runs, 400u);
    EXPECT_EQ(fixtures::t_stub.calls, 0);
}

// Counts from 398: the solved run makes 399, the run that ends in a request for input returns
// nothing but still makes 400, and the third attempt meets the limit and leaves the count alone.
TEST_F(Resolve, BelowTheLimitEveryRunCountsButOnlySolvedAnswersReturn) {
    context.runs = 398;
    auto solved = tal::solve_with_value(context, "x", 2.0);
    ASSERT_TRUE(solved);
    EXPECT_EQ(solved->si, (std::vector<std::pair<std::string, double>>{{"x", 2.0}}));
    EXPECT_EQ(context.runs, 399u);
    EXPECT_FALSE(tal::solve_other_capability(context, "bio_stub", {{"x", text("1")}}));  // NEEDS_INPUT
    EXPECT_EQ(context.runs, 400u);
    EXPECT_FALSE(tal::solve_with_value(context, "x", 3.0));
    EXPECT_EQ(context.runs, 400u);
}

// An input name that gets no answer still uses up one run, so repeated bad requests also run into
// the limit.
TEST_F(Resolve, InvalidInputCountsToo) {
    EXPECT_FALSE(tal::solve_with_value(context, "zz", 1.0));
    EXPECT_EQ(context.runs, 1u);
}

// NaN and infinity are turned away before a run is counted, unlike the invalid name above.
TEST_F(Resolve, NonFiniteValuesAreNotSolved) {
    EXPECT_FALSE(tal::solve_with_value(context, "x", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(tal::solve_with_value(context, "x", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(context.runs, 0u);
}

// rare_threshold replaces the 10 from the request with 4, while x is not in the request and is
// added. Of the two values for x the second, 2.0, reaches the stub.
TEST_F(Resolve, ChangesReplaceOrAppendAndTheLaterOneWins) {
    auto solved = tal::solve_with_changed_inputs(
        context,
        {{"rare_threshold", InputValue::integer(4)}, {"x", InputValue::number(1.0)}, {"x", InputValue::number(2.0)}});
    ASSERT_TRUE(solved);
    EXPECT_EQ(fixtures::t_stub.received.at("rare_threshold"), tal::TypedInput::integer(4));
    EXPECT_EQ(fixtures::t_stub.received.at("x"), tal::TypedInput::number(2.0));
    EXPECT_EQ(context.inputs.size(), 2u);  // the request's inputs stay as they were
}

// The same text is read according to the type the procedure declares: "2 km" becomes 2000, blanks
// and line ends around 0.75 are dropped, and the choice "jc69" comes back as "JC69".
TEST_F(Resolve, TypedInputsReadByDeclaredType) {
    EXPECT_EQ(tal::input_numbers(context, "rare_threshold"), (std::vector<double>{10.0}));
    EXPECT_EQ(tal::input_numbers(context, "counts"), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_FALSE(tal::input_numbers(context, "absent"));
    // Number inputs come back in SI, as the solve read them.
    context.inputs.emplace_back("d", text("2 km"));
    context.inputs.emplace_back("x", text(" 0.75\n"));
    EXPECT_EQ(tal::input_numbers(context, "d"), (std::vector<double>{2000.0}));
    EXPECT_EQ(tal::input_numbers(context, "x"), (std::vector<double>{0.75}));
    EXPECT_EQ(tal::typed_input(context, "x"), tal::TypedInput::number(0.75));
    context.inputs.emplace_back("method", text("jc69"));
    EXPECT_EQ(tal::input_text(context, "method"), "JC69");
    // Index 0 is counts. One entry that is not finite voids the whole list; the valid 1 is not
    // returned alone.
    context.inputs[0].second = text("1 inf");
    EXPECT_FALSE(tal::input_numbers(context, "counts"));
    EXPECT_FALSE(tal::input_matrix(context, "counts"));
    // The input is still in the context, but with an unknown key there is no declared type to read
    // it by.
    context.key = "nothing";
    EXPECT_FALSE(tal::typed_input(context, "rare_threshold"));
}

tal::SolveOutcome with_values(std::vector<tal::ValueRow> values) {
    tal::SolveOutcome o;
    o.outcome = tal::OutcomeCode::Solved;
    o.values = std::move(values);
    return o;
}

// The text must be valid JSON, because the result is dereferenced without a check.
Value json_of(const char* text) { return *tal::json::parse(text).value; }

// As long as value rows exist, the single value is not consulted, so S is not found although it
// equals 7. Once the rows are gone, the name may match solved_for or, when that is unset, the
// target.
TEST(OutcomeReaders, NumberLooksOnlyAtValuesWhenThereAreAny) {
    tal::SolveOutcome o = with_values({{"n", json_of("2.5"), ""}});
    o.value = 7.0;
    o.solved_for = "S";
    EXPECT_EQ(tal::outcome_number(o, "n"), 2.5);
    EXPECT_FALSE(tal::outcome_number(o, "S"));
    o.values.clear();
    EXPECT_EQ(tal::outcome_number(o, "S"), 7.0);
    o.solved_for.reset();
    o.target = "S";
    EXPECT_EQ(tal::outcome_number(o, "S"), 7.0);
    EXPECT_FALSE(tal::outcome_number(o, "T"));
}

struct TextCase {
    const char* name;
    const char* json;
    std::optional<std::string> expected;
};

class OutcomeValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OutcomeValueText, ShowsTheValue) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::outcome_value_text({{"v", json_of(c.json), ""}}, "v"), c.expected);
}

auto row_name = [](const auto& info) { return std::string(info.param.name); };

// Numbers are shown with six significant digits, lists in compact form without blanks, and strings
// without quotes. 1e400 parses, but it has no finite value to show.
INSTANTIATE_TEST_SUITE_P(Cases, OutcomeValueText,
                         ::testing::Values(TextCase{"six_digits", "0.30000000000000004", "0.3"},
                                           TextCase{"true", "true", "yes"}, TextCase{"false", "false", "no"},
                                           TextCase{"list", "[1, 2]", "[1,2]"}, TextCase{"string", "\"ab\"", "ab"},
                                           TextCase{"null", "null", std::nullopt},
                                           TextCase{"overflow", "1e400", std::nullopt}),
                         row_name);

// An empty list counts as no list, and a single element that is text or out of range voids the
// rest. Among duplicate names the first one is taken.
TEST(OutcomeReaders, NumberListNeedsFiniteNumbers) {
    EXPECT_EQ(tal::outcome_number_list({{"v", json_of("[1, 2.5]"), ""}}, "v"), (std::vector<double>{1.0, 2.5}));
    EXPECT_FALSE(tal::outcome_number_list({{"v", json_of("[]"), ""}}, "v"));
    EXPECT_FALSE(tal::outcome_number_list({{"v", json_of("[1, \"2\"]"), ""}}, "v"));
    EXPECT_FALSE(tal::outcome_number_list({{"v", json_of("[1, 1e999]"), ""}}, "v"));
    EXPECT_EQ(tal::si_value_of({{"a", 1.0}, {"a", 2.0}}, "a"), 1.0);
    EXPECT_FALSE(tal::si_value_of({{"a", std::numeric_limits<double>::infinity()}}, "a"));
}

// Of ten inputs only i0 to i7 are shown. The 30-character text is cut to 25 characters plus three
// dots, 28 in all, and a list is shown only as "(list)". With no inputs the result is empty,
// without the introductory words.
TEST(DescribeInputs, FirstEightShortenedValues) {
    InputList inputs;
    for (int i = 0; i < 10; ++i) inputs.emplace_back("i" + std::to_string(i), InputValue::integer(i));
    EXPECT_EQ(tal::describe_inputs(inputs),
              " Your inputs: i0 = 0, i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5, i6 = 6, i7 = 7.");
    InputList long_value{{"s", text("abcdefghijklmnopqrstuvwxyz0123")},
                         {"l", InputValue::from_json(json_of("[1, 2]"))},
                         {"f", InputValue::number(0.5)},
                         {"b", InputValue::from_json(Value::boolean(true))}};
    EXPECT_EQ(tal::describe_inputs(long_value),
              " Your inputs: s = abcdefghijklmnopqrstuvwxy..., l = (list), f = 0.5, b = true.");
    EXPECT_EQ(tal::describe_inputs({}), "");
    // A shortened last value ends the sentence with its own dots, never with a fourth, and after a
    // whole number, never inside one.
    EXPECT_EQ(tal::describe_inputs({{"v", text("5, 6.6666666667, 8, 8.8888888889")}}),
              " Your inputs: v = 5, 6.6666666667, 8...");
}

// Each é takes two bytes in UTF-8, so a limit in bytes would already cut the first text. Five
// characters with a limit of 4 leave room for one beside the three dots.
TEST(ShortenText, CountsCharacters) {
    EXPECT_EQ(tal::shorten_text("\u00e9\u00e9\u00e9\u00e9", 4), "\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(tal::shorten_text("\u00e9\u00e9\u00e9\u00e9\u00e9", 4), "\u00e9...");
}

// A text cut at a fixed length ends at a whole word: half a word can read as another word.
struct FixedCut {
    const char* name;
    const char* text;
    size_t n;
    const char* shown;
};

class ShortenTextAtWords : public ::testing::TestWithParam<FixedCut> {};

TEST_P(ShortenTextAtWords, EndsAfterAWholeWord) {
    const FixedCut& c = GetParam();
    const std::string shown = tal::shorten_text(c.text, c.n);
    EXPECT_EQ(shown, c.shown);
    // The dots alone need three characters, which is why the limit checked here is never below 3.
    EXPECT_LE(tal::text::char_count(shown), std::max<size_t>(c.n, 3));
    // What is kept is the text's start.
    const std::string kept = shown.ends_with("...") ? shown.substr(0, shown.size() - 3) : shown;
    EXPECT_TRUE(std::string(c.text).starts_with(kept)) << shown;
}

// The dots count towards the limit. With 9, "alpha beta gamma" has room for 6 characters and ends
// after "alpha"; with 15, the cut after "seq2," also drops the comma. A first word that does not
// fit is cut inside: with 10, EMALKNPGSAAQ keeps 7 letters.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ShortenTextAtWords,
    ::testing::Values(
        FixedCut{"whole", "Vmax and Km", 11, "Vmax and Km"},
        FixedCut{"inside_a_word", "Find the open reading frames or truncate at the first stop", 40,
                 "Find the open reading frames or..."},
        FixedCut{"at_a_blank", "alpha beta gamma", 9, "alpha..."},
        FixedCut{"no_dangling_comma", "seq1, seq2, seq3, seq4", 15, "seq1, seq2..."},
        FixedCut{"one_long_word", "EMALKNPGSAAQ", 10, "EMALKNP..."},
        FixedCut{"first_word_too_long", "rf_normalised distance", 12, "rf_normal..."},
        // A word longer than half the room is cut, rather than leave the room nearly empty.
        FixedCut{"long_last_word", "verdict = wwwwwwwwwwwwwwwwwwwwww", 24, "verdict = wwwwwwwwwww..."},
        FixedCut{"accented_words", "\u00e9t\u00e9 chaud \u00e9t\u00e9", 12, "\u00e9t\u00e9 chaud..."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
