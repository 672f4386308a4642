// The display's constraint and pseudo functions: the display format (YT, XY, XYZ)
// and what it allows, the fast-raster acquisition (Zvh) and the features it cannot
// run with, the display style, palettes and graticule.
#pragma once
#include <cstdint>

int32_t dsyFormatChange(int32_t argCount, void** args);
int32_t dsyMgrGratType(int32_t argCount, void** args);
int32_t dsyMgrPersistenceReset(int32_t argCount, void** args);
int32_t dsyMgrRefUpdate(int32_t argCount, void** args);
int32_t dsyMgrSetPaletteAndIntensity(int32_t argCount, void** args);
int32_t dsyMgrUIStyleGetPsd(int32_t argCount, void** args);
int32_t dsyMgrUIStyleSetPsd(int32_t argCount, void** args);
int32_t dsyMgrUsrPaletteReset(int32_t argCount, void** args);

int32_t zvhModeAndState(int32_t argCount, void** args);
int32_t zvhOnlyFeature(int32_t argCount, void** args);
int32_t zvhIncompatibleFeatureRequest(int32_t argCount, void** args);
int32_t zvhForceIncompatFeaturesOff(int32_t argCount, void** args);
