/*
 * Checks a math tree, a JSON array whose first element is a tag and whose other elements are its
 * arguments, and reports the first thing that does not fit. validate_math_tree first settles the
 * tag and the argument count, then checks the arguments by kind: texts, a number, a row, rows of
 * cells or child nodes. Child nodes go back through the same function, and the first failure found
 * below is returned unchanged, so the message names the failing node without its place in the
 * tree.
 */
#include "math/tree_check.hpp"

#include <fmt/format.h>

#include <string_view>

namespace talvio::math {

namespace {

using tal::json::Value;
using Failure = std::optional<std::string>;

// The length test comes first, so an empty tag never reaches tag[0] and a longer tag such as "in"
// is not taken for its first letter.
bool text_tag(std::string_view tag) {
    return tag.size() == 1 && std::string_view("iknoprt").find(tag[0]) != std::string_view::npos;
}

// Whether a tag with n arguments has the elements its kind needs.
bool arity_fits(std::string_view tag, size_t n) {
    // Kinds with a lower bound let extra arguments through: ["f", a, b, c] passes with c
    // unchecked.
    if (text_tag(tag) || tag == "s" || tag == "q" || tag == "g") return n >= 1;
    if (tag == "^" || tag == "_" || tag == "a") return n == 2;
    if (tag == "^_" || tag == "d" || tag == "L") return n == 3;
    if (tag == "f") return n >= 2;
    if (tag == "m") return n >= 3;
    return false;
}

Failure text_failure(std::string_view tag) { return fmt::format("{}: text", tag); }

}  // namespace

std::optional<std::string> validate_math_tree(const Value& tree) {
    // The order of the tests matters: items()[0] may be read once the tree is known to be a
    // non-empty array.
    if (!tree.is_array() || tree.items().empty() || !tree.items()[0].is_string())
        return "not a node: " + tal::json::write(tree);
    const auto& items = tree.items();
    const std::string_view tag = items[0].text();
    const size_t n = items.size() - 1;
    // These kinds get their own message when they have no argument. Other tags without arguments,
    // known or not, fall through to the arity test and are reported as unknown nodes.
    if (n == 0) {
        if (text_tag(tag)) return text_failure(tag);
        if (tag == "s") return std::string("s: em");
        if (tag == "g") return std::string("g: row");
    }
    // Past this point the indexes used below exist, for example items[3] for "m", "d", "L" and
    // "^_".
    if (!arity_fits(tag, n)) return fmt::format("unknown node {} with {} arguments", tag, n);

    auto text_at = [&](size_t i) -> Failure {
        if (!items[i].is_string()) return text_failure(tag);
        return std::nullopt;
    };
    if (text_tag(tag)) return text_at(1);
    if (tag == "s") return items[1].is_number() ? Failure() : Failure("s: em");
    if (tag == "g") {
        if (!items[1].is_array()) return std::string("g: row");
        for (const Value& member : items[1].items())
            if (Failure f = validate_math_tree(member)) return f;
        return std::nullopt;
    }
    // Rows may be empty and may differ in length; what counts is that the rows and each row are
    // arrays and that the cells are valid nodes.
    if (tag == "m") {
        if (!items[1].is_array()) return std::string("m: rows");
        for (const Value& row : items[1].items()) {
            if (!row.is_array()) return std::string("m: row");
            for (const Value& cell : row.items())
                if (Failure f = validate_math_tree(cell)) return f;
        }
        if (Failure f = text_at(2)) return f;
        return text_at(3);
    }
    if (tag == "a" || tag == "d" || tag == "L") {
        // The leading arguments are texts and the rest are nodes: "d" has two texts and one node,
        // "a" one text and one node, "L" one text and two nodes.
        const size_t texts = tag == "d" ? 2 : 1;
        for (size_t i = 1; i <= texts; ++i)
            if (Failure f = text_at(i)) return f;
        for (size_t i = texts + 1; i <= n; ++i) {
            // Either node of "L" may be null, which stands for an absent part; in "a" and "d" a
            // null fails as not being a node.
            if (tag == "L" && items[i].is_null()) continue;
            if (Failure f = validate_math_tree(items[i])) return f;
        }
        return std::nullopt;
    }
    // "^", "_", "^_" check every argument; "f" its two parts; "q" the radicand and the index.
    const size_t nodes = tag == "f" ? 2 : tag == "q" ? std::min<size_t>(n, 2) : n;
    for (size_t i = 1; i <= nodes; ++i)
        if (Failure f = validate_math_tree(items[i])) return f;
    return std::nullopt;
}

}  // namespace talvio::math
