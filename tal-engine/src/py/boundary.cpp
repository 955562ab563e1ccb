// Boundary conversions: typed engine inputs into runtime values, runtime values into JSON.
#include "tal/py/boundary.hpp"

#include "tal/py/objects.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/repr.hpp"
#include "tal/py/symbolic.hpp"

#include <string>
#include <unordered_map>

namespace tal::py {

// Carries values over the edge of the runtime in both directions: typed_input_to_value builds a
// runtime value from a typed engine input, and value_to_json turns a runtime value into JSON. Both
// choose by kind. Containers recurse through items_json and dict_json back into value_to_json,
// with lists, dicts and sets under a shared borrow until their elements are done. The JSON
// direction has no error result, so a value without a JSON form becomes null.
PyValue typed_input_to_value(const TypedInput& input) {
    switch (input.kind()) {
    // The variant is read by position, so reordering its alternatives means renumbering these
    // cases; std::get throws when the index is not the active one.
    case TypedInput::Kind::Number: return make_float(std::get<0>(input.value));
    case TypedInput::Kind::Int: return make_int(std::get<1>(input.value));
    case TypedInput::Kind::Text: return make_str(std::get<2>(input.value));
    case TypedInput::Kind::Bool: return make_bool(std::get<3>(input.value));
    case TypedInput::Kind::Vector: return make_float_list(std::get<4>(input.value));
    case TypedInput::Kind::Matrix: {
        ValueVector rows;
        for (const auto& row : std::get<5>(input.value)) rows.push_back(make_float_list(row));
        return make_list(std::move(rows));
    }
    case TypedInput::Kind::Edges: {
        // Each edge decides for itself whether it carries a weight.
        ValueVector edges;
        for (const Edge& edge : std::get<6>(input.value)) {
            ValueVector parts{make_str(edge.from), make_str(edge.to)};
            // An edge a to b of weight 2 becomes ("a", "b", 2.0) and one without a weight ("a",
            // "b"), so one list can mix tuple lengths.
            if (edge.weight) parts.push_back(make_float(*edge.weight));
            edges.push_back(make_tuple(std::move(parts)));
        }
        return make_list(std::move(edges));
    }
    }
    TAL_PANIC("unknown typed input kind");
}

namespace {

json::Value float_json(double x) {
    // Adding +0.0 turns -0.0 into 0.0 and leaves every other double as it is.
    return json::Value::number(x + 0.0);
}

json::Value items_json(const ValueVector& items) {
    std::vector<json::Value> out;
    out.reserve(items.size());
    for (const PyValue& item : items) out.push_back(value_to_json(item));
    return json::Value::array(std::move(out));
}

// JSON names are text, so different keys can meet in one name, as 1 and "1" do if value_str gives
// the same text for both. The member then keeps its first position and takes the last value.
json::Value dict_json(const PyDict& dict) {
    std::vector<json::Member> members;
    std::unordered_map<std::string, size_t> position;
    for (const auto& [key, value] : dict.entries) {
        std::string name = value_str(key);
        json::Value converted = value_to_json(value);
        // try_emplace copies the name, which leaves it intact for the move below. The stored index
        // is the size before the insertion, which is where the new member lands.
        auto [at, inserted] = position.try_emplace(name, members.size());
        if (inserted) members.emplace_back(std::move(name), std::move(converted));
        else members[at->second].second = std::move(converted);
    }
    return json::Value::object(std::move(members));
}

json::Value expr_json(const PyValue& v) {
    // A number only when the expression has a value without any symbol values. Evaluation visits
    // every node and fails at the first symbol, so a value also means the expression has none.
    ExprFloat r = expr_to_float(v.as<SymExpr>(), [](std::string_view) { return std::optional<double>(); });
    if (r.value) return float_json(*r.value);
    // An expression without a value goes out as its repr text, so a reader must expect a number or
    // a string for this kind.
    return json::Value::string(repr_value(v));
}

json::Value poly_json(const Poly& p) {
    auto print = symbolic_hooks().expr_to_string;
    auto as_expr = symbolic_hooks().poly_as_expr;
    // Printing needs both hooks; if either is null, a placeholder string is sent.
    if (print == nullptr || as_expr == nullptr) return json::Value::string("?");
    return json::Value::string(print(*as_expr(p)));
}

}  // namespace

json::Value value_to_json(const PyValue& v) {
    switch (v.kind()) {
    case Kind::None: return json::Value::null();
    case Kind::Bool: return json::Value::boolean(v.as_bool());
    case Kind::Int: return json::Value::number(v.as_int());
    // The digits are passed on as text because a double would round a large integer. If the
    // decimal conversion fails, the result is null.
    case Kind::BigInt: {
        PyResult<std::string> text = int_to_decimal(v.as<PyBigInt>().value);
        if (!text.has_value()) return json::Value::null();
        return json::Value::number_text(std::move(text).value());
    }
    case Kind::Float: return float_json(v.as_float());
    case Kind::Complex: {
        const auto& c = v.as<PyComplex>();
        std::vector<json::Member> members;
        members.emplace_back("re", float_json(c.re));
        members.emplace_back("im", float_json(c.im));
        return json::Value::object(std::move(members));
    }
    // Exactness ends here: 1/3 goes out as a double.
    case Kind::Fraction: return float_json(rational_to_float(v.as<PyFraction>().value));
    case Kind::Str: return json::Value::string(v.as<PyStr>().text);
    case Kind::List: {
        auto& list = v.as<PyList>();
        // The guard outlives the return expression, so the list stays borrowed while nested values
        // are converted.
        SharedBorrow borrow(list.borrow);
        return items_json(list.items);
    }
    case Kind::Tuple: return items_json(v.as<PyTuple>().items);
    case Kind::Dict: {
        auto& dict = v.as<PyDict>();
        SharedBorrow borrow(dict.borrow);
        return dict_json(dict);
    }
    case Kind::Set: {
        auto& set = v.as<PySet>();
        SharedBorrow borrow(set.borrow);
        return items_json(set.items);
    }
    case Kind::Function:
    case Kind::Pattern:
    case Kind::Match: return json::Value::null();
    case Kind::Expr: return expr_json(v);
    case Kind::Poly: return poly_json(v.as<Poly>());
    case Kind::Mpf: return float_json(mpf_to_float(v.as<PyMpf>().value));
    }
    return json::Value::null();
}

}  // namespace tal::py
