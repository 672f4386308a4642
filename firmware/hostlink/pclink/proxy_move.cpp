#include "proxy.h"

// Least forms until the movers are built: nothing moves.
uint32_t Proxy::processSetObjectCommand(const ProxyRequestData&)
{
    return proxyPicking.heldRequest < 0 ? PROXY_OBJ_HELD_STATE : PROXY_OBJ_NONE;
}

uint32_t Proxy::processAreaSelectCommand(const ProxyRequestData&) { return PROXY_OBJ_NONE; }
