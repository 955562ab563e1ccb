#pragma once
// py/format_value: format(value, spec), the text of an f-string field, over the mini-language of
// tal/pyfmt.hpp. Numbers follow the spec; a str or any other kind takes only the empty spec.
#include "tal/py/value.hpp"

#include <string>
#include <string_view>

namespace tal::py {

PyResult<std::string> format_value(const PyValue& value, std::string_view spec);

}  // namespace tal::py
