// Nearest-neighbour thermodynamic parameters of DNA duplexes in 1 M NaCl (the unified set of
// SantaLucia, 1998), with zero-valued initiation terms for the cases that set does not weigh.
#include "tables/raw_tables.hpp"

namespace bio::tables::raw {

namespace {

constexpr TableNumber i(double whole) { return {NumberKind::Int, whole}; }
constexpr TableNumber f(double value) { return {NumberKind::Float, value}; }

}  // namespace

const std::array<NnParameter, 17> nn_parameters = {{
    {"init", i(0), i(0)},
    {"init_A/T", f(2.3), f(4.1)},
    {"init_G/C", f(0.1), f(-2.8)},
    {"init_oneG/C", i(0), i(0)},
    {"init_allA/T", i(0), i(0)},
    {"init_5T/A", i(0), i(0)},
    {"sym", i(0), f(-1.4)},
    {"AA/TT", f(-7.9), f(-22.2)},
    {"AT/TA", f(-7.2), f(-20.4)},
    {"TA/AT", f(-7.2), f(-21.3)},
    {"CA/GT", f(-8.5), f(-22.7)},
    {"GT/CA", f(-8.4), f(-22.4)},
    {"CT/GA", f(-7.8), f(-21.0)},
    {"GA/CT", f(-8.2), f(-22.2)},
    {"CG/GC", f(-10.6), f(-27.2)},
    {"GC/CG", f(-9.8), f(-24.4)},
    {"GG/CC", f(-8.0), f(-19.9)},
}};

}  // namespace bio::tables::raw
