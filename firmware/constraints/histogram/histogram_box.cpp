// The histogram box: edge order, moving the box whole in location mode, the
// edges in user units and their re-notification.
#include <algorithm>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/cursor/src_user_units.h"
#include "constraints/histogram/histogram_constraints.h"
#include "constraints/pseudo_set_relative.h"
#include "display/cursor_constraint_lib.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "platform/sys_assert.h"

namespace {

constexpr uint32_t HISTOlocation = 0x00ADC004;
constexpr uint32_t OFF = 0x00264004;
constexpr int32_t kForceSet = 1;
constexpr int32_t kForceNotify = -9;

constexpr uint32_t histogram_boxX1Pcnt = 0x005F8060;
constexpr uint32_t histogram_boxX2Pcnt = 0x007C0060;
constexpr uint32_t histogram_boxY1Pcnt = 0x007D0060;
constexpr uint32_t histogram_boxY2Pcnt = 0x00A84060;
constexpr uint32_t histogram_mode = 0x00A94070;
constexpr uint32_t histogram_source = 0x00AA00F0;
constexpr uint32_t histogram_displayState = 0x01160070;
constexpr uint32_t signalPathMgr_gain = 0x0053405C;
constexpr uint32_t signalPathMgr_offset = 0x0054C05C;
constexpr uint32_t signalPathMgr_position = 0x0055805C;
constexpr uint32_t signalPathMgr_units = 0x0066C068;
constexpr uint32_t mathMgr_vertUnits = 0x00C04068;
constexpr uint32_t mathMgr_vertOffset = 0x00B6C060;
constexpr uint32_t mathMgr_vertPosition = 0x00B700E0;
constexpr uint32_t mathMgr_vertScale = 0x00B740E0;
constexpr uint32_t refMgr_vertPosition = 0x00B20060;
constexpr uint32_t refMgr_vertOffset = 0x00B1C060;
constexpr uint32_t refMgr_vertScale = 0x00B24160;
constexpr uint32_t refMgr_vertUnits = 0x00B2C068;
constexpr uint32_t mathMgr_horzScale = 0x00B60060;
constexpr uint32_t mathMgr_horzUnits = 0x00BF0068;
constexpr uint32_t mathMgr_recordLength = 0x00BF8054;
constexpr uint32_t refMgr_horzScale = 0x00B04160;
constexpr uint32_t refMgr_horzUnits = 0x00B08068;
constexpr uint32_t refMgr_recordLength = 0x00B14054;
constexpr uint32_t refMgr_hRef = 0x01354060;
constexpr uint32_t refMgr_trigPositionDelay = 0x013580E0;
constexpr uint32_t refMgr_horzPosition = 0x00B00060;
constexpr uint32_t acqMgr_mainDuration = 0x00684060;
constexpr uint32_t horzCmdr_timeUnits = 0x009FC068;
constexpr uint32_t horzCmdr_mainDTrigPosition = 0x009D4060;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;

template <typename T>
T& out(void** args, int32_t i)
{
    return *static_cast<T*>(args[i]);
}
template <typename T>
const T& in(void** args, int32_t i)
{
    return *static_cast<const T*>(args[i]);
}

// The edge that was dragged moves the opposite one with it in location mode;
// a limit (upper for the right edge, lower for the top edge) stops both so that
// the width holds. False when the opposite edge changed in this transaction too.
bool moveTogether(double* moved, double* follower, double oldMoved, double oldFollower, double limit,
                  bool upperLimit)
{
    if (*follower != oldFollower)
        return false;
    const double to = *follower + (*moved - oldMoved);
    if (upperLimit ? to > limit : to < limit) {
        *follower = limit;
        *moved = limit - oldFollower + oldMoved;
    } else {
        *follower = to;
    }
    return true;
}

bool isSourceElement(uint32_t source, uint8_t wfmClass, int32_t elem)
{
    const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(source));
    return p->wfmClass == wfmClass && (elem < 0 || p->number == elem);
}

}  // namespace

// Outputs: left edge, right edge. Inputs: box lock, check-point left and right
// edges, the right edge's limit. Force: the left edge in user units.
int32_t histogramBoxLeft(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9);
    double* left = &out<double>(args, 2);
    double* right = &out<double>(args, 3);
    if (in<uint32_t>(args, 4) != HISTOlocation ||
        !moveTogether(left, right, in<double>(args, 5), in<double>(args, 6), in<double>(args, 7), true)) {
        if (*right < *left)
            *right = *left;
    }
    out<int32_t>(args, 8) = kForceNotify;
    return 0;
}

// Outputs: bottom edge, top edge. Inputs: box lock, check-point bottom and top
// edges, the top edge's limit. Force: the bottom edge in user units.
int32_t histogramBoxBottom(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9);
    double* bottom = &out<double>(args, 2);
    double* top = &out<double>(args, 3);
    if (in<uint32_t>(args, 4) != HISTOlocation ||
        !moveTogether(bottom, top, in<double>(args, 5), in<double>(args, 6), in<double>(args, 7), false)) {
        if (*top > *bottom)
            *top = *bottom;
    }
    out<int32_t>(args, 8) = kForceNotify;
    return 0;
}

// Output: left edge. Inputs: box lock, right edge. Force: the right edge in user units.
int32_t histogramBoxRight(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 6);
    double& left = out<double>(args, 2);
    const double right = in<double>(args, 4);
    if (in<uint32_t>(args, 3) != HISTOlocation && left > right)
        left = right;
    out<int32_t>(args, 5) = kForceNotify;
    return 0;
}

// Output: bottom edge. Inputs: box lock, top edge. Force: the top edge in user units.
int32_t histogramBoxTop(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 6);
    double& bottom = out<double>(args, 2);
    const double top = in<double>(args, 4);
    if (in<uint32_t>(args, 3) != HISTOlocation && bottom < top)
        bottom = top;
    out<int32_t>(args, 5) = kForceNotify;
    return 0;
}

// Outputs: value, units. Inputs: the edge, the histogram source, then the
// horizontal block (34).
int32_t histogramBoxXPosGetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4 + kHorzBlockArgs);
    const SrcHorizontal h = srcHorizontal(args, 4, in<uint32_t>(args, 3), false);
    double& value = out<double>(args, 0);
    value = getHorzPositionInUserUnitsFromPct(in<double>(args, 2), h.reference, h.offset, h.duration, 10.0);
    if (h.recordLength > 0)
        DbmsInterfaceLibPtr->dbmsRoundToRes(&value, h.duration / h.recordLength / 1000.0);
    copyUnits(static_cast<unsigned char*>(args[1]), h.units->chars, h.units->numChars);
    return 0;
}

// Output: the edge. Inputs: the written value, box lock, the opposite edge, the
// histogram source, the horizontal block (34), the horizontal part of the zoom
// block (5).
int32_t histogramBoxSetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5 + kHorzBlockArgs + kZoomBlockArgsHorz);
    const SrcHorizontal h = srcHorizontal(args, 5, in<uint32_t>(args, 4), false);
    double& edge = out<double>(args, 0);
    // In location mode a step starts from the opposite edge.
    const double from = in<uint32_t>(args, 2) == HISTOlocation ? in<double>(args, 3) : edge;
    // A step is one column of the zoom that shows the edge (the edge and the other one).
    const uint32_t source = in<uint32_t>(args, 4);
    const CursorZoomSettings zoom = srcZoom(args, 5 + kHorzBlockArgs, false);
    const int32_t element = associationForID(source)->overallIndex;
    const double other = in<double>(args, 3);
    auto step = [&](double size) {
        return setHorizPosFromUserUnitsToPct(DBMS_PSEUDO_SETREL_CLICKS, zoom, horzResolution(size), h.reference,
                                             h.viewSize, from, other, 0.0, 0.0, 0.0, h.offset, h.duration, element,
                                             true);
    };
    switch (cfPendingStep()) {
    case cfStepDirect:
        edge = setHorizPosFromUserUnitsToPct(0, kNoZoom, 0.0f, h.reference, h.viewSize, edge, edge, 0.0, 0.0,
                                             in<double>(args, 1), h.offset, h.duration, -1, true);
        return 0;
    case cfStepCoarse: edge = from + step(10.0); return 0;
    case cfStepFine: edge = from + step(1.0); return 0;
    default: return 1;
    }
}

// Outputs: value, units. Inputs: the edge, the histogram source, then the
// vertical block (21).
int32_t histogramBoxYPosGetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4 + kVertBlockArgs);
    const uint32_t source = in<uint32_t>(args, 3);
    const SrcVertical v = srcVertical(args, 4, source);
    double& value = out<double>(args, 0);
    value = getVertPosInUserUnitsFromPct(in<double>(args, 2), v.scale, v.position, v.offset);
    DbmsInterfaceLibPtr->dbmsRoundToRes(&value, v.scale * 2e-4);
    const dbmsNString& units = srcVerticalUnits(args, 4, source);
    copyUnits(static_cast<unsigned char*>(args[1]), units.chars, units.numChars);
    return 0;
}

// Output: the edge. Inputs: the written value, the histogram source, then the
// vertical block without units (9).
int32_t histogramBoxYPosSetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 3 + kVertBlockArgsNoUnits);
    const SrcVertical v = srcVertical(args, 3, in<uint32_t>(args, 2));
    double& edge = out<double>(args, 0);
    // Up on the screen (a positive step) is towards 0 %.
    switch (cfPendingStep()) {
    case cfStepDirect:
        edge = vertPct(0, 0.0f, in<double>(args, 1), v);
        return 0;
    case cfStepCoarse:
        edge -= vertPct(DBMS_PSEUDO_SETREL_CLICKS, vertResolution(10.0), 0.0, v);
        return 0;
    case cfStepFine:
        edge -= vertPct(DBMS_PSEUDO_SETREL_CLICKS, vertResolution(1.0), 0.0, v);
        return 0;
    default: return 1;
    }
}

// Inputs: histogram display, display state, source. Force: the left, right, top
// and bottom edges in user units (notified), then the left and right edges in
// percent (set) for a move of the source reference.
int32_t histogramForceNotifyBoxes(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 11);
    if (RecallInProgress != 0 || in<uint32_t>(args, 2) == OFF || in<uint32_t>(args, 3) == OFF)
        return 0;
    const uint32_t source = in<uint32_t>(args, 4);
    int32_t& x1 = out<int32_t>(args, 5);
    int32_t& x2 = out<int32_t>(args, 6);
    int32_t& y1 = out<int32_t>(args, 7);
    int32_t& y2 = out<int32_t>(args, 8);
    auto horizontal = [&] { x1 = x2 = kForceNotify; };
    auto vertical = [&] { y1 = y2 = kForceNotify; };
    for (int32_t i = 0; i < cfNoticeCount(args) && !(x1 && x2 && y1 && y2); ++i) {
        const dbmsParameterChangeNoticeType& n = cfNotices(args)[i];
        switch (n.paramId) {
        case signalPathMgr_gain:
        case signalPathMgr_offset:
        case signalPathMgr_position:
        case signalPathMgr_units:
            if (isSourceElement(source, wfmClassChannel, n.elem))
                vertical();
            break;
        case mathMgr_vertOffset:
        case mathMgr_vertPosition:
        case mathMgr_vertScale:
        case mathMgr_vertUnits:
            if (isSourceElement(source, wfmClassMath, n.elem))
                vertical();
            break;
        case refMgr_vertOffset:
        case refMgr_vertPosition:
        case refMgr_vertScale:
        case refMgr_vertUnits:
            if (isSourceElement(source, wfmClassRef, n.elem))
                vertical();
            break;
        case mathMgr_horzScale:
        case mathMgr_horzUnits:
        case mathMgr_recordLength:
            if (isSourceElement(source, wfmClassMath, n.elem))
                horizontal();
            break;
        case refMgr_horzScale:
        case refMgr_horzUnits:
        case refMgr_recordLength:
        case refMgr_hRef:
        case refMgr_trigPositionDelay:
            if (isSourceElement(source, wfmClassRef, n.elem))
                horizontal();
            break;
        case acqMgr_mainDuration:
        case horzCmdr_timeUnits:
        case horzCmdr_mainDTrigPosition:
        case tposMgr_mainDelayMode:
        case tposMgr_mainHRef:
        case tposMgr_mainDelayHRef:
        case histogram_boxX1Pcnt:
        case histogram_boxX2Pcnt: horizontal(); break;
        case histogram_boxY1Pcnt:
        case histogram_boxY2Pcnt: vertical(); break;
        case histogram_mode:
        case histogram_source:
        case histogram_displayState:
            horizontal();
            vertical();
            break;
        case refMgr_horzPosition:
            if (isSourceElement(source, wfmClassRef, n.elem))
                out<int32_t>(args, 9) = out<int32_t>(args, 10) = kForceSet;
            break;
        default:
            // Another parameter of a constraint list the definition shares.
            break;
        }
    }
    return 0;
}
