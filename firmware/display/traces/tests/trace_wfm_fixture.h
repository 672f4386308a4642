// Waveforms as the pipeline gets them from the slots: a vector set (or segmented
// set of frames) of 16-bit or float samples with its horizontal and vertical views,
// owning its curve storage; and the display settings the pipeline reads.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_zoom_records.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace tracetest {

struct Waveform {
    struct Deleter {
        void operator()(WfmFacade* f) const { wfmHdrDelete(f); }
    };
    std::unique_ptr<WfmFacade, Deleter> set;
    std::vector<uint8_t> block;
    WfmFacade* get() const { return set.get(); }

    // Frame f's samples (int16_t or float by the curve type).
    template <typename T>
    T* samples(uint32_t frame = 0) const
    {
        return static_cast<T*>(const_cast<void*>(static_cast<const void*>(
            static_cast<const uint8_t*>(wfmGetNthCurveBufferStartPtr(set.get(), frame, 0)) +
            wfmGetCurveDataOffsetInBytes(set.get()))));
    }
};

// n samples a frame; 1 V a division (6400 codes) at 1 V/div; sample interval si and
// horizontal scale uvs (seconds a division), focus 50 %, everything else 0.
inline Waveform makeWaveform(int32_t slot, uint32_t n, ExpFormatType format = EXPLICIT_INT16, uint32_t frames = 1,
                             double si = 1e-9, double uvs = 50e-9)
{
    Waveform w;
    w.set.reset(wfmCreateWaveformSet(frames > 1 ? WFMSET_TREVANISH : WFMSET_SINGLE, WFMDATA_VECTOR, 1,
                                     frames > 1 ? frames : 0));
    WfmFacade* f = w.get();
    for (uint32_t c = 0; c < frames; ++c)
        setWaveformSizeAndOffsets(f, format, 0, n, 0, 0, 0, c, 0);
    w.block.assign(wfmGetSizeOfCurveBufferToAllocateInBytes(f), 0);
    wfmSetAllCurveBufferPtrs(f, w.block.data(), static_cast<uint32_t>(w.block.size()));
    if (frames > 1)
        wfmSetNumberOfAcquiredTrevanishs(f, frames);
    wfmSetSlotID(f, slot);
    f->setImplicitDimensionScale(si, 0, 0);
    wfmSetImplicitDimensionUserViewScale(f, uvs, 0, 0);
    wfmSetImplicitDimensionUserViewPointDensity(f, 1, 0, 0);
    wfmSetImplicitDimensionUserViewDsyFocusPoint(f, 50.0, 0, 0);
    wfmSetExplicitDimensionScale(f, format == EXPLICIT_FP32 ? 1.0 : 1.0 / 6400.0, 0, 0);
    wfmSetExplicitDimensionUserViewScale(f, 1.0, 0, 0);
    wfmSetExplicitDimensionUserViewPointDensity(f, 1, 0, 0);
    wfmSetAccumulatedWfmCnt(f, 0, 1);
    // Acquired: the curve holds data (a fresh header's curve state says it does not).
    for (uint32_t c = 0; c < frames; ++c) {
        const WfmCurveStateFlags acquired(2, 2, 0, 1);
        wfmSetCurveStateFlags(f, &acquired, c, 0);
    }
    wfmSetAcquisitionCounter(f, 1);
    return w;
}

// Display settings: YT vectors, persistence off, no hard copy, zoom off; every
// trace off; the transforms at their start values.
inline void resetSettings()
{
    DsyGlobalModesRecord* gm = dsyExecGM();
    std::memset(gm, 0, sizeof *gm);
    gm->format = dsyenum::YT_FORMAT;
    gm->uiStyle = dsyenum::VECTOR_STYLE;
    gm->interpolationFilter = dsyenum::SINC_FILTER;
    gm->persistence = dsyenum::OFF;
    gm->persistenceTime = 0.5f;
    gm->hardcopyToggle = dsyenum::DONE;
    gm->intensity[0] = 60.0f;
    std::memset(dsyExecAM(), 0, sizeof(DsyAcqModeRecord));
    std::memset(dsyExecTD(), 0, sizeof(DsyExecTraceData));
    ZoomGeneralRecord* zoom = dsyExecZGD();
    std::memset(zoom, 0, sizeof *zoom);
    zoom->state = dsyenum::OFF;
    zoom->windowSize = 80;
    for (int z = 0; z < 4; ++z)
        dsyExecMultiZGD(z)->state = dsyenum::OFF;
    dsyInitDsyTxFields();
    dsyTxSetGratForZoom(false, 80);
    for (int v = 0; v < DSY_TX_VIEWS; ++v)
        for (int t = 0; t < DSY_TX_WAVEFORMS; ++t) {
            DsyTxEntry e = dsyTxGetEntry(t, v);
            e.horzZoom = 1.0;
            e.vertZoom = 1.0f;
            e.zoomTraceNum = t + 1;
            dsyTxPutEntry(t, v, e);
        }
}

inline void setZoom(bool on, int32_t size)
{
    dsyExecZGD()->state = on ? dsyenum::ON : dsyenum::OFF;
    dsyExecZGD()->windowSize = size;
    dsyTxSetGratForZoom(on, size);
}

}  // namespace tracetest
