// The PCI acquisition interface (PAI): the bridge through which the processor reaches
// the acquisition and display hardware. It merges their interrupts and its two DMA
// masters' into one PCI interrupt, served by paiIntHandler, and moves data with two
// channels: A from the demultiplexer (acquisition memory) into processor memory,
// optionally copying it into display memory on the way (the tee), and B from
// processor memory into display memory. Its base registers are the PaiBase device.
#pragma once
#include <cstdint>

#include "vxWorks.h"

// Interrupt sources of paiEnableInterrupt / paiDisableInterrupt.
enum PaiInterruptSource {
    PAI_INT_ACQ_BOARD = 0,
    PAI_INT_DISPLAY = 1,
    PAI_INT_DMA_A_DONE = 2,
    PAI_INT_DMA_B_DONE = 3,
    PAI_INT_TARGET = 4,
    PAI_INT_MASTER = 5,
};

// DMA channels and the watchdog phases of paiDmaTimeout (channel + phase).
constexpr int PAI_DMA_A = 0;
constexpr int PAI_DMA_B = 1;
constexpr int PAI_PHASE_WAIT_TO_START = 0x10;
constexpr int PAI_PHASE_WAIT_FOR_END = 0x20;

// Start-up entry; paiIntInit connects and enables the interrupt.
void paiInit();
void paiIntInit();

// 0, or -1 for a source outside 0-5 (nothing is written then).
int paiEnableInterrupt(int source);
int paiDisableInterrupt(int source);

// Interrupt service and the handlers it calls.
void paiIntHandler();
void paiDmaADoneIntHdlr();
void paiDmaBDoneIntHdlr();
void paiMasterStatusIntHdlr();
void paiTargetStatusIntHdlr();

// Handler slots of the acquisition-board interrupt (status bits active low), filled
// by other subsystems; each default logs "<label> interrupt called with no handler!".
// Status bit 0: intSvcOverload50Ohm; bits 4-7 (the four acquisitions done):
// intSvcAcqDone; bit 2: intSvcGTLPointAvail; bit 1 (active high, the demultiplexers'
// point-available interrupt ORed, the bit the board leaves free): intSvcPointAvail.
using PaiIntHandler = void (*)();
extern PaiIntHandler intSvcOverload50Ohm;
extern PaiIntHandler intSvcAcqDone;
extern PaiIntHandler intSvcPointAvail;
extern PaiIntHandler intSvcGTLPointAvail;

// Transfer starts: count 16-bit points at address; wait non-zero blocks until the
// transfer has ended. 0, or -1 when refused (null address, too long, memory the bus
// cannot reach) or, with wait, when the transfer timed out and was aborted. Starting
// while the named channel flags are set is an assertion failure. A start without wait
// leaves its flag set until the channel's abort.
int paiDmaFromDemuxLinear(void* address, int count, int wait);
int paiDmaFromDemuxLinked(void* address, int count, int wait);
int paiDmaFromDemuxLinearWithTee(void* address, int count, int wait);
int paiDmaFromDemuxLinkedWithTee(void* address, int count, int wait);   // linked, as named
int paiDmaToDsyLinear(void* address, int count, int wait);
int paiDmaToDsyLinked(void* address, int count, int wait);

void paiAbortDmaFromDemux();
void paiAbortDmaToDsy();
void paiAbortEither();
int paiDmaFromDemuxStatus();   // 1 while channel A runs
int paiDmaToDsyStatus();       // 1 while channel B runs
// Aborts both channels and sets or clears DIM mode.
void paiDIMEnable(int on);

// Channel-level operations.
int generalPaiDma(int channel, int linked, int tee, void* address, int count, int wait);
void generalPaiDmaAbort(int channel);
int generalPaiDmaStatus(int channel);
void localPaiDmaAbort(int channel);
void localDIMEnable(int on);
void paiDmaClearRequestLach();
// Watchdog routine: channel + phase.
void paiDmaTimeout(_Vx_usr_arg_t channelAndPhase);

// PCI configuration registers by index (0 vendor, 1 device, 2 status, 3 command,
// 4 revision, 5 latency/cache line, 6 memory base, 7 subsystem vendor, 8 interrupt).
UINT32 paiReadConfigReg(int index);
void paiWriteConfigReg(int index, UINT32 value);
void paiGetVersionNumber(int* major, int* minor);
void paiPrintVersionNumber();

// Service shell.
void dumpPaiConfigRegs();
void dumpPaiBaseRegs();
void dumpPaiAll();
void paiInitEvtCounters();
void paiDumpEvtStats();

constexpr int PAI_EVT_COUNTERS = 7;
extern UINT32 paiEvtCounts[PAI_EVT_COUNTERS];
extern UINT32 paiEvtCountsPrev[PAI_EVT_COUNTERS];
extern const char* const PaiEvtStrings[PAI_EVT_COUNTERS];

// Callers' view of the channels.
extern volatile int paiAActive;
extern volatile int paiBActive;
extern volatile int paiDIMActive;
// Switches and state for the shell.
extern int paiEnableTimeoutMessages;
extern int intDebug;
extern UINT16 intCounter;
extern int dmaPntsPerTick;
// Page tables of the channels' current linked transfers (null when none).
extern UINT32* dmaAPointerTbl;
extern UINT32* dmaBPointerTbl;
