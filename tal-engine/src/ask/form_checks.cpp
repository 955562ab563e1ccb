#include "tal/ask/form_checks.hpp"

namespace tal::ask {

// Until the matcher of typed questions against documented ones exists, no variant can confirm a
// slot, so every slot of a documented question with variants is dropped: its values stay fixed and
// the form still matches its own question word for word. The matcher replaces this with the real
// check of each variant.
void check_form_slots(const std::vector<QuestionToken>& /*tokens*/, std::string_view /*key*/,
                      const json::Value& /*inputs*/, const json::Value& /*checks*/, const Model& /*model*/,
                      SlotMap& slots) {
    slots.clear();
}

}  // namespace tal::ask
