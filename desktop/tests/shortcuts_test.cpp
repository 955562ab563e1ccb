// The keys the window takes before any widget: focus shortcuts, compute, the ask field's submit
// and history keys, and the dialogs' arrows and Escape.
#include "ui/shortcuts.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

// Checks classify_key against a table: each row gives a key press, the window's context and the
// use expected, and one parameterised test compares them. The contexts come from small builders
// that start from a default KeyContext and set just the flags a row needs. Some builders add a
// flag to another context, so two rows can differ by a single condition. No window is opened, and
// no state passes from row to row.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

KeyContext page() {
    KeyContext c;
    c.capability_page = true;
    return c;
}
KeyContext ask_field(bool empty = true, bool browsing = false, bool line_break = false) {
    KeyContext c;
    c.ask_focused = true;
    c.ask_text_empty = empty;
    // History is there to walk, so an Up that gives None is down to the draft or the line break,
    // not to an empty history.
    c.history_empty = false;
    c.history_browsing = browsing;
    c.ask_text_has_line_break = line_break;
    return c;
}
// Built on page(), so Ctrl+Enter turning from Compute to None is down to the enlarged figure
// alone.
KeyContext enlarged() {
    KeyContext c = page();
    c.enlarged_open = true;
    return c;
}

struct KeyCase {
    const char* name;
    // Filled by position: the key, then Ctrl, then Shift, so {Key::Enter, false, true} is
    // Shift+Enter.
    KeyPress press;
    KeyContext ctx;
    KeyUse use;
};

class ClassifyKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ClassifyKey, TakesOnlyItsShortcuts) {
    EXPECT_EQ(classify_key(GetParam().press, GetParam().ctx), GetParam().use);
}

// Takes a copy and adds to it, so dialogs stack: Right gives NextFigure in enlarged(), but None in
// about_over(enlarged()).
KeyContext about_over(KeyContext c) {
    c.about_open = true;
    return c;
}
KeyContext with_popup(KeyContext c) {
    c.popup_open = true;
    return c;
}

// No name generator is passed, so the tests are numbered from 0 in this order, and a row put in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, ClassifyKey,
    ::testing::Values(KeyCase{"ctrl_k", {Key::K, true}, {}, KeyUse::FocusSearch},
                      KeyCase{"plain_k_is_typing", {Key::K}, ask_field(), KeyUse::None},
                      KeyCase{"ctrl_l", {Key::L, true}, {}, KeyUse::FocusAsk},
                      KeyCase{"ctrl_enter_on_page", {Key::Enter, true}, page(), KeyUse::Compute},
                      KeyCase{"ctrl_enter_start_view_left_alone", {Key::Enter, true}, {}, KeyUse::None},
                      KeyCase{"ctrl_enter_with_enlarged", {Key::Enter, true}, enlarged(), KeyUse::None},
                      KeyCase{"ctrl_enter_in_ask_field_not_submit", {Key::Enter, true}, ask_field(), KeyUse::None},
                      KeyCase{"enter_in_ask_field", {Key::Enter}, ask_field(false), KeyUse::Submit},
                      KeyCase{"shift_enter_is_a_line_break", {Key::Enter, false, true}, ask_field(false), KeyUse::None},
                      KeyCase{"enter_elsewhere", {Key::Enter}, page(), KeyUse::None},
                      KeyCase{"up_empty_field", {Key::Up}, ask_field(), KeyUse::HistoryUp},
                      KeyCase{"up_while_browsing", {Key::Up}, ask_field(false, true), KeyUse::HistoryUp},
                      KeyCase{"up_with_draft", {Key::Up}, ask_field(false), KeyUse::None},
                      KeyCase{"up_with_line_break", {Key::Up}, ask_field(false, true, true), KeyUse::None},
                      KeyCase{"down_while_browsing", {Key::Down}, ask_field(false, true), KeyUse::HistoryDown},
                      KeyCase{"down_not_browsing", {Key::Down}, ask_field(), KeyUse::None},
                      KeyCase{"right_enlarged", {Key::Right}, enlarged(), KeyUse::NextFigure},
                      KeyCase{"left_enlarged", {Key::Left}, enlarged(), KeyUse::PreviousFigure},
                      KeyCase{"ctrl_left_enlarged", {Key::Left, true}, enlarged(), KeyUse::None},
                      KeyCase{"escape_enlarged", {Key::Escape}, enlarged(), KeyUse::CloseDialog},
                      KeyCase{"escape_with_popup_keeps_dialog", {Key::Escape}, with_popup(enlarged()), KeyUse::None},
                      KeyCase{"escape_about", {Key::Escape}, about_over({}), KeyUse::CloseDialog},
                      KeyCase{"arrows_under_about", {Key::Right}, about_over(enlarged()), KeyUse::None},
                      KeyCase{"escape_nothing_open", {Key::Escape}, page(), KeyUse::None}));

}  // namespace
