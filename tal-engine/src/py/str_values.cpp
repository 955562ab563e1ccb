// The str methods at the level of values.
#include "tal/py/str_methods.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/messages.hpp"

namespace tal::py {

// FIXME: answers only the unknown-method error until the str-method core is merged.
ValueResult str_method(std::string_view, std::string_view name, std::span<const PyValue>) {
    return unsupported(fill(msg::unknown_str_method, name));
}

}  // namespace tal::py
