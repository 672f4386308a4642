// The four bar readouts in user units (pseudo get and set functions).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/cursor/cursor_constraints.h"
#include "constraints/cursor/cursor_ids.h"
#include "constraints/cursor/src_user_units.h"
#include "constraints/pseudo_set_relative.h"
#include "display/cursor_constraint_lib.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_assert.h"

using namespace cursor_ids;

namespace {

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

bool isSecondCursor()
{
    const uint32_t id = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId();
    return id == cursorMgr_cursor2HBarPosReadOut || id == cursorMgr_cursor2VBarPosReadOut;
}

bool splitFunction(uint32_t function) { return function == CURSORsplit || function == CURSORscreen; }

// Only Waveform and Screen give cursor 2 a source of its own.
uint32_t readoutSource(uint32_t function, uint32_t source1, uint32_t source2, bool second)
{
    return second && splitFunction(function) ? source2 : source1;
}

void roundTo(double* value, double resolution) { DbmsInterfaceLibPtr->dbmsRoundToRes(value, resolution); }

// The written value or knob turn of a readout as a bar position; false for a
// write kind the readouts do not take.
template <typename Convert>
bool steppedPosition(double oldPos, double coarse, double fine, double sign, Convert convert, double direct,
                     double* result)
{
    const int32_t clicks = DBMS_PSEUDO_SETREL_CLICKS;
    switch (cfPendingStep()) {
    case cfStepDirect: *result = direct; return true;
    case cfStepCoarse: *result = oldPos + sign * convert(coarse, clicks); return true;
    case cfStepFine: *result = oldPos + sign * convert(fine, clicks); return true;
    default: return false;
    }
}

// Clamps cursor 1 and, when tracking, moves cursor 2 with it.
void moveCursor(bool second, bool tracking, double newPos, double* c1, double* c2)
{
    if (second) {
        *c2 = newPos;
        return;
    }
    newPos = std::clamp(newPos, 0.0, 100.0);
    if (tracking)
        cursorTrack(*c1, &newPos, c2);
    *c1 = newPos;
}

}  // namespace

void cursorTrack(double oldPos, double* newPos, double* c2)
{
    double& nw = *newPos;
    if ((*c2 >= 100.0 && nw > oldPos) || (*c2 <= 0.0 && nw < oldPos)) {
        nw = oldPos;
        return;
    }
    if (oldPos > 0.0 || nw > oldPos) {
        if (nw - oldPos <= 100.0 - *c2) {
            if (oldPos - nw <= *c2) {
                *c2 += nw - oldPos;
            } else {
                nw = oldPos - *c2;
                *c2 = 0.0;
            }
        } else {
            nw = oldPos + 100.0 - *c2;
            *c2 = 100.0;
        }
    }
}

// Outputs: value, units. Inputs: function, source 1, source 2, bar 1 and bar 2
// positions, acquired readouts 1 and 2, then the vertical block (21).
int32_t cursorMgrHBarPosROGetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9 + kVertBlockArgs);
    const uint32_t function = in<uint32_t>(args, 2);
    SYS_ASSERT(function == CURSORhbar || function == CURSORvbar || function == CURSORpaired ||
               function == CURSORsplit || function == CURSORscreen);
    const bool second = isSecondCursor();
    const uint32_t source = readoutSource(function, in<uint32_t>(args, 3), in<uint32_t>(args, 4), second);
    const SrcVertical v = srcVertical(args, 9, source);
    double& value = out<double>(args, 0);
    if (function == CURSORpaired || function == CURSORsplit)
        value = in<double>(args, second ? 8 : 7);
    else
        value = getVertPosInUserUnitsFromPct(in<double>(args, second ? 6 : 5), v.scale, v.position, v.offset);
    roundTo(&value, 0.0002 * v.scale);
    const dbmsNString& units = srcVerticalUnits(args, 9, source);
    copyUnits(static_cast<unsigned char*>(args[1]), units.chars, units.numChars);
    return 0;
}

// Outputs: bar 1 and bar 2 positions. Inputs: the written value, function, track
// mode, source 1, source 2, the vertical block without units (9), the zoom block
// (7), the vertical bars' positions.
int32_t cursorMgrHBarPosROSetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9 + kVertBlockArgsNoUnits + kZoomBlockArgs);
    const uint32_t function = in<uint32_t>(args, 3);
    const bool second = isSecondCursor();
    const uint32_t source = readoutSource(function, in<uint32_t>(args, 5), in<uint32_t>(args, 6), second);
    const SrcVertical v = srcVertical(args, 7, source);
    double* c1 = &out<double>(args, 0);
    double* c2 = &out<double>(args, 1);
    const double direct = vertPct(0, 0.0f, in<double>(args, 2), v);
    // A step is one row of the zoom that shows the bar (horizontal bars span every column).
    const int32_t zb = 7 + kVertBlockArgsNoUnits;
    const CursorZoomSettings zoom = srcZoom(args, zb);
    const double vBar1 = in<double>(args, zb + kZoomBlockArgs), vBar2 = in<double>(args, zb + kZoomBlockArgs + 1);
    const int32_t element = associationForID(source)->overallIndex;
    double newPos = 0.0;
    // Up on the screen is towards 0 %.
    if (!steppedPosition(second ? *c2 : *c1, 10.0, 1.0, -1.0,
                         [&](double step, int32_t clicks) {
                             return setVertPosFromUserUnitsToPct(clicks, zoom, vertResolution(step), vBar1, vBar2,
                                                                 *c1, *c2, 0.0, v.scale, v.position, v.offset,
                                                                 element, function == CURSORhbar);
                         },
                         direct, &newPos))
        return 1;
    moveCursor(second, in<uint32_t>(args, 4) == CURSORtrack, newPos, c1, c2);
    return 0;
}

// Outputs: value, units. Inputs: function, source 1, source 2, bar 1 and bar 2
// positions, then the horizontal block (34).
int32_t cursorMgrVBarPosROGetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 7 + kHorzBlockArgs);
    const uint32_t function = in<uint32_t>(args, 2);
    const bool second = isSecondCursor();
    const uint32_t source = readoutSource(function, in<uint32_t>(args, 3), in<uint32_t>(args, 4), second);
    const SrcHorizontal h = srcHorizontal(args, 7, source, true);
    double& value = out<double>(args, 0);
    value = getHorzPositionInUserUnitsFromPct(in<double>(args, second ? 6 : 5), h.reference, h.offset,
                                              h.duration, h.viewSize);
    if (h.recordLength > 0)
        roundTo(&value, h.duration / h.recordLength / 1000.0);
    copyUnits(static_cast<unsigned char*>(args[1]), h.units->chars, h.units->numChars);
    return 0;
}

// Outputs: bar 1 and bar 2 positions, the measurement gate's start and end.
// Inputs: the written value, function, track mode, measurement gating, source 1,
// source 2, the horizontal block (34), the horizontal part of the zoom block (5).
int32_t cursorMgrVBarPosROSetPseudo(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 10 + kHorzBlockArgs + kZoomBlockArgsHorz);
    const uint32_t function = in<uint32_t>(args, 5);
    const bool second = isSecondCursor();
    const uint32_t source = readoutSource(function, in<uint32_t>(args, 8), in<uint32_t>(args, 9), second);
    const SrcHorizontal h = srcHorizontal(args, 10, source, false);
    double* c1 = &out<double>(args, 0);
    double* c2 = &out<double>(args, 1);
    // The fine step moves about five samples unless the bars sit on the screen.
    double fine = 1.0;
    if (function != CURSORvbar && function != CURSORscreen) {
        const double samples = h.recordLength > 0 ? h.viewSize * 50.0 / h.recordLength : 0.0;
        fine = static_cast<float>(std::max(0.1, samples));
    }
    const double direct =
        setHorizPosFromUserUnitsToPct(0, kNoZoom, 0.0f, h.reference, h.viewSize, 0.0, 0.0, 0.0, 0.0,
                                      in<double>(args, 4), h.offset, h.duration, -1, true);
    // A step is one column of the zoom that shows the bar. The function takes no
    // more arguments, so a bar counts as seen at every level of a zoom.
    const CursorZoomSettings zoom = srcZoom(args, 10 + kHorzBlockArgs, false);
    const int32_t element = associationForID(source)->overallIndex;
    const double from = second ? *c2 : *c1;
    double newPos = 0.0;
    if (!steppedPosition(from, 10.0, fine, 1.0,
                         [&](double step, int32_t clicks) {
                             return setHorizPosFromUserUnitsToPct(clicks, zoom, horzResolution(step), h.reference,
                                                                  h.viewSize, from, from, 0.0, 0.0, 0.0, h.offset,
                                                                  h.duration, element, true);
                         },
                         direct, &newPos))
        return 1;
    moveCursor(second, in<uint32_t>(args, 6) == CURSORtrack, newPos, c1, c2);
    if (in<uint32_t>(args, 7) == MEASgatingCursor) {
        out<double>(args, 2) = std::min(*c1, *c2);
        out<double>(args, 3) = std::max(*c1, *c2);
    }
    return 0;
}
