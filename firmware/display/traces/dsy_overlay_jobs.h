// What the trace pipeline asks of the overlays drawn over the traces (markers,
// segmented time-stamp read-outs, mask
// items; the cursors and gates are in dsy_cursors.h, the zoom boxes in
// dsy_zoom_box.h) and of the settings they
// follow. In their least form until the overlays are built: every job is counted
// in the display's call log (dsy_draw.h) under its name, with the trace index, and
// draws nothing; the hooks add no work-list items. The display executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;

// ---- Work-list jobs.
// (Applying a trace to the mask is dsy_mask_support.h's; the locked-mask job is the
// mask display's dsyDrawLockedMask, mask_display.h.)

// (Frame hooks: dsyCheckWLAdds in dsy_cursor_ticks.h, dsyVLimitExtMarkers in
// dsy_vlimit_markers.h.)

// ---- Settings the overlays follow.
// (dsyRefPlaneActive, any reference trace on: dsy_trace_sup.h.)
// The mask-autofit pixel offsets a draw takes (cleared after use).
extern int16_t dsyAutofitHorzOffset;
extern double dsyAutofitVertOffset;
