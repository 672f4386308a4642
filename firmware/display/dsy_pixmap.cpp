/*
 * Logs a pixmap draw with its trace identifier, so setup must not be null.
 */
#include "display/dsy_pixmap.h"

#include "display/dsy_draw.h"
#include "display/driver/dsy_trace_setup.h"

void dsyCookPixmap(const WfmFacade*, DsyTraceSetup* setup, DsyTxEntry*, int32_t) { dsyRecordCall("dsyCookPixmap", setup->usTraceID); }
