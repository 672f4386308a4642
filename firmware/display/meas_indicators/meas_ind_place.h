// Measurement indicators, placement: the indicator glyphs (level bars, time bars,
// arrows at extremes, reference-level labels with their shadows) per view (0 the
// main graticule, 1-4 the zoom views), where each switched-on view-0 glyph goes in
// the main view and in every zoom view shown, and the three drawing paths: bars
// with arrows and labels, eye indicators, histogram indicators. The selection
// (which glyphs are on) is meas_ind_update.h's. Display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyphLine;
struct DsyGlyphSimple;
struct DsyGlyphText;
struct DsyGlyphMgrHandle;

constexpr int MEAS_IND_VIEWS = 5;
constexpr int MEAS_IND_BARS = 4;
constexpr int MEAS_IND_ARROWS = 2;
constexpr int MEAS_IND_LABELS = 8;
// The histogram's slot id as a measurement source.
constexpr int32_t MEAS_IND_HISTO_SLOT = 22;

// Measurement type identifiers the indicators key on.
namespace measind {
enum : int32_t {
    MENIMUM = 1, MEXIMUM = 4, PK2PK = 7, HIGH = 9, LOW = 10, AMPLITUDE = 11, NCROSS = 17, PCROSS = 18,
    RISE = 26, FALL = 27, CAREA = 30, POVERSHOOT = 32, NOVERSHOOT = 33, BURST = 34, PWIDTH = 35, NWIDTH = 36,
    PERIOD = 37, FREQUENCY = 38, PDUTY = 39, NDUTY = 40, MEAN = 41, RMS = 42, CMEAN = 44, CRMS = 45,
    SIGMA1 = 54, SIGMA2 = 55, SIGMA3 = 56, STDDEV = 57, EYEHEIGHT = 58, EYEWIDTH = 59, PCTCROSS = 61,
    DISTDUTY62 = 62, DISTDUty = 63, QFACTOR = 64, PKPKNOISE = 65, RMSNOISE = 66, SNRATIO = 67, PKPKJITTER = 69,
    RMSJITTER = 70, EXTINCTRATIO = 72, EXTINCTPCT = 73, EXTINCTDB = 74, PTOP = 79, PBASE = 84,
    SIXSIGMAJIT = 95, DELAY = 126, PHASE = 128,
};
}  // namespace measind

// ---- Glyphs and their handles (created by CreateMeasIndHandles) ----
extern DsyGlyphLine dglMeasIndHBarGlyphs[MEAS_IND_VIEWS][MEAS_IND_BARS];
extern DsyGlyphLine dglMeasIndVBarGlyphs[MEAS_IND_VIEWS][MEAS_IND_BARS];
// Arrow 0 points down at a maximum, arrow 1 up at a minimum.
extern DsyGlyphSimple dglMeasIndUpDnGlyphs[MEAS_IND_VIEWS][MEAS_IND_ARROWS];
extern DsyGlyphText ptMeasIndTxtGlyphs[MEAS_IND_VIEWS][MEAS_IND_LABELS];
extern DsyGlyphText ptMeasIndTxt2Glyphs[MEAS_IND_VIEWS][MEAS_IND_LABELS];   // shadows
// Edge variants of the main view's arrows.
extern DsyGlyphSimple dglMeasIndUpDnLGlyphs[MEAS_IND_ARROWS];
extern DsyGlyphSimple dglMeasIndUpDnRGlyphs[MEAS_IND_ARROWS];
extern DsyGlyphMgrHandle* pMeasIndHBarHandles[MEAS_IND_VIEWS][MEAS_IND_BARS];
extern DsyGlyphMgrHandle* pMeasIndVBarHandles[MEAS_IND_VIEWS][MEAS_IND_BARS];
extern DsyGlyphMgrHandle* pMeasIndUpDnHandles[MEAS_IND_VIEWS][MEAS_IND_ARROWS];
extern DsyGlyphMgrHandle* pMeasIndTxtHandles[MEAS_IND_VIEWS][MEAS_IND_LABELS];
extern DsyGlyphMgrHandle* pMeasIndTxt2Handles[MEAS_IND_VIEWS][MEAS_IND_LABELS];
extern DsyGlyphMgrHandle* pMeasIndUpDnLHandles[MEAS_IND_ARROWS];
extern DsyGlyphMgrHandle* pMeasIndUpDnRHandles[MEAS_IND_ARROWS];

// ---- Drawing paths (waveform indexes of source 1 and source 2) ----
void UpdateMeasIndHBars(int32_t w1, int32_t w2);
void UpdateMeasIndArrows(int32_t w1, int32_t w2);
void UpdateMeasIndEyeArrows(int32_t w1, int32_t w2);
// The histogram's indicators on a bar set: dglMeasIndHBarGlyphs or dglMeasIndVBarGlyphs.
void turnOnHistoIndicators(DsyGlyphLine (*bars)[MEAS_IND_BARS]);

// The value scaled to an engineering prefix, the prefix in *suffix ('~' none).
float formatTextGlyph(float value, char* suffix);
// A label's width in pixels in its font.
int32_t dsyTxtGlyphLength(const DsyGlyphText* text);

// Whether a view is shown: the main one unless zoom takes the whole height, a
// zoom view when zoom and that view are on.
bool measIndViewServed(int32_t view);
// Records back at their templates, no handles. For tests.
void measIndPlaceReset();
