// Zoom computations for the zoom settings' constraint functions (and the cursor
// step conversions): the effective factor and position of a zoom relative to the
// acquisition through its zoom-on-zoom chain, the interpolation bound on a zoom
// factor, the reset of factors and positions, the locked moves of zooms, and the
// trace index of a waveform. Plain computations on the values the constraint
// passes; they run in "tmgr".
//
// Arrays are those of the zoom parameters: horizontal factors (i32) and positions
// (f32, percent of the source's view) and sources (ZOOMacq, ZOOM1-ZOOM4), 4 each;
// vertical factors (f32) and positions (f64), 48 each (element zoom x 12 + trace).
// The sources can be set remotely and need not form a tree: every walk up a chain
// stops after four steps, and a factor of 0 or less counts as 1 wherever it would
// divide, so no setting can hang or crash the task.
#pragma once
#include <cstdint>

constexpr int32_t ZOOM_LIB_ZOOMS = 4;
constexpr int32_t ZOOM_LIB_TRACES = 12;
constexpr int32_t ZOOM_FACTOR_LIST_MAX = 62;   // the database's longest value list

// The allowed horizontal factors of one zoom, as the database lists them (ascending).
struct ZoomFactorList {
    int32_t count;
    int32_t factors[ZOOM_FACTOR_LIST_MAX];
};

// Source number of a source enumerator: 0 for ZOOMacq, 1-4 for ZOOM1-ZOOM4, -1 for
// any other value.
int32_t zoomSourceNumber(uint32_t source);

// Effective horizontal factor and position (percent of the record) of zoom 0-3.
// False when the chain does not reach the acquisition within four steps (the
// outputs then hold what those steps gave).
bool zOnZHParam2Acq(const float* horzPos, const int32_t* horzFactors, const uint32_t* sources, int32_t zoom,
                    int32_t* factor, float* position);
// Effective vertical factor and position of zoom 0-3's trace 0-11; false as above.
bool zOnZVParam2Acq(const double* vertPos, const float* vertFactors, const uint32_t* sources, int32_t zoom,
                    int32_t trace, float* factor, double* position);

// Lowers factors[zoom] along its allowed list until at least five record points
// stay in view (points / (ancestors' factors x factor) >= 5); the smallest allowed
// factor when none does.
void zoomCheckInterpolationBounds(int32_t* horzFactors, int32_t zoom, const uint32_t* sources,
                                 const ZoomFactorList* list, int32_t points);
// The check for every zoom below `parent` (0 the acquisition, 1-4 a zoom), depth
// first; lists[i] is zoom i's allowed list.
void zoomRecursCheckInterpolationBounds(int32_t* horzFactors, int32_t parent, const uint32_t* sources,
                                        const ZoomFactorList* lists, int32_t points);

// Resets the zooms of `selection` (ZOOM1-ZOOM4, ZOOMall) to the defaults for
// *kind ZOOMresetAllWfms (every trace) or ZOOMresetLiveWfms (references keep
// their vertical settings), then sets *kind to ZOOMresetNoWfms. Another kind is
// logged and fails an assertion.
void zoomProcessZoomResetFactors(double* vertPos, float* vertFactors, float* horzPos, int32_t* horzFactors,
                                 const double* defVertPos, const float* defVertFactors, const float* defHorzPos,
                                 const int32_t* defHorzFactors, uint32_t* kind, uint32_t selection);

// After zoom `zoom` moved from previous[zoom] to horzPos[zoom]: scrolling stops at
// either end of the record; with locks[zoom] and enable ON the locked companions
// (same source, on in the display's copy) move along, keeping the spacing of their
// lock positions, or the move is cut where a companion would leave the record.
void zoomSetZoomHorzPos(float* horzPos, const float* previous, int32_t zoom, const uint32_t* locks,
                        uint32_t enable, const uint32_t* sources, uint32_t* direction);

// Trace index 0-11 of WFMch1..WFMref4; another value fails an assertion.
int32_t convertLastSelected(uint32_t waveform);
