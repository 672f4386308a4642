// The waveform functions with logic of their own: creating, duplicating and
// deleting sets, laying all curve buffers of a set out in one block and sizing it,
// the record length, the slot-kind tests, the pixel map made from a vector set and
// the previewed waveform made normal.
#include <cstdint>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

// A function rather than a preprocessor test, so the guarded log calls are compiled in both
// settings.
bool debugOn() { return WFM_FACADE_DEBUG != 0; }

// The two kinds whose point count wfmMakeWfmNotPreviewed takes from the implicit dimension's size
// instead of the record length.
bool isPixMapKind(WfmDataType kind) { return kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR; }

_Vx_usr_arg_t word(const void* p) { return static_cast<_Vx_usr_arg_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// The set type decides which arguments count: a single set uses recordKind and explicitCount,
// trevanish and mixed sets use only count, an invalid set uses none. The caller owns the result
// and frees it with wfmHdrDelete.
WfmFacade* wfmCreateWaveformSet(WfmSetType setKind, WfmDataType recordKind, unsigned short explicitCount,
                                uint32_t count)
{
    switch (setKind) {
    case WFMSET_SINGLE: return new WfmFacade(recordKind, explicitCount);
    case WFMSET_TREVANISH: return new WfmFacade(count);
    case WFMSET_MIXED: return new WfmFacade(WFMSET_MIXED, count);
    case WFMSET_INVALID: return new WfmFacade();
    }
    // Reached only by a value outside the four cases; the constant gives the failing assertion a
    // readable text.
    const bool knownSetKind = false;
    SYS_ASSERT(knownSetKind);
    return nullptr;
}

void wfmHdrDelete(WfmFacade* f) { delete f; }

WfmFacade* wfmHdrDuplicate(const WfmFacade* f)
{
    // A trevanish set is built anew from its frame count and then filled from the source; the
    // other set types go through the copy constructor at the end.
    if (f->getWaveformSetType() == WFMSET_TREVANISH) {
        if (debugOn())
            SYS_syncLogMsg("### wfmHdrDuplicate: creating a trevanish set.\n");
        uint32_t frames = f->getNumberOfTrevanishs(0);
        // The copy gets at least one frame: a source with 0 frames is built with 1, one with 5
        // keeps 5.
        if (frames == 0)
            frames = 1;
        if (debugOn())
            SYS_syncLogMsg("### TREVANISH creation with %d frames.\n", static_cast<_Vx_usr_arg_t>(frames));
        auto* copy = new WfmFacade(frames);
        if (debugOn())
            SYS_syncLogMsg("### wfmHdrDuplicate: copying data from src to new wfm hdr.\n");
        copy->copyDataForSpecialDuplication(f);
        return copy;
    }
    if (debugOn()) {
        // The set type is tested first, so record 0 is asked only of a single set. The result
        // picks the log text and nothing else.
        const bool pixMap = f->getWaveformSetType() == WFMSET_SINGLE && isPixMapKind(f->getWaveformDataType(0));
        SYS_syncLogMsg(pixMap ? "### wfmHdrDuplicate: calling the normal copy constructor for PixMap or ZizIR waveform.\n"
                              : "### wfmHdrDuplicate: calling the normal copy constructor.\n");
    }
    return new WfmFacade(*f);
}

// Lays the curves end to end, waveform by waveform, with no gap. Curves of 1000 and 500 bytes in a
// block at 0x1000 get 0x1000 to 0x13E8 and 0x13E8 to 0x15DC. The block must hold the sum that
// wfmGetSizeOfCurveBufferToAllocateInBytes returns.
void wfmSetAllCurveBufferPtrs(WfmFacade* f, void* start, uint32_t size)
{
    // Addresses as numbers: a block too small must be reported, not pointed past.
    const uintptr_t limit = reinterpret_cast<uintptr_t>(start) + size;
    uintptr_t p = reinterpret_cast<uintptr_t>(start);
    if (debugOn())
        SYS_syncLogMsg("maxPointer ==  %8lx\n", static_cast<_Vx_usr_arg_t>(limit));
    const uint32_t waveforms = f->getNumberOfWaveformsInSet();
    for (uint32_t i = 0; i < waveforms; ++i) {
        const uint32_t curves = f->getNumberOfWaveformBuffers(i);
        for (uint32_t c = 0; c < curves; ++c) {
            f->setBegOfCurveStorage(reinterpret_cast<void*>(p), c, i);
            if (debugOn())
                SYS_syncLogMsg("wfmSetAllCurveBufferPtrs: start Pointer ==  %8lx\n", static_cast<_Vx_usr_arg_t>(p));
            p += f->getEndOfCurveBufferOffsetInBytes(c, i);
            // The end is exclusive, so a last curve that ends exactly at the limit still fits.
            // This curve's start is already stored here; its end is stored only after the check.
            const bool blockHoldsCurve = p <= limit;
            if (!blockHoldsCurve) {
                SYS_syncLogMsg("wfmSetAllCurveBufferPtrs()\n");
                SYS_syncLogMsg("\t index      = %d \n", static_cast<_Vx_usr_arg_t>(i));
                SYS_syncLogMsg("\t curveIndex = %d \n", static_cast<_Vx_usr_arg_t>(c));
                SYS_syncLogMsg("\t waveform   = %lx \n", word(f));
                SYS_syncLogMsg("\t pointer    = %lx \n", static_cast<_Vx_usr_arg_t>(p));
                SYS_syncLogMsg("\t maxPointer = %lx \n", static_cast<_Vx_usr_arg_t>(limit));
                SYS_ASSERT(blockHoldsCurve);
            }
            f->setEndOfCurveStorage(reinterpret_cast<void*>(p), c, i);
            if (debugOn())
                SYS_syncLogMsg("wfmSetAllCurveBufferPtrs: endPointer ==  %8lx\n", static_cast<_Vx_usr_arg_t>(p));
        }
    }
}

// Adds up the same end offsets, over the same curves, that wfmSetAllCurveBufferPtrs steps by; the
// two must change together. A set without waveforms gives 0.
uint32_t wfmGetSizeOfCurveBufferToAllocateInBytes(const WfmFacade* f)
{
    uint32_t bytes = 0;
    const uint32_t waveforms = f->getNumberOfWaveformsInSet();
    for (uint32_t i = 0; i < waveforms; ++i) {
        const uint32_t curves = f->getNumberOfWaveformBuffers(i);
        for (uint32_t c = 0; c < curves; ++c) bytes += f->getEndOfCurveBufferOffsetInBytes(c, i);
    }
    return bytes;
}

bool wfmIsBufferNeeded(const WfmFacade* f)
{
    // A set without records has no record 0 to ask, and nothing to store.
    if (f->getNumberOfWaveformsInSet() == 0)
        return false;
    // Record 0 speaks for the whole set; later records are not looked at.
    const WfmDataType kind = f->getWaveformDataType(0);
    return kind != WFMDATA_SCALAR_MEAS && kind != WFMDATA_SCALAR_CONST;
}

uint32_t wfmGetRecordLength(const WfmFacade* f)
{
    // The length is the byte distance from the first curve sample to the postcharge, divided by
    // the sample size, so charge points do not count. Offsets of 32 and 20032 with 2-byte samples
    // give 10000.
    const uint32_t bytesPerSample = WfmFacade::bytesPerSample(f->getExplicitDimensionFormat(0, 0));
    if (bytesPerSample == 0) {
        if (debugOn())
            SYS_syncLogMsg("***ERROR: Bad divisor assignment\n");
        SYS_ASSERT(bytesPerSample != 0);
    }
    return (f->getPostChargeStartOffsetInBytes(0, 0) - f->getCurveDataOffsetInBytes(0, 0)) / bytesPerSample;
}

// The slot tests split the numbers into ranges that do not overlap: 1-4, 5-8, 9-12 and 13-21. A
// slot outside them answers false to all four.
bool wfmIsSlotAChannel(const WfmFacade* f)
{
    const WfmSlotIdType slot = f->getWfmSetSlotID();
    return slot >= 1 && slot <= 4;
}

bool wfmIsSlotAMath(const WfmFacade* f)
{
    const WfmSlotIdType slot = f->getWfmSetSlotID();
    return slot >= 5 && slot <= 8;
}

// Reference r, counted from 0, sits in slot 9 + r, the number a set built for a new reference file
// is given.
bool wfmIsSlotAReference(const WfmFacade* f)
{
    const WfmSlotIdType slot = f->getWfmSetSlotID();
    return slot >= 9 && slot <= 12;
}

bool wfmIsSlotAMeasurement(const WfmFacade* f)
{
    const WfmSlotIdType slot = f->getWfmSetSlotID();
    return slot >= 13 && slot <= 21;
}

// Unlike the tests above, this one ignores the slot number and goes by the explicit storage type
// of record 0.
bool wfmIsSlotAHistogram(const WfmFacade* f)
{
    const ExpStorageType storage = f->getExplicitDimensionStorageType(0, 0);
    return storage == EXPLICIT_VERT_HIST || storage == EXPLICIT_HOR_HIST;
}

WfmFacade* createPixMapWaveformFromYTvector(const WfmFacade* f)
{
    // Checked before the pixel map is made, so that a failed call leaves none behind.
    const bool vectorSource = f->getWaveformDataType(0) == WFMDATA_VECTOR || f->getExplicitDimensionCount(0) == 1;
    SYS_ASSERT(vectorSource);
    auto* pixMap = new WfmFacade(WFMDATA_PIXMAP, 1);
    // The copy comes before the setters, so the pixel map's own format, storage order and scaling
    // stand whatever was copied from the vector.
    pixMap->copyDataForSpecialDuplication(f);
    pixMap->setPixMapDisplayFormat(DSY_FORMAT_YT, 0);
    pixMap->setExplicitDimensionFormat(EXPLICIT_UINT64, 0, 0);
    pixMap->setExplicitDimensionStorageType(EXPLICIT_COLUMN_ORDER, 0, 0);
    pixMap->setExplicitDimensionScale(1.0, 0, 0);
    pixMap->setExplicitDimensionOffset(0.0, 0, 0);
    pixMap->setExplicitDimensionResolution(1.0, 0, 0);
    return pixMap;
}

void wfmMakeWfmNotPreviewed(WfmFacade* f)
{
    // An accumulated count of 0 marks the previewed waveform. The count becomes 1 before the other
    // exits, so a second call changes nothing.
    if (f->getAccumulatedWfmCnt(0) != 0)
        return;
    f->setAccumulatedWfmCnt(1, 0);
    const double scale = f->getImplicitDimensionScale(0, 0);
    if (scale == 0.0)
        return;
    const double points = isPixMapKind(f->getWaveformDataType(0)) ? f->getImplicitDimensionSize(0, 0)
                                                                   : f->getRecordLength(0, 0);
    const double density = f->getImplicitDimensionUserViewPointDensity(0, 0);
    // With a density of 20 and a scale of 1e-9 the view scale is 20 * 50 * 1e-9 = 1e-6.
    const double userScale = density * 50.0 * scale;
    f->setImplicitDimensionUserViewScale(userScale, 0, 0);
    const double reference = f->getImplicitDimensionReferencePoint(0, 0);
    const double offset = f->getImplicitDimensionOffset(0, 0);
    // The reference point as a percentage of the record; an empty record has no
    // such place, so its horizontal reference and view offset keep their values.
    if (points != 0.0) {
        // With 10000 points, scale 1e-9, reference 0 and offset -2e-6 this gives 20 percent; the
        // view offset is then (20 - 50) * 1e-6 / 10 = -3e-6.
        const double horizontal = 100.0 * (reference - offset) / (points * scale);
        f->setImplicitDimensionUserViewOffset((horizontal - 50.0) * userScale / 10.0 - reference, 0, 0);
        f->setHorizontalReference(horizontal, 0, 0);
    }
    f->setTriggerDelay(reference, 0, 0);
    // One division is 6400 levels of 16-bit data, so a scale of 0.0001 per level gives a view
    // scale of 0.64.
    const double vertical = f->getExplicitDimensionScale(0, 0) * 6400.0;
    // The view offset below divides by this value. On this exit the horizontal settings written
    // above stay in place.
    if (vertical == 0.0)
        return;
    f->setExplicitDimensionUserViewScale(vertical, 0, 0);
    // The offset is turned into divisions and negated: 0.32 at 0.64 per division becomes -0.5.
    f->setExplicitDimensionUserViewOffset(-(f->getExplicitDimensionOffset(0, 0) / vertical), 0, 0);
    f->setExplicitDimensionReferencePoint(0.0, 0, 0);
}

SHELL_FUNC(wfmCreateWaveformSet);
SHELL_FUNC(wfmHdrDelete);
SHELL_FUNC(wfmHdrDuplicate);
SHELL_FUNC(wfmSetAllCurveBufferPtrs);
SHELL_FUNC(wfmGetSizeOfCurveBufferToAllocateInBytes);
SHELL_FUNC(wfmIsBufferNeeded);
SHELL_FUNC(wfmGetRecordLength);
SHELL_FUNC(wfmIsSlotAChannel);
SHELL_FUNC(wfmIsSlotAMath);
SHELL_FUNC(wfmIsSlotAReference);
SHELL_FUNC(wfmIsSlotAMeasurement);
SHELL_FUNC(wfmIsSlotAHistogram);
SHELL_FUNC(createPixMapWaveformFromYTvector);
SHELL_FUNC(wfmMakeWfmNotPreviewed);
