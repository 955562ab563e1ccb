/*
 * Evaluates two enzyme rate laws and their derivatives at paired measurements, and tests candidate
 * parameters for positivity. Both model makers go through one builder, which wraps a per-point
 * function in a runtime function. Each call unpacks the parameters, runs that function on each
 * pair of S and I, and returns a tuple of the rates and the rows of derivatives. The rows follow
 * the parameter order vmax, km, ki. An error in any operation ends the whole call, so no partial
 * result comes out.
 */
#include "numerics/inhibition.hpp"

#include <algorithm>

#include "framework/function_value.hpp"
#include "framework/messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/value.hpp"

namespace bio {

using tal::ErrorKind;
using tal::PyError;
using tal::py::make_int;
using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

using namespace tal::py;

struct Parameters {
    PyValue vmax, km, ki;
};

// Only the first argument is read. It must yield exactly three items, taken by position as vmax,
// km and ki; any other number is a Value error.
tal::PyResult<Parameters> unpack_parameters(std::span<const PyValue> args) {
    if (args.empty()) return type_error("function() missing an argument");
    ValueVector items = TRY(collect_items(args[0]));
    if (items.size() != 3) return PyError{ErrorKind::Value, std::string(msg::unpack)};
    return Parameters{items[0], items[1], items[2]};
}

using RatePoint = ValueResult (*)(const Parameters&, const PyValue& s, const PyValue& i, ValueVector& row);

// competitive_point when the parameters and the measurement are floats: the same operations in the
// same order on their doubles, each charged and failing as its value operation would.
ValueResult competitive_point_of_floats(double vmax, double km, double ki, double s, double i, ValueVector& row) {
    double ratio = TRY(div_floats(i, ki));
    double a = TRY(add_floats(1.0, ratio));
    double km_a = TRY(mul_floats(km, a));
    double D = TRY(add_floats(km_a, s));
    double vmax_s = TRY(mul_floats(vmax, s));
    double rate = TRY(div_floats(vmax_s, D));
    // The row is filled in the order vmax, km, ki, so these pushes must not be reordered.
    row.push_back(make_float(TRY(div_floats(s, D))));
    double t1 = TRY(mul_floats(-vmax, s));
    // This repeats the division and addition above on purpose: the value path repeats them as
    // well, and each one is charged. Reusing ratio and a, or D2 further down, would make the two
    // paths charge different amounts of work.
    double ratio2 = TRY(div_floats(i, ki));
    double a2 = TRY(add_floats(1.0, ratio2));
    double t2 = TRY(mul_floats(t1, a2));
    // A float squared is a float (or an overflow error, passed on).
    double D2 = TRY(float_pow(D, 2.0)).as_float();
    row.push_back(make_float(TRY(div_floats(t2, D2))));
    double u1 = TRY(mul_floats(vmax, s));
    double u2 = TRY(mul_floats(u1, km));
    double u3 = TRY(mul_floats(u2, i));
    double ki2 = TRY(mul_floats(ki, ki));
    double u4 = TRY(div_floats(u3, ki2));
    double D2b = TRY(float_pow(D, 2.0)).as_float();
    row.push_back(make_float(TRY(div_floats(u4, D2b))));
    return make_float(rate);
}

// The competitive law at one measurement: the rate, with its derivative row filled.
ValueResult competitive_point(const Parameters& p, const PyValue& s, const PyValue& i, ValueVector& row) {
    // All five must be floats. A single int among them, such as s = 4, sends the point through the
    // runtime operations below, which handle mixed kinds.
    if (p.vmax.is(Kind::Float) && p.km.is(Kind::Float) && p.ki.is(Kind::Float) && s.is(Kind::Float) &&
        i.is(Kind::Float))
        return competitive_point_of_floats(p.vmax.as_float(), p.km.as_float(), p.ki.as_float(), s.as_float(),
                                           i.as_float(), row);
    const PyValue one = make_int(1);
    PyValue ratio = TRY(truediv_values(i, p.ki));
    PyValue a = TRY(add_values(one, ratio));
    PyValue km_a = TRY(mul_values(p.km, a));
    PyValue D = TRY(add_values(km_a, s));
    PyValue vmax_s = TRY(mul_values(p.vmax, s));
    PyValue rate = TRY(truediv_values(vmax_s, D));
    // With vmax 10, km 2, ki 1, s 4 and i 1, a is 2 and D is 2*2 + 4 = 8, so the rate is 40/8 = 5.
    // The row is 4/8 = 0.5, then -40*2/64 = -1.25, then 80/64 = 1.25.
    row.push_back(TRY(truediv_values(s, D)));
    PyValue neg_vmax = TRY(neg_value(p.vmax));
    PyValue t1 = TRY(mul_values(neg_vmax, s));
    PyValue ratio2 = TRY(truediv_values(i, p.ki));
    PyValue a2 = TRY(add_values(one, ratio2));
    PyValue t2 = TRY(mul_values(t1, a2));
    PyValue D2 = TRY(pow_values(D, make_int(2)));
    row.push_back(TRY(truediv_values(t2, D2)));
    PyValue u1 = TRY(mul_values(p.vmax, s));
    PyValue u2 = TRY(mul_values(u1, p.km));
    PyValue u3 = TRY(mul_values(u2, i));
    PyValue ki2 = TRY(mul_values(p.ki, p.ki));
    PyValue u4 = TRY(truediv_values(u3, ki2));
    PyValue D2b = TRY(pow_values(D, make_int(2)));
    row.push_back(TRY(truediv_values(u4, D2b)));
    return rate;
}

// The variant law at one measurement.
ValueResult variant_point(const Parameters& p, const PyValue& s, const PyValue& i, ValueVector& row) {
    const PyValue one = make_int(1);
    PyValue ratio = TRY(truediv_values(i, p.ki));
    PyValue a = TRY(add_values(one, ratio));
    PyValue vmax_s = TRY(mul_values(p.vmax, s));
    PyValue km_s = TRY(add_values(p.km, s));
    // Here a multiplies the whole denominator, so the km derivative below has a once and the ki
    // derivative has it twice. With vmax 10, km 4, ki 1, s 4 and i 1, den is 8*2 = 16 and the rate
    // 2.5; the row is 0.25, -40/(64*2) = -0.3125 and 40/(8*2*2) = 1.25.
    PyValue den = TRY(mul_values(km_s, a));
    PyValue rate = TRY(truediv_values(vmax_s, den));
    PyValue km_s2 = TRY(add_values(p.km, s));
    PyValue den2 = TRY(mul_values(km_s2, a));
    row.push_back(TRY(truediv_values(s, den2)));
    PyValue neg_vmax = TRY(neg_value(p.vmax));
    PyValue t1 = TRY(mul_values(neg_vmax, s));
    PyValue km_s3 = TRY(add_values(p.km, s));
    PyValue sq = TRY(pow_values(km_s3, make_int(2)));
    PyValue den3 = TRY(mul_values(sq, a));
    row.push_back(TRY(truediv_values(t1, den3)));
    PyValue u1 = TRY(mul_values(p.vmax, s));
    PyValue u2 = TRY(mul_values(u1, i));
    PyValue ki2 = TRY(mul_values(p.ki, p.ki));
    PyValue u3 = TRY(truediv_values(u2, ki2));
    PyValue km_s4 = TRY(add_values(p.km, s));
    PyValue d1 = TRY(mul_values(km_s4, a));
    PyValue d2 = TRY(mul_values(d1, a));
    row.push_back(TRY(truediv_values(u3, d2)));
    return rate;
}

PyValue make_rate_model(const PyValue& S, const PyValue& I, RatePoint point) {
    return make_function([S, I, point](std::span<const PyValue> args) -> ValueResult {
        Parameters p = TRY(unpack_parameters(args));
        ValueVector values;
        ValueVector jacobian;
        // The rate is appended only once point has succeeded, and its row follows at once, so both
        // lists keep the same length and order. The bool merely gives TRY a success value.
        auto add_point = [&](const PyValue& s, const PyValue& i) -> tal::PyResult<bool> {
            ValueVector row;
            row.reserve(3);
            values.push_back(TRY(point(p, s, i, row)));
            jacobian.push_back(make_list(std::move(row)));
            return true;
        };
        // Two lists are walked side by side in place, as zip pairs them.
        if (S.is(Kind::List) && I.is(Kind::List)) {
            const ValueVector& s_items = S.as<PyList>().items;
            const ValueVector& i_items = I.as<PyList>().items;
            const size_t n = std::min(s_items.size(), i_items.size());
            values.reserve(n);
            jacobian.reserve(n);
            for (size_t k = 0; k < n; ++k) TRY(add_point(s_items[k], i_items[k]));
        } else {
            PyValue lists[] = {S, I};
            PyValue pairs = TRY(builtin_zip(lists));
            for (const PyValue& pair : TRY(collect_items(pairs))) {
                // Zipping two inputs gives tuples of two, so both indexes exist.
                const ValueVector& si = pair.as<PyTuple>().items;
                TRY(add_point(si[0], si[1]));
            }
        }
        return make_tuple({make_list(std::move(values)), make_list(std::move(jacobian))});
    });
}

}  // namespace

PyValue make_competitive_model(const PyValue& S, const PyValue& I) { return make_rate_model(S, I, competitive_point); }

PyValue make_inhibition_variant_model(const PyValue& S, const PyValue& I) {
    return make_rate_model(S, I, variant_point);
}

PyValue params_positive() {
    return make_function([](std::span<const PyValue> args) -> ValueResult {
        if (args.empty()) return type_error("function() missing an argument");
        // Checks in index order and stops at the first failure: for (1, 0, 5) it returns false at
        // k = 1 and does not read the third item. Items after the third are not looked at.
        for (int64_t k = 0; k < 3; ++k) {
            PyValue item = TRY(get_item(args[0], make_int(k)));
            // The test is strict, so zero fails too; ki is a divisor in both laws. NaN also fails,
            // as 0 < NaN is false.
            bool positive = TRY(less_than(make_int(0), item));
            if (!positive) return make_bool(false);
        }
        return make_bool(true);
    });
}

}  // namespace bio
