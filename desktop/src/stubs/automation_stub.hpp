#pragma once
// Stand-ins for the automation, narration and course modules, which are not built yet.
// They carry the types and entry points that the program entry needs; each mode reports that it
// is not built yet.
// FIXME: replaced by the automation, narrate, record and course modules.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct NarrationSettings {
    std::optional<std::string> cache;  // the clip cache folder
};

struct RecordSettings {
    std::string file;
    uint32_t fps = 30;
    float hold = 1.2f;
    bool pointer = true;
    bool frames = false;
};

// One step of a run: an action in its text form (the step form of actions is `Step` in action/step.hpp).
struct StartStep {
    std::string action;  // "intent", "screenshot", ...
    std::string text;    // the sentence or the file
    bool perform = true; // intent: carry the plan out, or only report it
};

struct Script {
    std::vector<StartStep> steps;
    std::optional<std::pair<float, float>> size;
    std::optional<float> scale;
    std::optional<std::string> theme;
    std::optional<std::string> renderer;
    std::optional<tal::json::Value> narration;
    NarrationSettings narration_settings;
    std::optional<RecordSettings> record;
};

tal::Result<Script> load_script(std::string_view text);
tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value* narration,
                                                       const std::filesystem::path& base);
int run_course(const std::string& course_file, const std::string& out, bool headless,
               const std::vector<std::string>& only);

}  // namespace talvio
