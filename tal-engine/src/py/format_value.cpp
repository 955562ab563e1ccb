// format(value, spec) by the value's kind, over the mini-language of tal/pyfmt.hpp.
#include "tal/py/format_value.hpp"

#include "tal/py/objects.hpp"
#include "tal/py/repr.hpp"
#include "tal/pyfmt.hpp"

namespace tal::py {

// Turns a value into text by its kind, handing the spec on to the pyfmt formatter of that kind.
// Formatting errors travel back in the result.
PyResult<std::string> format_value(const PyValue& value, std::string_view spec) {
    switch (value.kind()) {
    case Kind::Bool: return pyfmt::format_bool(value.as_bool(), spec);
    case Kind::Int: return pyfmt::format_int(value.as_int(), spec);
    case Kind::BigInt: return pyfmt::format_bigint(value.as<PyBigInt>().value, spec);
    case Kind::Float: return pyfmt::format_float(value.as_float(), spec);
    case Kind::Complex: {
        // An empty spec gives a complex number its str form, bypassing format_complex.
        if (spec.empty()) return value_str(value);
        const auto& c = value.as<PyComplex>();
        return pyfmt::format_complex(c.re, c.im, spec);
    }
    case Kind::Fraction: {
        const Rational& q = value.as<PyFraction>().value;
        return pyfmt::format_fraction(q.numerator(), q.denominator(), spec);
    }
    case Kind::Str: return pyfmt::format_text(value.as<PyStr>().text, spec);
    default:
        // Kinds without a case above, such as lists and dicts, accept no spec but the empty one,
        // which gives their str form.
        if (!spec.empty()) return pyfmt::format_spec_unsupported(spec);
        return value_str(value);
    }
}

}  // namespace tal::py
