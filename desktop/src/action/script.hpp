#pragma once
// script: a tour script read and checked as a whole before any window opens, so a bad script stops
// the program with one message and the runner only ever sees well-formed steps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "action/step.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

// What the script (or --record) asks of a recording of the whole run.
struct RecordSettings {
    std::string file;
    uint32_t fps = 30;
    float hold = 1.2f;    // video seconds held after a step without a hold of its own
    bool pointer = true;  // the pointer glides to each target
    bool frames = false;  // the frame pictures are kept after the video is made
};

struct Script {
    std::vector<Step> steps;
    std::optional<std::pair<float, float>> size;
    std::optional<float> scale;
    std::optional<std::string> theme;  // as written, ASCII letters lowered
    std::optional<std::string> renderer;
    std::optional<tal::json::Value> narration;  // handed unread to the narration reader
    std::optional<RecordSettings> record;
};

// A script is measured before its steps are read. A file larger than this is refused unread; a list
// of more steps, or any other list of more items, is refused by its count, with none of its items
// built past the limit; and the values of the whole document are counted as they are read.
inline constexpr size_t largest_script_bytes = size_t{4} << 20;
inline constexpr size_t largest_script_steps = 10000;
inline constexpr size_t largest_script_values = 200000;

// The script of this JSON text, or the one message of its first fault. Reads no file, prints nothing.
tal::Result<Script> load_script(std::string_view text);

}  // namespace talvio
