#include "window/content.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "base/identity.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"
#include "ui/page_layout.hpp"
#include "app/reading_rules.hpp"
#include "window/answer_view.hpp"
#include "window/app.hpp"
#include "window/cards.hpp"
#include "window/explanation.hpp"
#include "window/figures_panel.hpp"
#include "window/inputs_form.hpp"
#include "window/fonts.hpp"
#include "window/overview_page.hpp"
#include "window/panel_util.hpp"
#include "window/reading_panel.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// The frames after the first in which a row to reveal is brought into view again.
constexpr int reveal_retries_most = 3;

// What the capability page's panels and tab strips report back in one frame.
struct PageOutput {
    std::vector<Action> actions;
    bool edited = false;
};

AnswerShape answer_shape(const CapabilityPage& page) {
    AnswerShape shape;
    if (!page.answer) return shape;
    const Answer& a = *page.answer;
    shape.present = true;
    shape.solved = a.solved;
    shape.message_bytes = a.message.size();
    // The estimate only asks whether the first value is longer than 40 characters.
    shape.first_row_chars = a.rows.empty() ? 0 : tal::text::char_count(tal::text::char_slice(a.rows[0].display, 0, 41));
    shape.rows = a.rows.size();
    shape.has_formula_line = !a.formula_line.empty();
    return shape;
}

// What the answer card's measure holds for: the page, the answer (by its computation) and the
// width of the page's body, to the point.
std::string answer_measure_key(const App& app, const CapabilityPage& page, float width) {
    if (!page.answer) return std::string();
    return fmt::format("{}/{}/{}", page.key, app.compute_counter, int(std::lround(width)));
}

// A row of tab chips, left to right and centred vertically in the strip (points).
void show_tab_strip(App& app, const Palette& p, const Rect& strip, const std::vector<std::pair<std::string, int>>& tabs,
                    int selected, PageOutput& out) {
    if (!has_area(strip)) return;
    const float z = zoom_factor();
    float x = strip.x0 * z;
    for (const auto& [label, number] : tabs) {
        static constexpr const char* names[] = {"inputs", "figures", "explanation"};
        ImGui::PushID(number);
        ImGui::SetCursorScreenPos(ImVec2(x, (strip.y0 + strip.y1) / 2 * z - 14 * z));
        Response r = chip(p, label, number == selected);
        record_item_region(app.frame_notes, fmt::format("tab:{}", names[number]));
        if (r.clicked) out.actions.push_back(act::SelectTab{Tab(number)});
        x = r.max.x + ImGui::GetStyle().ItemSpacing.x;
        ImGui::PopID();
    }
}

// Scrolls the page so that `top` (points) stands a little below the top of the page's view; false
// when the page is there already (or can go no further).
bool scroll_page_to(float top, ImGuiWindow* page) {
    const float z = zoom_factor();
    const float wanted = page->Scroll.y + top * z - page->InnerClipRect.Min.y - page_reveal_margin * z;
    const float scroll = landed_scroll(wanted, page->ScrollMax.y);
    if (scroll == page->Scroll.y) return false;
    ImGui::SetScrollY(page, scroll);
    return true;
}

// A scroll asked for a card of a page that scrolls first brings the card into the page's view; the
// card takes the request in the frame it shows.
void reveal_requested_card(const ScrollRequest& request, const PageGeometry& g, ImGuiWindow* page) {
    std::optional<Rect> card;
    if (request.area == "answer") card = g.answer;
    else if (request.area == "inputs") card = g.inputs;
    else if (request.area == "explanation") card = g.explanation;
    if (!card || !has_area(*card)) return;
    const float z = zoom_factor();
    const float delta = card_reveal_delta(card->y0, card->y1, page->InnerClipRect.Min.y / z,
                                          page->InnerClipRect.Max.y / z, request.mode == ScrollMode::Bottom);
    if (delta != 0) ImGui::SetScrollY(page, landed_scroll(page->Scroll.y + delta * z, page->ScrollMax.y));
}

// The panel of the tab chosen last comes into the view of a page that scrolls, its top first (the
// figures card's picture, on the figures tab). The
// page's range follows the panel a frame late, so the panel is brought again in the next frame
// while it is not there yet and the page still moves.
void reveal_tab_panel(App& app, CapabilityPage& page, const PageGeometry& g, ImGuiWindow* page_scroll) {
    page.reveal_tab_panel = false;
    if (!page_scroll) return;
    const std::optional<Rect>& panel = page.tab == PageTab::Figures       ? g.figures
                                       : page.tab == PageTab::Explanation ? g.explanation
                                                                          : g.inputs;
    if (!panel || !has_area(*panel)) return;
    const float z = zoom_factor();
    const float view_y0 = page_scroll->InnerClipRect.Min.y / z, view_y1 = page_scroll->InnerClipRect.Max.y / z;
    // On the figures tab the figure's picture is what is brought into view, where the last frame
    // drew it in its card; until a frame has, the card's foot, below its heading and chips.
    float y0 = panel->y0, y1 = panel->y1;
    bool foot_first = false;
    if (page.tab == PageTab::Figures) {
        if (const auto& span = app.last_frame_notes.figure_picture_span) {
            y0 = panel->y0 + span->first;
            y1 = panel->y0 + span->second;
        } else if (!page.figures.empty()) {
            // The next frame, which has drawn the picture, brings it.
            foot_first = true;
            page.reveal_tab_panel = true;
        }
    }
    // A panel that already shows as much as a scroll to it would is left where it stands.
    const float shown = std::min(y1, view_y1) - std::max(y0, view_y0);
    if (shown >= std::min({least_scroll_room, y1 - y0, view_y1 - view_y0}) && !foot_first) return;
    const float delta = card_reveal_delta(y0, y1, view_y0, view_y1, foot_first);
    if (delta == 0) return;
    // The toolkit's own range is the last frame's, before the panel came: the range is taken from
    // the page's bottom as laid out now (the scroll area has no padding).
    const float largest = std::max(0.0f, page_scroll->Scroll.y + g.bottom * z + 1 - page_scroll->InnerRect.Max.y);
    const float scroll = landed_scroll(page_scroll->Scroll.y + delta * z, largest);
    if (std::abs(scroll - page_scroll->Scroll.y) < 0.5f) return;
    ImGui::SetScrollY(page_scroll, scroll);
    app.frame_notes.scroll_moving = true;
    page.reveal_tab_panel = true;
}

// The least height in points of the page's view under its heading on the figures tab.
constexpr float least_figure_view = 200;

// The heading block: the topic line, the page's name and its purpose. A reading's banner names the
// capability too: where the body cannot hold the heading and the whole banner, the heading gives
// way, so that the banner is drawn whole.
void show_page_heading(App& app, const Palette& p, const CapabilityPage& page, float width, float body_height,
                       bool reading) {
    const float z = zoom_factor();
    // On the figures tab of a page too low to show a figure under the heading (a projector's
    // scale), the heading gives way to the figure too: the top bar still names the page.
    const bool figure_room = page.tab != PageTab::Figures || page.figures.empty() ||
                             body_height - app.panels.heading_lines_height >= least_figure_view;
    const bool heading = figure_room &&
                         (!reading || body_height >= app.panels.heading_lines_height + app.panels.reading_height);
    app.panels.heading_given_way = heading ? 0 : app.panels.heading_lines_height;
    if (!heading) return;
    // The points the topic line, the name and the space below them take (the purpose line gives
    // way to a banner already in a low window), measured as drawn.
    const float top = ImGui::GetCursorScreenPos().y;
    const IndexModel* model = find_index_model(load_model_index(), page.data.model);
    small_heading(p.text_faint, fmt::format("{} \u00b7 {}", model ? model->display : page.data.model, page.topic),
                  width);
    const bool name_cut = label_at_word(page.name, p.text, "bold", 23, width);
    record_item_region(app.frame_notes, "capability_name");
    if (name_cut) wrapped_tooltip(page.name);
    float lines = ImGui::GetCursorScreenPos().y - top;
    const bool has_purpose = page.description && !page.description->purpose.empty();
    if (purpose_shown(has_purpose, body_height, reading)) {
        label_at_word(page.description->purpose, p.text_muted, "proportional", 14.5f, width);
        wrapped_tooltip(page.description->purpose);
    }
    const float space_top = ImGui::GetCursorScreenPos().y;
    ImGui::Dummy(ImVec2(0, 6 * z - ImGui::GetStyle().ItemSpacing.y));
    lines += ImGui::GetCursorScreenPos().y - space_top;
    app.panels.heading_lines_height = lines / z;
}

// What the page's geometry is computed from, beside the body's rectangle.
struct PageMeasures {
    float answer_estimate = 0;
    FigureShape figures;
    float inputs_least = 0;
    int tab = 0;
    bool explanation_tab = false;
    std::string answer_measure;  // what the answer card's measure holds for

    PageGeometry geometry(float x0, float y0, float x1, float y1) const {
        return page_geometry(x0, y0, x1, y1, answer_estimate, figures, tab, explanation_tab, inputs_least);
    }
};

PageMeasures measure_page(const App& app, const CapabilityPage& page, float width) {
    const float z = zoom_factor();
    PageMeasures m;
    m.figures.count = page.figures.size();
    // Counted at the width the cards have when the page scrolls, which gives way to the scroll bar.
    const float scroll_room = ImGui::GetStyle().ScrollbarSize / z + 8;
    if (!page.figures.empty()) {
        m.figures.first_width = page.figures[0].natural_width;
        m.figures.first_height = page.figures[0].natural_height;
        m.figures.chip_rows = figure_chip_rows(page, std::max(0.0f, width - scroll_room));
    }
    // The answer card asks for what its content took whole when this answer was last drawn at this
    // width, where that is more than the estimate: its last lines are then never cut in half.
    m.answer_measure = answer_measure_key(app, page, width);
    m.answer_estimate = answer_height_estimate(answer_shape(page));
    if (app.panels.answer_needed_for == m.answer_measure)
        m.answer_estimate = std::max(m.answer_estimate, app.panels.answer_needed);
    // The narrow layout's inputs card holds its head and one row whole.
    m.inputs_least = inputs_card_least_height(page.data, std::max(0.0f, width - scroll_room - 2 * 18));
    m.tab = int(page.tab);
    m.explanation_tab = page.wide_tab == WideTab::Explanation;
    return m;
}

void show_tab_strips(App& app, const Palette& p, const CapabilityPage& page, const PageGeometry& g, PageOutput& out) {
    const std::string figures_tab = fmt::format("Figures ({})", page.figures.size());
    if (g.strip == TabStrip::Narrow)
        show_tab_strip(app, p, g.tab_strip, {{"Inputs", 0}, {figures_tab, 1}, {"What this means", 2}}, int(page.tab),
                       out);
    else if (g.strip == TabStrip::Wide)
        show_tab_strip(app, p, g.tab_strip, {{figures_tab, 1}, {"What this means", 2}},
                       page.wide_tab == WideTab::Explanation ? 2 : 1, out);
}

// The answer card, which notes the height its content took for the next frame's layout.
void show_answer_card(App& app, const Palette& p, CapabilityPage& page, const Rect& rect, CardRecord store,
                      const std::string& answer_measure, PageOutput& out) {
    const float z = zoom_factor();
    const bool driven = app.driven;
    std::optional<float> answer_content;  // points
    const float answer_area = draw_card(
        p, rect, {"answer", "answer", "answer"}, store, [&] { show_answer_head(page, p, driven); },
        [&](ReportedRegions& regions) {
            AnswerBodyRects drawn;
            show_answer_body(page, p, rect.height(), drawn, out.actions, app.frame_notes.answer_value_shown);
            if (drawn.copy) regions.emplace_back("copy_button", *drawn.copy);
            if (drawn.value) regions.emplace_back("answer_value", *drawn.value);
            // Both in the window's coordinates, which move alike with its scroll.
            const float start = ImGui::GetCurrentWindow()->DC.CursorStartPos.y;
            answer_content = (ImGui::GetCursorScreenPos().y - start - ImGui::GetStyle().ItemSpacing.y) / z;
        });
    if (answer_content && answer_area > 0) {
        // Only ever more for one answer and width, so that the card's compact and full forms cannot
        // take turns.
        const float needed = std::ceil(rect.height() - answer_area + *answer_content);
        if (app.panels.answer_needed_for != answer_measure) app.panels.answer_needed = 0;
        app.panels.answer_needed = std::max(app.panels.answer_needed, needed);
        app.panels.answer_needed_for = answer_measure;
    }
}

// Where the inputs card stands on the page: its rectangle, the scroll area of a page that scrolls
// (none otherwise), and the height of the page's view below the heading (points); and the input
// asked to take the focus in this frame, if any.
struct InputsPlace {
    Rect rect;
    ImGuiWindow* page_scroll = nullptr;
    float view = 0;
    const std::optional<std::string>& focus_input;
};

void show_inputs_card(App& app, const Palette& p, CapabilityPage& page, const InputsPlace& place, PageOutput& out) {
    const CardRecord store{&app.frame_notes, &app.last_frame_notes, &app.scroll_request};
    const std::optional<std::string>& focus_input = place.focus_input;
    FormOutput form;
    form.actions = &out.actions;
    std::optional<std::string> reveal = std::exchange(page.input_to_reveal, std::nullopt);
    const Rect& rect = place.rect;
    const float rows_height = draw_card(
        p, rect, {"inputs", "inputs", "inputs"}, store,
        [&] {
            ReportedRegions head;
            show_inputs_head(p, form, head);
            for (const auto& [name, r] : head) record_visible_region(app.frame_notes, name, r, clip_rect_points());
        },
        [&](ReportedRegions& regions) {
            show_input_grid(p, page.data, form, focus_input, reveal, place.page_scroll, app.panels.form_field,
                            regions);
        },
        page.data.relation ? std::function<void()>([&] {
            ReportedRegions find;
            show_find_row(p, page.data, form, find);
            for (const auto& [name, r] : find) record_visible_region(app.frame_notes, name, r, clip_rect_points());
        })
                           : std::function<void()>());
    out.edited = out.edited || form.edited;
    // A row revealed while the grid takes its shape may move away again: a scroll bar that comes
    // with the frame narrows the cells, which then stand their labels above their fields and
    // the grid grows. The row is revealed once more while it is not whole, a few frames at most.
    if (reveal && form.rows_drawn && !page.input_to_reveal &&
        std::find(form.rows_in_full.begin(), form.rows_in_full.end(), *reveal) == form.rows_in_full.end() &&
        app.panels.reveal_retries < reveal_retries_most) {
        page.input_to_reveal = reveal;
        ++app.panels.reveal_retries;
    } else if (!reveal) {
        app.panels.reveal_retries = 0;
    }
    estimate_input_cells(page.data, rect.width() - 2 * 18, form);
    app.frame_notes.inputs_in_full = std::move(form.rows_in_full);
    app.frame_notes.input_cell_width = form.cell_width;
    app.frame_notes.input_unit_field = form.unit_field;
    // On a page that scrolls, a row is shown with a margin of the page's view below or above it.
    float room = rows_height;
    if (place.page_scroll) room = std::min(room, place.view - page_reveal_margin);
    app.frame_notes.input_room = room;
    // The window hides the card's rows: the page brings the card up first, and the row is
    // revealed in the frame that draws them.
    if (reveal && !form.rows_drawn && place.page_scroll) {
        // A view too low for the card's head and a row under it shows the rows' area first.
        const float rows_top = rect.y1 - card_margin - rows_height;
        const bool head_and_row = rows_top - rect.y0 + input_row_height <= place.view - 2 * page_reveal_margin;
        if (scroll_page_to(head_and_row ? rect.y0 : rows_top, place.page_scroll)) page.input_to_reveal = reveal;
    }
}

void show_capability_page(App& app, const Palette& p, ImVec2 body_min, ImVec2 max) {
    CapabilityPage& page = *app.page();
    const float z = zoom_factor();
    const float width = std::max(0.0f, (max.x - body_min.x) / z);
    // The inputs panel takes the focus request when it draws; none is kept for a later frame.
    const std::optional<std::string> focus_input = std::exchange(app.focus_input, std::nullopt);

    const bool reading = reading_on_screen(app) != nullptr;
    show_page_heading(app, p, page, width, (max.y - body_min.y) / z, reading);
    PageOutput out;
    if (reading) {
        // What the banner needs whole, and the room the body leaves it, for the next frame and for
        // the scale advice of a question asked.
        const float top = ImGui::GetCursorScreenPos().y / z;
        const float banner = show_reading_card(app, p, out.actions);
        app.panels.reading_height = banner;
        app.panels.reading_room = max.y / z - top;
    }

    // The page's panels in the rectangles of the layout.
    const float cy = ImGui::GetCursorScreenPos().y / z;
    app.panels.page_heading_height = cy - body_min.y / z;
    const PageMeasures measures = measure_page(app, page, width);
    PageGeometry g = measures.geometry(body_min.x / z, cy, max.x / z, max.y / z);
    app.frame_notes.layout = g.layout;
    // When a panel cannot have its least height the panels scroll together below the heading, so
    // that no card is squeezed to a strip; the rectangles are laid out again in the scroll area,
    // whose origin moves with its scroll and whose width gives way to the scroll bar.
    const bool scrolls = g.bottom > max.y / z + 0.5f;
    ImGuiWindow* page_scroll = nullptr;
    if (scrolls) {
        ImGui::SetCursorScreenPos(ImVec2(body_min.x, cy * z));
        ImGui::BeginChild("page-scroll", ImVec2(max.x - body_min.x, std::max(1.0f, max.y - cy * z)), false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar);
        page_scroll = ImGui::GetCurrentWindow();
        const ImVec2 top = ImGui::GetCursorScreenPos();
        const float visible = ImGui::GetWindowHeight();
        const float right = top.x + ImGui::GetContentRegionAvail().x - 8 * z;
        g = measures.geometry(top.x / z, top.y / z, right / z, (top.y + visible) / z);
    }

    if (page_scroll && app.scroll_request) reveal_requested_card(*app.scroll_request, g, page_scroll);
    if (page.reveal_tab_panel) reveal_tab_panel(app, page, g, page_scroll);
    // What the page's view can show of the figures, brought into it as far as they need.
    const float view = max.y / z - cy;
    app.frame_notes.figures_room = std::max(0.0f, g.figures ? std::min(g.figures->height(), view) : view);

    show_tab_strips(app, p, page, g, out);
    CardRecord store{&app.frame_notes, &app.last_frame_notes, &app.scroll_request};
    show_answer_card(app, p, page, g.answer, store, measures.answer_measure, out);
    if (g.inputs) show_inputs_card(app, p, page, {*g.inputs, page_scroll, view, focus_input}, out);
    if (g.figures) figures_panel(app, p, *g.figures, out.actions);
    if (g.explanation)
        draw_card(p, *g.explanation, {"explanation", "details", "explanation"}, store, {}, [&](ReportedRegions&) {
            const ExplanationDrawn drawn = show_explanation(page, p);
            app.frame_notes.explanation = ExplanationShown{clip_rect_points(), drawn.formula_card, drawn.end};
        });
    if (scrolls) {
        // The content's extent is what gives the scroll area its range.
        ImGui::SetCursorScreenPos(ImVec2(g.answer.x0 * z, g.bottom * z));
        ImGui::Dummy(ImVec2(1, 1));
        ImGui::EndChild();
    }

    if (out.edited) {
        page.edited = true;
        app.edited_at = std::chrono::steady_clock::now();
    }
    for (Action& action : out.actions) app.pending_actions.push_back(std::move(action));
}

}  // namespace

void show_content(App& app, const Palette& p) {
    // The panel's available rectangle, taken at the start.
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImVec2 avail = ImGui::GetContentRegionAvail();
    ImVec2 max(min.x + avail.x, min.y + avail.y);
    show_not_read_card(app, p);
    ImVec2 body_min = ImGui::GetCursorScreenPos();

    OverviewStore store{&app.frame_notes, &app.last_frame_notes, &app.scroll_request, &app.pending_actions};
    if (std::holds_alternative<StartView>(app.view)) {
        store.home = true;
        show_overview_page(store, p, model_id, body_min, max);
        return;
    }
    if (const auto* model = std::get_if<ModelView>(&app.view)) {
        show_overview_page(store, p, model->model, body_min, max);
        return;
    }
    show_capability_page(app, p, body_min, max);
}

}  // namespace talvio
