// What the PCI acquisition interface needs of the display driver: its interrupt
// handler (display/driver), the hand-written start of a linked transfer to the
// display, and a debug hook.
#pragma once
#include "vxWorks.h"

// Display word 0x03 (interrupt status and mask) and 0x76 (trace engine data port)
// of the display controller at bus 0x80100400.
constexpr UINT32 DSY_BUS_BASE = 0x80100400;
constexpr UINT32 DSY_INTR_MASK_WORD = 0x03;
constexpr UINT32 DSY_TRACE_DATA_WORD = 0x76;

// Display interrupt handler (interrupt level): serves the controller's pending
// sources and releases the tasks that wait for them.
void dsyIntrHdlr();

// Writes the first 2 samples (4 when samples is 4-byte aligned; fewer when count is
// smaller) through the trace data port, re-arms the display's DMA for the rest and
// returns how many it wrote; the linked DMA to the display then carries on after
// them (defined with the trace loaders, display/driver/dsy_trace_load.cpp).
int dsyTRHandleShortPage(void* samples, int count);

// Numbered trace point of the display code: returns code, does nothing else
// (defined with the display's other debugging entries, dsy_timers.cpp).
int dsyDbgFcn2(int code, int value);
