/*
 * Copies committed settings into three small records that a mapper list sends to the acquisition
 * block. Hookup registers each record by address and size and subscribes one transformer to its
 * parameter; when that parameter changes, the transformer publishes the item and rewrites the
 * record from the store. The autoset record goes straight onto the list because it carries its own
 * change word, while the two time records go through the helper. Both hookups need the helper to
 * exist already.
 */
#include "mapper/autoset_map.h"

#include "acquisition/time_sync_records.h"
#include "mapper/downmap_helper.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

// Parameters.
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0;
constexpr uint32_t trigMgr_mainEdgeSource = 0x00D80070;
constexpr uint32_t wfmMgr_state = 0x003C8070;
constexpr uint32_t realDateTime_ppcOffset = 0x01278054;
constexpr uint32_t realDateTime_timeZone = 0x0127C050;

// Enumerators.
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t AUTOSETrtlStart = 0x00BA8004;

constexpr int32_t kChannels = 4;
constexpr uint32_t wfmIdLookupTable[kChannels] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004};

// The layer's records; the block receives copies. The request's word is its own
// change word: the release after the block's fetch zeroes it.
union {
    AutosetRequest request;
    uint32_t word;
} autosetRecord;
int32_t clockOffset;
int16_t timeZone;

DownmapHelper& helper()
{
    SYS_ASSERT(downmapHelper != nullptr);
    return *downmapHelper;
}

}  // namespace

void mapAutoset(MapperRtlDataList&, CNotifyParamRecordType record)
{
    // Any other value of the parameter returns before the publish, so ending an autoset sends
    // nothing.
    if (dbCheckPoint->getEnum(record.paramId, dbErrorAssert, 0) != AUTOSETrtlStart)
        return;
    helper().publishChange(AUTOSET_REQUEST_ITEM);
    const uint32_t source = dbCheckPoint->getEnum(trigMgr_mainEdgeSource, dbErrorAssert, 0);
    // Built afresh: a second run before the block's fetch finds the last request
    // still in the word.
    AutosetRequest r{};
    // The zero left by the initialiser would name channel 0, so a source missing from the table
    // needs this explicit marker.
    r.trigChannel = AUTOSET_NO_CHANNEL;
    // Counting down puts channel 0 in bit 0: with channels 1 and 3 on, the mask grows 1, 10, 101,
    // 1010 in binary, which is 0x000A, and the count ends at 2.
    for (int32_t channel = kChannels - 1; channel >= 0; --channel) {
        r.channelMask = static_cast<uint16_t>(r.channelMask << 1);
        if (dbCheckPoint->getEnumAt(wfmMgr_state, channel, dbErrorAssert, 0) == ON) {
            r.channelMask |= 1;
            ++r.channelCount;
        }
        // Tested whether or not the channel is displayed, so a trigger source that is switched off
        // is still named.
        if (wfmIdLookupTable[channel] == source)
            r.trigChannel = static_cast<uint8_t>(channel);
    }
    autosetRecord.request = r;
}

void timeSyncMapSysOffset(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&clockOffset);
    clockOffset = dbCheckPoint->getLong(realDateTime_ppcOffset, dbErrorAssert, 0);
}

void timeSyncMapTimeZone(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&timeZone);
    timeZone = dbCheckPoint->getShort(realDateTime_timeZone, dbErrorAssert, 0);
}

void autosetMapHookup()
{
    DownmapHelper& h = helper();
    // A zero word means no request is pending, so the first full run has no autoset item to send.
    autosetRecord.word = 0;
    MapperRtlDataList& list = h.getList();
    list.addRtlData(*new MapperRtlDataWRtlHnsk(AUTOSET_REQUEST_ITEM, &autosetRecord, sizeof autosetRecord,
                                               &autosetRecord.word));
    h.subscribeToChange(autosetMgr_autosetInProgress, &mapAutoset);
}

void timeSyncMapInit() {}

void timeSyncMapHookup()
{
    DownmapHelper& h = helper();
    h.sendDataThrough(TIME_SYNC_OFFSET_ITEM, &clockOffset, sizeof clockOffset);
    h.subscribeToChange(realDateTime_ppcOffset, &timeSyncMapSysOffset);
    h.sendDataThrough(TIME_SYNC_ZONE_ITEM, &timeZone, sizeof timeZone);
    h.subscribeToChange(realDateTime_timeZone, &timeSyncMapTimeZone);
}

void timeSyncMapStartup() {}

AutosetRequest autosetMapRecord() { return autosetRecord.request; }
int32_t timeSyncMapOffsetRecord() { return clockOffset; }
int16_t timeSyncMapZoneRecord() { return timeZone; }

SHELL_FUNC(autosetMapHookup);
SHELL_FUNC(timeSyncMapInit);
SHELL_FUNC(timeSyncMapHookup);
SHELL_FUNC(timeSyncMapStartup);
