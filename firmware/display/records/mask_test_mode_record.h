// The mask test record (display item 0x400000), as the mapper writes it and the
// display block receives it. Words are in the processor's order; enumerations are
// the database's enumerator identifiers.
#pragma once
#include <cstdint>

constexpr int32_t MASK_TEST_MODE_ITEM = 0x400000;
constexpr int MASK_TEST_DIR_BYTES = 128;   // terminating NUL included

// The reserved words and the tail are never written.
struct MaskTestModeData {
    uint32_t testState;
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
    uint32_t reserved1;
    uint32_t srqOnCompletion;
    uint32_t auxOnCompletion;
    uint32_t auxPolarity;
    uint32_t polarityOption;
    uint32_t invertAllowed;
    uint32_t acqRunStop;
    uint32_t hitCountMode;
    uint32_t resetStamp[2];   // transaction identifier of the last count reset, high word first
    char saveWfmDir[MASK_TEST_DIR_BYTES];
    int32_t numSamplesInTest;
    uint32_t reserved2;
    int32_t sampleFailureThreshold;
    uint32_t reservedTail;
};
static_assert(sizeof(MaskTestModeData) == 240, "item 0x400000 size");

inline uint64_t maskTestResetStamp(const MaskTestModeData& record)
{
    return (uint64_t(record.resetStamp[0]) << 32) | record.resetStamp[1];
}

extern MaskTestModeData* MaskTestModeDataRTLPtr;
