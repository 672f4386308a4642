// The signal processor (DSP) of each digitizer demultiplexer, reached through two
// registers of its demux (device DEMUX): DSPCTRL (control and status) and DSPPD, a
// 16-bit port.
// Port words: a register write is (register << 8 | value bits 16-23), then the low
// 16 bits; bit 15 set reads the register (two reads, high half first); 0x0900
// writes memory and 0x0B00 reads it, at the byte address in DSP register 0x18, for
// the word count in register 0x19; 0xE000 | line << 5 reads a cache line; 0x0500
// starts the loaded program. The R1 bank of the running program (64 entries of 24
// bits and a 2-bit tag) is reached through the pointer register 0x1F (P1 in bits
// 8-15 selects the entry register 0x24 writes, P2 in bits 0-7 the one it reads).
//
// Writes take a demux selection mask (1, 2, 4, 8 = demux A to D; 15 writes once
// through the broadcast window, other masks each selected demux in turn); reads take
// one identifier (1, 2, 4 or 8). The port has no acknowledgement or time-out: a DSP
// that does not answer gives whatever the port holds, and only one task at a time
// may talk to a DSP.
#pragma once
#include "vxWorks.h"

#include "digitizer/dsp_programs.h"

// Microseconds of busy wait after every port word and between the halves of a read.
extern int pdWait;

// Reset pulse (DSPCTRL 1 then 0) on the selected DSPs.
void dspInit(int mask);
// Sync pulse (DSPCTRL 2 then 0) on the selected DSPs; it does not reset them.
void dspSync(int mask);
// One port word to the selected DSPs, then the port wait.
void toPd(int mask, int word);
void allPd(int word);
void dspCommand(int mask, int word);
// 32-bit read: two port reads, high half first, with the port wait between.
UINT32 fromPd(int id);
// The port wait, then one port read (16 bits).
UINT32 shortFromPd(int id);
// DSP register write: regWord is the register number << 8; value has 24 bits.
void dspRegSet(int mask, int regWord, UINT32 value);
UINT32 dspRegGet(int id, int regWord);
UINT32 dspReadAMPC(int id);
// DSPCTRL of one demux: the DSP's status bits. Identifier 0 prints "which dmux?"
// and gives -1.
int dspReadControlReg(int id);
// R1 entry n (0 to 63) of the running program; the pointer is left as found (for
// a mask of several DSPs, as the first of them had it).
void dspR1Set(int mask, int n, UINT32 value);
UINT32 dspR1Get(int id, int n);
// Polls the DSPs of the mask, one tick apart, for at most three rounds: OK once
// all are idle, ERROR when one is still busy after the third.
STATUS wait4DSPsToFinish(int mask);
// Resets the selected DSPs and prepares them for a program load.
void dspInitForProgLoad(int mask);

// DSP memory at byte addresses. The reads and the single writes refuse identifier
// 0: they print "which dmux?" and do nothing; the reads then give -1 (255 for a byte).
void dspWCopyWrite(int mask, const UINT16* words, UINT32 address, int count);
void dspLoadAcqMem(int mask, const UINT16* words, int count);
void dspLoadAcqMemMultisegment(int mask, DspProgram program);
// Program name 0 to 10 of dspProgList.
void dspLoadNamedProgToAcqMem(int mask, int progName);
int dspReadLong(int id, UINT32 address);    // two words at the even address, high first
int dspReadShort(int id, UINT32 address);   // the word, sign-extended
int dspReadByte(int id, UINT32 address);    // odd address: the word's high byte
void dspWriteLong(int mask, UINT32 address, UINT32 value);
void dspWriteShort(int mask, UINT32 address, int value);
// Replaces one byte of the word at the even address, keeping the other.
void dspWriteByte(int mask, UINT32 address, int byte);
void dspWFill(int mask, UINT32 address, int count, int value);
// count words into count bytes of the buffer, the low byte of each.
void dspWCopyRead(int id, UINT8* buffer, UINT32 address, int count);

// Shell utilities.
struct DspCommandList {
    UINT16 first;   // not sent
    UINT16 count;
    const UINT16* words;
};
struct DspMemBlock {
    UINT32 address;
    UINT32 count;
    const UINT16* words;
};
// Loads the self-test program into one DSP and starts it at its action word.
void dspTest(int id);
void xferCommands(int mask, const DspCommandList* list);
void xferMem(int mask, const DspMemBlock* block);
// For n = 0 to 63: pointer := n on every DSP, then register 0x24 := n + 256 x
// (demux - 1) on each; the pointer ends at 0x150A.
void ePatR1s();
