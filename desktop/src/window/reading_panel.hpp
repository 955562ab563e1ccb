#pragma once
// reading_panel: how a typed question was read, shown above the capability page's answer (the
// question, the capability and values read, the reader's message, the other readings), and the
// notice shown above every view when no capability reads the question (its closest capabilities).
// Both queue actions instead of changing the App: "close reading" and "reading" n.
#include <optional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "ui/palette.hpp"

namespace talvio {

// The panel's rows in the current region: `same_capability` tells whether the open page is the
// reading's own capability. Records "reading:{}" or "readings_menu"; queues into `actions`.
void show_question_reading(const Palette& p, const std::string& question, const QuestionReading& reading,
                           bool same_capability, const CapabilityPage& page, FrameNotes& record,
                           std::vector<Action>& actions);

// The panel in its frame at the cursor, as wide as the region, recorded as "reading", with 10
// points below it. Draws nothing unless a reading stands on the open page. Gives the frame's whole
// height in points, however much of it the body shows (0 when nothing is drawn).
float show_reading_card(App& app, const Palette& p, std::vector<Action>& actions);

// What the notice asks for in one frame.
struct NoticeRequests {
    bool close = false;
    std::optional<size_t> chosen;  // counted from 1
};

// The notice's rows in the current region; records "closest:{}".
void show_not_read_notice(const Palette& p, const App& app, const NotReadNotice& notice, FrameNotes& record,
                          NoticeRequests& requests);

// The notice in its error-coloured frame at the cursor, recorded as "not_read", with 10 points
// below it; its requests become "close reading" and "reading" n. Draws nothing without a notice.
void show_not_read_card(App& app, const Palette& p);

}  // namespace talvio
