/*
 * Converts two clocks to GMT: the processor's seconds, by adding the host's offset, and 48-bit
 * counter readings, by way of a tick offset tied to the processor's clock. setDemuxOffset2 stores
 * that tick offset; dmuxTimeToGMTtime subtracts it, divides into seconds and passes them through
 * getGMTtime, so a later change of winOffset shifts converted times without a new strobe. Both run
 * their reading through rolloverFor, which updates the shared wrap state under clockLock.
 * Synchronisation has to come before the first conversion.
 */
#include "acquisition/sys_time.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "acquisition/time_sync_records.h"
#include "diagnostics/cal_manager_steps.h"
#include "mapper/acq_rtl_data.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "shellSym.h"

SysTime sysTime{};
int32_t rtlTimeSync = 0;
int16_t rtlTimeZone = 0;

namespace {

constexpr int kSyncDemux = 1;
constexpr uint64_t kHalfRange = (DEMUX_CLOCK_MASK + 1) / 2;

// Guards the counter fields; winOffset is one word with one writer.
std::mutex clockLock;
std::atomic<uint32_t> offsetDeliveries{0};
std::atomic<uint32_t> zoneDeliveries{0};

// The field stays a plain int32_t in the record; setWinOffset and getWinOffset both go through
// this reference, so a load in one task cannot see half of a store from another.
std::atomic_ref<int32_t> winOffsetWord() { return std::atomic_ref<int32_t>(sysTime.winOffset); }

uint64_t ticksOf(uint64_t wraps) { return wraps * (DEMUX_CLOCK_MASK + 1) - wraps; }

// Caller holds clockLock. Count and ticks change together, because rolloverFor returns the stored
// ticks.
void countRollover()
{
    ++sysTime.rolloverCount;
    sysTime.rolloverTicks = ticksOf(sysTime.rolloverCount);
}

// The rollover ticks of a reading, in serial-number order against the newest reading
// converted so far: more than half the range below it means the counter wrapped; a
// little below it is an older reading converted late, and more than half the range
// above it one from before the last wrap. Caller holds clockLock.
uint64_t rolloverFor(uint64_t reading)
{
    const uint64_t last = sysTime.lastReading;
    // The first reading only sets the reference point, so a counter that starts high is not taken
    // for a wrap.
    if (!sysTime.readingSeen || (reading > last && reading - last <= kHalfRange)) {
        sysTime.readingSeen = true;
        sysTime.lastReading = reading;
    } else if (reading < last && last - reading > kHalfRange) {
        // With the newest reading at 2^48 - 10 and a reading of 5, the gap exceeds 2^47: the count
        // goes from 0 to 1 and 5 becomes the newest.
        countRollover();
        sysTime.lastReading = reading;
    } else if (reading > last) {
        // If 2^48 - 3 then arrives late, it lies far above 5 and gets the ticks of count 0.
        // lastReading stays at 5, or the next small reading would count as a second wrap.
        return sysTime.rolloverCount == 0 ? 0 : ticksOf(sysTime.rolloverCount - 1u);
    }
    return sysTime.rolloverTicks;
}

uint16_t timestampWord(int demux, int element)
{
    return static_cast<uint16_t>(raxRead(demuxRegister(DEMUX_TIMESTAMP), demux, element));
}

}  // namespace

// ---- the host's items ----------------------------------------------------------------

void consumeTimeSyncData()
{
    setWinOffset(rtlTimeSync);
    ++offsetDeliveries;
}

void consumeTimeZoneData()
{
    // The item carries minutes; the record keeps whole hours, and the seconds exactly
    // so that a half-hour zone is not cut to the hour.
    setTimeZone(static_cast<int16_t>(rtlTimeZone / 60));
    // Has to follow setTimeZone, which fills the same field from whole hours: 330 minutes gives 5
    // h and 18000 s there, and 19800 s here.
    sysTime.timeZoneSeconds = static_cast<int32_t>(rtlTimeZone) * 60;
    ++zoneDeliveries;
}

void rtlTimeSyncHookup()
{
    auto* syncConsumer = new ConsFuncObject(consumeTimeSyncData);
    auto* zoneConsumer = new ConsFuncObject(consumeTimeZoneData);
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, TIME_SYNC_OFFSET_ITEM, &rtlTimeSync, sizeof rtlTimeSync));
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, TIME_SYNC_ZONE_ITEM, &rtlTimeZone, sizeof rtlTimeZone));
    TheAcqConsFuncDataDispatcher.addConsFunc(0, TIME_SYNC_OFFSET_ITEM, syncConsumer);
    TheAcqConsFuncDataDispatcher.addConsFunc(0, TIME_SYNC_ZONE_ITEM, zoneConsumer);
}

void setWinOffset(int32_t seconds) { winOffsetWord().store(seconds, std::memory_order_relaxed); }

int32_t getWinOffset() { return winOffsetWord().load(std::memory_order_relaxed); }

void setTimeZone(int16_t hours)
{
    sysTime.timeZone = hours;
    sysTime.timeZoneSeconds = static_cast<int32_t>(hours) * 3600;
}

// The sum wraps modulo 2^32, which lets a negative offset subtract: 10000 with an offset of -3600
// gives 6400.
uint32_t getGMTtime(uint32_t systemSeconds) { return systemSeconds + static_cast<uint32_t>(getWinOffset()); }

uint32_t getCurrentGMTtime() { return getGMTtime(realTimeSeconds()); }

namespace {
// The calibration store stamps its service commits with this clock.
const bool gmtClockRegistered = (calSetGmtClock(&getCurrentGMTtime), true);
}  // namespace

void printCurrentDateTime()
{
    // The log task formats later: the text has to outlive this call.
    static char text[128];
    const time_t gmt = static_cast<time_t>(getCurrentGMTtime());
    struct tm local{};
    localtime_r(&gmt, &local);
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified,
    // so the text is written again without the zone name.
    if (std::strftime(text, sizeof text, "%d%b%y %X %Z ", &local) == 0)
        std::strftime(text, sizeof text, "%d%b%y %X ", &local);
    SYS_logMsg("%s \n", reinterpret_cast<_Vx_usr_arg_t>(text));
}

// ---- the demultiplexers' counters -------------------------------------------------------

uint64_t conv3ShortsToUlonglong(uint32_t most, uint32_t middle, uint32_t least)
{
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. Words 1, 2 and
    // 3 give 4295098371.
    return static_cast<uint64_t>(most & 0xFFFF) << 32 | static_cast<uint64_t>(middle & 0xFFFF) << 16 |
           (least & 0xFFFF);
}

void dmuxTimeSync()
{
    const RaxRegister* runIgnore = demuxRegister(DEMUX_RUNIGN);
    const RaxRegister* go = demuxRegister(DEMUX_FGO);
    // Run-ignore goes up before the go pulse and comes down after it, so the whole pulse falls
    // inside.
    raxWrite(runIgnore, kSyncDemux, 0, 1, nullptr);
    raxWrite(go, kSyncDemux, 0, 1, nullptr);
    raxWrite(go, kSyncDemux, 0, 0, nullptr);
    raxWrite(runIgnore, kSyncDemux, 0, 0, nullptr);
    // Taken between the strobe and the register reads, so the time those reads need does not enter
    // the pairing of second and counter.
    const uint32_t now = realTimeSeconds();
    const uint16_t least = timestampWord(kSyncDemux, 0);
    const uint16_t middle = timestampWord(kSyncDemux, 1);
    const uint16_t most = timestampWord(kSyncDemux, 2);
    setDemuxOffset2(most, middle, least, now);
}

void setDemuxOffset(uint32_t most, uint32_t middle, uint32_t least)
{
    setDemuxOffset2(most, middle, least, realTimeSeconds());
}

void setDemuxOffset2(uint32_t most, uint32_t middle, uint32_t least, uint32_t systemSeconds)
{
    const uint64_t x = conv3ShortsToUlonglong(most, middle, least);
    std::lock_guard<std::mutex> hold(clockLock);
    // The difference may wrap below zero modulo 2^64, and the subtraction in dmuxTimeToGMTtime
    // undoes that. A reading of 31249998 at second 10 stores -124999992; a later reading of
    // 46874997 then gives 171874989 ticks, exactly 11 s.
    sysTime.demuxOffset = x + rolloverFor(x) - static_cast<uint64_t>(systemSeconds) * DEMUX_CLOCK_TICKS_PER_SECOND;
}

uint32_t dmuxTimeToGMTtime(uint32_t most, uint32_t middle, uint32_t least, uint32_t* seconds, uint32_t* ticks)
{
    const uint64_t x = conv3ShortsToUlonglong(most, middle, least);
    uint64_t t;
    {
        // One lock covers the wrap ticks and the offset, so a resynchronisation cannot fall
        // between them.
        std::lock_guard<std::mutex> hold(clockLock);
        t = x + rolloverFor(x) - sysTime.demuxOffset;
    }
    const uint32_t s = static_cast<uint32_t>(t / DEMUX_CLOCK_TICKS_PER_SECOND);
    const uint32_t gmt = getGMTtime(s);
    if (seconds)
        *seconds = gmt;
    // The remainder runs from 0 to 15624998; either output pointer may be null.
    if (ticks)
        *ticks = static_cast<uint32_t>(t - static_cast<uint64_t>(s) * DEMUX_CLOCK_TICKS_PER_SECOND);
    return gmt;
}

void demuxClockRollover()
{
    std::lock_guard<std::mutex> hold(clockLock);
    countRollover();
}

void readTimestamp()
{
    double value[4];
    double sum = 0.0;
    for (int d = 0; d < 4; ++d) {
        // 48-bit values and the sum of four fit a double's 53-bit mantissa, so both are exact.
        // Nothing is strobed here and sysTime is not touched.
        value[d] = (static_cast<double>(timestampWord(d + 1, 2)) * 65536.0 + timestampWord(d + 1, 1)) * 65536.0 +
                   timestampWord(d + 1, 0);
        sum += value[d];
    }
    const double mean = sum / 4.0;
    for (int d = 0; d < 4; ++d)
        std::printf("DEMUX %c TS=[%1.0f] Delta=(%1.0f)\n", 'A' + d, value[d], value[d] - mean);
}

void showSysTime()
{
    // Held to the end so that demuxOffset and the rollover fields printed belong to the same
    // moment.
    std::lock_guard<std::mutex> hold(clockLock);
    std::printf("winOffset %d (%u deliveries), timeZone %d h %d s (%u deliveries)\n", getWinOffset(),
                offsetDeliveries.load(), sysTime.timeZone, sysTime.timeZoneSeconds, zoneDeliveries.load());
    std::printf("demuxOffset %" PRIu64 ", rolloverCount %u, rolloverTicks %" PRIu64 "\n", sysTime.demuxOffset,
                static_cast<unsigned>(sysTime.rolloverCount), sysTime.rolloverTicks);
}

SHELL_FUNC(printCurrentDateTime);
SHELL_FUNC(readTimestamp);
SHELL_FUNC(showSysTime);
