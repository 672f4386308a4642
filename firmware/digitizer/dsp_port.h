// The signal processor (DSP) of each digitizer demultiplexer, reached through two
// registers of its demux (device DEMUX): DSPCTRL (control and status) and DSPPD, a
// 16-bit port.
// Port words: a register write is (register << 8 | value bits 16-23), then the low
// 16 bits; 0x0900 writes memory and 0x0B00 reads it, at the byte address in DSP
// register 0x18, for the word count in register 0x19; 0x0500 starts the loaded
// program; 0x0D00 and 0x0E00 write and read the R1 registers (0 to 63) of the
// running program. A DSPCTRL read gives 0 while the DSP is idle.
//
// Writes take a demux selection mask (1, 2, 4, 8 = demux A to D; 15 writes once
// through the broadcast window); reads take one of 1, 2, 4, 8. The port has no
// acknowledgement: only one task at a time may talk to a DSP.
#pragma once
#include "vxWorks.h"

// Microseconds of busy wait after every port word and between the halves of a read.
extern int pdWait;

// Reset pulse (DSPCTRL 1 then 0) on the selected DSPs.
void dspInit(int mask);
// Sync pulse (DSPCTRL 2 then 0) on the selected DSPs; it does not reset them.
void dspSync(int mask);
// One command word (low byte 0) to the selected DSPs: 0x0500 starts the program.
void dspCommand(int mask, int word);
// One port word to the selected DSPs, then the port wait.
void toPd(int mask, int word);
// DSP register write: regWord is the register number << 8; value has 24 bits.
void dspRegSet(int mask, int regWord, UINT32 value);
// R1 register r (0 to 63) of the running program: a 24-bit value.
void dspR1Set(int mask, int r, UINT32 value);
// Read from one DSP (identifier 1, 2, 4 or 8): 0 to 0xFFFFFF.
UINT32 dspR1Get(int id, int r);
// Writes stored program prog (0 to 11) at byte address 0 of the acquisition
// memory of each selected DSP.
void dspLoadNamedProgToAcqMem(int mask, int prog);
// Polls the DSPs of the mask, one tick apart, for at most three rounds: OK once
// all are idle, ERROR when one is still busy after the third.
STATUS wait4DSPsToFinish(int mask);
// Resets the selected DSPs and prepares them for a program load.
void dspInitForProgLoad(int mask);
// One 16-bit word of DSP memory at a byte address (bit 0 ignored). Identifier 0
// prints "which dmux?" and does nothing; the read then gives -1.
void dspWriteShort(int mask, UINT32 address, int value);
int dspReadShort(int id, UINT32 address);   // the word, sign-extended
