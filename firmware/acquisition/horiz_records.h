// The horizontal items of the acquisition block: identifiers and record layouts,
// one definition shared by the horizontal map layer, which writes them, and the
// block's receivers, which keep what arrives.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t HORIZ_ACQ_STATE_ITEM = 0x200000;     // HorizAcqState
constexpr int32_t HORIZ_ACQ_TYPE_ITEM = 0x200001;      // enumerator of acqMgr_acqType
constexpr int32_t HORIZ_USER_UNITS_ITEM = 0x200002;    // HorizUserUnits
constexpr int32_t HORIZ_TRIG_POS_ITEM = 0x200003;      // HorizTrigPos
constexpr int32_t HORIZ_AVERAGES_ITEM = 0x200004;      // HorizAverages
constexpr int32_t HORIZ_RUN_STOP_ITEM = 0x200005;      // HorizRunStop
constexpr int32_t HORIZ_ACQ_COUNT_ITEM = 0x200006;     // 1 or 0, to the digitizer
constexpr int32_t HORIZ_REF_OSC_ITEM = 0x200007;       // enumerator, to the digitizer
constexpr int32_t HORIZ_ORR_ITEM = 0x200008;           // HorizOrr
constexpr int32_t HORIZ_RESET_EVENT_ITEM = 0x200009;   // one byte, never written
// The segmented-frame count (int32_t); its receiver is the digitizer's.
constexpr int32_t HORIZ_FRAME_COUNT_ITEM = 0x250003;

constexpr int HORIZ_CHANNELS = 4;

struct HorizAcqState {
    uint32_t acqMode;
    uint32_t chanState[HORIZ_CHANNELS];   // ON / OFF
    int16_t numChannels;
    int16_t ilvRatio;
    int16_t etRatio;
    int16_t siIndex;
    int16_t tdivRow;
    double sampleInterval;
    int32_t recordLength;
    int16_t preCharge;
    int16_t postCharge;
    int16_t rlRestricted;
    int32_t maxFrameCount;
    int32_t queueBurden;
    float interpRatio;
    uint32_t uiStyle;
    uint32_t interpFilter;
    uint32_t noSubsampleDeskew;
    int16_t maxInterleave;

    HorizAcqState() = default;
    HorizAcqState(uint32_t acqMode, const std::array<uint32_t, HORIZ_CHANNELS>& chanState, int16_t numChannels,
                  int16_t ilvRatio, int16_t etRatio, int16_t siIndex, int16_t tdivRow, double sampleInterval,
                  int32_t recordLength, int16_t preCharge, int16_t postCharge, int16_t rlRestricted,
                  int32_t maxFrameCount, int32_t queueBurden, float interpRatio, uint32_t uiStyle,
                  uint32_t interpFilter, uint32_t noSubsampleDeskew, int16_t maxInterleave)
        : acqMode(acqMode),
          chanState{},
          numChannels(numChannels),
          ilvRatio(ilvRatio),
          etRatio(etRatio),
          siIndex(siIndex),
          tdivRow(tdivRow),
          sampleInterval(sampleInterval),
          recordLength(recordLength),
          preCharge(preCharge),
          postCharge(postCharge),
          rlRestricted(rlRestricted),
          maxFrameCount(maxFrameCount),
          queueBurden(queueBurden),
          interpRatio(interpRatio),
          uiStyle(uiStyle),
          interpFilter(interpFilter),
          noSubsampleDeskew(noSubsampleDeskew),
          maxInterleave(maxInterleave)
    {
        std::copy(chanState.begin(), chanState.end(), this->chanState);
    }
    friend bool operator==(const HorizAcqState&, const HorizAcqState&) = default;
};
static_assert(offsetof(HorizAcqState, sampleInterval) == 32 && offsetof(HorizAcqState, maxFrameCount) == 52);
static_assert(sizeof(HorizAcqState) == 80);

// Item HORIZ_ACQ_TYPE_ITEM as a record: the enumerator of acqMgr_acqType.
struct HorizAcquireType {
    uint32_t acqType;

    HorizAcquireType() = default;
    explicit HorizAcquireType(uint32_t acqType) : acqType(acqType) {}
    friend bool operator==(const HorizAcquireType&, const HorizAcquireType&) = default;
};
static_assert(sizeof(HorizAcquireType) == 4);

struct HorizUserUnits {
    double timePerDiv;
    double screenOffset;
    double sampleInterval;
    double firstSampleTime;
    char timeUnits[8];
    uint32_t samplesPerDisplayPoint;
    double viewSize;
    uint32_t persistence;
};

struct HorizTrigPos {
    double hrefPercent;
    double trigPos;
    double channelDeskew[HORIZ_CHANNELS];
};

struct HorizAverages {
    int32_t numAverages;
    int32_t numEnvelopes;
    uint32_t acqsPerMaskTest;
    int32_t samplesPerMaskTest;
};

struct HorizRunStop {
    uint32_t runState;
    uint32_t stopAfter;
};

constexpr int HORIZ_ORR_WORDS = 7;
struct HorizOrr {
    uint32_t word[HORIZ_ORR_WORDS];   // the map writes words 0 and 1
};
