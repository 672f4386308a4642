// The acquisition side of the simulated demultiplexers.
#include "demux_acq_sim.h"

void demuxAcqSimReset() {}
void demuxAcqSimSetAutoFrames(bool, int) {}
bool demuxAcqSimTrigger() { return false; }
void demuxAcqSimSetTriggerPoint(int, int32_t, double) {}
void demuxAcqSimSetFrameKind(int, DemuxFrameKind) {}
void demuxAcqSimWithholdDoneInterrupt(int) {}
void demuxAcqSimSetAbortLagTicks(int) {}
void demuxAcqSimSetDmaEmptyStuck(bool) {}
void demuxAcqSimSetDmaBusyStuck(bool) {}
uint16_t demuxAcqSimPeek(int, uint32_t) { return 0; }
void demuxAcqSimPoke(int, uint32_t, uint16_t) {}
int demuxAcqSimFramesAcquired() { return 0; }
