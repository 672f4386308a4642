#include "mapper/spc_map_layer.h"

#include "mapper/db_handshake.h"
#include "mapper/downmap_helper.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

using namespace spcmap;

namespace {

// The layer's words; the block receives copies. The command and welcome words are
// their own change words, so the vertical system sees each command once.
uint32_t handshakeWord = 0;
uint32_t probeWelcomeWord = 0;
uint32_t coldstartWord = 0;
uint32_t statusWord = 0;
uint32_t commandWord = 0;

constexpr int PROBE_CHANNELS = 4;
constexpr uint32_t STATUS_FIELD_MASK = 0x7;
constexpr int CVR_STATUS_SHIFT = 0;
constexpr int FREQ_STATUS_SHIFT = 8;
constexpr int PULSE_STATUS_SHIFT = 16;

uint32_t& wordOf(MapperRtlDataList& list, int32_t item)
{
    return *static_cast<uint32_t*>(list.openDataForWrite(item)->getDataPtr());
}

void mapStatusField(MapperRtlDataList& list, uint32_t paramId, int shift)
{
    const uint32_t code = statusEnumToBitfield(dbCheckPoint->getEnum(paramId, dbErrorAssert, 0));
    uint32_t& word = wordOf(list, SPC_STATUS_ITEM);
    word = (word & ~(STATUS_FIELD_MASK << shift)) | (code << shift);
}

}  // namespace

uint32_t statusEnumToBitfield(uint32_t status)
{
    switch (status) {
    case CALinitialized: return 1;
    case CALpass: return 2;
    case CALfail: return 3;
    case CALrunning: return 4;
    default: return 0;
    }
}

void mapDBhandshake(MapperRtlDataList& list, CNotifyParamRecordType)
{
    wordOf(list, DB_HANDSHAKE_DATUM) = static_cast<uint32_t>(dbCheckPoint->getLong(CALMGR_HANDSHAKE_ID, dbErrorAssert, 0));
}

void mapProbeWelcome(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t channel = record.elem;
    SYS_ASSERT(0 <= channel && channel < PROBE_CHANNELS);
    const uint32_t disposition = dbCheckPoint->getEnumAt(signalPathMgr_probeCalDisposition,
                                                         static_cast<uint32_t>(channel), dbErrorAssert, 0);
    const uint32_t bits = disposition == PROBEerase ? 3u : disposition == PROBEinstall ? 2u : 0u;
    uint32_t& word = wordOf(list, SPC_PROBE_WELCOME_ITEM);
    const int shift = 2 * channel;
    word = (word & ~(3u << shift)) | (bits << shift);
}

void mapProbeCalCmd(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t channel = record.elem;
    SYS_ASSERT(0 <= channel && channel < PROBE_CHANNELS);
    if (dbCheckPoint->getEnumAt(signalPathMgr_probeCalCmd, static_cast<uint32_t>(channel), dbErrorAssert, 0) != START)
        return;
    wordOf(list, SPC_COMMAND_ITEM) = SPC_CMD_PROBE_CAL + static_cast<uint32_t>(channel);
}

void mapSPCoperation(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    if (dbCheckPoint->getEnum(record.paramId, dbErrorAssert, 0) != CALrun)
        return;
    wordOf(list, SPC_COMMAND_ITEM) = SPC_CMD_RUN_SPC;
}

void mapAdjustSkew(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint32_t request = dbCheckPoint->getEnum(calMgr_adjustSkew, dbErrorAssert, 0);
    if (request == CALrunGPIB)
        wordOf(list, SPC_COMMAND_ITEM) = SPC_CMD_ADJUST_SKEW_GPIB;
    else if (request == CALrun)
        wordOf(list, SPC_COMMAND_ITEM) = SPC_CMD_ADJUST_SKEW;
}

void mapColdstartCmd(MapperRtlDataList& list, CNotifyParamRecordType)
{
    if (dbCheckPoint->getEnum(utilityMgr_coldStart, dbErrorAssert, 0) != START)
        return;
    wordOf(list, SPC_COLDSTART_ITEM) = START;
}

void mapCVRstatus(MapperRtlDataList& list, CNotifyParamRecordType)
{
    mapStatusField(list, calMgr_cvrCalStatus, CVR_STATUS_SHIFT);
}

void mapFreqStatus(MapperRtlDataList& list, CNotifyParamRecordType)
{
    mapStatusField(list, calMgr_freqCalStatus, FREQ_STATUS_SHIFT);
}

void mapPulseStatus(MapperRtlDataList& list, CNotifyParamRecordType)
{
    mapStatusField(list, calMgr_triggerPulseCalStatus, PULSE_STATUS_SHIFT);
}

void spcMapHookup()
{
    SYS_ASSERT(downmapHelper != nullptr);
    DownmapHelper& helper = *downmapHelper;
    MapperRtlDataList& list = helper.getList();

    list.addRtlData(*new MapperRtlData(DB_HANDSHAKE_DATUM, &handshakeWord, sizeof handshakeWord));
    helper.subscribeToChange(CALMGR_HANDSHAKE_ID, &mapDBhandshake);

    list.addRtlData(*new MapperRtlDataWRtlHnsk(SPC_PROBE_WELCOME_ITEM, &probeWelcomeWord, sizeof probeWelcomeWord,
                                               &probeWelcomeWord));
    list.addRtlData(*new MapperRtlData(SPC_COLDSTART_ITEM, &coldstartWord, sizeof coldstartWord));
    helper.subscribeToChange(utilityMgr_coldStart, &mapColdstartCmd);
    for (int32_t channel = PROBE_CHANNELS - 1; channel >= 0; --channel) {
        helper.subscribeToChangeAt(signalPathMgr_probeCalDisposition, channel, &mapProbeWelcome);
        helper.subscribeToChangeAt(signalPathMgr_probeCalCmd, channel, &mapProbeCalCmd);
    }

    list.addRtlData(*new MapperRtlData(SPC_STATUS_ITEM, &statusWord, sizeof statusWord));
    helper.subscribeToChange(calMgr_cvrCalStatus, &mapCVRstatus);
    helper.subscribeToChange(calMgr_freqCalStatus, &mapFreqStatus);
    helper.subscribeToChange(calMgr_triggerPulseCalStatus, &mapPulseStatus);

    list.addRtlData(*new MapperRtlDataWRtlHnsk(SPC_COMMAND_ITEM, &commandWord, sizeof commandWord, &commandWord));
    helper.subscribeToChange(calMgr_calibrate, &mapSPCoperation);
    helper.subscribeToChange(calMgr_adjustSkew, &mapAdjustSkew);
}

SHELL_FUNC(spcMapHookup);
