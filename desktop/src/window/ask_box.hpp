#pragma once
// ask_box: the content of the bottom panel where a question is typed: a card with the text field
// and the Ask button, and the line of keys (or the reading's progress) under it.
#include "ui/palette.hpp"

namespace talvio {

struct App;

struct AskBoxInput {
    const Palette* palette = nullptr;
    bool focused = false;  // the field held the keyboard focus at the start of the frame
    bool short_window = false;
    bool submit = false;  // set by Enter (taken by the frame) or a click on Ask
};

// Draws the ask box into the current panel; returns true when the field holds the keyboard focus
// after drawing. Sets `in.submit` on a click of Ask.
bool show_ask_box(App& app, AskBoxInput& in);

// Queues "ask" with the whole untrimmed text when a submit was asked for and the text is not blank.
void queue_ask(App& app, bool submit);

}  // namespace talvio
