// The demux DSP debugger of the shell: program listing, memory display and modify,
// registers, breakpoints, go, continue, step, status and execution profiles, with
// short forms on a remembered demux; the map-buffer test words, the register-block
// dumps and the XY capture decoding. A demux argument is one demux's mask (1, 2, 4,
// 8); a refused argument prints why and answers -1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vxWorks.h"

int dspl(int id, UINT32 address, int count);
int dsplc(int id, UINT32 first, UINT32 end);
int dspm(int id, UINT32 address);
int dspd(int id, UINT32 address, int count);
int dspPrintSymAddr(UINT32 address);
int dspReadCachePC(int id);
int dspPC(int id);
int dspRegs(int id);
int dspba(int id, UINT32 address);
int dspbl(int id);
int dspbd(int id, int number);
int dspi(int id);
int dspgo(int id, UINT32 address);
int dspc(int id);
int dsps(int id);
int dspProfile(int id, int ticks);
int dspProfileCache(int id, int ticks);
// One cache instruction in the listing format (op 5 bits, the 32-bit word).
void printCacheInstr(UINT32 op, UINT32 word);
// The listing mnemonic and byte length of opcode 0x00-0x5F.
struct DspOpcode {
    const char* name;
    int length;
};
extern const DspOpcode opcodeTable[96];

// Creates the per-demux breakpoint lists and debugger states afresh (first use does it).
void dspDebInit();

int dx(int id);
extern int dxDemux;   // the remembered demux, 0 until dx sets it
// The short forms: the long form on the remembered demux.
int dxRegGet(int reg);
void dxRegSet(int reg, UINT32 value);
int dxReadLong(UINT32 address);
int dxReadShort(UINT32 address);
int dxReadByte(UINT32 address);
void dxWriteLong(UINT32 address, UINT32 value);
void dxWriteShort(UINT32 address, int value);
void dxWriteByte(UINT32 address, int value);
void dxWFill(UINT32 address, int count, int value);
int dxl(UINT32 address, int count);
int dxlc(UINT32 first, UINT32 end);
int dxm(UINT32 address);
int dxd(UINT32 address, int count);
int dxRegs();
int dxba(UINT32 address);
int dxbl();
int dxbd(int number);
int dxi();
int dxgo(UINT32 address);
int dxc();
int dxs();
int dxProfile(int ticks);
int dxProfileCache(int ticks);

void prelluxHelp();
int dumpDemux(int id, int wordOffset, int count);
int rdDemuxReg(int id, int wordOffset);
int wrDemuxReg(int id, int wordOffset, int value);

// Test map buffer: 25,600 words in clusters of four.
constexpr int kMapBufferWords = 25600;
extern UINT16 mapBuffer[kMapBufferWords];
extern int mapDebug[1];
int writeWordInCluster(int cluster, int word, int value);
int readWordInCluster(int cluster, int word);
void laDebugPat();

// XY capture arrays (100,000 entries each, allocated on first use). A failed
// allocation ends the calling task with exit status 99.
constexpr int kCaptureEntries = 100000;
extern UINT16* yuk;
extern UINT8* yuk2;
// Allocates the capture arrays (calloc); a test sets one that fails.
extern void* (*captureCalloc)(size_t count, size_t size);
int xyDisassembleYuk(int count);
int xyDisassembleYuk2(int count, int start);
int yukMark3find(int count);
int yukNilDmaReq(int count);
