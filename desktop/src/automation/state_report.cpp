/*
 * Turns the current state of the window into one JSON document that a script or control client can
 * read. state_report is the entry: it finds the open page and the model's index row, then gathers
 * one object per section from small builders that read the App and change nothing. Two sources
 * meet here: current state, such as texts, form inputs and the answer, and the notes of the last
 * drawn frame, such as regions, layout and visible navigation rows. The two can differ until the
 * next frame is drawn, which is why the report also carries an "idle" flag taken from the runner.
 * A section that does not apply is either null or left out, depending on the section.
 */
#include "automation/state_report.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "action/state_keys.hpp"
#include "app/operations.hpp"
#include "base/identity.hpp"
#include "base/renderer.hpp"
#include "compute.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"
#include "app/panel_rules.hpp"
#include "app/reading_rules.hpp"
#include "automation/runner.hpp"
#include "automation/targets.hpp"
#include "ui/value_text.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view placeholder = "Ask in words, e.g. {}";
constexpr std::string_view open_path = "{}/{}";
// Used while a page has no answer at all; during a recompute the earlier answer keeps its own
// title.
constexpr std::string_view computing_title = "Computing";
constexpr std::string_view answer_title = "Answer";
}  // namespace msg

namespace {

using tal::json::Value;
namespace key = state_keys;
using Members = std::vector<tal::json::Member>;

// Copies the characters, so the finished document does not depend on the App's strings or on local
// buffers.
Value text(std::string_view s) { return Value::string(std::string(s)); }
Value flag(bool b) { return Value::boolean(b); }
Value count(size_t n) { return Value::number(int64_t(n)); }
Value object(Members members) { return Value::object(std::move(members)); }

// An empty list gives an empty array, not null.
Value texts(const std::vector<std::string>& items) {
    std::vector<Value> out;
    out.reserve(items.size());
    for (const std::string& s : items) out.push_back(text(s));
    return Value::array(std::move(out));
}

// Half away from zero, as every measure that the report rounds.
float rounded(float x) { return std::round(x); }

// A model "m" and a key "k" give "m/k". Navigation rows do not pass through here: they report
// their own payload.
std::string open_text(std::string_view model, std::string_view key) { return fmt::format(msg::open_path, model, key); }

// Hits keep their given order, and search_hit_json turns the position from 0 into a number from 1.
Value hit_list(const std::vector<SearchHit>& hits) {
    std::vector<Value> out;
    out.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) out.push_back(search_hit_json(hits[i], i));
    return Value::array(std::move(out));
}

// The model view names its model directly, a capability page names the one it belongs to, and with
// neither the built-in model_id stands in. The result may point into the App, so state_report
// copies it.
std::string_view view_model(const App& app) {
    if (const auto* m = std::get_if<ModelView>(&app.view)) return m->model;
    if (const CapabilityPage* page = app.page()) return page->data.model;
    return model_id;
}

// Depends on the mode and on the window's width together, so a resize alone can change the result.
bool navigation_shown(const App& app, const ActionContext& ctx) {
    return navigation_wide(app.navigation_mode, ctx.window_width);
}

// Width and height are rounded to whole numbers, the pixel ratio is not. A width of 1279.6 is
// reported as 1280.0, because measure keeps a decimal point.
Value window_json(const App& app, const ActionContext& ctx) {
    return object({{"width", measure(rounded(ctx.window_width))},
                   {"height", measure(rounded(ctx.window_height))},
                   {"pixels_per_point", measure(ctx.pixels_per_point)},
                   {key::theme, text(app.dark_theme ? std::string_view("dark") : key::light)},
                   {"navigation", flag(navigation_shown(app, ctx))},
                   {"renderer", text(renderer_report_name())}});
}

// Runs the search again on the present text instead of reading stored results, so the selected
// index is applied to this fresh list. If it lies beyond the hits, no hit carries "selected"; the
// member is left out, not set to false.
Value search_json(const App& app) {
    std::vector<SearchHit> hits = search_model(app.search_text, search_limit);
    std::vector<Value> out;
    out.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        Value hit = search_hit_json(hits[i], i);
        if (i == app.selected_search_result) hit.add("selected", flag(true));
        out.push_back(std::move(hit));
    }
    return object({{key::text, text(app.search_text)}, {key::results, Value::array(std::move(out))}});
}

// A key that orders floats as IEEE 754's total order does: -0 before +0, every value a place.
int32_t total_order_key(float f) {
    const int32_t bits = std::bit_cast<int32_t>(f);
    // Negative floats grow in magnitude as their bits grow, so flipping the bits below the sign
    // reverses their order. -0.0 has the bits 0x80000000 and becomes -1, just below the 0 of +0.0.
    // A plain float comparison would break the sort's ordering rules on NaN; these integers
    // cannot.
    return bits < 0 ? int32_t(bits ^ 0x7fffffff) : bits;
}

// Rows are listed when the navigation is shown and the search box is blank; otherwise the array is
// empty while "shown" still tells whether the panel is there.
Value navigation_json(const App& app, const ActionContext& ctx) {
    const bool shown = navigation_shown(app, ctx);
    std::vector<Value> rows;
    if (shown && tal::text::trim(app.search_text).empty()) {
        std::vector<const ScreenItem*> items;
        for (const ScreenItem& item : app.last_frame_notes.screen_items)
            if (item.visible) items.push_back(&item);
        // Sorts by top edge so that rows read from top to bottom. The sort is stable: items with
        // the same top edge keep the order in which the frame noted them.
        std::stable_sort(items.begin(), items.end(), [](const ScreenItem* a, const ScreenItem* b) {
            return total_order_key(a->rect.y0) < total_order_key(b->rect.y0);
        });
        for (const ScreenItem* item : items) {
            Members row{{"kind", text(item->kind)}, {key::text, text(item->label)}};
            // "open", "expanded" and "selected" are added where they apply. A missing "expanded"
            // means the row cannot expand, which differs from false, a row that is closed.
            if (item->payload) row.emplace_back(key::open, text(*item->payload));
            if (item->expanded != Expanded::NotApplicable)
                row.emplace_back("expanded", flag(item->expanded == Expanded::Yes));
            if (item->selected) row.emplace_back("selected", flag(true));
            rows.push_back(object(std::move(row)));
        }
    }
    return object({{key::shown, flag(shown)}, {"rows", Value::array(std::move(rows))}});
}

// Null while no notice stands. Otherwise it pairs the last question with the notice's message and
// its closest hits.
Value not_read_json(const App& app) {
    if (!app.not_read_notice) return Value::null();
    return object({{"question", text(app.last_question)},
                   {key::message, text(app.not_read_notice->message)},
                   {key::closest, hit_list(app.not_read_notice->closest)}});
}

Value model_page_json(const App& app, const IndexModel& row) {
    size_t total = 0;
    std::vector<Value> topics;
    // Adds up the capabilities over the topics: topics with 3 and 4 give a total of 7.
    for (const IndexTopic& topic : row.topics) {
        total += topic.caps.size();
        std::vector<Value> caps;
        // A capability counts as visible when the last frame noted a region under the name built
        // here, the prefix from region_name followed by the id. Both sides must form that name
        // alike, or every row would read as not visible.
        for (const CapabilityTriple& cap : topic.caps)
            caps.push_back(object({{key::name, text(cap.title)},
                                   {key::open, text(open_text(row.id, cap.id))},
                                   {"visible", flag(app.last_frame_notes.regions.count(
                                                        std::string(region_name("capability:<id>")) + cap.id) > 0)}}));
        topics.push_back(object({{key::name, text(topic.name)}, {"capabilities", Value::array(std::move(caps))}}));
    }
    return object({{key::name, text(row.display)},
                   {"field", text(row.field)},
                   {"summary", text(row.summary)},
                   {key::version, text(row.version)},
                   {"capabilities", count(total)},
                   {"topics", Value::array(std::move(topics))}});
}

// Each region becomes x, y, width and height in pixels, scaled by pixels_per_point, while
// window_json reports its size without that factor. Position and size are rounded separately, so
// their sum can miss the rounded far edge by one: at a ratio of 1.5, edges 1 and 2 give x 2 and
// width 2, though the far edge is 3.
Value rects_json(const App& app, const ActionContext& ctx) {
    const float p = ctx.pixels_per_point;
    Members out;
    for (const auto& [name, r] : app.last_frame_notes.regions)
        out.emplace_back(name,
                         Value::array({measure(rounded(r.x0 * p)), measure(rounded(r.y0 * p)),
                                       measure(rounded((r.x1 - r.x0) * p)), measure(rounded((r.y1 - r.y0) * p))}));
    return object(std::move(out));
}

// ---- The capability page's sections ----

bool same_place(const SearchHit& hit, const CapabilityPage& page) {
    // Model and key must both match; the key alone does not name a place.
    return hit.model_id == page.data.model && hit.key == page.key;
}

Value tab_json(const App& app, const CapabilityPage& page) {
    // The layout is known by the exact text that the frame noted. A layout that matches neither
    // text has no tab and gives null, so rewording one where it is noted must be matched here.
    const std::string_view layout = app.last_frame_notes.layout;
    if (layout == "narrow") {
        switch (page.tab) {
        case PageTab::Inputs: return text("inputs");
        case PageTab::Figures: return text("figures");
        case PageTab::Explanation: return text("explanation");
        }
    }
    if (layout == "wide, figures and explanation as tabs")
        return text(page.wide_tab == WideTab::Explanation ? "explanation" : "figures");
    return Value::null();
}

// Empty when the page has no description, so the report's "purpose" stays a string and is never
// null.
std::string purpose(const CapabilityPage& page) { return page.description ? page.description->purpose : std::string(); }

Value capability_json(const App& app, const CapabilityPage& page) {
    return object({{key::id, text(page.key)},
                   {key::name, text(page.name)},
                   {"topic", text(page.topic)},
                   {key::open, text(open_text(page.data.model, page.key))},
                   {"purpose", text(purpose(page))},
                   {"worked_example", flag(!page.edited)},
                   {"layout", text(app.last_frame_notes.layout)},
                   {key::tab, tab_json(app, page)}});
}

// Describes how the last question was read, as seen from the open page. The page may be another
// capability than the one the reading chose, and several members depend on that.
Value reading_json(const App& app, const CapabilityPage& page) {
    const QuestionReading* reading = reading_on_screen(app);
    if (!reading) return Value::null();
    const bool own = same_place(reading->capability, page);
    // An empty outcome counts as incomplete, like the two named ones.
    const bool incomplete = reading->outcome == "AMBIGUOUS" || reading->outcome == "NEEDS_INPUT" ||
                            reading->outcome.empty();
    // The values belong to the reading's own capability, so on another page the list stays empty
    // instead of showing symbols that the page may not have.
    std::vector<Value> values;
    if (own)
        for (const ReadValue& v : reading->values)
            values.push_back(object({{key::symbol, text(v.symbol)},
                                     {key::value, text(drop_point_zero(v.value))},
                                     {key::unit, text(v.unit)}}));
    std::vector<Value> others;
    const std::vector<const SearchHit*> hits = find_on_screen(*reading, page.data.model, page.key);
    for (size_t i = 0; i < hits.size(); ++i) others.push_back(search_hit_json(*hits[i], i));
    // "closest match" needs three things: the reading's own page, no answer, and an incomplete
    // outcome. NEEDS_INPUT without an answer gives it there; with another capability's page open
    // the same reading is "read as" with "your_choice" true.
    return object(
        {{"question", text(app.last_question)},
         {"status", text(own && !reading->has_answer && incomplete ? "closest match" : "read as")},
         {key::capability, text(page.name)},
         {"your_choice", flag(!own)},
         {key::values, Value::array(std::move(values))},
         {key::message, reading_message_shown(own, *reading, page.answer) ? text(reading->message) : Value::null()},
         {key::other_readings, Value::array(std::move(others))}});
}

Value answer_json(const CapabilityPage& page) {
    // Without an answer the state is "computing" whatever the page's own flag says, and just two
    // members are reported.
    if (!page.answer) return object({{key::state, text("computing")}, {key::title, text(msg::computing_title)}});
    const Answer& a = *page.answer;
    // During a recompute the state says "computing", while the title, outcome and values below
    // still come from the earlier answer. A reader that needs the new result must check the state
    // first.
    const std::string_view state = page.computing ? std::string_view("computing")
                                   : a.solved     ? key::answered
                                                  : key::refused;
    Members out{{key::state, text(state)},
                {key::title, text(a.solved ? msg::answer_title : outcome_headline(a.outcome))},
                {"outcome", text(a.outcome)},
                {"worked_example", flag(!page.edited)}};
    // Follows the answer itself, not the state: a solved one carries values, method and
    // assumptions, any other carries a message instead.
    if (a.solved) {
        std::vector<Value> rows;
        for (const AnswerRow& r : a.rows)
            rows.push_back(object({{key::symbol, text(r.name)},
                                   {key::meaning, text(r.label)},
                                   {key::value, text(r.display)},
                                   {key::unit, text(r.unit)},
                                   {"digits", text(r.exact)}}));
        out.emplace_back(key::values, Value::array(std::move(rows)));
        out.emplace_back("method", text(a.formula_line));
        out.emplace_back("assumptions", texts(a.assumptions));
    } else {
        out.emplace_back(key::message, text(a.message));
    }
    return object(std::move(out));
}

// For an input without a unit both unit members are empty strings, even if the form holds unit
// text. Choices are filled for the type "choice" and are an empty array for other types.
Value input_field_json(const FormInput& in) {
    const bool unitless = !has_unit(in.unit);
    return object({{key::symbol, text(in.symbol)},
                   {key::meaning, text(in.label)},
                   {key::value, text(in.value_text)},
                   {key::unit, text(unitless ? std::string() : in.unit_text)},
                   {key::unit_default, text(unitless ? std::string() : in.unit)},
                   {key::type, text(in.type)},
                   {"optional", flag(!in.required)},
                   {key::choices, texts(in.type == "choice" ? in.choices : std::vector<std::string>())}});
}

Value inputs_json(const CapabilityPage& page) {
    const CapabilityData& data = page.data;
    Value find = Value::null();
    // "find" is filled for a relation alone and is null otherwise. A relation without a target yet
    // gives an empty symbol.
    if (data.relation) {
        const std::string symbol = data.target.value_or(std::string());
        std::string meaning;
        for (const FormInput& in : data.inputs)
            if (in.symbol == symbol) {
                meaning = in.label;
                break;
            }
        find = object({{key::symbol, text(symbol)}, {key::meaning, text(meaning)}});
    }
    std::vector<Value> fields;
    // The target is what gets solved for, so it is left out of the fields. With inputs F, m and a
    // and the target F, "find" names F and the fields are m and a.
    for (const FormInput& in : data.inputs)
        if (!(data.target && *data.target == in.symbol)) fields.push_back(input_field_json(in));
    return object({{key::find, std::move(find)}, {key::fields, Value::array(std::move(fields))}});
}

Value figures_json(const App& app, const CapabilityPage& page) {
    // Taken from the last frame, since the drawing decides whether figures stand together or one
    // at a time.
    const bool one_at_a_time = app.last_frame_notes.figures_one_at_a_time;
    const size_t n = page.figures.size();
    std::vector<Value> items;
    for (size_t i = 0; i < n; ++i) {
        const FigureView& f = page.figures[i];
        items.push_back(object({{key::index, count(i + 1)},
                                {key::title, text(f.entry.title)},
                                {"kind", text(f.entry.kind)},
                                {"caption", text(f.entry.caption)}}));
    }
    // The empty case is tested first, so a page without figures reports "none" in either
    // arrangement.
    return object({{"count", count(n)},
                   {key::shown, text(n == 0          ? std::string_view("none")
                                     : one_at_a_time ? key::one_at_a_time
                                                     : std::string_view("all"))},
                   {key::current, one_at_a_time ? count(page.selected_figure + 1) : Value::null()},
                   {key::items, Value::array(std::move(items))}});
}

// Flattens the styled runs to one line: style 1 is written as ^(...), style 2 as _(...), and other
// runs as they are. The runs "x" and "2" with style 1 give x^(2).
Value formula_json(const CapabilityPage& page) {
    if (!page.description) return Value::null();
    std::string joined;
    for (const EqRun& run : page.description->eq) {
        if (run.style == 1) joined += "^(" + run.text + ")";
        else if (run.style == 2) joined += "_(" + run.text + ")";
        else joined += run.text;
    }
    std::string_view trimmed = tal::text::trim(joined);
    // A description whose runs are blank reports null, the same as no description.
    return trimmed.empty() ? Value::null() : text(trimmed);
}

Value explanation_json(const CapabilityPage& page) {
    // The text needs an answer that is solved and has an explanation; the formula, purpose and
    // conditions come from the description and are reported without one.
    const bool has_text = page.answer && page.answer->solved && page.answer->explanation;
    std::vector<std::string> holds;
    // A condition that is a JSON string is given as its plain text; any other kind is written out
    // as JSON, so the list holds strings throughout.
    if (page.description)
        for (const Value& c : page.description->conditions)
            holds.push_back(c.is_string() ? c.text() : tal::json::write(c));
    return object({{key::text, has_text ? text(*page.answer->explanation) : Value::null()},
                   {"formula", formula_json(page)},
                   {"purpose", text(purpose(page))},
                   {"holds_when", texts(holds)}});
}

Value enlarged_json(const App& app, const CapabilityPage& page) {
    // The index is kept in the App, apart from the page's figures, so it is checked against their
    // count before use. An index past the end reads as nothing enlarged.
    if (!app.enlarged_index || *app.enlarged_index >= page.figures.size()) return Value::null();
    const FigureView& f = page.figures[*app.enlarged_index];
    return object({{key::index, count(*app.enlarged_index + 1)},
                   {"of", count(page.figures.size())},
                   {key::title, text(f.entry.title)},
                   {"caption", text(f.entry.caption)}});
}

}  // namespace

Value measure(float value) {
    // JSON has no notation for infinity or NaN, so those become null.
    if (!std::isfinite(value)) return Value::null();
    char buffer[64];
    // Writes the shortest text that reads back as the same float, which fits easily in 64
    // characters. Going through double instead would turn 0.1 into a long tail of digits.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, end);
    // Text made of digits and a minus alone gets ".0", so a measure looks like a float at whole
    // values too: 12 becomes 12.0, while 0.5 and 1e+20 stay as they are.
    if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
    return Value::number_text(std::move(out));
}

std::string renderer_report_name() {
    std::optional<Renderer> r = current_renderer();
    return r ? std::string(renderer_display_name(*r)) : std::string("none");
}

// The position counts from 0 and the reported index from 1, so the first hit is 1.
Value search_hit_json(const SearchHit& hit, size_t position) {
    return object({{key::index, count(position + 1)},
                   {key::name, text(hit.name)},
                   {key::model, text(hit.model_display)},
                   {"topic", text(hit.topic)},
                   {key::open, text(open_text(hit.model_id, hit.key))}});
}

Value state_report(const App& app, const ActionContext& ctx) {
    const std::string title = app_title();
    const CapabilityPage* page = app.page();
    const std::string model(view_model(app));
    // The row is null when the index does not hold the model. The name then falls back to the id,
    // and field and version become null.
    const IndexModel* row = find_index_model(load_model_index(), model);
    const std::string model_name = row ? row->display : model;

    Members doc;
    doc.reserve(20);
    doc.emplace_back(key::app,
                     object({{key::title, text(title)}, {key::version, text(program_version)}, {"models", count(1)}}));
    doc.emplace_back(key::window, window_json(app, ctx));
    doc.emplace_back(key::view, text(page ? key::capability_view : key::model_view));
    doc.emplace_back(key::model, object({{key::id, text(model)},
                                         {key::name, text(model_name)},
                                         {"field", row ? text(row->field) : Value::null()},
                                         {key::version, row ? text(row->version) : Value::null()}}));
    if (page) doc.emplace_back(key::capability, capability_json(app, *page));
    // The path starts with the model; an open capability page adds a second entry.
    std::vector<Value> path{object({{key::name, text(model_name)}, {key::open, text(model)}})};
    if (page)
        path.push_back(
            object({{key::name, text(page->name)}, {key::open, text(open_text(page->data.model, page->key))}}));
    doc.emplace_back(key::path, Value::array(std::move(path)));
    doc.emplace_back(key::search, search_json(app));
    doc.emplace_back("navigation", navigation_json(app, ctx));
    doc.emplace_back("ask", object({{key::text, text(app.ask_text)},
                                    {"placeholder", text(fmt::format(msg::placeholder, ask_box_hint(app)))},
                                    {key::reading, flag(app.reading_in_progress)}}));
    doc.emplace_back(key::not_read, not_read_json(app));
    // These sections exist for an open capability page alone, and the model page takes their place
    // otherwise. Without a page and without an index row neither is written, so a reader must
    // allow for missing members.
    if (page) {
        doc.emplace_back(key::reading, reading_json(app, *page));
        doc.emplace_back(key::answer, answer_json(*page));
        doc.emplace_back(key::inputs, inputs_json(*page));
        doc.emplace_back(key::figures, figures_json(app, *page));
        doc.emplace_back(key::explanation, explanation_json(*page));
        doc.emplace_back(key::enlarged, enlarged_json(app, *page));
    } else if (row) {
        doc.emplace_back("model_page", model_page_json(app, *row));
    }
    doc.emplace_back(key::about, app.about_open ? object({{key::title, text(title)},
                                                          {key::version, text(program_version)},
                                                          {"renderer", text(renderer_report_name())}})
                                                : Value::null());
    // While this is false, the answer may be older than the inputs, and the rectangles and visible
    // flags may be older than the state around them.
    doc.emplace_back("idle", flag(!window_busy(app)));
    doc.emplace_back(key::rects, rects_json(app, ctx));
    return object(std::move(doc));
}

}  // namespace talvio
