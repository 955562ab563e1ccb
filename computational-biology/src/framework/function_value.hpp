#pragma once
// function_value: a runtime Function value around a C++ callable, for the function values that
// procedure code builds (model functions, feasibility tests, score functions).
#include <utility>

#include "tal/py/objects.hpp"

namespace bio {

inline tal::py::PyValue make_function(tal::py::PyFunction::Callable call) {
    return tal::py::PyValue::adopt(tal::py::Kind::Function, new tal::py::PyFunction(std::move(call)));
}

}  // namespace bio
