// The display transforms: per view (0 the main graticule, 1-8 the zooms) and trace
// index (0-11), how a trace's seconds, vertical units, percent of the record and
// divisions map onto columns and rows of the 500-column waveform area, as the
// trace was last drawn; and the two graticule records.
//
// Locking: the table is written in the display executor's task and read there and
// from other tasks (histogram measurements in the math task, zoom-gated saves in
// "tmgr"). Every write goes through dsyTxPutEntry or the updates below and every
// read through dsyTxGetEntry or a conversion, each under one lock, so a reader
// never sees half of a redraw's values.
#pragma once
#include <cstdint>

constexpr int DSY_TX_VIEWS = 9;
constexpr int DSY_TX_WAVEFORMS = 12;

struct DsyTxEntry {
    double horzPos;            // screen position of the horizontal reference, percent
    double shownPos;           // 100 - the waveform's display focus point, percent
    double horzZoom;           // horizontal zoom factor
    double vertPos;            // added to the requested vertical position, divisions
    float vertZoom;            // vertical zoom factor
    uint8_t countsValid;       // the averaged intensity counts below are valid
    int32_t minCount;          // running average of the accumulation's minimum count
    int32_t maxCount;          // running average of its maximum count
    int32_t zoomTraceNum;      // trace id (+1) a zoomed drawing of this trace uses
    uint32_t points;           // samples drawn
    double compression;        // samples per column
    uint32_t firstSample;      // first sample drawn
    int32_t startColumn;       // column of the record start, may be negative
    int32_t visibleStartColumn;   // first column drawn (0 to 500)
    double divToRowScale, divToRowOffset;       // row = scale x divisions + offset
    double unitsToRowScale, unitsToRowOffset;   // row = scale x user units + offset
    double pctToColScale, pctToColOffset;       // column = scale x percent + offset
    double secPerColumn, colOffset;             // column = seconds / secPerColumn + offset
    double trigPos;                // trigger delay, percent of the record
    double samplesPerColPerPoint;  // (horizontal scale / 50) / point density / sample interval
};

struct DsyGratTxRecord {
    int32_t bottomRow;
    int32_t height;   // rows
};

// [view][trace]; read it in the display executor's task only, and write it only
// through dsyTxPutEntry (readers elsewhere take dsyTxGetEntry).
extern DsyTxEntry DsyTx[DSY_TX_VIEWS][DSY_TX_WAVEFORMS];
// 0 the main graticule, 1 the zoom graticule.
constexpr int DSY_GRAT_MAIN = 0;
constexpr int DSY_GRAT_ZOOM = 1;
extern DsyGratTxRecord DsyGratTx[2];

// A consistent copy of one entry, and its replacement as one change. A view or
// trace outside the table fails an assertion.
DsyTxEntry dsyTxGetEntry(int32_t trace, int32_t zoom);
void dsyTxPutEntry(int32_t trace, int32_t zoom, const DsyTxEntry& entry);
DsyGratTxRecord dsyTxGetGrat(int32_t which);

// In all 108 entries: divisions-to-row (400, 0), units-to-row (1, 0),
// percent-to-column (500, 0), time (1, 0), trigger position 0.
void dsyInitDsyTxFields();
// Both graticule records for a zoom state: zoom off (442, 400) and (0, 0); on with
// a 50 % zoom graticule (242, 200) and (446, 200); 80 %: (122, 80) and (446, 320);
// any other size (442, 400) twice.
void dsyTxSetGratForZoom(bool zoomOn, int32_t zoomSizePercent);
// The same from the display's copy of the general zoom record.
void dsyUpdateGratTxfm();

// ---- Conversions (trace index, zoom number, value); rows and columns are
// truncated toward zero ----
int32_t dsyTxTimeToColumn(int32_t trace, int32_t zoom, double seconds);
// The column may be fractional (a histogram's mean position).
double dsyTxColumnToTime(int32_t trace, int32_t zoom, double column);
int32_t dsyTxPctToColumn(int32_t trace, int32_t zoom, double percent);
int32_t dsyTxPctToScreenColumn(int32_t trace, int32_t zoom, double fraction);
// The trigger's screen position in percent, from the trace's main entry.
double dsyTxTimeToPct(int32_t trace, int32_t zoom, double seconds);
int32_t dsyGetTCoff(int32_t trace, int32_t zoom);
int32_t dsyTxDivToRow(int32_t trace, int32_t zoom, double divisions);
// Rounded: adds 0.5 and truncates (12.5 gives 13, -12.5 gives -12).
int32_t dsyTxVUnitsToRow(int32_t trace, int32_t zoom, double units);
double dsyTxRowToVUnits(int32_t trace, int32_t zoom, int32_t row);
int32_t dsyTxGratPctToRow(int32_t trace, int32_t zoom, double fraction);
double dsyTxGratPctToVUnits(int32_t trace, int32_t zoom, double fraction);
// The value rounded to the nearest integer in the current rounding mode.
double frint(double value);
