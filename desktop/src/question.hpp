#pragma once
// question: the two results of reading a typed question for the window: a reading (a capability
// was read, with the values the question gives) or a notice with the closest capabilities.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "search.hpp"
#include "ui/value_text.hpp"

namespace talvio {

struct QuestionReading {
    SearchHit capability;
    std::vector<ReadValue> values;
    std::vector<SearchHit> alternatives;
    std::string outcome;
    std::string message;
    std::vector<std::string> needs;
    std::optional<std::string> target;
    bool has_answer = false;
};

struct NotReadNotice {
    std::string message;
    std::vector<SearchHit> closest;
};

using AskedReading = std::variant<QuestionReading, NotReadNotice>;

// What the ask job runs for a submitted question.
using QuestionReader = std::function<AskedReading(std::string_view question)>;

// The notice an ask job delivers when its reading aborted.
NotReadNotice aborted_reading();

}  // namespace talvio
