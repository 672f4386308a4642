// Raster operations of the demultiplexers (their RASTCTRL word).
#pragma once
#include <cstdint>

constexpr int32_t RAST_OP_DMA = 0x80;     // DMA raster operation
constexpr int32_t RAST_OP_TPOS = 0x8000;  // trigger-position raster operation

// Busy-waits the configured port handshake time (pdWait microseconds).
void zvhWait();
// Starts the DMA raster operation on the demultiplexers of the mask.
void startDma(int32_t mask);
// Issues the trigger-position raster operation on the demultiplexers of the mask.
void callTpos(int32_t mask);
// Stops the raster operations (clears their run bits) after the handshake wait.
void rastKill(int32_t mask);
