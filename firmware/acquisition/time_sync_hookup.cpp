/*
 * Ties two network items to kept records, each with its own width. An arriving item raises the
 * reset level to an acquisition restart, and its keep function runs later in the executor's pass,
 * so the read functions show a new value only after that pass.
 */
#include "acquisition/acq_rtl_hookups.h"

#include <cstdio>

#include "acquisition/time_sync_records.h"
#include "mapper/acq_kept_record.h"
#include "shellSym.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;

AcqKeptRecord<int32_t> clockOffset;
AcqKeptRecord<int16_t> timeZone;

}  // namespace

void rtlTimeSyncHookup()
{
    acqReceiveInto(TIME_SYNC_OFFSET_ITEM, RTL_RESET_ACQ, clockOffset, [] { clockOffset.keep(); }, UPDATE_PRIORITY);
    acqReceiveInto(TIME_SYNC_ZONE_ITEM, RTL_RESET_ACQ, timeZone, [] { timeZone.keep(); }, UPDATE_PRIORITY);
}

HorizReceived<int32_t> timeSyncOffsetReceived() { return clockOffset.read(); }
HorizReceived<int16_t> timeSyncZoneReceived() { return timeZone.read(); }

void showTimeSyncReceived()
{
    // Each record is read once, so the printed value and count come from the same read.
    const HorizReceived<int32_t> offset = timeSyncOffsetReceived();
    const HorizReceived<int16_t> zone = timeSyncZoneReceived();
    std::printf("clock offset %d (%u deliveries), time zone %d (%u deliveries)\n", static_cast<int>(offset.value),
                static_cast<unsigned>(offset.deliveries), static_cast<int>(zone.value),
                static_cast<unsigned>(zone.deliveries));
}

SHELL_FUNC(showTimeSyncReceived);
