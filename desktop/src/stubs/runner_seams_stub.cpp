// Stand-ins for the readers and the state report the step runner uses; see the header.
// FIXME: replaced by the action and automation modules.
#include "stubs/runner_seams_stub.hpp"

namespace talvio {

namespace {

tal::PyError not_built(const char* what) { return tal::PyError{tal::ErrorKind::Other, std::string(what) + " is not built yet"}; }

}  // namespace

tal::json::Value state_report(const App&, const StateView&) { return tal::json::Value::object(); }

tal::Result<PixelRect> region_in_picture(std::string_view, const App&, uint32_t, uint32_t, float) {
    return not_built("the screen regions");
}

void disable_animations(ToolkitState&) {}

}  // namespace talvio
