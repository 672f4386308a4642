// Calibration constants as pseudo parameters, and the calibration manager's
// constraints around signal-path compensation (SPC).
//
// The pseudo functions forward to the calibration-constant store by the constant's
// name (a dbmsNString input), looking each store operation up in "Rtl_Dll" on
// every call; a missing table or entry stops the calling task. A store that
// refuses is logged, never a refused read or write: calibration constants are
// outside the database, and undoing the transaction would not undo them.
#pragma once
#include <cstdint>

// Get functions: args[0] the value (float*, int32_t*, int16_t* bits of the
// unsigned word, int16_t*, dbmsBlock*), args[1] the name. Always 0.
int32_t calConstFloatGetPseudo(int32_t argCount, void** args);
int32_t calConstLongGetPseudo(int32_t argCount, void** args);
int32_t calConstUwordGetPseudo(int32_t argCount, void** args);
int32_t calConstWordGetPseudo(int32_t argCount, void** args);
int32_t calConstBlockGetPseudo(int32_t argCount, void** args);

// Set functions, no outputs. The name comes first for float, long and unsigned
// word; the value first for word and block. Always 0.
int32_t calConstFloatSetPseudo(int32_t argCount, void** args);
int32_t calConstLongSetPseudo(int32_t argCount, void** args);
int32_t calConstUwordSetPseudo(int32_t argCount, void** args);
int32_t calConstWordSetPseudo(int32_t argCount, void** args);
int32_t calConstBlockSetPseudo(int32_t argCount, void** args);

// Reading calMgr_store (args[0], long) commits the factory calibration banks; the
// value read is the commit's result.
int32_t calMgrCalibrateStoreGetPseudo(int32_t argCount, void** args);

// Outputs: SPC-running indicator, set-up save request, set-up recall request,
// SPC flag, request state; input: warm-up state. START during warm-up reports
// error 3 and goes back to CALidle, otherwise moves on to CALrun; the CALrun pass
// saves the set-up into the SPC slot and selects the SPC horizontal
// configuration, the DONE pass recalls the slot and returns to the normal one.
int32_t calMgrCalibrate(int32_t argCount, void** args);
// Outputs: request state, set-up save request, set-up recall request,
// SPC-running indicator, SPC flag. The same passes for the skew adjustment,
// started locally (START) or remotely (STARTgpib).
int32_t calMgrAdjustSkew(int32_t argCount, void** args);
// Outputs: the cold-start request (read only), the indicator: ON while START.
int32_t calMgrColdStart(int32_t argCount, void** args);
// Outputs: the gain-policy value (read only), the indicator: ON for ON or OFF.
int32_t calMgrNoisyGain(int32_t argCount, void** args);
