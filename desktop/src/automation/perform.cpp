/*
 * Carries out one action on the App and answers with a JSON value or an error text. perform_action
 * picks a handler by the action's kind; the handler checks that what it needs is there, then
 * changes the App's fields or calls an App operation. Names and numbers given by the user are
 * turned into indexes by the resolve functions, over lists built in the same order as what they
 * index. What is on screen is judged from the previous frame's layout record, so a handler needs
 * no display. Scrolling is left as a request in the App, not done here.
 */
#include "automation/perform.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/operations.hpp"
#include "automation/resolve.hpp"
#include "data/search.hpp"
#include "base/identity.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/overload.hpp"
#include "tal/text.hpp"
#include "app/panel_rules.hpp"
#include "app/reading_rules.hpp"
#include "ui/figure_rules.hpp"

namespace talvio {

namespace msg {
// Shown when an action would change or compute a page; reading the figures or the answer without a
// page gives no_capability instead.
constexpr std::string_view no_page = "no capability is open (open one first)";
constexpr std::string_view no_capability = "no capability is open";
constexpr std::string_view no_figure = "there is no figure on screen";
constexpr std::string_view give_question = "give a question";
constexpr std::string_view no_results = "there are no search results (search first)";
constexpr std::string_view results_not = "there are {} search results, not {}";
constexpr std::string_view no_input = "the open capability has no input \"{}\"";
constexpr std::string_view no_unit = "{} has no unit";
constexpr std::string_view procedure = "this capability is a procedure: its outputs are fixed (find is for a formula)";
constexpr std::string_view no_symbol = "the formula has no symbol \"{}\"";
constexpr std::string_view no_reading = "no question's reading is on screen";
// This and other_readings wrap the message of a failed pick, so the user sees which list the name
// or number was looked up in.
constexpr std::string_view closest = "closest capabilities: {}";
constexpr std::string_view other_readings = "other readings: {}";
constexpr std::string_view no_banner = "no question's banner is on screen";
constexpr std::string_view nothing_to_close = "nothing to close (no enlarged figure, no About box)";
constexpr std::string_view not_on_screen = "the {} region is not on screen";
constexpr std::string_view caption_whole = "the caption of figure {} is whole: there is nothing to scroll";
constexpr std::string_view no_caption = "figure {} is whole and has no caption: there is nothing to scroll";
constexpr std::string_view caption_at_end = "the caption of figure {} is at its end: there is nothing more to scroll";
constexpr std::string_view caption_at_top = "the caption of figure {} is at its top: there is nothing above to scroll";
constexpr std::string_view no_answer = "there is no answer to copy";
}  // namespace msg

namespace {

using tal::json::Value;
using Outcome = tal::Result<Value>;

using tal::Overload;

// Replacing the view destroys an open page, so a pointer taken from app.page() before this call
// must not be used after it.
void go_home(App& app) {
    app.view = StartView{};
    app.not_read_notice.reset();
}

// The hits are not kept, only the query: choose runs the same search again with the same limit, so
// the numbers it accepts match the count returned here.
Outcome search(App& app, const act::Search& a) {
    app.search_text = a.query;
    app.selected_search_result = 0;
    size_t n = search_model(a.query, search_limit).size();
    return Value::object({{"results", Value::number(int64_t(n))}});
}

Outcome choose(App& app, const act::Choose& a) {
    std::vector<SearchHit> hits = search_model(app.search_text, search_limit);
    // Results are numbered from 1: with 3 hits, 1 to 3 are taken and 0 and 4 are refused. An empty
    // list gets its own message, which tells the user to search first.
    if (a.index == 0 || a.index - 1 >= hits.size()) {
        if (hits.empty()) return tal::other_error(std::string(msg::no_results));
        return tal::other_error(fmt::format(msg::results_not, hits.size(), a.index));
    }
    app.selected_search_result = size_t(a.index - 1);
    // The reference points into the local list, not into the App, so it stays good while the
    // opening replaces the view.
    const SearchHit& hit = hits[app.selected_search_result];
    open_capability_now(app, hit.model_id, hit.key);
    return Value::null();
}

Outcome open(App& app, const act::Open& a) {
    auto model = resolve_model(a.model);
    if (!model) return model.error();
    // A model alone shows the start view, with current_capability holding the model's id and an
    // empty key.
    if (!a.capability) {
        go_home(app);
        app.current_capability = ModelKey{*model, std::string()};
        return Value::null();
    }
    auto key = resolve_capability(*model, *a.capability);
    if (!key) return key.error();
    // This must have the same form as the payload the rows record, or the test below finds no
    // match: model "a" with key "b" gives "a/b".
    std::string payload = fmt::format("{}/{}", *model, *key);
    bool on_screen = false;
    for (const ScreenItem& item : app.last_frame_notes.screen_items)
        if (item.visible && item.payload == payload) on_screen = true;
    // This comes before the key is emptied below: emptying works on the current_capability that
    // stands after the opening, and leaves the model's id in place.
    open_capability_now(app, *model, *key);
    // A row already on screen is neither opened again in the tree nor scrolled to.
    if (on_screen && app.current_capability) app.current_capability->second.clear();
    return Value::null();
}

Outcome select_tab(App& app, Tab tab) {
    CapabilityPage* page = app.page();
    if (!page) return tal::other_error(std::string(msg::no_page));
    switch (tab) {
    // The wide layout has no Inputs tab, so wide_tab keeps its value here; the other two cases set
    // both, so that a change of layout shows the same panel.
    case Tab::Inputs: page->tab = PageTab::Inputs; break;
    case Tab::Figures:
        page->tab = PageTab::Figures;
        page->wide_tab = WideTab::Figures;
        break;
    case Tab::Explanation:
        page->tab = PageTab::Explanation;
        page->wide_tab = WideTab::Explanation;
        break;
    }
    // Set even when the tab was already chosen, so that choosing it again brings its panel back
    // into view.
    page->reveal_tab_panel = true;
    return Value::null();
}

Outcome step_figure(App& app, bool forward) {
    // The titles serve as the check: success means that a page is open and has at least one
    // figure, so page needs no test below and n is at least 1.
    auto titles = figure_titles(app);
    if (!titles) return titles.error();
    CapabilityPage* page = app.page();
    const size_t n = titles->size();
    // A reference, so the step writes straight to the index it moves: the enlarged figure's while
    // one is enlarged, otherwise the page's own. The other index stays where it was.
    size_t& index = app.enlarged_index ? *app.enlarged_index : page->selected_figure;
    index = forward ? next_figure(index, n) : previous_figure(index, n);
    return Value::null();
}

// `figure` chooses the figure shown one at a time; `enlarge` opens it in the enlarged window.
Outcome pick_figure(App& app, const Target& target, bool enlarge) {
    auto titles = figure_titles(app);
    if (!titles) return titles.error();
    auto index = pick_target(target, *titles);
    if (!index) return index.error();
    // The two choices are separate: enlarging a figure leaves selected_figure alone, and selecting
    // one neither opens nor changes the enlarged window.
    if (enlarge) {
        app.enlarged_index = *index;
        // Enlarged again, the figure is shown anew: its caption starts at its top.
        app.panels.enlarged_shown.reset();
    } else {
        app.page()->selected_figure = *index;
    }
    return Value::null();
}

// Closes one thing per call, the enlarged figure before the About box: with both open, two calls
// are needed and a third is an error.
Outcome close(App& app) {
    if (app.enlarged_index) {
        app.enlarged_index.reset();
        return Value::null();
    }
    if (app.about_open) {
        app.about_open = false;
        return Value::null();
    }
    return tal::other_error(std::string(msg::nothing_to_close));
}

// The enlarged figure's region, where its dialog stands: a figure and caption with nothing to
// scroll say so, and a caption's box at the end a step goes to says that it is there, for a step
// lands on a line's top and shows a line more or does not move.
std::optional<std::string> enlarged_scroll_refused(const App& app, const act::Scroll& a) {
    const FrameNotes& notes = app.last_frame_notes;
    const CapabilityPage* page = app.page();
    // An empty result means no refusal from here, and scroll goes on with its own check. The index
    // is compared with the figure count because it is kept in the App, apart from the page's list,
    // and is used to index that list below.
    if (a.region != "enlarged_figure" || !app.enlarged_index || !page || *app.enlarged_index >= page->figures.size() ||
        !notes.enlarged_whole)
        return std::nullopt;
    const size_t number = *app.enlarged_index + 1;
    // A region without a recorded offset has nothing to scroll; the caption decides only which of
    // the two messages says so.
    if (!notes.scroll_offsets.count(a.region)) {
        if (page->figures[*app.enlarged_index].entry.caption.empty()) return fmt::format(msg::no_caption, number);
        return fmt::format(msg::caption_whole, number);
    }
    // Only a step in points can be refused as being at an end; a jump to the top or bottom passes.
    const float* points = std::get_if<float>(&a.amount);
    const std::optional<FrameNotes::CaptionBox>& box = notes.enlarged_caption_box;
    const std::optional<FrameNotes::TextColumn>& column = notes.enlarged_text_column;
    if (!points || (!box && !column)) return std::nullopt;
    // The step is given in points but the landing is worked out in pixels: 30 points at 2 pixels
    // per point is a step of 60. If either the caption box or the text column would move, the
    // scroll is allowed.
    if (box &&
        caption_step_landing(box->offset, box->end, box->pitch, box->in_view, *points * box->pixels_per_point).moves)
        return std::nullopt;
    if (column &&
        lined_step_landing(column->lines, column->offset, column->pitch, *points * column->pixels_per_point).moves)
        return std::nullopt;
    // Nothing would move, so the sign tells which end was reached. A step of 0 is no refusal and
    // goes on as a request that scrolls by nothing.
    if (*points > 0) return fmt::format(msg::caption_at_end, number);
    if (*points < 0) return fmt::format(msg::caption_at_top, number);
    return std::nullopt;
}

Outcome scroll(App& app, const act::Scroll& a) {
    // This must come before the offset test: an enlarged figure with nothing to scroll has no
    // offset either, and would be reported as not on screen.
    if (auto refused = enlarged_scroll_refused(app, a)) return tal::other_error(std::move(*refused));
    if (!app.last_frame_notes.scroll_offsets.count(a.region))
        return tal::other_error(fmt::format(msg::not_on_screen, a.region));
    // Starts as a step of 0 points; a jump to the top or bottom changes only the mode and leaves
    // the amount at 0.
    ScrollRequest request{a.region, ScrollMode::By, 0};
    if (const float* points = std::get_if<float>(&a.amount)) request.amount = *points;
    else if (std::holds_alternative<ScrollTop>(a.amount)) request.mode = ScrollMode::Top;
    else request.mode = ScrollMode::Bottom;
    // There is room for one request: a second scroll before the first is taken up replaces it and
    // does not add to it.
    app.scroll_request = std::move(request);
    return Value::null();
}

// The closest capabilities of the not-read notice come first; otherwise the other readings of the
// question whose reading stands on the open page.
Outcome open_reading(App& app, const act::Reading& a) {
    // While the notice stands, a name that fits none of its capabilities is an error; the other
    // readings are not tried as well.
    if (app.not_read_notice) {
        const std::vector<SearchHit>& closest = app.not_read_notice->closest;
        std::vector<std::string> titles;
        for (const SearchHit& hit : closest) titles.push_back(hit.name);
        auto pick = pick_target(a.target, titles);
        if (!pick) return tal::other_error(fmt::format(msg::closest, pick.error().message));
        // A copy, because closest refers to the notice inside the App, which is handed over for
        // change in the next call.
        const SearchHit hit = closest[*pick];
        // The notice stays, so that the next one can be tried.
        open_capability(app, hit.model_id, hit.key, true);
        return Value::null();
    }
    const QuestionReading* reading = reading_on_screen(app);
    if (!reading) return tal::other_error(std::string(msg::no_reading));
    // Used without a test: a reading on screen is taken to mean that a capability page is open.
    const CapabilityPage& page = *app.page();
    const std::vector<const SearchHit*> others = find_on_screen(*reading, page.data.model, page.key);
    std::vector<std::string> titles;
    for (const SearchHit* hit : others) titles.push_back(hit->name);
    auto pick = pick_target(a.target, titles);
    if (!pick) return tal::other_error(fmt::format(msg::other_readings, pick.error().message));
    // Copied out before the call, since others points to hits held elsewhere and choosing a
    // capability may replace the page or reading they belong to.
    const std::string model(others[*pick]->model_id), key = others[*pick]->key;
    choose_capability(app, model, key);
    return Value::null();
}

using tal::text::ascii_equal_ignoring_case;

// Called only after an input or the target has been changed with success, so a refused action does
// not count as an edit.
void mark_edit(App& app, CapabilityPage& page) {
    page.edited = true;
    app.edited_at = std::chrono::steady_clock::now();
}

// A value typed with its unit ("5 m/s") for an input that has one, as the question reader splits it.
std::pair<std::string, std::string> split_value_and_unit(const act::Set& a, const FormInput& row) {
    // A unit given apart wins, and the value is then not searched for another one: " 5 " with " m
    // " gives "5" and "m".
    if (a.unit) return {std::string(tal::text::trim(a.value)), std::string(tal::text::trim(*a.unit))};
    // For an input without a unit the whole text is the value, so "5 m" stays together and is not
    // split.
    if (!has_unit(row.unit)) return {std::string(tal::text::trim(a.value)), std::string()};
    return json_value_text(Value::string(a.value));
}

// The allowed value a text names, as the engine reads a choice or a switch written for the input,
// or the engine's refusal.
tal::Result<std::string> choice_named(const FormInput& row, std::string_view text) {
    // Only the fields that describe the choice are filled in from the form's row; the others keep
    // their defaults.
    tal::ProcedureInput input;
    input.symbol = row.symbol;
    input.type = row.type;
    input.choices = row.choices;
    // The text passes two stages, reading and then fitting to the input's type, and either may
    // refuse it. The first refusal gives only a reason, so the symbol is put before it; the second
    // message is passed on as it is.
    const tal::ValueRead read = tal::read_value_text(builtin_model(), input, text);
    if (const auto* refused = std::get_if<tal::ValueRefusal>(&read))
        return tal::other_error(fmt::format("{}: {}", row.symbol, refused->reason));
    const tal::Coerced typed = tal::coerce_input(input, std::get<tal::InputValue>(read));
    if (const auto* refused = std::get_if<tal::CoerceFailure>(&typed)) return tal::other_error(refused->message);
    const auto* value = std::get_if<tal::TypedInput>(&typed);
    // The form keeps text, so a switch is stored as "true" or "false" whatever accepted spelling
    // was typed. A result that is neither a switch nor a text falls through to the error at the
    // end.
    if (value && value->kind() == tal::TypedInput::Kind::Bool)
        return std::string(std::get<bool>(value->value) ? "true" : "false");
    if (value && value->kind() == tal::TypedInput::Kind::Text) return std::get<std::string>(value->value);
    return tal::other_error(fmt::format("{}: {} is not one of its values", row.symbol, tal::quote_for_message(text)));
}

Outcome set_input(App& app, const act::Set& a) {
    CapabilityPage* page = app.page();
    if (!page) return tal::other_error(std::string(msg::no_page));
    CapabilityData& data = page->data;
    // The input being solved for is not in the form.
    const std::optional<size_t> index = TRY(resolve_input(data.inputs, a.input, data.target));
    // An error of the resolver has already been returned by TRY; an empty index means that no
    // input fits the name.
    if (!index) return tal::other_error(fmt::format(msg::no_input, a.input));
    FormInput* row = &data.inputs[*index];
    auto [value, unit] = split_value_and_unit(a, *row);

    if (row->type == "boolean" || row->type == "choice") {
        // "default", in upper or lower case, empties an optional input. For a required one it is
        // read like any other text and must be one of the allowed values.
        if (ascii_equal_ignoring_case(value, "default") && !row->required) {
            row->value_text.clear();
        } else {
            // The choice is named as every door names it, by the engine's reading of the text.
            tal::Result<std::string> chosen = choice_named(*row, value);
            // The row is written only after the text was accepted, so a refused choice leaves the
            // old one standing.
            if (!chosen) return tal::other_error(std::move(chosen).error().message);
            row->value_text = std::move(*chosen);
        }
    } else {
        // Stored as typed, without a check that it can be read as a value of the input's type.
        row->value_text = value;
        if (!has_unit(row->unit)) {
            // The value stays in its box, as typed, but it counts as no edit.
            if (!unit.empty()) return tal::other_error(fmt::format(msg::no_unit, a.input));
        } else if (!unit.empty()) {
            // Reached only when a unit was given: typing "5" into a row set to m/s changes the
            // number and keeps m/s.
            row->unit_text = unit;
        }
    }
    // The row's own symbol is used, not the name the user typed, which the resolver may have
    // matched in another way.
    page->input_to_reveal = row->symbol;
    mark_edit(app, *page);
    return Value::null();
}

Outcome find_symbol(App& app, const act::Find& a) {
    CapabilityPage* page = app.page();
    if (!page) return tal::other_error(std::string(msg::no_page));
    // Only a formula can be solved for another of its symbols; a page without a relation is
    // refused before the name is looked up.
    if (!page->data.relation) return tal::other_error(std::string(msg::procedure));
    const std::optional<size_t> index = TRY(resolve_input(page->data.inputs, a.symbol, std::nullopt));
    if (!index) return tal::other_error(fmt::format(msg::no_symbol, a.symbol));
    // The lookup above leaves out no input, unlike the one in set_input, so naming the present
    // target again is accepted. The values in the form stay, and no computation is started here.
    page->data.target = page->data.inputs[*index].symbol;
    mark_edit(app, *page);
    return Value::null();
}

}  // namespace

// Gives one title per figure in the page's order, so an index picked from the titles is also an
// index into the figures. A successful result is never empty, and callers rely on that.
tal::Result<std::vector<std::string>> figure_titles(const App& app) {
    const CapabilityPage* page = app.page();
    if (!page) return tal::other_error(std::string(msg::no_capability));
    if (page->figures.empty()) return tal::other_error(std::string(msg::no_figure));
    std::vector<std::string> titles;
    for (const FigureView& f : page->figures) titles.push_back(f.entry.title);
    return titles;
}

// Decided by what the window shows now, so the width matters in Automatic mode. The result is
// always Hidden or Shown: the first toggle ends Automatic.
NavigationMode toggled_navigation(NavigationMode mode, float window_width) {
    return navigation_wide(mode, window_width) ? NavigationMode::Hidden : NavigationMode::Shown;
}

// Success gives null except for a search, which returns its count, and a copy, which returns the
// text. The generic lambda at the end takes any kind without a lambda of its own, so a new kind of
// action compiles without a handler and does nothing.
Outcome perform_action(App& app, const ActionContext& ctx, const Action& action) {
    return std::visit(Overload{
                          [&](const act::Home&) -> Outcome {
                              go_home(app);
                              return Value::null();
                          },
                          [&](const act::Search& a) -> Outcome { return search(app, a); },
                          [&](const act::Choose& a) -> Outcome { return choose(app, a); },
                          [&](const act::Open& a) -> Outcome { return open(app, a); },
                          [&](const act::Ask& a) -> Outcome {
                              // Tested before ask_text is written, so a blank question leaves the
                              // text in the box as it was.
                              if (tal::text::trim(a.question).empty())
                                  return tal::other_error(std::string(msg::give_question));
                              app.ask_text = a.question;
                              submit_question(app);
                              return Value::null();
                          },
                          [&](const act::Compute&) -> Outcome {
                              if (!app.page()) return tal::other_error(std::string(msg::no_page));
                              start_computation(app);
                              return Value::null();
                          },
                          [&](const act::SelectTab& a) -> Outcome { return select_tab(app, a.tab); },
                          [&](const act::NextFigure&) -> Outcome { return step_figure(app, true); },
                          [&](const act::PreviousFigure&) -> Outcome { return step_figure(app, false); },
                          [&](const act::Close&) -> Outcome { return close(app); },
                          [&](const act::About&) -> Outcome {
                              app.about_open = true;
                              return Value::null();
                          },
                          [&](const act::Theme& a) -> Outcome {
                              // Toggle flips the present theme; otherwise the theme is dark
                              // exactly when Dark was asked for.
                              app.dark_theme = a.theme == ThemeChoice::Toggle ? !app.dark_theme
                                                                              : a.theme == ThemeChoice::Dark;
                              return Value::null();
                          },
                          [&](const act::Nav& a) -> Outcome {
                              switch (a.show) {
                              case Visibility::Show: app.navigation_mode = NavigationMode::Shown; break;
                              case Visibility::Hide: app.navigation_mode = NavigationMode::Hidden; break;
                              case Visibility::Toggle:
                                  // The width is needed only here, because Show and Hide do not
                                  // depend on what is visible now.
                                  app.navigation_mode = toggled_navigation(app.navigation_mode, ctx.window_width);
                                  break;
                              }
                              return Value::null();
                          },
                          [&](const act::Scroll& a) -> Outcome { return scroll(app, a); },
                          [&](const act::CloseReading&) -> Outcome {
                              // The notice goes first, and one call closes one banner: a reading
                              // that also stands needs a second call.
                              if (app.not_read_notice) {
                                  app.not_read_notice.reset();
                                  return Value::null();
                              }
                              if (reading_on_screen(app)) {
                                  // Only the choice is cleared; the question's reading itself
                                  // stays in the App.
                                  app.reading_choice.reset();
                                  return Value::null();
                              }
                              return tal::other_error(std::string(msg::no_banner));
                          },
                          [&](const act::Set& a) -> Outcome { return set_input(app, a); },
                          [&](const act::Find& a) -> Outcome { return find_symbol(app, a); },
                          [&](const act::Reset&) -> Outcome {
                              CapabilityPage* page = app.page();
                              if (!page) return tal::other_error(std::string(msg::no_page));
                              // Each row is restored, the one being solved for included, before
                              // the target changes back, so the computation below starts from the
                              // whole example.
                              for (FormInput& in : page->data.inputs) {
                                  in.value_text = in.example_value;
                                  in.unit_text = in.example_unit;
                              }
                              page->data.target = page->data.default_target;
                              // The form holds the example again, so this is not marked as an
                              // edit, and the computation starts at once.
                              page->edited = false;
                              start_computation(app);
                              return Value::null();
                          },
                          [&](const act::CopyAnswer&) -> Outcome {
                              const CapabilityPage* page = app.page();
                              if (!page) return tal::other_error(std::string(msg::no_capability));
                              // The test for rows must stay ahead of front(), which needs at least
                              // one row.
                              if (!page->answer || !page->answer->solved || page->answer->rows.empty())
                                  return tal::other_error(std::string(msg::no_answer));
                              const AnswerRow& row = page->answer->rows.front();
                              // Only the first row is copied, in its exact form: "5" with unit "m"
                              // gives "5 m", and without a unit just "5".
                              std::string text = row.unit.empty() ? row.exact : row.exact + " " + row.unit;
                              // Without a window there is no clipboard to write to; the text is
                              // returned in the result either way.
                              if (app.set_clipboard) app.set_clipboard(text);
                              Value result = Value::object();
                              result.add("copied", Value::string(text));
                              return result;
                          },
                          [&](const act::Figure& a) -> Outcome { return pick_figure(app, a.target, false); },
                          [&](const act::Enlarge& a) -> Outcome { return pick_figure(app, a.target, true); },
                          [&](const act::Reading& a) -> Outcome { return open_reading(app, a); },
                          [&](const act::Resize& a) -> Outcome {
                              // The callback may be empty, and the action then succeeds without
                              // resizing anything.
                              if (ctx.request_inner_size) ctx.request_inner_size(a.width, a.height);
                              return Value::null();
                          },
                          // The step runner's own kinds change nothing here.
                          [&](const auto&) -> Outcome { return Value::null(); },
                      },
                      action);
}

}  // namespace talvio
