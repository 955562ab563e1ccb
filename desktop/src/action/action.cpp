/*
 * Renders an action as the one-line text command that stands for it. describe_action visits the
 * variant and picks one lambda per alternative, and the small helpers above it supply the enum
 * words, targets, durations and quoting. Nothing here keeps state, so the text depends on the
 * action alone. Optional parts are left out together with their separator, which keeps stray
 * spaces out of the line.
 */
#include "action/action.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "tal/result.hpp"
#include "tal/num.hpp"
#include "tal/overload.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using tal::Overload;

// The switch has no default, so compilers that check enum switches can point out a missing
// enumerator. The final return covers a value outside the enumerators.
std::string_view tab_name(Tab tab) {
    switch (tab) {
    case Tab::Inputs: return "inputs";
    case Tab::Figures: return "figures";
    case Tab::Explanation: return "explanation";
    }
    return "inputs";
}

std::string_view theme_name(ThemeChoice theme) {
    switch (theme) {
    case ThemeChoice::Light: return "light";
    case ThemeChoice::Dark: return "dark";
    case ThemeChoice::Toggle: return "toggle";
    }
    return "toggle";
}

std::string_view visibility_name(Visibility v) {
    switch (v) {
    case Visibility::Hide: return "hide";
    case Visibility::Show: return "show";
    case Visibility::Toggle: return "toggle";
    }
    return "toggle";
}

// A number is tried first and printed in decimal; otherwise the target must hold a string, since
// std::get throws on any other alternative.
std::string target_text(const Target& target) {
    if (const auto* n = std::get_if<uint64_t>(&target)) return std::to_string(*n);
    return std::get<std::string>(target);
}

// The leading space belongs to the suffix, so callers put the placeholder directly after the
// preceding text and get no trailing space when the duration is unset.
std::string seconds_suffix(const std::optional<float>& seconds) {
    return seconds ? fmt::format(" {}s", float_text(*seconds)) : std::string();
}

}  // namespace

// Every float in a command goes through here, so sizes, scroll amounts and durations share one
// decimal form.
std::string float_text(float value) { return tal::plain_decimal(value, tal::NanWord::Lower); }

// Tests decoded code points, not bytes, so white space outside ASCII also triggers the quotes. The
// first hit decides, and text without white space, including empty text, comes back bare.
std::string quote_if_spaced(std::string_view text) {
    for (char32_t c : tal::text::code_points(text))
        if (tal::text::is_white_space(c)) return fmt::format("\"{}\"", text);
    return std::string(text);
}

// The visit must cover every alternative: a new action type without a lambda here does not
// compile. Each lambda names std::string as its return type because std::visit needs one common
// type, and those returning a bare literal would otherwise yield a const char pointer.
std::string describe_action(const Action& action) {
    return std::visit(
        Overload{
            [](const act::Home&) -> std::string { return "home"; },
            [](const act::Search& a) -> std::string {
                // An empty query leaves "search " with a trailing space, which the trim reduces to
                // "search". White space at the end of a real query goes too.
                const std::string line = fmt::format("search {}", a.query);
                return std::string(tal::text::trim_end(line));
            },
            [](const act::Choose& a) -> std::string { return fmt::format("choose {}", a.index); },
            [](const act::Open& a) -> std::string {
                // The capability is joined to the model with a slash, and without one the model
                // stands alone.
                return a.capability ? fmt::format("open {}/{}", a.model, *a.capability)
                                    : fmt::format("open {}", a.model);
            },
            [](const act::Ask& a) -> std::string { return fmt::format("ask {}", a.question); },
            [](const act::Set& a) -> std::string {
                return a.unit ? fmt::format("set {} {} {}", a.input, a.value, *a.unit)
                              : fmt::format("set {} {}", a.input, a.value);
            },
            [](const act::Find& a) -> std::string { return fmt::format("find {}", a.symbol); },
            [](const act::Compute&) -> std::string { return "compute"; },
            [](const act::Reset&) -> std::string { return "reset"; },
            [](const act::SelectTab& a) -> std::string { return fmt::format("tab {}", tab_name(a.tab)); },
            [](const act::Figure& a) -> std::string { return "figure " + target_text(a.target); },
            [](const act::Enlarge& a) -> std::string { return "enlarge " + target_text(a.target); },
            [](const act::NextFigure&) -> std::string { return "next figure"; },
            [](const act::PreviousFigure&) -> std::string { return "previous figure"; },
            [](const act::Reading& a) -> std::string { return "reading " + target_text(a.target); },
            [](const act::CloseReading&) -> std::string { return "close reading"; },
            [](const act::Close&) -> std::string { return "close"; },
            [](const act::About&) -> std::string { return "about"; },
            [](const act::Theme& a) -> std::string { return fmt::format("theme {}", theme_name(a.theme)); },
            [](const act::Nav& a) -> std::string { return fmt::format("nav {}", visibility_name(a.show)); },
            [](const act::Scroll& a) -> std::string {
                // The amount is tested as a number, then as ScrollTop; whatever remains is written
                // as bottom, so a further alternative would need its own branch before the last
                // return.
                if (const auto* points = std::get_if<float>(&a.amount))
                    return fmt::format("scroll {} {}", a.region, float_text(*points));
                if (std::holds_alternative<ScrollTop>(a.amount)) return fmt::format("scroll {} top", a.region);
                return fmt::format("scroll {} bottom", a.region);
            },
            [](const act::Resize& a) -> std::string {
                return fmt::format("resize {}x{}", float_text(a.width), float_text(a.height));
            },
            [](const act::Wait& a) -> std::string { return fmt::format("wait {}", a.ms); },
            [](const act::WaitIdle&) -> std::string { return "wait idle"; },
            [](const act::Screenshot& a) -> std::string {
                return a.region ? fmt::format("screenshot {} {}", a.file, *a.region)
                                : fmt::format("screenshot {}", a.file);
            },
            [](const act::CopyAnswer&) -> std::string { return "copy answer"; },
            [](const act::State& a) -> std::string { return a.file ? fmt::format("state {}", *a.file) : "state"; },
            [](const act::Quit&) -> std::string { return "quit"; },
            [](const act::Do& a) -> std::string { return fmt::format("{} {}", a.run ? "do" : "plan", a.sentence); },
            [](const act::RecordStart& a) -> std::string {
                // Quoting keeps a file name with spaces in one piece, apart from the frame rate
                // that may follow it.
                std::string file = quote_if_spaced(a.file);
                return a.fps ? fmt::format("record start {} {}", file, *a.fps) : fmt::format("record start {}", file);
            },
            [](const act::RecordStop&) -> std::string { return "record stop"; },
            [](const act::Caption& a) -> std::string {
                // Caption text is quoted whether or not it has spaces, which separates it from the
                // duration: the text Hello with 2.5 seconds gives caption "Hello" 2.5s.
                return fmt::format("caption \"{}\"{}", a.text, seconds_suffix(a.seconds));
            },
            [](const act::Title& a) -> std::string {
                // Without a subtitle the bar is dropped as well; with one, both parts share a
                // single pair of quotes, as in title "Intro | Part one".
                if (a.subtitle.empty()) return fmt::format("title \"{}\"{}", a.title, seconds_suffix(a.seconds));
                return fmt::format("title \"{} | {}\"{}", a.title, a.subtitle, seconds_suffix(a.seconds));
            },
            [](const act::Narrate& a) -> std::string { return fmt::format("narrate {}", a.text); },
            [](const act::Chapter& a) -> std::string { return fmt::format("chapter {}", a.title); },
            [](const act::Zoom& a) -> std::string {
                // A missing region is itself a command, zoom out, and it can still carry a
                // duration.
                return a.region ? fmt::format("zoom {}{}", *a.region, seconds_suffix(a.seconds))
                                : fmt::format("zoom out{}", seconds_suffix(a.seconds));
            },
            [](const act::Highlight& a) -> std::string {
                return fmt::format("highlight {}{}", a.region, seconds_suffix(a.seconds));
            },
        },
        action);
}

}  // namespace talvio
