// Segmented acquisition (Trevanish): the frame count against memory and math, the
// modes that cannot run with it, the frame numbers the user sees (shown from 1,
// stored from 0) and how tracked frames move together, and the time-stamp query.
#pragma once
#include <cstdint>

int32_t trevanishCountConstraint(int32_t argCount, void** args);
int32_t trevanishCompatibility(int32_t argCount, void** args);
int32_t trevanishAffectsMath(int32_t argCount, void** args);
int32_t trevanishActivationState(int32_t argCount, void** args);
int32_t TrevanishStartFrameConstraint(int32_t argCount, void** args);
int32_t trevanishForceNotifyPseudos(int32_t argCount, void** args);
int32_t trevanishRefWfmConstraint(int32_t argCount, void** args);
int32_t trevanishTsQueryResultsRcvd(int32_t argCount, void** args);

int32_t trevanishNumFramesGetPseudo(int32_t argCount, void** args);
int32_t trevanishNumFramesSetPseudo(int32_t argCount, void** args);
int32_t trevanishSelFrameGetPseudo(int32_t argCount, void** args);
int32_t trevanishSelFrameSetPseudo(int32_t argCount, void** args);
int32_t trevanishStartFrameGetPsd(int32_t argCount, void** args);
int32_t trevanishStartFrameSetPsd(int32_t argCount, void** args);
int32_t trevanishRefFrameGetPseudo(int32_t argCount, void** args);
int32_t trevanishRefFrameSetPseudo(int32_t argCount, void** args);
int32_t trevanishRefWfmGetPseudo(int32_t argCount, void** args);
int32_t trevanishRefWfmSetPseudo(int32_t argCount, void** args);
int32_t trevanishTrackGetPseudo(int32_t argCount, void** args);
int32_t trevanishTrackSetPseudo(int32_t argCount, void** args);
