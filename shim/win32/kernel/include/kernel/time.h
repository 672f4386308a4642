// Time. The system time is the host clock plus one offset shared by the processes
// of the runtime folder: SetSystemTime moves the offset (and is journaled), never
// the host clock. Local time and the zone come from the host's zone (TZ).
#pragma once

#include "base/types.h"

#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// Bias: minutes to add to local time for UTC. A zone with daylight time gives its
// changes as "the n-th weekday of a month" (wYear 0, wDay 1-5, 5 = the last).
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

// Milliseconds since the host started, in 32 bits (wraps after 49.7 days).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL SetSystemTime(const SYSTEMTIME* lpSystemTime);
BOOL SetLocalTime(const SYSTEMTIME* lpSystemTime);
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

namespace win32 {

// Test hook: added to every GetTickCount from now on (to reach the wrap).
void setTickCountOffset(DWORD offsetMs);

// Host seconds and nanoseconds since 1970 (UTC) <-> FILETIME, for file times.
FILETIME fileTimeFromUnix(LONGLONG seconds, LONG nanoseconds);
LONGLONG unixSecondsFromFileTime(const FILETIME& ft);

}  // namespace win32
