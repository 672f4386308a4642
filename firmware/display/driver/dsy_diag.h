// Small diagnostic entries of the display controller (kernel shell and power-up
// tests).
#pragma once
#include <cstdint>

// 0 when DGEcho gives back 0xA55A and then 0x5AA5, else 1 (at the first mismatch).
int32_t dsyDITest();
uint16_t dsyDIMaskId();
int32_t dsyDIProbeColor();   // 1: a colour display
int32_t dsyDIProbeType();    // 2
void dsyWRCpySel(uint16_t value);
// A line of value into text plane 1, offset by (24, 24); the first point only
// when drawFirst is non-zero.
void draw_line_noClip(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t drawFirst, uint8_t value);
void dsyCWDrawLine();
// Diagnostic traces of raw samples with the default trace record: appended to the
// update plane after a plain copy (no static planes), or replacing its contents
// after a clear. The trace drawing's result (-1 without samples).
int dsyCWAppend(const int16_t* samples);
int dsyCWReplace(const int16_t* samples);
