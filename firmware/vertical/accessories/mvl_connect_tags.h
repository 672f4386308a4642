// Element tags of an accessory description: each record's tag picks the element
// kind. The values are stored in accessory memories and must never change.
#pragma once
#include <cstdint>

enum MvlConnectTags : int32_t {
    kvTagInstrumentInstance = 2,
    kvTagElementsRequiringSupport = 3,
    kvTagMvlprobeIdentify = 5,
    kvTagLoopback = 6,
    kvTagTimedSequenceSetting = 7,
    kvTagIOExpander = 8,
    kvTagEnumeration = 11,
    kvTagEnumAssertion = 14,
    kvTagEnumNextButton = 15,
    kvTagScale = 16,
    kvTagInputTransducer = 17,
    kvTagInsertDelay = 18,
    kvTagLowpass = 20,
    kvTagPostCompensation1 = 21,
    kvTagInputResistance = 22,
    kvTagInputCapacitance = 24,
    kvTagOffsetInjector = 25,
    kvTagDynamicRange = 26,
    kvTagMaxOperRange = 27,
    kvTagMaxNondestructRange = 28,
    kvTagCoupling = 30,
    kvTagPathSwitch = 34,
    kvTagRisingEdgeStrobe = 36,
    kvTagScaleMinMax = 37,
    kvTagCurrentDraw = 39,
    kvTagRomReadConfig = 49,
    kvTagPotSetting = 59,
    kvTagPostCompensation = 70,
    kvTagCalBreakoutAdapter = 75,
    kvTagCascadeCapable = 81,
    // Tags the firmware gives its own elements; never found in a memory.
    kvTagPathBranch = 0x9999,
    kvTagStageSetter = 0x10002,
    kvTagProbeModelChanger = 0x10003,
    kvTagOpticalRefReceiver = 0x10004,
};
