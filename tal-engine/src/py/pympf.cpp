// pympf: conversions into and out of the arbitrary-precision format, and the operators on it.
#include "tal/py/pympf.hpp"

#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

#include <cmath>
#include <string>

namespace tal::py {

namespace {

// MPFR keeps its constants (and the caches its conversions and powers use) per thread; they are
// released when the thread that made them ends.
struct ConstantsRelease {
    // mpfr_free_cache acts only on the calling thread, so the release has to run as a thread-local
    // destructor on the thread that filled the caches.
    ~ConstantsRelease() { mpfr_free_cache(); }
};

// The thread-local object is built the first time a thread passes here, and that is what registers
// its destructor for the thread's end. Later calls on the same thread do nothing more, so callers
// can repeat it freely before MPFR work that may fill a cache.
void touch_constants() {
    thread_local ConstantsRelease release;
    (void)release;
}

void set_bigint(mpfr_ptr target, const BigInt& n) { mpfr_set_z(target, n.get_mpz_t(), MPFR_RNDN); }

// Operator results leave as plain floats, not as Mpf values: the wider working precision covers a
// single operation and is rounded away here.
PyValue float_result(mpfr_srcptr x) { return make_float(mpf_to_float(x)); }

ValueResult mpf_power(mpfr_srcptr x, mpfr_srcptr y) {
    MpfNumber result(mpf_operation_bits);
    // Infinities and NaN are not integers to MPFR, so they skip this branch. An integer below 1e9
    // in size is held exactly by a double and fits a long, which makes the casts below exact.
    if (mpfr_integer_p(y) && std::fabs(mpfr_get_d(y, MPFR_RNDN)) < 1e9) {
        auto n = static_cast<long>(mpfr_get_d(y, MPFR_RNDN));
        // Must come before the negative branch, which would otherwise divide one by a zero power.
        if (mpfr_zero_p(x) && n < 0) return zero_division();
        if (n >= 0) {
            mpfr_pow_ui(result.get(), x, static_cast<unsigned long>(n), MPFR_RNDN);
        } else {
            // A negative exponent is the reciprocal of the positive power: for 2 ** -3, power is 8
            // and the result 1/8 = 0.125.
            MpfNumber power(mpf_operation_bits);
            mpfr_pow_ui(power.get(), x, static_cast<unsigned long>(-n), MPFR_RNDN);
            MpfNumber one(mpf_operation_bits);
            mpfr_set_ui(one.get(), 1, MPFR_RNDN);
            mpfr_div(result.get(), one.get(), power.get(), MPFR_RNDN);
        }
        return float_result(result.get());
    }
    // Tested before the sign, because a NaN can carry a sign bit and would then be refused as a
    // negative base.
    if (mpfr_nan_p(x)) {
        mpfr_pow(result.get(), x, y, MPFR_RNDN);
        return float_result(result.get());
    }
    // A negative base (-inf and -0 included) would need a complex power.
    if (mpfr_signbit(x)) return unsupported(std::string(msg::mpf_negative_power));
    // The base is +0 here, since the sign test has already turned -0 away. A NaN or +inf exponent
    // gives 0.0, and a negative one, -inf included, is a division by zero.
    if (mpfr_zero_p(x)) {
        if (mpfr_nan_p(y) || (mpfr_inf_p(y) && mpfr_sgn(y) > 0)) return make_float(0.0);
        if (mpfr_sgn(y) < 0) return zero_division();
        return make_float(0.0);
    }
    touch_constants();
    mpfr_pow(result.get(), x, y, MPFR_RNDN);
    return float_result(result.get());
}

}  // namespace

// Gives null for a kind with no conversion, such as Str, and mpf_operator turns that into a type
// error. The caller owns the returned number.
std::unique_ptr<MpfNumber> to_mpf(const PyValue& v) {
    auto out = std::make_unique<MpfNumber>(mpf_conversion_bits);
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Int: mpfr_set_si(out->get(), static_cast<long>(v.as_int()), MPFR_RNDN); break;
    case Kind::Float: mpfr_set_d(out->get(), v.as_float(), MPFR_RNDN); break;
    case Kind::BigInt:
        touch_constants();
        set_bigint(out->get(), v.as<PyBigInt>().value);
        break;
    case Kind::Fraction: {
        touch_constants();
        const Rational& r = v.as<PyFraction>().value;
        // Numerator and denominator are each rounded to the conversion precision and the quotient
        // is rounded once more, so a fraction with very long parts is approximated in three steps.
        MpfNumber den(mpf_conversion_bits);
        set_bigint(out->get(), r.numerator());
        set_bigint(den.get(), r.denominator());
        mpfr_div(out->get(), out->get(), den.get(), MPFR_RNDN);
        break;
    }
    case Kind::Mpf: {
        mpfr_srcptr src = v.as<PyMpf>().value;
        // The number is made anew at the source's own precision, so the copy loses no bits
        // whatever mpf_conversion_bits is.
        out = std::make_unique<MpfNumber>(mpfr_get_prec(src));
        mpfr_set(out->get(), src, MPFR_RNDN);
        break;
    }
    default: return nullptr;
    }
    return out;
}

double mpf_to_float(mpfr_srcptr x) {
    if (mpfr_zero_p(x)) return 0.0;  // the sign of a zero is not kept
    return mpfr_get_d(x, MPFR_RNDN);
}

std::unique_ptr<MpfNumber> mpf_from_decimal(std::string_view text, mpfr_prec_t precision) {
    touch_constants();
    auto out = std::make_unique<MpfNumber>(precision);
    // mpfr_set_str needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    mpfr_set_str(out->get(), copy.c_str(), 10, MPFR_RNDN);
    return out;
}

// The number takes on the double's exact binary value: 0.1 becomes the double nearest to one
// tenth, and a higher precision does not bring it closer to the decimal.
PyValue make_mpf_value(double x, mpfr_prec_t precision) {
    auto* object = new PyMpf(precision);
    mpfr_set_d(object->value, x, MPFR_RNDN);
    return PyValue::adopt(Kind::Mpf, object);
}

// An empty result means the operands are not for this function: neither is an Mpf, or one is
// Complex. The operator's length picks the path, so any op longer than one character is computed
// as a power, and a single character other than +, - or * as a division. Callers must pass only
// operators that fit this.
HookResult mpf_operator(const PyValue& a, const PyValue& b, std::string_view op) {
    if (!a.is(Kind::Mpf) && !b.is(Kind::Mpf)) return std::nullopt;
    if (a.is(Kind::Complex) || b.is(Kind::Complex)) return std::nullopt;
    auto x = to_mpf(a);
    auto y = to_mpf(b);
    if (!x || !y) return ValueResult(type_error(fill(msg::unsupported_operand_types, op)));
    if (op.size() != 1) return mpf_power(x->get(), y->get());
    MpfNumber result(mpf_operation_bits);
    switch (op[0]) {
    case '+': mpfr_add(result.get(), x->get(), y->get(), MPFR_RNDN); break;
    case '-': mpfr_sub(result.get(), x->get(), y->get(), MPFR_RNDN); break;
    case '*': mpfr_mul(result.get(), x->get(), y->get(), MPFR_RNDN); break;
    default:
        // Checked by hand because mpfr_div would return an infinity or NaN instead of failing.
        if (mpfr_zero_p(y->get())) return ValueResult(zero_division());
        mpfr_div(result.get(), x->get(), y->get(), MPFR_RNDN);
        break;
    }
    return ValueResult(float_result(result.get()));
}

}  // namespace tal::py
