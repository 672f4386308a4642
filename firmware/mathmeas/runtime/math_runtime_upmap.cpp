// Publication of measurement results on the fast and slow up-data queues. The
// least run time has no measurement algorithms: a measurement's value is the
// first sample of its result waveform, and it keeps no statistics and no
// indicator positions.
#include <cmath>

#include "mapper/up_data_sender.h"
#include "mathmeas/runtime/math_runtime.h"
#include "sdt.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kMeasValueId = 0x007A8060;        // measMgr_value, double, elements 0-8
constexpr uint32_t kMeasErrorStateId = 0x00730054;   // measMgr_errorState, long, elements 0-8
constexpr int32_t kMeasured = 0;
constexpr int32_t kNotMeasured = 14;
constexpr double kNoValue = 9.9e37;
constexpr uint32_t kFirstMeasurementSlot = 13;

// What stands for a value that is no normal number.
double published(double value)
{
    switch (std::fpclassify(value)) {
    case FP_NORMAL:
    case FP_ZERO:
        return value;
    case FP_SUBNORMAL:
    case FP_INFINITE:
    case FP_NAN:
        return kNoValue;
    default:
        mathmeas_Assert(0);
        return kNoValue;
    }
}

void upMap(int32_t whichQ, uint32_t slotId, const uint32_t* cells)
{
    const auto* result = static_cast<const WfmFacade*>(xWordToPointer(cells[1]));
    const bool measured = result != nullptr && result->waveformCount() > 0 && result->waveformRecord(0).holdsData &&
                          result->waveformRecord(0).curveBuffer != nullptr && result->waveformRecord(0).curveBytes >= 2;
    const double value = measured ? *static_cast<const int16_t*>(result->waveformRecord(0).curveBuffer) : kNoValue;
    const auto element = static_cast<int32_t>(slotId - kFirstMeasurementSlot);
    MapperUpDataSender* queue = UpMapperQueues[whichQ];
    queue->lock(1);
    queue->sendDoubleAt(kMeasValueId, element, published(value));
    queue->sendLongAt(kMeasErrorStateId, element, measured ? kMeasured : kNotMeasured);
    queue->unlock(1);
}

}  // namespace

void mathmeasUpMapFast(uint32_t slotId, const uint32_t* cells) { upMap(UPQ_FAST, slotId, cells); }

void mathmeasUpMapSlow(uint32_t slotId, const uint32_t* cells) { upMap(UPQ_SLOW, slotId, cells); }
