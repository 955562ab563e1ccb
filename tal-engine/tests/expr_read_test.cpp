/*
 * Checks how JSON becomes an expression tree and which text comes back when it is refused. One
 * parameterized test serves two tables: a row with a factory must yield exactly that tree, and a
 * row without one must fail with its message. The JSON is parsed first and must be valid in both
 * cases, so a refusal is the reader's own and not the parser's. A separate test covers reading a
 * whole list of nodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tal/expr.hpp"
#include "tal/json.hpp"

namespace {

using tal::ErrorKind;
using tal::ExprNode;
using tal::FnCode;

ExprNode n(double x) { return ExprNode::number(x); }
// Takes the whole argument list, so rows can also build calls with no argument or with two.
ExprNode nodes_call(FnCode fn, std::vector<ExprNode> args) { return ExprNode::call(fn, std::move(args)); }

struct ReadCase {
    const char* name;
    const char* json;
    std::function<ExprNode()> expected;  // empty for a refusal
    // Compared only when expected is empty; rows that read successfully leave it as "".
    const char* message;
};

class ReadExpr : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadExpr, ReadsTheTreeOrRefusesWithItsText) {
    const auto& c = GetParam();
    auto parsed = tal::json::parse(c.json);
    // Numbers such as 1e999 have to pass this parse too: it is left to the reader to refuse them
    // or to replace them.
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;
    auto node = tal::read_expr(*parsed.value);
    // An empty std::function converts to false, which is how a row marks itself as a refusal.
    if (!c.expected) {
        ASSERT_FALSE(node.has_value());
        EXPECT_EQ(node.error().kind, ErrorKind::Value);
        EXPECT_EQ(node.error().message, c.message);
        return;
    }
    ASSERT_TRUE(node.has_value()) << node.error().message;
    EXPECT_EQ(*node, c.expected());
}

ReadCase reads(const char* name, const char* json, std::function<ExprNode()> expected) {
    return {name, json, std::move(expected), ""};
}
// The {} leaves the factory empty, and that makes the row a refusal.
ReadCase refuses(const char* name, const char* json, const char* message) { return {name, json, {}, message}; }

// When several keys are present, "n" wins over "s", and a "k" that is not text is passed over. A
// rational keeps its two parts as given, so 2/6 is not reduced. Its parts have fallbacks: a
// numerator that is null, absent or out of range becomes 0, and a denominator that is absent or
// text becomes 1, while a literal 0 denominator is kept. A power with three nodes takes the last
// two, giving b^c.
INSTANTIATE_TEST_SUITE_P(
    Nodes, ReadExpr,
    ::testing::Values(
        reads("number", R"({"n": 2.5})", [] { return n(2.5); }),
        reads("number_before_symbol", R"({"n": 1, "s": "x"})", [] { return n(1); }),
        reads("numeric_k_passed_over", R"({"k": 1, "s": "x"})", [] { return ExprNode::symbol("x"); }),
        reads("constant_e", R"({"k": "e"})", [] { return n(2.718281828459045); }),
        reads("constant_pi", R"({"k": "pi"})", [] { return n(3.141592653589793); }),
        reads("rational_kept_apart", R"({"q": [2, 6]})", [] { return ExprNode::rational(2, 6); }),
        reads("rational_text_denominator", R"({"q": [1, "a"]})", [] { return ExprNode::rational(1, 1); }),
        reads("rational_zero_denominator", R"({"q": [1, 0]})", [] { return ExprNode::rational(1, 0); }),
        reads("rational_null_numerator", R"({"q": [null, 4]})", [] { return ExprNode::rational(0, 4); }),
        reads("rational_short_list", R"({"q": []})", [] { return ExprNode::rational(0, 1); }),
        reads("rational_overflow_element", R"({"q": [1e999, 2]})", [] { return ExprNode::rational(0, 2); }),
        reads("complex", R"({"c": [1, -2]})", [] { return ExprNode::complex(1, -2); }),
        reads("symbol", R"({"s": "x"})", [] { return ExprNode::symbol("x"); }),
        reads("empty_sum", R"({"+": []})", [] { return ExprNode::sum({}); }),
        reads("empty_product", R"({"*": []})", [] { return ExprNode::product({}); }),
        reads("power_of_three_nodes", R"({"^": [{"s": "a"}, {"s": "b"}, {"s": "c"}]})",
              [] { return ExprNode::power(ExprNode::symbol("b"), ExprNode::symbol("c")); }),
        reads("call_without_arguments", R"({"fn": "sin", "a": []})", [] { return nodes_call(FnCode::Sin, {}); }),
        reads("abs", R"({"fn": "Abs", "a": [{"n": -1}]})",
              [] {
                  std::vector<ExprNode> args;
                  args.push_back(n(-1));
                  return nodes_call(FnCode::Abs, std::move(args));
              }),
        reads("lambert_principal", R"({"fn": "LambertW", "a": [{"n": 1}]})",
              [] {
                  // Without a branch argument the principal function is meant.
                  std::vector<ExprNode> args;
                  args.push_back(n(1));
                  return nodes_call(FnCode::LambertW, std::move(args));
              }),
        reads("lambert_branch_zero", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": 0}]})",
              [] {
                  // Branch 0 gives the same function code as no branch at all, but the second
                  // argument stays in the tree, so the two trees are not equal.
                  std::vector<ExprNode> args;
                  args.push_back(n(1));
                  args.push_back(n(0));
                  return nodes_call(FnCode::LambertW, std::move(args));
              }),
        reads("lambert_lower", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": -1}]})",
              [] {
                  // Branch -1 is turned into a function code of its own. Here too the branch
                  // number remains as the second argument.
                  std::vector<ExprNode> args;
                  args.push_back(n(1));
                  args.push_back(n(-1));
                  return nodes_call(FnCode::LambertWLower, std::move(args));
              })),
    [](const auto& info) { return std::string(info.param.name); });

// Some rows fix the order of the checks. A power with one good node is a "bad power", but if that
// node is itself unreadable its own error comes first. A LambertW branch is printed as a number,
// so -2.0 appears as -2 and -1e999 as -inf instead of "bad number"; a branch that is not a number
// has a separate text. Function names are case-sensitive, and a name that is not text leaves the
// end of the message empty.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReadExpr,
    ::testing::Values(
        refuses("not_an_object", "5", "an expression node must be an object"),
        refuses("empty_object", "{}", "unknown expression node"),
        refuses("text_q_only", R"({"q": "x"})", "unknown expression node"),
        refuses("number_out_of_range", R"({"n": 1e999})", "bad number"),
        refuses("number_as_text", R"({"n": "1"})", "bad number"),
        refuses("unknown_constant", R"({"k": "tau"})", "unknown constant tau"),
        refuses("complex_object", R"({"c": {}})", "bad complex"), refuses("symbol_number", R"({"s": 1})", "bad symbol"),
        refuses("sum_not_list", R"({"+": {}})", "bad list"), refuses("product_not_list", R"({"*": 1})", "bad list"),
        refuses("power_one_node", R"({"^": [{"n": 1}]})", "bad power"),
        refuses("power_element_first", R"({"^": [{"x": 1}]})", "unknown expression node"),
        refuses("child_error", R"({"+": [{"n": 1}, {"s": 2}]})", "bad symbol"),
        refuses("function_case", R"({"fn": "Sin", "a": []})", "unsupported function Sin"),
        refuses("function_not_text", R"({"fn": 3, "a": []})", "unsupported function "),
        refuses("function_without_arguments_key", R"({"fn": "sin"})", "unknown expression node"),
        refuses("arguments_not_list", R"({"fn": "sin", "a": {}})", "bad list"),
        refuses("lambert_branch_one", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": 1}]})",
                "unsupported LambertW branch 1"),
        refuses("lambert_branch_half", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": 0.5}]})",
                "unsupported LambertW branch 0.5"),
        refuses("lambert_branch_minus_two", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": -2.0}]})",
                "unsupported LambertW branch -2"),
        refuses("lambert_branch_out_of_range", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": -1e999}]})",
                "unsupported LambertW branch -inf"),
        refuses("lambert_branch_symbol", R"({"fn": "LambertW", "a": [{"n": 1}, {"s": "k"}]})", "bad LambertW branch"),
        refuses("lambert_three_arguments", R"({"fn": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})",
                "bad LambertW arguments"),
        refuses("lambert_no_arguments", R"({"fn": "LambertW", "a": []})", "bad LambertW arguments"),
        refuses("lambert_arguments_not_list", R"({"fn": "LambertW", "a": {}})", "bad LambertW arguments")),
    [](const auto& info) { return std::string(info.param.name); });

// An absent key and a key holding a number give the same message, so callers can pass a lookup
// result straight on. In a real list one bad element refuses the whole list: the first two nodes
// here are fine, yet the third one's error is returned.
TEST(ReadExprList, NeedsAList) {
    auto object = tal::json::parse(R"({"x": 1})");
    ASSERT_TRUE(object.ok());
    auto missing = tal::read_expr_list(object.value->find("terms"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "expected a list");
    auto not_list = tal::read_expr_list(object.value->find("x"));
    ASSERT_FALSE(not_list.has_value());
    EXPECT_EQ(not_list.error().message, "expected a list");
    auto list = tal::json::parse(R"([{"n": 1}, {"s": "y"}, {"q": 3}])");
    ASSERT_TRUE(list.ok());
    auto bad = tal::read_expr_list(&*list.value);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "unknown expression node");
}

}  // namespace
