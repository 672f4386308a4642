// Start-up of the PAI and its merged interrupt: the acquisition board, the display
// and the two DMA masters share one PCI interrupt, served here at interrupt level.
#include "platform/hw/pai.h"

#include "intLib.h"
#include "shellSym.h"
#include "sysLib.h"

#include "display/dsy_pai_hooks.h"
#include "platform/hw/pai_internal.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

UINT16 intCounter = 0;

namespace {

constexpr UINT32 kConfigAddress = 0x80006000;
constexpr UINT32 kMemoryWindow = 0x80100000;
constexpr UINT32 kCommand = 0x86;
constexpr UINT32 kLatencyAndCacheLine = 0x2008;   // latency timer 0x20, cache line 8
constexpr int kPciPin = 10;
constexpr int kVector = 7;
constexpr UINT32 kInterruptLine = 0xC;

constexpr UINT32 kServedSources = 0x19400000;
constexpr UINT32 kAcqBoardBit = 1u << 22, kDisplayBit = 1u << 24;
constexpr UINT32 kDmaABit = 1u << 27, kDmaBBit = 1u << 28;
constexpr UINT32 kActiveLowStatus = 0xF5;   // status bits 0, 2 and 4-7
constexpr int kPasses = 10;
constexpr int kOverflowRuns = 3;
constexpr UINT16 kLedEvery = 100;
constexpr UINT8 kHeartbeatLed = 0x40;

const PaiBaseRegisterIndex kSourceEnables[] = {PAIBASE_AcqBdIntEnable,  PAIBASE_DsyIntEnable,
                                               PAIBASE_DmaAIntEnable,   PAIBASE_DmaBIntEnable,
                                               PAIBASE_TargetIntEnable, PAIBASE_MasterIntEnable};
constexpr int kSources = sizeof kSourceEnables / sizeof kSourceEnables[0];

void noHandler(const char* label)
{
    SYS_logMsg("%s interrupt called with no handler!\n", reinterpret_cast<_Vx_usr_arg_t>(label));
}
void defaultOverload50Ohm() { noHandler("Fifty ohms overheat"); }
void defaultAcqDone() { noHandler("Acqusition done"); }
void defaultPointAvail() { noHandler("Point avail"); }
void defaultGTLPointAvail() { noHandler("GTL Point Avail"); }

int setSourceEnable(int source, UINT32 on)
{
    if (source < 0 || source >= kSources)
        return -1;
    paiSet(kSourceEnables[source], on);
    return 0;
}

}  // namespace

PaiIntHandler intSvcOverload50Ohm = defaultOverload50Ohm;
PaiIntHandler intSvcAcqDone = defaultAcqDone;
PaiIntHandler intSvcPointAvail = defaultPointAvail;
PaiIntHandler intSvcGTLPointAvail = defaultGTLPointAvail;

int paiEnableInterrupt(int source) { return setSourceEnable(source, 1); }
int paiDisableInterrupt(int source) { return setSourceEnable(source, 0); }

void paiIntInit()
{
    sysPciIntRoute(kPciPin, kVector);
    paiWriteConfigReg(8, kInterruptLine);
    STATUS intConnectResult = intConnect(kVector, paiIntHandler, 0);
    SYS_ASSERT(ERROR != intConnectResult);
    paiSet(PAIBASE_GlobalIntEnable, 1);
    intEnable(kVector);
}

void paiInit()
{
    sysPciDevConfig(kConfigAddress, 0, kMemoryWindow, 0x82);
    paiWriteConfigReg(5, kLatencyAndCacheLine);
    paiWriteConfigReg(3, kCommand);
    paiDmaInit();
    paiInitEvtCounters();
    paiIntInit();
    paiDIMEnable(0);
    paiSet(PAIBASE_MbModeMRM, 1);
    paiSet(PAIBASE_MabPgSize, 0x400);
    paiSet(PAIBASE_MbToDsy, 1);
    paiSet(PAIBASE_MasterAPack16, 1);
    paiSet(PAIBASE_MasterAWSwab, 1);
    paiSet(PAIBASE_MasterBPABusWidth, 1);   // 16 bits
    paiSet(PAIBASE_MasterBPackPhase, 1);
    paiSet(PAIBASE_MasterBWSwab, 1);
}

void paiIntHandler()
{
    if (++intCounter > kLedEvery - 1) {
        intCounter = 0;
        setLED(static_cast<UINT8>(getLED() ^ kHeartbeatLed));
    }
    int runs[4] = {};
    UINT32 status = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        UINT32 enables = paiGet(PAIBASE_General);
        status = paiGet(PAIBASE_InterruptReadback);
        UINT32 pending = status & enables & kServedSources;
        if (pending == 0)
            return;
        if (pending & kAcqBoardBit) {
            UINT32 x = status ^ kActiveLowStatus;
            if (x & 1)
                intSvcOverload50Ohm();
            if (x & 0xF0)
                intSvcAcqDone();
            if (x & 4)
                intSvcGTLPointAvail();
            if (x & 2)
                intSvcPointAvail();
            ++runs[0];
        }
        if (pending & kDisplayBit) {
            dsyIntrHdlr();
            ++runs[1];
        }
        if (pending & kDmaABit) {
            paiDmaADoneIntHdlr();
            ++runs[2];
        }
        if (pending & kDmaBBit) {
            paiDmaBDoneIntHdlr();
            ++runs[3];
        }
    }
    // Work in every pass: whatever keeps interrupting is switched off.
    if (runs[0] > kOverflowRuns) {
        SYS_logMsg("\033[7mAcq board interrupt overflow: 0x%lx ! ... interrupts disabled.\033[m\n", status);
        paiDisableInterrupt(PAI_INT_ACQ_BOARD);
    }
    if (runs[1] > kOverflowRuns) {
        SYS_logMsg("\033[7mDsy interrupt overflow:  interrupts disabled.\033[m\n");
        paiDisableInterrupt(PAI_INT_DISPLAY);
    }
    if (runs[2] > kOverflowRuns) {
        SYS_logMsg("\033[7mDMA A interrupt overflow:  interrupts disabled.\033[m\n");
        paiDisableInterrupt(PAI_INT_DMA_A_DONE);
    }
    if (runs[3] > kOverflowRuns) {
        SYS_logMsg("\033[7mDMA B interrupt overflow:  interrupts disabled.\033[m\n");
        paiDisableInterrupt(PAI_INT_DMA_B_DONE);
    }
}

void paiMasterStatusIntHdlr()
{
    if (paiGet(PAIBASE_MaAborted) == 1)
        SYS_logMsg("DMA A aborted because of no DEVSEL\n");
    if (paiGet(PAIBASE_MaPgAborted) == 1)
        SYS_logMsg("DMA A aborted fetch of next page pointer\n");
    if (paiGet(PAIBASE_MbAborted) == 1)
        SYS_logMsg("DMA B aborted because of no DEVSEL\n");
    if (paiGet(PAIBASE_MbPgAborted) == 1)
        SYS_logMsg("DMA B aborted fetch of next page pointer\n");
}

void paiTargetStatusIntHdlr() {}

SHELL_FUNC(paiInit);
SHELL_FUNC(paiEnableInterrupt);
SHELL_FUNC(paiDisableInterrupt);
SHELL_FUNC(paiMasterStatusIntHdlr);
SHELL_FUNC(paiTargetStatusIntHdlr);
SHELL_VAR(intCounter);
