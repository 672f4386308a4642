// The zoom library: zoom windows 0-3 in acquisition terms through their
// zoom-on-zoom chains, the interpolation bounds of their factors, reset factors
// and positions. The arrays are those of the zoom parameters: horizontal factors
// and positions and sources (4 each, sources ZOOMacq or ZOOM1-ZOOM4), vertical
// factors and positions (48, element 12 x zoom + waveform).
#pragma once
#include <cstdint>

#define ZOOM_WINDOWS 4
#define ZOOM_WAVEFORMS 12

struct ZoomHorizontal {
    int32_t* factors;
    float* positions;
    const uint32_t* sources;
};

// The source zoom (0-3) of a zoom, -1 for the acquisition or a value outside
// the list.
int32_t zoomSourceIndex(uint32_t source);

// The window of zoom `zoom` in acquisition terms: the product of the factors
// along its chain and the centre in percent of the record. False (outputs
// untouched) for a zoom outside 0-3 or a circular chain.
bool zOnZHParam2Acq(const int32_t* factors, const float* positions, const uint32_t* sources, int32_t zoom,
                    int32_t* factorOut, double* positionOut);

// Limits the factor of `zoom` so that its factor in acquisition terms stays
// within 1..maxFactor over its parent's. True when the factor changed.
bool zoomCheckInterpolationBounds(const ZoomHorizontal& h, int32_t zoom, int32_t maxFactor);
// The same for the zoom and every zoom whose chain runs through it.
bool zoomRecursCheckInterpolationBounds(const ZoomHorizontal& h, int32_t zoom, int32_t maxFactor);

// Reset choice ZOOMresetAllWfms or ZOOMresetLiveWfms (the channels only), for
// ZOOM1-ZOOM4 or ZOOMall: horizontal factor 1 at 50 %, and vertical factor 1 at
// position 0 for the waveforms chosen. Any other choice changes nothing.
void zoomProcessZoomResetFactors(const ZoomHorizontal& h, float* vertFactors, double* vertPositions,
                                 uint32_t resetChoice, uint32_t whichZoom);

// The horizontal position of `zoom`, held within 0-100 %.
void zoomSetZoomHorzPos(float* positions, int32_t zoom, double position);

// Set during a recall with zoom on, so that the display keeps the zoom
// positions it is given instead of re-centring them.
extern int32_t dsyRefreshLockPos;
