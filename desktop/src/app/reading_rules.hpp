#pragma once
// reading_rules: what the question reading panel and the not-read notice show, apart from the
// toolkit: which reading stands on the open page, its other readings and their labels, the words
// of the reading row, when the reader's message shows, whether the other readings fit in one row,
// and which closest capability shows selected.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"

namespace talvio {

// The reading whose panel stands on the open page, or none: a capability page is shown, the
// reading was chosen for that page, and the page is the reading's own capability or one of its
// alternatives (model id and key both equal).
const QuestionReading* reading_on_screen(const App& app);

// The reading's own capability followed by its alternatives, without the open capability. The
// "reading" action counts them from 1 in this order.
std::vector<const SearchHit*> find_on_screen(const QuestionReading& reading, std::string_view model,
                                             std::string_view key);

// The name; "{} · {}" with the model's display name for a capability of another model.
std::string reading_label(const SearchHit& hit, std::string_view page_model);

// "Closest match" for the reading's own page when the reading gave no answer because it is
// ambiguous or still needs inputs; "Read as" otherwise.
std::string_view reading_lead(bool same_capability, bool has_answer, std::string_view outcome);

// "with x = 3 m, y = 2"; empty when nothing was read.
std::string read_values_text(const std::vector<ReadValue>& values);

// The reader's message shows on the reading's own page when the reading gave no answer, unless
// the page's unsolved answer already shows the same text (both trimmed).
bool reading_message_shown(bool same_capability, const QuestionReading& reading,
                           const std::optional<Answer>& page_answer);

// The width the other readings would take as a row of chips: 7 points a character plus 34 each.
float readings_width_estimate(const std::vector<std::string>& labels);
// They stand inline when the estimate leaves 120 points of the panel's column free.
bool readings_inline(float estimate, float column_width);

// A closest capability's chip shows selected while its page is the open one.
bool closest_selected(const SearchHit& hit, const App& app);

inline constexpr std::string_view not_read_title = "This question was not read";
inline constexpr std::string_view closest_label = "Closest capabilities:";
inline constexpr std::string_view closest_remark =
    "The first one is open below with its worked example: edit the inputs, the answer follows.";
inline constexpr float readings_menu_max_width = 520.0f;

}  // namespace talvio
