// Internal: how the acquisition-board window and the devices behind the GTL lines
// meet inside the board simulation.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "vxWorks.h"

namespace acqboard {

// Attaches the GTL line devices to the bus window (once; every entry point calls it).
void wireGtlLines();
// Word 200 as the SPI device shows it (data-in on bit 3); the serial ports in front
// of that word merge it with their own bits.
uint32_t spiDataInRegister();

// The IIC bus: the master's clock and data-out levels; the data line as it is.
void iicSetLines(bool clockHigh, bool dataHigh);
bool iicDataLine();

// A 1, 2 or 4-byte access at offset (0-3) of a little-endian 32-bit register.
uint32_t laneRead(uint32_t reg, uint32_t offset, int size);
uint32_t laneWrite(uint32_t reg, uint32_t offset, int size, uint32_t value);

}  // namespace acqboard

namespace acqboard {

// Where channel A of the PAI takes its bytes once the back door's data are used up:
// the source appends at most `most` bytes. Called under the PAI's lock.
void paiSetChannelASource(std::function<void(std::vector<UINT8>& bytes, size_t most)> source);
// Lets a channel waiting for data look again. Never call it holding the board's lock.
void paiWake();
// The 50-ohm overload line on the acquisition-board interrupt: status bit 0 low and
// the board's source pending while active. Never call it holding a port lock.
void paiSetOverloadLine(bool active);
// The display controller's interrupt line (pending and not masked) may have changed:
// the PAI looks at it again. Never call it holding the display controller's lock.
void paiDisplayLineChanged();

// The display controller's side of the bridge (dsy_sim.cpp); called under the PAI's
// lock, they take only the display controller's.
// Bytes the bridge's DMA delivers to the port DMASel selects.
void dsyDmaInput(const UINT8* bytes, size_t count);
bool dsyInterruptLine();
// The PAI's tee (channel A's copy to the display): a transfer starts, its bytes
// (dsy_sim_raster.cpp).
void dsyTeeStart();
void dsyTeeInput(const UINT8* bytes, size_t count);
// Sources the bridge makes pending (the end of a display-image transfer).
void dsyRaiseFromBridge(UINT8 sources);
// Bytes delivered to ports whose engines are not simulated (the trace data port
// included), oldest first.
std::vector<UINT8> dsyUnconsumedBytes();
void dsyClearUnconsumedBytes();
// With the PAI's power-on: nothing pending, mask 0, no bytes kept.
void dsyResetBridgeSide();

// The co-processor's reset line (GTL word 252 bit 3) may have moved: its clock looks
// at it again (acqproc_sim.cpp). Takes only the clock's own lock.
void coprocessorResetLineMoved();

}  // namespace acqboard
