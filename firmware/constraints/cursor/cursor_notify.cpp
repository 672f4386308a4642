// The difference readouts, the readouts' re-notification, snapping the vertical
// bars to sample indices and keeping the sources valid (constraints).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/make_nan.h"
#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/cursor/cursor_constraints.h"
#include "constraints/cursor/cursor_ids.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"

using namespace cursor_ids;

namespace {

constexpr int32_t kForceSet = 1;
constexpr int32_t kForceNotify = -9;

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
const char* unitsIn(void** args, int32_t i) { return static_cast<const char*>(args[i]); }
char* unitsOut(void** args, int32_t i) { return static_cast<char*>(args[i]); }

void setUnits(char* units, const char* text) { std::snprintf(units, DBMS_UNITS_LEN + 1, "%s", text); }
void setRatioUnits(char* units, const char* top, const char* bottom)
{
    std::snprintf(units, DBMS_UNITS_LEN + 1, "%s/%s", top, bottom);
}

// A difference keeps its readouts' units only when both agree.
void differenceUnits(char* units, const char* units1, const char* units2)
{
    setUnits(units, std::strcmp(units1, units2) == 0 ? units1 : "?");
}

// dV / dT: undefined for dT 0 unless dV is 0 too.
double ratio(double dv, double dt)
{
    if (dt == 0.0)
        return dv == 0.0 ? 0.0 : makeDoubleNAN();
    return dv / dt;
}

// Whether the waveform of class and number is source 1 or 2; a negative element
// (all elements) matches any source of the class.
bool isSource(uint32_t source1, uint32_t source2, uint8_t wfmClass, int32_t elem)
{
    for (uint32_t s : {source1, source2}) {
        const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(s));
        if (p->wfmClass == wfmClass && (elem < 0 || p->number == elem))
            return true;
    }
    return false;
}
bool isSourceIndex(uint32_t source1, uint32_t source2, int32_t elem)
{
    if (elem < 0)
        return true;
    const uint32_t wfm = wfmID[elem % MAXWFMS];
    return wfm == source1 || wfm == source2;
}

// A notice that no function of these lists expects comes from another parameter
// of a constraint list that the definition shares; it asks for nothing.
bool horzROsDependOn(const dbmsParameterChangeNoticeType& n, uint32_t source1, uint32_t source2)
{
    switch (n.paramId) {
    case zoomMgr_state:
    case cursorMgr_function:
    case cursorMgr_state:
    case cursorMgr_cursor1HBarPos:
    case cursorMgr_cursor2HBarPos:
    case cursorMgr_source1:
    case cursorMgr_source2:
    case cursorMgr_cursor1AcquiredReadOut:
    case cursorMgr_cursor2AcquiredReadOut: return true;
    case zoomMgr_vertPos:
    case zoomMgr_vertScale: return isSourceIndex(source1, source2, n.elem);
    case signalPathMgr_gain:
    case signalPathMgr_offset:
    case signalPathMgr_position:
    case signalPathMgr_units: return isSource(source1, source2, wfmClassChannel, n.elem);
    case mathMgr_vertUnits:
    case mathMgr_vertOffset:
    case mathMgr_vertPosition:
    case mathMgr_vertScale: return isSource(source1, source2, wfmClassMath, n.elem);
    case refMgr_vertPosition:
    case refMgr_vertOffset:
    case refMgr_vertScale:
    case refMgr_vertUnits: return isSource(source1, source2, wfmClassRef, n.elem);
    default: return false;
    }
}

bool vertROsDependOn(const dbmsParameterChangeNoticeType& n, uint32_t source1, uint32_t source2)
{
    switch (n.paramId) {
    case cursorMgr_state:
    case cursorMgr_function:
    case cursorMgr_source1:
    case cursorMgr_source2:
    case cursorMgr_cursor1VBarPos:
    case cursorMgr_cursor2VBarPos:
    case tposMgr_mainDelayMode:
    case tposMgr_mainDelayHRef:
    case tposMgr_mainHRef:
    case horzCmdr_mainTDiv:
    case horzCmdr_timeUnits:
    case horzCmdr_mainDTrigPosition:
    case acqMgr_mainDuration: return true;
    case mathMgr_horzUnits:
    case mathMgr_recordLength:
    case mathMgr_horzOffset:
    case mathMgr_horzPosition:
    case mathMgr_horzScale: return isSource(source1, source2, wfmClassMath, n.elem);
    case refMgr_hRef:
    case refMgr_trigPositionDelay:
    case refMgr_horzScale:
    case refMgr_horzUnits:
    case refMgr_horzOffset:
    case refMgr_horzPosition: return isSource(source1, source2, wfmClassRef, n.elem);
    default: return false;
    }
}

}  // namespace

// Outputs: dT, 1/dT and dV/dT with their units. Inputs: vertical-bar readouts 1
// and 2 with their units, dV with its units.
int32_t cursorMgrUpdateHorizReadouts(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 14);
    const double dt = in<double>(args, 10) - in<double>(args, 8);
    out<double>(args, 2) = dt;
    char* dtUnits = unitsOut(args, 3);
    differenceUnits(dtUnits, unitsIn(args, 9), unitsIn(args, 11));

    out<double>(args, 4) = dt == 0.0 ? makeDoubleNAN() : std::fabs(1.0 / dt);
    char* inverseUnits = unitsOut(args, 5);
    if (std::strcmp(dtUnits, "?") == 0)
        setUnits(inverseUnits, "?");
    else if (std::strcmp(dtUnits, "s") == 0)
        setUnits(inverseUnits, "Hz");
    else if (std::strcmp(dtUnits, "Hz") == 0)
        setUnits(inverseUnits, "s");
    else
        setRatioUnits(inverseUnits, "1", unitsIn(args, 9));

    out<double>(args, 6) = ratio(in<double>(args, 12), dt);
    setRatioUnits(unitsOut(args, 7), unitsIn(args, 13), dtUnits);
    return 0;
}

// Outputs: dV and dV/dT with their units. Inputs: horizontal-bar readouts 1 and
// 2 with their units, dT with its units.
int32_t cursorMgrUpdateVertReadouts(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 12);
    const double dv = in<double>(args, 8) - in<double>(args, 6);
    out<double>(args, 2) = dv;
    char* dvUnits = unitsOut(args, 3);
    differenceUnits(dvUnits, unitsIn(args, 7), unitsIn(args, 9));
    out<double>(args, 4) = ratio(dv, in<double>(args, 10));
    setRatioUnits(unitsOut(args, 5), dvUnits, unitsIn(args, 11));
    return 0;
}

// Inputs: cursor state, function, source 1, source 2. Force sets: the two
// horizontal-bar readouts.
int32_t cursorMgrForceNotifyHorzROs(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 8);
    if (in<uint32_t>(args, 2) == OFF || in<uint32_t>(args, 3) == CURSORvbar)
        return 0;
    const uint32_t source1 = in<uint32_t>(args, 4), source2 = in<uint32_t>(args, 5);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (horzROsDependOn(cfNotices(args)[i], source1, source2)) {
            out<int32_t>(args, 6) = kForceSet;
            out<int32_t>(args, 7) = kForceSet;
            break;
        }
    }
    return 0;
}

// Inputs: cursor state, function, source 1, source 2. Force sets: the two
// vertical-bar readouts, and a notification for a reference's position.
int32_t cursorMgrForceNotifyVertROs(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9);
    const bool shown = in<uint32_t>(args, 2) != OFF && in<uint32_t>(args, 3) != CURSORhbar;
    const uint32_t source1 = in<uint32_t>(args, 4), source2 = in<uint32_t>(args, 5);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = cfNotices(args)[i];
        if (!shown) {
            if (n.paramId == refMgr_horzPosition)
                out<int32_t>(args, 8) = kForceNotify;
            continue;
        }
        if (vertROsDependOn(n, source1, source2)) {
            out<int32_t>(args, 6) = kForceSet;
            out<int32_t>(args, 7) = kForceSet;
            if (n.paramId == refMgr_horzPosition)
                out<int32_t>(args, 8) = kForceNotify;
        }
    }
    return 0;
}

// Outputs: vertical-bar positions 1 and 2, the snap request. Inputs: the two
// sample indices, function, source 1, source 2, the channels' record length, the
// maths' and the references' record lengths (arrays of 4).
int32_t cursorMgrSnap(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 13);
    uint32_t& request = out<uint32_t>(args, 4);
    if (request != START)
        return 0;
    auto recordLength = [args](uint32_t source) {
        const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(source));
        switch (p->wfmClass) {
        case wfmClassChannel: return in<int32_t>(args, 10);
        case wfmClassMath: return static_cast<const int32_t*>(args[11])[p->number];
        default: return static_cast<const int32_t*>(args[12])[p->number];
        }
    };
    const uint32_t function = in<uint32_t>(args, 7);
    const int32_t l = recordLength(in<uint32_t>(args, 8));
    const int32_t m = function == CURSORsplit || function == CURSORscreen ? recordLength(in<uint32_t>(args, 9)) : l;
    if (l > 0)
        out<double>(args, 2) = static_cast<double>(in<int32_t>(args, 5)) / l * 100.0;
    if (m > 0)
        out<double>(args, 3) = static_cast<double>(in<int32_t>(args, 6)) / m * 100.0;
    request = DONE;
    return 0;
}

// Outputs: source 1, source 2, display format. Inputs: cursor state, the
// waveforms' display states (12), the default source.
int32_t cursorMgrStateChange(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 8);
    const auto* displayed = static_cast<const uint32_t*>(args[6]);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = cfNotices(args)[i].paramId;
        if (id != wfmMgr_state && id != cursorMgr_state) {
            cfLogUnexpectedForceNotify(id);
            continue;
        }
        // A recall re-evaluates every waveform state: the recalled sources and
        // format stand.
        if (id == wfmMgr_state && RecallInProgress)
            continue;
        if (in<uint32_t>(args, 5) != ON)
            continue;
        for (int32_t s = 2; s <= 3; ++s) {
            uint32_t& source = out<uint32_t>(args, s);
            if (displayed[convertWfmEnumToIndex(source)] != ON)
                source = in<uint32_t>(args, 7);
        }
        out<uint32_t>(args, 4) = DSYytFormat;
    }
    return 0;
}
