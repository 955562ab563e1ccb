#pragma once
// options: the command line of the program, read once by the entry into the start options of the
// window. Unknown arguments are ignored; malformed values are dropped without a message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "automation/start_options.hpp"

namespace talvio {

// The argument after the first argument equal to `name`; none when absent or last.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view name);
bool has_flag(const std::vector<std::string>& args, std::string_view flag);

// Value readers: each gives none for a malformed text.
std::optional<float> read_f32(std::string_view text);
std::optional<std::pair<float, float>> read_size(std::string_view text);  // "WxH", blanks trimmed
std::optional<float> read_scale(std::string_view text);                   // 0.5 to 4
uint32_t read_fps(const std::vector<std::string>& args);                  // 1 to 120, else 30

// A failure that ends the program before the window: the message for standard error and the status.
struct EarlyExit {
    std::string message;
    int status;
};

// The start options after the early modes, the headless restart and the crash hook: the window's
// options from the command line, then the script (read and parsed, with its narration settings),
// the control lines or the sentence that drives the window, and --open, --ask and --enlarge. A
// script that cannot be read or parsed, or whose narration cannot be set up, gives an EarlyExit with
// exit_unusable.
std::variant<StartOptions, EarlyExit> read_start_options(const std::vector<std::string>& args);

// Whether a window mode with automation was asked for (script, control, screenshot or sentence).
bool wants_automation(const std::vector<std::string>& args);

}  // namespace talvio
