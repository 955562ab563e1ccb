/*
 * Turns the text of an example call into a JSON object with a key and an inputs object, using one
 * character scan in place of a real parser. The key is cut out first, then the remaining arguments
 * are split at top-level commas and stored as strings, so a=1 gives "1" and c=[1, 2] gives "[1,
 * 2]".
 */
#pragma once
// worked_requests: the request a capability's structured example stands for, as the figure tests
// ask for it.
#include <string>

#include "tal/json.hpp"
#include "tal/text.hpp"

// A structured example, solve('key', a=1, s='x', c=[1, 2]), as a request; the values as JSON.
inline tal::json::Value example_request(const std::string& e) {
    tal::json::Value request = tal::json::Value::object();
    const size_t quote = e.find('\'');
    request.add("key", tal::json::Value::string(
                           quote == std::string::npos ? "" : e.substr(quote + 1, e.find('\'', quote + 1) - quote - 1)));
    tal::json::Value inputs = tal::json::Value::object();
    // Searching from the first quote means that text without one gets an empty key and empty
    // inputs.
    const size_t start = e.find(',', e.find('\''));
    if (start != std::string::npos) {
        const std::string args = e.substr(start + 1, e.size() - start - 2);
        int depth = 0;
        char quote = 0;
        size_t from = 0;
        // The scan runs one step past the end and sees a made-up comma there, which flushes the
        // last argument.
        for (size_t i = 0; i <= args.size(); ++i) {
            const char c = i < args.size() ? args[i] : ',';
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\'' || c == '"') quote = c;
            else if (c == '[' || c == '(') ++depth;
            else if (c == ']' || c == ')') --depth;
            else if (c == ',' && depth == 0) {
                std::string arg = args.substr(from, i - from);
                from = i + 1;
                const size_t eq = arg.find('=');
                // Pieces without an equals sign, such as the blank after a trailing comma, add no
                // input.
                if (eq == std::string::npos) continue;
                const std::string_view text(arg);
                std::string name(tal::text::trim(text.substr(0, eq))), value(tal::text::trim(text.substr(eq + 1)));
                if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"'))
                    value = value.substr(1, value.size() - 2);
                inputs.add(name, tal::json::Value::string(value));
            }
        }
    }
    request.add("inputs", std::move(inputs));
    return request;
}
