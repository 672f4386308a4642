// Moving the held screen object (sobj) and turning a rectangle the user drew into
// a setting (asel). Pixel positions become the settings that place the object: a
// vertical position in divisions, a voltage, a time, a percentage, zoom factors.
// Settings are read through the check-point view and every change is one direct
// set through the proxy, applied and waited for; the PC sees the result through
// the ordinary change notifications. Runs in the host-link reader task.
#pragma once
#include <cstdint>

#include "paramdb/isdb_facade.h"

// A move or area that cannot be turned into a setting (a view size of 0, a
// rectangle without width or height, an unknown selection kind); the status codes
// of a grab are those of proxy_objects.h.
constexpr uint32_t PROXY_OBJ_REJECTED = 6;

// The graticule in screen pixels; the movers work relative to its top left corner.
constexpr int32_t PROXY_GRAT_LEFT = 24;
constexpr int32_t PROXY_GRAT_TOP = 42;
constexpr int32_t PROXY_GRAT_WIDTH = 500;
constexpr int32_t PROXY_GRAT_HEIGHT = 400;

// What the grab left behind: the object's kind (0-41) and the pane it was hit in.
struct ProxyGrab {
    int32_t kind;
    int32_t inZoom;      // 0 main pane, 1 zoom pane
    int32_t zoomIndex;   // 0-3
};

// Where the movers read and what they set through; null restores the check-point
// view and cvxProxySetParameter.
using ProxyMoveSetter = void (*)(uint32_t paramId, int32_t elem, uint32_t size, void* data);
void proxyMoveUseAccess(IsdbFacadeInterface* reader, ProxyMoveSetter setter);

// Number of horizontal divisions the waveform's record fills; may be 0.
int32_t getViewSize(int32_t kind);
// Volts of graticule row y and seconds of graticule column x for waveform kind
// 0-11, in the main pane or in the pane of the grab's zoom.
double convertPixelLocationToVoltage(int32_t kind, int32_t y, int32_t inZoom, int32_t zoomIndex);
double convertPixelLocationToTime(int32_t kind, int32_t x, int32_t inZoom, int32_t zoomIndex);
// The vertical position a zoom's handle sits at, through its chain of sources.
double getZoomPosition(int32_t kind, int32_t zoomIndex);

// The zoom factor tables: the first vertical factor not above ratio (1 below
// 1.1); the first horizontal factor f with width <= full / f (1 when none fits).
double calcVertZoomFactor(double ratio);
int32_t calcHorzZoomFactor(int32_t width, int32_t full);

// The movers, on graticule-relative positions.
void setHandlePosition(const ProxyGrab& grab, int32_t y);
void setCursorPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, int32_t x, int32_t y);
void setTrigLevPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, int32_t y);
void setZoomBoxIndicatorPosition(int32_t kind, int32_t x);
void setSelectedVertexPosition(int32_t x, int32_t y);
// 0, or PROXY_OBJ_REJECTED when channel 1's view size is 0.
uint32_t setHRefPosition(int32_t x);
void setWfmPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, double position);

// A zoom box from a graticule-relative rectangle in a pane of height h.
void doZoom(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t h, int32_t zoomIndex, int32_t source,
            bool zoomOnZoom);

// sobj of the grab to screen position (x, y): 0, or PROXY_OBJ_REJECTED. The
// proxy's processSetObjectCommand calls it with the picking state's grab.
uint32_t proxyMoveObject(const ProxyGrab& grab, int32_t x, int32_t y);
// asel of the screen rectangle; the kind is the selection word's lowest byte.
// 0, or PROXY_OBJ_REJECTED (nothing changed). The proxy's
// processAreaSelectCommand calls it.
uint32_t proxyAreaSelect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t opType);
