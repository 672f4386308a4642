// The display format and what it allows, the display style, palettes, graticule
// and the reset requests.
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/conversions/trigger_member_mask.h"
#include "constraints/display/display_constraints.h"
#include "constraints/display/display_ids.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/math_resources.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_call/constraint_manager.h"
#include "paramdb/dbms_records.h"

using namespace dsyid;

namespace {

constexpr int32_t kResultReported = 0x100;
constexpr uint32_t kErrHistogramSource = 51;
constexpr uint32_t kErrOpticalFiltering = 59;

// Waveform order of the display states and the activation (resource) flags.
constexpr int kFirstMath = 4, kFirstRef = 8, kWaveforms = 12;

template <typename T>
T* arg(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// dsyFormatChange's arguments: outputs 1-16, then the inputs.
struct FormatArgs {
    uint32_t* style;
    uint32_t* savedStyle;
    uint32_t* tmark;
    uint32_t* savedTmark;
    uint32_t* displayState;
    uint32_t* off6;
    uint32_t* histogramState;
    uint32_t* off8;
    dbmsBlock* resourceTable;
    int16_t* activation;
    uint32_t* off13;
    uint32_t* off14;
    uint32_t* acqMode;
    uint32_t* gating;
    uint32_t* measStates;
    uint32_t* measTypes;
    dbmsBlock* counters;
    dbmsBlock* order;
    uint32_t format;
    uint32_t opticalFiltering;
    const dbmsBlock* math[4];
    const int32_t* mathCount;
    const uint32_t* refDefined;
    const int32_t* refImpDimCnt;
    const uint32_t* refVertFormat;
    uint32_t zvhState;
    int32_t* force;

    explicit FormatArgs(void** a)
        : style(arg<uint32_t>(a, 2)), savedStyle(arg<uint32_t>(a, 3)), tmark(arg<uint32_t>(a, 4)),
          savedTmark(arg<uint32_t>(a, 5)), displayState(arg<uint32_t>(a, 6)), off6(arg<uint32_t>(a, 7)),
          histogramState(arg<uint32_t>(a, 8)), off8(arg<uint32_t>(a, 9)), resourceTable(arg<dbmsBlock>(a, 10)),
          activation(arg<int16_t>(a, 11)), off13(arg<uint32_t>(a, 14)), off14(arg<uint32_t>(a, 15)),
          acqMode(arg<uint32_t>(a, 13)), gating(arg<uint32_t>(a, 17)), measStates(arg<uint32_t>(a, 18)),
          measTypes(arg<uint32_t>(a, 19)), counters(arg<dbmsBlock>(a, 20)), order(arg<dbmsBlock>(a, 21)),
          format(*arg<uint32_t>(a, 23)),
          opticalFiltering(*arg<uint32_t>(a, 24)),
          math{arg<dbmsBlock>(a, 25), arg<dbmsBlock>(a, 26), arg<dbmsBlock>(a, 27), arg<dbmsBlock>(a, 28)},
          mathCount(arg<int32_t>(a, 29)), refDefined(arg<uint32_t>(a, 30)), refImpDimCnt(arg<int32_t>(a, 31)),
          refVertFormat(arg<uint32_t>(a, 32)), zvhState(*arg<uint32_t>(a, 33)), force(arg<int32_t>(a, 34))
    {
    }

    bool on(int w) const { return displayState[w] == ON || activation[w] == 1; }
    // A reference that XY can pair: defined, one-dimensional, 16-bit integers.
    bool pairable(int r) const
    {
        return refDefined[r] == WFMdefined && refImpDimCnt[r] < 2 && refVertFormat[r] == WFMexplicitInt16;
    }
    void setPair(int first, uint32_t state)
    {
        displayState[first] = state;
        displayState[first + 1] = state;
    }
    void referencesOff()
    {
        for (int r = 0; r < 4; ++r)
            displayState[kFirstRef + r] = OFF;
    }
    bool xyLike() const { return format == DSYxyFormat || format == DSYxyzFormat; }

    // The histogram cannot read what XY and XYZ show unless the fast raster runs.
    int32_t histogramCheck()
    {
        if (zvhState == ON || activation[MATH_ACTIVATION_HISTOGRAM] != 1)
            return 0;
        ErrorReporterPtr->addError(kErrHistogramSource);
        ResourceCascadeCopy copy(counters, activation);
        deactivateAllHisto(displayState, measStates, measTypes, histogramState, copy.deactivationCount(), order,
                           resourceTable, copy.counters(), copy.states());
        return kResultReported;
    }
    // XY and XYZ draw dots without the T mark; YT keeps what was chosen there.
    void keepStyle()
    {
        if (RecallInProgress)
            return;
        if (xyLike()) {
            if (*style != DSYdotStyle)
                *savedStyle = *style;
            *style = DSYdotStyle;
        } else {
            *savedStyle = *style;
        }
    }
    void keepTmark()
    {
        if (RecallInProgress)
            return;
        if (xyLike()) {
            if (*tmark != OFF)
                *savedTmark = *tmark;
            *tmark = OFF;
        } else {
            *savedTmark = *tmark;
        }
    }
};

// Returns 1 when refused.
int32_t formatChanged(FormatArgs& a, int32_t& result)
{
    if (a.xyLike()) {
        *a.off14 = OFF;
        *a.gating = MEASgatingOff;
        result |= a.histogramCheck();
        a.keepStyle();
        a.keepTmark();
        for (int m = 0; m < 4; ++m)
            a.displayState[kFirstMath + m] = OFF;
        *a.off6 = OFF;
        *a.off8 = OFF;
        *a.off13 = OFF;
        if (*a.acqMode == DIGwfmDB)
            *a.acqMode = DIGsample;
        if (a.opticalFiltering == ON && !RecallInProgress) {
            ErrorReporterPtr->addError(kErrOpticalFiltering);
            return 1;
        }
    }
    switch (a.format) {
    case DSYytFormat:
        if (!RecallInProgress) {
            *a.style = *a.savedStyle;
            *a.tmark = *a.savedTmark;
        }
        break;
    case DSYxyFormat:
        for (int c = 0; c < 4; c += 2)
            if (a.on(c) || a.on(c + 1))
                a.setPair(c, ON);
        if (a.zvhState == ON) {
            a.referencesOff();
            break;
        }
        for (int r = 0; r < 4; r += 2) {
            const int w = kFirstRef + r;
            if (!a.on(w) && !a.on(w + 1))
                continue;
            a.setPair(w, a.pairable(r) && a.pairable(r + 1) ? ON : OFF);
        }
        break;
    case DSYxyzFormat:
        a.referencesOff();
        if (a.on(0) || a.on(1) || a.on(2))
            for (int c = 0; c < 3; ++c)
                a.displayState[c] = ON;
        break;
    default: SYS_ASSERT(0); break;
    }
    return 0;
}

}  // namespace

int32_t dsyFormatChange(int32_t, void** args)
{
    FormatArgs a(args);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    int32_t result = 0;
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case dsyMgr_style:
        case dsyMgr_styleET:
            *a.force = -9;
            a.keepStyle();
            break;
        case dsyMgr_trigTState: a.keepTmark(); break;
        case dsyMgr_format:
            if (formatChanged(a, result) != 0)
                return 1;
            break;
        case acqMgr_zvhState:
            if (a.format == DSYxyFormat && a.zvhState == ON)
                a.referencesOff();
            if (a.xyLike() && a.zvhState != ON)
                result |= a.histogramCheck();
            break;
        default: CF_UNEXPECTED_NOTICE(); break;
        }
    }
    return result;
}

// Outputs: two arrays of four floats. Input: the graticule type.
int32_t dsyMgrGratType(int32_t, void** args)
{
    auto* first = arg<float>(args, 2);
    auto* second = arg<float>(args, 3);
    const uint32_t type = *arg<uint32_t>(args, 4);
    if (type != GRATntsc && type != GRATpal)
        return 0;
    for (int i = 0; i < 4; ++i) {
        first[i] = 0.143f;
        second[i] = -1.76f;
    }
    return 0;
}

// Output: the reset request; the map layer acts on its change to DONE.
int32_t dsyMgrPersistenceReset(int32_t, void** args)
{
    auto* request = arg<uint32_t>(args, 2);
    if (*request == START)
        *request = DONE;
    return 0;
}

// Outputs: the reset request and the user palette's H, L and S arrays. Inputs:
// the three default arrays.
int32_t dsyMgrUsrPaletteReset(int32_t, void** args)
{
    constexpr size_t kEntries = 18;
    auto* request = arg<uint32_t>(args, 2);
    if (*request != START)
        return 0;
    for (int i = 0; i < 3; ++i)
        std::memcpy(args[3 + i], args[6 + i], kEntries * sizeof(int16_t));
    *request = DONE;
    return 0;
}

// Input: the display states. Force flag: the reference update.
int32_t dsyMgrRefUpdate(int32_t, void** args)
{
    const uint32_t* displayState = arg<uint32_t>(args, 2);
    int32_t* force = arg<int32_t>(args, 3);
    const uint32_t refs = triggerMemberMask(cfNotices(args), cfNoticeCount(args));
    for (int r = 0; r < 4; ++r)
        if ((refs & (1u << r)) != 0 && displayState[kFirstRef + r] == ON) {
            *force = 1;
            break;
        }
    return 0;
}

// Inputs: acquisition type and mode. Force flags: palette and intensity, element 0
// for the ordinary display, 1 for the database (fast raster, waveform database).
int32_t dsyMgrSetPaletteAndIntensity(int32_t, void** args)
{
    const uint32_t type = *arg<uint32_t>(args, 2);
    const uint32_t mode = *arg<uint32_t>(args, 3);
    int32_t* palette = arg<int32_t>(args, 4);
    int32_t* intensity = arg<int32_t>(args, 5);
    const int e = type == ACQzvh || mode == DIGwfmDB ? 1 : 0;
    palette[e] = 1;
    intensity[e] = 1;
    return 0;
}

namespace {
// The style the acquisition type shows, of the two at args[styleAt] and
// args[styleAt + 1]: equivalent time has its own.
uint32_t* selectedStyle(void** args, int styleAt, uint32_t acqType)
{
    auto* style = arg<uint32_t>(args, styleAt);
    auto* styleET = arg<uint32_t>(args, styleAt + 1);
    switch (acqType) {
    case ACQet: return styleET;
    case ACQzvh:
    case ACQtrevanish:
    case ACQroll:
    case ACQrt: return style;
    default: SYS_ASSERT(0); return style;
    }
}
}  // namespace

// Output: the style shown. Inputs: dsyMgr_style, dsyMgr_styleET, acquisition type.
int32_t dsyMgrUIStyleGetPsd(int32_t, void** args)
{
    *arg<uint32_t>(args, 0) = *selectedStyle(args, 1, *arg<uint32_t>(args, 3));
    return 0;
}

// Outputs: dsyMgr_style, dsyMgr_styleET. Inputs: the style written, acquisition
// type. A style is picked from a list, not stepped.
int32_t dsyMgrUIStyleSetPsd(int32_t, void** args)
{
    if (cfRefuseRelativeStep() != 0)
        return 1;
    *selectedStyle(args, 0, *arg<uint32_t>(args, 3)) = *arg<uint32_t>(args, 2);
    return 0;
}
