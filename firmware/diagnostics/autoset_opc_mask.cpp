/*
 * Holds the flag's one definition; it starts out clear.
 */
#include "diagnostics/autoset_opc_mask.h"

uint8_t maskAutoset_ignore_AcqOPC = 0;
