#pragma once
// ask: question reading, the two entries the desktop calls. `search_capabilities` ranks the model's
// capabilities for a few typed words; the question reader turns a whole question into a reading of
// the model. The pieces they are made of live under tal/ask/.
#include "tal/ask/capability_search.hpp"
