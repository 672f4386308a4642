// The autoset manager's constraints. autosetExecute prepares the instrument for
// the real-time autoset (every change filed through autoset_change_setting so that
// it can be undone), hands over by setting the request to AUTOSETrtlStart, puts
// the temporary settings back once the real-time autoset reports AUTOSETrtlDone,
// and undoes the last autoset on request. Its 53 outputs are the settings of the
// slot table (kAutosetSlotOutput); the table entries point into them only while a
// call runs.
#pragma once
#include <cstdint>

#include "diagnostics/autoset_changes.h"

// Output (counted from 1 after the two trigger arguments) of each setting slot.
extern const int32_t kAutosetSlotOutput[AUTOSET_NUM_PPARAMS];
constexpr int32_t AUTOSET_EXECUTE_ARGS = 57;
constexpr int32_t AUTOSET_REQUEST_OUTPUT = 38;
constexpr int32_t AUTOSET_MASK_STATE_IN_OUTPUT = 43;    // ON/OFF, read at the start
constexpr int32_t AUTOSET_MASK_STATE_OUT_OUTPUT = 44;   // START/DONE, written at the end

// Vertical positions (divisions) of 1-4 autoset channels, in channel order.
extern const float autoset_vpos_list_array[4][4];

int32_t autosetExecute(int32_t argCount, void** args);
// Outputs: the user's autoset key request (read), autosetMgr_autosetInProgress;
// input: the mask state.
int32_t autosetBegin(int32_t argCount, void** args);
