// The acquisition's local waveform header of each channel: the template the
// executor copies into the channel's slot headers.
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "vertical/vert_transforms.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"

namespace {

// Set once and not cleared in this file: it answers acqWfmHeaderTemplatesExist and guards against
// a second creation.
int32_t acqTemplatesCreated = 0;

// A real-time record carries the interpolator's 800-point lead-in before the data.
constexpr uint32_t kRealTimeLeadInBytes = 1600;

}  // namespace

bool acqWfmHeaderTemplatesExist() { return acqTemplatesCreated != 0; }

void acqCreateDefaultWfmHeaderTemplates()
{
    // A second run would allocate new headers and overwrite the pointers to the first set, so it
    // is refused.
    if (!(acqTemplatesCreated == 0))
        __assert("Assertion failed: acqTemplatesCreated == 0, file ../src/acqLocalWfmUtilityFunctions.cpp, line "
                 "123\n");
    acqTemplatesCreated = 1;
    // Channels 0 to 3 map to slots 1 to 4. The table is complete before the next loop reads it for
    // setSlotId.
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        acqChanToSlotIdConverter[ch] = ch + 1;
    // In bytes: 800 points of 2 bytes make 1600. Other acquisition types have no lead-in.
    const uint32_t leadIn = acqSetup.acqType == ACQ_TYPE_RT ? kRealTimeLeadInBytes : 0;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        auto* header = new WfmFacade();
        // Room for the lead-in and the record: 500 points in real time would need 1600 + 1000 =
        // 2600 bytes.
        header->createSingleWfmList(WFMDATA_VECTOR, leadIn + ACQ_RECORD_POINTS * sizeof(int16_t));
        acqLocalWfmHeader[ch] = AcqLocalWfmHeader{ACQ_HEADER_UNCHANGED, header};
        header->setExplicitDimensionStorageType(EXPLICIT_SAMPLE, 0, 0);
        header->setExplicitDimensionFormat(EXPLICIT_INT16, 0, 0);
        // The lowest 16-bit code is reserved for "no value", so the under-range code is one above
        // it, at -32767.
        header->setNValueINT16(-32768, 0, 0);
        header->setOverRangeINT16(32767, 0, 0);
        header->setUnderRangeINT16(-32767, 0, 0);
        header->setExplicitDimensionScale(0.001, 0, 0);
        header->setExplicitDimensionResolution(1e-6, 0, 0);
        header->setBaseType(BASE_TIME);
        header->setImplicitDimensionSize(ACQ_RECORD_POINTS, 0, 0);
        header->setCurveState(WfmCurveStateFlags(2, 2, 1, 0), 0);
        // Both offsets are equal, so the template starts with no pre-charge points: data follows
        // the lead-in directly.
        header->setCurvePreChargeOffsetInBytes(leadIn);
        header->setCurveDataOffsetInBytes(leadIn);
        header->setDataSpacing(1);
        header->setAcquisitionCounter(0);
        header->setTransactionStamp(0);
        header->setImplicitDimensionScale(4e-9, 0, 0);
        header->setImplicitDimensionReferencePoint(50.0, 0, 0);
        header->setSlotId(acqChanToSlotIdConverter[ch]);
        // Called with the channel number alone, hence after the header has been stored in
        // acqLocalWfmHeader and filled.
        vertUpdateInputTransform(ch);
        vertUpdateDisplayTransform(ch);
    }
}

SHELL_FUNC(acqCreateDefaultWfmHeaderTemplates);
