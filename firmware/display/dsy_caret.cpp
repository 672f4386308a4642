#include "display/dsy_caret.h"

#include "display/dsy_draw.h"

void UpdateCaret() { dsyRecordCall("UpdateCaret"); }
