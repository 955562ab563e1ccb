/*
 * Keeps one process-wide function pointer that yields the Model; until a getter is installed,
 * registered_model returns null.
 */
#include "tal/engine/model_registry.hpp"

#include <atomic>

namespace tal {

namespace {
std::atomic<ModelGetter> g_model_getter{nullptr};
}  // namespace

// The release store pairs with the acquire load below, so whatever a thread set up before
// installing is visible to a thread that reads the pointer.
void install_model_getter(ModelGetter getter) { g_model_getter.store(getter, std::memory_order_release); }

const Model* registered_model() {
    ModelGetter getter = g_model_getter.load(std::memory_order_acquire);
    return getter == nullptr ? nullptr : getter();
}

}  // namespace tal
