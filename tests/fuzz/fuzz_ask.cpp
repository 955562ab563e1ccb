// Reads arbitrary bytes as a typed question against the biology model. Every question must end in
// an outcome object with a code and a message, whose text reads back as the same JSON and holds
// no number that is not finite.
#include "bio/lib.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/json.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check_numbers(const tal::json::Value& value) {
    if (value.is_number() && !std::isfinite(value.as_double())) abort();
    for (const auto& item : value.items()) check_numbers(item);
    for (const auto& member : value.members()) check_numbers(member.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view question(reinterpret_cast<const char*>(data), size);
    tal::json::Value outcome = tal::ask::read_question(bio::model_entry(), question);
    const tal::json::Value* code = outcome.find("outcome");
    const tal::json::Value* message = outcome.find("message");
    if (!outcome.is_object() || code == nullptr || !code->is_string() || code->text().empty()) abort();
    if (message == nullptr || !message->is_string()) abort();
    check_numbers(outcome);
    auto reread = tal::json::parse(tal::json::write(outcome));
    if (!reread.ok() || !(*reread.value == outcome)) abort();
    return 0;
}
