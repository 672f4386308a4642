#include "constraints/powerup_lists/calendar_time.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DbTimeFields calendarFields(int32_t seconds)
{
    const int64_t days = floorDiv(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return DbTimeFields{static_cast<int32_t>(rest % 60), static_cast<int32_t>(rest / 60 % 60),
                        static_cast<int32_t>(rest / 3600), static_cast<int32_t>(d), static_cast<int32_t>(m - 1),
                        static_cast<int32_t>(y - 1900)};
}

int32_t calendarSeconds(const DbTimeFields& f)
{
    const int64_t months = static_cast<int64_t>(f.year) * 12 + f.month;
    const int64_t year = 1900 + floorDiv(months, 12);
    const int64_t month = months - floorDiv(months, 12) * 12 + 1;
    const int64_t days = daysFromCivil(year, month, 1) + f.day - 1;
    const int64_t seconds = days * kSecondsPerDay + static_cast<int64_t>(f.hour) * 3600 +
                            static_cast<int64_t>(f.minute) * 60 + f.second;
    return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}
