#pragma once
// The runner of the biology tests' solve tables: one request through the engine's JSON entry, and
// the check of a row that expects either the solved values or the procedure's refusal.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"

namespace bio::test {

// The engine's outcome JSON for one capability and its inputs, written as a JSON object.
inline std::string solve_outcome(std::string_view key, std::string_view inputs_json) {
    std::string request = R"({"key":")";
    request += key;
    request += R"(","inputs":)";
    request += inputs_json;
    request += "}";
    return tal::solve_json(bio::model_entry(), request);
}

// `expected` is the "values" array of a solved answer (a text starting with "[") or else the
// message with which the capability refuses its inputs.
inline void expect_values_or_refusal(const std::string& outcome, const std::string& expected) {
    if (expected.starts_with("[")) {
        ASSERT_TRUE(outcome.starts_with(R"({"outcome":"SOLVED")")) << outcome;
        EXPECT_NE(outcome.find(R"("values":)" + expected + ","), std::string::npos) << outcome;
    } else {
        EXPECT_TRUE(outcome.starts_with(R"({"outcome":"INVALID_INPUT","message":")" + expected + "\"")) << outcome;
    }
}

}  // namespace bio::test
