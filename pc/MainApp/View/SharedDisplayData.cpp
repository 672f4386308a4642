/*
 * Fills the display record in two steps, first the layout rectangles from the screen scale, then
 * the instrument scales read through bound parameters. One table, indexed by Scale, holds the
 * bindings, and one listener serves them all. When a notification comes, the listener finds the
 * binding by its parameter id and reads that one value again into the record last given to
 * BindScales. ReleaseScales ends this and must run before a new bind, which would otherwise
 * overwrite the owned pointers in the table.
 */
#include "SharedDisplayData.h"

#include <cstring>

#include "ScreenScale.h"
#include "entry_points.h"
#include "param_base.h"
#include "ulvastra.h"

SharedData g_sharedData;

namespace {

// The bindings, in the order they are named.
enum Scale {
    kZoomHorzScale,
    kZoomVertScale,
    kZoomHorzPos,
    kZoomVertPos,
    kMainTimePerDiv,
    kGain,
    kMathVertScale,
    kRefVertScale,
    kMathHorzTDiv,
    kRefHorzTDiv,
    kMainViewSize,
    kRefHorzPosition,
    kScaleCount
};

// Indexed by Scale, so the names must stay in the order of the enumerators; a swap would bind a
// parameter to another one's cache.
const char* const kScaleNames[kScaleCount] = {
    "zoomMgr_horzScale",  "zoomMgr_vertScale", "zoomMgr_horzPos",      "zoomMgr_vertPos",
    "horzCmdr_mainTimePerDiv", "signalPathMgr_gain", "mathMgr_vertScale", "refMgr_vertScale",
    "mathMgr_horzTDiv",   "refMgr_horzTDiv",   "acqMgr_mainViewSize", "refMgr_horzPosition"};

// Knob-assignment changes say nothing about the values.
constexpr long kKnobFields = 0x78000;
// The feature word bit of a four-channel instrument.
constexpr unsigned long kFourChannelFeature = 0x2000000;

CParamBase* g_scales[kScaleCount] = {};
CZoomScaleListener g_listener;
// The record the listener writes to; null while nothing is bound.
SharedData* g_bound = nullptr;

void Bind(Scale s)
{
    g_scales[s] = CreateParam(CString(kScaleNames[s]), CString(""), 3);
    if (g_scales[s]) g_scales[s]->AddUpdateTarget(&g_listener);
}

// Takes the listener off before the object is deleted. The entry is then nulled, so releasing it
// again does nothing.
void Release(Scale s)
{
    CParamBase*& p = g_scales[s];
    if (!p) return;
    p->RemoveUpdateTarget(&g_listener);
    p->Disconnect();
    delete p;
    p = nullptr;
}

// Fills one cached value from its object; a failed read keeps the value cached
// before (nothing at all for a binding that failed).
template <class T, class Stored>
void ReadInto(Scale s, long index, Stored& into)
{
    if (!g_scales[s]) return;
    T v{};
    // GetValue returns 0 on success. T is the type asked of the parameter and may differ from the
    // stored one: zoomHorzFactor is read as long and kept as int32_t.
    if (g_scales[s]->GetValue(v, index) == 0) into = static_cast<Stored>(v);
}

// The zoom parameters are indexed by the slot itself, the vertical scales within their own group.
// Slot 6 reads zoom index 6 but index 2 of mathMgr_vertScale.
void ReadWaveformSlot(SharedData& d, int slot)
{
    ReadInto<float>(kZoomVertScale, slot, d.zoomVertFactor[slot]);
    ReadInto<double>(kZoomVertPos, slot, d.zoomVertPos[slot]);
    if (slot < 4)
        ReadInto<double>(kGain, slot, d.vertScale[slot]);
    else if (slot < 8)
        ReadInto<double>(kMathVertScale, slot - 4, d.vertScale[slot]);
    else
        ReadInto<double>(kRefVertScale, slot - 8, d.vertScale[slot]);
}

// A graticule is 10 divisions wide and 8 high, with 5 minor steps to a division. A height of 400
// gives 50 pixels per division and 10 per minor step; an absent graticule passes height 0 and gets
// zero scales.
LayoutRecord Record(int n, LayoutRect upper, LayoutRect lower, int gw, int upperHeight, int lowerHeight)
{
    LayoutRecord r{};
    r.layout = n;
    r.upper = upper;
    r.lower = lower;
    r.horzPixPerDiv = static_cast<float>(gw * 0.1);
    r.horzPixPerMinor = static_cast<float>(gw * 0.02);
    r.upperVertPixPerDiv = static_cast<float>(upperHeight * 0.125);
    r.lowerVertPixPerDiv = static_cast<float>(lowerHeight * 0.125);
    r.upperVertPixPerMinor = static_cast<float>(upperHeight * 0.025);
    r.lowerVertPixPerMinor = static_cast<float>(lowerHeight * 0.025);
    return r;
}

}  // namespace

namespace shareddisplay {

void BuildLayoutTable(SharedData& d, double sx, double sy)
{
    // Each size is truncated on its own before the sums. At scale 1 the left edge is 23, the top
    // 14 and the right edge 501 + 23 + 1 = 525.
    const int L = static_cast<int>(23 * sx);
    const int T = static_cast<int>(14 * sy);
    const int GW = static_cast<int>(501 * sx);
    const int GR = GW + L + 1;
    const int H4 = static_cast<int>(400 * sy);
    const int H2 = static_cast<int>(200 * sy);
    const LayoutRect none{0, 0, 0, 0};
    d.layouts[0] = Record(0, {L, T, GR, T + H4 + 1}, none, GW, H4, 0);
    d.layouts[1] = Record(1, {L, T, GR, T + H2 + 1}, none, GW, H2, 0);
    const int h = H4 / 2;
    // At scale 1, h is 200: the upper graticule runs from 14 to 215 and the lower from 218 to 419.
    // The half-height layouts leave a gap of 1 instead of 3.
    d.layouts[2] = Record(2, {L, T, GR, T + h + 1}, {L, T + h + 4, GR, T + 2 * h + 5}, GW, h, h);
    const int k = H2 / 2;
    d.layouts[3] = Record(3, {L, T, GR, T + k + 1}, {L, T + k + 2, GR, T + 2 * k + 3}, GW, k, k);
    // The 20/80 split truncates both parts, so they can add up to less than the whole: a height of
    // 401 gives 80 and 320.
    int a = static_cast<int>(0.2 * H4), b = static_cast<int>(0.8 * H4);
    d.layouts[4] = Record(4, {L, T, GR, T + a + 1}, {L, T + a + 4, GR, T + a + b + 5}, GW, a, b);
    a = static_cast<int>(0.2 * H2);
    b = static_cast<int>(0.8 * H2);
    d.layouts[5] = Record(5, {L, T, GR, T + a + 1}, {L, T + a + 2, GR, T + a + b + 3}, GW, a, b);
    d.layouts[6] = Record(6, none, {L, T, GR, T + H4 + 1}, GW, 0, H4);
    d.layouts[7] = Record(7, none, {L, T, GR, T + H2 + 1}, GW, 0, H2);
}

void BindScales(SharedData& d, bool twoChannel)
{
    // Set before the first binding is watched, since the listener ignores notifications while this
    // is null.
    g_bound = &d;
    d.twoChannel = twoChannel ? 1 : 0;
    const int n = twoChannel ? 2 : 4;
    for (Scale s : {kZoomHorzScale, kZoomVertScale, kZoomHorzPos, kZoomVertPos, kMainTimePerDiv, kGain,
                    kMathVertScale, kRefVertScale})
        Bind(s);
    for (int z = 0; z < 4; ++z) {
        ReadInto<float>(kZoomHorzPos, z, d.zoomHorzPos[z]);
        ReadInto<long>(kZoomHorzScale, z, d.zoomHorzFactor[z]);
    }
    // A two-channel model reads slots 0, 1, 4, 5, 8 and 9; the other slots keep what they held.
    for (int slot = 0; slot < kWaveformSlots; ++slot)
        if (!twoChannel || slot % 4 < 2) ReadWaveformSlot(d, slot);

    // The horizontal scales are watched only once read.
    g_scales[kMathHorzTDiv] = CreateParam(CString(kScaleNames[kMathHorzTDiv]), CString(""), 3);
    g_scales[kRefHorzTDiv] = CreateParam(CString(kScaleNames[kRefHorzTDiv]), CString(""), 3);
    // The main time base is a single parameter, read at index -1 and repeated for each channel.
    for (int i = 0; i < n; ++i) ReadInto<double>(kMainTimePerDiv, -1, d.horzScale[i]);
    for (int i = 0; i < n; ++i) ReadInto<double>(kMathHorzTDiv, i, d.horzScale[4 + i]);
    for (int i = 0; i < n; ++i) ReadInto<double>(kRefHorzTDiv, i, d.horzScale[8 + i]);
    for (Scale s : {kMainTimePerDiv, kMathHorzTDiv, kRefHorzTDiv})
        if (g_scales[s]) g_scales[s]->AddUpdateTarget(&g_listener);

    g_scales[kMainViewSize] = CreateParam(CString(kScaleNames[kMainViewSize]), CString(""), 3);
    ReadInto<double>(kMainViewSize, -1, d.mainViewSize);
    if (g_scales[kMainViewSize]) g_scales[kMainViewSize]->AddUpdateTarget(&g_listener);
    g_scales[kRefHorzPosition] = CreateParam(CString(kScaleNames[kRefHorzPosition]), CString(""), 3);
    for (int i = 0; i < n; ++i) ReadInto<double>(kRefHorzPosition, i, d.refHorzPosition[i]);
    if (g_scales[kRefHorzPosition]) g_scales[kRefHorzPosition]->AddUpdateTarget(&g_listener);
}

void ReleaseScales()
{
    for (Scale s : {kMathHorzTDiv, kRefHorzTDiv, kRefHorzPosition, kGain, kMathVertScale, kRefVertScale,
                    kZoomHorzScale, kZoomVertScale, kZoomHorzPos, kZoomVertPos, kMainTimePerDiv, kMainViewSize})
        Release(s);
    g_bound = nullptr;
}

// Also null for a known name whose binding failed or was released. The table keeps ownership, so
// the pointer must not be used after ReleaseScales.
CParamBase* Binding(const char* name)
{
    for (int s = 0; s < kScaleCount; ++s)
        if (std::strcmp(kScaleNames[s], name) == 0) return g_scales[s];
    return nullptr;
}

}  // namespace shareddisplay

void BuildSharedDisplayData()
{
    SharedData& d = g_sharedData;
    d.cleared = 0;
    d.DisplayLayout = 0;
    shareddisplay::BuildLayoutTable(d, ScreenScaleX(), ScreenScaleY());
    CUIFeatures features;
    features.InitializeFromISDB(CString(""));
    shareddisplay::BindScales(d, !CUIModelSpecificFeatures::TestFeature(kFourChannelFeature));
}

void ReleaseSharedDisplayData() { shareddisplay::ReleaseScales(); }

void CZoomScaleListener::ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                                      CParamBase*)
{
    // The reference to the change data goes with this frame, whatever the id.
    const CComPtr<IChgNotifyData> held = data;
    (void)held;
    SharedData* d = g_bound;
    // One knob bit is enough to drop the notification, even when other bits are set with it.
    if (!d || (changedFields & kKnobFields) != 0) return;
    int which = -1;
    // Failed bindings are skipped. An id that matches none leaves -1, which ends in the default
    // case.
    for (int s = 0; s < kScaleCount; ++s)
        if (g_scales[s] && g_scales[s]->GetID() == paramId) which = s;
    // Guards the array writes below: a negative index, such as the -1 of an unindexed parameter,
    // or one past the end is ignored.
    const auto in = [index](long n) { return index >= 0 && index < n; };
    switch (which) {
    case kMathHorzTDiv:
        if (in(4)) ReadInto<double>(kMathHorzTDiv, index, d->horzScale[4 + index]);
        break;
    case kRefHorzTDiv:
        if (in(4)) ReadInto<double>(kRefHorzTDiv, index, d->horzScale[8 + index]);
        break;
    case kGain:
        if (in(4)) ReadInto<float>(kGain, index, d->vertScale[index]);
        break;
    case kZoomHorzPos:
        if (in(4)) ReadInto<float>(kZoomHorzPos, index, d->zoomHorzPos[index]);
        break;
    case kMainViewSize:
        ReadInto<double>(kMainViewSize, index, d->mainViewSize);
        break;
    case kMainTimePerDiv:
        ReadInto<double>(kMainTimePerDiv, index, d->horzScale[0]);
        // Copied even after a failed read, when entry 0 still holds its earlier value.
        for (int i = 1; i < 4; ++i) d->horzScale[i] = d->horzScale[0];
        break;
    case kRefHorzPosition:
        if (in(4)) ReadInto<double>(kRefHorzPosition, index, d->refHorzPosition[index]);
        break;
    case kRefVertScale:
        if (in(4)) ReadInto<double>(kRefVertScale, index, d->vertScale[8 + index]);
        break;
    case kMathVertScale:
        if (in(4)) ReadInto<double>(kMathVertScale, index, d->vertScale[4 + index]);
        break;
    case kZoomVertPos:
        if (in(kWaveformSlots)) ReadInto<double>(kZoomVertPos, index, d->zoomVertPos[index]);
        break;
    case kZoomHorzScale:
        if (in(4)) ReadInto<long>(kZoomHorzScale, index, d->zoomHorzFactor[index]);
        break;
    case kZoomVertScale:
        if (in(kWaveformSlots)) ReadInto<float>(kZoomVertScale, index, d->zoomVertFactor[index]);
        break;
    default:
        break;
    }
}
