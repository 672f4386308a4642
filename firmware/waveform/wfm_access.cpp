#include "waveform/wfm_access.h"

#include "platform/sys_assert.h"
#include "waveform/wfm_facade.h"

double wfmGetVerticalPosition(const WfmFacade* f) { return f->getExplicitDimensionReferencePoint(); }

void wfmSetVerticalPosition(WfmFacade* f, double position)
{
    f->setExplicitDimensionReferencePoint(position);
}


uint32_t wfmGetCurveBufferSizeInBytes(const WfmFacade* w) { return w->getCurveBufferSizeInBytes(); }
int32_t wfmGetRecordLength(const WfmFacade* w) { return w->getRecordLength(); }
uint32_t wfmGetCurvePreChargeOffsetInBytes(const WfmFacade* w) { return w->getCurvePreChargeOffsetInBytes(); }
void wfmSetCurvePreChargeOffsetInBytes(WfmFacade* w, uint32_t bytes) { w->setCurvePreChargeOffsetInBytes(bytes); }
uint32_t wfmGetCurveDataOffsetInBytes(const WfmFacade* w) { return w->getCurveDataOffsetInBytes(); }
void wfmSetCurveDataOffsetInBytes(WfmFacade* w, uint32_t bytes) { w->setCurveDataOffsetInBytes(bytes); }
uint32_t wfmGetPostChargeStartOffsetInBytes(const WfmFacade* w) { return w->getPostChargeStartOffsetInBytes(); }
void wfmSetPostChargeStartOffsetInBytes(WfmFacade* w, uint32_t bytes) { w->setPostChargeStartOffsetInBytes(bytes); }
void wfmSetPostChargeStopAndExtraMemInBytes(WfmFacade* w, uint32_t stop, uint32_t extra)
{
    w->setPostChargeStopOffsetInBytes(stop, extra, 0, 0);
}
double wfmGetTToffset(const WfmFacade* w, int curve, int wfm) { return w->getTTOffset(curve, wfm); }
void wfmSetTToffset(WfmFacade* w, int curve, int wfm, double offset) { w->setTTOffset(offset, curve, wfm); }
void wfmGetCurveStateFlags(const WfmFacade* w, uint32_t* word, int curve, int wfm) { *word = w->getCurveState(curve, wfm).word; }
void wfmSetCurveStateFlags(WfmFacade* w, const uint32_t* word, int curve, int wfm) { w->setCurveState(WfmCurveStateFlags::fromWord(*word), curve, wfm); }
void wfmSetAccumulatedWfmCnt(WfmFacade* w, int wfm, uint32_t count) { w->setAccumulatedWfmCnt(count, wfm); }
double wfmGetExplicitDimensionScale(const WfmFacade* w, int dim, int wfm) { return w->getExplicitDimensionScale(dim, wfm); }
double wfmGetExplicitDimensionOffset(const WfmFacade* w, int dim, int wfm) { return w->getExplicitDimensionOffset(dim, wfm); }
int32_t wfmGetExplicitDimensionStorageType(const WfmFacade* w, int dim, int wfm)
{
    return w->getExplicitDimensionStorageType(dim, wfm);
}

WfmFacade* createPixMapWaveformFromYTvector(const WfmFacade* f)
{
    if (f->getWaveformDataType(0) != WFMDATA_VECTOR && f->getExplicitDimensionCount(0) != 1) {
        __assert("Assertion failed: source is a vector record with one explicit dimension, file ../src/wfm_access.cpp\n");
        return nullptr;
    }
    auto* pix = new WfmFacade(WFMDATA_PIXMAP, 1);
    pix->copyDataForSpecialDuplication(f);
    pix->setPixMapDisplayFormat(DSY_FORMAT_YT, 0);
    pix->setExplicitDimensionFormat(EXPLICIT_UINT64, 0, 0);
    pix->setExplicitDimensionStorageType(EXPLICIT_COLUMN_ORDER, 0, 0);
    pix->setExplicitDimensionScale(1.0, 0, 0);
    pix->setExplicitDimensionOffset(0.0, 0, 0);
    pix->setExplicitDimensionResolution(1.0, 0, 0);
    return pix;
}
