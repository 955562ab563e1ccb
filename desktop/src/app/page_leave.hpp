#pragma once
// page_leave: a page that is left lets go of what it held. Its figures, their textures and rasters,
// its answer and its layouts go with the page itself; the memory freed for them stays with the
// allocator, spread over the arenas of the worker threads that built them, and would add up page after
// page. It goes back to the system once the frame that left the page ends, so a long driven run holds
// about what its current page needs, however many pages it visits.
#include "app/state.hpp"

namespace talvio {

// Called at the end of every frame: when the frame left the page the previous frame ended on (for
// another page, the same page opened again, the start view or a model's overview), the freed memory
// goes back to the system.
void let_go_of_page_left(App& app);

}  // namespace talvio
