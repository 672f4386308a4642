#include "proxy_objects.h"

uint32_t proxyGetTouchedObject(uint32_t, int32_t, int32_t, ProxyTouchableObjectData*)
{
    return PROXY_OBJ_NONE;
}

uint32_t proxyMoveTouchedObject(int32_t, int32_t) { return PROXY_OBJ_NONE; }

// Nothing is held, so there is nothing to let go of.
uint32_t proxyReleaseTouchedObject() { return 0; }

uint32_t proxyAreaSelect(int32_t, int32_t, int32_t, int32_t, uint32_t) { return PROXY_OBJ_NONE; }
