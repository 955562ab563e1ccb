#pragma once
// panel_memory: what the window's panels keep between frames that the toolkit does not: the
// navigation panel's width and the progress of its slide, and what cards took when last drawn.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace talvio {

// The form's field that held the keyboard at the end of the last frame, and the text it showed
// then. A field that holds the keyboard edits its own copy of the text; a value placed in its input
// since (a question read, a set step, a reset) is not the field's edit and must reach that copy.
struct HeldField {
    uint32_t id = 0;  // the toolkit's id of the field; 0 when no field of the form held the keyboard
    std::string text;
};

struct PanelMemory {
    float navigation_width = 280;    // points; the user may drag it between 230 and 440
    float navigation_progress = -1;  // 0 hidden to 1 shown; below 0 before the first frame
    float ask_height = 124;          // points the ask box took in the last frame
    // Points the capability page's heading (topic line, name, purpose) took when last drawn; before
    // that, about what it takes with its purpose line.
    float page_heading_height = 84;
    // Points the heading's topic line and name took with the space below them when last drawn;
    // before that, about what they take.
    float heading_lines_height = 58;
    // Points a question's reading banner took whole when last drawn, and the points from its top to
    // the bottom of the page's body then: it was cut when the first is the larger.
    float reading_height = 0;
    float reading_room = 0;
    // Points of the heading that gave way to a banner in the last frame (0 when it was drawn): at a
    // smaller scale it may take its place again.
    float heading_given_way = 0;
    // Points the answer card took with all its content in sight when last drawn, and the answer and
    // card width they were measured for: a card of that answer at that width asks for as much.
    float answer_needed = 0;
    std::string answer_needed_for;
    // Frames in a row in which an input row to reveal was brought into view again, not yet whole.
    int reveal_retries = 0;
    bool ask_cursor_to_end = false;    // the field puts its cursor at the end of the text it takes
    bool search_focus_coming = false;  // the search field was asked to take the focus and has not yet
    std::string ask_shown;             // the ask text as the field showed it at the end of the last frame
    HeldField form_field;
    // The figure the enlarged dialog showed in the last frame (the answer's figure generation and
    // its index); none when it showed none. A figure shown anew starts its views at their top.
    std::optional<std::pair<uint64_t, size_t>> enlarged_shown;
    // The notice shown in place of an enlarged figure whose dialog the window cannot hold whole at
    // its scale, until the user closes it; none when there is no such notice.
    std::optional<std::string> enlarge_refused;
};

}  // namespace talvio
