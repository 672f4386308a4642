// Raster operations of the demultiplexers (their RASTCTRL word) and the demultiplexer
// side of acquisition-memory transfers.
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
// Programs the demultiplexers of the id map (up to four ids, 0 ends it) for a
// transfer of count 16-bit words from start, and starts their DMA operation.
void digDmaSetup(const int32_t* idMap, int32_t count, int32_t start);
// Reads count words of the demultiplexer data register (instance 0) into the
// buffer by programmed reads; returns count.
int32_t acqDmaXXX(uint16_t* buffer, int32_t count);
