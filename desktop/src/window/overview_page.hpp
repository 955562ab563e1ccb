#pragma once
// overview_page: a model as the index of models describes it: a header card with its field, name,
// summary and counts, and below it a scrolling card of topic cards, each listing its capabilities.
// A click on a capability queues "open" for it.
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "action/action.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

struct OverviewStore {
    FrameNotes* frame_notes;
    const FrameNotes* last_frame_notes;
    std::optional<ScrollRequest>* scroll_request;
    std::vector<Action>* pending_actions;
    // The home view shows the model's overview: its topics' area answers to "home" as well.
    bool home = false;
};

// Draws into the current toolkit window, within the body rectangle (pixels).
void show_overview_page(const OverviewStore& store, const Palette& p, std::string_view model, ImVec2 body_min,
                        ImVec2 body_max);

}  // namespace talvio
