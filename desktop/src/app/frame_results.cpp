/*
 * Brings finished worker results into the app's state and starts a computation once an edit has
 * settled. drain_job_results empties the channel, and apply_job_result drops outdated results and
 * passes the rest to the handler for their type. Each computed list stored on a page gets a new
 * generation number, which later rasters must match before they may touch a slot.
 */
#include "app/frame_results.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "app/operations.hpp"
#include "tal/overload.hpp"

namespace talvio {

namespace {

using tal::Overload;

void question_read(App& app, QuestionRead message) {
    app.reading_in_progress = false;
    app.last_question = std::move(message.question);
    if (auto* notice = std::get_if<NotReadNotice>(&message.reading)) {
        // A reading and a notice replace each other: setting one clears the other.
        app.question_reading.reset();
        // The key is copied out first because the notice is moved away before the page is opened.
        std::optional<ModelKey> first;
        if (!notice->closest.empty())
            first = ModelKey{std::string(notice->closest[0].model_id), notice->closest[0].key};
        app.not_read_notice = std::move(*notice);
        if (first) open_capability(app, first->first, first->second, true);
        return;
    }
    auto& reading = std::get<QuestionReading>(message.reading);
    app.not_read_notice.reset();
    // Copied before the reading is moved into the app, as the choice below still needs it.
    ModelKey chosen{std::string(reading.capability.model_id), reading.capability.key};
    app.question_reading = std::move(reading);
    choose_capability(app, chosen.first, chosen.second);
}

void computed(App& app, Computed message, const TextureLoader& load) {
    CapabilityPage* page = app.page();
    if (!page) return;
    page->computing = false;
    page->answer = std::move(message.answer);
    std::vector<FigureView> views;
    // One number serves the whole list, so rasters still being drawn for the previous list fail
    // the check in figure_rendered.
    const uint64_t generation = ++app.figure_generation;
    views.reserve(message.figures.size());
    for (size_t i = 0; i < message.figures.size(); ++i) {
        FigureView view;
        view.entry = std::move(message.figures[i]);
        view.generation = generation;
        // Theme and width together describe the first raster, so start_figure_render asks for
        // nothing while the view wants the same two.
        view.inline_slot.dark = message.dark;
        if (const auto& raster = view.entry.first_raster) {
            view.inline_slot.texture = load(fmt::format("fig-{}-{}-first", message.computation, i), *raster);
            view.inline_slot.width = raster->width;
            view.natural_width = std::max(raster->svg_width, 1.0f);
            view.natural_height = std::max(raster->svg_height, 1.0f);
        }
        views.push_back(std::move(view));
    }
    page->figures = std::move(views);
    page->figures_cut_at = std::move(message.figures_cut_at);
    page->figures_cut_request = std::move(message.figures_cut_request);
    // An empty list also resets the selection to 0, so the index alone does not prove that a
    // figure exists.
    if (page->selected_figure >= page->figures.size()) page->selected_figure = 0;
    // Taken out whether or not it fits: index 5 with three figures is dropped here and cannot
    // enlarge something in a later answer.
    std::optional<uint64_t> enlarge = std::exchange(app.pending_enlarge, std::nullopt);
    if (enlarge && *enlarge < page->figures.size()) app.enlarged_index = size_t(*enlarge);
}

void figure_rendered(App& app, const FigureRendered& message, const TextureLoader& load) {
    CapabilityPage* page = app.page();
    if (!page || message.figure_index >= page->figures.size()) return;
    FigureView& view = page->figures[message.figure_index];
    // The index may be valid and still mean a figure of a newer list; only the generation tells
    // them apart.
    if (view.generation != message.generation) return;
    RasterSlot& slot = message.enlarged ? view.enlarged_slot : view.inline_slot;
    // Cleared on failure too, or the slot could never start another job. A failed render leaves
    // the earlier texture in place.
    slot.pending_dark.reset();
    if (message.raster)
        slot.texture = load(fmt::format("fig-{}-{}-{}", message.computation, message.figure_index, message.enlarged),
                            *message.raster);
    // A failed render is remembered too, so the same width and theme are not asked for again.
    slot.width = message.width;
    slot.dark = message.dark;
}

}  // namespace

void apply_job_result(App& app, JobResult result, const TextureLoader& load) {
    // Checked before the visit, so no handler sees an outdated result.
    if (!result_is_current(app, result)) return;
    std::visit(Overload{
                   [&](QuestionRead& m) { question_read(app, std::move(m)); },
                   [&](Computed& m) { computed(app, std::move(m), load); },
                   [&](FigureRendered& m) { figure_rendered(app, m, load); },
               },
               result);
}

void drain_job_results(App& app, const TextureLoader& load) {
    // The queue's lock is released before each result is applied, so a handler may start a job
    // that sends from this very thread; the loop then picks that result up as well.
    while (std::optional<JobResult> result = app.job_receiver.try_receive())
        apply_job_result(app, std::move(*result), load);
}

std::optional<std::chrono::steady_clock::duration> fire_edit_debounce(App& app,
                                                                      std::chrono::steady_clock::time_point now) {
    if (!app.edited_at) return std::nullopt;
    auto elapsed = now < *app.edited_at ? std::chrono::steady_clock::duration::zero() : now - *app.edited_at;
    // An edit 100 ms old returns 250 ms; at exactly 350 ms the computation starts.
    if (elapsed < edit_debounce_delay) return edit_debounce_delay - elapsed;
    start_computation(app);
    app.edited_at.reset();  // also without a page to compute, so the debounce ends
    return std::nullopt;
}

}  // namespace talvio
