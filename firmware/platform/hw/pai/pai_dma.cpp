// DMA of the PAI: starts, waits with a time-out, aborts and the DIM mode. One
// transfer runs at a time: dmaAccessSem holds the engine from a start until the
// transfer's done interrupt or abort; dmaIntrSem is posted when a transfer ends, and
// one watchdog times both channels. The done handlers and the time-out run at
// interrupt level and only post semaphores and write registers.
#include <cstdlib>

#include "intLib.h"
#include "posixLib.h"
#include "shellSym.h"
#include "tickLib.h"
#include "vMemLib.h"
#include "wdLib.h"

#include "display/dsy_pai_hooks.h"
#include "platform/hw/pai.h"
#include "platform/hw/pai_internal.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"

// Moves blocks between the acquisition side, processor memory and display memory on two bus-master
// channels. The public entry points assert that no conflicting flag is set, count the event and go
// through runPaiDma to generalPaiDma, which programs the channel and, if asked, sleeps until the
// end. The done handlers, the time-out and the aborts all wake that sleeper and give the engine
// back. Page tables of linked transfers are allocated at the start and freed only at task level.
// paiDmaInit must come before any start, as it creates the semaphores and the watchdog.
volatile int paiAActive = 0;
volatile int paiBActive = 0;
volatile int paiDIMActive = 0;
int paiEnableTimeoutMessages = 0;
int intDebug = 0;
int dmaPntsPerTick = 0;
UINT32* dmaAPointerTbl = nullptr;
UINT32* dmaBPointerTbl = nullptr;

namespace {

vx_sem_t dmaIntrSem = nullptr;
vx_sem_t dmaAccessSem = nullptr;
WDOG_ID dmaWatchDog = nullptr;
// Set by the time-out so that a waiting start fails instead of reporting success.
volatile int dmaTimedOut[2];

// Compared with the count in the channel's own unit. A negative count on channel A turns into a
// huge unsigned value and is refused by the same test.
constexpr UINT32 kMaxTransfer = 0x8000000;
constexpr UINT32 kRequestLatches = 0x0C000000;
constexpr UINT32 kDisplayRequest = 1u << 27, kDemuxRequest = 1u << 26;
constexpr int kTimeoutMargin = 20;   // ticks
constexpr UINT32 kLatchSettle = 4000;   // microseconds

// These values index paiEvtCounts and PaiEvtStrings, so the order must match the strings.
enum EvtCounter { A_RUN, B_RUN, DIM_RUN, A_ABORT, B_ABORT, A_WHILE_B, B_WHILE_A };

struct ChannelRegs {
    PaiBaseRegisterIndex xfrCnt, pointer, dscrTable, linked, pgCnt, reset, run, control, intEnable;
};
// Indexed by channel number and filled by position: row 0 is channel A, row 1 channel B, in the
// member order of ChannelRegs.
const ChannelRegs paiDmaRegs[2] = {
    {PAIBASE_MaXfrCnt, PAIBASE_MaPointer, PAIBASE_MaDscrTable, PAIBASE_MaLinked, PAIBASE_MaPgCnt,
     PAIBASE_MaReset, PAIBASE_MaRun, PAIBASE_MasterAControl, PAIBASE_DmaAIntEnable},
    {PAIBASE_MbXfrCnt, PAIBASE_MbPointer, PAIBASE_MbDscrTable, PAIBASE_MbLinked, PAIBASE_MbPgCnt,
     PAIBASE_MbReset, PAIBASE_MbRun, PAIBASE_MasterBControl, PAIBASE_DmaBIntEnable},
};

UINT32*& pointerTable(int channel) { return channel == PAI_DMA_A ? dmaAPointerTbl : dmaBPointerTbl; }

// Task level only: the table of a linked transfer that has ended or been aborted,
// when it is still the channel's current one (a waiter may find a newer one there).
void releasePointerTable(int channel, UINT32* only = nullptr)
{
    // The pointer is taken out of the channel under the lock, so two callers cannot free the same
    // table. The free itself waits until interrupts are back on, and does nothing when the table
    // was already released or replaced.
    int key = intLock();
    UINT32*& current = pointerTable(channel);
    UINT32* table = (!only || current == only) ? current : nullptr;
    if (table)
        current = nullptr;
    intUnlock(key);
    std::free(table);
}

void releaseEndedTables()
{
    if (intContext())
        return;   // the channel's next start releases it
    // A channel that still runs keeps its table, because the bus master reads it during the
    // transfer.
    for (int channel = PAI_DMA_A; channel <= PAI_DMA_B; ++channel)
        if (!generalPaiDmaStatus(channel))
            releasePointerTable(channel);
}

// Posts can pile up, since an abort posts both semaphores even when nobody waits. A count left
// over would let a later wait return at once.
void drain(vx_sem_t sem)
{
    while (vx_sem_trywait(sem) == 0) {
    }
}

// The expected duration plus the margin, which keeps a short transfer from getting zero ticks. At
// 60 ticks per second dmaPntsPerTick is 33333, so 100000 gives 3 + 20 = 23 ticks.
int timeoutTicks(UINT32 xfer) { return static_cast<int>(xfer / static_cast<UINT32>(dmaPntsPerTick)) + kTimeoutMargin; }

// Ends a transfer that completed by itself. The source is disabled first and comes back with the
// next start. The paiAActive, paiBActive and paiDIMActive flags are not touched here.
void doneInterrupt(int source, const char* message)
{
    paiDisableInterrupt(source);
    vx_sem_post(dmaIntrSem);
    vx_sem_post(dmaAccessSem);
    wdCancel(dmaWatchDog);
    if (intDebug)
        SYS_logMsg(message);
}

// Linked: the physical pages of the buffer; the first page's words go by the
// pointer, the following pages by the table (little-endian addresses, as the bus
// master reads them). -1 when the pages cannot be listed.
int programLinked(int channel, void* address, int count)
{
    const ChannelRegs& r = paiDmaRegs[channel];
    // An empty transfer (the display took every point) still needs its first page.
    VMEM_MDL* mdl = vMemGetNonAlignedMdl(address, count > 0 ? static_cast<UINT32>(count) * 2 : 1);
    if (!mdl)
        return -1;
    int first = 0;
    // Words from the start address to the end of its page. With 4096-byte pages, offset 0xF00
    // leaves 256 bytes, or 64 words; offset 0xFFE leaves 2 bytes, which rounds down to 0.
    UINT32 words = (VMEM_PAGE_SIZE - (mdl->pages[0].physAddr & (VMEM_PAGE_SIZE - 1))) / 4;
    UINT32 firstAddress = mdl->pages[0].physAddr;
    if (words == 0) {
        first = 1;   // less than a word before the boundary: the first page is dropped
        firstAddress = mdl->count > 1 ? mdl->pages[1].physAddr : firstAddress + mdl->pages[0].bytes;
    }
    // Sized for all pages although the loop fills at least one entry less, since the pointer
    // register covers the first page. The table needs a physical address of its own because the
    // bus master fetches it.
    auto* table = static_cast<UINT32*>(std::malloc(sizeof(UINT32) * static_cast<size_t>(mdl->count)));
    UINT32 tableAddress = 0;
    if (!table || vMemVirtToPhys(table, sizeof(UINT32) * static_cast<UINT32>(mdl->count), &tableAddress) != OK) {
        std::free(table);
        vMemFreeMdl(mdl);
        return -1;
    }
    auto* bytes = reinterpret_cast<UINT8*>(table);
    for (int k = first + 1, entry = 0; k < mdl->count; ++k, ++entry) {
        UINT32 page = mdl->pages[k].physAddr;
        // Stored byte by byte, so the result does not depend on the processor's byte order: page
        // 0x00123000 becomes 00 30 12 00.
        for (int b = 0; b < 4; ++b)
            bytes[4 * entry + b] = static_cast<UINT8>(page >> (8 * b));
    }
    paiSet(r.pgCnt, words);
    paiSet(r.dscrTable, tableAddress);
    paiSet(r.pointer, firstAddress);
    // The page list is no longer needed once its addresses are copied, but the table must outlive
    // this call. The channel owns it from here, and the caller has already released the previous
    // one.
    vMemFreeMdl(mdl);
    pointerTable(channel) = table;
    return 0;
}

}  // namespace

void paiDmaInit()
{
    // The end semaphore starts empty so that a wait blocks; the access semaphore starts at 1 so
    // that the first start gets through.
    dmaIntrSem = vx_sem_open(0);
    int semInitResult = dmaIntrSem ? OK : ERROR;
    SYS_ASSERT(OK == semInitResult);
    dmaAccessSem = vx_sem_open(1);
    semInitResult = dmaAccessSem ? OK : ERROR;
    SYS_ASSERT(OK == semInitResult);
    dmaWatchDog = wdCreate();
    // Time-outs assume 2000000 transfer units per second. The figure is fixed here, so a later
    // change of the clock rate does not reach it.
    dmaPntsPerTick = 2000000 / sysClkRateGet();
}

void paiDmaADoneIntHdlr() { doneInterrupt(PAI_INT_DMA_A_DONE, "Got dma A int\n"); }
void paiDmaBDoneIntHdlr() { doneInterrupt(PAI_INT_DMA_B_DONE, "Got dma B int\n"); }

int generalPaiDmaStatus(int channel)
{
    return static_cast<int>(paiGet(paiDmaRegs[channel].run));
}

void paiDmaClearRequestLach()
{
    // The register is read first so that its other bits are written back unchanged.
    paiSet(PAIBASE_CalibReg, paiGet(PAIBASE_CalibReg) | kRequestLatches);
}

// Stops the channel and clears its count while reset is held, then turns its interrupt off. No
// semaphore or flag is touched, so a start can use it to clean the channel and generalPaiDmaAbort
// can build on it.
void localPaiDmaAbort(int channel)
{
    const ChannelRegs& r = paiDmaRegs[channel];
    paiSet(r.run, 0);
    paiSet(r.reset, 1);
    paiSet(r.xfrCnt, 0);
    paiSet(r.reset, 0);
    paiSet(r.intEnable, 0);
}

void localDIMEnable(int on)
{
    paiSet(PAIBASE_DimNoStop, on);
    paiSet(PAIBASE_DimNoTee, on);
}

void generalPaiDmaAbort(int channel)
{
    // With interrupts locked, the done handler cannot run between the register writes and the
    // posts. A start that waits on the channel wakes up and returns 0, because only the time-out
    // sets dmaTimedOut.
    int key = intLock();
    wdCancel(dmaWatchDog);
    if (channel > 1) {
        SYS_logMsg("Unknown pai dma channel(%d) aborted\n", channel);
        SYS_ASSERT(channel <= 1);
    }
    int other = 1 - channel;
    if (generalPaiDmaStatus(other) && paiEnableTimeoutMessages)
        SYS_logMsg("Pai dma chan(%d) active when aborting chan(%d)\n", other, channel);
    localPaiDmaAbort(channel);
    vx_sem_post(dmaIntrSem);
    vx_sem_post(dmaAccessSem);
    intUnlock(key);
}

int generalPaiDma(int channel, int linked, int tee, void* address, int count, int wait)
{
    const ChannelRegs& r = paiDmaRegs[channel];
    // Channel A counts 16-bit points, channel B 32-bit words: 1000 points are 1000 on A and 500 on
    // B.
    UINT32 xfer = static_cast<UINT32>(channel == PAI_DMA_A ? count : count / 2);
    if (!address || xfer > kMaxTransfer || (tee && channel == PAI_DMA_B))
        return -1;
    // The channel is still running, so its end is awaited first. The watchdog bounds the wait: on
    // expiry it aborts the old transfer, which posts both semaphores and lets this start go on.
    if (generalPaiDmaStatus(channel)) {
        wdStart(dmaWatchDog, timeoutTicks(xfer), paiDmaTimeout, channel + PAI_PHASE_WAIT_TO_START);
        vx_sem_wait(dmaIntrSem);
        wdCancel(dmaWatchDog);
    }
    // Also waits for a transfer on the other channel, since both share this semaphore.
    vx_sem_wait(dmaAccessSem);
    localPaiDmaAbort(channel);
    // Aborts may have posted more than once. Draining to zero keeps the engine held until this
    // transfer's done interrupt or an abort.
    drain(dmaAccessSem);
    releasePointerTable(channel);   // of an earlier linked transfer nobody waited for

    if (channel == PAI_DMA_A)
        paiSet(PAIBASE_MasterAPackPhase, 0);
    paiSet(r.linked, linked != 0);
    // DIM mode lasts only until the next start, which clears both of its bits here.
    localDIMEnable(0);
    paiSet(PAIBASE_TeeOn, tee != 0);
    paiSet(r.xfrCnt, xfer);
    if (linked) {
        // The channel has not been set running yet, so a failure only has to give the access
        // semaphore back.
        if (programLinked(channel, address, count) != 0) {
            vx_sem_post(dmaAccessSem);
            return -1;
        }
    } else {
        UINT32 pointer = 0;
        if (vMemVirtToPhys(address, count > 0 ? static_cast<UINT32>(count) * 2 : 1, &pointer) != OK) {
            vx_sem_post(dmaAccessSem);
            return -1;
        }
        paiSet(r.pointer, pointer);
    }
    paiDmaClearRequestLach();
    // Must come before run is set: an old post would end the wait below at once, and draining
    // later could swallow this transfer's own post.
    drain(dmaIntrSem);
    dmaTimedOut[channel] = 0;

    paiSet(r.run, 1);
    paiSet(r.intEnable, 1);
    if (!wait)
        return 0;
    // Remembered before sleeping, because the done interrupt frees the engine and another task may
    // install a new table on this channel before this one wakes. Only the remembered table is then
    // released.
    UINT32* table = pointerTable(channel);
    // The transfer may already have ended by now. Its post is then waiting, the wait returns at
    // once, and the cancel below stops a watchdog that the done handler was too early to cancel.
    wdStart(dmaWatchDog, timeoutTicks(xfer), paiDmaTimeout, channel + PAI_PHASE_WAIT_FOR_END);
    vx_sem_wait(dmaIntrSem);
    wdCancel(dmaWatchDog);
    if (linked)
        releasePointerTable(channel, table);
    return dmaTimedOut[channel] ? -1 : 0;
}

void paiDmaTimeout(_Vx_usr_arg_t channelAndPhase)
{
    // The argument packs both values: 0x21 is channel B in the wait-for-end phase.
    int channel = static_cast<int>(channelAndPhase & 0x0F);
    int phase = static_cast<int>(channelAndPhase & 0xF0);
    // The transfer ended just before the watchdog fired, so there is nothing to abort.
    if (!generalPaiDmaStatus(channel))
        return;
    bool talk = paiEnableTimeoutMessages;
    if (talk) {
        if (paiAActive)
            SYS_logMsg("Ch-A active\n");
        if (paiBActive)
            SYS_logMsg("Ch-B active\n");
        if (paiDIMActive)
            SYS_logMsg("Ch-DIM active\n");
        if (phase == PAI_PHASE_WAIT_TO_START)
            SYS_logMsg("paiDmaTimeout, waiting to start.\n");
        else if (phase == PAI_PHASE_WAIT_FOR_END)
            SYS_logMsg("paiDmaTimeout, waiting for finish.\n");
        else
            SYS_logMsg("paiDmaTimeout, confused about phase.\n");
    }
    const ChannelRegs& r = paiDmaRegs[channel];
    // Off first, so that a late completion does not interrupt. The count and control are read now
    // because the abort below resets the channel and zeroes its count.
    paiSet(r.intEnable, 0);
    UINT32 left = paiGet(r.xfrCnt);
    UINT32 control = paiGet(r.control);
    UINT32 calib = paiGet(PAIBASE_CalibReg);
    if (talk) {
        SYS_logMsg("paiDmaTimeout(channel=%d) aborted at count %d\n", channel, left);
        SYS_logMsg("\tmstr%cCtl = 0x%x\n", channel == PAI_DMA_A ? 'A' : 'B', control);
        SYS_logMsg("\tCalibReg = 0x%x\n", calib);
        if (calib & kDisplayRequest)
            SYS_logMsg("\tDSY Requested\n");
        if (calib & kDemuxRequest)
            SYS_logMsg("\tDEMUX Requested\n");
    }
    // Clearing the latches and reading them again after 4 ms tells a request that is still being
    // made from one that was only latched earlier.
    paiDmaClearRequestLach();
    wasteMicroseconds(kLatchSettle);
    calib = paiGet(PAIBASE_CalibReg);
    if (talk) {
        SYS_logMsg("\tCalibReg = 0x%x\n", calib);
        SYS_logMsg((calib & kDisplayRequest) ? "\tDSY Requesting\n" : "\tDSY NOT Requesting\n");
        SYS_logMsg((calib & kDemuxRequest) ? "\tDEMUX Requesting\n" : "\tDEMUX NOT Requesting\n");
    }
    // Set before the post so that the woken start returns -1. generalPaiDmaAbort posts dmaIntrSem
    // a second time; a spare count is drained by the next start.
    dmaTimedOut[channel] = 1;
    vx_sem_post(dmaIntrSem);
    generalPaiDmaAbort(channel);
}

namespace {

// One transfer on a channel: the flag marks the channel busy until a waited transfer
// ends or the start fails; an unwaited one is cleared by its completion.
int runPaiDma(volatile int& active, int channel, int linked, int tee, void* address, int count, int wait)
{
    active = 1;
    int result = generalPaiDma(channel, linked, tee, address, count, wait);
    // A refused start clears the flag even without wait, as no transfer is running that could need
    // it.
    if (wait || result != 0)
        active = 0;
    return result;
}

int dmaFromDemux(int linked, void* address, int count, int wait)
{
    // A tee transfer runs on channel A too, so the two kinds exclude each other. A running channel
    // B is allowed: it is counted, and the start then waits for the engine.
    SYS_ASSERT(!paiDIMActive);
    ++paiEvtCounts[A_RUN];
    if (paiBActive)
        ++paiEvtCounts[A_WHILE_B];
    return runPaiDma(paiAActive, PAI_DMA_A, linked, 0, address, count, wait);
}

int dmaFromDemuxWithTee(int linked, void* address, int count, int wait)
{
    // The tee writes display memory while channel A runs, so both plain transfers must be over.
    SYS_ASSERT(!paiAActive);
    SYS_ASSERT(!paiBActive);
    ++paiEvtCounts[DIM_RUN];
    return runPaiDma(paiDIMActive, PAI_DMA_A, linked, 1, address, count, wait);
}

void countDmaToDsy()
{
    SYS_ASSERT(!paiBActive);
    SYS_ASSERT(!paiDIMActive);
    ++paiEvtCounts[B_RUN];
    if (paiAActive)
        ++paiEvtCounts[B_WHILE_A];
}

}  // namespace

int paiDmaFromDemuxLinear(void* address, int count, int wait) { return dmaFromDemux(0, address, count, wait); }

int paiDmaFromDemuxLinked(void* address, int count, int wait) { return dmaFromDemux(1, address, count, wait); }

int paiDmaFromDemuxLinearWithTee(void* address, int count, int wait)
{
    return dmaFromDemuxWithTee(0, address, count, wait);
}

int paiDmaFromDemuxLinkedWithTee(void* address, int count, int wait)
{
    return dmaFromDemuxWithTee(1, address, count, wait);
}

int paiDmaToDsyLinear(void* address, int count, int wait)
{
    countDmaToDsy();
    return runPaiDma(paiBActive, PAI_DMA_B, 0, 0, address, count, wait);
}

int paiDmaToDsyLinked(void* address, int count, int wait)
{
    countDmaToDsy();
    // Set before the display handles its points, so the channel already counts as busy during that
    // call.
    paiBActive = 1;
    // The display takes the first points of a list that starts on a page boundary or
    // in the last word of a page; the transfer carries the rest.
    uintptr_t inPage = reinterpret_cast<uintptr_t>(address) & (VMEM_PAGE_SIZE - 1);
    // A null address skips this step and is refused by generalPaiDma. If the display took 2 of 500
    // points, the address moves on 4 bytes and 498 remain; a remainder of 0 still goes through as
    // an empty transfer.
    if (address && (inPage == 0 || inPage > 0xFFB)) {
        int moved = dsyTRHandleShortPage(address, count);
        address = static_cast<UINT16*>(address) + moved;
        count -= moved;
    }
    return runPaiDma(paiBActive, PAI_DMA_B, 1, 0, address, count, wait);
}

void paiAbortDmaToDsy()
{
    ++paiEvtCounts[B_ABORT];
    if (!paiBActive)
        dsyDbgFcn2(0x3b, 1);
    wdCancel(dmaWatchDog);
    generalPaiDmaAbort(PAI_DMA_B);
    if (paiBActive)
        paiBActive = 0;
    releaseEndedTables();
}

void paiAbortDmaFromDemux()
{
    ++paiEvtCounts[A_ABORT];
    generalPaiDmaAbort(PAI_DMA_A);
    // Channel A serves plain and tee transfers, so whichever flag is set belongs to the one just
    // aborted.
    if (paiAActive)
        paiAActive = 0;
    else if (paiDIMActive)
        paiDIMActive = 0;
    releaseEndedTables();
}

void paiAbortEither()
{
    // The flag is tested as well as the run bit, because a transfer started without wait can be
    // over while its flag is still set.
    if (generalPaiDmaStatus(PAI_DMA_B) || paiBActive)
        paiAbortDmaToDsy();
    if (generalPaiDmaStatus(PAI_DMA_A) || paiAActive || paiDIMActive)
        paiAbortDmaFromDemux();
}

int paiDmaFromDemuxStatus() { return generalPaiDmaStatus(PAI_DMA_A); }
int paiDmaToDsyStatus() { return generalPaiDmaStatus(PAI_DMA_B); }

void paiDIMEnable(int on)
{
    if (paiAActive)
        dsyDbgFcn2(0x3b, -2);
    if (paiBActive)
        dsyDbgFcn2(0x3b, -3);
    if (on == 0)
        paiDIMActive = 0;
    // Both channels are stopped before the mode bits change. With on non-zero, paiDIMActive stays
    // as it was; the tee starts set it.
    generalPaiDmaAbort(PAI_DMA_B);
    generalPaiDmaAbort(PAI_DMA_A);
    wdCancel(dmaWatchDog);
    localDIMEnable(on);
    releaseEndedTables();
}

SHELL_FUNC(paiAbortDmaFromDemux);
SHELL_FUNC(paiAbortDmaToDsy);
SHELL_FUNC(paiAbortEither);
SHELL_FUNC(paiDmaFromDemuxStatus);
SHELL_FUNC(paiDmaToDsyStatus);
SHELL_FUNC(paiDIMEnable);
SHELL_FUNC(paiDmaTimeout);
SHELL_VAR(paiEnableTimeoutMessages);
SHELL_VAR(intDebug);
// Takes effect at the next time-out computed. It is a divisor, so it must not be set to 0.
SHELL_VAR(dmaPntsPerTick);
