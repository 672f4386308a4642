/*
 * Logs the request to turn off histogram lines and changes nothing else.
 */
#include "display/dsy_hist_lines.h"

#include "display/dsy_draw.h"

void dsyTurnOffHistLines() { dsyRecordCall("dsyTurnOffHistLines"); }
