// GMT from the processor's clock and the demultiplexers' time-stamp counters. The
// host sends the offset of the processor's clock against GMT and the time zone as
// two items of the acquisition block (0x450000, 0x450001); the executor's
// initialisation strobes the 48-bit counters and records the counter value of
// system second 0, after which a counter reading converts to GMT seconds and ticks.
#pragma once
#include <cstdint>

constexpr uint64_t DEMUX_CLOCK_TICKS_PER_SECOND = 15624999;
constexpr uint64_t DEMUX_CLOCK_MASK = 0xFFFFFFFFFFFFull;   // 48-bit counters

struct SysTime {
    int32_t winOffset;          // seconds added to the processor's clock for GMT
    uint64_t demuxOffset;       // counter ticks at system second 0
    int16_t timeZone;           // hours to add to local time for GMT
    int32_t timeZoneSeconds;    // the same in seconds
    uint16_t rolloverCount;     // counter wraps seen
    uint64_t rolloverTicks;     // rolloverCount x (2^48 - 1)
    // Wrap detection: the newest counter reading converted so far.
    uint64_t lastReading;
    bool readingSeen;
};
extern SysTime sysTime;

// Receiving records of the two items: seconds, and minutes to add to local time for
// GMT (realDateTime_timeZone as the map layer sends it).
extern int32_t rtlTimeSync;
extern int16_t rtlTimeZone;

void rtlTimeSyncHookup();
void consumeTimeSyncData();
void consumeTimeZoneData();

void setWinOffset(int32_t seconds);
int32_t getWinOffset();
void setTimeZone(int16_t hours);
uint32_t getCurrentGMTtime();
uint32_t getGMTtime(uint32_t systemSeconds);
// Shell: the current GMT as local time ("%d%b%y %X %Z ").
void printCurrentDateTime();

// (most << 32) | (middle << 16) | least, each word taken as 16 bits.
uint64_t conv3ShortsToUlonglong(uint32_t most, uint32_t middle, uint32_t least);
// Strobes the counters on demultiplexer 1 and synchronises with the clock now.
void dmuxTimeSync();
void setDemuxOffset(uint32_t most, uint32_t middle, uint32_t least);
void setDemuxOffset2(uint32_t most, uint32_t middle, uint32_t least, uint32_t systemSeconds);
// GMT seconds of a counter reading (also in *seconds), the ticks past them in *ticks.
// A reading more than half the counter's range (about 104 days) below the newest one
// converted means the counter wrapped, so readings are to be converted at least that
// often; setDemuxOffset2 counts its reading the same way.
uint32_t dmuxTimeToGMTtime(uint32_t most, uint32_t middle, uint32_t least, uint32_t* seconds, uint32_t* ticks);
void demuxClockRollover();
// Shell: the four demultiplexers' latched counters and their spread.
void readTimestamp();
// Shell: the time record and how many deliveries of each item it followed.
void showSysTime();
