// Horizontal positions and factors of the zooms with the measurement gate that
// follows a zoom, vertical factors, reset factors.
#include "constraints/zoom/zoom_constraints.h"

#include "constraints/constraint_support.h"
#include "constraints/pseudo_set_relative.h"
#include "display/zoom_constraint_lib.h"
#include "mathmeas/compiler/meas_settings.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"

#include <algorithm>
#include <iterator>

namespace {

// Per-waveform arrays are laid out zoom by zoom, so element ZOOM_WAVEFORMS * z + j is waveform j
// of zoom z. The index arithmetic in zoomMgrVertScale depends on this order.
constexpr int ZOOM_WINDOWS = ZOOM_LIB_ZOOMS;
constexpr int ZOOM_WAVEFORMS = ZOOM_LIB_TRACES;

constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kHorzPos = 0x006500DCu;       // zoomMgr_horzPos
constexpr uint32_t kHorzScale = 0x00E940F4u;     // zoomMgr_horzScale
constexpr uint32_t kSource = 0x01EBC070u;        // zoomMgr_source
constexpr uint32_t kRecordLength = 0x009D8054u;  // horzCmdr_mainRLen
constexpr uint32_t kVertScale = 0x00EA40F8u;     // zoomMgr_vertScale
constexpr uint32_t kResetFactors = 0x00EA0070u;  // zoomMgr_resetFactors
constexpr uint32_t kResetNone = 0x00870004u;     // ZOOMresetNoWfms
constexpr double kCoarseStep = 5.0, kFineStep = 0.2;   // percent of the source at factor 1

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// An element of -1 stands for the whole array and yields zooms 0 to 3. Any other element outside
// the array returns false with both outputs untouched, so callers test the result before using the
// range.
bool zoomsOf(const dbmsParameterChangeNoticeType& n, int* first, int* last)
{
    if (n.elem < -1 || n.elem >= ZOOM_WINDOWS)
        return false;
    *first = n.elem < 0 ? 0 : n.elem;
    *last = n.elem < 0 ? ZOOM_WINDOWS - 1 : n.elem;
    return true;
}

// The allowed factors of each zoom as the database lists them; a zoom whose list
// cannot be read keeps its factor (a list of that one factor).
void allowedFactors(const int32_t* factors, ZoomFactorList* lists)
{
    for (int z = 0; z < ZOOM_WINDOWS; ++z) {
        dbmsLongList list{};
        ZoomFactorList& out = lists[z];
        // The list is asked for per zoom. The pointer test comes first, because the call goes
        // through that pointer.
        if (DbmsInterfaceLibPtr != nullptr &&
            DbmsInterfaceLibPtr->dbmsGetCurrentList(ISDB_DIRTY_ACCESS_WORD, kHorzScale, &list, z) == 0 &&
            list.numValues > 0) {
            // The count is capped at the size of the fixed array, so a longer database list loses
            // its tail instead of running past the end. Either branch leaves at least one factor
            // in the list.
            out.count = std::min(list.numValues, ZOOM_FACTOR_LIST_MAX);
            std::copy(list.values, list.values + out.count, out.factors);
        } else {
            out.count = 1;
            out.factors[0] = factors[z];
        }
    }
}

// Outputs: zoomMgr_horzScale (4), zoomMgr_horzPos (4), measMgr_startGate (9),
// measMgr_endGate (9), zoomMgr_scrollDirection. Inputs: zoomMgr_source (4),
// zoomMgr_multiState (4), zoomMgr_scrollLock (4), measMgr_gating (9), the largest
// factor (unused: the allowed list bounds it), horzCmdr_mainRLen,
// zoomMgr_scrollState (the lock enable).
int32_t horizontal(void** args, bool scaleTriggers)
{
    int32_t* factors = ptr<int32_t>(args, 2);
    float* positions = ptr<float>(args, 3);
    double* startGate = ptr<double>(args, 4);
    double* endGate = ptr<double>(args, 5);
    uint32_t* direction = ptr<uint32_t>(args, 6);
    const uint32_t* sources = ptr<const uint32_t>(args, 7);
    const uint32_t* states = ptr<const uint32_t>(args, 8);
    const uint32_t* locks = ptr<const uint32_t>(args, 9);
    const uint32_t* gating = ptr<const uint32_t>(args, 10);
    // Slot 11 holds the unused largest factor, so the indices jump from 10 to 12.
    const int32_t points = *ptr<const int32_t>(args, 12);
    const uint32_t enable = *ptr<const uint32_t>(args, 13);
    ZoomFactorList lists[ZOOM_WINDOWS];
    // The lists are built once, before the notice loop, so a list that falls back to a single
    // factor holds the factor as it arrived, not one already changed below.
    allowedFactors(factors, lists);

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        int first = 0, last = 0;
        if (n.paramId == kHorzPos && zoomsOf(n, &first, &last)) {
            float previous[ZOOM_WINDOWS];
            // All zooms are loaded even for a notice about one of them, because zoomSetZoomHorzPos
            // receives the whole array. Without a check point the present positions serve as the
            // previous ones.
            for (int z = 0; z < ZOOM_WINDOWS; ++z)
                previous[z] = dbCheckPoint != nullptr ? dbCheckPoint->getFloatAt(kHorzPos, static_cast<uint32_t>(z),
                                                                                dbErrorSilent, positions[z])
                                                      : positions[z];
            for (int e = first; e <= last; ++e) {
                // Only the element whose write began the transaction is moved. Positions that
                // changed as a consequence of another parameter, or of another zoom being moved,
                // are left as they are, which keeps this constraint from reacting to its own
                // results.
                if (CmgrInitialTriggeringParam == kHorzPos && CmgrInitialTriggeringElem == e)
                    zoomSetZoomHorzPos(positions, previous, e, locks, enable, sources, direction);
            }
        } else if (scaleTriggers && n.paramId == kRecordLength) {
            // The record length concerns all the zooms, so this check starts at zoom 0 with the
            // full set of lists. A change to one zoom checks that zoom and then continues from e +
            // 1, which is ZOOM_WINDOWS for the last zoom.
            zoomRecursCheckInterpolationBounds(factors, 0, sources, lists, points);
        } else if (scaleTriggers && (n.paramId == kHorzScale || n.paramId == kSource) && zoomsOf(n, &first, &last)) {
            for (int e = first; e <= last; ++e) {
                zoomCheckInterpolationBounds(factors, e, sources, &lists[e], points);
                zoomRecursCheckInterpolationBounds(factors, e + 1, sources, lists, points);
                if (locks[e] != kOn)
                    continue;
                // The copy follows both bounds checks, so the others receive the factor as those
                // checks leave it. With zoom 0 locked at factor 5 and zoom 2 on and showing the
                // same source, zoom 2 also gets 5; a zoom that is off or on another source keeps
                // its own.
                for (int z = 0; z < ZOOM_WINDOWS; ++z) {
                    if (z != e && states[z] == kOn && sources[z] == sources[e])
                        factors[z] = factors[e];
                }
            }
        } else {
            // Scale, source and record length notices also end here when the caller is
            // zoomMgrSetHorzPos. The early return skips the gate update, while changes made for
            // earlier notices stay in the arrays.
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
    }
    // Gates are recomputed for all slots after the notices, since any position, factor or source
    // on a zoom's chain can move them. Slots that are not gated by a zoom keep their gates.
    for (int k = 0; k < MEAS_SLOTS; ++k) {
        int32_t zoom = 0, factor = 1;
        float position = 50.0f;
        if (measGatingToBoolAndIdx(gating[k], &zoom)) {
            zOnZHParam2Acq(positions, factors, sources, zoom, &factor, &position);
            // Gates are percentages of the acquisition, centred on the position and 100 / factor
            // wide. Position 50 with factor 4 gives 37.5 to 62.5, and the starting values 50 and 1
            // give 0 to 100. The constant 50.0 keeps the division from truncating.
            startGate[k] = position - 50.0 / factor;
            endGate[k] = position + 50.0 / factor;
        }
    }
    return 0;
}

}  // namespace

// Output: zoomMgr_horzPos (4). Inputs: the written value, zoomMgr_horzScale (4).
int32_t zoomMgrUIhorzPosSetPseudo(int32_t, void** args)
{
    // The arguments carry the written value but not its element, so the element is asked for here.
    // A write that names no single zoom is refused with 1.
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    if (e < 0 || e >= ZOOM_WINDOWS)
        return 1;
    float* positions = ptr<float>(args, 0);
    // The factor divides the step below, so zero or a negative factor counts as 1.
    const int32_t factor = ptr<const int32_t>(args, 2)[e] > 0 ? ptr<const int32_t>(args, 2)[e] : 1;
    double position = positions[e];
    switch (cfPendingStep()) {
    case cfStepDirect: position = *ptr<const float>(args, 1); break;
    // Dividing by the factor makes a click move the same share of the zoomed view at any factor.
    // At factor 10 the view is 10 percent of the source and one coarse click moves 5 / 10 = 0.5
    // percent, a twentieth of the view.
    case cfStepCoarse: position += DBMS_PSEUDO_SETREL_CLICKS * kCoarseStep / factor; break;
    case cfStepFine: position += DBMS_PSEUDO_SETREL_CLICKS * kFineStep / factor; break;
    default: return 1;
    }
    // The limit applies to direct writes as well as steps: 98 plus a step of 5 ends at 100. An
    // unknown step has already returned, leaving the position unwritten.
    positions[e] = static_cast<float>(std::clamp(position, 0.0, 100.0));
    return 0;
}

// As horizontal(); triggers: zoomMgr_horzPos.
int32_t zoomMgrSetHorzPos(int32_t, void** args) { return horizontal(args, false); }
// As horizontal(); triggers: zoomMgr_horzScale, zoomMgr_source, horzCmdr_mainRLen.
int32_t zoomMgrSetHorzScale(int32_t, void** args) { return horizontal(args, true); }

// Output: zoomMgr_vertScale (48). Inputs: zoomMgr_multiState (4),
// zoomMgr_scrollLock (4), zoomMgr_source (4).
int32_t zoomMgrVertScale(int32_t, void** args)
{
    // During a recall the coupling stays out of the way, or it would overwrite the factors being
    // recalled with a single one.
    if (RecallInProgress)
        return 0;
    float* factors = ptr<float>(args, 2);
    const uint32_t* states = ptr<const uint32_t>(args, 3);
    const uint32_t* locks = ptr<const uint32_t>(args, 4);
    const uint32_t* sources = ptr<const uint32_t>(args, 5);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    // This pass runs to its end before anything is written, so a reset notice anywhere in the
    // batch also cancels the vertical scale notices ahead of it.
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId == kResetFactors)
            return 0;   // the reset has set every factor itself
    }
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        if (n.paramId != kVertScale || n.elem < -1 || n.elem >= ZOOM_WINDOWS * ZOOM_WAVEFORMS) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        if (n.elem < 0)
            continue;   // every factor set at once: nothing to copy
        // With 48 elements and four zooms there are 12 waveforms to a zoom, so element 29 belongs
        // to zoom 2 (waveform 5).
        const int z = n.elem / ZOOM_WAVEFORMS;
        if (states[z] != kOn || locks[z] != kOn)
            continue;
        const float factor = factors[n.elem];
        for (int j = 0; j < ZOOM_WAVEFORMS; ++j)
            factors[ZOOM_WAVEFORMS * z + j] = factor;
        for (int other = 0; other < ZOOM_WINDOWS; ++other) {
            if (other != z && states[other] == kOn && sources[other] == sources[z])
                factors[ZOOM_WAVEFORMS * other] = factor;
        }
    }
    return 0;
}

// Outputs: zoomMgr_horzScale (4), zoomMgr_horzPos (4), zoomMgr_vertScale (48),
// zoomMgr_vertPos (48), zoomMgr_resetFactors (consumed). Inputs:
// zoomMgr_resetFactorsWhichZoom, zoomMgr_source (4).
int32_t zoomMgrProcessResetFactors(int32_t, void** args)
{
    uint32_t* kind = ptr<uint32_t>(args, 6);
    if (*kind == kResetNone)
        return 0;
    // The definition's defaults of the four settings.
    double vertPos[ZOOM_WINDOWS * ZOOM_WAVEFORMS];
    float vertFactors[ZOOM_WINDOWS * ZOOM_WAVEFORMS];
    std::fill(std::begin(vertPos), std::end(vertPos), 0.0);
    std::fill(std::begin(vertFactors), std::end(vertFactors), 1.0f);
    // Position 50 with factor 1 shows the whole source. Both initialisers list four values; with
    // more zooms the remaining ones would be zero, so they must grow with ZOOM_WINDOWS.
    const float horzPos[ZOOM_WINDOWS] = {50.0f, 50.0f, 50.0f, 50.0f};
    const int32_t horzFactors[ZOOM_WINDOWS] = {1, 1, 1, 1};
    // The outputs go in descending argument order, 5 down to 2, and the defaults follow in the
    // same order: vertical position, vertical factor, horizontal position, horizontal factor.
    zoomProcessZoomResetFactors(ptr<double>(args, 5), ptr<float>(args, 4), ptr<float>(args, 3), ptr<int32_t>(args, 2),
                                vertPos, vertFactors, horzPos, horzFactors, kind, *ptr<const uint32_t>(args, 7));
    return 0;
}
