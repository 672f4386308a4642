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
// puts every machine of the demux to 0 and ends a map transfer it takes part in (the
// words not yet delivered are lost); while RASTKILL stays 1 the demux ignores
// operations.
//
// Fast raster maps: a demux rasters while its sequencer runs, it is out of the kill and
// its DSP runs one of the raster programs (0 to 7; RASTEVENTR bit 9, the raster
// active). It then always has a map of the
// simulated signal ready (RASTEVENTR bit 6): its input sampled at its decimation, one
// sample a column of a 500 x 200 map of 4-bit intensities (15 on the trace, 7 on the
// pixels joining two columns). The PAI's channel A, when no acquisition window feeds it,
// and DMADATA loads take one transfer: row by row, for every rastering demux in stream
// order (DMAMODE low byte) a blank marker 0xFF0F or the header 0xFE0F, 125 data words
// and, when RASTMODE bit 3 asks for tags, 125 tag words (the demux's CHANEN on every
// lit pixel), 16-bit big-endian, padded with zeros to the full map of every stream;
// MMSTATE reads 7 and RASTEVENTR bit 7 is set on those demuxes while it is under way. The DSP's acquisition counter
// (register 0x22, read with command 0xA200) counts down from the value loaded, by host
// time (100,000 acquisitions a second) while the demux rasters, starting again from
// the value at 0; each time it passes 0 STATUS bit 6 is set, until INT_REG bit 6 is
// written.
//
// XY diagnostic. When FGO (DIAGREG bit 5) rises on demux B while its DSP runs an X-Y
// raster program (6, the XY diagnostic's, or 7, the XY raster) and DATASRC is the
// internal ramp or the pseudo-random source, demux B
// requests DMA (RASTEVENTR bit 6) until its DMADATA
// has delivered the run's point words: 250 column steps (control word 0x0005, bits 0
// and 2: the column advances by 2) and, in each of the first 200, one raster point
// (bit 0 clear) at position 483 + 2 x ((PHASEREG B & 7) - (PHASEREG A & 7)) - column
// in bits 7-15. A reset of the board (demuxRasterSimReset) takes the stream away.
#pragma once
#include <cstdint>
#include <vector>

enum class RasterMachine { Raster, Map, Acquisition };

// Back door of the XY diagnostic's next run: kind 1 adds `count` points one position
// off the diagonal, kind 2 ends the run after `count` column steps, kind 3 never ends
// it (control words without a column step after the points); 0 none. The reset
// clears it.
void demuxRasterSimSetXyFault(int kind, int count);
// Point words still to come (-1 for a run that never ends).
int demuxRasterSimXyWordsLeft();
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
// Back door of the maps: a demux's maps blank, or their row headers replaced (0: the
// real header again); the last map a demux drew (row-major intensities, empty before
// any); the transfers begun; the counting rate (0 stops it) and acquisitions added.
void demuxRasterSimForceBlank(int demux, bool on);
void demuxRasterSimForceHeader(int demux, uint16_t header);
std::vector<uint8_t> demuxRasterSimLastMap(int demux);
int32_t demuxRasterSimMapsSent();
void demuxRasterSimSetAcqRate(double perSecond);
void demuxRasterSimAddAcquisitions(int demux, int64_t n);
