// The video trigger's holdoff in fields and its trigger-on choices by scan type,
// the error system's pseudo parameters (report an error by writing its identifier,
// reset, the math syntax-error position) and the external application's knob and
// window events to the remote parsers.
#pragma once
#include <cstdint>

// Remote events of the external application.
constexpr int32_t EXTAPP_EVENT_KNOB = 468;        // "Knob/Quorrimel value changed"
constexpr int32_t EXTAPP_EVENT_APP_BUTTON = 469;  // "App button pressed"
constexpr int32_t EXTAPP_EVENT_MINIMIZED = 470;   // "MvlScope minimized"
constexpr int32_t EXTAPP_EVENT_RESTORED = 471;    // "MvlScope restored"

int32_t HDtrigMgrVidHoldoffGetPsd(int32_t argCount, void** args);
int32_t HDtrigMgrVidHoldoffSetPsd(int32_t argCount, void** args);
int32_t HDtrigMgrVideoHoldoffTime(int32_t argCount, void** args);
int32_t HDtrigMgrVideoScanType(int32_t argCount, void** args);
int32_t errorSysReportError(int32_t argCount, void** args);
int32_t errSysMathSyntaxErrIdxGetPsd(int32_t argCount, void** args);
int32_t errSysResetErrorState(int32_t argCount, void** args);
int32_t extAppMgrKnobChange(int32_t argCount, void** args);
