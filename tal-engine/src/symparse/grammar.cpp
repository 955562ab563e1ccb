// Recursive descent over Python's expression grammar. Constructs outside the supported subset
// become weighted placeholder nodes; text outside the grammar makes the reading fail.
#include "tal/symparse.hpp"

namespace tal::sym {

namespace {

using Node = std::unique_ptr<SyntaxNode>;

// Reserved words cannot serve as names. True, False and None are in the table too, so atom has to
// test for them before it asks is_keyword.
constexpr std::string_view keywords[] = {"False",  "None",   "True",    "and",      "as",       "assert", "async",
                                         "await",  "break",  "class",   "continue", "def",      "del",    "elif",
                                         "else",   "except", "finally", "for",      "from",     "global", "if",
                                         "import", "in",     "is",      "lambda",   "nonlocal", "not",    "or",
                                         "pass",   "raise",  "return",  "try",      "while",    "with",   "yield"};

bool is_keyword(std::string_view name) {
    for (std::string_view k : keywords)
        if (k == name) return true;
    return false;
}

// Keeps the weight of what was read and drops the children. The parse can go on and the whole text
// can still be weighed, while Converter::convert turns such a node into the unsupported-syntax
// message.
Node construct(uint64_t weight) {
    auto n = std::make_unique<SyntaxNode>();
    n->kind = NodeKind::UnsupportedConstruct;
    n->weight = weight;
    return n;
}

Node leaf(NodeKind kind, uint64_t weight) {
    auto n = std::make_unique<SyntaxNode>();
    n->kind = kind;
    n->weight = weight;
    return n;
}

// The weight is both operands plus 2, so x*2 weighs 2 + 1 + 2 = 5. It has to be summed before the
// operands are moved into the children, as the pointers are null afterwards.
Node infix(char op, Node left, Node right) {
    auto n = std::make_unique<SyntaxNode>();
    n->kind = NodeKind::Infix;
    n->op = op;
    n->weight = left->weight + right->weight + 2;
    n->children.push_back(std::move(left));
    n->children.push_back(std::move(right));
    return n;
}

// One cursor moves forward over the tokens, with a method for each binding level calling the next
// tighter one. A null node means failure and is passed straight up; the cursor is not set back, so
// a caller must not try another reading after a null. The tokens are held by reference and must
// outlive the parser.
class Parser {
public:
    explicit Parser(const std::vector<ExprToken>& tokens) : m_tokens(tokens) {}

    Node top() {
        if (peek().kind == TokenKind::End) return nullptr;
        Node n = expression_list();
        // The expression has to use up the whole token list: in `x y` the second name is left over
        // and the reading fails.
        if (!n || peek().kind != TokenKind::End) return nullptr;
        return n;
    }

private:
    const ExprToken& peek(size_t ahead = 0) const {
        // Looking past the end gives the last token, which is End, so lookahead needs no bounds
        // check in the callers. The list must not be empty, or size() - 1 would wrap around.
        size_t at = std::min(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens[at];
    }
    bool is_op(std::string_view t, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Operator && peek(ahead).text == t;
    }
    bool is_word(std::string_view t, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Name && peek(ahead).text == t;
    }
    // Moves the cursor on a match and leaves it alone otherwise, which lets callers test
    // alternatives one after another.
    bool take_op(std::string_view t) {
        if (!is_op(t)) return false;
        ++m_pos;
        return true;
    }
    bool take_word(std::string_view t) {
        if (!is_word(t)) return false;
        ++m_pos;
        return true;
    }

    // A comma at the top level makes a tuple, which becomes a placeholder. Without one the
    // expression passes through unchanged.
    Node expression_list() {
        Node first = named_expression();
        if (!first) return nullptr;
        if (!is_op(",")) return first;
        uint64_t sum = first->weight;
        while (take_op(",")) {
            // A trailing comma is allowed: `x,` is a tuple of one and weighs 2 + 2 = 4.
            if (peek().kind == TokenKind::End) break;
            Node next = named_expression();
            if (!next) return nullptr;
            sum += next->weight;
        }
        return construct(sum + 2);
    }

    Node named_expression() {
        // A starred item takes its operand at the bitwise level, so comparisons and boolean words
        // are not part of it.
        if (take_op("*")) {
            Node operand = bitwise(0);
            if (!operand) return nullptr;
            return construct(operand->weight + 2);
        }
        Node a = test();
        if (!a) return nullptr;
        if (!take_op(":=")) return a;
        Node b = test();
        if (!b) return nullptr;
        return construct(a->weight + b->weight + 1);
    }

    Node test() {
        if (take_word("lambda")) {
            uint64_t names = 0;
            // Reads parameters up to the colon and counts the names. End is neither a name nor one
            // of the listed operators, so a lambda without a colon fails here instead of looping
            // on the last token.
            while (!is_op(":")) {
                const ExprToken& t = peek();
                if (t.kind == TokenKind::Name && !is_keyword(t.text)) ++names;
                else if (!(is_op("*") || is_op("**") || is_op(",") || is_op("/") || is_op("="))) return nullptr;
                ++m_pos;
            }
            ++m_pos;
            Node body = test();
            if (!body) return nullptr;
            // Each parameter name counts 2: `lambda x: x` weighs 2 + 2 + 2 = 6.
            return construct(body->weight + 2 * names + 2);
        }
        // The value and the condition are read with or_test, which stops before `if` and `else`.
        // The last branch uses test again, so a chain of conditionals nests to the right.
        Node a = or_test();
        if (!a) return nullptr;
        if (!take_word("if")) return a;
        Node b = or_test();
        if (!b || !take_word("else")) return nullptr;
        Node c = test();
        if (!c) return nullptr;
        return construct(a->weight + b->weight + c->weight + 1);
    }

    // Shared by `or` and `and`; the member pointer names the next tighter level. A chain is one
    // flat construct, so `x and y and z` weighs 2 + 2 + 2 + 2 = 8, not 2 more for each further
    // word.
    Node boolean(std::string_view word, Node (Parser::*next)()) {
        Node first = (this->*next)();
        if (!first) return nullptr;
        uint64_t sum = first->weight, count = 1;
        while (take_word(word)) {
            Node n = (this->*next)();
            if (!n) return nullptr;
            sum += n->weight;
            ++count;
        }
        // A lone operand goes back untouched. Without this, plain arithmetic would be wrapped in a
        // placeholder on its way up.
        if (count == 1) return first;
        return construct(sum + 2);
    }
    Node or_test() { return boolean("or", &Parser::and_test); }
    Node and_test() { return boolean("and", &Parser::not_test); }

    Node not_test() {
        if (take_word("not")) {
            Node operand = not_test();
            if (!operand) return nullptr;
            return construct(operand->weight + 2);
        }
        return comparison();
    }

    // Consumes one comparison operator; false when none is next. Sets failed for `not` alone.
    bool comparison_operator(bool& failed) {
        // The order of this list does not matter, because an operator token is compared as a
        // whole: `<` does not match the token `<=`.
        for (std::string_view op : {"<", ">", "==", ">=", "<=", "!="})
            if (take_op(op)) return true;
        if (take_word("in")) return true;
        if (is_word("not")) {
            // `not` continues a comparison just when `in` follows, hence the look one token ahead
            // before anything is consumed.
            if (!is_word("in", 1)) {
                failed = true;
                return false;
            }
            m_pos += 2;
            return true;
        }
        if (take_word("is")) {
            // The result is ignored on purpose: `is` and `is not` both count as one operator.
            take_word("not");
            return true;
        }
        return false;
    }

    // Chained comparisons form one construct: `1 < x < 3` has operand weights 1 + 2 + 1, two
    // operators and 1 more, so 7.
    Node comparison() {
        Node first = bitwise(0);
        if (!first) return nullptr;
        uint64_t sum = first->weight, ops = 0;
        bool failed = false;
        while (comparison_operator(failed)) {
            Node n = bitwise(0);
            if (!n) return nullptr;
            sum += n->weight;
            ++ops;
        }
        // The loop ends the same way for a finished chain and for a stray `not`; the flag tells
        // them apart.
        if (failed) return nullptr;
        if (ops == 0) return first;
        return construct(ops + sum + 1);
    }

    // The five left-associative infix levels, loosest first.
    Node bitwise(int level) {
        // The index is the level, and level 5 passes on to factor. `**` is missing here because it
        // groups to the right and is handled in power.
        static const std::vector<std::vector<std::string_view>> levels = {
            {"|"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "//", "%", "@"}};
        if (level == 5) return factor();
        Node left = bitwise(level + 1);
        if (!left) return nullptr;
        // Each round takes the result so far as the left operand, which gives left grouping: x-y-z
        // becomes (x-y)-z. The right operand is read one level tighter, so it cannot swallow an
        // operator of this level.
        for (;;) {
            std::string_view found;
            for (std::string_view op : levels[static_cast<size_t>(level)])
                if (is_op(op)) found = op;
            if (found.empty()) return left;
            ++m_pos;
            Node right = bitwise(level + 1);
            if (!right) return nullptr;
            // The whole text is compared, not its first character, since `//` also starts with a
            // slash but has to end up as a placeholder like `%`, `@`, the shifts and the bit
            // operators.
            if (found == "+" || found == "-" || found == "*" || found == "/") {
                left = infix(found[0], std::move(left), std::move(right));
            } else {
                uint64_t w = left->weight + right->weight + 2;
                left = construct(w);
            }
        }
    }

    // Signs nest through the recursion, so --x is two unary nodes. The operand goes down to power,
    // which makes -x**2 read as -(x**2).
    Node factor() {
        if (is_op("+") || is_op("-")) {
            char op = peek().text[0];
            ++m_pos;
            Node operand = factor();
            if (!operand) return nullptr;
            auto n = std::make_unique<SyntaxNode>();
            n->kind = NodeKind::Unary;
            n->op = op;
            n->weight = operand->weight + 2;
            n->children.push_back(std::move(operand));
            return n;
        }
        if (take_op("~")) {
            Node operand = factor();
            if (!operand) return nullptr;
            return construct(operand->weight + 2);
        }
        if (is_word("await")) return nullptr;
        return power();
    }

    Node power() {
        Node base = primary();
        if (!base) return nullptr;
        if (!take_op("**")) return base;
        // The exponent goes back up to factor. That admits a sign, as in x**-2, and groups to the
        // right: x**y**z is x**(y**z).
        Node exponent = factor();
        if (!exponent) return nullptr;
        // `^` is the tree's own mark for a power, not the operator in the text. Converter::infix
        // treats whatever is not one of the four plain operators as a power.
        return infix('^', std::move(base), std::move(exponent));
    }

    // Applies attributes and calls from left to right until neither follows. There is no case for
    // square brackets, as prepare_expression_text has turned them into round ones by then.
    Node primary() {
        Node p = atom();
        while (p) {
            if (take_op(".")) {
                if (peek().kind != TokenKind::Name || is_keyword(peek().text)) return nullptr;
                ++m_pos;
                p = construct(p->weight + 2);
            } else if (take_op("(")) {
                p = call(std::move(p));
            } else {
                break;
            }
        }
        return p;
    }

    // The opening bracket is already taken. Plain arguments are kept as nodes, while keyword,
    // starred and generator arguments leave nothing but their weight.
    Node call(Node callee) {
        uint64_t keyword_weight = 0, star_weight = 0;
        bool keyword_seen = false;
        std::vector<Node> positional;
        while (!take_op(")")) {
            // Two tokens are needed to tell `name=value` from an argument that begins with a name.
            if (peek().kind == TokenKind::Name && is_op("=", 1)) {
                m_pos += 2;
                Node value = test();
                if (!value) return nullptr;
                keyword_weight += value->weight + 1;
                keyword_seen = true;
            } else if (take_op("*")) {
                Node value = test();
                if (!value) return nullptr;
                star_weight += value->weight + 2;
            } else if (take_op("**")) {
                Node value = test();
                if (!value) return nullptr;
                star_weight += value->weight + 1;
                // After `**` or a keyword argument a plain one is refused, so f(k=1, x) fails. A
                // single star does not set the flag, and f(*a, x) is read.
                keyword_seen = true;
            } else {
                Node value = test();
                if (!value) return nullptr;
                // A `for` after the first value makes the argument a generator. Its weight goes to
                // star_weight, which keeps the call from becoming a Call node.
                if (is_word("for")) {
                    Node c = comprehension(std::move(value));
                    if (!c) return nullptr;
                    star_weight += c->weight;
                } else {
                    if (keyword_seen) return nullptr;
                    positional.push_back(std::move(value));
                }
            }
            // After a comma the loop tests for the closing bracket again, which allows a trailing
            // comma.
            if (take_op(",")) continue;
            if (!is_op(")")) return nullptr;
        }
        uint64_t sum = 0;
        for (const Node& a : positional) sum += a->weight;
        // A zero star_weight shows that no starred or generator argument was read, as each of
        // these adds at least 1. The callee must also be a bare name; calling an attribute or the
        // result of a call gives a placeholder.
        if (star_weight == 0 && callee->kind == NodeKind::Name) {
            auto n = std::make_unique<SyntaxNode>();
            n->kind = NodeKind::Call;
            n->text = callee->text;
            n->keyword_weight = keyword_weight;
            // The 3 is the callee's name weight of 2 plus 1, the same sum the placeholder below
            // uses, so sin(x) weighs 3 + 2 = 5.
            n->weight = 3 + sum + keyword_weight;
            n->children = std::move(positional);
            return n;
        }
        return construct(keyword_weight + star_weight + sum + callee->weight + 1);
    }

    // Called with the element read and `for` as the next token. `x for x in y` weighs 2 + 1 for
    // the element, then 2 + 2 + 1 for the clause, 8 in all.
    Node comprehension(Node element) {
        uint64_t weight = element->weight + 1;
        bool any = false;
        while (take_word("for")) {
            any = true;
            // The target is read at the bitwise level because comparison would take the `in` as
            // its own operator.
            Node target = bitwise(0);
            if (!target || !take_word("in")) return nullptr;
            // or_test leaves a following `if` alone; test would take it as the start of a
            // conditional and then miss its `else`.
            Node iterable = or_test();
            if (!iterable) return nullptr;
            weight += target->weight + iterable->weight + 1;
            while (take_word("if")) {
                Node condition = or_test();
                if (!condition) return nullptr;
                weight += condition->weight;
            }
        }
        if (!any) return nullptr;
        return construct(weight);
    }

    // The smallest units of the grammar. Keywords, a closing bracket, other operators and the end
    // of the text give null, which is how a missing operand, as in `x+`, is noticed.
    Node atom() {
        const ExprToken& t = peek();
        switch (t.kind) {
        case TokenKind::Name: {
            if (t.text == "True" || t.text == "False" || t.text == "None") {
                ++m_pos;
                return leaf(NodeKind::UnsupportedConstant, 1);
            }
            if (is_keyword(t.text)) return nullptr;
            Node n = leaf(NodeKind::Name, 2);
            n->text = t.text;
            ++m_pos;
            return n;
        }
        case TokenKind::Number: {
            // The tokenizer gathers number text loosely, so a run such as 1.2.3 arrives as one
            // token and is refused here.
            auto literal = read_number_literal(t.text);
            if (!literal) return nullptr;
            ++m_pos;
            if (literal->kind == NumberLiteral::Kind::Imaginary) return leaf(NodeKind::UnsupportedConstant, 1);
            if (literal->kind == NumberLiteral::Kind::Float) {
                Node n = leaf(NodeKind::Float, 1);
                n->real = literal->real;
                return n;
            }
            Node n = leaf(NodeKind::Integer, 1);
            n->integer = std::move(literal->integer);
            return n;
        }
        case TokenKind::String:
            while (peek().kind == TokenKind::String) ++m_pos;
            // Neighbouring strings join into one constant, as in Python, and count 1 together.
            return leaf(NodeKind::UnsupportedConstant, 1);
        case TokenKind::Operator:
            if (take_op("...")) return leaf(NodeKind::UnsupportedConstant, 1);
            if (take_op("(")) return parenthesised();
            return nullptr;
        case TokenKind::End: return nullptr;
        }
        return nullptr;
    }

    // The opening bracket is already taken. A bracketed expression returns its inner node as it
    // is: brackets shape the tree but add no weight.
    Node parenthesised() {
        if (take_op(")")) return construct(2);
        Node first = named_expression();
        if (!first) return nullptr;
        if (is_word("for")) {
            Node c = comprehension(std::move(first));
            if (!c || !take_op(")")) return nullptr;
            return c;
        }
        if (take_op(")")) return first;
        uint64_t sum = first->weight;
        if (!take_op(",")) return nullptr;
        // Reached after a first comma, so this is a tuple: (x, y) weighs 2 + 2 + 2 = 6, and (x,)
        // is accepted with one item.
        while (!take_op(")")) {
            Node next = named_expression();
            if (!next) return nullptr;
            sum += next->weight;
            if (take_op(",")) continue;
            if (!is_op(")")) return nullptr;
        }
        return construct(2 + sum);
    }

    const std::vector<ExprToken>& m_tokens;
    size_t m_pos = 0;
};

}  // namespace

std::unique_ptr<SyntaxNode> parse_syntax_tree(const std::vector<ExprToken>& tokens) {
    // peek relies on at least one token, so an empty list has to be stopped before the parser is
    // built.
    if (tokens.empty()) return nullptr;
    return Parser(tokens).top();
}

uint64_t parse_node_weight(const SyntaxNode& node) { return node.weight; }

}  // namespace tal::sym
