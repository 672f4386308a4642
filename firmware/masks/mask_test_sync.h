// The display executor's sync of the display block's mask test record: the mask
// test engine (mask_pass_fail.h) takes the record in, starting, stopping or
// resetting the test. dsySyncMaskTestMode is declared with the other sync
// functions (display/dsy_sync.h).
#pragma once
#include <cstdint>

#include "display/records/mask_test_mode_record.h"

// Resets the engine took from a new reset stamp (shell).
extern volatile int32_t maskTestStampResets;
