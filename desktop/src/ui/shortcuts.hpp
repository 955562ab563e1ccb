#pragma once
// shortcuts: which key presses the window takes for itself before the toolkit sees them. The
// toolkit of this window has no notion of a key owner, so the event pump asks this rule for every
// press, from the previous frame's focus and the application state, and a press the window takes
// never reaches a widget.
namespace talvio {

enum class Key { Enter, K, L, Up, Down, Left, Right, Escape, Other };

struct KeyPress {
    Key key = Key::Other;
    bool ctrl = false, shift = false, alt = false;
    bool operator==(const KeyPress&) const = default;
};

// What the window knows when a key arrives.
struct KeyContext {
    bool ask_focused = false;  // the ask field had the keyboard focus in the last frame
    bool capability_page = false;
    bool enlarged_open = false;  // an enlarged figure is shown
    bool about_open = false;
    bool popup_open = false;  // a popup other than the two dialogs is open
    bool ask_text_empty = true;
    bool ask_text_has_line_break = false;
    bool history_empty = true;
    bool history_browsing = false;  // the arrow keys are stepping through the history
};

enum class KeyUse {
    None,  // left to the widgets
    FocusSearch,
    FocusAsk,
    Compute,
    Submit,
    HistoryUp,
    HistoryDown,
    NextFigure,
    PreviousFigure,
    CloseDialog,
};

KeyUse classify_key(const KeyPress& press, const KeyContext& ctx);

}  // namespace talvio
