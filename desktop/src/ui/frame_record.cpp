/*
 * Keeps a record of the frame being drawn and of the one before it. start_frame_record hands the
 * current record over and clears it, so it has to come before the frame's record calls. Scroll
 * offsets stored in one frame become the base from which take_scroll_request measures a relative
 * move in the next.
 */
#include "ui/frame_record.hpp"

#include <algorithm>

namespace talvio {

bool has_area(const Rect& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

Rect intersect(const Rect& a, const Rect& b) {
    // Rectangles that do not meet give reversed edges: x from 0 to 10 and from 20 to 30 yields 20
    // to 10. has_area rejects such a result, and clamp_size would make its width 0.
    return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect clamp_size(const Rect& r) { return Rect{r.x0, r.y0, std::max(r.x1, r.x0), std::max(r.y1, r.y0)}; }

void start_frame_record(FrameRecord& frame_record, FrameRecord& last_frame_record) {
    last_frame_record = std::move(frame_record);
    frame_record = FrameRecord{};
}

void record_region(FrameRecord& record, std::string_view name, const Rect& rect) {
    auto it = record.regions.find(name);
    if (it != record.regions.end())
        it->second = rect;
    else
        record.regions.emplace(std::string(name), rect);
}

void record_visible_region(FrameRecord& record, std::string_view name, const Rect& rect, const Rect& clip) {
    Rect visible = intersect(rect, clip);
    // Testing first keeps reversed or empty rectangles out of the regions.
    if (has_area(visible)) record_region(record, name, visible);
}

void record_screen_item(FrameRecord& record, const Rect& clip, ScreenItem item) {
    // Touching edges do not count as meeting: a row just below the panel is not on screen.
    item.visible = has_area(intersect(item.rect, clip));
    record.screen_items.push_back(std::move(item));
}

void record_scroll_offset(FrameRecord& record, std::string_view area, float offset) {
    auto it = record.scroll_offsets.find(area);
    if (it != record.scroll_offsets.end())
        it->second = offset;
    else
        record.scroll_offsets.emplace(std::string(area), offset);
}

std::optional<float> take_scroll_request(std::optional<ScrollRequest>& pending, const FrameRecord& last_frame_record,
                                         std::string_view area) {
    if (!pending || pending->area != area) return std::nullopt;
    ScrollRequest request = std::move(*pending);
    // Cleared before the mode is looked at, so each request is applied once.
    pending.reset();
    switch (request.mode) {
    case ScrollMode::Top: return 0.0f;
    case ScrollMode::Bottom: return scroll_to_end_offset;
    case ScrollMode::By: break;
    }
    auto it = last_frame_record.scroll_offsets.find(area);
    // An area without an offset in the last record counts from 0, so a move of 40 gives 40.
    float base = it == last_frame_record.scroll_offsets.end() ? 0.0f : it->second;
    return std::max(base + request.amount, 0.0f);
}

}  // namespace talvio
