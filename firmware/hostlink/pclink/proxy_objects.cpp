#include "proxy.h"

ProxyPickingState proxyPicking;
int32_t EnableCommMPKs = 1;

uint32_t Proxy::processGetObjectCommand(const ProxyRequestData&, ProxyTouchableObjectData& data)
{
    data = {};
    data.updateRate = 50;
    return PROXY_OBJ_NONE;
}

uint32_t Proxy::processReleaseObjectCommand(const ProxyRequestData&)
{
    proxyPicking.lastTouched = NO_OBJECT;
    proxyPicking.inZoom = {0, 0};
    if (proxyPicking.heldRequest < 0)
        return PROXY_OBJ_HELD_STATE;
    proxyPicking.heldRequest = -1;
    return PROXY_OBJ_OK;
}
