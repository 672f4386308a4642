/*
 * Brings mask settings into the shared mask object and judges applied traces against it. The sync
 * functions refresh the working record, create the mask on first use and pass the working copy on.
 * Applying a trace may run the autofit search, then drops stale highlights, counts hits and gives
 * the verdict to a running test. The search tries shifts in growing rings around zero and
 * publishes the waveform move through the immediate up-queue. A reference's vertical move can
 * instead pass through atomics to a task that waits out a meta transaction.
 */
#include "masks/dsy_mask_support.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_cook.h"
#include "display/dsy_draw.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "mapper/horiz_map_layer.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_autoset_flags.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/tasks/sys_task.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

DsyHitTraceParams dsyHitTraceParams;
uint8_t ucPixel[AUTOFIT_MAX_RANGE][AUTOFIT_MAX_BIT_RANGE];

namespace {

// Both values are nonzero, so a setting must be compared with ON or OFF; a plain truth test would
// take OFF for on.
constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t MASKpolarityNegative = 0x00CDC004u;
constexpr uint32_t AUTOSETrtlStart = 0x00BA8004u, AUTOSETrtlUndo = 0x01594004u;
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0u;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0u, tposMgr_mainDelayHRef = 0x00D0C160u;
constexpr uint32_t mathMgr_UIvertPosition = 0x01DA8060u;
constexpr uint32_t signalPathMgr_position = 0x0055805Cu;
constexpr uint32_t refMgr_vertPosition = 0x00B20060u;

DsyHitTraceParams tmpHTP;

// Decides which getters apply: for pixel maps the vertical axis is implicit dimension 1, for other
// traces it is explicit dimension 0.
bool isPixmapTrace(const DsyTraceSetup* trace)
{
    return trace->wfmDataType == WFMDATA_PIXMAP || trace->wfmDataType == WFMDATA_ZIZIR;
}

int32_t gratRows() { return dsyTxGetGrat(DSY_GRAT_MAIN).height; }

// Counts the record; true when it added hits (a count that started again counts
// from zero). Stops acquisitions at once when asked to on a violation.
bool countViolation(WfmFacade* wfm)
{
    // With 5 hits before and a restart that finds 5 again, the totals match; taking the old total
    // as 0 still reports the violation.
    uint64_t before = dsyMaskCountTotalHits();
    if (dsyMaskCount(wfm))
        before = 0;
    const bool violation = dsyMaskCountTotalHits() != before;
    if (violation && ExecMaskTestMode.stopOnViolation == ON)
        maskTest_stopAcquisitions();
    return violation;
}

// Runs for clean records too, so the test sees each applied record and not just the violating
// ones.
void handToTheTest(WfmFacade* wfm, bool violation)
{
    if (!maskTest_running())
        return;
    // Stored before the test is processed, so the flag already belongs to this record when the
    // test runs.
    theMaskTestData.violation = violation ? 1 : 0;
    maskTest_processMaskTest(wfm);
}

void oneAutofitDone()
{
    if (dsyOneAutofitRequired == 0)
        return;
    // The request is cleared before the waiter is released, so a task that sees the wait end finds
    // no request still open.
    dsyOneAutofitRequired = 0;
    waitingForAutofitOnce = 0;
}

bool autofitWanted()
{
    // Without a mask the mode reads -1, which is not ON, so a one-time request alone can then ask
    // for a fit.
    return dsyMaskAutofitMode(ptrMask) == static_cast<int32_t>(ON) || dsyOneAutofitRequired != 0;
}

void makeMaskDisplay()
{
    // The mask is created by whichever mask sync comes first. The allocation returns null when
    // memory runs out, which ends in the assertion.
    if (ptrMask == nullptr)
        ptrMask = GetMaskDisplay();
    if (ptrMask == nullptr)
        __assert("Assertion failed: ptrMask != NULL, file sdtDsyMaskSup\n");
}

// ---- The deferred reference move ----

// One value a reference, published by at most one task at a time.
struct RefMoves {
    // A producer stores the value before it sets the pending bit, so a reader that has seen the
    // bit finds a value at least that new.
    std::atomic<double> value[4];
    std::atomic<uint32_t> pending{0};   // bit e: value[e] to publish
    // Whoever changes this from false to true owns the publishing; a producer that finds it true
    // leaves the work to the running task.
    std::atomic<bool> taskRunning{false};
    // One identifier serves all four references; the latest caller's identifier is used for the
    // whole batch.
    std::atomic<int32_t> parameterId{static_cast<int32_t>(refMgr_vertPosition)};
};
RefMoves refMoves;

void publishPendingRefMoves()
{
    // Taking and clearing the bits in one step loses nothing: a bit set afterwards stays for the
    // next pass, at worst publishing the same value twice.
    const uint32_t bits = refMoves.pending.exchange(0);
    if (bits == 0)
        return;
    const auto id = static_cast<uint32_t>(refMoves.parameterId.load());
    // The queue is held from the first value to the end of the transaction, so the references'
    // positions go up together.
    upQueueLock(UPQ_IMMEDIATE);
    for (int32_t e = 0; e < 4; ++e)
        if (bits & (1u << e))
            upQueueDoubleAt(UPQ_IMMEDIATE, id, e, refMoves.value[e].load());
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
    // Starts the time window that autofitJustChangedPos tests.
    maskLastMoveTime = timetag();
}

_Vx_usr_arg_t refVPosUpmapTask(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                               _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    for (;;) {
        // The wait sits before the bits are taken, so values replaced during the meta transaction
        // go out once, with the latest number.
        while (rtl_meta_inProgress == ON)
            taskDelay(20);
        publishPendingRefMoves();
        // Cleared before pending is read. A producer that sets its bit after that read finds the
        // flag false and spawns a task; one that set it earlier is seen here. The other order
        // could strand a value.
        refMoves.taskRunning = false;
        // A move that came in after the publication and saw this task still running
        // is this task's to publish, unless a newer task has taken it.
        if (refMoves.pending.load() == 0 || refMoves.taskRunning.exchange(true))
            break;
    }
    return 0;
}

// ---- Autofit ----

void clearAutofitPixels() { std::memset(ucPixel, 0, sizeof ucPixel); }

// The waveform move of a best shift; the up-queue is held for the whole move.
void moveWaveform(WfmFacade* wfm, const DsyTraceSetup* trace, int16_t hShift, double vShift)
{
    upQueueLock(UPQ_IMMEDIATE);
    bool pixmapMove = false;
    bool published = true;
    if (hShift != 0) {
        // Five columns make one unit of the horizontal reference: a shift of 10 columns adds 2.0.
        const double value = wfmGetHorizontalReference(wfm, 0, 0) + hShift / 5.0;
        const auto* tl = static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
        // With main delay on, the reference lives in another parameter; a missing trigger record
        // counts as delay off.
        upQueueDouble(UPQ_IMMEDIATE, tl != nullptr && tl->mainDelayMode == ON ? tposMgr_mainDelayHRef : tposMgr_mainHRef,
                      value);
    }
    if (vShift != 0.0) {
        // An inverted mask moves down where a positive one moves up for the same tried row shift,
        // so the waveform's compensating move changes sign as well.
        const double d = dsyMaskInvertState(ptrMask) == static_cast<int32_t>(MASKpolarityNegative) ? -vShift : vShift;
        const bool pixmap = isPixmapTrace(trace);
        double offset = pixmap ? wfmGetImplicitDimensionUserViewOffset(wfm, 1, 0)
                               : wfmGetExplicitDimensionUserViewOffset(wfm, 0, 0);
        pixmapMove = pixmap;
        // Trace indices start at 0 for group 0, at 4 for group 1 and at 8 for group 2; the
        // subtractions below turn them into element numbers within the group.
        const int32_t index = trace->usTraceID;
        switch (dsyGroupOfGrant(wfm)) {
        case 1:
            upQueueDoubleAt(UPQ_IMMEDIATE, mathMgr_UIvertPosition, index - 4, offset + d);
            break;
        case 0: {
            // The published position includes the reference point, converted to divisions: a
            // reference of 0.5 at 0.25 per division adds 2. A zero scale leaves this term out.
            const double scale = pixmap ? wfmGetImplicitDimensionUserViewScale(wfm, 1, 0)
                                        : wfmGetExplicitDimensionUserViewScale(wfm, 0, 0);
            const double reference = pixmap ? wfmGetImplicitDimensionReferencePoint(wfm, 1, 0)
                                            : wfm->getExplicitDimensionReferencePoint(0, 0);
            if (scale != 0.0)
                offset += reference / scale;
            upQueueFloatAt(UPQ_IMMEDIATE, signalPathMgr_position, index, static_cast<float>(offset + d));
            break;
        }
        case 2:
            if (pixmap) {
                published = false;   // a pixel-map reference is not moved
            } else if (rtl_meta_inProgress != ON) {
                upQueueDoubleAt(UPQ_IMMEDIATE, refMgr_vertPosition, index - 8, offset + d);
            } else {
                // The display must not wait for the meta transaction to end.
                upmapRefVertPos(static_cast<int32_t>(refMgr_vertPosition), index, offset + d);
                // The task closes its own transaction and stamps the move time when it publishes.
                // The autofit search gives a reference no horizontal shift, so nothing is left
                // queued here.
                published = false;
            }
            break;
        default:
            break;
        }
    }
    if (published) {
        // The transaction ends before the lock is released, so a horizontal and a vertical shift
        // arrive as one move.
        eotImmediate();
        maskLastMoveTime = timetag();
        if (pixmapMove) {
            // The move clears the map; the counts so far carry over.
            savedHitsInPixmap = static_cast<uint32_t>(theMaskTestData.tested);
            if (DsyMaskCount* counter = dsyMaskCounter())
                counter->saveCounts();
        }
    }
    upQueueUnlock(UPQ_IMMEDIATE);
    // A locked mask follows offset changes, which would carry it along with the waveform and undo
    // the fit. The locked draw counts this down and ignores offset changes meanwhile.
    if (dsyLockToWfmState(ptrMask) == static_cast<int32_t>(ON))
        dsyMaskIgnoreOffsetCount = pixmapMove ? 2 : 1;
}

}  // namespace

// ---- Syncs ----

void dsySyncMaskParams(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncMaskParams", identifier);
    // Comes first because the mask is given the working record, not the received buffer.
    dsyCopyToWorking(identifier, received);
    makeMaskDisplay();
    dsyDownmapMaskParameters(ptrMask, static_cast<const DsyMaskDefine*>(dsyWorkingRecord(identifier)));
}

void dsySyncMaskVertices(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncMaskVertices", identifier);
    dsyCopyToWorking(identifier, received);
    makeMaskDisplay();
    // Identifiers run through the segments and then start over: the first identifier plus
    // MASKS_MAX_NUM_MASKS plus 2 is segment 2 again.
    const int32_t k = identifier - DSY_MASK_BND_BLK_FIRST_ITEM;
    dsyDownmapMaskVertices(ptrMask, k % MASKS_MAX_NUM_MASKS,
                           static_cast<const DsyMaskBoundaryBlock*>(dsyWorkingRecord(identifier)));
}

void dsySyncAutosetStat(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncAutosetStat", identifier);
    SYS_ASSERT(received != nullptr);
    const auto& in = *static_cast<const DsyAutosetRecord*>(received);
    // Still the previous status; start and undo are recognised as transitions between this copy
    // and the received record.
    const auto& copy = *static_cast<const DsyAutosetRecord*>(dsyWorkingRecord(identifier));
    if (in.autosetInProgress == OFF) {
        if (copy.autosetInProgress == AUTOSETrtlStart) {
            // The locked draw counts this down and redraws at zero, so the second such draw resets
            // the lock.
            dsyMaskAutosetCount = 2;
            if (in.oneAutofit == ON)
                dsyOneAutofitRequired = 1;
        } else if (copy.autosetInProgress == AUTOSETrtlUndo) {
            dsyMaskAutosetCount = 2;
        }
    } else if (in.autosetInProgress == AUTOSETrtlUndo) {
        // An undo is answered with OFF at once. When an OFF record arrives later, the working copy
        // holds the undo and the branch above is taken.
        upQueueLock(UPQ_IMMEDIATE);
        upQueueLong(UPQ_IMMEDIATE, autosetMgr_autosetInProgress, static_cast<int32_t>(OFF));
        eotImmediate();
        upQueueUnlock(UPQ_IMMEDIATE);
    }
    // Must stay last: copying earlier would make both records equal and hide the transition.
    dsyCopyToWorking(identifier, received);
}

// ---- Applying a trace ----

void dsyApplyWfmToMask(const WfmFacade* constWfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift,
                       const WfmFacade* second)
{
    // The counter's strategies read through a non-const handle; nothing is written.
    auto* wfm = const_cast<WfmFacade*>(constWfm);
    if (wfm == nullptr || trace == nullptr || hShift == nullptr || vShift == nullptr)
        return;
    // A reference is tested on its own each time it is applied.
    if (wfmIsSlotAReference(wfm)) {
        dsyClearMaskHitDisplay();
        dsyMaskCountReset();
    }
    // Re-arming and clearing the flag both come before the rendering, so a reported touch belongs
    // to this trace.
    if (dsyNeedTemplHitReset != 0)
        dsyTemplHitEnable();
    usTmpl0HitDetected = 0;
    DsyTxEntry entry = dsyTxGetEntry(trace->usTraceID, 0);
    dsyCookTemplateTrace(wfm, trace, &entry, 0, *hShift, second, *vShift);
    // The hardware reports a touch of the mask when the rendering is done.
    dsyWaitForHW();
    // A trace that misses the template already fits, so no search is spent on it; the one-time
    // request is answered below either way.
    if (usTmpl0HitDetected != 0 && autofitWanted())
        dsyAutofitTrace(wfm, trace, &entry, hShift, vShift);
    oneAutofitDone();
    dsyClearMaskViolationHighlights(wfm, trace);
    // Without a template hit nothing is counted.
    bool hit = usTmpl0HitDetected != 0;
    // After a move the flag tells whether the best shift still leaves hits; at zero the record is
    // not counted at its old position.
    if (hit)
        hit = countViolation(wfm);
    // Narrows the flag from a touch of the template to hits actually added.
    usTmpl0HitDetected = hit ? 1 : 0;
    handToTheTest(wfm, hit);
}

void dsyApplyPixmapToMask(const WfmFacade* constWfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift)
{
    auto* wfm = const_cast<WfmFacade*>(constWfm);
    if (wfm == nullptr || trace == nullptr || hShift == nullptr || vShift == nullptr)
        return;
    // No template rendering screens a pixel map, so a wanted search runs on each application.
    if (autofitWanted()) {
        DsyTxEntry entry = dsyTxGetEntry(trace->usTraceID, 0);
        dsyAutofitTrace(wfm, trace, &entry, hShift, vShift);
        oneAutofitDone();
    }
    dsyClearMaskViolationHighlights(wfm, trace);
    handToTheTest(wfm, countViolation(wfm));
}

void dsyClearMaskViolationHighlights(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    // A missing record counts as filter option 0 instead of stopping the comparison.
    const auto* define = static_cast<const DsyMaskDefineRecord*>(dsyWorkingRecord(DSY_MASK_DEFINE_ITEM));
    auto capture = [&](DsyHitTraceParams& p) {
        std::memset(&p, 0, sizeof p);   // the padding too: the records are compared byte-wise
        p.vertScale = dsyUnZoomedVertScale(wfm, trace);
        p.vertOffset = dsyUnZoomedVertOffset(wfm, trace);
        p.horzScale = dsyUnZoomedHorzScale(wfm);
        p.horzOffset = dsyUnZoomedHorzOffset(wfm);
        p.filterOption = define != nullptr ? define->filterOption : 0;
    };
    // The first call has nothing to compare with, so it captures the transform and clears the
    // marks unconditionally.
    if (dsyHitTraceParams.vertScale == 0.0) {
        std::memset(&tmpHTP, 0, sizeof tmpHTP);
        capture(dsyHitTraceParams);
        dsyClearMaskHitDisplay();
    } else {
        capture(tmpHTP);
        // The comparison is exact; a tiny change in a scale or offset is enough to drop the marks.
        if (std::memcmp(&tmpHTP, &dsyHitTraceParams, sizeof tmpHTP) != 0) {
            dsyClearMaskHitDisplay();
            dsyHitTraceParams = tmpHTP;
        } else if (dsyAcqReset_clearedMaskCounts != 0) {
            dsyClearMaskHitDisplay();
        }
    }
    // Cleared on each path: the first two branches that act have already removed the marks the
    // reset asked about.
    dsyAcqReset_clearedMaskCounts = 0;
}

// ---- Autofit ----

namespace {

// Row and bit of a tried shift; a shift outside the map is an assertion.
void autofitPixel(int16_t h, int16_t v, int32_t& sVPix, int32_t& sHPix)
{
    // Adding 50 makes the indices non-negative: -50 becomes 0 and 50 becomes 100, the last of the
    // 101 rows.
    sVPix = v + 50;
    sHPix = h + 50;
    if (!((sVPix >= 0) && (sVPix < AUTOFIT_MAX_RANGE)))
        __assert("Assertion failed: (sVPix >= 0) && (sVPix < AUTOFIT_MAX_RANGE), file sdtDsyMaskSup\n");
    if (!((sHPix >= 0) && ((sHPix / 8) < AUTOFIT_MAX_BIT_RANGE)))
        __assert("Assertion failed: (sHPix >=0) && ((sHPix/8) < AUTOFIT_MAX_BIT_RANGE), file sdtDsyMaskSup\n");
}

}  // namespace

void dsySetAutofitPixel(int16_t h, int16_t v)
{
    int32_t sVPix = 0, sHPix = 0;
    autofitPixel(h, v, sVPix, sHPix);
    // Columns are packed from the high bit down: h 3 and v -2 give row 48, byte 6 and mask 0x04.
    ucPixel[sVPix][sHPix / 8] = static_cast<uint8_t>(ucPixel[sVPix][sHPix / 8] | (0x80u >> (sHPix % 8)));
}

bool dsyIsAutofitPixeSet(int16_t h, int16_t v)
{
    int32_t sVPix = 0, sHPix = 0;
    autofitPixel(h, v, sVPix, sHPix);
    return (ucPixel[sVPix][sHPix / 8] & (0x80u >> (sHPix % 8))) != 0;
}

int32_t maskCountAutofitHits(WfmFacade* wfm, int32_t limit, int16_t h, int16_t v, int16_t* hShift, double* vShift,
                             double)
{
    // Rebuilds the mask's column lines at the shift without drawing them; the counter must then be
    // told of the new mask.
    dsyWiggleMask(ptrMask, h, v);
    // A separate counter keeps trial hits out of the test's totals; its up-mapping and
    // highlighting stay off for the same reason.
    DsyMaskCount& counter = autofitMaskCount;
    counter.setNewMask();
    counter.hitCountUpMapOFF();
    counter.highlightHitsOff();
    counter.resetCounts();
    counter.maskcount(wfm, ON);
    // A total past the 32-bit range (a long accumulated map) is no better a fit.
    const auto hits = static_cast<int32_t>(std::min<uint64_t>(counter.getTotalHits(), INT32_MAX));
    // A tie is not an improvement. As shifts are tried from the centre outwards, the earlier one
    // is kept and the outputs stay as they were.
    if (hits >= limit)
        return limit;
    *hShift = h;
    // Eight divisions span the graticule and the waveform moves against the mask: 10 rows up in
    // 400 rows gives -0.2 divisions.
    const int32_t height = gratRows();
    *vShift = height != 0 ? (-v * 8.0) / height : 0.0;
    return hits;
}

void dsyAutofitTrace(WfmFacade* wfm, const DsyTraceSetup* trace, DsyTxEntry*, int16_t* hShift, double* vShift)
{
    int32_t best = INT32_MAX;
    // Without a mask both ranges are NaN, which fails the comparison below and leaves the shifts
    // untouched.
    const float horzRange = dsyMaskAutofitHorzRange(ptrMask);
    const float vertRange = dsyMaskAutofitVertRange(ptrMask);
    if (!(horzRange > 0.0f) && !(vertRange > 0.0f))
        return;
    *hShift = 0;
    clearAutofitPixels();
    // The reaches are clamped to the tried-shifts bitmap, whatever the ranges allow.
    auto reach = [](int32_t r) { return static_cast<int16_t>(std::clamp<int32_t>(r, 0, kAutofitMaxReach)); };
    int16_t H = 0;
    // A reference, or a math waveform whose source slot is 9 to 12, is searched vertically only.
    const bool fromReference = wfmIsSlotAReference(wfm) ||
                               (wfmIsSlotAMath(wfm) && wfmGetSourceSlotID(wfm) >= 9 && wfmGetSourceSlotID(wfm) <= 12);
    // The range is a percentage of a 50-column division: 20 percent reaches 10 columns either way.
    if (!fromReference && horzRange > 0.0f)
        H = reach(static_cast<int32_t>(static_cast<float>(horzRange * 50) / 100.0));
    const int32_t rowsPerDivision = gratRows() / 8;
    const int16_t V = vertRange > 0.0f ? reach(static_cast<int32_t>(
                                             static_cast<float>(static_cast<float>(rowsPerDivision) * vertRange) / 100.0))
                                       : int16_t{0};
    const bool pixmap = isPixmapTrace(trace);
    const double scale = pixmap ? wfmGetImplicitDimensionUserViewScale(wfm, 1, 0)
                                : wfmGetExplicitDimensionUserViewScale(wfm, 0, 0);
    // Each search leaves the hardware's hit detection to be re-armed.
    dsyNeedTemplHitReset = 1;
    // The unshifted mask sets the number to beat; zero hits here skips the search.
    best = maskCountAutofitHits(wfm, best, 0, 0, hShift, vShift, scale);
    if (best != 0) {
        // The bitmap matters once a ring outgrows one reach, because its clamped sides then pass
        // over shifts already counted.
        auto tryShift = [&](int32_t h, int32_t v) {
            const auto hh = static_cast<int16_t>(h), vv = static_cast<int16_t>(v);
            if (dsyIsAutofitPixeSet(hh, vv))
                return;
            best = maskCountAutofitHits(wfm, best, hh, vv, hShift, vShift, scale);
            dsySetAutofitPixel(hh, vv);
        };
        const int32_t rings = std::max(H, V);
        // With both reaches 1, the ring runs (1,1), (1,0), (1,-1), (0,-1), (-1,-1), (-1,0),
        // (-1,1), (0,1). The first shift without hits ends the search.
        for (int32_t r = 1; r <= rings && best > 0; ++r) {
            // With H 50 and V 10, ring 30 is 30 columns by 10 rows either way, so just its new
            // ends are counted.
            const int32_t a = std::min<int32_t>(r, V), b = std::min<int32_t>(r, H);
            int32_t h = b, v = a;
            // When one reach is 0 the ring shrinks to a line; the return walk then finds its
            // shifts already tried.
            if (V != 0) {
                for (; v >= -a && best > 0; --v)
                    tryShift(h, v);
                v = -a;
                if (best > 0 && H != 0)
                    h = b - 1;
            }
            if (H != 0) {
                for (; h >= -b && best > 0; --h)
                    tryShift(h, -a);
                h = -b;
                if (best > 0 && V != 0)
                    v = -a + 1;
            }
            if (V != 0) {
                for (; v <= a && best > 0; ++v)
                    tryShift(-b, v);
                v = a;
                if (best > 0 && H != 0)
                    h = -b + 1;
            }
            if (H != 0)
                for (; h <= b - 1 && best > 0; ++h)
                    tryShift(h, a);
        }
    }
    // The mask back at its place, the shared slots rebuilt for it.
    dsyWiggleMask(ptrMask, 0, 0);
    autofitMaskCount.initMathMaskDefn(ptrMask);
    if (best == 0 && *hShift == 0 && *vShift == 0.0)
        return;   // it fits where it is: nothing moves
    if (*hShift != 0 || *vShift != 0.0)
        moveWaveform(wfm, trace, *hShift, *vShift);
    // Still touching the mask only if the best shift leaves hits.
    usTmpl0HitDetected = best > 0 ? 1 : 0;
}

void upmapRefVertPos(int32_t parameterId, int32_t traceIndex, double value)
{
    // Takes the trace index, not the element: 8 to 11 are accepted and others are dropped
    // silently.
    const int32_t e = traceIndex - 8;
    if (e < 0 || e > 3)
        return;
    refMoves.parameterId = parameterId;
    // The value goes in before its bit, and the bit before the running flag is tested, so the task
    // cannot miss it.
    refMoves.value[e] = value;
    refMoves.pending.fetch_or(1u << e);
    if (refMoves.taskRunning.exchange(true))
        return;   // the running task publishes it
    constexpr int kStackBytes = 2048;
    if (SYS_taskSpawn("refVPosUpmap", 0, kStackBytes, &refVPosUpmapTask) == -1) {
        // Giving the flag back lets the next move try to spawn again; the pending bit and value
        // are kept.
        refMoves.taskRunning = false;
        SYS_logMsg("refVPosUpmap: no task, the reference's vertical position waits for the next move\n");
    }
}

// Both are tested because the task clears the bits before it has sent the values.
bool refVPosUpmapPending() { return refMoves.pending.load() != 0 || refMoves.taskRunning.load(); }

SHELL_VAR(dsyHitTraceParams);
