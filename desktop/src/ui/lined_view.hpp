#pragma once
// lined_view: a view that scrolls over lines of text of more than one size (the enlarged figure's
// title and caption in the column beside it), as its steps and the automation's record see it.
#include <vector>

namespace talvio {

// Each line's top and foot in whole pixels from the content's top, in order, and the view's height.
struct LinedView {
    std::vector<float> tops, feet;
    float view = 0;
};

}  // namespace talvio
