#pragma once
// state_keys: the names of the state report that the sentence planner reads, and the few values
// it compares with. The report's writer and the planner's reader both take them from here, so a
// name changed on one side cannot leave the other reading a member that is no longer written. They
// are plain texts, so that they build the writer's members as its literals did.

namespace talvio::state_keys {

// Top-level members.
inline constexpr const char* app = "app";
inline constexpr const char* window = "window";
inline constexpr const char* view = "view";
inline constexpr const char* model = "model";
inline constexpr const char* capability = "capability";
inline constexpr const char* path = "path";
inline constexpr const char* search = "search";
inline constexpr const char* not_read = "not_read";
inline constexpr const char* reading = "reading";
inline constexpr const char* answer = "answer";
inline constexpr const char* inputs = "inputs";
inline constexpr const char* figures = "figures";
inline constexpr const char* explanation = "explanation";
inline constexpr const char* enlarged = "enlarged";
inline constexpr const char* about = "about";
inline constexpr const char* rects = "rects";

// Members inside them.
inline constexpr const char* version = "version";                // of app
inline constexpr const char* theme = "theme";                    // of window
inline constexpr const char* id = "id";                          // of model
inline constexpr const char* name = "name";                      // of capability, path rows, hits, readings
inline constexpr const char* open = "open";                      // of capability and search hits
inline constexpr const char* tab = "tab";                        // of capability
inline constexpr const char* text = "text";                      // of search and explanation
inline constexpr const char* results = "results";                // of search
inline constexpr const char* closest = "closest";                // of not_read
inline constexpr const char* other_readings = "other_readings";  // of reading
inline constexpr const char* state = "state";                    // of answer
inline constexpr const char* values = "values";                  // of answer
inline constexpr const char* message = "message";                // of answer
inline constexpr const char* find = "find";                      // of inputs
inline constexpr const char* fields = "fields";                  // of inputs
inline constexpr const char* symbol = "symbol";                  // of answer values and input fields
inline constexpr const char* meaning = "meaning";                // of answer values and input fields
inline constexpr const char* value = "value";                    // of answer values and input fields
inline constexpr const char* unit = "unit";                      // of answer values and input fields
inline constexpr const char* unit_default = "unit_default";      // of input fields
inline constexpr const char* type = "type";                      // of input fields
inline constexpr const char* choices = "choices";                // of input fields
inline constexpr const char* items = "items";                    // of figures
inline constexpr const char* title = "title";                    // of figure items
inline constexpr const char* shown = "shown";                    // of figures
inline constexpr const char* current = "current";                // of figures
inline constexpr const char* index = "index";                    // of enlarged

// Values the planner compares with.
inline constexpr const char* capability_view = "capability";   // view on a capability's page
inline constexpr const char* model_view = "model";             // view on the model's page
inline constexpr const char* light = "light";                  // window.theme
inline constexpr const char* answered = "answer";              // answer.state of a solved answer
inline constexpr const char* refused = "refused";              // answer.state of a refused answer
inline constexpr const char* one_at_a_time = "one at a time";  // figures.shown

}  // namespace talvio::state_keys
