// Reads arbitrary bytes with the decimal readers. A strict literal must read as the C library reads
// it; whatever reads must survive repr and read back to the same bits; the formatters must accept
// every double and give texts that read back.
#include "tal/num.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check_round_trip(double x) {
    std::string repr = tal::format_float_repr(x);
    if (std::isnan(x)) {
        if (repr != "nan") abort();
        return;
    }
    auto back = tal::parse_float_text(repr);
    if (!back || std::bit_cast<uint64_t>(*back) != std::bit_cast<uint64_t>(x)) abort();
    auto python = tal::parse_python_float(repr);
    if (!python || std::bit_cast<uint64_t>(*python) != std::bit_cast<uint64_t>(x)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    if (auto strict = tal::parse_decimal_literal(text)) {
        // strtod reads a superset of the strict grammar with correct rounding in the C locale.
        char* end = nullptr;
        double expected = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) abort();
        if (std::bit_cast<uint64_t>(expected) != std::bit_cast<uint64_t>(*strict)) abort();
        check_round_trip(*strict);
    }
    if (auto python = tal::parse_python_float(text)) check_round_trip(*python);
    if (auto standard = tal::parse_float_text(text)) check_round_trip(*standard);

    if (size >= 10) {
        double x;
        std::memcpy(&x, data, sizeof x);
        unsigned n = (static_cast<unsigned>(data[8]) << 8 | data[9]) % 400;
        check_round_trip(x);
        std::string g = tal::format_significant(n, x);
        if (!std::isnan(x)) {
            auto back = tal::parse_float_text(g);
            if (!back) abort();
            // With 17 digits or more every double reads back exactly.
            if (n >= 17 && std::bit_cast<uint64_t>(*back) != std::bit_cast<uint64_t>(x)) abort();
        }
    }
    return 0;
}
