#pragma once
// Small readers of outcome objects and JSON texts shared by the question reader's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tal/json.hpp"

namespace ask_test {

inline tal::json::Value parse(const std::string& text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

// The compact text of a member, or "<missing>".
inline std::string member(const tal::json::Value& object, const char* key) {
    const tal::json::Value* found = object.find(key);
    return found ? tal::json::write(*found) : "<missing>";
}

inline std::vector<std::string> keys_of(const tal::json::Value& object) {
    std::vector<std::string> keys;
    for (const auto& m : object.members()) keys.push_back(m.first);
    return keys;
}

}  // namespace ask_test
