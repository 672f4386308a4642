// The vertical system's side of the look-up-table chain as this board has it: every
// channel's path described by one default block (layout in vclut.h), sent up to
// signalPathMgr_verticalLUT through the immediate queue at start and whenever the
// map layer asks for a fresh table; and the optical services of the channels.
#pragma once
#include <cstdint>
#include <vector>

constexpr int VERT_CHANNELS = 4;
constexpr uint32_t signalPathMgr_verticalLUT_ID = 0x006F006C;

// Attenuation multiplier of an optical input: 1.0 for every input of this board.
float getWavelengthMultiplier(uint32_t wavelength, int32_t channel);
// Non-zero when the optical loopback adaptor is on channel 1 (never on this board).
int32_t loopbackAttachedToCh1();

// The channel's default block, big-endian (flags 0x01; chain bandwidth, coupling,
// termination, gain, offset).
std::vector<uint8_t> vertDefaultLutBlock(int32_t channel);

// Asks for a fresh table of the channel (0-3): the probe monitor pushes it when it
// exists, else the sender task of this side sends the default block. Never waits,
// so "tmgr" may ask from inside a transaction.
void vertRequestFreshLUT(int32_t channel);
// The sender task sends the channel's block (at once when it runs, else first
// thing when it starts).
void vertQueueDefaultLut(int32_t channel);
// Start-up entry once "tmgr" runs: the sender task, which sends every channel's
// block first. Returns 0, -1 when the task could not be made.
int vertLutSourceStartup();
// The calling task sends the channel's block as one batch of the immediate queue
// and returns once it was applied.
void vertSendDefaultLut(int32_t channel);
// The sender task's work: sends the block of every channel asked for since the
// last call, each as its own batch.
void vertServeLutRequests();
// Bit n: channel n's block is asked for and not sent yet.
uint32_t vertLutRequestsPending();
// Batches sent.
uint32_t vertLutBatchesSent();
