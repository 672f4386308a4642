/*
 * Defines both autoset flags, cleared until an autoset sets them.
 */
#include "masks/mask_autoset_flags.h"

uint8_t doingMaskOffsetAdjust = 0;
volatile int32_t waitingForAutofitOnce = 0;
