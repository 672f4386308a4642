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
