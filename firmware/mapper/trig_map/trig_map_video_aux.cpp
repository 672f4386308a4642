// The video and serial parts of the trigger map layer, the auxiliary trigger output
// layer and the video printers of the shell.
#include <cstdio>

#include "mapper/downmap_helper.h"
#include "mapper/trig_map_layer.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_records.h"

using namespace trigmap;

namespace {

TrigEnumRecord mainVideoSource;
// Shared by the seven video-setting functions; each rewrites its own field only.
TrigVideoRecord videoTrigInfo;
uint32_t auxTrigOutput = 0;

constexpr uint32_t AUX_SOURCE_MASK = 0x3;
constexpr uint32_t AUX_POLARITY_BIT = 0x4;

DownmapHelper& helper()
{
    SYS_ASSERT(downmapHelper != nullptr);
    return *downmapHelper;
}

uint32_t enumOf(uint32_t paramId) { return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0); }

uint32_t& videoField(uint32_t& field)
{
    helper().publishDataChange(&videoTrigInfo);
    return field;
}

uint32_t& auxWord(MapperRtlDataList& list)
{
    return *static_cast<uint32_t*>(list.openDataForWrite(trigitem::auxTrigOutput)->getDataPtr());
}

struct VideoName {
    uint32_t id;
    const char* text;
};

template <size_t N>
void printVideo(const VideoName (&names)[N], int32_t id, const char* undefinedMessage)
{
    const char* text = nullptr;
    for (const VideoName& n : names)
        if (n.id == static_cast<uint32_t>(id))
            text = n.text;
    if (text != nullptr)
        std::printf("%s", text);
    else
        std::printf(undefinedMessage, static_cast<long>(id));
    std::printf("\n");
}

}  // namespace

// ---- video ----

void mapVideoSourceInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainVideoSource);
    mainVideoSource.value = enumOf(trigMgr_videoSource);
}

void mapVideoFormatInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.format) = enumOf(trigMgr_videoFormat);
}
void mapVideoHoldoffInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.holdoff) = enumOf(trigMgr_videoHoldoff);
}
void mapVideoScanRateInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.scanRate) = enumOf(trigMgr_videoScanRate);
}
void mapVideoScanTypeInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.scanType) = enumOf(trigMgr_videoScanType);
}
void mapVideoTriggerOnInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.triggerOn) = enumOf(trigMgr_videoTriggerOn);
}
void mapVideoTriggerLineInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&videoTrigInfo);
    videoTrigInfo.line = dbCheckPoint->getLong(trigMgr_triggerVideoOnLine, dbErrorAssert, 0);
}
void mapVideoTriggerFieldInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    videoField(videoTrigInfo.field) = enumOf(trigMgr_triggerVideoOnField);
}

void mapMainVideoHookup()
{
    DownmapHelper& h = helper();
    h.sendDataThrough(trigitem::mainVideoSource, &mainVideoSource, sizeof mainVideoSource);
    h.subscribeToChange(trigMgr_videoSource, &mapVideoSourceInfo);
    h.sendDataThrough(trigitem::videoTrigInfo, &videoTrigInfo, sizeof videoTrigInfo);
    h.subscribeToChange(trigMgr_videoFormat, &mapVideoFormatInfo);
    h.subscribeToChange(trigMgr_videoHoldoff, &mapVideoHoldoffInfo);
    h.subscribeToChange(trigMgr_videoScanRate, &mapVideoScanRateInfo);
    h.subscribeToChange(trigMgr_videoScanType, &mapVideoScanTypeInfo);
    h.subscribeToChange(trigMgr_videoTriggerOn, &mapVideoTriggerOnInfo);
    h.subscribeToChange(trigMgr_triggerVideoOnLine, &mapVideoTriggerLineInfo);
    h.subscribeToChange(trigMgr_triggerVideoOnField, &mapVideoTriggerFieldInfo);
}

// ---- serial: registered with the mapper, mapped to nothing ----

void mapMainSerialHookup()
{
    for (uint32_t paramId : {trigMgr_serialBitRate, trigMgr_serialCode, trigMgr_serialPattern, trigMgr_serialDataSource,
                             trigMgr_serialClockSource, trigMgr_serialClockPolarity, trigMgr_UIserialClockLevel,
                             trigMgr_serialClockActive})
        helper().ignoreChanges(paramId);
}

// ---- auxiliary trigger output ----

void mapAuxTrigSource(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t source = enumOf(record.paramId);
    const uint32_t code = source == AUXmain ? 0u : source == AUXdelayed ? 1u : 2u;
    uint32_t& word = auxWord(list);
    word = (word & ~AUX_SOURCE_MASK) | code;
}

void mapAuxTrigPolarity(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t bit = enumOf(record.paramId) == AUXpositive ? 0u : AUX_POLARITY_BIT;
    uint32_t& word = auxWord(list);
    word = (word & ~AUX_POLARITY_BIT) | bit;
}

void auxTrigMapHookup()
{
    DownmapHelper& h = helper();
    h.getList().addRtlData(*new MapperRtlData(trigitem::auxTrigOutput, &auxTrigOutput, sizeof auxTrigOutput));
    h.subscribeToChange(auxOutMgr_auxPolarity, &mapAuxTrigPolarity);
    h.subscribeToChange(auxOutMgr_auxSrc, &mapAuxTrigSource);
}

uint32_t auxTrigOutputWord() { return auxTrigOutput; }

// ---- shell printers ----

void printVideoFormat(int32_t id)
{
    static const VideoName names[] = {
        {TRIGvideoFormatNTSC, "\nTRIGvideoFormatNTSC"},       {TRIGvideoFormatPAL, "\nTRIGvideoFormatPAL"},
        {TRIGvideoFormatSECAM, "\nTRIGvideoFormatSECAM"},     {TRIGvideoFormat1080i60, "\nTRIGvideoFormat1080i60"},
        {TRIGvideoFormat1080p24, "\nTRIGvideoFormat1080p24"}, {TRIGvideoFormat720p, "\nTRIGvideoFormat720p"},
        {TRIGvideoFormat480p, "\nTRIGvideoFormat480p"},       {TRIGvideoFormat1080i50, "\nTRIGvideoFormat1080i50"},
        {TRIGvideoFormat1080p25, "\nTRIGvideoFormat1080p25"}, {TRIGvideoFormat1080sf24, "\nTRIGvideoFormat1080sf24"},
        {TRIGvideoFormatCustom, "\nTRIGvideoFormatCustom"}};
    printVideo(names, id, "\nTRIGvideoFormat UNDEFINED; ID = %ld");
}

void printVideoHoldoff(int32_t id)
{
    static const VideoName names[] = {{TRIGvideoHoldoffTime, "\nTRIGvideoHoldoffTime"},
                                      {TRIGvideoHoldoffField, "\nTRIGvideoHoldoffField"}};
    printVideo(names, id, "\nTRIGvideoHoldoff UNDEFINED; ID = %ld");
}

void printVideoScanRate(int32_t id)
{
    static const VideoName names[] = {
        {TRIGvideoScanRate1, "\nTRIGvideoScanRate1"}, {TRIGvideoScanRate2, "\nTRIGvideoScanRate2"},
        {TRIGvideoScanRate3, "\nTRIGvideoScanRate3"}, {TRIGvideoScanRate4, "\nTRIGvideoScanRate4"},
        {TRIGvideoScanRate5, "\nTRIGvideoScanRate5"}};
    printVideo(names, id, "\nTRIGvideoScanRate UNDEFINED; ID = %ld");
}

void printVideoScanType(int32_t id)
{
    static const VideoName names[] = {{TRIGvideoScanInterlaced, "\nTRIGvideoScanInterlaced"},
                                      {TRIGvideoScanProg, "\nTRIGvideoScanProg"}};
    printVideo(names, id, "\nTRIGvideoScanType UNDEFINED; ID = %ld");
}

void printVideoTriggerOn(int32_t id)
{
    static const VideoName names[] = {{TRIGvideoOnField, "\nTRIGvideoOnField"},
                                      {TRIGvideoOnLineAll, "\nTRIGvideoOnLineAll"},
                                      {TRIGvideoOnLine, "\nTRIGvideoOnLine"}};
    printVideo(names, id, "\nTRIGvideoTriggerOn UNDEFINED; ID = %ld");
}

void printVideoSource(int32_t id)
{
    static const VideoName names[] = {{WFMch1, "\nTRIG video source WFMch1"},
                                      {WFMch2, "\nTRIG video source WFMch2"},
                                      {WFMch3, "\nTRIG video source WFMch3"},
                                      {WFMch4, "\nTRIG video source WFMch4"}};
    printVideo(names, id, "\nTRIGvideoSource UNDEFINED; ID = %ld");
}

void printVideoOnField(int32_t id)
{
    static const VideoName names[] = {{TRIGvideoOnFieldAll, "\nTRIGvideoOnFieldAll"},
                                      {TRIGvideoOnFieldOdd, "\nTRIGvideoOnFieldOdd"},
                                      {TRIGvideoOnFieldEven, "\nTRIGvideoOnFieldEven"}};
    printVideo(names, id, "\nTRIGvideoOnField UNDEFINED; ID = %ld");
}

SHELL_FUNC(auxTrigMapHookup);
SHELL_FUNC(printVideoFormat);
SHELL_FUNC(printVideoHoldoff);
SHELL_FUNC(printVideoScanRate);
SHELL_FUNC(printVideoScanType);
SHELL_FUNC(printVideoTriggerOn);
SHELL_FUNC(printVideoSource);
SHELL_FUNC(printVideoOnField);
