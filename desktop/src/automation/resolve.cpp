#include "automation/resolve.hpp"

#include <fmt/format.h>

#include "app/identity.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Other, std::move(message)}; }

}  // namespace

std::string normalise_name(std::string_view text) {
    std::string out;
    for (char32_t c : tal::text::code_points(tal::text::trim(text))) {
        if (c == '-' || tal::text::is_white_space(c))
            out += '_';
        else if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else
            tal::text::append_utf8(out, c);
    }
    return out;
}

tal::Result<std::string> resolve_model(std::string_view text) {
    std::string wanted = normalise_name(text);
    if (wanted == model_id) return std::string(model_id);
    if (const IndexModel* row = find_index_model(load_model_index(), model_id);
        row && normalise_name(row->display) == wanted)
        return std::string(model_id);
    return failure(fmt::format("no model \"{}\" in this app", text));
}

tal::Result<std::string> resolve_capability(std::string_view model, std::string_view text) {
    const IndexModel* row = find_index_model(load_model_index(), model);
    if (!row) return failure("this model has no index");
    std::string wanted = normalise_name(text);
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps)
            if (cap.id == text || normalise_name(cap.id) == wanted) return cap.id;
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps)
            if (normalise_name(cap.title) == wanted) return cap.id;
    return failure(fmt::format("no capability \"{}\" in {}", text, row->display));
}

}  // namespace talvio
