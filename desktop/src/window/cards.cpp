#include "window/cards.hpp"

#include <imgui.h>

#include "window/panel_util.hpp"
#include "window/theme.hpp"

namespace talvio {

float draw_card(const Palette& p, const Rect& rect, const CardNames& names, CardRecord store,
                const std::function<void()>& header, const std::function<void(ReportedRegions&)>& body,
                const std::function<void()>& second_row) {
    // A negative size would read as "fill the rest" to the toolkit; such a card is not drawn.
    if (!has_area(rect)) return 0;
    const float z = zoom_factor();
    const Rect view = clip_rect_points();
    const bool on_screen = has_area(intersect(rect, view));
    record_visible_region(*store.record, names.region, rect, view);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 min = to_pixels(rect.x0, rect.y0), max = to_pixels(rect.x1, rect.y1);
    painter->AddRectFilled(min, max, to_imgui(p.card), 14 * z);
    painter->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), to_imgui(p.border), 14 * z,
                     0, 1.0f);

    const Rect inner = clamp_size(Rect{rect.x0 + 18, rect.y0 + card_margin, rect.x1 - 18, rect.y1 - card_margin});
    ImGui::SetCursorScreenPos(to_pixels(inner.x0, inner.y0));
    ImGui::PushID(names.salt.data(), names.salt.data() + names.salt.size());
    ImGui::BeginGroup();
    ImGui::PushClipRect(to_pixels(inner.x0, inner.y0), to_pixels(inner.x1, inner.y1), true);
    ImGui::PushItemWidth(inner.width() * z);
    {
        // The header rows end at the card's inner edge, so that what they place at the right end
        // stands inside the card; their own item spacing gives way to the card's: 4 points after
        // the header, 2 after the second row.
        RegionRightEdge edge(inner.x1 * z);
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        if (header) {
            header();
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() - spacing + 4 * z);
        }
        if (second_row) {
            second_row();
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() - spacing + 2 * z);
        }
    }
    ImGui::PopItemWidth();
    const float top = ImGui::GetCursorScreenPos().y;
    const float height = std::max(0.0f, inner.y1 * z - top);
    ReportedRegions reported;
    Rect body_view = view;
    if (height > 0 && inner.width() > 0) {
        ImGui::SetCursorScreenPos(ImVec2(inner.x0 * z, top));
        std::string salt(names.salt);
        const bool shown = ImGui::BeginChild(salt.c_str(), ImVec2(inner.width() * z, height), false,
                                             ImGuiWindowFlags_NoBackground);
        // A card counts as on screen when any part of it shows: its scroll area still takes a scroll
        // while the window clips all of it, and has moved when it comes into view. A card the page
        // has scrolled out of its view still scrolls: the page brings it into view first, and it
        // takes the request once it shows.
        if (shown || on_screen) {
            const std::optional<ScrollRequest>& pending = *store.scroll_request;
            const bool to_end = pending && pending->area == names.section && pending->mode == ScrollMode::Bottom;
            if (auto offset = take_scroll_request(*store.scroll_request, *store.last_record, names.section)) {
                ImGui::SetScrollY(*offset * z);
                store.record->scroll_moving = true;
                if (to_end) store.record->held_at_end.emplace(names.section);
            } else if (stays_at_end(*store.last_record, names.section, ImGui::GetScrollY() / z,
                                    ImGui::GetScrollMaxY() / z)) {
                // What the area holds may grow after the scroll took it to its end: a scroll bar that
                // comes with it rewraps the lines, the page that brings the card into view widens
                // it. The end stays in view until something else moves the area.
                store.record->held_at_end.emplace(names.section);
                if (ImGui::GetScrollY() < ImGui::GetScrollMaxY()) {
                    ImGui::SetScrollY(ImGui::GetScrollMaxY());
                    store.record->scroll_moving = true;
                }
            }
            if (shown) body(reported);
        }
        body_view = clip_rect_points();
        record_scroll_offset(*store.record, names.section, ImGui::GetScrollY() / z);
        // The page's view holds the card, or as much of it as the view's height.
        record_scroll_room(*store.record, names.section, std::min(rect.height(), view.height()));
        ImGui::EndChild();
    }
    ImGui::PopClipRect();
    ImGui::EndGroup();
    ImGui::PopID();
    // What the contents report is recorded where it shows: inside the card, its scroll area and the
    // view of the page that holds the card.
    const Rect shrunk = intersect(Rect{rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1}, body_view);
    for (const auto& [name, r] : reported) record_visible_region(*store.record, name, r, shrunk);
    return inner.width() > 0 ? height / z : 0;
}

}  // namespace talvio
