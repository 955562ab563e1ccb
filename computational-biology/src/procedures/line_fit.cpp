/*
 * Checks paired rate data and fits a straight line by least squares, both on runtime values
 * instead of C++ doubles. The two functions do not call each other: the first yields float lists,
 * and the second takes any two number vectors a caller derives. Each arithmetic step may fail, and
 * TRY then hands its error straight to the caller.
 */
#include "procedures/line_fit.hpp"

#include <fmt/format.h>
#include <string>

#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/format_value.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace bio {

namespace msg {
constexpr std::string_view line_fit_shape = "S and v must be lists of equal length (at least {} points)";
constexpr std::string_view line_fit_flat = "the x values must not all be equal";
}  // namespace msg

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::PyValue;
using tal::py::ValueVector;

namespace py = tal::py;

tal::PyResult<RateData> check_rate_data(const PyValue& S, const PyValue& v, int64_t least) {
    bool shaped = S.is(Kind::List) && v.is(Kind::List);
    // The lists are opened only once both are known to be lists, so the order of these three tests
    // matters.
    if (shaped) shaped = list_items(S).size() == list_items(v).size();
    if (shaped) shaped = static_cast<size_t>(least) <= list_items(S).size();
    std::string digits = TRY(py::format_value(py::make_int(least), ""));
    if (!shaped) return PyError{ErrorKind::Value, fmt::format(msg::line_fit_shape, digits)};
    const PyValue name = py::make_str("every concentration and rate");
    // All of S is checked before v, so a bad concentration is reported ahead of a bad rate.
    for (const PyValue* list : {&S, &v})
        for (const PyValue& item : list_items(*list)) TRY(check_positive(name, py::make_tuple(ValueVector{item})));
    auto floats = [](const PyValue& list) -> tal::PyResult<PyValue> {
        ValueVector converted;
        for (const PyValue& item : list_items(list)) push_value(converted, TRY(py::builtin_float(item)));
        return py::make_list(std::move(converted));
    };
    RateData data;
    data.S = TRY(floats(S));
    data.v = TRY(floats(v));
    return data;
}

// Works from sums of squared deviations about the means. For x = 1, 2, 3 and y = 2, 2, 5 the means
// are 2 and 3, so sxx = 2, syy = 6 and sxy = 3; the slope is 1.5, the intercept 3 - 1.5 * 2 = 0
// and r2 = 9 / 12 = 0.75.
tal::PyResult<Line> fit_line(const ValueVector& x, const ValueVector& y) {
    const PyValue n = py::make_int(static_cast<int64_t>(x.size()));
    const PyValue two = py::make_int(2);
    PyValue sum_x = TRY(py::math_fsum(py::make_list(x)));
    PyValue mean_x = TRY(py::truediv_values(sum_x, n));
    PyValue sum_y = TRY(py::math_fsum(py::make_list(y)));
    PyValue mean_y = TRY(py::truediv_values(sum_y, n));
    ValueVector xx, yy, xy;
    for (size_t i = 0; i < x.size(); ++i) {
        PyValue dx = TRY(py::sub_values(x[i], mean_x));
        push_value(xx, TRY(py::pow_values(dx, two)));
    }
    for (size_t i = 0; i < y.size(); ++i) {
        PyValue dy = TRY(py::sub_values(y[i], mean_y));
        push_value(yy, TRY(py::pow_values(dy, two)));
    }
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        PyValue dx = TRY(py::sub_values(x[i], mean_x));
        PyValue dy = TRY(py::sub_values(y[i], mean_y));
        push_value(xy, TRY(py::mul_values(dx, dy)));
    }
    PyValue sxx = TRY(fsum_of(std::move(xx)));
    PyValue syy = TRY(fsum_of(std::move(yy)));
    PyValue sxy = TRY(fsum_of(std::move(xy)));
    // sxx divides the slope below, so a zero spread has to stop here.
    bool varies = TRY(py::less_than(py::make_int(0), sxx));
    if (!varies) return PyError{ErrorKind::Value, std::string(msg::line_fit_flat)};
    Line line;
    line.slope = TRY(py::truediv_values(sxy, sxx));
    bool y_varies = TRY(py::less_than(py::make_int(0), syy));
    // With a constant y both sxy and syy are 0, and the quotient would be 0 / 0.
    if (y_varies) {
        PyValue top = TRY(py::mul_values(sxy, sxy));
        PyValue bottom = TRY(py::mul_values(sxx, syy));
        line.r2 = TRY(py::truediv_values(top, bottom));
    } else {
        line.r2 = py::make_float(1.0);
    }
    PyValue shift = TRY(py::mul_values(line.slope, mean_x));
    line.intercept = TRY(py::sub_values(mean_y, shift));
    return line;
}

}  // namespace bio
