// The mask constraints and pseudo functions: selecting a mask (none, the user
// mask or a standard), the family lists, the optical filter, the bandwidth
// warning, inversion, copying a standard into the user mask, lock to waveform;
// starting the test and the count settings; the user-mask editor and its file.
// The selection globals (maskEnumId, maskEnumIdForAutoset,
// maskEnumIdForAutosetBackup, maskSelectionFromGPIB) and the standard-mask
// look-ups are the mask module's: masks/mask_selection.h.
#pragma once
#include <cstdint>

#include "masks/mask_selection.h"

// Selection.
int32_t maskSetSelectionHighPriority(int32_t argCount, void** args);
int32_t maskSetSelectionAfterHorzVert(int32_t argCount, void** args);
int32_t maskSelectionGPIBSetPsd(int32_t argCount, void** args);
int32_t maskSetStdListFromType(int32_t argCount, void** args);
int32_t maskFilterOption(int32_t argCount, void** args);
int32_t maskBandwidthWarn(int32_t argCount, void** args);
int32_t maskInvert(int32_t argCount, void** args);
int32_t maskCopyToUserMask(int32_t argCount, void** args);
int32_t maskLockToWfm(int32_t argCount, void** args);
int32_t maskRestoreLockToWfm(int32_t argCount, void** args);

// Test and count.
int32_t maskTestStart(int32_t argCount, void** args);
int32_t maskCountUserState(int32_t argCount, void** args);
int32_t maskCountReset(int32_t argCount, void** args);
int32_t maskCountThreshold(int32_t argCount, void** args);
int32_t maskCountSampleThreshold(int32_t argCount, void** args);
int32_t maskCountAuxOnFailure(int32_t argCount, void** args);
int32_t maskAutoFitSetDefaults(int32_t argCount, void** args);
int32_t maskAutosetSetDefaults(int32_t argCount, void** args);

// Editing and the user-mask file.
int32_t maskEditModeChange(int32_t argCount, void** args);
int32_t maskEditAddVertex(int32_t argCount, void** args);
int32_t maskEditDeleteVertex(int32_t argCount, void** args);
int32_t maskEditDeleteSegment(int32_t argCount, void** args);
int32_t maskEditSelectedSegment(int32_t argCount, void** args);
int32_t maskEditSelectedVertexChange(int32_t argCount, void** args);
int32_t maskEditVertexXGetPsd(int32_t argCount, void** args);
int32_t maskEditVertexYGetPsd(int32_t argCount, void** args);
int32_t maskEditVertexXSetPsd(int32_t argCount, void** args);
int32_t maskEditVertexYSetPsd(int32_t argCount, void** args);
int32_t maskIsEditingAllowedGetPsd(int32_t argCount, void** args);
int32_t maskForceNotifyPseudos(int32_t argCount, void** args);
int32_t maskEditSaveUserMask(int32_t argCount, void** args);
int32_t maskEditRecallUserMask(int32_t argCount, void** args);
int32_t maskUserUpdateMaskPre(int32_t argCount, void** args);
