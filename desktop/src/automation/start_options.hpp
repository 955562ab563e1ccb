#pragma once
// start_options: the App's options together with what drives the window: nothing, control lines,
// or a script run with its output folder and narration settings. The program's entry reads them;
// the window starts the App with the first part and the automation run with the second.
#include <string>
#include <variant>

#include "action/script.hpp"
#include "app/app_options.hpp"
#include "record/narration_settings.hpp"

namespace talvio {

struct ControlSource {
    std::string out;
};
struct ScriptSource {
    Script script;
    std::string out;
    record::NarrationSettings narration;
};
// Nothing drives the window, control lines do, or a script run does.
using AutomationSource = std::variant<std::monostate, ControlSource, ScriptSource>;

struct StartOptions : AppOptions {
    AutomationSource automation;
    // The window's size is the script's own "size" (no --size replaced it).
    bool size_from_script = false;
};

inline Driver driver_of(const AutomationSource& source) {
    if (std::holds_alternative<ControlSource>(source)) return Driver::ControlLines;
    if (std::holds_alternative<ScriptSource>(source)) return Driver::Script;
    return Driver::Nobody;
}

}  // namespace talvio
