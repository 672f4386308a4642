// The zoom manager's constraints: the last activated zoom, the zoom-on-zoom
// tree, the zoom state and its buttons, horizontal positions and factors with
// the measurement gate that follows a zoom, vertical factors and reset factors.
// Argument bindings are in the comments of the definitions.
#pragma once
#include <cstdint>

int32_t zoomMgrActivatedZoom(int32_t argCount, void** args);
int32_t zoomMgrZonZSource(int32_t argCount, void** args);
int32_t zoomMgrZonZTree(int32_t argCount, void** args);
int32_t zoomMgrSetState(int32_t argCount, void** args);
int32_t zoomMgrUIButtonPressed(int32_t argCount, void** args);
int32_t zoomMgrUIhorzPosSetPseudo(int32_t argCount, void** args);
int32_t zoomMgrSetHorzPos(int32_t argCount, void** args);
int32_t zoomMgrSetHorzScale(int32_t argCount, void** args);
int32_t zoomMgrVertScale(int32_t argCount, void** args);
int32_t zoomMgrProcessResetFactors(int32_t argCount, void** args);
