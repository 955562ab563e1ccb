/*
 * Checks which parts of the explanation panel plan_explanation chooses to show, with no window or
 * drawing involved. Each test builds a description and sometimes an answer, asks for a plan, and
 * reads its pointers and flags: a null pointer means that part has no filled text or no typeset
 * tree. The tests change one description step by step and plan again after each change.
 */
#include "app/explanation_rules.hpp"

#include <gtest/gtest.h>

namespace {

using talvio::Answer;
using talvio::CapData;
using talvio::plan_explanation;

// A text that does not parse records a failure but does not stop the test, which goes on with a
// default value.
tal::json::Value json(std::string_view text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

CapData formula_cap() {
    CapData cap;
    cap.purpose = "What it is for.";
    cap.eq = {{"x = 1", 0}};
    cap.math = json(R"(["g", [["i", "x"], ["o", "="], ["n", "1"]]])");
    return cap;
}

Answer answer(bool solved, std::optional<std::string> explanation) {
    Answer a;
    a.solved = solved;
    a.explanation = std::move(explanation);
    return a;
}

TEST(ExplanationPlan, FilledExplanationOnlyForASolvedAnswer) {
    const CapData cap = formula_cap();
    // Each of these three lacks one need: an answer, a solved one, an explanation in it.
    EXPECT_EQ(plan_explanation(std::nullopt, &cap).meaning, nullptr);
    EXPECT_EQ(plan_explanation(answer(false, "filled"), &cap).meaning, nullptr);
    EXPECT_EQ(plan_explanation(answer(true, std::nullopt), &cap).meaning, nullptr);
    // Held in a named variable because plan.meaning is read after the call, when a temporary would
    // be gone.
    const std::optional<Answer> solved = answer(true, "filled");
    auto plan = plan_explanation(solved, &cap);
    ASSERT_NE(plan.meaning, nullptr);
    EXPECT_EQ(*plan.meaning, "filled");
    // The formula and purpose show with or without an answer.
    EXPECT_TRUE(plan_explanation(std::nullopt, &cap).formula);
    EXPECT_TRUE(plan_explanation(std::nullopt, &cap).purpose);
    EXPECT_FALSE(plan_explanation(std::nullopt, nullptr).formula);
}

TEST(ExplanationPlan, FormulaFrameTypesetOrEquationText) {
    CapData cap = formula_cap();
    EXPECT_NE(plan_explanation(std::nullopt, &cap).math, nullptr);
    // A tree failing the shape check falls back to the equation parts, silently.
    cap.math = json(R"(["f", ["n", "1"]])");
    auto failing = plan_explanation(std::nullopt, &cap);
    EXPECT_TRUE(failing.formula);
    EXPECT_EQ(failing.math, nullptr);
    // Without equation parts and tree there is no frame at all.
    cap.math.reset();
    // Both sources must go: with the tree failing above, the equation parts alone still kept the
    // frame.
    cap.eq.clear();
    EXPECT_FALSE(plan_explanation(std::nullopt, &cap).formula);
    cap.purpose.clear();
    EXPECT_FALSE(plan_explanation(std::nullopt, &cap).purpose);
}

TEST(ExplanationPlan, ConditionsTypesetOrText) {
    CapData cap = formula_cap();
    cap.conditions = {tal::json::Value::string("t >= 0"), tal::json::Value::string("closed population"),
                      tal::json::Value::string("third"), json("12.5"), tal::json::Value::string("bad tree")};
    // Three entries for five conditions, so indexes 3 and 4 lie past the end and must fall back to
    // text.
    cap.cond_math = {json(R"(["g", [["i", "t"], ["o", "≥"], ["n", "0"]]])"), std::nullopt, std::nullopt};
    auto plan = plan_explanation(std::nullopt, &cap);
    ASSERT_EQ(plan.conditions.size(), 5u);
    EXPECT_NE(plan.conditions[0].tree, nullptr);
    EXPECT_EQ(plan.conditions[1].tree, nullptr);
    EXPECT_EQ(plan.conditions[1].text, "closed population");
    EXPECT_EQ(plan.conditions[2].text, "third");  // no cond_math entry
    EXPECT_EQ(plan.conditions[3].text, "12.5");   // a number shows as its JSON text
    // Fills index 3, so that the malformed tree pushed next lands on index 4, beside "bad tree".
    cap.cond_math.push_back(std::nullopt);
    cap.cond_math.push_back(json(R"(["i"])"));
    EXPECT_EQ(plan_explanation(std::nullopt, &cap).conditions[4].tree, nullptr);
    EXPECT_EQ(plan_explanation(std::nullopt, &cap).conditions[4].text, "bad tree");
}

}  // namespace
