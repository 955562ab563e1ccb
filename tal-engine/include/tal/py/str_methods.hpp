#pragma once
// py/str_methods: s.name(args) on a Str value, over the str-method core. The receiver is never
// changed; results are new values. translate is not here: the method dispatch answers it.
#include "tal/py/value.hpp"

#include <span>
#include <string_view>

namespace tal::py {

ValueResult str_method(std::string_view text, std::string_view name, std::span<const PyValue> args);

}  // namespace tal::py
