/*
 * Chooses which view-0 glyphs the annotated measurement gets and hands them to a drawing path.
 * UpdateMeasIndicators reads fMeasIndVals, leaves early when nothing may be shown, clears all
 * views when the selection changes, and then lets select() set glyph states before bars, arrows or
 * eye indicators are placed. The glyph states double as memory between calls: select() almost only
 * switches glyphs on, so stale ones must go through TurnIndicatorsOff. dsySyncAnnotation takes new
 * settings into ExecAD and then runs the same update.
 */
#include "display/meas_ind_update.h"

#include <cmath>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_histogram.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/meas_ind_place.h"
#include "display/meas_indicators.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_histo_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_meas_anno_record.h"
#include "taskLib.h"
#include "waveform/wfm_slot_interface.h"

DsyExecAnno ExecAD{};

using namespace measind;

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
// Upper bound on the one-tick delays spent waiting for the ready flag, element 22.
constexpr int kReadyWaits = 5;

// The last selection made, compared on the next call to decide whether the old glyphs must be
// cleared; type 0 means none since the reset.
int32_t lastMeas = 0;
int32_t lastSource = 0;
float lastUnits = 1.0f;
bool handlesMade = false;

// An alias, not a copy: elements read late in an update show whatever the writing task has stored
// by then.
float* const vals = fMeasIndVals;

DsyGlyphMgrHandle* make() { return dsyGlyphMgrCreateHandle(); }

// The state is changed before the manager sees the glyph, so the update takes it off the screen.
// Without a handle only the state changes.
void putOut(DsyGlyph& g, DsyGlyphMgrHandle* h)
{
    g.state = kOff;
    if (h != nullptr)
        dsyGlyphMgrUpdate(h, &g);
}

// The index test comes first, so dsyTraceDisplayed is not called with the -1 that waveformOfSlot
// returns.
bool displayed(int32_t w) { return w >= 0 && dsyTraceDisplayed(w); }

// Gives -1 for an empty slot, for the histogram (22) and for indexes from 12 up, so displayed() is
// false for all of them and a histogram source needs its own test.
int32_t waveformOfSlot(float slot)
{
    const auto id = static_cast<int32_t>(slot);
    if (id <= 0 || id == MEAS_IND_HISTO_SLOT)
        return -1;
    const int32_t w = slotIdToWaveformIndex(static_cast<WfmSlotIdType>(id));
    return w >= 0 && w < 12 ? w : -1;   // channels, maths and references only
}

// A histogram is shown when it exists and its display type is not OFF.
bool histShown(const Histogram* h)
{
    const int32_t type = HistGetDisplayType(h);
    return type != -1 && static_cast<uint32_t>(type) != kOff;
}

void on(DsyGlyph& g) { g.state = kOn; }
void off(DsyGlyph& g) { g.state = kOff; }
void h(int32_t i) { on(dglMeasIndHBarGlyphs[0][i].g); }
void vbar(int32_t i) { on(dglMeasIndVBarGlyphs[0][i].g); }
void label(int32_t k) { on(ptMeasIndTxtGlyphs[0][k].g); }
// Both ends are included: labels(0, 3) lights four labels.
void labels(int32_t first, int32_t last)
{
    for (int32_t k = first; k <= last; ++k)
        label(k);
}
void arrow(int32_t j) { on(dglMeasIndUpDnGlyphs[0][j].g); }

// Switches the view-0 glyphs of a type on; false for a type without indicators.
// *eye: drawn by the eye path.
bool select(int32_t type, bool detailed, bool percent, bool d1, bool d2, bool* eye)
{
    // A NaN in element 6 means no time to label: HIGH then gets its bar alone and stays on the
    // ordinary path, while a number adds labels 0 and 1 and moves it to the eye path.
    const bool elem6 = !std::isnan(vals[6]);
    const bool detailedPct = detailed && percent;
    *eye = false;
    switch (type) {
    case MENIMUM: h(0); arrow(1); return true;
    case MEXIMUM: h(0); arrow(0); return true;
    case PK2PK: h(0); h(1); arrow(0); arrow(1); return true;
    case HIGH:
    case LOW:
        h(0);
        if (elem6) {
            labels(0, 1);
            *eye = true;
        }
        return true;
    case AMPLITUDE:
        h(0);
        h(1);
        if (elem6) {
            labels(0, 3);
            *eye = true;
        }
        return true;
    case NCROSS:
    case PCROSS:
        label(0);
        if (detailedPct) { h(0); h(2); }
        return true;
    case RISE:
    case FALL:
        labels(0, 1);
        if (detailedPct) { h(2); h(3); }
        return true;
    case CAREA: case BURST: case PWIDTH: case NWIDTH: case PERIOD: case FREQUENCY:
        labels(0, 1);
        if (detailedPct) { h(0); h(2); }
        return true;
    case POVERSHOOT: h(0); h(1); h(2); arrow(0); return true;
    case NOVERSHOOT: h(0); h(1); h(2); arrow(1); return true;
    case PDUTY:
    case NDUTY: {
        // Element 21 names the edge and selects the middle label. With 45, PDUTY takes label 2 and
        // NDUTY label 1; with 43 it is the other way round. Both numbers are exact as floats, so
        // == is enough.
        const float edge = type == PDUTY ? 45.0f : 43.0f;
        label(0);
        label(3);
        const bool second = vals[21] == edge;
        on(ptMeasIndTxtGlyphs[0][second ? 2 : 1].g);
        // The edge can change while type and units stay the same, in which case nothing is cleared
        // beforehand; the other label must be switched off here or both would be on.
        off(ptMeasIndTxtGlyphs[0][second ? 1 : 2].g);
        if (detailedPct) { h(0); h(2); }
        return true;
    }
    case MEAN: case RMS: h(0); return true;
    case CMEAN:
    case CRMS:
        h(0);
        labels(0, 1);
        if (detailedPct) { h(1); h(3); }
        return true;
    case EYEHEIGHT:
    case QFACTOR:
        h(0); h(1); labels(0, 3);
        if (detailed) { h(2); h(3); }
        *eye = true;
        return true;
    case EXTINCTRATIO: case EXTINCTPCT: case EXTINCTDB:
        h(0); h(1); labels(0, 3);
        *eye = true;
        return true;
    case PTOP:
    case PBASE:
        h(0); labels(0, 1);
        *eye = true;
        return true;
    case EYEWIDTH:
        labels(0, 1);
        if (detailed) { vbar(0); vbar(1); }
        *eye = true;
        return true;
    case PCTCROSS:
        label(4);
        if (detailed) { labels(0, 3); h(0); h(1); }
        *eye = true;
        return true;
    case DISTDUTY62:
    case DISTDUty:
        label(4); label(6); label(7);
        if (detailed) { labels(0, 3); label(5); h(0); h(1); }
        *eye = true;
        return true;
    case PKPKNOISE: case RMSNOISE: case SNRATIO: case PKPKJITTER: case RMSJITTER: case SIXSIGMAJIT:
        h(2); h(3); vbar(0); vbar(1);
        if (detailed) { labels(0, 3); h(0); h(1); }
        *eye = true;
        return true;
    case PHASE:
        label(3);
        [[fallthrough]];
    case DELAY:
        // Each source lights its own part. With only source 2 displayed, detailed and in percent,
        // this gives label 1 and bars 2 and 3.
        if (d1) label(0);
        if (d2) label(1);
        if (detailedPct && d1) { h(0); h(1); }
        if (detailedPct && d2) { h(2); h(3); }
        return true;
    default:
        return false;
    }
}

}  // namespace

void measIndUpdateReset()
{
    lastMeas = 0;
    lastSource = 0;
    lastUnits = 1.0f;
    handlesMade = false;
    ExecAD = DsyExecAnno{};
}

// Makes 26 handles for each of the 5 views and 4 for the edge arrows, 134 in all. It overwrites
// the arrays, so a repeat call belongs after the old handles are deleted.
void CreateMeasIndHandles()
{
    for (int32_t v = 0; v < MEAS_IND_VIEWS; ++v) {
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i) {
            pMeasIndVBarHandles[v][i] = make();
            pMeasIndHBarHandles[v][i] = make();
        }
        for (int32_t k = 0; k < MEAS_IND_LABELS; ++k) {
            pMeasIndTxtHandles[v][k] = make();
            pMeasIndTxt2Handles[v][k] = make();
        }
        for (int32_t j = 0; j < MEAS_IND_ARROWS; ++j)
            pMeasIndUpDnHandles[v][j] = make();
    }
    for (int32_t j = 0; j < MEAS_IND_ARROWS; ++j) {
        pMeasIndUpDnLHandles[j] = make();
        pMeasIndUpDnRHandles[j] = make();
    }
    handlesMade = true;
}

static void ensureHandles()
{
    if (!handlesMade)
        CreateMeasIndHandles();
}

// endView is exclusive and capped at the number of views; firstView indexes the arrays directly
// and must not be negative.
void TurnIndicatorsOff(int32_t firstView, int32_t endView)
{
    ensureHandles();
    for (int32_t v = firstView; v < endView && v < MEAS_IND_VIEWS; ++v) {
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i)
            putOut(dglMeasIndVBarGlyphs[v][i].g, pMeasIndVBarHandles[v][i]);
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i)
            putOut(dglMeasIndHBarGlyphs[v][i].g, pMeasIndHBarHandles[v][i]);
        for (int32_t k = 0; k < MEAS_IND_LABELS; ++k) {
            putOut(ptMeasIndTxtGlyphs[v][k].g, pMeasIndTxtHandles[v][k]);
            putOut(ptMeasIndTxt2Glyphs[v][k].g, pMeasIndTxt2Handles[v][k]);
        }
        for (int32_t j = 0; j < MEAS_IND_ARROWS; ++j)
            putOut(dglMeasIndUpDnGlyphs[v][j].g, pMeasIndUpDnHandles[v][j]);
    }
    if (firstView == 0) {
        for (int32_t j = 0; j < MEAS_IND_ARROWS; ++j) {
            putOut(dglMeasIndUpDnLGlyphs[j].g, pMeasIndUpDnLHandles[j]);
            putOut(dglMeasIndUpDnRGlyphs[j].g, pMeasIndUpDnRHandles[j]);
        }
    }
}

void dsySyncAnnotation()
{
    ensureHandles();
    const auto* in = static_cast<const DsyMeasAnnoRecord*>(dsyWorkingRecord(DSY_MEAS_ANNO_ITEM));
    if (in == nullptr)
        return;
    // Compared before ExecAD is overwritten, since only the change matters. UpdateMeasIndicators
    // returns early when the display state is not ON, and select() does not remove detail glyphs,
    // so both changes need the clearing done here.
    if ((ExecAD.indicatorDetail == MEASindicDetailed && in->indicatorDetail == MEASindicStandard) ||
        (ExecAD.allDisplayState == kOn && in->allDisplayState != kOn))
        TurnIndicatorsOff(0, MEAS_IND_VIEWS);
    ExecAD.indicatorDetail = in->indicatorDetail;
    ExecAD.allDisplayState = in->allDisplayState;
    UpdateMeasIndicators();
}

int32_t UpdateMeasIndicators()
{
    dsyRecordCall("UpdateMeasIndicators");
    // The measurement tasks may still be writing the record.
    for (int n = 0; vals[22] == 0.0f; ++n) {
        // After five delays the flag is forced to 1, so this call goes on with the values as they
        // are and later calls don't wait again unless the flag is cleared.
        if (n == kReadyWaits) {
            vals[22] = 1.0f;
            break;
        }
        taskDelay(1);
    }
    const int32_t type = static_cast<int32_t>(vals[16]);
    const int32_t source1 = static_cast<int32_t>(vals[18]);
    const bool histoSource = source1 == MEAS_IND_HISTO_SLOT;
    const int32_t w1 = waveformOfSlot(vals[18]);
    const int32_t w2 = waveformOfSlot(vals[19]);
    const bool d1 = displayed(w1);
    const bool d2 = displayed(w2);

    if (type == 0 && lastMeas == 0)
        return 0;
    // Nothing is put out here; dsySyncAnnotation has done that when the state left ON.
    if (ExecAD.allDisplayState != kOn)
        return 0;
    ensureHandles();
    if (type == 0 || vals[20] == 0.0f) {
        if (lastMeas != 0)
            TurnIndicatorsOff(0, MEAS_IND_VIEWS);
        return 0;
    }
    // Without a delivered modes record the format counts as YT.
    const uint32_t delivered = DsyModesRTLPtr != nullptr ? DsyModesRTLPtr->format : dsyenum::YT_FORMAT;
    if (delivered != dsyenum::YT_FORMAT) {
        if (dsyExecGM()->format != delivered)
            TurnIndicatorsOff(0, MEAS_IND_VIEWS);
        return 0;
    }
    // DELAY and PHASE can go on with one of their two sources displayed; other types need source
    // 1, or the histogram mode switched on.
    if (type != DELAY && type != PHASE) {
        if ((!histoSource && !d1) || (histoSource && dsyExecHM()->state == kOff)) {
            TurnIndicatorsOff(0, MEAS_IND_VIEWS);
            return 0;
        }
    } else if ((!d1 && ptMeasIndTxtGlyphs[0][0].g.state == kOn) || (!d2 && ptMeasIndTxtGlyphs[0][1].g.state == kOn)) {
        // A label is still on for a source no longer displayed. Everything is cleared, and if the
        // other source remains, select() lights its glyphs again below.
        TurnIndicatorsOff(0, MEAS_IND_VIEWS);
        if (!d1 && !d2)
            return 0;
    }

    const bool hShown = histShown(pHHistogram);
    const bool vShown = histShown(pVHistogram);
    // A horizontal histogram uses vertical bars and a vertical one horizontal bars, so bar 0 of
    // each set tells which orientation was drawn last.
    const bool orientationKept = hShown == (dglMeasIndVBarGlyphs[0][0].g.state == kOn) &&
                                 vShown == (dglMeasIndHBarGlyphs[0][0].g.state == kOn);
    // Going from one waveform to another counts as the same selection: the glyphs stay on and the
    // drawing path moves them using the new index. Going to or from the histogram does not.
    const bool same = type == lastMeas && vals[17] == lastUnits &&
                      ((lastSource != MEAS_IND_HISTO_SLOT && !histoSource) ||
                       (lastSource == MEAS_IND_HISTO_SLOT && histoSource && orientationKept));
    if (!same) {
        TurnIndicatorsOff(0, MEAS_IND_VIEWS);
        lastMeas = type;
        lastSource = source1;
        lastUnits = vals[17];
    }

    if (histoSource) {
        // Histogram sources bypass select(); the horizontal histogram wins when both are shown.
        turnOnHistoIndicators(hShown ? dglMeasIndVBarGlyphs : dglMeasIndHBarGlyphs);
        return 0;
    }
    bool eye = false;
    const bool detailed = ExecAD.indicatorDetail == MEASindicDetailed;
    // Units of 1.0 mean absolute levels; other values count as percent. A type without indicators
    // stops here, its predecessor's glyphs already cleared.
    if (!select(type, detailed, vals[17] != 1.0f, d1, d2, &eye))
        return 0;
    if (eye) {
        UpdateMeasIndEyeArrows(w1, w2);
    } else {
        UpdateMeasIndHBars(w1, w2);
        UpdateMeasIndArrows(w1, w2);
    }
    return 0;
}
