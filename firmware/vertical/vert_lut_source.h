// The vertical system's side of the look-up-table chain: the task that rebuilds a
// channel's tables from its context and sends them up to signalPathMgr_verticalLUT
// at start and whenever a fresh table is asked for; a fixed default block (layout
// in vclut.h) for a channel the vertical system has no context of; and the optical
// services of the channels.
#pragma once
#include <cstdint>
#include <vector>

constexpr int VERT_CHANNELS = 4;
constexpr uint32_t signalPathMgr_verticalLUT_ID = 0x006F006C;

// Attenuation multiplier of an optical input: 1.0 for every input of this board.
float getWavelengthMultiplier(uint32_t wavelength, int32_t channel);
// Non-zero when channel 1 carries a loopback accessory.
int32_t loopbackAttachedToCh1();

// The channel's default block, big-endian (flags 0x01; chain bandwidth, coupling,
// termination, gain, offset).
std::vector<uint8_t> vertDefaultLutBlock(int32_t channel);

// Asks for a fresh table of the channel (0-3) through the probe monitor when it
// exists, else nothing. Never waits, so "tmgr" may ask from inside a transaction.
void vertRequestFreshLUT(int32_t channel);
// The sender task rebuilds the channel's tables (at once when it runs, else first
// thing when it starts). Never waits, so "tmgr" may ask from inside a transaction
// (the rebuild waits for the database).
void vertQueueDefaultLut(int32_t channel);
// Start-up entry once "tmgr" runs: the sender task, which sends every channel's
// block first. Returns 0, -1 when the task could not be made.
int vertLutSourceStartup();
// The calling task sends the channel's block as one batch of the immediate queue
// and returns once it was applied.
void vertSendDefaultLut(int32_t channel);
// The sender task's work, channel 4 first: every channel asked for since the last
// call is rebuilt through the vertical agent (the default block when the channel
// has no context), each as its own batches.
void vertServeLutRequests();
// Bit n: channel n's block is asked for and not sent yet.
uint32_t vertLutRequestsPending();
// The sender task has the channel's block asked for or is sending it.
bool vertLutRebuildAhead(int32_t channel);
// Batches sent.
uint32_t vertLutBatchesSent();
