#include "window/content.hpp"

#include <imgui.h>

#include "app/identity.hpp"
#include "window/app.hpp"
#include "window/overview_page.hpp"
#include "window/panel_util.hpp"

namespace talvio {

void show_content(App& app, const Palette& p) {
    // The panel's available rectangle, taken at the start.
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImVec2 avail = ImGui::GetContentRegionAvail();
    ImVec2 max(min.x + avail.x, min.y + avail.y);
    // FIXME: the not-read notice stands here, above the body.
    ImVec2 body_min = ImGui::GetCursorScreenPos();

    OverviewStore store{&app.frame_record, &app.last_frame_record, &app.scroll_request, &app.pending_actions};
    switch (app.view) {
    case ViewKind::Start: show_overview_page(store, p, model_id, body_min, max); return;
    case ViewKind::Model:
        show_overview_page(store, p, app.current_capability ? app.current_capability->first : std::string(model_id),
                           body_min, max);
        return;
    case ViewKind::Capability:
        // FIXME: the capability page's heading and panels join with the capability page.
        return;
    }
}

}  // namespace talvio
