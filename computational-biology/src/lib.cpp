/*
 * Builds the bundled model on first use and hands it to the rest of the program. A caller of
 * model_entry passes through bundled_model, which builds the record once under a lock and
 * publishes its pointer; register_model only installs a getter that takes the same path.
 */
#include "bio/lib.hpp"

#include <atomic>
#include <mutex>

#include "figures/model_figures.hpp"
#include "framework/dispatch.hpp"
#include "pack_document.hpp"
#include "tal/engine/model_registry.hpp"

namespace bio {

namespace {

std::atomic<int> g_pack_loads{0};
std::atomic<const tal::Model*> g_model{nullptr};
std::mutex g_build_lock;

// Built under the guard. A build that stops with a defect leaves the record unbuilt, so the next
// call tries again.
const tal::Model* init_bundled_model() {
    // Raised before the text is read, so a failed attempt counts as well.
    ++g_pack_loads;
    tal::Result<std::string> text = bundled_pack_text();
    if (!text) TAL_PANIC("the bundled model data is valid: \"" + text.error().message + "\"");
    tal::Result<tal::Model> loaded = tal::load_pack(*text);
    if (!loaded) TAL_PANIC("the bundled model data is valid: \"" + loaded.error().message + "\"");
    static tal::Model model = std::move(loaded).value();
    model.compute_entry = dispatch_procedure;
    model.check_entry = check_procedure;
    model.figure_entry = model_figures;
    return &model;
}

}  // namespace

std::string_view model_id() { return "computational_biology"; }

int pack_load_count() { return g_pack_loads.load(); }

void bundled_model() {
    // The acquire pairs with the release store below: a thread that sees the pointer without
    // locking also sees the three entries filled in.
    if (g_model.load(std::memory_order_acquire) != nullptr) return;
    std::lock_guard<std::mutex> guard(g_build_lock);
    if (g_model.load(std::memory_order_relaxed) != nullptr) return;
    g_model.store(init_bundled_model(), std::memory_order_release);
}

const tal::Model& model_entry() {
    bundled_model();
    return *g_model.load(std::memory_order_acquire);
}

void register_model() {
    tal::install_model_getter([]() -> const tal::Model* { return &model_entry(); });
}

}  // namespace bio
