/*
 * Steps a cursor through the history by index and copies the entry it lands on into the ask text.
 * The cursor is set just while browsing, and both functions share it through their arguments.
 */
#include "ui/ask_history.hpp"

namespace talvio {

bool history_up(std::string& ask_text, const std::vector<std::string>& history, std::optional<size_t>& cursor) {
    if (ask_text.find('\n') != std::string::npos || history.empty()) return false;
    if (!ask_text.empty() && !cursor) return false;
    // With three entries, repeated Up gives 2, 1, 0 and then stays at 0.
    size_t next = !cursor ? history.size() - 1 : (*cursor == 0 ? 0 : *cursor - 1);
    // A history that shrank under the cursor still steps to an entry that exists.
    if (next >= history.size()) next = history.size() - 1;
    cursor = next;
    ask_text = history[next];
    return true;
}

bool history_down(std::string& ask_text, const std::vector<std::string>& history, std::optional<size_t>& cursor) {
    if (!cursor) return false;
    size_t next = *cursor + 1;
    if (next < history.size()) {
        cursor = next;
        ask_text = history[next];
    } else {
        cursor.reset();
        ask_text.clear();
    }
    return true;
}

}  // namespace talvio
