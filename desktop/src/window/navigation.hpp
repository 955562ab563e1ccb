#pragma once
// navigation: the left panel's content: a search box, and below it in a scroll area either the
// capabilities that match the search or, for a blank search, the model's topic tree with an
// overview row. Rows are recorded for the automation; clicks and keys only queue actions.
#include <string>
#include <vector>

#include "ui/palette.hpp"

namespace talvio {

struct App;

// One search result as the list shows it.
struct NavigationHit {
    std::string key, name, topic, model_display, model_id;
};

// The toolkit id of the search field, within the navigation panel's window.
inline constexpr const char* search_field_id = "##search";

// Draws into the current toolkit window (the navigation panel).
void show_navigation(App& app, const Palette& p);

// The hits for the search text exactly as typed, at most 60.
std::vector<NavigationHit> navigation_hits(const std::string& text);

}  // namespace talvio
