#pragma once
// utc_time: the fields of a UTC time from a count of seconds. Header only, allocating nothing and
// depending on nothing, so that a fault's report reads the clock in a signal handler, and the
// program's first stage, which links nothing of the program, writes the same time text.
#include <cstdint>

namespace talvio {

struct UtcTime {
    int64_t year, month, day, hour, minute, second;
};

// A clock before 1970 counts as 1970.
constexpr UtcTime utc_time_at(int64_t seconds) noexcept {
    if (seconds < 0) seconds = 0;
    const int64_t days = seconds / 86400;
    const int64_t second_of_day = seconds % 86400;
    // Civil date from a day count (day 0 = 1970-01-01), proleptic Gregorian calendar.
    const int64_t z = days + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    return UtcTime{year, month, day, second_of_day / 3600, (second_of_day % 3600) / 60, second_of_day % 60};
}

}  // namespace talvio
