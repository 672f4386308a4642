// Dumps of the fast raster machines (state names, DMA tables, event and transfer
// histories, sequencer quantities of the DSPs) and the raster test commands (pixel
// clock stepping, raw DMA port reads, map-buffer loads, repeated DMA starts), typed
// at the shell. A demux argument is one demux's mask; masks select several.
#pragma once
#include <cstdint>

// Machines of the state dumps, in showGssStates order.
enum GssMachine : int32_t {
    GSS_CONDUCTOR,
    GSS_RAST_MAP,
    GSS_MAP,
    GSS_MAP_ARB,
    GSS_BLANK_MAP,
    GSS_ACQUISITION,
    GSS_RANDOM_ABORT,
    GSS_ONE_SPLAT,
    GSS_ACQ_QUEUE,
    GSS_BREAK_POINTS_QUEUE,
    GSS_ACQ_TIMER,
    GSS_MACHINES
};
// The name of a machine's state code; "unknown" for a code not in its list.
const char* gssStateName(int32_t machine, int32_t code);

int showGssStates(int id);
void showDmaAll();
void recordedDmaAll();
void showAlot();
void historyOfTransfers();
void historyOfChecks(int count);
void vrskDspQuants();
int readRegFromDemux(int unused, int r1Number);
void startAcqAndFreeze(int mask);
void unFreeze(int mask);
void strobePixClk(int mask, int count);
int singleStepPix(int id);
int unSingleStepPix(int id);
int stepPixRead(int id);
int readWeightRam(int id);
int readAline(int id, int words);
int readRasLine(int id, int lines);
int readRaster(int id);
int areTagsEnabled(int id);
int syncToLine(int id);
void writeMapBufIntoDemux(int mask);
void loadPatIntoMapBuf(int mask);
int repeatStartDma(int mask, int loops, int spin);
