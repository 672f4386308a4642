// The acquisition manager's constraints and readouts: run state, stop-after mode
// and acquisition type kept consistent with the horizontal set-up, the readouts
// (rates, intervals, durations, ratios, counts) derived from the time-base node,
// and the single sequence handed to the remote interface's operation-complete
// bookkeeping.
#pragma once
#include <cstdint>

// The pipe sample interval (s) above which automatic roll mode is entered;
// doubled in high-resolution mode. Nothing in the firmware writes it.
extern double enterRollAtSampleInterval;

int32_t AcqMgrSetRunStopOpcInfo(int32_t argCount, void** args);
int32_t acqMgrAcqCountGet(int32_t argCount, void** args);
int32_t acqMgrDeactivateMathForPixmaps(int32_t argCount, void** args);
int32_t acqMgrForceNotifyAcqPseudos(int32_t argCount, void** args);
int32_t acqMgrSetAcqType(int32_t argCount, void** args);
int32_t acqMgrSetRunStop(int32_t argCount, void** args);
int32_t acqOrrFilter(int32_t argCount, void** args);
int32_t acqZizIRCompatibility(int32_t argCount, void** args);

int32_t acqMgrDisplayRealSplRtGetPsd(int32_t argCount, void** args);
int32_t acqMgrDisplaySplIntvlGetPsd(int32_t argCount, void** args);
int32_t acqMgrInterpRatioGetPsd(int32_t argCount, void** args);
int32_t acqMgrMainDurationGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainEtRatioGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainIlvRatioGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainRealSplRtGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainReqSplRtGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainSIsettingGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainSmplIntvlGetPseudo(int32_t argCount, void** args);
int32_t acqMgrMainTimeOf1stPntGetPsd(int32_t argCount, void** args);
int32_t acqMgrMainViewSizeGetPseudo(int32_t argCount, void** args);
int32_t acqMgrUIAcqCountGetPseudo(int32_t argCount, void** args);
int32_t acqMgrUIRepetGetPsd(int32_t argCount, void** args);
int32_t acqMgrUIRepetSetPsd(int32_t argCount, void** args);
int32_t acqMgrUIRunStopGetPseudo(int32_t argCount, void** args);
int32_t acqMgrUISingleSeqGetPseudo(int32_t argCount, void** args);
