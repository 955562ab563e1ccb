#include "record/cards.hpp"

#include <string>

namespace talvio::record {

namespace msg {
constexpr std::string_view not_built = "title cards and captions are not built yet";
}  // namespace msg

// FIXME: replaced by the card and caption drawing.
tal::Result<void> draw_title_card(Recording&, std::string_view, std::string_view, float,
                                  std::optional<std::string_view>) {
    return tal::PyError{tal::ErrorKind::Other, std::string(msg::not_built)};
}

tal::Result<void> set_caption(Recording&, std::string_view, float) {
    return tal::PyError{tal::ErrorKind::Other, std::string(msg::not_built)};
}

}  // namespace talvio::record
