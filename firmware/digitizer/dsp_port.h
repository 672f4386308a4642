// The signal processor (DSP) of each digitizer demultiplexer, reached through two
// registers of its demux (device DEMUX): DSPCTRL (control and status) and DSPPD, a
// 16-bit port.
// Port words: a register write is (register << 8 | value bits 16-23), then the low
// 16 bits; 0x0900 writes memory and 0x0B00 reads it, at the byte address in DSP
// register 0x18, for the word count in register 0x19.
//
// Writes take a demux selection mask (1, 2, 4, 8 = demux A to D; 15 writes once
// through the broadcast window); reads take one of 1, 2, 4, 8. The port has no
// acknowledgement: only one task at a time may talk to a DSP.
#pragma once
#include "vxWorks.h"

// Microseconds of busy wait after every port word and between the halves of a read.
extern int pdWait;

// Reset pulse on the selected DSPs.
void dspInit(int mask);
// One port word to the selected DSPs, then the port wait.
void toPd(int mask, int word);
// DSP register write: regWord is the register number << 8; value has 24 bits.
void dspRegSet(int mask, int regWord, UINT32 value);
// Resets the selected DSPs and prepares them for a program load.
void dspInitForProgLoad(int mask);
// One 16-bit word of DSP memory at a byte address (bit 0 ignored). Identifier 0
// prints "which dmux?" and does nothing; the read then gives -1.
void dspWriteShort(int mask, UINT32 address, int value);
int dspReadShort(int id, UINT32 address);   // the word, sign-extended
