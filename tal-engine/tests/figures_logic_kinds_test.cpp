// The engine's table of generic kinds draws truth tables, Punnett figures and complex roots under
// their kind names when a whole figure request is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "figures_stub_model.hpp"

namespace {

using tal::InputValue;
using tal::OutputRow;
using tal::json::Value;

// Builds the figures for one set of inputs and returns their kinds in record order, repeats kept
// so that the caller can count them. A record that breaks the contract fails the test here but is
// still listed.
std::vector<std::string> kinds_of(const tal::Model& model, tal::InputList inputs) {
    tal::FigureBuildRequest request;
    request.key = "bio_stub";
    request.inputs = std::move(inputs);
    request.clock = false;
    std::vector<std::string> kinds;
    for (const tal::FigureRecord& record : tal::build_figures(model, request)) {
        EXPECT_EQ(figfix::contract_fault(record), "") << record.kind;
        kinds.push_back(record.kind);
    }
    return kinds;
}

TEST(EngineKinds, TruthPunnettAndComplexFillTheirSlots) {
    tal::Model model = figfix::stub_model();
    struct Case {
        std::function<std::vector<OutputRow>(const tal::TypedInputs&)> rows;
        tal::InputList inputs;
        std::string kind;
        size_t count;
    };
    // The answer is true only for the exact spelling "B = 1". The starting text has B = 0, so it
    // is false until a rewritten input sets B, with the same spacing.
    auto truth = [](const tal::TypedInputs& in) {
        std::string text = figfix::text_of(in, "expr");
        return std::vector<OutputRow>{{"ok", Value::boolean(text.find("B = 1") != std::string::npos)}};
    };
    // These are the shares of a cross of Aa with Aa: one half for Aa, one quarter for either of
    // the others.
    auto cross = [](const tal::TypedInputs& in) {
        std::string o = figfix::text_of(in, "offspring");
        return std::vector<OutputRow>{{"p", Value::number(o == "Aa" ? 0.5 : 0.25)}};
    };
    // k is given as the text "1" but must arrive here as a double, or std::get throws. It then
    // yields -0.5 + 1i.
    auto roots = [](const tal::TypedInputs& in) {
        double k = std::get<double>(in.at("k").value);
        return std::vector<OutputRow>{
            {"z", Value::object({{"re", Value::number(-k / 2)}, {"im", Value::number(1.0)}})}};
    };
    const std::vector<Case> cases = {
        {truth, {{"expr", InputValue::text("A = 1, B = 0")}}, "truth", 1},
        {cross,
         {{"parent1", InputValue::text("Aa")},
          {"parent2", InputValue::text("Aa")},
          {"offspring", InputValue::text("Aa")}},
         "punnett",
         2},
        {roots, {{"k", InputValue::text("1")}}, "complex", 1},
    };
    for (const Case& c : cases) {
        // The stub's state outlives a case, so it is cleared before the new rows go in, and both
        // must happen before the figures are built.
        figfix::t_demo = {};
        figfix::t_demo.rows = c.rows;
        std::vector<std::string> kinds = kinds_of(model, c.inputs);
        // Other kinds may be drawn too; only the number of figures of the wanted kind is fixed.
        EXPECT_EQ(static_cast<size_t>(std::count(kinds.begin(), kinds.end(), c.kind)), c.count) << c.kind;
    }
}

}  // namespace
