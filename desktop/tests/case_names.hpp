#pragma once
// Table rows print as their name in test listings, instead of as raw bytes.
#include <ostream>

#define TALVIO_PRINT_CASES_BY_NAME            \
    template <typename T>                     \
    requires requires(const T& c) { c.name; } \
    [[maybe_unused]] void PrintTo(const T& c, std::ostream* os) { *os << c.name; }
