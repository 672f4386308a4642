/*
 * Picks a data source's attributes out of arrays supplied by the caller, keeping no state of its
 * own. Both entry points first resolve the source to a kind, a number within that kind and an
 * overall index. The kind chooses the arrays, the number the element in them, and the overall
 * index serves the per-waveform arrays. Results go straight to the output pointers.
 */
#include "display/dsy_src_attributes.h"

#include "constraints/conversions/wfm_enum.h"
#include "platform/sys_assert.h"

namespace {

struct Association {
    uint8_t kind;     // WfmClassType
    uint8_t number;   // within the kind, 0-3
    uint8_t index;    // overall, 0-11
};

// Asserts (in the waveform tables) for anything but the twelve waveforms.
Association associationForID(uint32_t source)
{
    const WfmParticularsType* particulars = particularsOfWfmEnum(static_cast<int32_t>(source));
    SYS_ASSERT(particulars != nullptr);
    // The number and this index are not interchangeable: one counts within a kind, the other
    // across all waveforms. The bound is checked before the index is narrowed to 8 bits.
    const uint16_t index = convertWfmEnumToIndex(source);
    SYS_ASSERT(index < MAXWFMS);
    return Association{particulars->wfmClass, particulars->number, static_cast<uint8_t>(index)};
}

}  // namespace

void setVertSrcDependentAttributes(double* scale, double* position, double* offset, double* wfmValue,
                                   int32_t* wfmWord, const float* chScale, const double* mathScale,
                                   const double* refScale, const float* chPosition, const double* mathPosition,
                                   const double* refPosition, const float* chOffset, const double* mathOffset,
                                   const double* refOffset, const double* perWfmValue, const int32_t* perWfmWord,
                                   uint32_t source)
{
    // Scale, position and offset are written unconditionally, so their pointers must be valid. For
    // channel number 2 the scale is chScale[2], converted from float to double.
    const Association a = associationForID(source);
    switch (a.kind) {
    case wfmClassChannel:
        *scale = chScale[a.number];
        *position = chPosition[a.number];
        *offset = chOffset[a.number];
        break;
    case wfmClassMath:
        *scale = mathScale[a.number];
        *position = mathPosition[a.number];
        *offset = mathOffset[a.number];
        break;
    // Every kind other than channel and math lands here and is read as a reference.
    default:
        *scale = refScale[a.number];
        *position = refPosition[a.number];
        *offset = refOffset[a.number];
        break;
    }
    // With a null output its array is not touched, so the caller may pass null for both.
    if (wfmValue != nullptr)
        *wfmValue = perWfmValue[a.index];
    if (wfmWord != nullptr)
        *wfmWord = perWfmWord[a.index];
}

void setHorizSrcDependentAttributes(double* position, double* offset, double* span, int32_t* wfmWord1,
                                    int32_t* wfmWord2, double acqPosition, const double* refPositions,
                                    double acqOffset, double positionShift, const double* refOffsets,
                                    double acqSpan, const int32_t* mathRecordLengths,
                                    const int32_t* refRecordLengths, const double* mathSampleIntervals,
                                    const double* refSampleIntervals, const int32_t* perWfmWords1,
                                    const int32_t* perWfmWords2, uint32_t source)
{
    // The acquisition values arrive as scalars because all channels share them; maths share the
    // position and offset but have their own span.
    const Association a = associationForID(source);
    switch (a.kind) {
    case wfmClassChannel:
        *position = acqPosition;
        *offset = acqOffset;
        *span = acqSpan;
        break;
    case wfmClassMath:
        *position = acqPosition;
        *offset = acqOffset;
        *span = mathRecordLengths[a.number] * mathSampleIntervals[a.number];
        // The length is converted to double before multiplying, so long records do not overflow an
        // integer: 1000 samples at 2e-9 give a span of 2e-6.
        break;
    // A positionShift of 50 leaves the stored position as it is; a stored 30 with a shift of 60
    // gives 30 + 60 - 50 = 40. The result is not held to 0..100.
    default:
        *position = refPositions[a.number] + positionShift - 50.0;
        *offset = refOffsets[a.number];
        *span = refRecordLengths[a.number] * refSampleIntervals[a.number];
        break;
    }
    // The two words are independent: either output may be null, and its array is then not read.
    if (wfmWord1 != nullptr)
        *wfmWord1 = perWfmWords1[a.index];
    if (wfmWord2 != nullptr)
        *wfmWord2 = perWfmWords2[a.index];
}
