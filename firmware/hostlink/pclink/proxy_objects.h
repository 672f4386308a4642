// Screen objects the PC picks and drags (gobj, sobj, robj): the picking state of
// the reader task, the touched-object data of a grab and the hit tests over the
// pixel positions the display publishes in the dsyMgr_dmi... parameters.
#pragma once
#include <cstdint>

// The objects the PC can hold; the waveform order 0-11 is that of WFMch1..WFMref4.
enum ObjectType : int32_t {
    CH1_HANDLE = 0, CH2_HANDLE, CH3_HANDLE, CH4_HANDLE,
    MATH1_HANDLE, MATH2_HANDLE, MATH3_HANDLE, MATH4_HANDLE,
    REF1_HANDLE, REF2_HANDLE, REF3_HANDLE, REF4_HANDLE,
    CURSOR1_HBAR = 12, CURSOR2_HBAR,
    CURSOR1_VBAR = 14, CURSOR2_VBAR,
    CURSOR1_SCREEN = 16, CURSOR2_SCREEN,
    HREF_CARET = 18,
    BTRIG_LEVEL = 19,
    ATRIG_EDGE_LEVEL = 20,
    ATRIG_PULSE_LEVEL = 21,
    RUNT_HIGH = 22, RUNT_LOW,
    TRANSITION_HIGH = 24, TRANSITION_LOW,
    SETHOLD_DATA = 26, SETHOLD_CLOCK,
    LOGIC_CH1 = 28, LOGIC_CH2, LOGIC_CH3, LOGIC_CH4,
    SERIAL_DATA = 32,
    SERIAL_CLOCK = 33,
    COMM_LEVEL = 34,
    COMM_HIGH = 35, COMM_LOW,
    ZOOM_IND1 = 37, ZOOM_IND2, ZOOM_IND3, ZOOM_IND4,
    SELECTED_VERTEX = 41,
    NO_OBJECT = 42,
};

constexpr int32_t PROXY_MAX_OUTLINE_POINTS = 10;

// What a grab answers, in the order of the gobj reply.
struct ProxyTouchableObjectData {
    uint32_t updateRate;   // always 50
    int32_t bLeft, bTop, bRight, bBottom;
    uint32_t pointCount;   // 0 to 10
    int32_t polyX[PROXY_MAX_OUTLINE_POINTS];
    int32_t polyY[PROXY_MAX_OUTLINE_POINTS];
    int32_t direction;     // 0 up and down, 1 left and right, 2 both
    int32_t bAssignKnobs;  // always 1
    int32_t indexMPK;      // element of the knob parameters, -1 when none
    int32_t setParamMPK1, getParamMPK1;
    int32_t setParamMPK2, getParamMPK2;
};

enum ProxyObjectStatus : uint32_t {
    PROXY_OBJ_OK = 0,
    PROXY_OBJ_HELD_STATE = 4,   // gobj while held (and released), robj/sobj with nothing held
    PROXY_OBJ_NONE = 5,         // nothing under the pointer
};

struct LastTouchedInZoomType {
    int32_t inZoom;      // 0 main pane, 1 zoom pane
    int32_t zoomIndex;   // 0-3
};

struct LastTouchedHotSpotType {
    int32_t x, y;
};

// Module-wide, used by the reader task only.
struct ProxyPickingState {
    int64_t heldRequest = -1;   // request word of the grabbing gobj, -1 when nothing is held
    int32_t lastTouched = NO_OBJECT;
    LastTouchedInZoomType inZoom = {0, 0};
    LastTouchedHotSpotType hotSpot = {0, 0};
};
extern ProxyPickingState proxyPicking;

// Height and offset (from the graticule top) of a pane as zoom and the split
// make it: inZoom 0 the main pane, 1 the zoom pane (height 0 with zoom off).
struct ProxyPane {
    int32_t height;
    int32_t offset;
};
ProxyPane determinePixelsCountAndOffset(int32_t inZoom);
// The pane a graticule-relative row lies in (its inZoom into *inZoom).
ProxyPane determinePixelsCountAndOffsetForRow(int32_t row, int32_t* inZoom);

// Waveform enumerator of a handle kind 0-11, and back (any other enumerator is 7).
uint32_t objectTypeToWfmEnum(int32_t kind);
int32_t wfmEnumToObjectType(uint32_t wfm);

// A cursor bar's row: position parameter, cursor, pane, zoom, element, kind.
struct CursorBarData {
    uint32_t positionParam;
    int32_t cursor;
    int32_t inZoom;
    int32_t zoomIndex;
    int32_t element;
    int32_t kind;
};
constexpr int32_t PROXY_CURSOR_BAR_ROWS = 10;
extern const CursorBarData hbarData[PROXY_CURSOR_BAR_ROWS];
extern const CursorBarData vbarData[PROXY_CURSOR_BAR_ROWS];

// Checkers, in the order a grab asks them: each answers an ObjectType, NO_OBJECT
// for none, and on a hit fills proxyPicking's in-zoom and hot spot.
int32_t checkForHandle(int32_t x, int32_t y);
int32_t checkForCursors(int32_t x, int32_t y);
// The bar checkers answer the row of the table that was hit, -1 for none;
// onlyRow >= 0 tests that row alone.
int32_t checkForHorizCursor(int32_t x, int32_t y, int32_t startRow, bool spanning, int32_t onlyRow);
int32_t checkForVerticalCursor(int32_t x, int32_t y, int32_t startRow, bool spanning);
int32_t checkForTrigLevel(int32_t x, int32_t y);
// Whether the A marker (index 0-3) or the B marker of a pane is under the pointer;
// its row into *levelRow.
bool checkSpecificTriggerThres(int32_t x, int32_t y, bool bMarker, int32_t inZoom, int32_t index,
                               int32_t* levelRow);
int32_t checkForZoomBoxInd(int32_t x, int32_t y);
int32_t checkForSelectedVertix(int32_t x, int32_t y);
int32_t checkForHRef(int32_t x, int32_t y);

bool hitTestHandle(int32_t x, int32_t y, int32_t handleRow);
bool hitTestCursors(int32_t across, int32_t along, int32_t position, int32_t spanLow, int32_t spanHigh);
bool hitTestTrigLev(int32_t x, int32_t y, int32_t levelRow, bool bMarker);
bool hitTestZoomInd(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t length);
bool hitTestSelVertex(int32_t x, int32_t y, int32_t vx, int32_t vy);

// Fill the touched-object data of the last touched kind.
void setTouchedObjectShape(ProxyTouchableObjectData* data);
void setTouchedObjectExtent(ProxyTouchableObjectData* data);
void setTouchedObjectMPKs(ProxyTouchableObjectData* data);
// The outline of a horizontal bar at the hot spot's row.
void horzBarObject(ProxyTouchableObjectData* data);

// Zoom-indicator length in pixels of zoom k (500 / horizontal factor, at least 11).
int32_t zoomIndicatorLength(int32_t zoom);

// Non-zero: the knob fields of the AMI-type communication thresholds are filled.
extern int32_t EnableCommMPKs;
