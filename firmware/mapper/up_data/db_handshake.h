// The database handshake: an acquisition-side task waits until everything it sent
// up through the immediate queue is in the database and the settings that follow
// from it have come back down to the acquisition block.
#pragma once
#include <cstdint>

// calMgr_handshake (long): the counter goes up through it and comes back down as
// the acquisition datum.
constexpr uint32_t CALMGR_HANDSHAKE_ID = 0x000B4054;
constexpr int32_t DB_HANDSHAKE_DATUM = 0x440000;

// From the acquisition block's hookup: the datum's receiver and completeHandshake.
void rtlHandshakeHookup();
// Returns once the task's earlier immediate batches are applied and the handshake
// has come back through the acquisition pass. Leaves the immediate queue closed.
// Called in "tmgr" or the acquisition executor it would wait for itself: it then
// closes the queue, logs the refusal and returns at once.
void acqWaitForDBComplete();
// Consumer function of the datum, last in the pass.
void completeHandshake();
// The value last received and the counter the next handshake sends.
int32_t dbHandshakeValue();
int32_t dbHandshakeCounter();
