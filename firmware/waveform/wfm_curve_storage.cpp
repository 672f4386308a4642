#include "waveform/wfm_curve_storage.h"

#include <cstdint>

#include "platform/sys_log.h"
#include "waveform/wfm_facade.h"

namespace {

// Enough of the curve to recognise it in the log.
constexpr long kDumpedSamples = 8;

}  // namespace

void WfmFacade::dataDump() const
{
    auto* start = static_cast<const int16_t*>(getCurveBufferStartPtr());
    auto* end = static_cast<const int16_t*>(getCurveBufferEndPtr());
    long bytes = static_cast<const char*>(getCurveBufferEndPtr()) - static_cast<const char*>(getCurveBufferStartPtr());
    SYS_logMsg("wfmDataDump: waveform 0x%lx curve storage 0x%lx..0x%lx, %ld bytes\n",
               reinterpret_cast<_Vx_usr_arg_t>(this), reinterpret_cast<_Vx_usr_arg_t>(start),
               reinterpret_cast<_Vx_usr_arg_t>(end), static_cast<_Vx_usr_arg_t>(bytes));
    for (long k = 0; start && k < kDumpedSamples && start + k < end; ++k)
        SYS_logMsg("wfmDataDump:   [%ld] %d\n", static_cast<_Vx_usr_arg_t>(k),
                   static_cast<_Vx_usr_arg_t>(start[k]));
}

void* wfmGetCurveBufferStartPtr(const WfmFacade* waveform) { return waveform->getCurveBufferStartPtr(); }

void* wfmGetCurveBufferEndPtr(const WfmFacade* waveform) { return waveform->getCurveBufferEndPtr(); }

void wfmDataDump(const WfmFacade* waveform) { waveform->dataDump(); }
