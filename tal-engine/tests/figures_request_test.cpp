#include "tal/figures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

using tal::FigureRecord;
using tal::InputValue;
using tal::json::Value;

tal::FigureRequest read(const char* text) { return tal::read_figure_request(*tal::json::parse(text).value); }

TEST(FigureRequestReading, InputsBudgetMsAndClock) {
    tal::FigureRequest r = read(R"({"key": "k", "inputs": [["n", 5], ["x"], 7], "target": "y"})");
    EXPECT_EQ(r.key, "k");
    EXPECT_EQ(r.target, "y");
    ASSERT_EQ(r.inputs.size(), 3u);
    EXPECT_EQ(r.inputs[0], (std::pair<std::string, InputValue>{"n", InputValue::integer(5)}));
    EXPECT_EQ(r.inputs[1], (std::pair<std::string, InputValue>{"x", InputValue::from_json(Value())}));
    EXPECT_EQ(r.inputs[2], (std::pair<std::string, InputValue>{"", InputValue::from_json(Value())}));

    std::string many = R"({"inputs": {)";
    for (int i = 0; i < 70; ++i) many += (i ? ",\"i" : "\"i") + std::to_string(i) + "\": " + std::to_string(i);
    many += "}}";
    tal::FigureRequest capped = read(many.c_str());
    ASSERT_EQ(capped.inputs.size(), 64u);
    EXPECT_EQ(capped.inputs[63].first, "i63");

    struct Case {
        const char* text;
        std::optional<uint64_t> budget;
        std::optional<double> ms;
        bool clock;
    };
    const Case cases[] = {
        {R"({"budget": 12})", 12, std::nullopt, true},
        {R"({"budget": 1e3})", std::nullopt, std::nullopt, true},
        {R"({"budget": 10.0})", std::nullopt, std::nullopt, true},
        {R"({"budget": -1})", std::nullopt, std::nullopt, true},
        {R"({"budget": 18446744073709551616})", std::nullopt, std::nullopt, true},
        {R"({"budget": 18446744073709551615})", UINT64_MAX, std::nullopt, true},
        {R"({"budget": 0})", 0, std::nullopt, true},
        {R"({"budget": "5"})", std::nullopt, std::nullopt, true},
        {R"({"ms": 0})", std::nullopt, std::nullopt, true},
        {R"({"ms": -3})", std::nullopt, std::nullopt, true},
        {R"({"ms": 2.5})", std::nullopt, 2.5, true},
        {R"({"ms": 1e999})", std::nullopt, std::nullopt, true},
        {R"({"clock": "no"})", std::nullopt, std::nullopt, true},
        {R"({"clock": false})", std::nullopt, std::nullopt, false},
        {R"([1, 2])", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        tal::FigureRequest got = read(c.text);
        EXPECT_EQ(got.budget, c.budget) << c.text;
        EXPECT_EQ(got.ms, c.ms) << c.text;
        EXPECT_EQ(got.clock, c.clock) << c.text;
    }
    EXPECT_EQ(tal::figure_cache_key(*tal::json::parse(R"({"key": "k", "inputs": {"a": 1}})").value),
              R"(["k",{"a":1},null])");
    EXPECT_NE(tal::figure_cache_key(*tal::json::parse(R"({"inputs": {"a": 1, "b": 2}})").value),
              tal::figure_cache_key(*tal::json::parse(R"({"inputs": {"b": 2, "a": 1}})").value));
}

struct Entry : ::testing::Test {
    tal::Model model = figfix::demo_model();
    void SetUp() override {
        figfix::t_demo = {};
        tal::answer_cache().entry.reset();
        figfix::t_demo.figures = [](tal::FigureContext& context) {
            return std::vector<FigureRecord>{
                tal::make_model_figure(context, "profile", "Profile of \"x\"", 300.5, "Along x.",
                                       "<clipPath id=\"CLIPID\"><rect width=\"1\" height=\"1\"/></clipPath>"
                                       "<g clip-path=\"url(#CLIPID)\"/>"),
                tal::make_model_figure(context, "bars", "Bars", 340, "Bars \u0007 of x.", "<g/>")};
        };
    }
};

TEST_F(Entry, AnswersAnArrayOfRecordsInTheirOrder) {
    EXPECT_EQ(tal::figures_for_request(model, "not json"), "[]");
    EXPECT_EQ(tal::figures_for_request(model, "[1]"), "[]");
    EXPECT_EQ(tal::figures_for_request(model, "{}"), "[]");
    EXPECT_EQ(tal::figures_for_request(model, R"({"key": "nope"})"), "[]");

    std::string text = tal::figures_for_request(model,
                                                R"({"key": "bio_demo", "inputs": {"x": "2 m"}, "clock": false})");
    Value array = *tal::json::parse(text).value;
    ASSERT_TRUE(array.is_array());
    // Two model figures, then the engine's curve of x and the values of one unit side by side.
    ASSERT_EQ(array.items().size(), 4u);
    EXPECT_EQ(array.items()[2].members()[0].second.text(), "bio-demo-live-1");
    EXPECT_EQ(array.items()[3].members()[1].second.text(), "bars");
    for (const Value& record : array.items()) {
        ASSERT_EQ(record.members().size(), 5u);
        const char* keys[] = {"slug", "kind", "title", "svg", "caption"};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(record.members()[i].first, keys[i]);
            EXPECT_TRUE(record.members()[i].second.is_string());
        }
        FigureRecord r{record.members()[0].second.text(), record.members()[1].second.text(),
                       record.members()[2].second.text(), record.members()[3].second.text(),
                       record.members()[4].second.text()};
        EXPECT_EQ(figfix::contract_fault(r), "") << r.slug;
    }
    EXPECT_EQ(array.items()[0].members()[0].second.text(), "bio-demo-profile");
    EXPECT_EQ(array.items()[0].members()[4].second.text(), "Along x. In SI units: y = 4 m. Your inputs: x = 2 m.");
    EXPECT_EQ(text.find(' ' + std::string("\"slug\"")), std::string::npos);
    // The same request gives the same bytes.
    EXPECT_EQ(tal::figures_for_request(model, R"({"key": "bio_demo", "inputs": {"x": "2 m"}, "clock": false})"), text);
}

TEST_F(Entry, TakesTheBaselineFromTheAnswerCacheOfTheSameRequest) {
    // No input a curve could vary: the figures solve nothing beyond the baseline.
    const char* request = R"({"key": "bio_demo", "inputs": {"label": "ab"}})";
    tal::solve_json(model, request);
    ASSERT_TRUE(tal::answer_cache().entry);
    int before = figfix::t_demo.calls;
    std::string cached = tal::figures_for_request(model, request);
    EXPECT_EQ(figfix::t_demo.calls, before);
    EXPECT_NE(cached, "[]");
    // The same inputs written another way are another request: it is checked as the solve checks it
    // (the demo has no stage that stops after its checks, so that is a solve) and solved again.
    tal::figures_for_request(model, R"({"key": "bio_demo", "inputs": [["label", "ab"]]})");
    EXPECT_EQ(figfix::t_demo.calls, before + 2);
    EXPECT_TRUE(tal::answer_cache().entry);  // reading leaves the slot as it was
    EXPECT_EQ(tal::py::work_limit().limit, UINT64_MAX);
}

// Figures drawn from the first 64 inputs could show a value that was not the last one given: a request
// past the limit draws nothing, and its refusal names the limit.
TEST_F(Entry, InputsPastTheLimitDrawNothing) {
    auto request = [](int count) {
        std::string text = R"({"key": "bio_demo", "clock": false, "inputs": [)";
        for (int i = 0; i + 1 < count; ++i) text += R"(["x", "1 m"], )";
        return text + R"(["x", "2 m"]]})";
    };
    // 64 pairs are read whole, and x given 64 times is refused as the solve refuses it.
    EXPECT_EQ(tal::figures_for_request(model, request(64)), "[]");
    EXPECT_EQ(tal::figures_for_request(model, request(65)), "[]");
    EXPECT_EQ(tal::figure_request_refusal(*tal::json::parse(request(65)).value), "inputs: at most 64 pairs, got 65");
    EXPECT_EQ(tal::figure_request_refusal(*tal::json::parse(request(64)).value), std::nullopt);
    std::string members = R"({"key": "bio_demo", "inputs": {)";
    for (int i = 0; i < 70; ++i) members += (i ? ", \"i" : "\"i") + std::to_string(i) + "\": 1";
    EXPECT_EQ(tal::figure_request_refusal(*tal::json::parse(members + "}}").value), "inputs: at most 64 inputs, got 70");
}

TEST_F(Entry, AnUnsolvedRequestHasNoFigures) {
    EXPECT_EQ(tal::figures_for_request(model, R"({"key": "bio_demo", "inputs": {"x": "two"}})"), "[]");
}

// The request is read as the solve reads it: what the solve refuses draws no figure, whichever value
// of a repeated input a figure would have shown, and a number no double holds is not drawn as 0.
TEST_F(Entry, WhatTheSolveRefusesDrawsNothing) {
    tal::answer_cache().entry.reset();
    ASSERT_NE(tal::figures_for_request(model, R"({"key": "bio_demo", "inputs": {"x": "2 m"}, "clock": false})"), "[]");
    for (const char* request : {
             R"({"key": "bio_demo", "inputs": {"x": "2 m", "x": "3 m"}, "clock": false})",
             R"({"key": "bio_demo", "inputs": [["x", "2 m"], ["x", "3 m"]], "clock": false})",
             R"({"key": "bio_demo", "inputs": [["x", "2 m"], ["label"]], "clock": false})",
             R"({"key": "bio_demo", "inputs": {"x": 1e-400}, "clock": false})",
             R"({"key": "bio_demo", "inputs": {"x": "2 m"}, "key": "bio_demo", "clock": false})",
         }) {
        EXPECT_TRUE(tal::check_request(model, *tal::json::parse(request).value)) << request;
        EXPECT_EQ(tal::figures_for_request(model, request), "[]") << request;
    }
}

}  // namespace
