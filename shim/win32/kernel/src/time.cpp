// The runtime-wide clock offset is the file "clock_offset" in the runtime folder
// (100 ns units, text), replaced whole through a rename so a reader never sees half.
#include "kernel/time.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/journal.h"
#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "base/text.h"

namespace win32 {

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr LONGLONG kEpochDiff = 116444736000000000LL;
constexpr LONGLONG kPerSecond = 10000000LL;

std::atomic<DWORD> tickOffset{0};

std::string offsetPath()
{
    return runtimeDir() + "/clock_offset";
}

LONGLONG readOffset()
{
    std::ifstream in(offsetPath());
    long long v = 0;
    return in >> v ? v : 0;
}

bool writeOffset(LONGLONG v)
{
    std::string tmp = offsetPath() + "." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << v << '\n';
        if (!out)
            return false;
    }
    return std::rename(tmp.c_str(), offsetPath().c_str()) == 0;
}

LONGLONG hostNow100ns()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return kEpochDiff + ts.tv_sec * kPerSecond + ts.tv_nsec / 100;
}

// The system time in 100 ns since 1601 (UTC).
LONGLONG systemNow()
{
    return hostNow100ns() + readOffset();
}

FILETIME toFileTime(LONGLONG v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(static_cast<ULONGLONG>(v) >> 32)};
}

LONGLONG fromFileTime(const FILETIME& ft)
{
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

bool toSystemTime(LONGLONG v, SYSTEMTIME& st)
{
    if (v < 0)
        return false;
    time_t secs = static_cast<time_t>(v / kPerSecond - kEpochDiff / kPerSecond);
    tm t{};
    if (::gmtime_r(&secs, &t) == nullptr)
        return false;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = static_cast<WORD>((v % kPerSecond) / 10000);
    return true;
}

bool fromSystemTime(const SYSTEMTIME& st, LONGLONG& v)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > 31 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999)
        return false;
    tm t{};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    time_t secs = ::timegm(&t);
    // timegm normalises 31 April into 1 May: such a date is refused.
    if (t.tm_mday != st.wDay || t.tm_mon != st.wMonth - 1)
        return false;
    v = kEpochDiff + static_cast<LONGLONG>(secs) * kPerSecond + st.wMilliseconds * 10000LL;
    return true;
}

// Seconds east of UTC at a UTC instant, by the host's zone.
long gmtOffsetAt(time_t t)
{
    tm local{};
    ::localtime_r(&t, &local);
    return local.tm_gmtoff;
}

std::string formatTime(const SYSTEMTIME& st)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u UTC", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return buf;
}

void copyName(WCHAR (&dst)[32], const char* src)
{
    std::u16string w = widen(src ? src : "");
    size_t n = std::min<size_t>(w.size(), 31);
    for (size_t i = 0; i < n; ++i)
        dst[i] = w[i];
    dst[n] = 0;
}

// A zone change in the year of t: the first UTC second of the year at which the
// offset differs from its value before, starting at from.
time_t findChange(time_t from, time_t to)
{
    long before = gmtOffsetAt(from);
    // Day steps, then a binary search down to the second.
    time_t lo = from;
    time_t hi = 0;
    for (time_t t = from + 86400; t <= to; t += 86400) {
        if (gmtOffsetAt(t) != before) {
            hi = t;
            break;
        }
        lo = t;
    }
    if (hi == 0)
        return 0;
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        (gmtOffsetAt(mid) == before ? lo : hi) = mid;
    }
    return hi;
}

// The change at UTC instant t as "n-th weekday of the month", at the local time
// in force before it.
SYSTEMTIME changeRule(time_t t, long offsetBefore)
{
    time_t local = t + offsetBefore;
    tm lt{};
    ::gmtime_r(&local, &lt);
    SYSTEMTIME st{};
    st.wYear = 0;
    st.wMonth = static_cast<WORD>(lt.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(lt.tm_wday);
    int week = (lt.tm_mday - 1) / 7 + 1;
    // The last such weekday of its month is week 5, whatever the month's length.
    tm probe = lt;
    probe.tm_mday += 7;
    time_t next = ::timegm(&probe);
    tm nt{};
    ::gmtime_r(&next, &nt);
    if (nt.tm_mon != lt.tm_mon)
        week = 5;
    st.wDay = static_cast<WORD>(week);
    st.wHour = static_cast<WORD>(lt.tm_hour);
    st.wMinute = static_cast<WORD>(lt.tm_min);
    st.wSecond = static_cast<WORD>(lt.tm_sec);
    return st;
}

}  // namespace

void setTickCountOffset(DWORD offsetMs)
{
    tickOffset = offsetMs;
}

FILETIME fileTimeFromUnix(LONGLONG seconds, LONG nanoseconds)
{
    return toFileTime(kEpochDiff + seconds * kPerSecond + nanoseconds / 100);
}

LONGLONG unixSecondsFromFileTime(const FILETIME& ft)
{
    return (fromFileTime(ft) - kEpochDiff) / kPerSecond;
}

}  // namespace win32

using namespace win32;

ULONGLONG GetTickCount64()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64()) + tickOffset.load();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    *lpSystemTimeAsFileTime = toFileTime(systemNow());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    toSystemTime(systemNow(), *lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    LONGLONG now = systemNow();
    time_t secs = static_cast<time_t>((now - kEpochDiff) / kPerSecond);
    toSystemTime(now + gmtOffsetAt(secs) * kPerSecond, *lpSystemTime);
}

BOOL SetSystemTime(const SYSTEMTIME* lpSystemTime)
{
    LONGLONG wanted = 0;
    if (lpSystemTime == nullptr || !fromSystemTime(*lpSystemTime, wanted)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    journal("SetSystemTime", formatTime(*lpSystemTime));
    if (!writeOffset(wanted - hostNow100ns())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL SetLocalTime(const SYSTEMTIME* lpSystemTime)
{
    LONGLONG local = 0;
    if (lpSystemTime == nullptr || !fromSystemTime(*lpSystemTime, local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    time_t approx = static_cast<time_t>((local - kEpochDiff) / kPerSecond);
    LONGLONG utc = local - gmtOffsetAt(approx - gmtOffsetAt(approx)) * kPerSecond;
    SYSTEMTIME st{};
    toSystemTime(utc, st);
    return SetSystemTime(&st);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
    if (tzi == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *tzi = TIME_ZONE_INFORMATION{};
    ::tzset();
    time_t now = static_cast<time_t>((systemNow() - kEpochDiff) / kPerSecond);
    tm lt{};
    ::localtime_r(&now, &lt);
    tm jan{};
    jan.tm_year = lt.tm_year;
    jan.tm_mday = 1;
    time_t yearStart = ::timegm(&jan);
    jan.tm_year += 1;
    time_t yearEnd = ::timegm(&jan);

    time_t first = findChange(yearStart, yearEnd);
    time_t second = first ? findChange(first, yearEnd) : 0;
    if (first == 0 || second == 0) {
        // No daylight time this year: one bias.
        tzi->Bias = static_cast<LONG>(-gmtOffsetAt(now) / 60);
        copyName(tzi->StandardName, lt.tm_isdst > 0 ? tzname[1] : tzname[0]);
        copyName(tzi->DaylightName, tzname[1]);
        return TIME_ZONE_ID_UNKNOWN;
    }
    // Standard time is the one with the smaller offset east of UTC.
    long offFirstBefore = gmtOffsetAt(first - 1), offFirstAfter = gmtOffsetAt(first);
    bool firstStartsDaylight = offFirstAfter > offFirstBefore;
    time_t dstStart = firstStartsDaylight ? first : second;
    time_t dstEnd = firstStartsDaylight ? second : first;
    long standard = firstStartsDaylight ? offFirstBefore : offFirstAfter;
    long daylight = firstStartsDaylight ? offFirstAfter : offFirstBefore;
    tzi->Bias = static_cast<LONG>(-standard / 60);
    tzi->StandardBias = 0;
    tzi->DaylightBias = static_cast<LONG>(-(daylight - standard) / 60);
    tzi->DaylightDate = changeRule(dstStart, standard);
    tzi->StandardDate = changeRule(dstEnd, daylight);
    copyName(tzi->StandardName, tzname[0]);
    copyName(tzi->DaylightName, tzname[1]);
    return gmtOffsetAt(now) == daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    LONGLONG v = 0;
    if (lpSystemTime == nullptr || lpFileTime == nullptr || !fromSystemTime(*lpSystemTime, v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = toFileTime(v);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (lpFileTime == nullptr || lpSystemTime == nullptr
        || !toSystemTime(fromFileTime(*lpFileTime), *lpSystemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    LONGLONG v = fromFileTime(*lpFileTime);
    time_t secs = static_cast<time_t>((v - kEpochDiff) / kPerSecond);
    *lpLocalFileTime = toFileTime(v + gmtOffsetAt(secs) * kPerSecond);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    LONGLONG v = fromFileTime(*lpLocalFileTime);
    time_t approx = static_cast<time_t>((v - kEpochDiff) / kPerSecond);
    *lpFileTime = toFileTime(v - gmtOffsetAt(approx - gmtOffsetAt(approx)) * kPerSecond);
    return TRUE;
}
