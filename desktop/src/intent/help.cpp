/*
 * Keeps one fixed sentence of example requests, grouped by kind, and hands it out unchanged
 * through a single accessor.
 */
#include "intent/help.hpp"

namespace talvio::intent {

namespace {
namespace msg {
// Adjacent literals join with nothing between them, so each piece but the last ends in a space.
constexpr std::string_view help =
    "It understands: open a capability or a model (\"open GC content\"), set an input (\"set seq to GATTACA\"), "
    "change one from its value on screen (\"double N\", \"make Km smaller\", \"increase Vmax by 10%\"), compute, "
    "reset to the worked example, search (\"search for Hardy-Weinberg\"), choose a result, enlarge a figure "
    "(\"show me the Punnett square bigger\"), next or previous figure, close, go home, switch to light or dark "
    "mode, show or hide the navigation, scroll, take a screenshot (\"take a screenshot of the figures\"), copy the "
    "answer, say a value on screen (\"what is the fixation probability?\") and ask a science question in words.";
}  // namespace msg
}  // namespace

// The view points at a literal, so it stays valid for the whole run.
std::string_view help_text() { return msg::help; }

}  // namespace talvio::intent
