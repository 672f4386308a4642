// Hi-res samples arrive as unsigned raw sums; this turns them into signed records.
#pragma once
#include <cstdint>

// In place, count samples: raw 0 gives -32767; otherwise g = c * (scale >> 16) +
// c * (scale & 0xFFFF) / 65535 + 128, and g above 0xFEFF gives 32767, else g with
// bit 15 inverted (offset binary to signed). scale is 16.16 fixed point.
void scaleHiResWaveform(int16_t* record, int32_t count, int32_t scale);
