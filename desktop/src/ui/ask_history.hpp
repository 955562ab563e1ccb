#pragma once
// ask_history: stepping through the earlier questions with the arrow keys in the ask field. Up
// enters the history from an empty field (or keeps stepping once inside) and Down walks back out;
// a key the history does not take is left to the text field.
#include <optional>
#include <string>
#include <vector>

namespace talvio {

// Up: true when the key was taken; then the cursor moved back (staying at the first entry) and
// the text became that entry. Not taken when the text holds a line break, the history is empty,
// or the field holds text while no browsing is under way.
bool history_up(std::string& ask_text, const std::vector<std::string>& history, std::optional<size_t>& cursor);

// Down: taken whenever browsing is under way; past the last entry the browsing ends and the
// field is emptied.
bool history_down(std::string& ask_text, const std::vector<std::string>& history, std::optional<size_t>& cursor);

}  // namespace talvio
