/*
 * Detects by its opening number that the recorded page is gone and then calls
 * release_freed_memory, if that hook is set.
 */
#include "app/page_leave.hpp"

namespace talvio {

void let_go_of_page_left(App& app) {
    const CapabilityPage* page = app.page();
    const std::optional<uint64_t> shown = page ? std::optional<uint64_t>(page->opened) : std::nullopt;
    // With no page recorded, as on leaving the start view, nothing is released.
    const bool left = app.page_shown && app.page_shown != shown;
    app.page_shown = shown;
    if (left && app.release_freed_memory) app.release_freed_memory();
}

}  // namespace talvio
