// What the display does without a waveform: the display executor's fast and slow
// timers, the acquisition-mode sync, the acquisition-preview watchdog and the
// display's debugging entries. The acquisition resets are in dsy_acq_reset.h. The
// display executor's task, except the watchdog routine (interrupt level).
#pragma once
#include <cstdint>

// The value an acquisition reset puts into dsyAcqResetOccurred (4: just reset).
extern int32_t dsyZVHPersistClears;
// Bit 0: the end of the settings batch sends the display mode change.
extern int16_t dsySendModeChangeAtSyncingDone;
// Requests the zoom-box and cursor hooks read: redraw the zoom boxes; redraw the
// cursors from the work list (a countdown, 2 when set). dsyCursorUpdateNeeded is
// also written by the acquisition resets, under the reset lock (dsy_acq_reset.h).
extern int32_t dsyRedrawZoomBox;
extern volatile int32_t dsyCursorUpdateNeeded;
// The two segmented time-stamp read-outs must be sent together.
extern int32_t dsyTrevanishReadOutSyncNecessary;

void dsySyncSlowTimer();
void dsySyncFastTimer();
// dsySyncAcqMode (dsy_sync.h) applies the acquisition-mode record here.

// The preview watchdog: created once by the display's start-up (an assertion when
// it cannot be); started for (clock rate x 0.045, truncated) + 1 ticks.
struct wdog;
extern wdog* dsyAcqPreviewWDog;   // the kernel's WDOG_ID
void dsyCreatePreviewWatchdog();
void dsyPreviewStartTimer();
void dsyPreviewCancelTimer();
int32_t dsyPreviewTimeout();
// Ticks of the last start (0 before the first).
int32_t dsyPreviewLastDelay();

// ---- Debugging entries for the kernel shell; the first three are trace points
// that return their first argument (dsyDbgFcn2 is declared in dsy_pai_hooks.h).
int dsyDbgFcn(int code);
int dsyDbgFcn3(int code, int value1, int value2);
extern int32_t dsyDbgSDTFlag;
// With dsyDbgSDTFlag set: logs the text (dsyDbgSDT) or the format with its values
// (dsyDbgSDT2) through the kernel log.
void dsyDbgSDT(const char* text, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0);
void dsyDbgSDT2(const char* format, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0);
constexpr int DSY_SAMPLE_WFM_POINTS = 512;
extern int16_t SampleWfm[DSY_SAMPLE_WFM_POINTS];
// Kind 0: (i mod 125) - 50; kind 1: (i mod 25) + 5.
void initSampleWfm(int32_t kind);
