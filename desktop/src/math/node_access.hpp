#pragma once
// node_access: reading the elements of a math-tree node, where missing or mistyped elements count
// as the empty text or as absent.
#include <string_view>

#include "tal/json.hpp"

namespace talvio::math {

// A node is a non-empty list whose first element is a text (its tag).
inline bool is_node(const tal::json::Value& v) {
    return v.is_array() && !v.items().empty() && v.items()[0].is_string();
}

inline std::string_view node_tag(const tal::json::Value& v) {
    return is_node(v) ? std::string_view(v.items()[0].text()) : std::string_view();
}
std::string_view node_tag(tal::json::Value&&) = delete;  // the tag would outlive the node

// Element i as a text; the empty text when missing or not a text.
inline std::string_view text_at(const tal::json::Value& v, size_t i) {
    if (!v.is_array() || i >= v.items().size() || !v.items()[i].is_string()) return {};
    return v.items()[i].text();
}
std::string_view text_at(tal::json::Value&&, size_t) = delete;

// Element i, or nullptr when missing or null.
inline const tal::json::Value* element_at(const tal::json::Value& v, size_t i) {
    if (!v.is_array() || i >= v.items().size() || v.items()[i].is_null()) return nullptr;
    return &v.items()[i];
}

}  // namespace talvio::math
