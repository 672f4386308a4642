// The mask test record (item 0x400000): the set-up of a mask test and the
// hit-count reset stamp, from which the mask test engine decides when a test
// passes or fails and which actions it takes.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int MASK_TEST_DIR_BYTES = 128;   // terminating NUL included

struct MaskTestModeRecord {
    uint32_t testState;           // enumerators unless said otherwise
    int32_t numWfmsInTest;
    int32_t failureThreshold;
    float preTestDelay;
    uint32_t bellOnFailure;
    uint32_t auxOnFailure;
    uint32_t srqOnFailure;
    uint32_t logDateTimeOnFailure;
    uint32_t saveWfmOnFailure;
    uint32_t stopAcqOnFailure;
    uint32_t stopAcqOnViolation;
    uint32_t hardcopyOnFailure;
    uint32_t repeatOnCompletion;
    uint32_t bellOnCompletion;
    uint32_t reserved1;           // never written by the mapper
    uint32_t srqOnCompletion;
    uint32_t auxOnCompletion;
    uint32_t auxPolarity;
    uint32_t polarityOption;
    uint32_t invertAllowed;
    uint32_t acqRunStop;
    uint32_t hitCountMode;
    uint32_t resetStamp[2];       // transaction of the last count reset, high word first
    char saveWfmDir[MASK_TEST_DIR_BYTES];
    int32_t numSamplesInTest;
    uint32_t reserved2;           // never written by the mapper
    int32_t sampleFailureThreshold;
    uint32_t reservedTail;        // never written by the mapper

    MaskTestModeRecord() = default;
    // The fields in order; the reset stamp as one 64-bit transaction id.
    MaskTestModeRecord(uint32_t testState, int32_t numWfmsInTest, int32_t failureThreshold, float preTestDelay,
                       uint32_t bellOnFailure, uint32_t auxOnFailure, uint32_t srqOnFailure,
                       uint32_t logDateTimeOnFailure, uint32_t saveWfmOnFailure, uint32_t stopAcqOnFailure,
                       uint32_t stopAcqOnViolation, uint32_t hardcopyOnFailure, uint32_t repeatOnCompletion,
                       uint32_t bellOnCompletion, uint32_t reserved1, uint32_t srqOnCompletion,
                       uint32_t auxOnCompletion, uint32_t auxPolarity, uint32_t polarityOption,
                       uint32_t invertAllowed, uint32_t acqRunStop, uint32_t hitCountMode, uint64_t resetStamp,
                       const std::array<char, MASK_TEST_DIR_BYTES>& saveWfmDir, int32_t numSamplesInTest,
                       uint32_t reserved2, int32_t sampleFailureThreshold, uint32_t reservedTail)
        : testState(testState),
          numWfmsInTest(numWfmsInTest),
          failureThreshold(failureThreshold),
          preTestDelay(preTestDelay),
          bellOnFailure(bellOnFailure),
          auxOnFailure(auxOnFailure),
          srqOnFailure(srqOnFailure),
          logDateTimeOnFailure(logDateTimeOnFailure),
          saveWfmOnFailure(saveWfmOnFailure),
          stopAcqOnFailure(stopAcqOnFailure),
          stopAcqOnViolation(stopAcqOnViolation),
          hardcopyOnFailure(hardcopyOnFailure),
          repeatOnCompletion(repeatOnCompletion),
          bellOnCompletion(bellOnCompletion),
          reserved1(reserved1),
          srqOnCompletion(srqOnCompletion),
          auxOnCompletion(auxOnCompletion),
          auxPolarity(auxPolarity),
          polarityOption(polarityOption),
          invertAllowed(invertAllowed),
          acqRunStop(acqRunStop),
          hitCountMode(hitCountMode),
          resetStamp{static_cast<uint32_t>(resetStamp >> 32), static_cast<uint32_t>(resetStamp)},
          saveWfmDir{},
          numSamplesInTest(numSamplesInTest),
          reserved2(reserved2),
          sampleFailureThreshold(sampleFailureThreshold),
          reservedTail(reservedTail)
    {
        std::copy(saveWfmDir.begin(), saveWfmDir.end(), this->saveWfmDir);
    }
    friend bool operator==(const MaskTestModeRecord&, const MaskTestModeRecord&) = default;
};
static_assert(sizeof(MaskTestModeRecord) == dsyItemSize(DSY_MASK_TEST_MODE_ITEM), "the catalogue's size");
static_assert(offsetof(MaskTestModeRecord, resetStamp) == 88, "the stamp after the hit-count mode");

inline uint64_t maskTestResetStamp(const MaskTestModeRecord& record)
{
    return (uint64_t(record.resetStamp[0]) << 32) | record.resetStamp[1];
}

extern MaskTestModeRecord* MaskTestModeDataRTLPtr;
