/*
 * Draws the two cards about a typed question: how it was read, and the notice that it was not.
 * Each card runs its rows inside framed, which paints the background once the height of the
 * content is known, and the rows place their texts and chips through Flow. Clicks are not acted on
 * here: they become queued actions that name a reading or a closest capability by its position,
 * counted from 1. Positions and widths are screen pixels, while sizes written as numbers are
 * mostly points and are multiplied by the zoom.
 */
#include "window/reading_panel.hpp"

#include <cfloat>
#include <functional>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "app/reading_rules.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"
#include "tal/clamp.hpp"

namespace talvio {

namespace {

constexpr float body_points = 14.5f;  // the window's default text size

// The font must be in force while the text is measured, hence the scope. CalcTextSize counts
// everything it is given, so a "##" suffix would add to the width.
float text_size_x(std::string_view text, std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

float line_height(std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::GetTextLineHeight();
}

// Comes on top of the item spacing that the toolkit has already added after the last item.
void add_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points * zoom_factor()); }

// Radius and margins are in points and scaled by framed; the outline stays one pixel thick at any
// zoom.
struct FrameLook {
    Rgba fill, stroke;
    float radius;
    ImVec4 margins;  // left, right, top, bottom (points)
};

// Draws `content` at the cursor inside a frame as wide as the region, painted under it; the
// frame's rectangle in pixels. The cursor ends `space_after` points below the frame.
std::pair<ImVec2, ImVec2> framed(const FrameLook& look, float space_after, const std::function<void()>& content) {
    const float z = zoom_factor();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    const float inner_left = min.x + look.margins.x * z;
    // In a region narrower than its margins the content still gets one pixel, so no width turns
    // negative.
    const float inner_right = std::max(inner_left + 1.0f, min.x + width - look.margins.y * z);
    // The frame's height is known only after the content is drawn, yet the fill must lie beneath
    // it. The content therefore goes to channel 1 and the fill to channel 0, and the merge puts 0
    // first. ImGui does not nest such splits on one draw list, so the content must not call framed
    // or split the list itself.
    painter->ChannelsSplit(2);
    painter->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(inner_left, min.y + look.margins.z * z));
    float bottom = 0;
    {
        RegionRightEdge edge(inner_right);
        // The group turns all rows into one item, whose rectangle gives the lowest edge of the
        // content. No other item may come between EndGroup and the reading of that rectangle.
        ImGui::BeginGroup();
        content();
        ImGui::EndGroup();
        bottom = ImGui::GetItemRectMax().y;
    }
    // At zoom 1, with the top at 100, margins of 8 and content 50 high, the content runs from 108
    // to 158 and the frame ends at 166. A space_after of 10 then leaves the cursor at 176.
    const ImVec2 max(min.x + width, bottom + look.margins.w * z);
    painter->ChannelsSetCurrent(0);
    painter->AddRectFilled(min, max, to_imgui(look.fill), look.radius * z);
    painter->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), to_imgui(look.stroke),
                     look.radius * z, 0, 1.0f);
    painter->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(min.x, max.y));
    // Moving the cursor submits no item, so this empty one tells the layout how far the frame
    // reaches. The cursor is set again after it because Dummy adds item spacing of its own.
    ImGui::Dummy(ImVec2(width, 0));
    ImGui::SetCursorScreenPos(ImVec2(min.x, max.y + space_after * z));
    return {min, max};
}

// A button without a frame of its own; the toolkit's hover colour shows under it.
bool frameless_button(const char* id_text, Rgba colour, ImVec2 at) {
    FontScope font("proportional", body_points);
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool clicked = ImGui::Button(id_text);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    return clicked;
}

// Works out the size ImGui::Button takes for a label, the text plus padding on both sides, so that
// a button can be placed before it is drawn. Font and padding must stay those of frameless_button,
// or close_button no longer ends at the right edge. Pass the visible text only, without the "##"
// part.
ImVec2 frameless_button_size(std::string_view text) {
    FontScope font("proportional", body_points);
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return ImVec2(size.x + style.FramePadding.x * 2, size.y + style.FramePadding.y * 2);
}

// The "✕" at the right end of a row that starts at `top` and is `height` pixels high.
bool close_button(const char* id_text, Rgba colour, float right, float top, float height) {
    // Centred on the row: a button 18 high in a row of 22 starts 2 below the top. One taller than
    // the row starts above it, so callers reserve the larger height.
    const ImVec2 size = frameless_button_size("\u2715");
    const bool clicked = frameless_button(id_text, colour, ImVec2(right - size.x, top + (height - size.y) / 2));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Close");
    return clicked;
}

// Places items left to right from the current line, going on to the next line where the next
// item would pass the right edge.
class Flow {
public:
    explicit Flow(float right) : m_right(right) {}
    // Call with the item's width just before drawing it, and after() just after. With the right
    // edge at 400, the last item ending at 300 and a spacing of 8, an item 90 wide ends at 398 and
    // stays on the line; one 95 wide would reach 403 and starts the next.
    void before(float width) {
        if (m_any && m_last + ImGui::GetStyle().ItemSpacing.x + width <= m_right) ImGui::SameLine();
        m_any = true;
    }
    // Reads the toolkit's last item, so nothing else may be submitted between the drawn item and
    // this call.
    void after() { m_last = ImGui::GetItemRectMax().x; }
    float room() const {
        return m_right - (m_any ? m_last + ImGui::GetStyle().ItemSpacing.x : ImGui::GetCursorScreenPos().x);
    }

private:
    float m_right;
    float m_last = 0;
    // False until the first item, which keeps that item from joining whatever was drawn before the
    // flow.
    bool m_any = false;
};

void flow_text(Flow& flow, std::string_view text, Rgba colour, std::string_view family, float points, float left,
               float right) {
    const float w = text_size_x(text, family, points);
    // A text as wide as the row or wider cannot fit beside another item, so it starts a new line
    // and has the whole row to wrap in.
    flow.before(std::min(w, right - left));
    // A text longer than the rest of the line wraps at the right edge.
    plain_text(text, colour, family, points, std::max(1.0f, right - ImGui::GetCursorScreenPos().x));
    flow.after();
}

// The size 13 must match the font readings_menu sets for its button and entries, which are laid
// out with this width.
float chip_width(std::string_view text) {
    return text_size_x(text, "proportional", 13) + ImGui::GetStyle().FramePadding.x * 2;
}

void readings_menu(const Palette& p, const std::vector<std::string>& labels, FrameNotes& record,
                   std::vector<Action>& actions, Flow& flow) {
    const float z = zoom_factor();
    const std::string text = fmt::format("{} more \u25be", labels.size());
    const char* popup = "##readings_menu";
    // Asked before the button is drawn, because the fill pushed below depends on it. A click in
    // this frame therefore shows in the fill from the next one.
    const bool open = ImGui::IsPopupOpen(popup);
    FontScope font("proportional", 13);
    flow.before(chip_width(text));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.accent));
    // The toolkit's menu button: no fill until hovered, highlighted while its menu is open.
    ImGui::PushStyleColor(ImGuiCol_Button, open ? ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive) : ImVec4(0, 0, 0, 0));
    const std::string id = text + "##readings_menu_button";
    const bool clicked = ImGui::Button(id.c_str());
    ImGui::PopStyleColor(2);
    flow.after();
    record_item_region(record, "readings_menu");
    const ImVec2 below(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
    if (clicked) ImGui::OpenPopup(popup);
    if (!ImGui::IsPopupOpen(popup)) return;
    ImGui::SetNextWindowPos(below, ImGuiCond_Appearing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(readings_menu_max_width * z, FLT_MAX));
    if (ImGui::BeginPopup(popup)) {
        const ImGuiStyle& style = ImGui::GetStyle();
        float widest = 0;
        for (const std::string& label : labels) widest = std::max(widest, chip_width(label));
        // The cap applies to the whole popup, so the padding on both sides is taken off before it
        // limits the entries. Below the cap all entries are as wide as the widest label.
        const float width = std::min(widest, readings_menu_max_width * z - style.WindowPadding.x * 2);
        for (size_t i = 0; i < labels.size(); ++i) {
            // Labels may be equal; the index keeps their toolkit ids apart.
            ImGui::PushID(int(i));
            const std::string entry = labels[i] + "##entry";
            if (ImGui::Button(entry.c_str(), ImVec2(width, 0))) {
                actions.push_back(act::Reading{uint64_t(i + 1)});
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
        }
        ImGui::EndPopup();
    }
}

}  // namespace

void show_question_reading(const Palette& p, const std::string& question, const QuestionReading& reading,
                           bool same_capability, const CapabilityPage& page, FrameNotes& record,
                           std::vector<Action>& actions) {
    const float z = zoom_factor();
    // Tightens the space between rows to 4 points until the pop at the end of the function, so a
    // return added in between would have to pop it too.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4 * z));
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + std::max(0.0f, ImGui::GetContentRegionAvail().x);
    ImDrawList* painter = ImGui::GetWindowDrawList();

    // The question asked, one line in a box, and the close button. Nothing runs under the "✕": in
    // a narrow panel the label is cut before it, and a box that cannot have its least width beside
    // the label takes a line of its own below them.
    {
        const float top = ImGui::GetCursorScreenPos().y;
        const float row_h = 22 * z;
        const float gap = ImGui::GetStyle().ItemSpacing.x;
        const float close_left = right - frameless_button_size("\u2715").x;
        ImGui::SetCursorScreenPos(ImVec2(left, top + (row_h - line_height("proportional", 12.5f)) / 2));
        ImGui::PushClipRect(ImVec2(left, top), ImVec2(std::max(left, close_left - gap), top + row_h), true);
        plain_text("Your question", p.text_faint, "proportional", 12.5f);
        ImGui::PopClipRect();
        // The clip hides part of the label but does not shorten its rectangle, so this is the end
        // of the whole label even where it is cut.
        float box_x = ImGui::GetItemRectMax().x + gap;
        // At zoom 1, with the right edge at 500, the box starting at 100, a button 24 wide and a
        // gap of 8, the wish is 366 and the room before the button 368, so the box is 366 wide.
        // With the right edge at 140 only 8 remain, too few for the least width of 40.
        float box_w = tal::clamp_between(right - box_x - 34 * z, 40 * z, close_left - gap - box_x);
        float box_top = top;
        if (box_w < 40 * z) {
            box_x = left;
            box_w = std::max(1.0f, right - left);
            // Starts below the taller of the row and the button: with a row of 22, a button of 26
            // and a spacing of 4, the box begins 30 lower.
            box_top = top + std::max(row_h, frameless_button_size("\u2715").y) + ImGui::GetStyle().ItemSpacing.y;
        }
        ImGui::SetCursorScreenPos(ImVec2(box_x, box_top));
        // The question is painted straight onto the draw list, which gives no hover; this item
        // supplies the area for the tooltip that shows the text in full.
        ImGui::InvisibleButton("##question", ImVec2(box_w, row_h));
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
            ImGui::TextUnformatted(question.data(), question.data() + question.size());
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        paint_text_line(painter, question, p.text, false,
                        ImVec2(box_x, box_top + (row_h - line_height("proportional", body_points)) / 2), body_points,
                        box_w / z);
        const float button_h = frameless_button_size("\u2715").y;
        if (close_button("\u2715##close_reading", p.text_muted, right, top, row_h))
            actions.push_back(act::CloseReading{});
        // The pieces above were placed by hand, so the block is claimed again as one item from its
        // top. With a row of 22 and a button of 26 it is 26 high, or 30 + 22 = 52 when the box has
        // its own line.
        ImGui::SetCursorScreenPos(ImVec2(left, top));
        ImGui::Dummy(ImVec2(1, std::max(box_top - top + row_h, button_h)));
    }

    // How it was read.
    {
        Flow flow(right);
        flow_text(flow, reading_lead(same_capability, reading.has_answer, reading.outcome), p.text_faint,
                  "proportional", 12.5f, left, right);
        flow_text(flow, page.name, p.accent, "bold", body_points, left, right);
        // The values were read for the reading's own capability, so they are left out when another
        // page is open.
        if (!same_capability) flow_text(flow, "(your choice)", p.text_muted, "proportional", 12.5f, left, right);
        else if (!reading.values.empty())
            flow_text(flow, read_values_text(reading.values), p.text_muted, "proportional", 12.5f, left, right);
    }

    if (reading_message_shown(same_capability, reading, page.answer))
        plain_text(reading.message, p.bad, "proportional", body_points, right - left);

    const std::vector<const SearchHit*> others = find_on_screen(reading, page.data.model, page.key);
    if (!others.empty()) {
        std::vector<std::string> labels;
        // Labels keep the order of the hits, because the queued action and the recorded region
        // name carry only the position in this list.
        for (const SearchHit* hit : others) labels.push_back(reading_label(*hit, page.data.model));
        Flow flow(right);
        // The label sits on the text line of the chips beside it.
        ImGui::AlignTextToFramePadding();
        flow_text(flow, "Other readings", p.text_faint, "proportional", 12.5f, left, right);
        // The estimate is compared in points, so the row's pixels are divided by the zoom: 800
        // pixels at zoom 2 count as 400.
        if (readings_inline(readings_width_estimate(labels), (right - left) / z)) {
            for (size_t i = 0; i < labels.size(); ++i) {
                flow.before(chip_width(labels[i]));
                ImGui::PushID(int(i));
                const Response r = chip(p, labels[i], false);
                ImGui::PopID();
                flow.after();
                record_item_region(record, fmt::format("reading:{}", i + 1));
                if (r.clicked) actions.push_back(act::Reading{uint64_t(i + 1)});
            }
        } else {
            readings_menu(p, labels, record, actions, flow);
        }
    }
    ImGui::PopStyleVar();
}

float show_reading_card(App& app, const Palette& p, std::vector<Action>& actions) {
    const QuestionReading* reading = reading_on_screen(app);
    const CapabilityPage* page = app.page();
    if (!reading || !page) return 0;
    // Model and key must both match; an equal key under another model is a different capability.
    const bool same = reading->capability.model_id == page->data.model && reading->capability.key == page->key;
    auto [min, max] = framed(FrameLook{p.card, p.border, 12, ImVec4(16, 16, 8, 8)}, 10, [&] {
        show_question_reading(p, app.last_question, *reading, same, *page, app.frame_notes, actions);
    });
    record_pixel_region(app.frame_notes, "reading", min, max);
    // Turned back from pixels to points; the 10 points below the frame are not counted.
    return (max.y - min.y) / zoom_factor();
}

void show_not_read_notice(const Palette& p, const App& app, const NotReadNotice& notice, FrameNotes& record,
                          NoticeRequests& requests) {
    const float z = zoom_factor();
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + std::max(0.0f, ImGui::GetContentRegionAvail().x);
    const float width = right - left;

    {
        const float top = ImGui::GetCursorScreenPos().y;
        const float title_h = line_height("bold", 15);
        const float button_h = frameless_button_size("\u2715").y;
        // The row takes the taller of title and button, and both are centred in it, so neither
        // reaches into the question below.
        const float row_h = std::max(title_h, button_h);
        ImGui::SetCursorScreenPos(ImVec2(left, top + (row_h - title_h) / 2));
        plain_text(not_read_title, p.bad, "bold", 15);
        if (close_button("\u2715##close_notice", p.text_muted, right, top, row_h)) requests.close = true;
        ImGui::SetCursorScreenPos(ImVec2(left, top));
        ImGui::Dummy(ImVec2(1, row_h));
    }
    label_one_line(app.last_question, p.text_muted, "proportional", body_points, width / z);
    plain_text(notice.message, p.text, "proportional", body_points, width);
    // With no closest capability the notice ends after the message, and the closing remark is left
    // out as well.
    if (notice.closest.empty()) return;

    add_space(2);
    Flow flow(right);
    ImGui::AlignTextToFramePadding();
    flow_text(flow, closest_label, p.text_muted, "proportional", 12.5f, left, right);
    for (size_t i = 0; i < notice.closest.size(); ++i) {
        const SearchHit& hit = notice.closest[i];
        flow.before(chip_width(hit.name));
        ImGui::PushID(int(i));
        const Response r = chip(p, hit.name, closest_selected(hit, app));
        ImGui::PopID();
        flow.after();
        record_item_region(record, fmt::format("closest:{}", i + 1));
        if (r.clicked) requests.chosen = i + 1;
    }
    plain_text(closest_remark, p.text_faint, "proportional", 12, width);
}

void show_not_read_card(App& app, const Palette& p) {
    if (!app.not_read_notice) return;
    // A copy: the notice may be replaced by the actions performed after the frame.
    const NotReadNotice notice = *app.not_read_notice;
    // The rows only note what was clicked. The requests become actions once the frame is complete,
    // close first if both were made.
    NoticeRequests requests;
    auto [min, max] = framed(FrameLook{p.bad_soft, weaken(p.bad, 0.35f), 12, ImVec4(16, 16, 12, 12)}, 10,
                             [&] { show_not_read_notice(p, app, notice, app.frame_notes, requests); });
    record_pixel_region(app.frame_notes, "not_read", min, max);
    if (requests.close) app.pending_actions.push_back(act::CloseReading{});
    if (requests.chosen) app.pending_actions.push_back(act::Reading{uint64_t(*requests.chosen)});
}

}  // namespace talvio
