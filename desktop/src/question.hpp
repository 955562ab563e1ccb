#pragma once
// question: the two results of reading a typed question for the window: a reading (a capability
// was read, with the values the question gives) or a notice with the closest capabilities.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/search.hpp"
#include "tal/json.hpp"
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

// The engine's reader: the reading JSON of a trimmed question.
using ReadingEngine = std::function<tal::json::Value(std::string_view question)>;
tal::json::Value engine_reading(std::string_view question);

inline constexpr std::string_view blank_question_message = "Type a question, e.g. one of the worked examples.";
inline constexpr std::string_view not_read_message =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
inline constexpr size_t reading_alternatives_limit = 6;

// Reads a typed question with the built-in model: the capability it opens with the values it
// gives, or a notice with the closest capabilities.
AskedReading read_asked_question(std::string_view question);
// The same over a given reader and ranking (tests hand in fakes).
AskedReading read_asked_question_with(const ReadingEngine& reader, const Ranking& ranking, std::string_view question);

}  // namespace talvio
