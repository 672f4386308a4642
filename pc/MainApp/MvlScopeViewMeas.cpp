// The view's Measure menu: its windows and settings, the measurement types and
// the histogram measurements, each in the first free of the eight slots.
#include "MarbleckView.h"

#include <algorithm>

#include "ViewCommandSupport.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"

namespace {

using viewcmd::OpenRow;
using viewcmd::WriteRow;

// Each row pairs a menu command with the window it opens. Here the two ids are equal, but callers
// must use the second one.
constexpr OpenRow kMeasOpens[] = {
    {33301, 33301}, {32848, 32848}, {32850, 32850}, {32851, 32851}, {32853, 32853}, {33544, 33544},
};

// Each row holds the command, parameter name, index and value. The gating rows carry index 0 and
// the others -1: 40259 writes ENUM_ZOOM1 to measMgr_gating at index 0, while 40246 writes
// ENUM_MEAS1 to measMgr_UImeasIdxToAnnotate at index -1.
constexpr WriteRow kMeasWrites[] = {
    {32884, "measMgr_statisticMode", -1, ENUM_OFF},
    {32885, "measMgr_statisticMode", -1, ENUM_MEASvalueMean},
    {32886, "measMgr_statisticMode", -1, ENUM_MEASall},
    {40258, "measMgr_gating", 0, ENUM_MEASgatingCursor},
    {40259, "measMgr_gating", 0, ENUM_ZOOM1},
    {40260, "measMgr_gating", 0, ENUM_ZOOM2},
    {40261, "measMgr_gating", 0, ENUM_ZOOM3},
    {40262, "measMgr_gating", 0, ENUM_ZOOM4},
    {40263, "measMgr_gating", 0, ENUM_MEASgatingOff},
    {40243, "measMgr_indicatorDetail", -1, ENUM_MEASindicStandard},
    {40244, "measMgr_indicatorDetail", -1, ENUM_MEASindicDetailed},
    {40245, "measMgr_UImeasIdxToAnnotate", -1, ENUM_OFF},
    {40246, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS1},
    {40247, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS2},
    {40248, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS3},
    {40249, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS4},
    {40250, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS5},
    {40251, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS6},
    {40252, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS7},
    {40253, "measMgr_UImeasIdxToAnnotate", -1, ENUM_MEAS8},
};

// Ties a menu command to the measurement type it adds; the slot is picked when the command runs.
struct TypeRow {
    UINT id;
    long type;
};

constexpr TypeRow kMeasTypes[] = {
    {32856, ENUM_MEAShigh},         {32857, ENUM_MEASlow},          {32858, ENUM_MEASamplitude},
    {32859, ENUM_MEASmax},          {32860, ENUM_MEASmin},          {33302, ENUM_MEASpeakToPeak},
    {32861, ENUM_MEASpOvershoot},   {32862, ENUM_MEASnOvershoot},   {32863, ENUM_MEASmean},
    {32864, ENUM_MEASrms},          {33410, ENUM_MEAScMean},        {33411, ENUM_MEAScrms},
    {32865, ENUM_MEASrise},         {32866, ENUM_MEASfall},         {32867, ENUM_MEASpWidth},
    {33303, ENUM_MEASnWidth},       {32868, ENUM_MEASperiod},       {32869, ENUM_MEASfrequency},
    {32871, ENUM_MEASpDuty},        {32872, ENUM_MEASnDuty},        {32873, ENUM_MEASarea},
    {32874, ENUM_MEAScArea},        {32879, ENUM_MEASburstWidth},   {33486, ENUM_MEASextinctratio},
    {33547, ENUM_MEASextinctpct},   {33488, ENUM_MEASextinctdb},    {33490, ENUM_MEASeyeHeight},
    {33491, ENUM_MEASeyeWidth},     {33493, ENUM_MEASpTop},         {33494, ENUM_MEASpBase},
    {33489, ENUM_MEAScrossPercent}, {33485, ENUM_MEASpkpkJitter},   {33483, ENUM_MEASrmsJitter},
    {33484, ENUM_MEASsixSigmaJitter}, {33511, ENUM_MEASpkpkNoise},  {33512, ENUM_MEASrmsNoise},
    {33513, ENUM_MEASsnr},          {33514, ENUM_MEASdutyCycleDistortion}, {33492, ENUM_MEASqFactor},
};

// Some types also stand in kMeasTypes: 32859 and 33416 both add ENUM_MEASmax. The source written
// with the type tells them apart, so these ids need their own table and their own add method.
constexpr TypeRow kHistogramTypes[] = {
    {33412, ENUM_MEASwaveforms}, {33413, ENUM_MEAShits},   {33414, ENUM_MEASpeakHits},   {33415, ENUM_MEASmedian},
    {33416, ENUM_MEASmax},       {33417, ENUM_MEASmin},    {33418, ENUM_MEASpeakToPeak}, {33419, ENUM_MEASmean},
    {33420, ENUM_MEASstdDev},    {33421, ENUM_MEASsigma1}, {33422, ENUM_MEASsigma2},     {33423, ENUM_MEASsigma3},
};

// Phase and delay open their window with 20 as its first start value; the two resets write a transient.
constexpr UINT kMeasSteps[] = {32878, 32870, 32852, 33435};

// The result points into the constant table and stays valid; null means that the id has no row
// there.
const TypeRow* findType(std::span<const TypeRow> rows, UINT id)
{
    for (const TypeRow& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

// With run false this only tells whether the id belongs to this menu and changes nothing. With run
// true the result still means "handled here", not "succeeded": a full set of slots or a failed
// write also returns true.
bool CMarbleckView::MeasCommand(UINT id, bool run)
{
    const auto* open = viewcmd::Find<OpenRow>(kMeasOpens, id);
    const auto* write = viewcmd::Find<WriteRow>(kMeasWrites, id);
    const TypeRow* type = findType(kMeasTypes, id);
    const TypeRow* histogram = findType(kHistogramTypes, id);
    const bool steps = std::find(std::begin(kMeasSteps), std::end(kMeasSteps), id) != std::end(kMeasSteps);
    if (!open && !write && !type && !histogram && !steps) return false;
    if (!run) return true;
    if (open) {
        OpenControlWindow(open->opens);
    } else if (write) {
        viewcmd::Write(write->name, write->value, write->index);
    } else if (type) {
        AddMeasurement(type->type);
    } else if (histogram) {
        AddHistogramMeasurement(histogram->type);
    } else if (id == 32878 || id == 32870) {
        // The slot number is not kept; the call makes sure that a slot is free before the window
        // opens. When all are taken the user has already been told by the search, and the command
        // counts as handled.
        if (FindFreeMeasurementSlot() < 0) return true;
        // Paints what is still pending in the view before the window opens over it.
        if (m_hWnd) UpdateWindow();
        actionList.OpenWithLong20(static_cast<int32_t>(id));
    } else {
        // A reset the instrument cannot take does nothing.
        const bool statistics = id == 32852;
        viewcmd::Transient reset(statistics ? "measMgr_clearStatistic" : "histogram_countReset");
        // The statistics reset goes to index 0, the histogram reset to -1.
        if (reset) reset->SetValue(static_cast<long>(ENUM_ON), statistics ? 0 : -1);
    }
    return true;
}

// Gives 0 for commands that open no window, such as the plain writes and the types added directly.
// Phase and delay (32878 and 32870) are their own window ids, matching what MeasCommand passes on.
UINT CMarbleckView::MeasWindowOf(UINT id) const
{
    if (const auto* open = viewcmd::Find<OpenRow>(kMeasOpens, id)) return open->opens;
    return id == 32878 || id == 32870 ? id : 0;
}

// Slots count from 1 to 8 and the lowest free one wins: with 1 and 2 in use and 3 at ENUM_MEASNone
// the result is 3. If none is free it shows notice 221 and returns -1, so callers need no message
// of their own.
int CMarbleckView::FindFreeMeasurementSlot()
{
    for (long slot = 1; slot <= 8; ++slot) {
        long type = -1;
        // A slot whose type cannot be read does not count as free.
        if (viewcmd::Read("measMgr_UItype", type, slot) && type == ENUM_MEASNone) return static_cast<int>(slot);
    }
    Informer(this, static_cast<short>(221));
    return -1;
}

// Adds a measurement on the last selected waveform. The source is written before the type because
// a slot counts as taken by its type: if the source write fails, the slot stays free.
void CMarbleckView::AddMeasurement(long type)
{
    const int slot = FindFreeMeasurementSlot();
    if (slot < 0) return;
    long source = 0;
    {
        // The inner block ends the life of this object before the two writes below. No access to
        // the parameter, or a nonzero result from the read, gives up without touching the slot.
        viewcmd::Transient selected("wfmMgr_lastSelectedWFM");
        if (!selected || selected->SyncGetValue(source, -1) != 0) return;
    }
    if (viewcmd::Write("measMgr_UIsource1", source, slot)) viewcmd::Write("measMgr_UItype", type, slot);
}

// The source is fixed to the histogram, so no waveform is looked up. Unlike AddMeasurement, the
// type goes first, and the source follows only if that write succeeded.
void CMarbleckView::AddHistogramMeasurement(long type)
{
    const int slot = FindFreeMeasurementSlot();
    if (slot < 0) return;
    if (viewcmd::Write("measMgr_UItype", type, slot)) viewcmd::Write("measMgr_UIsource1", ENUM_MEAShistogram, slot);
}

// Returns 1 when the overall display is on and at least one slot has a type. A display state that
// cannot be read counts as off.
int CMarbleckView::AnyMeasurementShown()
{
    long shown = ENUM_OFF;
    if (!viewcmd::Read("measMgr_allDisplayState", shown) || shown != ENUM_ON) return 0;
    for (long slot = 1; slot <= 8; ++slot) {
        long type = ENUM_MEASNone;
        if (viewcmd::Read("measMgr_UItype", type, slot) && type != ENUM_MEASNone) return 1;
    }
    return 0;
}
