// Reads arbitrary bytes as JSON. A document that reads must write compact text that reads back to
// the same document and writes the same text again; key lookup must agree with a plain scan.
#include "tal/json.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check_lookup(const tal::json::Value& value) {
    if (value.is_array())
        for (const auto& item : value.items()) check_lookup(item);
    if (!value.is_object()) return;
    const auto& members = value.members();
    for (size_t i = 0; i < members.size(); ++i) {
        size_t first = i;
        for (size_t k = 0; k < i; ++k)
            if (members[k].first == members[i].first) {
                first = k;
                break;
            }
        if (tal::json::map_index_of(value, members[i].first) != first) abort();
        check_lookup(members[i].second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = tal::json::parse(text, 64);
    if (!first.ok()) {
        if (first.error.line == 0 || first.error.column == 0 || first.error.message.empty()) abort();
        return 0;
    }
    std::string written = tal::json::write(*first.value);
    auto second = tal::json::parse(written, 64);
    if (!second.ok() || !(*second.value == *first.value)) abort();
    if (tal::json::write(*second.value) != written) abort();
    check_lookup(*first.value);
    return 0;
}
