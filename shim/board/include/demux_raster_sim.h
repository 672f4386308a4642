// The fast raster machines of the simulated board's demultiplexers, as a test or the
// shell sees them.
//
// A raster operation is a store of RASTEVENTW (word 0x37): 0x0001 starts the raster
// machine (RMSTATE 1), 0x0008 the map machine (MMSTATE 1), 0x0100 the grey-scale
// sequencer (GSSACTIVE 1 and RMSTATE 2, or AMSTATE 1 when GSSCTRL bit 13 asks for
// ET sequencing), 0x0400 stops it (GSSACTIVE 0, RMSTATE 0x81 when it ran, AMSTATE
// 0). 0x0080 on a demux whose raster or sequencer runs starts a bitmap DMA: MMSTATE
// 7 and RASTEVENTR bit 6 (requesting) until DMADATA has been read for the DMA's words
// (16 unless set), then MMSTATE 0 and no request. A rising RASTKILL (word 0x56 bit 0)
// puts every machine of the demux to 0; while RASTKILL stays 1 the demux ignores
// operations.
#pragma once
#include <cstdint>
#include <vector>

enum class RasterMachine { Raster, Map, Acquisition };

// Power-on: every machine at 0, no hold, nothing requesting, an empty log.
void demuxRasterSimReset();
// Back door: keeps a machine of demux (0-3) in a state whatever the operations do;
// state -1 lets it go (it then shows what the operations made of it).
void demuxRasterSimHold(int demux, RasterMachine machine, int32_t state);
// Back door: the demux asks for DMA whatever its map machine does.
void demuxRasterSimKeepRequesting(int demux, bool on);
// Words a bitmap DMA delivers.
void demuxRasterSimSetDmaWords(int32_t words);
// Raster operations in the order the board took them: instance 0 for one store
// through the broadcast window, else the demux 1-4; and the code.
struct RasterOpSeen {
    int instance;
    uint16_t code;
    bool operator==(const RasterOpSeen&) const = default;
};
std::vector<RasterOpSeen> demuxRasterSimOps();
// Kill pulses (rising RASTKILL) each demux saw, and DMA words read.
int32_t demuxRasterSimKills(int demux);
int32_t demuxRasterSimDmaWordsRead(int demux);
