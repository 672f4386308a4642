// Per-frame parts of a waveform record: the curve description (where a curve
// buffer lies and what is known of its samples) and the update record
// (the frame's offset, trigger time offset and trigger time stamp).
#pragma once
#include <cstdint>

#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_record_types.h"

// Describes a curve buffer it never owns: a copy loses the buffer's addresses so
// that no two descriptions point into one buffer.
class Curve {
public:
    Curve();
    Curve(const Curve& src);
    Curve& operator=(const Curve& src);
    ~Curve();
    void dataDump() const;
    // Lists the samples between begOfStorage and endOfStorage in the given format.
    void printWaveformData(ExpFormatType format) const;

    WfmCurveStateFlags stateFlags;
    void* begOfStorage = nullptr;
    void* endOfStorage = nullptr;
    void* memoryMappingTablePtr = nullptr;
    CurveCheckType checkSumType = 0;
    int16_t checkSumValue = 0;
    uint8_t curveStateSet = 0;
    // Byte offsets into the buffer.
    uint32_t preChargeStart = 0;
    uint32_t dataStart = 0;
    uint32_t postChargeStart = 0;
    uint32_t postChargeStop = 0;
    uint32_t endOfCurveBuffer = 0;
};

// Trigger time of a frame; a NaN fraction means no time stamp.
class WfmTriggerTimeStamp {
public:
    WfmTriggerTimeStamp();

    int32_t gmtSec = 0;
    double fracSec;
};

class WfmUpdateSpec {
public:
    WfmUpdateSpec();
    void dataDump() const;

    uint32_t offset = 0;     // real-point offset of the frame
    double ttOffset = 0.0;   // trigger time offset
    WfmTriggerTimeStamp triggerTimeStamp;
};
