// The display formats of the fast raster and their set-up entry points: YT (one
// raster per channel or per digitizer), the chopped YT test format, XY, the double XY
// format and XYZ; the shell commands that change one setting and set up again.
// setupZvh and unVrsk (zvh_state.h) are the horizontal system's entries.
#pragma once
#include <cstdint>

// Switch: the chopped YT test format (two channels share a demux).
extern int32_t zvhTestChop;

void ytIt();
void zvhChopModeSetup();
void zvhUnChopModeSetup();
int32_t zvhSetChopChannelPriority(int32_t a, int32_t b);
void setupXYmode(uint32_t format, int32_t numXys);
void setupForXY();
void setupForXYXY();
void setupForXYZ();
void xyIt();
void xyzIt();
void xyxyIt();
// Shell commands.
void timePerDivIt(int32_t index);
void pkDetIt(int32_t index);
// A mask of 0 means channel 1; above 15 or negative is refused with a message.
void channelsOn(int32_t mask);
void chansIt(int32_t mask);
