/*
 * Turns an action or a region's name into a place in the window, working from the rectangles
 * recorded for the last frame, and plans the pointer's path to a place. For an action, a candidate
 * name is built first and given out only if the last frame holds it. A name or four typed numbers
 * become a rectangle of pixels, cut to the picture, and an empty one is an error. The glide uses
 * no App at all: it is worked out from the frame rate, the frames written and fractions of the
 * picture.
 */
#include "automation/targets.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tal/num.hpp"
#include "tal/overload.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view no_region = "no region \"{}\" on screen: give x,y,w,h in pixels or one of {}";
constexpr std::string_view outside = "the region \"{}\" is outside the window";
}  // namespace msg

namespace {

using tal::Overload;

std::string_view tab_region(Tab tab) {
    switch (tab) {
    case Tab::Inputs: return region_name("tab:inputs");
    case Tab::Figures: return region_name("tab:figures");
    case Tab::Explanation: return region_name("tab:explanation");
    }
    // Reached only by a value outside the cases above, which then counts as the inputs tab.
    return region_name("tab:inputs");
}

// "{prefix}{n}" with 1 + the figure that the target picks, or none.
std::optional<std::string> figure_name(const App& app, const Target& target, std::string_view prefix) {
    // No titles, or a target that picks none of them, gives no name. The picked index counts from
    // 0 and the names from 1, so index 1 with the prefix "figure:" gives "figure:2".
    auto titles = figure_titles(app);
    if (!titles) return std::nullopt;
    auto index = pick_target(target, *titles);
    if (!index) return std::nullopt;
    return fmt::format("{}{}", prefix, *index + 1);
}

std::optional<std::string> input_region(const App& app, std::string_view name) {
    const CapabilityPage* page = app.page();
    if (!page) return std::nullopt;
    auto index = resolve_input(page->data.inputs, name, page->data.target);
    // The lookup can fail, or succeed without an index; both are ruled out before the double
    // dereference below.
    if (!index || !*index) return std::nullopt;
    return std::string(region_name("input:<symbol>")) + page->data.inputs[**index].symbol;
}

// The name an action's rectangle would have, whether or not it is on screen; target_id makes that
// check. The last, generic handler takes the actions without a handler of their own and gives
// none, so a new kind of action compiles without an entry here and simply has no target.
std::optional<std::string> candidate_name(const App& app, const Action& action) {
    const auto& regions = app.last_frame_notes.regions;
    return std::visit(
        Overload{
            [](const act::Home&) -> std::optional<std::string> { return std::string(region_name("home_button")); },
            [](const act::Search&) -> std::optional<std::string> { return std::string(region_name("search_box")); },
            [](const act::Choose& a) -> std::optional<std::string> {
                return fmt::format("{}{}", region_name("result:<n>"), a.index);
            },
            [](const act::Open& a) -> std::optional<std::string> {
                if (!a.capability) return std::nullopt;
                // The key stays empty when the model or the capability does not resolve; the name
                // is then the bare prefix.
                std::string key;
                if (auto model = resolve_model(a.model))
                    if (auto cap = resolve_capability(*model, *a.capability)) key = *cap;
                return std::string(region_name("capability:<id>")) + key;
            },
            [](const act::Ask&) -> std::optional<std::string> { return std::string(region_name("ask_box")); },
            [&](const act::Set& a) -> std::optional<std::string> {
                // The row the set changes, looked up among the page's inputs as the set looks it
                // up: a row out of view must not lose to one in view whose name differs in case.
                return input_region(app, a.input);
            },
            [](const act::Find&) -> std::optional<std::string> { return std::string(region_name("find")); },
            [](const act::Compute&) -> std::optional<std::string> {
                return std::string(region_name("compute_button"));
            },
            [](const act::Reset&) -> std::optional<std::string> { return std::string(region_name("reset_button")); },
            [](const act::SelectTab& a) -> std::optional<std::string> { return std::string(tab_region(a.tab)); },
            [&](const act::Figure& a) { return figure_name(app, a.target, region_name("figure_tab:<n>")); },
            [&](const act::Enlarge& a) { return figure_name(app, a.target, region_name("figure:<n>")); },
            [](const act::NextFigure&) -> std::optional<std::string> {
                return std::string(region_name("next_button"));
            },
            [](const act::PreviousFigure&) -> std::optional<std::string> {
                return std::string(region_name("previous_button"));
            },
            [&](const act::Reading& a) -> std::optional<std::string> {
                // Only a target given as a number names a reading. If the last frame recorded
                // "closest:<n>" for that number it wins, otherwise the name is "reading:<n>".
                const uint64_t* n = std::get_if<uint64_t>(&a.target);
                if (!n) return std::nullopt;
                std::string closest = fmt::format("{}{}", region_name("closest:<n>"), *n);
                if (regions.count(closest)) return closest;
                return fmt::format("{}{}", region_name("reading:<n>"), *n);
            },
            [](const act::Close&) -> std::optional<std::string> { return std::string(region_name("close_button")); },
            [](const act::About&) -> std::optional<std::string> { return std::string(region_name("about_button")); },
            [](const act::Theme&) -> std::optional<std::string> { return std::string(region_name("theme_button")); },
            [](const act::Nav&) -> std::optional<std::string> { return std::string(region_name("nav_button")); },
            [](const act::CopyAnswer&) -> std::optional<std::string> {
                return std::string(region_name("copy_button"));
            },
            [](const auto&) -> std::optional<std::string> { return std::nullopt; },
        },
        action);
}

// Half away from zero, then truncated to 32 unsigned bits; below zero and NaN give 0.
uint32_t to_u32(float value) {
    // Written as a negated comparison so that NaN, which compares false with everything, gives 0
    // too.
    if (!(value > 0)) return 0;
    // 4294967296 is 2 to the 32nd. Converting a float of that size or more to uint32_t is
    // undefined, so it is capped before the cast.
    if (value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

}  // namespace

bool is_listed_region(std::string_view recorded) {
    for (std::string_view listed : region_names) {
        // For "result:<n>" the '<' is at 7, so "result:3" matches by its first seven characters,
        // while "result:" alone is too short. What follows the prefix is not examined. An entry
        // without '<' must match whole.
        const size_t family = listed.find('<');
        if (family == listed.npos ? recorded == listed
                                  : recorded.size() > family && recorded.starts_with(listed.substr(0, family)))
            return true;
    }
    return false;
}

std::optional<std::string> target_id(const App& app, const Action& action) {
    std::optional<std::string> name = candidate_name(app, action);
    if (name && app.last_frame_notes.regions.count(*name)) return name;
    return std::nullopt;
}

tal::Result<PixelRect> region_in_picture(std::string_view name, const App& app, uint32_t picture_width,
                                         uint32_t picture_height, float pixels_per_point) {
    const auto& regions = app.last_frame_notes.regions;
    float x, y, w, h;
    // A recorded name is tried first; only a name the last frame did not record is read as
    // numbers.
    if (auto it = regions.find(name); it != regions.end()) {
        const Rect& r = it->second;
        const float p = pixels_per_point;
        x = std::round(p * r.x0);
        y = std::round(p * r.y0);
        // The size is rounded by itself, not taken between rounded edges: at scale 1, a side from
        // 10.4 to 20.6 gives x 10 and w 10, though 20.6 alone would round to 21.
        w = std::round(p * (r.x1 - r.x0));
        h = std::round(p * (r.y1 - r.y0));
    } else {
        std::vector<float> numbers;
        size_t start = 0;
        // Splits at the commas and runs once more after the last one, so "10,20,300,40" gives four
        // numbers. They are already pixels and are not scaled.
        while (true) {
            size_t comma = name.find(',', start);
            std::string_view piece = tal::text::trim(
                name.substr(start, comma == name.npos ? name.npos : comma - start));
            if (auto value = tal::parse_float_text(piece)) numbers.push_back(float(*value));
            if (comma == name.npos) break;
            start = comma + 1;
        }
        if (numbers.size() != 4) {
            // The error lists the names recorded for the last frame, so the caller can choose one
            // that exists now.
            std::string names;
            for (const auto& [key, rect] : regions) {
                if (!names.empty()) names += ", ";
                names += key;
            }
            return tal::other_error(fmt::format(msg::no_region, name, names));
        }
        x = numbers[0];
        y = numbers[1];
        w = numbers[2];
        h = numbers[3];
    }
    // Clipping: the corner no further left or up than the window, the size at least a pixel.
    const uint32_t px = to_u32(x < 0 ? 0.0f : x);
    const uint32_t py = to_u32(y < 0 ? 0.0f : y);
    const uint32_t pw = to_u32(w < 1 ? 1.0f : w);
    const uint32_t ph = to_u32(h < 1 ? 1.0f : h);
    // The subtraction is guarded because unsigned values would wrap when the corner lies past the
    // edge. In a picture 800 wide, x 780 with w 50 keeps 20 pixels; x 800 keeps 0 and is reported
    // as outside.
    const uint32_t width = std::min(picture_width > px ? picture_width - px : 0u, pw);
    const uint32_t height = std::min(picture_height > py ? picture_height - py : 0u, ph);
    if (width == 0 || height == 0) return tal::other_error(fmt::format(msg::outside, name));
    return PixelRect{px, py, width, height};
}

tal::Result<PixelRect> region_in_window(const App& app, const ActionContext& ctx, std::string_view name) {
    // The same scale sizes the picture and the region, so both are in the same pixels: 1280 points
    // at 1.5 make 1920.
    const float p = ctx.pixels_per_point;
    const uint32_t w = to_u32(std::round(ctx.window_width * p));
    const uint32_t h = to_u32(std::round(ctx.window_height * p));
    return region_in_picture(name, app, w, h, p);
}

bool aims_at_text(const Action& action) {
    return std::holds_alternative<act::Search>(action) || std::holds_alternative<act::Ask>(action);
}

Glide plan_glide(float fps, uint64_t frames_written, std::optional<Point> start, const FractionRect& target,
                 bool aim_at_text) {
    Glide glide;
    const Point at = aim_at_text ? Point{0.86f, 0.6f} : Point{0.5f, 0.5f};
    // A target at x 0.2 with width 0.5 is aimed at 0.45, or at 0.63 when aiming at text.
    glide.aim = Point{target.x + target.width * at.x, target.y + target.height * at.y};
    const Point from = start.value_or(Point{0.5f, 0.62f});
    // Every count is taken in 32-bit floats: 0.35 x 30 frames is 10.5 there and rounds up to 11.
    const uint64_t n = std::max<uint64_t>(1, round_count(0.7f * fps));
    // At 30 frames a second n is 21. After 100 written frames the highlight starts at 110, halfway
    // through the glide, and ends before 163, which is 42 frames after the glide.
    glide.highlight_first = frames_written + n / 2;
    glide.highlight_end = frames_written + n + round_count(1.4f * fps);
    glide.pointer.reserve(n);
    for (uint64_t i = 1; i <= n; ++i) {
        const float t = std::min(1.0f, float(i) / float(n));
        // Eases in and out: a quarter of the time covers about 0.16 of the way, half covers half.
        // Counting i from 1 leaves out the start point and brings t to 1 on the last frame, at the
        // aim.
        const float s = t * t * (3.0f - 2.0f * t);
        glide.pointer.push_back(Point{from.x + (glide.aim.x - from.x) * s, from.y + (glide.aim.y - from.y) * s});
    }
    glide.hold_frames = round_count(0.35f * fps);
    return glide;
}

}  // namespace talvio
