/*
 * Draws the navigation panel: a search box above a scrolling list that shows the topic tree while
 * the search text is blank and the search hits otherwise. The search box runs first, because it
 * refreshes the hits, moves the selection and reports the arrow keys that the result list then
 * uses. Opening and choosing are queued as pending actions rather than carried out while drawing.
 * Rows and regions are noted in the frame notes as they are drawn, in points, while the drawing
 * itself is in pixels.
 */
#include "window/navigation.hpp"

#include <algorithm>
#include <fmt/format.h>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "base/identity.hpp"
#include "automation/perform.hpp"
#include "data/search.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"
#include "app/panel_rules.hpp"
#include "window/app.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// In points. It holds a 14 point line at 6 and a 12 point line at 26, which ends at 38 and leaves
// 8 free below.
constexpr float result_row_height = 46;

// The lens sits 1.5 points up and left of the centre to make room for the handle: on each axis the
// circle spans -6.5 to 3.5 and the handle ends at 5.5.
void paint_search_icon(ImDrawList* painter, ImVec2 centre, Rgba colour) {
    float z = zoom_factor();
    ImVec2 c(centre.x - 1.5f * z, centre.y - 1.5f * z);
    ImU32 col = to_imgui(colour);
    painter->AddCircle(c, 5 * z, col, 24, 1.6f * z);
    painter->AddLine(ImVec2(c.x + 3.6f * z, c.y + 3.6f * z), ImVec2(c.x + 7 * z, c.y + 7 * z), col, 1.8f * z);
}

// Whether the open capability page shows this model's capability.
bool page_shows(const App& app, const std::string& model, const std::string& key) {
    // The model is compared as well as the key, so the same key under another model does not count
    // as open.
    const CapabilityPage* page = app.page();
    return page && page->data.model == model && page->key == key;
}

// Arrow presses the search box saw in this frame; the result list scrolls to the selection only
// when one is set.
struct SearchKeys {
    bool down = false, up = false;
};

// The search box: the frame, the icon and the text field. Queues "search" and "choose".
SearchKeys show_search_field(App& app, const Palette& p, std::vector<NavigationHit>& hits) {
    const float z = zoom_factor();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // The 12 is twice the vertical frame padding of 6 pushed below, and the frame adds 2 above and
    // below the field. A 16 pixel line at zoom 1 gives a field of 28 and a frame of 32. Change
    // these numbers together.
    const float field_h = ImGui::GetTextLineHeight() + 12 * z;
    const float frame_h = field_h + 4 * z;
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImVec2 max(min.x + ImGui::GetContentRegionAvail().x, min.y + frame_h);
    painter->AddRectFilled(min, max, to_imgui(p.raised), 10 * z);
    painter->AddRect(min, max, to_imgui(p.border), 10 * z, 0, 1.0f);
    record_pixel_region(app.frame_notes, "search_box", min, max);
    paint_search_icon(painter, ImVec2(min.x + 10 * z + 8 * z, min.y + frame_h / 2), p.text_faint);

    ImGui::SetCursorScreenPos(ImVec2(min.x + 10 * z + 16 * z + ImGui::GetStyle().ItemSpacing.x, min.y + 2 * z));
    const ImGuiID id = ImGui::GetID(search_field_id);
    // Read before the field is drawn, because the field gives up its active state on Escape while
    // handling that key; asked afterwards, the press would be missed.
    const bool had_focus = ImGui::GetActiveID() == id;
    if (had_focus) app.panels.search_focus_coming = false;
    if (app.focus_search) {
        // Applies to the next widget submitted, so no other widget may come between this and the
        // text field. The focus arrives in a later frame, and until then search_focus_coming makes
        // the key pump hold presses back.
        ImGui::SetKeyboardFocusHere(0);
        app.focus_search = false;
        app.panels.search_focus_coming = true;
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, to_imgui_vec(p.text_faint));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2 * z, 6 * z));
    // The toolkit reads a zero or negative width as a request for a default or right-aligned size,
    // hence the floor of one pixel in a very narrow panel.
    ImGui::SetNextItemWidth(std::max(1.0f, max.x - 10 * z - ImGui::GetCursorScreenPos().x));
    std::string hint(search_hint);
    bool changed = ImGui::InputTextWithHint(search_field_id, hint.c_str(), &app.search_text);
    bool lost_focus = ImGui::IsItemDeactivated();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    // Moves the layout below the painted frame, which is taller than the text field; the empty
    // item makes the full width and height count as used.
    ImGui::SetCursorScreenPos(ImVec2(min.x, max.y));
    ImGui::Dummy(ImVec2(max.x - min.x, 0));
    // The old index means nothing in a new list of hits, so an edit selects the first one again.
    if (changed) app.selected_search_result = 0;

    // Searched after the field has taken this frame's typing, so the keys below are judged against
    // the hits for the text as it now stands.
    hits = navigation_hits(app.search_text);
    const size_t hit_count = hits.size();

    SearchKeys keys;
    if (had_focus) {
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) {
            keys.down = true;
            // Adding one on the left avoids subtracting from an unsigned zero when there are no
            // hits. With 3 hits the index stops at 2.
            if (app.selected_search_result + 1 < hit_count) ++app.selected_search_result;
        }
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) {
            keys.up = true;
            if (app.selected_search_result > 0) --app.selected_search_result;
        }
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) app.pending_actions.push_back(act::Search{""});
    }
    bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
    // Enter ends editing in a single-line field, so both signs are needed: a click elsewhere also
    // loses the focus, and Enter may be meant for another widget. Choose counts from 1, so index 0
    // is queued as 1; with no hits nothing is queued.
    if (lost_focus && enter && app.selected_search_result < hit_count)
        app.pending_actions.push_back(act::Choose{app.selected_search_result + 1});
    return keys;
}

// The capability rows of one open topic.
void show_topic_rows(App& app, const Palette& p, const IndexModel& model, const IndexTopic& topic, bool revealing,
                     float width) {
    for (const CapabilityTriple& cap : topic.caps) {
        ImGui::PushID(cap.id.c_str());
        bool selected = page_shows(app, model.id, cap.id);
        Response row = list_row(p, cap.title, selected, false, width);
        record_screen_item(app.frame_notes, clip_rect_points(),
                           ScreenItem{"capability", cap.title, fmt::format("{}/{}", model.id, cap.id),
                                      Expanded::NotApplicable, selected, item_rect_points()});
        // Scrolls only in the frame of the reveal request; doing it for each selected row in every
        // frame would stop the user from scrolling away.
        if (selected && revealing) ImGui::SetScrollHereY(0.5f);
        if (row.clicked) app.pending_actions.push_back(act::Open{model.id, cap.id});
        ImGui::PopID();
    }
}

void show_topic_tree(App& app, const Palette& p, float width) {
    const IndexModel* model = find_index_model(load_model_index(), model_id);
    // The reveal request of this frame: the key set when a capability was opened.
    std::optional<std::pair<std::string, std::string>> reveal;
    // The request works once: it is copied, then its key is emptied while the model stays. As only
    // the tree consumes it, a capability opened during a search is revealed when the search text
    // is next blank.
    if (app.current_capability && !app.current_capability->second.empty()) {
        reveal = *app.current_capability;
        app.current_capability->second.clear();
    }
    if (!model) return;
    size_t capabilities = 0;
    for (const IndexTopic& topic : model->topics) capabilities += topic.caps.size();

    if (list_row(p, overview_row_text(capabilities), false, true, width).clicked)
        app.pending_actions.push_back(act::Open{model->id, std::nullopt});
    record_screen_item(app.frame_notes, clip_rect_points(),
                       ScreenItem{"overview", overview_row_text(capabilities), model->id, Expanded::NotApplicable,
                                  false, item_rect_points()});

    for (const IndexTopic& topic : model->topics) {
        bool revealing = reveal && reveal->first == model->id &&
                         std::any_of(topic.caps.begin(), topic.caps.end(),
                                     [&](const CapabilityTriple& c) { return c.id == reveal->second; });
        // Forced open for this frame only, so the user can close the topic again afterwards.
        if (revealing) ImGui::SetNextItemOpen(true);
        bool open;
        {
            FontScope font("proportional", 13.5f);
            ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text_muted));
            ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
            // The part from ## on is not displayed but counts towards the widget's identity.
            std::string label = topic.name + "##topic";
            open = ImGui::CollapsingHeader(label.c_str());
            ImGui::PopStyleColor(2);
        }
        record_screen_item(app.frame_notes, clip_rect_points(),
                           ScreenItem{"topic", topic.name, std::nullopt, open ? Expanded::Yes : Expanded::No, false,
                                      item_rect_points()});
        if (open) {
            ImGui::PushID(topic.name.c_str());
            show_topic_rows(app, p, *model, topic, revealing, width);
            ImGui::PopID();
        }
    }
}

void show_results(App& app, const Palette& p, const std::vector<NavigationHit>& hits, const SearchKeys& keys,
                  float width) {
    if (hits.empty()) {
        label(nothing_matches, p.text_muted, "proportional", 14.5f);
        return;
    }
    const float z = zoom_factor();
    // Counts from 1 like the action it feeds, so 0 means no row was clicked.
    size_t clicked = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        const NavigationHit& hit = hits[i];
        // The buttons share one label, so the index is what tells them apart.
        ImGui::PushID(int(i));
        ImGui::InvisibleButton("##result", ImVec2(std::max(width, 1.0f), result_row_height * z));
        ImGui::PopID();
        bool hovered = ImGui::IsItemHovered();
        if (ImGui::IsItemClicked()) clicked = i + 1;
        record_item_region(app.frame_notes, fmt::format("result:{}", i + 1));
        bool selected = i == app.selected_search_result;
        // Rows scrolled out of sight still take up their space, which keeps the scroll range
        // right, but are not painted.
        if (ImGui::IsItemVisible()) {
            ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            ImDrawList* painter = ImGui::GetWindowDrawList();
            if (selected) painter->AddRectFilled(min, max, to_imgui(p.accent_soft), 8 * z);
            else if (hovered) painter->AddRectFilled(min, max, to_imgui(p.raised_strong), 8 * z);
            if (paint_text_line(painter, hit.name, selected ? p.accent : p.text, false,
                                ImVec2(min.x + 10 * z, min.y + 6 * z), 14, width / z - 20))
                wrapped_tooltip(hit.name);
            paint_text_line(painter, fmt::format("{} \u00b7 {}", hit.model_display, hit.topic), p.text_faint, false,
                            ImVec2(min.x + 10 * z, min.y + 26 * z), 12, width / z - 20);
        }
        if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // Follows the selection only on an arrow press, leaving the wheel free otherwise, and
        // moves just far enough. With a view from 100 to 300, a row from 280 to 326 is aligned to
        // the bottom edge, while a row already in full view causes no scroll.
        if (selected && hits.size() > 1 && (keys.down || keys.up)) {
            Rect clip = clip_rect_points(), row = item_rect_points();
            if (row.y0 < clip.y0) ImGui::SetScrollHereY(0.0f);
            else if (row.y1 > clip.y1) ImGui::SetScrollHereY(1.0f);
        }
    }
    if (clicked) app.pending_actions.push_back(act::Choose{clicked});
}

}  // namespace

// Also used for the search box's own list in each frame, so the position of a hit here is the
// index that the selection refers to.
std::vector<NavigationHit> navigation_hits(const std::string& text) {
    std::vector<NavigationHit> out;
    for (const SearchHit& hit : search_model(text, search_limit))
        out.push_back(NavigationHit{hit.key, hit.name, hit.topic, hit.model_display, std::string(hit.model_id)});
    return out;
}

void show_navigation(App& app, const Palette& p) {
    const float z = zoom_factor();
    std::vector<NavigationHit> hits;
    SearchKeys keys = show_search_field(app, p, hits);
    ImGui::Dummy(ImVec2(0, 8 * z - ImGui::GetStyle().ItemSpacing.y));

    ImVec2 size = ImGui::GetContentRegionAvail();
    // A panel too low for its list notes that it has no room, so that a scroll to it names the scale
    // that shows it.
    record_scroll_room(app.frame_notes, "navigation", std::max(0.0f, size.y / z));
    // Must stop here, since a child window given a zero or negative size would take its size from
    // the remaining space instead.
    if (size.x <= 0 || size.y <= 0) return;
    // Has to precede BeginChild, as it applies to the next window begun. The -1 leaves the
    // horizontal scroll alone, and the offset is turned from points into pixels.
    if (auto offset = take_scroll_request(app.scroll_request, app.last_frame_notes, "navigation"))
        ImGui::SetNextWindowScroll(ImVec2(-1.0f, *offset * z));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool shown = ImGui::BeginChild("list", size, false);
    ImGui::PopStyleVar();
    if (shown) {
        const float list_w = std::max(1.0f, ImGui::GetContentRegionAvail().x - 4 * z);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * z, 2 * z));
        // Text of spaces only counts as blank and keeps the tree, although the hits were already
        // computed for it.
        if (tal::text::trim(app.search_text).empty()) show_topic_tree(app, p, list_w);
        else show_results(app, p, hits, keys, list_w);
        ImGui::PopStyleVar();
        record_scroll_offset(app.frame_notes, "navigation", ImGui::GetScrollY() / z);
    }
    // The toolkit requires this call even when BeginChild returned false, so it stays outside the
    // condition.
    ImGui::EndChild();
}

}  // namespace talvio
