// Back doors of the trigger logic's test mode and of the trigger nibble on the
// simulated board. In test mode (GTL TSTEN DIAGEN) the end of an ACQINIT pulse clears
// both interpolator counts and each store to TSTCLKREG is a test clock: both counts
// go up by 0x220 (their two counter stages step once each), the five down-counters
// PRECNTR, DPTCNTR, MPTCNTR, DBECNTR and DBTCNTR count down by one and the delta
// counter DELCNTR up by one; no trigger sequence runs. Under the trigger-nibble DSP
// program (image 8) the port word 0x0100 makes each demux latch into AGSTARTLSB bits
// 0-3 the nibble the GTL II compensation sends while it is on: bits 6-8 of adder
// entry 1 x multiplier entry 1, bit 8 copied into bit 3.
#pragma once

// Test clocks are lost (on != 0): the counters stand still.
void triggerTestModeSimLoseClocks(int on);
// Demux 0-3 latches `nibble` whatever is sent (-1: what is sent again); -1 for
// another demux.
int triggerNibbleSimSetStuck(int demux, int nibble);
// No lost clocks, no stuck nibbles.
void triggerTestModeSimReset();
