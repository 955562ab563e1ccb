/*
 * Collects what one frame draws and answers scroll questions from the frame before.
 * start_frame_notes must run before a frame's first record call, since it moves the notes away and
 * empties the current set. The record functions then fill that set, while take_scroll_request and
 * stays_at_end read the previous one.
 */
#include "ui/frame_notes.hpp"

#include <algorithm>
#include <cmath>

namespace talvio {

bool has_area(const Rect& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

Rect intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect clamp_size(const Rect& r) { return Rect{r.x0, r.y0, std::max(r.x1, r.x0), std::max(r.y1, r.y0)}; }

void start_frame_notes(FrameNotes& frame_notes, FrameNotes& last_frame_notes) {
    last_frame_notes = std::move(frame_notes);
    // A moved-from object has no defined contents, so a fresh one is assigned.
    frame_notes = FrameNotes{};
}

void record_region(FrameNotes& notes, std::string_view name, const Rect& rect) {
    // The map compares with std::less<>, so the lookup needs no std::string; one is made only for
    // a new name.
    auto it = notes.regions.find(name);
    if (it != notes.regions.end()) it->second = rect;
    else notes.regions.emplace(std::string(name), rect);
}

void record_visible_region(FrameNotes& notes, std::string_view name, const Rect& rect, const Rect& clip) {
    Rect visible = intersect(rect, clip);
    // A rectangle wholly clipped away leaves an earlier entry under the same name as it was.
    if (has_area(visible)) record_region(notes, name, visible);
}

void record_screen_item(FrameNotes& notes, const Rect& clip, ScreenItem item) {
    // Touching edges do not count as meeting: a row just below the panel is not on screen.
    item.visible = has_area(intersect(item.rect, clip));
    notes.screen_items.push_back(std::move(item));
}

void record_scroll_offset(FrameNotes& notes, std::string_view area, float offset) {
    auto it = notes.scroll_offsets.find(area);
    if (it != notes.scroll_offsets.end()) it->second = offset;
    else notes.scroll_offsets.emplace(std::string(area), offset);
}

void record_scroll_room(FrameNotes& notes, std::string_view area, float room) {
    auto it = notes.scroll_rooms.find(area);
    if (it != notes.scroll_rooms.end()) it->second = room;
    else notes.scroll_rooms.emplace(std::string(area), room);
}

std::optional<float> take_scroll_request(std::optional<ScrollRequest>& pending, const FrameNotes& last_frame_notes,
                                         std::string_view area) {
    // A request for another area stays pending until that area asks.
    if (!pending || pending->area != area) return std::nullopt;
    ScrollRequest request = std::move(*pending);
    pending.reset();
    switch (request.mode) {
    case ScrollMode::Top: return 0.0f;
    case ScrollMode::Bottom: return scroll_to_end_offset;
    case ScrollMode::By: break;
    }
    auto it = last_frame_notes.scroll_offsets.find(area);
    float base = it == last_frame_notes.scroll_offsets.end() ? 0.0f : it->second;
    // Held at 0 from below but not capped at the content's end: from 30, a move of -50 gives 0.
    return std::max(base + request.amount, 0.0f);
}

bool stays_at_end(const FrameNotes& last_frame_notes, std::string_view area, float offset, float end) {
    if (!last_frame_notes.held_at_end.contains(area)) return false;
    // Half a point: offsets land on whole pixels.
    constexpr float slack = 0.5f;
    if (offset >= end - slack) return true;
    const auto it = last_frame_notes.scroll_offsets.find(area);
    // Covers content that grew: if the end goes from 100 to 160 while the offset is still the
    // recorded 100, the area stays held.
    return it != last_frame_notes.scroll_offsets.end() && std::abs(it->second - offset) < slack;
}

}  // namespace talvio
