// Reading pack expression trees from their JSON form.
#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "tal/expr.hpp"
#include "tal/num.hpp"

namespace tal {

namespace {

constexpr std::string_view msg_not_object = "an expression node must be an object";
constexpr std::string_view msg_bad_number = "bad number";
constexpr std::string_view msg_unknown_constant = "unknown constant {}";
constexpr std::string_view msg_bad_complex = "bad complex";
constexpr std::string_view msg_bad_symbol = "bad symbol";
constexpr std::string_view msg_bad_list = "bad list";
constexpr std::string_view msg_bad_power = "bad power";
constexpr std::string_view msg_unknown_node = "unknown expression node";
constexpr std::string_view msg_unsupported_function = "unsupported function {}";
constexpr std::string_view msg_bad_lambert_arguments = "bad LambertW arguments";
constexpr std::string_view msg_bad_lambert_branch = "bad LambertW branch";
constexpr std::string_view msg_unsupported_lambert_branch = "unsupported LambertW branch {}";
constexpr std::string_view msg_expected_list = "expected a list";

PyError error(std::string_view message) { return {ErrorKind::Value, std::string(message)}; }

// Chosen when format arguments follow the message; the overload above takes the text as it stands,
// without formatting.
template <typename... Args>
PyError error(fmt::format_string<Args...> format, Args&&... args) {
    return {ErrorKind::Value, fmt::format(format, std::forward<Args>(args)...)};
}

// The double of a JSON number's text, when it is finite.
std::optional<double> finite_number(const json::Value* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    auto x = parse_decimal_literal(value->text());
    // A literal too large for a double reads as an infinity and is refused here, so it never
    // becomes a node value.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// A list element read as a double, or the fallback when it is missing, not a number or not finite.
double list_number(const json::Value& list, size_t index, double fallback) {
    // Bad elements are replaced silently rather than reported: {"q": [5]} becomes 5/1 and {"c":
    // ["x", 2]} becomes 0 + 2i.
    if (index >= list.items().size()) return fallback;
    return finite_number(&list.items()[index]).value_or(fallback);
}

struct FunctionName {
    std::string_view name;
    FnCode code;
};

// The lower LambertW branch has no name of its own here; read_call selects it from the second
// argument. A new function needs an entry here and a case in eval_call.
constexpr FunctionName function_names[] = {
    {"sin", FnCode::Sin},   {"cos", FnCode::Cos},     {"tan", FnCode::Tan},           {"asin", FnCode::Asin},
    {"acos", FnCode::Acos}, {"atan", FnCode::Atan},   {"exp", FnCode::Exp},           {"expm1", FnCode::Expm1},
    {"log", FnCode::Log},   {"log1p", FnCode::Log1p}, {"Abs", FnCode::Abs},           {"sinh", FnCode::Sinh},
    {"cosh", FnCode::Cosh}, {"tanh", FnCode::Tanh},   {"LambertW", FnCode::LambertW},
};

Result<std::vector<ExprNode>> read_nodes(const json::Value& list) {
    std::vector<ExprNode> nodes;
    nodes.reserve(list.items().size());
    // read_expr calls back into this function for nested lists, so the recursion is as deep as the
    // JSON tree. The first bad item ends the read with its error.
    for (const json::Value& item : list.items()) nodes.push_back(TRY(read_expr(item)));
    return nodes;
}

Result<ExprNode> read_call(const json::Value& fn, const json::Value& args) {
    std::string name = fn.is_string() ? fn.text() : std::string();
    std::optional<FnCode> code;
    for (const FunctionName& entry : function_names)
        if (fn.is_string() && entry.name == name) code = entry.code;
    if (!code) return error(msg_unsupported_function, name);
    if (*code == FnCode::LambertW) {
        // LambertW is checked before the general list test below so that a wrong shape or count
        // gets its own message. Other functions have no count check.
        if (!args.is_array() || args.items().empty() || args.items().size() > 2)
            return error(msg_bad_lambert_arguments);
        if (args.items().size() == 2) {
            // The branch must be a literal number node such as {"n": -1}. An expression that
            // merely evaluates to -1 is refused, because the branch is fixed while reading.
            auto branch = args.items()[1].find("n");
            if (!args.items()[1].is_object() || branch == nullptr || !branch->is_number())
                return error(msg_bad_lambert_branch);
            // Text that does not parse becomes NaN, which equals neither 0 nor -1 and so ends in
            // the unsupported-branch error.
            double b = parse_decimal_literal(branch->text()).value_or(std::nan(""));
            if (b == 0.0) {
                code = FnCode::LambertW;
            } else if (b == -1.0) {
                code = FnCode::LambertWLower;
            } else {
                // A JSON number reads as finite or an infinity, and the fallback NaN is positive, so
                // the lower-case word is the "nan" this has always shown.
                return error(msg_unsupported_lambert_branch, plain_decimal(b, NanWord::Lower));
            }
        }
    }
    if (!args.is_array()) return error(msg_bad_list);
    // All arguments are read, including a LambertW branch, which therefore stays in the node as a
    // second child.
    std::vector<ExprNode> arguments = TRY(read_nodes(args));
    return ExprNode::call(*code, std::move(arguments));
}

}  // namespace

Result<ExprNode> read_expr(const json::Value& value) {
    if (!value.is_object()) return error(msg_not_object);
    // The keys are tried in a fixed order and the first that applies decides the kind, so an
    // object holding both "n" and "+" is read as a number.
    if (const json::Value* n = value.find("n")) {
        auto x = finite_number(n);
        if (!x) return error(msg_bad_number);
        return ExprNode::number(*x);
    }
    // A "k" that is not a string, like a "q" that is not an array, is passed over and the later
    // keys are tried. The other keys fail at once on a wrong type.
    if (const json::Value* k = value.find("k"); k != nullptr && k->is_string()) {
        // Constants become plain Number nodes, so evaluation needs no notion of named constants.
        if (k->text() == "e") return ExprNode::number(2.718281828459045);
        if (k->text() == "pi") return ExprNode::number(3.141592653589793);
        return error(msg_unknown_constant, k->text());
    }
    if (const json::Value* q = value.find("q"); q != nullptr && q->is_array())
        return ExprNode::rational(list_number(*q, 0, 0.0), list_number(*q, 1, 1.0));
    if (const json::Value* c = value.find("c")) {
        if (!c->is_array()) return error(msg_bad_complex);
        return ExprNode::complex(list_number(*c, 0, 0.0), list_number(*c, 1, 0.0));
    }
    if (const json::Value* s = value.find("s")) {
        if (!s->is_string()) return error(msg_bad_symbol);
        return ExprNode::symbol(s->text());
    }
    if (const json::Value* terms = value.find("+")) {
        if (!terms->is_array()) return error(msg_bad_list);
        return ExprNode::sum(TRY(read_nodes(*terms)));
    }
    if (const json::Value* factors = value.find("*")) {
        if (!factors->is_array()) return error(msg_bad_list);
        return ExprNode::product(TRY(read_nodes(*factors)));
    }
    if (const json::Value* power = value.find("^")) {
        if (!power->is_array()) return error(msg_bad_list);
        std::vector<ExprNode> nodes = TRY(read_nodes(*power));
        // Longer lists are accepted: {"^": [2, 3, 4]} becomes 3^4.
        if (nodes.size() < 2) return error(msg_bad_power);
        // Nodes before the last two are read for their errors and then dropped.
        ExprNode exponent = std::move(nodes[nodes.size() - 1]);
        ExprNode base = std::move(nodes[nodes.size() - 2]);
        return ExprNode::power(std::move(base), std::move(exponent));
    }
    const json::Value* fn = value.find("fn");
    const json::Value* args = value.find("a");
    // Both keys are required, so an object with no recognised key ends here too.
    if (fn == nullptr || args == nullptr) return error(msg_unknown_node);
    return read_call(*fn, *args);
}

Result<std::vector<ExprNode>> read_expr_list(const json::Value* value) {
    // A null pointer gives the same error as a non-array, so the result of find() can be passed in
    // directly. An empty array gives an empty vector.
    if (value == nullptr || !value->is_array()) return error(msg_expected_list);
    return read_nodes(*value);
}

}  // namespace tal
