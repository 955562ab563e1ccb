#pragma once
// help: what the planner understands, as it says in its help reply and at the end of its refusals.
#include <string_view>

namespace talvio::intent {

std::string_view help_text();

}  // namespace talvio::intent
