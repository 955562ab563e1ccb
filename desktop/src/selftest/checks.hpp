#pragma once
// checks: the self-test's two checks of the model description, run after the workers on the calling
// thread. ASK reads every documented question back and sees whether it leads to its own capability;
// MATH lays out every formula and condition formula. Neither check changes what it reads.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "data/description.hpp"
#include "math/layout.hpp"
#include "question.hpp"
#include "tal/json.hpp"

namespace talvio {

// The description of the registered model at a position.
using DescriptionOf = std::function<const ModelDescription&(size_t position)>;

struct AskCounts {
    uint64_t example_questions = 0;
    uint64_t read_as_own_capability = 0;
    uint64_t own_in_top6 = 0;  // read as its own capability, or that capability among the alternatives
};
AskCounts ask_check(std::span<const ModelRegistration> models, const DescriptionOf& description,
                    const QuestionReader& read_question);
std::string ask_line(const AskCounts& counts);

// A laid-out formula's size in points.
struct FormulaSize {
    float width = 0, ascent = 0, descent = 0;
};
// Validates the tree and lays it out at `size` points in display style: its size, or the validator's
// text, or "empty or not finite: {w} x {a}+{d}" when the box has no width or a non-finite measure.
std::variant<FormulaSize, std::string> check_formula(const tal::json::Value& tree, const math::MathFonts& fonts,
                                                     float size);

struct MathCounts {
    uint64_t formulas = 0;
    uint64_t typeset = 0;
    uint64_t conditions = 0;
    uint64_t conditions_with_typeset_math = 0;
    std::vector<std::string> failures;
};
// Every capability of every model in id order: formulas at 21 points, condition formulas at 15.5.
MathCounts math_check(std::span<const ModelRegistration> models, const DescriptionOf& description,
                      const math::MathFonts& fonts);
// The first 20 failures, then the MATH line.
std::string math_lines(const MathCounts& counts);

}  // namespace talvio
