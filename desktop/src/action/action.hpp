#pragma once
// action: one thing a user can do in the window, or one presentation effect of a recorded tour,
// as plain data. Widgets, shortcuts, script steps, control lines and planned sentences all ask for
// work in this one form; `describe_action` names an action in logs, reports and subtitles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace talvio {

enum class Tab : uint8_t { Inputs, Figures, Explanation };
enum class ThemeChoice : uint8_t { Light, Dark, Toggle };
enum class Visibility : uint8_t { Hide, Show, Toggle };

// How far a scroll moves: a number of points (positive scrolls down), or to the top or bottom.
struct ScrollTop {};
struct ScrollBottom {};
using ScrollAmount = std::variant<float, ScrollTop, ScrollBottom>;

// Which figure or reading entry: a number counted from 1, or the words of its title.
using Target = std::variant<uint64_t, std::string>;

namespace act {
struct Home {};
struct Search {
    std::string query;
};
struct Choose {
    uint64_t index = 0;
};
struct Open {
    std::string model;
    std::optional<std::string> capability;
};
struct Ask {
    std::string question;
};
struct Set {
    std::string input;
    std::string value;
    std::optional<std::string> unit;
};
struct Find {
    std::string symbol;
};
struct Compute {};
struct Reset {};
struct SelectTab {
    Tab tab = Tab::Inputs;
};
struct Figure {
    Target target;
};
struct Enlarge {
    Target target;
};
struct NextFigure {};
struct PreviousFigure {};
struct Reading {
    Target target;
};
struct CloseReading {};
struct Close {};
struct About {};
struct Theme {
    ThemeChoice theme = ThemeChoice::Toggle;
};
struct Nav {
    Visibility show = Visibility::Toggle;
};
struct Scroll {
    std::string region;
    ScrollAmount amount;
};
struct Resize {
    float width = 0, height = 0;
};
struct Wait {
    uint64_t ms = 0;
};
struct WaitIdle {};
struct Screenshot {
    std::string file;
    std::optional<std::string> region;
};
struct CopyAnswer {};
struct State {
    std::optional<std::string> file;
};
struct Quit {};
struct Do {
    std::string sentence;
    bool run = true;
};
struct RecordStart {
    std::string file;
    std::optional<uint32_t> fps;
};
struct RecordStop {};
struct Caption {
    std::string text;
    std::optional<float> seconds;
};
struct Title {
    std::string title;
    std::string subtitle;
    std::optional<std::string> narrate;
    std::optional<std::string> chapter;
    std::optional<float> seconds;
};
struct Narrate {
    std::string text;
    std::optional<std::string> caption;
    bool block = false;
};
struct Chapter {
    std::string title;
};
struct Zoom {
    std::optional<std::string> region;
    std::optional<float> seconds;
};
struct Highlight {
    std::string region;
    std::optional<float> seconds;
};
}  // namespace act

// The 37 kinds, in their fixed order.
using Action = std::variant<act::Home, act::Search, act::Choose, act::Open, act::Ask, act::Set, act::Find, act::Compute,
                            act::Reset, act::SelectTab, act::Figure, act::Enlarge, act::NextFigure, act::PreviousFigure,
                            act::Reading, act::CloseReading, act::Close, act::About, act::Theme, act::Nav, act::Scroll,
                            act::Resize, act::Wait, act::WaitIdle, act::Screenshot, act::CopyAnswer, act::State,
                            act::Quit, act::Do, act::RecordStart, act::RecordStop, act::Caption, act::Title,
                            act::Narrate, act::Chapter, act::Zoom, act::Highlight>;

// The short describing text ("search ace", "open computational_biology/bio_ace", "tab figures").
std::string describe_action(const Action& action);

// Wrapped in double quotes when it holds any white space character, else unchanged.
std::string quote_if_spaced(std::string_view text);

// A 32-bit float in the shortest text that reads back to it, without a point when whole.
std::string float_text(float value);

}  // namespace talvio
