// Transfers from the demultiplexers' acquisition memory into processor memory:
// acquired records (setup, gets, stop), straight into the caller's buffer (mode 1)
// or in 6000-word chunks through two bounce buffers (mode 2), and one-shot block
// reads from an explicit address. One lock serialises them; the global state is only
// touched while it is held. Counts and addresses are in 16-bit words.
#pragma once
#include <cstdint>

constexpr int32_t ACQDMA_INACTIVE = 0;
constexpr int32_t ACQDMA_DIRECT = 1;
constexpr int32_t ACQDMA_DOUBLE_BUFFERED = 2;
constexpr int32_t ACQDMA_CHUNK_WORDS = 6000;

extern int32_t acqDmaMode;
extern int32_t pseudo_acq_dma;   // non-zero: programmed reads instead of DMA
extern uint16_t* acqDmafPtr[2];  // bounce buffers of mode 2
// 20-microsecond polls of a busy DMA channel before a mode-2 piece fails (5 s).
extern int32_t acqDmaIdlePolls;

// Once, from the digitizer's set-up: the lock and the bounce buffers.
void acqWfmDmaInit();
// Opens a transfer of count samples from start, on the demultiplexers of the id map
// (first entry non-zero); the second and third arguments are not used.
void acqWfmDmaSetup(int32_t mode, int32_t, int32_t, int32_t start, int32_t count, const int32_t* digIdMap);
// The next piece: mode 1 fills the caller's buffer (target is a uint16_t*), mode 2
// stores the address of a bounce buffer in target (a uint16_t**). Returns its words;
// 0 when the channel failed or the set-up found a demultiplexer's DMA empty.
int32_t acqWfmDmaGet(void* target);
// Ends the transfer: stops the raster operations, mode inactive, releases the lock.
void acqWfmDmaStop();
// Reads count words at word address of demultiplexer id into the buffer.
void acqDmaABlock(uint16_t* buffer, int32_t id, int32_t address, int32_t count, int32_t wordMode,
                  int32_t convert, int32_t programmed);
// Shell: count samples, one per line.
void dumpAcqWfm(const int16_t* samples, int32_t count);
