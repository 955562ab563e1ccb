/*
 * Searches a JSON value depth first for an object that repeats a key, and returns the address of
 * the second occurrence, or null when keys are unique within each object.
 */
#include "tal/json_keys.hpp"

#include <string_view>
#include <unordered_set>

namespace tal::json {

const std::string* key_given_twice(const Value& value) {
    if (value.is_array()) {
        for (const Value& item : value.items())
            if (const std::string* key = key_given_twice(item)) return key;
        return nullptr;
    }
    if (!value.is_object()) return nullptr;
    const std::vector<Member>& members = value.members();
    // The set covers this object alone, so {"a":{"a":1}} passes.
    std::unordered_set<std::string_view> seen;
    for (const Member& member : members)
        if (!seen.insert(member.first).second) return &member.first;
    for (const Member& member : members)
        if (const std::string* key = key_given_twice(member.second)) return key;
    return nullptr;
}

}  // namespace tal::json
