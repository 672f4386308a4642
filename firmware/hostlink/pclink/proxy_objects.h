// Screen objects the PC picks, drags and selects (gobj, sobj, robj, asel). Until
// the overlays publish their objects there is nothing to pick: these least forms
// answer that no object is there and change no setting.
#pragma once
#include <cstdint>

struct ProxyTouchableObjectData {
    uint32_t objectType;   // ObjectType, 0 to 42
    int32_t x;
    int32_t y;
};

// Status of an object request that found no object at the point.
constexpr uint32_t PROXY_OBJ_NONE = 1;

// gobj: the object at (x, y) into *out; 0 when one was found.
uint32_t proxyGetTouchedObject(uint32_t requestWord, int32_t x, int32_t y,
                               ProxyTouchableObjectData* out);
// sobj: moves the held object to (x, y).
uint32_t proxyMoveTouchedObject(int32_t x, int32_t y);
// robj: lets the held object go.
uint32_t proxyReleaseTouchedObject();
// asel: the area between the corners, of the kind in the selection word.
uint32_t proxyAreaSelect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t opType);
