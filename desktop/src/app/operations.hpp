#pragma once
// operations: what changes the window's content: opening a capability, choosing one from a
// reading or a list, starting a computation, submitting a question, and the ask box's hint.
// Window thread only.
#include <string>
#include <string_view>

#include "app/state.hpp"

namespace talvio {

// Opens a capability page of the built-in model; another model or an unknown key changes nothing.
void open_capability(App& app, std::string_view model, std::string_view key, bool compute_now);
// Removes the not-read notice, then opens and computes.
void open_capability_now(App& app, std::string_view model, std::string_view key);
// Opens a capability chosen from the reading panel, the not-read notice or a list; with a reading
// shown, the reading's values fill its inputs.
void choose_capability(App& app, std::string_view model, std::string_view key);
// Computes the open page's current inputs on a compute job.
void start_computation(App& app);
// Sends the trimmed ask text to an ask job and keeps it in the question history.
void submit_question(App& app);
// The placeholder of the empty ask box.
std::string ask_box_hint(const App& app);

}  // namespace talvio
