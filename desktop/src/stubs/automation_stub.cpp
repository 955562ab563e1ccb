/*
 * Turns a recording into its summary, or into an error when finish_error is set.
 */
#include "stubs/automation_stub.hpp"

namespace talvio {

tal::Result<tal::json::Value> finish_recording(Recording recording) {
    if (recording.finish_error) return tal::PyError{tal::ErrorKind::Other, *recording.finish_error};
    return std::move(recording.summary);
}

}  // namespace talvio
