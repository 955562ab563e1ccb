// The expression reader: limits, the pre-pass, tokens, number literals, the grammar and its
// weights, and the conversion with its messages.
#include "sym_test_util.hpp"

#include "tal/symparse.hpp"

namespace tal::sym::test {
namespace {

// Puts both outcomes into one string, so a single table can hold results and refusals. An empty
// expr is the sign of failure, and the message then says why.
std::string read(std::string_view text) {
    ParseResult r = parse_expression(text);
    return r.expr ? expr_to_string(*r.expr) : "error: " + r.message;
}

// Builds "x+x+x" for 3. By the weights tested below, the first x weighs 2 and each further term
// adds 4, so 40 terms weigh 158 and 41 weigh 162. The table expects the first to be read and the
// second to be refused as too complex.
std::string sum_of_x(int count) {
    std::string s = "x";
    for (int i = 1; i < count; ++i) s += "+x";
    return s;
}

// The expected text is what expr_to_string prints after the canonical constructors have run, so
// terms may change order and numbers may combine: "[x+1]*{2}" is expected as "2*x + 2". Decimals
// become exact fractions, as in "2.5e-3", which gives 1/400.
struct ReadCase {
    const char* name;
    std::string text;
    std::string result;  // printed expression, or "error: " and the message
};
class Reader : public ::testing::TestWithParam<ReadCase> {};
TEST_P(Reader, Reads) { EXPECT_EQ(read(GetParam().text), GetParam().result); }

// Several rows work in pairs around a limit. Exponents are measured by value: 130/2 is 65 and
// 21*pi is about 65.97, both above 64, while y + 100 has no fixed value and passes. Length counts
// blanks, so 299 blanks and an x are read and one blank more is refused. 1e-400 underflows to 0,
// but 1e400 is refused. A blank matters too: "x(y+1)" is a product, "x (y)" an unsupported call.
INSTANTIATE_TEST_SUITE_P(
    Texts, Reader,
    ::testing::Values(
        ReadCase{"caret", "x^2", "x**2"}, ReadCase{"superscripts", "x\u00B2+y\u00B3", "y**3 + x**2"},
        ReadCase{"middle_dot", "2\u00B7x", "2*x"}, ReadCase{"times_sign", "2\u00D7x", "2*x"},
        ReadCase{"minus_sign", "\u2212x", "-x"}, ReadCase{"pi_letter", "2\u03C0", "2*pi"},
        ReadCase{"pi_r", "\u03C0r", "error: unknown name 'pir' (this capability uses x, y, z, t)"},
        ReadCase{"theta", "\u03B8", "error: unknown name 'theta' (this capability uses x, y, z, t)"},
        ReadCase{"brackets", "[x+1]*{2}", "2*x + 2"}, ReadCase{"function_power", "sin^2(x)", "sin(x)**2"},
        ReadCase{"function_power_blanks", "sin ** 2 (x)+1", "sin(x)**2 + 1"},
        ReadCase{"function_power_unbalanced", "sin**2(x", "error: cannot read the expression 'sin**2(x'"},
        ReadCase{"implicit_number", "2sin(x)", "2*sin(x)"}, ReadCase{"implicit_paren", "3(x+1)", "3*x + 3"},
        ReadCase{"implicit_exponent", "1e-5x", "x/100000"}, ReadCase{"closing_paren", "(x+1)2", "2*x + 2"},
        ReadCase{"product_of_sums", "(x+1)(x-1)", "(x - 1)*(x + 1)"}, ReadCase{"letters", "xy", "x*y"},
        ReadCase{"e_x", "ex", "E*x"}, ReadCase{"x_call", "x(y+1)", "x*(y + 1)"}, ReadCase{"pi_call", "pi(2)", "2*pi"},
        ReadCase{"ln", "ln(x)", "log(x)"}, ReadCase{"arcsin", "arcsin(x)", "asin(x)"},
        ReadCase{"e_power", "e**x", "exp(x)"}, ReadCase{"sqrt", "sqrt(8)", "2*sqrt(2)"},
        ReadCase{"decimal", "0.1*x", "x/10"}, ReadCase{"decimal_exponent", "2.5e-3", "1/400"},
        ReadCase{"tiny", "1e-400", "0"}, ReadCase{"huge", "1e400", "error: unsupported syntax in '1e400'"},
        ReadCase{"double_negation", "-(-x)", "x"}, ReadCase{"right_assoc_power", "2**3**2", "512"},
        ReadCase{"minus_power", "-x**2", "-x**2"}, ReadCase{"x64", "x**64", "x**64"},
        ReadCase{"x_minus_64", "x**-64", "x**(-64)"},
        ReadCase{"x65", "x**65", "error: exponents are limited to 64 in size"},
        ReadCase{"x_half_130", "x**(130/2)", "error: exponents are limited to 64 in size"},
        ReadCase{"x_21_pi", "x**(21*pi)", "error: exponents are limited to 64 in size"},
        ReadCase{"x_y_100", "x**(y+100)", "x**(y + 100)"},
        ReadCase{"huge_tower", "((((((2**64)**64)**64)**64)**64)**64)", "error: the expression is too complex"},
        ReadCase{"one_over_zero", "1/0", "error: division by zero in the expression"},
        ReadCase{"over_two_minus_two", "x/(2-2)", "error: division by zero in the expression"},
        ReadCase{"over_y_minus_y", "x/(y-y)", "error: division by zero in the expression"},
        ReadCase{"zero_power_minus_one", "0**-1", "error: the expression is undefined"},
        ReadCase{"sin_x_blank", "sin x", "error: cannot read the expression 'sin x'"},
        ReadCase{"capital_x", "X", "error: unknown name 'X' (this capability uses x, y, z, t)"},
        ReadCase{"capital_e", "E", "error: unknown name 'E' (this capability uses x, y, z, t)"},
        ReadCase{"sin_alone", "sin", "error: unknown name 'sin' (this capability uses x, y, z, t)"},
        ReadCase{"abs", "abs(x)", "error: unsupported syntax in 'abs(x)'"},
        ReadCase{"two_args", "sin(x, y)", "error: unsupported syntax in 'sin(x, y)'"},
        ReadCase{"keyword_arg", "sin(x=1)", "error: unsupported syntax in 'sin(x=1)'"},
        ReadCase{"call_blank", "x (y)", "error: unsupported syntax in 'x (y)'"},
        ReadCase{"hex", "0x10", "error: unknown name 'x10' (this capability uses x, y, z, t)"},
        ReadCase{"blanks", "   ", "error: the expression is missing or too long"},
        ReadCase{"trailing_blank", "x + ", "error: cannot read the expression 'x + '"},
        ReadCase{"comparison", "x<y", "error: unsupported syntax in 'x<y'"},
        ReadCase{"forty_terms", sum_of_x(40), "40*x"},
        ReadCase{"forty_one_terms", sum_of_x(41), "error: the expression is too complex"},
        ReadCase{"three_hundred", std::string(299, ' ') + "x", "x"},
        ReadCase{"three_hundred_one", std::string(300, ' ') + "x", "error: the expression is missing or too long"}),
    [](const auto& info) { return std::string(info.param.name); });

// The weight of a text's syntax tree; -1 when it cannot be read.
int64_t weight_of(std::string_view text) {
    // The two stages are called directly, without the pre-pass or the conversion, so syntax that
    // parse_expression refuses still has a weight: "x<y" weighs 6 here and is an error for the
    // reader above.
    auto tokens = tokenize_expression(text);
    if (!tokens) return -1;
    auto tree = parse_syntax_tree(*tokens);
    return tree ? static_cast<int64_t>(parse_node_weight(*tree)) : -1;
}

struct GrammarCase {
    const char* text;
    int64_t weight;  // -1: cannot be read
};
class Grammar : public ::testing::TestWithParam<GrammarCase> {};
TEST_P(Grammar, Weight) { EXPECT_EQ(weight_of(GetParam().text), GetParam().weight) << GetParam().text; }

// A name weighs 2 and a number 1, and an infix operation adds 2 to its operands: x**2 is 2 + 1 + 2
// = 5, and x+y+z is 6 + 2 + 2 = 10. A call adds 1 to the function name and arguments, so sin(x) is
// 5. A chained comparison is one node plus one for each operator, which makes x<y<z 6 + 1 + 2 = 9.
INSTANTIATE_TEST_SUITE_P(
    Weights, Grammar,
    ::testing::Values(GrammarCase{"x", 2}, GrammarCase{"2", 1}, GrammarCase{"x**2", 5}, GrammarCase{"-x", 4},
                      GrammarCase{"sin(x)", 5}, GrammarCase{"x+y+z", 10}, GrammarCase{"f(x, k=1)", 7},
                      GrammarCase{"x//2", 5}, GrammarCase{"x%2", 5}, GrammarCase{"x@y", 6}, GrammarCase{"x|y", 6},
                      GrammarCase{"x&y", 6}, GrammarCase{"x<<2", 5}, GrammarCase{"~x", 4}, GrammarCase{"x<y", 6},
                      GrammarCase{"x<y<z", 9}, GrammarCase{"not x", 4}, GrammarCase{"x and y", 6},
                      GrammarCase{"x if y else z", 7}, GrammarCase{"lambda: x", 4}, GrammarCase{"x.real", 4},
                      GrammarCase{"x, y", 6}, GrammarCase{"(x, y)", 6}, GrammarCase{"()", 2}, GrammarCase{"*x", 4},
                      GrammarCase{"(x := 2)", 4}, GrammarCase{"(x for x in y)", 8}, GrammarCase{"'abc'", 1},
                      GrammarCase{"True", 1}, GrammarCase{"None", 1}, GrammarCase{"...", 1}, GrammarCase{"f(*x)", 7},
                      GrammarCase{"x if y", -1}, GrammarCase{"x not y", -1}, GrammarCase{"lambda 1: x", -1},
                      GrammarCase{"x.if", -1}, GrammarCase{"f(a=1, 2)", -1}, GrammarCase{"import", -1},
                      GrammarCase{"await x", -1}, GrammarCase{"", -1}));

TEST(ExprReader, TreeShapes) {
    // The power groups to the right, so the second child is the nested 3**2 and the value is 2**9
    // = 512. The tree writes ** as '^'.
    auto tree = parse_syntax_tree(*tokenize_expression("2**3**2"));
    ASSERT_EQ(tree->kind, NodeKind::Infix);
    EXPECT_EQ(tree->op, '^');
    EXPECT_EQ(tree->children[1]->kind, NodeKind::Infix);
    // The sign binds more loosely than the power: the root is the negation and its child is x**2.
    tree = parse_syntax_tree(*tokenize_expression("-x**2"));
    ASSERT_EQ(tree->kind, NodeKind::Unary);
    EXPECT_EQ(tree->children[0]->op, '^');
    // Subtraction groups to the left, as (x-y)-z.
    tree = parse_syntax_tree(*tokenize_expression("x-y-z"));
    EXPECT_EQ(tree->children[0]->kind, NodeKind::Infix);
    // A keyword argument is not stored as a child; just its weight is kept. The 2 for k=1 joins 2
    // for f, 2 for x and 1 for the call, the 7 in the weights table.
    tree = parse_syntax_tree(*tokenize_expression("f(x, k=1)"));
    ASSERT_EQ(tree->kind, NodeKind::Call);
    EXPECT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->keyword_weight, 2u);
}

TEST(ExprReader, Tokens) {
    // Writes the token list as one line. Numbers, names and operators keep their text, strings and
    // the end marker show their kind alone, and "fail" means that the tokenizer returned nothing.
    auto kinds = [](std::string_view text) {
        std::string out;
        auto tokens = tokenize_expression(text);
        if (!tokens) return std::string("fail");
        for (const ExprToken& t : *tokens) {
            if (!out.empty()) out += ' ';
            switch (t.kind) {
            case TokenKind::Number: out += "N:" + t.text; break;
            case TokenKind::Name: out += "A:" + t.text; break;
            case TokenKind::String: out += "S"; break;
            case TokenKind::Operator: out += "O:" + t.text; break;
            case TokenKind::End: out += "E"; break;
            }
        }
        return out;
    };
    EXPECT_EQ(kinds("x + 1  # note"), "A:x O:+ N:1 E");
    // A backslash joins lines when the line break follows it directly; anywhere else it makes the
    // text unreadable.
    EXPECT_EQ(kinds("x +\\\n1"), "A:x O:+ N:1 E");
    EXPECT_EQ(kinds("x \\ 1"), "fail");
    // Within brackets a line break counts as a blank. Outside them it ends the expression, so
    // after it a comment may follow but not another token.
    EXPECT_EQ(kinds("(x +\n1)"), "O:( A:x O:+ N:1 O:) E");
    EXPECT_EQ(kinds("x\n# comment"), "A:x E");
    EXPECT_EQ(kinds("x\ny"), "fail");
    // The first minus belongs to the number because it follows the e of an exponent; the second is
    // an operator.
    EXPECT_EQ(kinds("1e-5-x"), "N:1e-5 O:- A:x E");
    EXPECT_EQ(kinds("2.5E+3 .5 5."), "N:2.5E+3 N:.5 N:5. E");
    // A prefix such as rb is part of the string token, and a single quote inside a triple-quoted
    // string does not end it.
    EXPECT_EQ(kinds("rb'abc' '''a'b'''"), "S S E");
    EXPECT_EQ(kinds("'abc"), "fail");
    // xb is not a string prefix, so it becomes a name with a string after it.
    EXPECT_EQ(kinds("xb'a'"), "A:xb S E");
    // Operators are matched at their longest, so := is one token; its tag O: makes it print as
    // O::=.
    EXPECT_EQ(kinds("a != b ** c ... d := e"), "A:a O:!= A:b O:** A:c O:... A:d O::= A:e E");
    EXPECT_EQ(kinds("!"), "fail");
    EXPECT_EQ(kinds("$"), "fail");
    EXPECT_EQ(kinds("x \u2264 y"), "fail");
    // Brackets are paired by the tokenizer, so a wrong order or a missing partner fails before any
    // tree is built.
    EXPECT_EQ(kinds(")x("), "fail");
    EXPECT_EQ(kinds("((x)"), "fail");
}

TEST(ExprReader, NumberLiterals) {
    auto literal = [](std::string_view text) -> std::string {
        auto n = read_number_literal(text);
        if (!n) return "fail";
        switch (n->kind) {
        case NumberLiteral::Kind::Integer: return "int " + n->integer.get_str();
        case NumberLiteral::Kind::Float: return "float " + std::to_string(n->real);
        case NumberLiteral::Kind::Imaginary: return "imaginary";
        }
        return "?";
    };
    EXPECT_EQ(literal("1_000"), "int 1000");
    EXPECT_EQ(literal("1_e5"), "float 100000.000000");
    // A doubled or trailing underscore, or one right after the point, makes the literal fail.
    EXPECT_EQ(literal("1__0"), "fail");
    EXPECT_EQ(literal("1_"), "fail");
    EXPECT_EQ(literal("1._5"), "fail");
    // Leading zeros are refused unless the whole number is zero.
    EXPECT_EQ(literal("007"), "fail");
    EXPECT_EQ(literal("000"), "int 0");
    EXPECT_EQ(literal("1e5"), "float 100000.000000");
    EXPECT_EQ(literal("1.2.3"), "fail");
    // An exponent needs digits after the e and its sign, and takes no fraction.
    EXPECT_EQ(literal("1e"), "fail");
    EXPECT_EQ(literal("1e+"), "fail");
    EXPECT_EQ(literal("1.5e3.2"), "fail");
    EXPECT_EQ(literal("5.j"), "imaginary");
    // Prefixed bases are not literals here; the pre-pass splits 0x10 into 0*x10 before it gets
    // this far.
    EXPECT_EQ(literal("0x10"), "fail");
}

TEST(ExprReader, PrePass) {
    // A run of variable letters becomes a product, and the bracket after it one more factor.
    EXPECT_EQ(prepare_expression_text("xyz(t)"), "x*y*z*(t)");
    EXPECT_EQ(prepare_expression_text("2 (x)"), "2*(x)");
    EXPECT_EQ(prepare_expression_text("2e"), "2*e");
    EXPECT_EQ(prepare_expression_text("(x) 2"), "(x)*2");
    EXPECT_EQ(prepare_expression_text("0x10"), "0*x10");
    // A blank between a name and a bracket is left as it is, though one after a number is closed
    // up as in "2 (x)"; the reader then refuses this text as a call.
    EXPECT_EQ(prepare_expression_text("x (y)"), "x (y)");
    // The power moves from the function's name to the whole call, and the added brackets keep it
    // applied to the result of sin(x).
    EXPECT_EQ(prepare_expression_text("sin**2(x)+1"), "(sin(x))**2+1");
}

}  // namespace
}  // namespace tal::sym::test
