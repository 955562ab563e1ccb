#include "window/overview_page.hpp"

#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "data/index.hpp"
#include "app/panel_rules.hpp"
#include "ui/page_layout.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

constexpr float row_height = 27;

void paint_card(ImVec2 min, ImVec2 max, const Palette& p) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    float z = zoom_factor();
    painter->AddRectFilled(min, max, to_imgui(p.card), 14 * z);
    painter->AddRect(min, max, to_imgui(p.border), 14 * z, 0, 1.0f);
}

float line_height(std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::GetTextLineHeight();
}

// One topic card at the cursor, as wide as the column; gives the clicked capability's id.
const CapabilityTriple* show_topic_card(const IndexTopic& topic, const Palette& p, FrameNotes& record) {
    const float z = zoom_factor();
    const float width = ImGui::GetContentRegionAvail().x;
    const float title_h = line_height("bold", 14.5f);
    const float height = (10 + 2 + row_height * float(topic.caps.size()) + 10) * z + title_h;
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + width, min.y + height), to_imgui(p.raised), 10 * z);

    ImGui::PushID(topic.name.c_str());
    const CapabilityTriple* clicked = nullptr;
    ImGui::SetCursorScreenPos(ImVec2(min.x + 14 * z, min.y + 10 * z));
    label_one_line(topic.name, p.text, "bold", 14.5f, std::max(0.0f, width / z - 28));
    float y = min.y + 10 * z + title_h + 2 * z;
    for (const CapabilityTriple& cap : topic.caps) {
        ImGui::SetCursorScreenPos(ImVec2(min.x + 14 * z, y));
        ImGui::PushID(cap.id.c_str());
        if (list_row(p, cap.title, false, false, std::max(1.0f, width - 28 * z)).clicked) clicked = &cap;
        record_item_region(record, "capability:" + cap.id);
        ImGui::PopID();
        y += row_height * z;
    }
    ImGui::PopID();
    ImGui::SetCursorScreenPos(min);
    ImGui::Dummy(ImVec2(width, height + 6 * z));
    return clicked;
}

// The scroll content: the topic cards dealt into equal columns.
const CapabilityTriple* show_topic_columns(const IndexModel& model, const Palette& p, FrameNotes& record) {
    const float z = zoom_factor();
    const float avail = ImGui::GetContentRegionAvail().x / z;
    const float content = std::max(avail - 6, 1.0f);
    const size_t n = topic_column_count(avail);
    const CapabilityTriple* clicked = nullptr;
    if (!ImGui::BeginTable("topics", int(n), ImGuiTableFlags_SizingStretchSame, ImVec2(content * z, 0))) return nullptr;
    ImGui::TableNextRow();
    std::vector<std::vector<size_t>> columns = deal_topics(model.topics.size(), n);
    for (const auto& column : columns) {
        ImGui::TableNextColumn();
        for (size_t i : column)
            if (const CapabilityTriple* c = show_topic_card(model.topics[i], p, record)) clicked = c;
    }
    ImGui::EndTable();
    return clicked;
}

}  // namespace

namespace {

// The header card's height, and the least height the body card needs to show a topic's name and a
// row: a lower page scrolls as a whole instead.
constexpr float header_height = 122, header_gap = 14, least_body = 28 + 2 * row_height + 40;

// The scroll requests the body card's area takes: "model", and on the home view "home" too.
std::optional<float> take_overview_request(const OverviewStore& store) {
    if (auto offset = take_scroll_request(*store.scroll_request, *store.last_frame_notes, "model")) return offset;
    if (store.home) return take_scroll_request(*store.scroll_request, *store.last_frame_notes, "home");
    return std::nullopt;
}

void record_overview_area(const OverviewStore& store, float offset, float room) {
    for (std::string_view name : {std::string_view("model"), std::string_view("home")}) {
        if (name == "home" && !store.home) continue;
        record_scroll_offset(*store.frame_notes, name, offset);
        record_scroll_room(*store.frame_notes, name, room);
    }
}

void draw_overview(const OverviewStore& store, const Palette& p, const IndexModel* model, std::string_view model_id,
                   ImVec2 body_min, ImVec2 body_max, float view_height) {
    const float z = zoom_factor();
    FrameNotes& record = *store.frame_notes;
    size_t capabilities = 0;
    for (const IndexTopic& topic : model->topics) capabilities += topic.caps.size();

    // Header card.
    ImVec2 header_max(body_max.x, body_min.y + header_height * z);
    paint_card(body_min, header_max, p);
    record_pixel_region(record, "model_header", body_min, header_max);
    const float inner_w = std::max(0.0f, (header_max.x - body_min.x) / z - 36);
    ImGui::SetCursorScreenPos(ImVec2(body_min.x + 18 * z, body_min.y + 14 * z));
    ImGui::BeginGroup();
    small_heading(p.text_faint, model->field);
    label_one_line(model->display, p.text, "bold", 26, inner_w);
    label_one_line(model->summary, p.text_muted, "proportional", 14.5f, inner_w);
    wrapped_tooltip(model->summary);
    label(overview_stats_line(capabilities, model->topics.size(), model->version), p.accent, "proportional", 12.5f);
    ImGui::EndGroup();

    // Body card with the scrolling topic cards.
    ImVec2 card_min(body_min.x, header_max.y + header_gap * z);
    if (body_max.y <= card_min.y) return;
    paint_card(card_min, body_max, p);
    record_pixel_region(record, "model", card_min, body_max);
    ImVec2 area_min(card_min.x + 18 * z, card_min.y + 14 * z);
    ImVec2 area_size(body_max.x - 18 * z - area_min.x, body_max.y - 14 * z - area_min.y);
    if (area_size.x <= 0 || area_size.y <= 0) return;

    ImGui::SetCursorScreenPos(area_min);
    if (auto offset = take_overview_request(store)) ImGui::SetNextWindowScroll(ImVec2(-1.0f, *offset * z));
    std::string id = "model:" + std::string(model_id);
    const CapabilityTriple* clicked = nullptr;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool shown = ImGui::BeginChild(id.c_str(), area_size, false);
    ImGui::PopStyleVar();
    if (shown) clicked = show_topic_columns(*model, p, record);
    // The page's view holds the card, or as much of it as its height.
    record_overview_area(store, ImGui::GetScrollY() / z, std::min((body_max.y - card_min.y) / z, view_height));
    ImGui::EndChild();
    if (clicked) store.pending_actions->push_back(act::Open{std::string(model_id), clicked->id});
}

}  // namespace

void show_overview_page(const OverviewStore& store, const Palette& p, std::string_view model_id, ImVec2 body_min,
                        ImVec2 body_max) {
    const IndexModel* model = find_index_model(load_model_index(), model_id);
    if (!model) return;
    const float z = zoom_factor();
    const float view = (body_max.y - body_min.y) / z;
    if (body_max.x <= body_min.x || body_max.y <= body_min.y) {
        // No room for the page: a scroll to its topics names the scale that shows them.
        for (std::string_view name : {"model", "home"})
            if (name == "model" || store.home) record_scroll_room(*store.frame_notes, name, 0);
        return;
    }
    const float whole = header_height + header_gap + least_body;
    if (view >= whole) return draw_overview(store, p, model, model_id, body_min, body_max, view);

    // Too low for the header and the topics' card: the two scroll together, the card keeping its
    // least height, and a scroll asked for the card brings it into the page's view first.
    ImGui::SetCursorScreenPos(body_min);
    ImGui::BeginChild("overview-scroll", ImVec2(body_max.x - body_min.x, body_max.y - body_min.y), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar);
    ImGuiWindow* page = ImGui::GetCurrentWindow();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const ImVec2 bottom(top.x + std::max(1.0f, ImGui::GetContentRegionAvail().x - 8 * z), top.y + whole * z);
    if (const auto& request = *store.scroll_request;
        request && (request->area == "model" || (store.home && request->area == "home"))) {
        const float card_top = top.y / z + header_height + header_gap;
        const float delta = card_reveal_delta(card_top, bottom.y / z, page->InnerClipRect.Min.y / z,
                                              page->InnerClipRect.Max.y / z, request->mode == ScrollMode::Bottom);
        if (delta != 0) ImGui::SetScrollY(page, landed_scroll(page->Scroll.y + delta * z, page->ScrollMax.y));
    }
    draw_overview(store, p, model, model_id, top, bottom, view);
    // The content's extent is what gives the scroll area its range.
    ImGui::SetCursorScreenPos(bottom);
    ImGui::Dummy(ImVec2(1, 1));
    ImGui::EndChild();
}

}  // namespace talvio
