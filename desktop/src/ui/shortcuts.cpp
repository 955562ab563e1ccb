#include "ui/shortcuts.hpp"

namespace talvio {

KeyUse classify_key(const KeyPress& p, const KeyContext& c) {
    if (p.ctrl && p.key == Key::K) return KeyUse::FocusSearch;
    if (p.ctrl && p.key == Key::L) return KeyUse::FocusAsk;
    if (p.ctrl && p.key == Key::Enter && c.capability_page && !c.enlarged_open) return KeyUse::Compute;

    // The dialogs are modal: while one is open, the keys below it go nowhere else.
    if (c.about_open || c.enlarged_open) {
        if (p.key == Key::Escape && !p.ctrl && !c.popup_open) return KeyUse::CloseDialog;
        // The about box is drawn above the enlarged figure, so it takes the arrows away.
        if (c.enlarged_open && !c.about_open && !p.ctrl) {
            if (p.key == Key::Right) return KeyUse::NextFigure;
            if (p.key == Key::Left) return KeyUse::PreviousFigure;
        }
        return KeyUse::None;
    }

    if (c.ask_focused && !p.ctrl) {
        if (p.key == Key::Enter && !p.shift) return KeyUse::Submit;
        if (p.key == Key::Up && !c.ask_text_has_line_break && !c.history_empty &&
            (c.ask_text_empty || c.history_browsing))
            return KeyUse::HistoryUp;
        if (p.key == Key::Down && c.history_browsing) return KeyUse::HistoryDown;
    }
    return KeyUse::None;
}

}  // namespace talvio
