#pragma once
// symparse: the reader of short expression texts typed by hand (x^2, 2x, sin^2(x), (x+1)(x-1)) into
// canonical expressions: a text pre-pass, Python's tokens for one logical line, recursive descent
// over Python's expression grammar into a weighted syntax tree, and the conversion of the
// supported subset. Failures are messages for the person who typed the text, never errors.
#include "tal/sym.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal::sym {

// ---- tokens and number literals ----------------------------------------------------------------
enum class TokenKind : uint8_t { Number, Name, String, Operator, End };
struct ExprToken {
    TokenKind kind = TokenKind::End;
    std::string text;  // Number, Name, Operator
};
std::optional<std::vector<ExprToken>> tokenize_expression(std::string_view text);

struct NumberLiteral {
    enum class Kind : uint8_t { Integer, Float, Imaginary } kind = Kind::Integer;
    BigInt integer;
    double real = 0.0;
};
std::optional<NumberLiteral> read_number_literal(std::string_view text);

// ---- grammar -----------------------------------------------------------------------------------
enum class NodeKind : uint8_t { Integer, Float, UnsupportedConstant, Name, Infix, Unary, Call, UnsupportedConstruct };
struct SyntaxNode {
    NodeKind kind = NodeKind::UnsupportedConstruct;
    BigInt integer;                                     // Integer
    double real = 0.0;                                  // Float
    std::string text;                                   // Name, the called name of a Call
    char op = 0;                                        // Infix: + - * / or ^ (power); Unary: + or -
    std::vector<std::unique_ptr<SyntaxNode>> children;  // Infix: left, right; Unary: operand; Call: arguments
    uint64_t keyword_weight = 0;                        // Call
    uint64_t weight = 0;                                // by the weight rules, fixed when built
};
std::unique_ptr<SyntaxNode> parse_syntax_tree(const std::vector<ExprToken>& tokens);  // null: cannot be read
uint64_t parse_node_weight(const SyntaxNode& node);

// ---- the reader --------------------------------------------------------------------------------
struct ParseResult {
    ExprRef expr;         // set on success
    std::string message;  // otherwise the reason
};
ParseResult parse_expression(std::string_view text);
// The text after the pre-pass (exposed for tests).
std::string prepare_expression_text(std::string_view trimmed);

inline constexpr size_t max_expression_chars = 300;
inline constexpr uint64_t max_expression_weight = 159;

}  // namespace tal::sym
