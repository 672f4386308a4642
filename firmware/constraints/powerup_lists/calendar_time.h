// Calendar conversions of the real date and time. The board's clock has no time
// zone: these never read the host's, and times are 32-bit seconds since 1970.
#pragma once
#include <cstdint>

// A broken-down time in the order of the C library's: month 0-11, years since 1900.
struct DbTimeFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;
    int32_t month;
    int32_t year;
};

// The fields of a time (as the C library's localtime on the board).
DbTimeFields calendarFields(int32_t seconds);
// The time of the fields, out-of-range fields carried over (as mktime on the board:
// 31 February is 3 March), cut to 32 bits.
int32_t calendarSeconds(const DbTimeFields& fields);
