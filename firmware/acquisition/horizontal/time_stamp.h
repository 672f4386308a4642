// Absolute time stamps of acquired frames and their differences. The demultiplexer
// latches a free-running 48-bit counter (64 ns per count) at each trigger; a frame's
// counter is referred to the last synchronisation point, a pair of (GMT seconds,
// counter) taken by the real-time move when requested. The text forms write into
// the caller's buffer (37 bytes hold the longest text) and keep no state, so remote
// queries may call them from any task.
#pragma once
#include <cstdint>

struct AcqTrigPosRecord;
class WfmFacade;

struct TimeStamp {
    int32_t gmtSec;   // whole seconds (GMT for an absolute stamp)
    double fracSec;   // 0 <= f < 1 absolute; a difference's has the sign of gmtSec; NaN: none
};

constexpr double TIME_STAMP_SECONDS_PER_COUNT = 6.4e-8;
constexpr int TIME_STAMP_TEXT_SIZE = 37;

// Age in seconds after which a synchronisation is renewed (86400 at load).
extern int32_t acqSyncRequestSec;

// The counter value latched in a trigger-position record.
uint64_t timeStampCounter(const AcqTrigPosRecord* record);

// Synchronises when requested: GMT now and the counter of the last trigger. The
// argument is not used.
void acqSyncTimeStamp(int32_t frames);
// Requests a synchronisation when the last one is older than acqSyncRequestSec. The
// argument is not used.
void acqSyncTimeStampEval(int32_t status);
// The stamp of the frame whose trigger record is given; offset is that frame's
// trigger-point time in seconds.
void calcTimeStamp(const AcqTrigPosRecord* record, TimeStamp* out, double offset);

void wfmSetTimeStamp(WfmFacade* wfm, const TimeStamp* ts, unsigned short frame);
void wfmGetTimeStamp(WfmFacade* wfm, TimeStamp* out, unsigned short frame);

// dst = src with offset added to (subtracted from) the seconds; src may be dst.
void calcTtimeStampGmtToLocal(const TimeStamp* src, TimeStamp* dst, int32_t offset);
void calcTtimeStampLocalToGmt(const TimeStamp* src, TimeStamp* dst, int32_t offset);
// d = a - b, the fraction taking the sign of the seconds.
void calcTimeStampDelta(const TimeStamp* a, const TimeStamp* b, TimeStamp* d);

// "05 Mar 2003 14:22:01.123" in local time, with 3, 6, 9 or 12 fraction digits
// (1-3, 4-6, 7-9, anything else); "timestamp not available" for a NaN fraction.
// Returns the length written.
int convertTimeStampAbsToASCII(char* buf, const TimeStamp* ts, unsigned digits);
// "-00:00:00.500" below 100 hours unless style is 1, else "000:004 04:00:00"
// (365-day years, days, hours, minutes, seconds). Returns the length written.
int convertTimeStampDeltaToASCII(char* buf, const TimeStamp* ts, short style, unsigned digits);

// Shell: the synchronisation record; a stamp's absolute and difference texts.
void showTimeStampSync();
void showTimeStamp(int32_t gmtSec, double fracSec, int32_t digits);
void showTimeStampDelta(int32_t gmtSec, double fracSec, int32_t style, int32_t digits);
