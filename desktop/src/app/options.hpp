#pragma once
// options: the command line of the program, read once by the entry into the start options of the
// window. Unknown arguments are ignored; malformed values are dropped without a message.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "action/script.hpp"
#include "record/narration_settings.hpp"
#include "tal/result.hpp"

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

struct StartOptions {
    std::optional<std::pair<float, float>> size;
    std::optional<std::string> theme;
    std::optional<float> scale;
    std::optional<std::string> renderer;
    std::optional<std::string> open;
    std::optional<std::string> ask;
    std::optional<uint64_t> enlarge;
    AutomationSource automation;
};

// The argument after the first argument equal to `name`; none when absent or last.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view name);
bool has_flag(const std::vector<std::string>& args, std::string_view flag);

// Value readers: each gives none for a malformed text.
std::optional<float> read_f32(std::string_view text);
std::optional<std::pair<float, float>> read_size(std::string_view text);  // "WxH", blanks trimmed
std::optional<float> read_scale(std::string_view text);                   // 0.5 to 4

// Whole pixels of a window side given in points: rounded, at least 1 and at most
// max_window_extent (a huge or infinite size included); NaN gives the fallback.
inline constexpr int max_window_extent = 32767;
int window_extent(float points, int fallback);

// The size a window opens at: the asked whole pixels brought within 640x480 to 7680x4320 and, when
// the screen's usable size is known, within the screen too (yet never below 640x480). A size past
// those bounds is a mistake of the caller's; it costs memory and may fail to open at all.
inline constexpr int min_window_width = 640;
inline constexpr int min_window_height = 480;
inline constexpr int max_window_width = 7680;
inline constexpr int max_window_height = 4320;
struct WindowPixels {
    int width = 0;
    int height = 0;
    bool clamped = false;  // differs from the asked size
};
WindowPixels clamp_window_size(int width, int height, std::optional<std::pair<int, int>> screen);
uint32_t read_fps(const std::vector<std::string>& args);                  // 1 to 120, else 30

// A failure that ends the program before the window: the message for standard error and the status.
struct EarlyExit {
    std::string message;
    int status;
};

// Steps 9 to 11 of the start: the window options and the automation source. A script that
// cannot be read or parsed gives an EarlyExit with status 2.
std::variant<StartOptions, EarlyExit> read_start_options(const std::vector<std::string>& args);

// Whether a window mode with automation was asked for (script, control, screenshot or sentence).
bool wants_automation(const std::vector<std::string>& args);

// The process exit status after the window closed; a script run sets it.
extern std::atomic<int> exit_status;

}  // namespace talvio
