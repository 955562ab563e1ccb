#pragma once
// pympf: arbitrary-precision floats on MPFR. Conversions into the format run at 64 bits, the
// arithmetic at 117 bits, both rounding to nearest with ties to even. Every arithmetic result is
// delivered as a Float, so arithmetic never yields an Mpf.
#include "tal/py/symbolic.hpp"
#include "tal/py/value.hpp"

#include <mpfr.h>

#include <memory>
#include <string_view>

namespace tal::py {

inline constexpr mpfr_prec_t mpf_conversion_bits = 64;
inline constexpr mpfr_prec_t mpf_operation_bits = 117;

// An owned MPFR number.
class MpfNumber {
public:
    explicit MpfNumber(mpfr_prec_t precision) { mpfr_init2(m_value, precision); }
    ~MpfNumber() { mpfr_clear(m_value); }
    MpfNumber(const MpfNumber&) = delete;
    MpfNumber& operator=(const MpfNumber&) = delete;
    mpfr_ptr get() { return m_value; }
    mpfr_srcptr get() const { return m_value; }

private:
    mpfr_t m_value;
};

// Bool, Int, BigInt, Float, Fraction and Mpf at 64 bits; nothing for other kinds.
std::unique_ptr<MpfNumber> to_mpf(const PyValue& v);
// The nearest double; a zero gives +0.0.
double mpf_to_float(mpfr_srcptr x);
// A decimal integer text (optional minus, digits) read at the given precision.
std::unique_ptr<MpfNumber> mpf_from_decimal(std::string_view text, mpfr_prec_t precision);
// + - * / ** with an Mpf operand and no Complex operand; nothing otherwise.
HookResult mpf_operator(const PyValue& a, const PyValue& b, std::string_view op);
// A new Mpf value holding x rounded to `precision` bits.
PyValue make_mpf_value(double x, mpfr_prec_t precision = mpf_conversion_bits);

}  // namespace tal::py
