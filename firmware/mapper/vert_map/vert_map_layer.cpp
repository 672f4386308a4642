#include "mapper/vert_map_layer.h"

#include <cstdint>

#include "mapper/downmap_helper.h"
#include "mapper/mapper_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "vertical/vclut.h"
#include "vertical/vert_channel_records.h"
#include "vertical/vert_lut_source.h"

using namespace vertmap;

const uint32_t gainAggregateID[4] = {0x02068064, 0x020CC064, 0x020D0064, 0x020D4064};
const uint32_t posAggregateID[4] = {0x0210C064, 0x02110064, 0x02114064, 0x02118064};

namespace {

constexpr int32_t kChannels = 4;
constexpr float kGainUntilMapped = 0.1f;

// The layer's records; the block receives copies.
VertChannelRecord channelRecord[kChannels];
VertPositionsRecord positionsRecord;
VertUnitsRecord unitsRecord;
VertProbeSettingsRecord probeSettingsRecord;
uint32_t noisePolicyWord = 0;
// Upper byte of the last path setting mapped, with bit 7 set; 0 before any.
uint8_t lastFlags[kChannels];

// Pending and accepted block of each channel. A block is freed once neither names it.
struct LutCacheEntry {
    VertLutBlock* pending = nullptr;
    VertLutBlock* accepted = nullptr;
};
LutCacheEntry lutCache[kChannels];

int32_t channelOfCleanupArg(void* channelPlusOne)
{
    const auto channel = static_cast<int32_t>(reinterpret_cast<intptr_t>(channelPlusOne)) - 1;
    SYS_ASSERT(0 <= channel && channel < kChannels);
    return channel;
}

int32_t channelOf(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < kChannels);
    return record.elem;
}

VertChannelRecord& openChannel(MapperRtlDataList& list, int32_t channel)
{
    return *static_cast<VertChannelRecord*>(list.openDataForWrite(VERT_CHANNEL_ITEM + channel)->getDataPtr());
}

float effectiveAttenuation(int32_t channel)
{
    const auto elem = static_cast<uint32_t>(channel);
    const float atten = dbCheckPoint->getFloatAt(signalPathMgr_externalAtten, elem, dbErrorAssert, 0.0f);
    const uint32_t wavelength = dbCheckPoint->getEnum(optRefRcvr_wavelength, dbErrorAssert, 0);
    return atten * getWavelengthMultiplier(wavelength, channel);
}

}  // namespace

void cacheNewLUTblockForChannel(VertLutBlock* block, int32_t channel)
{
    SYS_ASSERT(0 <= channel && channel < kChannels);
    LutCacheEntry& e = lutCache[channel];
    // A second block in one transaction replaces the first, which nobody accepted.
    if (e.pending != e.accepted && e.pending != block)
        vertLutBlockFree(e.pending);
    e.pending = block;
}

void vertDBAcceptNewLut(void* channelPlusOne)
{
    LutCacheEntry& e = lutCache[channelOfCleanupArg(channelPlusOne)];
    if (e.accepted != e.pending)
        vertLutBlockFree(e.accepted);
    e.accepted = e.pending;
}

void vertDBRollbackLut(void* channelPlusOne)
{
    const int32_t channel = channelOfCleanupArg(channelPlusOne);
    LutCacheEntry& e = lutCache[channel];
    if (e.pending != e.accepted)
        vertLutBlockFree(e.pending);
    // The rolled-back settings come from the accepted block: keep mapping them, so a
    // change made before the fresh table arrives is not lost.
    e.pending = e.accepted;
    vertRequestFreshLUT(channel);
}

bool vertDownmapOK(int32_t channel)
{
    SYS_ASSERT(0 <= channel && channel < kChannels);
    return lutCache[channel].pending != nullptr;
}

void vertLutCacheClear()
{
    for (LutCacheEntry& e : lutCache) {
        if (e.pending != e.accepted)
            vertLutBlockFree(e.pending);
        vertLutBlockFree(e.accepted);
        e = LutCacheEntry{};
    }
}

const VertLutBlock* vertPendingLut(int32_t channel) { return lutCache[channel].pending; }
const VertLutBlock* vertAcceptedLut(int32_t channel) { return lutCache[channel].accepted; }

void mapRTLVertSetting(MapperRtlDataList& list, CNotifyParamRecordType record, int32_t codeIndex)
{
    const int32_t channel = channelOf(record);
    if (!vertDownmapOK(channel))
        return;
    const auto value = static_cast<uint32_t>(
        dbCheckPoint->getLongAt(record.paramId, static_cast<uint32_t>(channel), dbErrorAssert, 0));
    VertChannelRecord& r = openChannel(list, channel);
    r.codes[codeIndex] = static_cast<uint8_t>(value);
    r.changeWord |= 1u << codeIndex;
    const auto flags = static_cast<uint8_t>((value >> 24) | 0x80u);
    if (flags != lastFlags[channel]) {
        lastFlags[channel] = flags;
        r.changeWord |= VERT_CHG_TABLE_FLAGS;
    }
}

void vertMapBandwidth(MapperRtlDataList& list, CNotifyParamRecordType record) { mapRTLVertSetting(list, record, 1); }
void vertMapCoupling(MapperRtlDataList& list, CNotifyParamRecordType record) { mapRTLVertSetting(list, record, 2); }
void vertMapTermination(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    mapRTLVertSetting(list, record, 3);
}

void vertMapGain(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t channel = kChannels - 1;
    while (channel >= 0 && gainAggregateID[channel] != record.paramId)
        --channel;
    MAPPER_ASSERT_AS(0 <= channel, "0 <= channel", "../src/vertMapLayer.cpp, line 512");
    if (!vertDownmapOK(channel))
        return;
    const auto elem = static_cast<uint32_t>(channel);
    const float gain = dbCheckPoint->getFloatAt(signalPathMgr_gain, elem, dbErrorAssert, 0.0f);
    const float acqGain = dbCheckPoint->getFloatAt(signalPathMgr_acqGain, elem, dbErrorAssert, 0.0f);
    const float atten = effectiveAttenuation(channel);
    const auto setting =
        static_cast<uint32_t>(dbCheckPoint->getLongAt(signalPathMgr_gainSetting, elem, dbErrorAssert, 0));
    VertChannelRecord& r = openChannel(list, channel);
    r.externalAtten = atten;
    r.changeWord |= VERT_CHG_GAIN_CODE | VERT_CHG_GAIN_VALUES;
    r.codes[0] = static_cast<uint8_t>(setting);
    r.acqGain = acqGain;
    r.gain = gain;
}

void vertMapXAtten(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t channel = channelOf(record);
    if (!vertDownmapOK(channel))
        return;
    const float atten = effectiveAttenuation(channel);
    VertChannelRecord& r = openChannel(list, channel);
    r.externalAtten = atten;
    r.changeWord |= VERT_CHG_OFFSET_ATTEN;
}

void vertMapOffset(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t channel = channelOf(record);
    if (!vertDownmapOK(channel))
        return;
    const float offset = dbCheckPoint->getFloatAt(signalPathMgr_offset, static_cast<uint32_t>(channel),
                                                  dbErrorAssert, 0.0f);
    VertChannelRecord& r = openChannel(list, channel);
    r.offset = offset;
    r.changeWord |= VERT_CHG_OFFSET_ATTEN;
}

void vertMapPosition(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t channel = kChannels - 1;
    while (channel >= 0 && posAggregateID[channel] != record.paramId)
        --channel;
    MAPPER_ASSERT_AS(0 <= channel, "0 <= channel", "../src/vertMapLayer.cpp, line 458");
    const auto elem = static_cast<uint32_t>(channel);
    const float position = dbCheckPoint->getFloatAt(signalPathMgr_position, elem, dbErrorAssert, 0.0f);
    const float acqPosition = dbCheckPoint->getFloatAt(signalPathMgr_acqPosition, elem, dbErrorAssert, 0.0f);
    auto& r = *static_cast<VertPositionsRecord*>(list.openDataForWrite(VERT_POSITIONS_ITEM)->getDataPtr());
    r.channel[channel].acqPosition = acqPosition;
    r.channel[channel].position = position;
    r.changeWord |= 1u << channel;
}

void vertMapUnits(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t channel = channelOf(record);
    auto& r = *static_cast<VertUnitsRecord*>(list.openDataForWrite(VERT_UNITS_ITEM)->getDataPtr());
    dbCheckPoint->getStringAt(signalPathMgr_units, static_cast<uint32_t>(channel), r.units[channel],
                              VERT_UNITS_CHARS, dbErrorAssert, "");
    r.changeWord |= 1u << channel;
}

void vertMapProbeCmds(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Probe commands are sent only when the whole set-up is: at power-up and recall.
    if (MapperControlPtr == nullptr || !MapperControlPtr->isExecutingAll())
        return;
    auto& r = *static_cast<VertProbeSettingsRecord*>(list.openDataForWrite(VERT_PROBE_SETTINGS_ITEM)->getDataPtr());
    for (int32_t channel = kChannels - 1; channel >= 0; --channel)
        dbCheckPoint->getStringAt(signalPathMgr_probeSettings, static_cast<uint32_t>(channel), r.settings[channel],
                                  VERT_PROBE_SETTINGS_CHARS, dbErrorAssert, "");
}

void vertMapNoisePolicy(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t policy = dbCheckPoint->getEnum(record.paramId, dbErrorAssert, 0);
    *static_cast<uint32_t*>(list.openDataForWrite(VERT_NOISE_POLICY_ITEM)->getDataPtr()) = policy;
}

void vertMapHookup()
{
    SYS_ASSERT(downmapHelper != nullptr);
    DownmapHelper& helper = *downmapHelper;
    MapperRtlDataList& list = helper.getList();
    vertLutCacheClear();

    positionsRecord = VertPositionsRecord{};
    list.addRtlData(*new MapperRtlDataWRtlHnsk(VERT_POSITIONS_ITEM, &positionsRecord, sizeof positionsRecord,
                                               &positionsRecord.changeWord));
    noisePolicyWord = 0;
    list.addRtlData(*new MapperRtlData(VERT_NOISE_POLICY_ITEM, &noisePolicyWord, sizeof noisePolicyWord));
    helper.subscribeToChange(calMgr_noisyGain, &vertMapNoisePolicy);
    unitsRecord = VertUnitsRecord{};
    list.addRtlData(
        *new MapperRtlDataWRtlHnsk(VERT_UNITS_ITEM, &unitsRecord, sizeof unitsRecord, &unitsRecord.changeWord));
    probeSettingsRecord = VertProbeSettingsRecord{};
    list.addRtlData(*new MapperRtlData(VERT_PROBE_SETTINGS_ITEM, &probeSettingsRecord, sizeof probeSettingsRecord));
    helper.subscribeToChangeAt(signalPathMgr_probeSettings, 0, &vertMapProbeCmds);

    for (int32_t channel = kChannels - 1; channel >= 0; --channel) {
        VertChannelRecord& r = channelRecord[channel];
        r = VertChannelRecord{};
        r.acqGain = r.gain = kGainUntilMapped;
        lastFlags[channel] = 0;
        list.addRtlData(*new MapperRtlDataWRtlHnsk(VERT_CHANNEL_ITEM + channel, &r, sizeof r, &r.changeWord));
        helper.subscribeToChangeAt(signalPathMgr_bandwidthSetting, channel, &vertMapBandwidth);
        helper.subscribeToChangeAt(signalPathMgr_couplingSetting, channel, &vertMapCoupling);
        helper.subscribeToChangeAt(signalPathMgr_offset, channel, &vertMapOffset);
        helper.subscribeToChangeAt(signalPathMgr_externalAtten, channel, &vertMapXAtten);
        helper.subscribeToChangeAt(signalPathMgr_terminationSetting, channel, &vertMapTermination);
        helper.subscribeToChangeAt(signalPathMgr_units, channel, &vertMapUnits);
        helper.subscribeToChange(posAggregateID[channel], &vertMapPosition);
        helper.subscribeToChange(gainAggregateID[channel], &vertMapGain);
    }
}

SHELL_FUNC(vertMapHookup);
