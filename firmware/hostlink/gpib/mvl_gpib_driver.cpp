#include "mvl_gpib_driver.h"

#include <cstring>

#include "gpib488.h"
#include "hostlink/drivers/gpib_io_driver.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "remote/parser/status_handler_srun.h"

std::atomic<uint8_t> GpibSystemShutdown{0};
int32_t GpibDebugRegister = 1;
historyRecorder* gpibHistoryRecorder = nullptr;
MvlGpibDriver* driver = nullptr;

namespace {

// Small response pieces are gathered here by the writer task, its only user.
char writerAccumBuffer[256];
constexpr uint32_t kAccumLimit = 255;
constexpr int kMessageAvailableBit = 4;   // 0x10 of the status byte
constexpr int kRequestServiceBit = 0x40;
constexpr int kInitialWaitMask = LOK | TACS | LACS | DTAS | DCAS;   // 0x8F
constexpr int GPIB_MSG_TERMINATOR = 0x0A;
const char GPIB_MSG_TERM_STRING[] = "\n";

_Vx_usr_arg_t gpibReaderEntry(_Vx_usr_arg_t arg, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    auto* d = reinterpret_cast<MvlGpibDriver*>(arg);
    felmoraSetPriority(0, kGpibPortTaskPriority);
    while (d->GpibReadThread() != -1) {
    }
    return 0;
}

_Vx_usr_arg_t gpibWriterEntry(_Vx_usr_arg_t arg, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    auto* d = reinterpret_cast<MvlGpibDriver*>(arg);
    felmoraSetPriority(0, kGpibPortTaskPriority);
    // Ends only at a shutdown, which the GPIB system never gives.
    while (d->GpibWriteThread() != -1) {
    }
    return 0;
}

}  // namespace

// ---- status texts

void printNI488Status(int status)
{
    static const struct {
        int bit;
        const char* name;
    } bits[] = {
        {ERR, " ERR"},   {TIMO, " TIMO"}, {END, " END"},   {SRQI, " SRQI"}, {RQS, " RQS"},
        {CMPL, " CMPL"}, {LOK, " LOK"},   {REM, " REM"},   {CIC, " CIC"},   {ATN, " ATN"},
        {TACS, " TACS"}, {LACS, " LACS"}, {DTAS, " DTAS"}, {DCAS, " DCAS"},
    };
    GpibPrintf("NI488 Status: ");
    bool any = false;
    for (const auto& b : bits)
        if (status & b.bit) {
            GpibPrintf("%s", b.name);
            any = true;
        }
    if (!any)
        GpibPrintf(" NULL");
    GpibPrintf("\n");
}

void printNI488Error(int status, int error)
{
    GpibPrintf("NI488 Error: ");
    if (!(status & ERR)) {
        GpibPrintf("No error\n");
        return;
    }
    switch (error) {
    case 0: GpibPrintf("EDVR (System error)\n"); break;
    case 1: GpibPrintf("ECIC (Not CIC or lost CIC during command)\n"); break;
    case 2: GpibPrintf("ENOL (Write detected no listeners)\n"); break;
    case 3: GpibPrintf("EADR (Board not addressed correctly)\n"); break;
    case 4: GpibPrintf("EARG (Bad argument to function call)\n"); break;
    case 5: GpibPrintf("ESAC (Function requires board to be SAC)\n"); break;
    case 6: GpibPrintf("EABO (Asynchronous operation was aborted)\n"); break;
    case 7: GpibPrintf("ENEB (Non-existent board)\n"); break;
    case 8: GpibPrintf("EDMA (DMA hardware error detected)\n"); break;
    case 10: GpibPrintf("EOIP (New I/O attempted with old I/O in progress)\n"); break;
    case 11: GpibPrintf("ECAP (No capability for intended operation)\n"); break;
    case 12: GpibPrintf("EFSO (File system operation error)\n"); break;
    case 14: GpibPrintf("EBUS (Bus error)\n"); break;
    case 15: GpibPrintf("ESTB (Serial poll queue overflow)\n"); break;
    case 16: GpibPrintf("ESRQ (SRQ line 'stuck' on)\n"); break;
    case 20: GpibPrintf("ETAB (The return buffer is full)\n"); break;
    case 21: GpibPrintf("ELCK (Board or address is locked)\n"); break;
    default: GpibPrintf("UNKNOWN NI488 ERROR VALUE: 0x%x\n", error); break;
    }
}

void MvlGpibDriver::logDebug(const char* format, long a1, long a2, long a3, long a4, long a5,
                             long a6)
{
    if (GpibDebugRegister & 1)
        GpibLogMsg(format, a1, a2, a3, a4, a5, a6);
}

// Protocol errors come as fast as a controller sends queries it does not read, and
// they are reported under the protocol lock: their lines are queued, where the
// immediate log would hold the port a clock tick for each.
void MvlGpibDriver::logProtocolError(const char* text)
{
    if (GpibDebugRegister & 1)
        SYS_logMsg(text);
}

void MvlGpibDriver::checkGpibStatus(const char* text)
{
    int status = ibsta;
    if (!(status & ERR))
        return;
    int error = iberr;
    logDebug("ERROR! - %s\n", reinterpret_cast<long>(text));
    logDebug(" ibsta 0x%x\n", status);
    logDebug(" iberr 0x%x\n", error);
    logDebug(" ibcnt %d\n", static_cast<long>(ibcnt));
    logDebug(" ibcntl %ld\n", static_cast<long>(ibcntl));
    printNI488Status(status);
    printNI488Error(status, error);
}

// ---- construction

MvlGpibDriver::MvlGpibDriver(void* arg, StatusHandlerSrun* statusHandler,
                             DriverEvent* shutdownEvent)
    : GenericDriverSrun(arg),
      statusHandler(statusHandler),
      shutdownEvent(shutdownEvent),
      mepe(new Mepe()),
      loPriInputQ(new GpibDriverQueue(32, loNotEmpty, loNotFull, shutdownEvent,
                                      GpibQueueData::AlwaysOwned)),
      hiPriInputQ(new GpibDriverQueue(64, hiNotEmpty, hiNotFull, shutdownEvent)),
      outputQ(new GpibDriverQueue(32, outNotEmpty, outNotFull, shutdownEvent)),
      writerWait(new DriverEventWait(outNotEmpty, &flushEvent, shutdownEvent)),
      outputIdleWait(new DriverEventWait(outNotEmpty, shutdownEvent)),
      outputRoomWait(new DriverEventWait(outNotFull, shutdownEvent)),
      anyInputWait(new DriverEventWait(loNotEmpty, hiNotEmpty, shutdownEvent)),
      hiPriWait(new DriverEventWait(hiNotEmpty, shutdownEvent)),
      readerBusyWait(new DriverEventWait(&readerWaitingEvent, &readerReadingEvent, shutdownEvent)),
      talkWait(new DriverEventWait(&talkEvent, &flushEvent, shutdownEvent)),
      parkedWait(new DriverEventWait(&readerParkedEvent, shutdownEvent)),
      returnedWait(new DriverEventWait(&syncReturnedEvent, shutdownEvent)),
      drainedWait(new DriverEventWait(&drainedEvent, shutdownEvent)),
      opcWait(new DriverEventWait(&opcEvent, &opcAbortEvent, shutdownEvent))
{
    GpibSystemShutdown = 0;
    SYS_ASSERT(mepe != nullptr && "m_mepe");
    inputCursor.onEmptyQueue = [this] { logDebug("loadFromQ: NOTHING IN QUEUE!\n"); };
}

MvlGpibDriver::~MvlGpibDriver()
{
    delete writerWait;
    delete outputIdleWait;
    delete outputRoomWait;
    delete anyInputWait;
    delete hiPriWait;
    delete readerBusyWait;
    delete talkWait;
    delete parkedWait;
    delete returnedWait;
    delete drainedWait;
    delete opcWait;
    delete loPriInputQ;
    delete hiPriInputQ;
    delete outputQ;
    delete mepe;
}

TASK_ID MvlGpibDriver::spawnTasks(TASK_ID* writer)
{
    TASK_ID w = SYS_taskSpawn("gpibWriter", 0, kGpibPortTaskStackSize, gpibWriterEntry,
                              reinterpret_cast<_Vx_usr_arg_t>(this));
    if (writer != nullptr)
        *writer = w;
    return SYS_taskSpawn("gpibReader", 0, kGpibPortTaskStackSize, gpibReaderEntry,
                         reinterpret_cast<_Vx_usr_arg_t>(this));
}

bool MvlGpibDriver::shutdownSignalled()
{
    return shutdownEvent != nullptr && shutdownEvent->Signalled();
}

// ---- configuration

int MvlGpibDriver::setGPIBprimaryAddress(uint32_t address)
{
    if (address > kGpibMaxPrimaryAddress)
        return -1;
    addressRequested = address;
    return 0;
}

int MvlGpibDriver::getGPIBprimaryAddress()
{
    uint32_t a = addressInUse;
    return a > kGpibMaxPrimaryAddress ? -1 : static_cast<int>(a);
}

int MvlGpibDriver::setGpibDMA(int on)
{
    if (on != 0 && on != 1)
        return 0;
    if (dmaInUse == on)
        return -1;
    dmaRequested = static_cast<uint8_t>(on);
    return 0;
}

int MvlGpibDriver::getGpibDMA() { return dmaInUse; }

int MvlGpibDriver::isGPIBonLine() { return onLine; }

int MvlGpibDriver::placeGPIBonOrOffLine(int on)
{
    if (on == 1) {
        if (addressRequested > kGpibMaxPrimaryAddress || onLine)
            return -1;
        gpibDev = ibfind("gpib0");
        checkGpibStatus("ibfind(\"gpib0\")");
        if (gpibDev < 0) {
            logDebug("Unable to ibfind gpib0 (gpibDev = %d, ibsta = 0x%x)!!\n", gpibDev, ibsta);
            readerStarted = 0;
            return -1;
        }
        int failed = 0;
        ibeos(gpibDev, GPIB_MSG_TERMINATOR);
        checkGpibStatus("ibeos(gpibDev, GPIB_MSG_TERMINATOR)");
        failed |= ibsta & ERR;
        ibtmo(gpibDev, TNONE);
        checkGpibStatus("ibtmo(gpibDev, TNONE)");
        addressInUse = addressRequested.load();
        dmaInUse = dmaRequested.load();
        ibpad(gpibDev, static_cast<int>(addressInUse));
        checkGpibStatus("ibpad(gpibDev, GpibAddress)");
        failed |= ibsta & ERR;
        ibdma(gpibDev, dmaInUse);
        checkGpibStatus("ibdma(gpibDev, GpibDMA)");
        failed |= ibsta & ERR;
        waitMaskBits = kInitialWaitMask;
        // An end of flush mode under way (the command processor's for the device
        // clear of going off line, waiting for the writer to drain what it queued
        // meanwhile) owns the flush state: cleared under it, the writer would never
        // signal the drain and the processor would wait for good.
        protocolLock.BeginExclusiveAccess();
        if (!terminatingFlush) {
            flushEvent.UnSignalEvent();
            drainedEvent.UnSignalEvent();
            flushMode = 0;
        }
        protocolLock.EndExclusiveAccess();
        opcAbortEvent.UnSignalEvent();
        onLine = 1;
        readerStarted = 0;
        return failed ? -1 : 0;
    }
    if (on == 0) {
        if (!onLine)
            return -1;
        goingOffLine = 1;
        // Whatever is under way is dropped, as by a device clear.
        handleDeviceClear();
        terminateFlushModeSrun();
        if (takeGpibSync() == 3) {
            returnGpibSync();
            goingOffLine = 0;
            return -1;
        }
        onLine = 0;
        ibonl(gpibDev, 0);
        checkGpibStatus("ibonl(gpibDev, 0)");
        int failed = ibsta & ERR;
        goingOffLine = 0;
        returnGpibSync();
        readerStarted = 0;
        return failed ? -1 : 0;
    }
    readerStarted = 0;
    return -1;
}

// ---- events for the command processor

void MvlGpibDriver::queueHighPriority(MsgTypeSrun kind)
{
    // Nobody may be reading the events (no command processor yet): a full queue
    // would block the reader for ever, so the event is dropped instead.
    if (!hiPriInputQ->NotFull()) {
        GpibPrintf("ERROR (hiPriInputQ->Put): queue full, event %d dropped\n", kind);
        return;
    }
    if (hiPriInputQ->Put(new DriverMsgSrun(kind, NLOnlyPMTSrun), nullptr, 0, 0) != 0) {
        GpibPerror("ERROR (hiPriInputQ->Put): ");
        SYS_ASSERT(!"hiPriInputQ->Put");
    }
}

void MvlGpibDriver::signalProtocol(int32_t signal, const char* errorLog)
{
    Mepe_Errors e = mepe->MEPESignal(signal);
    if (e != MepeNO_MEPE_ERROR) {
        if (errorLog != nullptr)
            logProtocolError(errorLog);
        handleMEPError(e);
    }
}

void MvlGpibDriver::handleDeviceClear()
{
    protocolLock.BeginExclusiveAccess();
    flushMode = 1;
    flushEvent.SignalEvent();
    responseOpen = 0;   // a device clear ends the controller's read as well
    signalProtocol(MepeDEVCLR, "MEPE error after sending DEVCLR\n");
    flushLoPriQ();
    protocolLock.EndExclusiveAccess();
    queueHighPriority(DCLMsgSrun);
    opcAbortEvent.SignalEvent();
}

void MvlGpibDriver::handleMEPError(Mepe_Errors e)
{
    flushMode = 1;
    flushEvent.SignalEvent();
    MsgTypeSrun kind = DLKMsgSrun;
    switch (e) {
    case MepeUNTERMINATED:
        logProtocolError("MEPE Error MepeUNTERMINATED\n");
        kind = UNTMsgSrun;
        break;
    case MepeINTERRUPTED:
        logProtocolError("MEPE Error MepeINTERRUPTED\n");
        kind = INTMsgSrun;
        break;
    case MepeDEADLOCK:
        logProtocolError("MEPE Error MepeDEADLOCK\n");
        kind = DLKMsgSrun;
        break;
    default:
        SYS_ASSERT(!"MEPE error value");
    }
    queueHighPriority(kind);
    opcAbortEvent.SignalEvent();
}

void MvlGpibDriver::acknowledgeDeviceClear(int status)
{
    if (!(status & DCAS))
        return;
    int now = ibwait(gpibDev, 0);
    lastStatus = now;
    if (now & DCAS)
        lastStatus = ibwait(gpibDev, DCAS);
}

void MvlGpibDriver::flushLoPriQ()
{
    int msgs, buffers;
    if (loPriInputQ->Flush(&msgs, &buffers) != 0)
        GpibPerror("ERROR (FlushQ): ");
    inputCursor.freeBuffer();
    inputCursor.freeMessage();
    inputCursor.dropPutBack();
}

// ---- reader

void MvlGpibDriver::handOver(DriverEvent& where)
{
    where.SignalEvent();
    readerParkedEvent.SignalEvent();
}

int MvlGpibDriver::handOverEnds()
{
    if (returnedWait->Wait() == 1)
        return -1;
    syncReturnedEvent.UnSignalEvent();
    return 0;
}

int MvlGpibDriver::GpibReadThread()
{
    readerStarted = 1;
    syncReturnedEvent.UnSignalEvent();
    if (GpibSystemShutdown)
        return -1;
    if (gpibDev < 0) {
        GpibSleep(1000);
        return 0;
    }
    if (!onLine) {
        GpibSleep(500);
        return 0;
    }
    if (flushMode) {
        // Checked again under the lock: a flush mode ended since must not get its
        // event back, or the writer takes it for a flush and drops the response.
        protocolLock.BeginExclusiveAccess();
        if (flushMode)
            flushEvent.SignalEvent();
        protocolLock.EndExclusiveAccess();
        if (syncRequested) {
            syncRequested = 0;
            handOver(readerWaitingEvent);
            if (handOverEnds() != 0)
                return -1;
            readerWaitingEvent.UnSignalEvent();
        }
        GpibSleep(10);
        return 0;
    }

    ibtmo(gpibDev, TNONE);
    checkGpibStatus("ibtmo(gpibDev, TNONE)");
    int pre = ibwait(gpibDev, 0);
    int preErr = iberr;
    checkGpibStatus("ibwait(gpibDev, 0)");

    if ((pre & ERR) && preErr == EABO) {
        waitMaskBits |= TACS;
        talkEvent.UnSignalEvent();
    } else if (pre & DCAS) {
        acknowledgeDeviceClear(pre);
        handleDeviceClear();
        pre &= ~DCAS;
        talkEvent.UnSignalEvent();
    } else if (pre & TACS) {
        if (!(lastStatus & TACS) || (waitMaskBits & TACS)) {
            protocolLock.BeginExclusiveAccess();
            signalProtocol(MepeBRQ, "MEPE error after device talk addressed\n");
            protocolLock.EndExclusiveAccess();
        }
        waitMaskBits &= ~TACS;
        talkEvent.SignalEvent();
    } else if (pre & LOK) {
        talkEvent.UnSignalEvent();
        waitMaskBits &= ~LOK;
    } else {
        waitMaskBits |= TACS;
    }
    lastStatus = pre;

    int status;
    int statusErr;
    bool handedOver = false;
    if (syncRequested) {
        syncRequested = 0;
        handOver(readerWaitingEvent);
        if (handOverEnds() != 0)
            return -1;
        readerWaitingEvent.UnSignalEvent();
        handedOver = true;
        status = pre;
        statusErr = preErr;
    } else {
        readerWaitingEvent.SignalEvent();
        status = ibwait(gpibDev, waitMaskBits);
        statusErr = iberr;
        if (syncRequested) {
            syncRequested = 0;
            handOver(readerWaitingEvent);
            if (handOverEnds() != 0)
                return -1;
            handedOver = true;
        }
        readerWaitingEvent.UnSignalEvent();
    }

    if (status & DCAS)
        acknowledgeDeviceClear(status);

    int result = 0;
    if ((status & ERR) && statusErr == EABO) {
        waitMaskBits |= LOK | TACS | DTAS;
        talkEvent.UnSignalEvent();
    } else if (status & DCAS) {
        handleDeviceClear();
        talkEvent.UnSignalEvent();
        waitMaskBits |= LOK | DTAS;
    } else if (status & TACS) {
        if (!(lastStatus & TACS) && (waitMaskBits & TACS)) {
            protocolLock.BeginExclusiveAccess();
            signalProtocol(MepeBRQ, "MEPE error after device talk addressed\n");
            protocolLock.EndExclusiveAccess();
        }
        waitMaskBits &= ~TACS;
        talkEvent.SignalEvent();
        waitMaskBits |= LOK | DTAS;
    } else if (status & DTAS) {
        waitMaskBits &= ~DTAS;
        protocolLock.BeginExclusiveAccess();
        signalProtocol(MepeNEW_DATA, "MEPE error after GET\n");
        mepe->MEPEGetchNoLongerBlocked();
        if (loPriInputQ->Put(new DriverMsgSrun(GETMsgSrun, NLOnlyPMTSrun), nullptr, 0, 0) != 0) {
            GpibPerror("ERROR (loPriInputQ->Put): ");
            SYS_ASSERT(!"loPriInputQ->Put");
        }
        protocolLock.EndExclusiveAccess();
        talkEvent.UnSignalEvent();
        result = 1;
        waitMaskBits |= LOK;
    } else if (status & LACS) {
        talkEvent.UnSignalEvent();
        result = getData();
        waitMaskBits |= LOK | DTAS;
    } else {
        waitMaskBits |= LOK | TACS | DTAS;
    }
    if (status & LOK)
        waitMaskBits &= ~LOK;
    if (!handedOver)
        lastStatus = status;
    return result;
}

int MvlGpibDriver::queueChunk(unsigned char* chunk, uint32_t count, bool end)
{
    chunk[count] = '\0';
    if (gpibHistoryRecorder != nullptr)
        gpibHistoryRecorder->record(chunk, static_cast<int32_t>(count + 1));
    if (count == chunkSize)
        chunkIndex = chunkIndex < 3 ? chunkIndex + 1 : 3;
    else
        chunkIndex = 0;
    chunkSize = GpibInBuffSettings[chunkIndex];

    auto* msg = new DriverMsgSrun(end ? EOIMsgSrun : NoMsgSrun, NLOnlyPMTSrun);
    protocolLock.BeginExclusiveAccess();
    if (!loPriInputQ->NotFull()) {
        signalProtocol(MepeIB_OVERFLOW, "MEPE error after blocking for loPriInputQ space\n");
        protocolLock.EndExclusiveAccess();
        while (!loPriInputQ->NotFull()) {
            if (GpibSystemShutdown || shutdownSignalled()) {
                delete msg;
                GpibFree(chunk);
                return -1;
            }
            if (syncRequested) {
                syncRequested = 0;
                handOver(readerReadingEvent);
                int ended = handOverEnds();
                readerReadingEvent.UnSignalEvent();
                if (ended != 0) {
                    delete msg;
                    GpibFree(chunk);
                    return -1;
                }
            }
            GpibSleep(10);
        }
        protocolLock.BeginExclusiveAccess();
    }
    mepe->MEPEClearIBOverflow();
    signalProtocol(MepeNEW_DATA, "MEPE error after getting NEW DATA\n");
    mepe->MEPEGetchNoLongerBlocked();
    int r = loPriInputQ->Put(msg, chunk, count, end ? 1 : 0);
    protocolLock.EndExclusiveAccess();
    if (r != 0) {
        GpibPerror("ERROR (loPriInputQ->Put): ");
        SYS_ASSERT(r == 0);
    }
    return 1;
}

int MvlGpibDriver::getData()
{
    ibtmo(gpibDev, TNONE);
    int status = ibwait(gpibDev, 0);
    lastStatus = status;
    if (status & DCAS) {
        acknowledgeDeviceClear(status);
        handleDeviceClear();
    }
    if (!((status & LACS) && !(status & DCAS)))
        return 0;

    auto* buffer = static_cast<unsigned char*>(GpibMalloc(chunkSize + 1));
    SYS_ASSERT(buffer != nullptr);
    uint32_t count = 0;
    bool handOverPending = false;
    int result = 0;
    int readStatus = 0;
    int err = 0;

    // A hand-over asked for during the message is served once the message ends.
    auto finish = [&](int r) {
        if (handOverPending) {
            handOver(readerReadingEvent);
            int ended = handOverEnds();
            readerReadingEvent.UnSignalEvent();
            if (ended != 0)
                return -1;
        }
        return r;
    };

    while (!(readStatus & (ERR | END))) {
        bool skipped = false;
        if (syncRequested) {
            syncRequested = 0;
            readerReadingEvent.SignalEvent();
            skipped = true;
        } else {
            readerReadingEvent.SignalEvent();
            ibrd(gpibDev, buffer + count, static_cast<long>(chunkSize - count));
            readStatus = ibsta;
            lastStatus = readStatus;
            err = iberr;
            count += static_cast<uint32_t>(ibcntl);
        }
        if (syncRequested || skipped) {
            handOverPending = true;
            syncReturnedEvent.UnSignalEvent();
            syncRequested = 0;
        }
        readerReadingEvent.UnSignalEvent();
        if (skipped)
            continue;

        if (count == 0 || (readStatus & (ERR | DCAS))) {
            if (readStatus & DCAS) {
                acknowledgeDeviceClear(readStatus);
                handleDeviceClear();
                GpibFree(buffer);
                return finish(result);
            }
            if (!(readStatus & ERR)) {
                logDebug("getData: Unexpected termination of read: iReadStatus=0x%x\n", readStatus);
                logDebug("         iErr=%d, bcount=%d\n", err, count);
                GpibFree(buffer);
                return finish(result);
            }
            if (err != EADR && err != EABO) {
                logDebug("getData: Unexpected error on read: iErr=%d\n", err);
                GpibFree(buffer);
                return finish(result);
            }
            if (count == 0 && handOverPending) {
                GpibFree(buffer);
                return finish(result);
            }
        }
        if (count > chunkSize) {
            logDebug("IBRD FATAL ERROR: ibcntl=%ld, bcount=%ld, iReadStatus=0x%x, iErr=0x%x\n",
                     static_cast<long>(ibcntl), count, readStatus, err);
            SYS_ASSERT(count <= chunkSize);
        }
        if ((readStatus & LACS) && !(readStatus & END) && count < chunkSize) {
            if (count == 0) {
                GpibFree(buffer);
                buffer = nullptr;
            } else {
                readStatus &= ~ERR;
            }
            continue;
        }
        if (!(readStatus & END) && ((readStatus & ERR) || count == 0)) {
            if (!(readStatus & ERR)) {
                logDebug("getData: No ERR && bcount == 0, iReadStatus=0x%x, iErr=0x%x\n",
                         readStatus, err);
                readStatus |= ERR;
            } else if (err != EADR && err != EABO) {
                logDebug("getData: No EADR/EABO && ERR, iReadStatus=0x%x, iErr=0x%x, bcount=%d\n",
                         readStatus, err, count);
            }
            GpibFree(buffer);
            buffer = nullptr;
            continue;
        }
        bool end = readStatus & END;
        result = 1;
        if (queueChunk(buffer, count, end) < 0)
            return -1;
        buffer = nullptr;
        if (end)
            break;
        count = 0;
        if (readStatus & ERR) {
            logDebug("getData: FATAL ERROR: Exiting loop on ERR,  iReadStatus=0x%x, iErr=0x%x\n"
                     "GpibInBuffSize=%ld\n",
                     readStatus, err, static_cast<long>(chunkSize));
            SYS_ASSERT(!(readStatus & ERR));
        }
        buffer = static_cast<unsigned char*>(GpibMalloc(chunkSize + 1));
        SYS_ASSERT(buffer != nullptr);
    }
    GpibFree(buffer);
    return finish(result);
}

// ---- taking the bus from the reader

int MvlGpibDriver::takeGpibSync()
{
    syncLock.BeginExclusiveAccess();
    if ((!onLine && !goingOffLine) || !readerStarted)
        return 0;
    syncRequested = 1;
    int where = 0;
    for (bool first = true;; first = false) {
        bool waiting = readerWaitingEvent.Signalled();
        bool reading = readerReadingEvent.Signalled();
        if (first || (!waiting && !reading)) {
            int which = readerBusyWait->Wait();
            if (which == 2) {
                GpibSystemShutdown = 1;
                syncLock.EndExclusiveAccess();
                return 3;
            }
            where = which;
        } else {
            where = reading ? 1 : 0;
        }
        ibstop(gpibDev);
        int st = ibsta;
        int err = iberr;
        lastStatus = st;
        if (!syncRequested || ((st & ERR) && err == EABO) || GpibSystemShutdown)
            break;
        GpibSleep(10);
    }
    if (parkedWait->Wait() == 1) {
        GpibSystemShutdown = 1;
        syncLock.EndExclusiveAccess();
        return 3;
    }
    readerParkedEvent.UnSignalEvent();
    return flushMode ? 2 : where;
}

void MvlGpibDriver::returnGpibSync()
{
    syncRequested = 0;
    syncReturnedEvent.SignalEvent();
    syncLock.EndExclusiveAccess();
}

// ---- writer

int MvlGpibDriver::doInterruptibleWrite(const unsigned char* bytes, long count, long* written)
{
    long done = 0;
    int status;
    for (;;) {
        ibwrt(gpibDev, bytes + done, count - done);
        status = ibsta;
        done += ibcntl;
        if (done >= count || (status & (DCAS | DTAS | LACS)))
            break;
        status = waitToTalkAgain();
        if (!(status & TACS))
            break;
    }
    *written = done;
    return status;
}

// Un-talked with bytes left: waits to be addressed again, as a wait for those
// conditions would, but a flush mode begun meanwhile ends it: the rest is dropped
// then, and a controller with nothing more to send would never address the port.
int MvlGpibDriver::waitToTalkAgain()
{
    for (;;) {
        int status = ibwait(gpibDev, 0);
        if ((status & (DCAS | DTAS | LACS | TACS)) || flushMode || GpibSystemShutdown || shutdownSignalled())
            return status;
        GpibSleep(10);
    }
}

int MvlGpibDriver::writePart(const unsigned char* bytes, long count, int which, bool& abnormal)
{
    long written = 0;
    int status = doInterruptibleWrite(bytes, count, &written);
    if (!(status & ERR))
        return status;
    int err = iberr;
    if (err == EABO && written == count && !(status & DCAS)) {
        logDebug("GpibWriteThread: (%d) Ignore ibwrt ERR - iberr=%d, ibsta=0x%x\n", which, err,
                 status);
        return status;
    }
    abnormal = true;
    if (ibsta & DCAS) {
        acknowledgeDeviceClear(ibsta);
        handleDeviceClear();
    } else {
        logDebug("GpibWriteThread: (%d) ibwrt ERR - iberr=%d, ibsta=0x%x\n", which, err, status);
    }
    return status;
}

// A protocol error dropped the rest of a response the controller is reading: end
// it with the terminator, or the controller waits for its END byte for ever and
// never addresses the port to listen again.
int MvlGpibDriver::endCutResponse()
{
    if (takeGpibSync() == 3) {
        responseOpen = 0;
        returnGpibSync();
        return -1;
    }
    ibtmo(gpibDev, TNONE);
    int status = ibwait(gpibDev, 0);
    lastStatus = status;
    if ((status & TACS) && !(status & DCAS)) {
        long written = 0;
        ibeot(gpibDev, 1);
        checkGpibStatus("ibeot(gpibDev, TRUE)");
        doInterruptibleWrite(reinterpret_cast<const unsigned char*>(GPIB_MSG_TERM_STRING), 1,
                             &written);
        checkGpibStatus("doInterruptibleWrite((DriverUchar *)GPIB_MSG_TERM_STRING, 1, &bytesWritten)");
    }
    // Open until here: an end of flush mode must wait for the terminator, not
    // only for the writer to have started on it.
    responseOpen = 0;
    returnGpibSync();
    return 0;
}

void MvlGpibDriver::clearMessageAvailable()
{
    statusHandler->clearBit(SBRegSrun, kMessageAvailableBit, this);
}

void MvlGpibDriver::setMessageAvailable()
{
    statusHandler->setBit(SBRegSrun, kMessageAvailableBit, this);
}

void MvlGpibDriver::answerFreeObject(int32_t id)
{
    auto* answer = new DriverMsgSrun;
    answer->setFreeObjMsg(id);
    if (hiPriInputQ->Put(answer, nullptr, 0, 0) != 0) {
        GpibPerror("ERROR (hiPriInputQ->Put): ");
        SYS_ASSERT(!"hiPriInputQ->Put");
    }
}

int MvlGpibDriver::GpibWriteThread()
{
    int result = writerPass();
    writerHoldsOutput = 0;
    return result;
}

int MvlGpibDriver::writerPass()
{
    if (GpibSystemShutdown)
        return -1;
    if (gpibDev < 0) {
        GpibSleep(1000);
        return 0;
    }
    if (!onLine) {
        GpibSleep(500);
        return 0;
    }
    if (flushMode && responseOpen && endCutResponse() < 0)
        return -1;
    if (!outputQ->NotEmpty()) {
        clearMessageAvailable();
        // Under the lock, as the end of flush mode clears it: a drain signalled
        // after that end would let the next end go before the writer drops its output.
        protocolLock.BeginExclusiveAccess();
        // A protocol error since the look above may have cut the response off: it
        // is not drained until its terminator is out, which the next pass sends.
        // Waiting for output instead, the writer would never send it. Flush mode
        // is read once, here: one begun after this finds the writer's wait below
        // through its event.
        bool flushing = flushMode != 0;
        bool cut = flushing && responseOpen;
        bool terminating = !cut && terminatingFlush != 0;
        if (terminating)
            drainedEvent.SignalEvent();
        protocolLock.EndExclusiveAccess();
        if (cut)
            return 0;
        // Flush mode with nothing to drop: wait for output rather than nap. Each
        // protocol error otherwise waited out a nap of the writer before its end.
        if (!terminating && flushing && outputIdleWait->Wait() == 1) {
            GpibSystemShutdown = 1;
            return -1;
        }
    }

    uint32_t accumulated = 0;
    writerAccumBuffer[0] = '\0';
    GpibQueueEntry last{};
    MsgTypeSrun kind = NoMsgSrun;
    bool consumed = false;
    bool previousConsumed = false;
    do {
        if (!outputQ->NotEmpty()) {
            clearMessageAvailable();
            int which = writerWait->Wait();
            if (which == 2) {
                GpibSystemShutdown = 1;
                return -1;
            }
            if (!outputQ->NotEmpty()) {
                if (which == 1)
                    clearMessageAvailable();
                return 0;
            }
        }
        writerHoldsOutput = 1;
        if (outputQ->Get(&last.msg, &last.data, &last.length, &last.flag) != 0) {
            GpibPerror("ERROR (outputQ->Get): ");
            SYS_ASSERT(!"outputQ->Get");
        }
        kind = last.msg ? last.msg->getType() : NoMsgSrun;
        consumed = false;
        if (last.data != nullptr) {
            if (last.length < kAccumLimit - accumulated) {
                std::memcpy(writerAccumBuffer + accumulated, last.data, last.length);
                accumulated += last.length;
                writerAccumBuffer[accumulated] = '\0';
                last.length = 0;
                consumed = true;
            }
        } else {
            consumed = kind == FreeObjMsgSrun && previousConsumed;
        }
        if (consumed) {
            if (last.flag == 1)
                GpibFree(last.data);
            if (kind == FreeObjMsgSrun)
                answerFreeObject(last.msg->getId());
            delete last.msg;
            last = GpibQueueEntry{};
        }
        previousConsumed = consumed;
    } while (consumed && kind != ParserIsReadyMsgSrun && kind != RMTMsgSrun);

    bool abnormal = false;
    bool dropped = false;   // this pass's data went to a flush
    bool tookBus = false;
    int writerStatus = 0;
    bool lastHasData = last.data != nullptr && last.length > 0;
    if (accumulated > 0 || lastHasData) {
        setMessageAvailable();
        if (talkWait->Wait() == 2) {
            GpibSystemShutdown = 1;
            return -1;
        }
        if (flushMode) {
            clearMessageAvailable();
            dropped = true;
        } else {
            int r = takeGpibSync();
            tookBus = true;
            if (r == 3) {
                returnGpibSync();
                return -1;
            }
            if (r == 2)
                logDebug("GpibWriteThread: IN FLUSH MODE\n");
            if (flushMode) {
                clearMessageAvailable();
                dropped = true;
            } else {
                ibtmo(gpibDev, TNONE);
                writerStatus = ibwait(gpibDev, 0);
                lastStatus = writerStatus;
                if (writerStatus & DCAS) {
                    acknowledgeDeviceClear(writerStatus);
                    handleDeviceClear();
                } else if (writerStatus & TACS) {
                    ibeot(gpibDev, 0);
                    checkGpibStatus("ibeot(gpibDev, FALSE)");
                    if (accumulated > 0)
                        writePart(reinterpret_cast<unsigned char*>(writerAccumBuffer), accumulated,
                                  1, abnormal);
                    if (!abnormal && !flushMode && lastHasData)
                        writePart(last.data, last.length, 2, abnormal);
                    if (!abnormal)
                        responseOpen = 1;
                } else {
                    abnormal = true;
                    logDebug("GpibWriteThread: Abnormally un-talk addressed - writerWaitStatus=0x%x\n",
                             writerStatus);
                }
            }
        }
    }

    if (last.flag == 1) {
        SYS_ASSERT(NULL != last.data);
        GpibFree(last.data);
    }

    switch (static_cast<int>(kind)) {
    case NoMsgSrun:
    case 3:
    case ParserIsReadyMsgSrun:
        break;
    case FreeObjMsgSrun:
        answerFreeObject(last.msg->getId());
        break;
    case RMTMsgSrun:
        // A flush that dropped this pass's data may have ended already: the
        // terminator of a response that never went out would wait to talk for ever.
        if (abnormal || dropped || flushMode || (writerStatus & DCAS))
            break;
        // Nothing of its response went out (a flush or a deadlock dropped it all):
        // there is no response to end, and waiting to talk for a lone terminator,
        // with message available never set, would hold the queue behind it for ever.
        if (accumulated == 0 && !responseOpen)
            break;
        if (accumulated == 0) {
            if (talkWait->Wait() == 2) {
                GpibSystemShutdown = 1;
                delete last.msg;
                return -1;
            }
            int r = takeGpibSync();
            tookBus = true;
            if (r == 3) {
                returnGpibSync();
                delete last.msg;
                return -1;
            }
            if (r == 2)
                logDebug("GpibWriteThread: (RMT) IN FLUSH MODE\n");
        }
        if (!flushMode) {
            long written = 0;
            ibtmo(gpibDev, TNONE);
            ibeot(gpibDev, 1);
            checkGpibStatus("ibeot(gpibDev, TRUE)");
            doInterruptibleWrite(reinterpret_cast<const unsigned char*>(GPIB_MSG_TERM_STRING), 1,
                                 &written);
            checkGpibStatus(
                "doInterruptibleWrite((DriverUchar *)GPIB_MSG_TERM_STRING, 1, &bytesWritten)");
            responseOpen = 0;
            protocolLock.BeginExclusiveAccess();
            signalProtocol(MepeRMT_SENT, "GpibWriteThread: MEPE error after sending RMT\n");
            protocolLock.EndExclusiveAccess();
            // The response has left: clear the bit now, not at the next pass. A
            // response queued meanwhile would find it still set, and a controller
            // that waits for it to be set anew would never read that response.
            clearMessageAvailable();
        }
        break;
    default:
        logDebug("GpibWriteThread: Received a msgType of %d\n", kind);
        break;
    }
    delete last.msg;
    if (abnormal && !(ibsta & TACS))
        waitMaskBits = kInitialWaitMask;
    if (tookBus)
        returnGpibSync();
    return 0;
}

// ---- command processor side

bool MvlGpibDriver::inputAvailable() const
{
    return inputCursor.anythingToRead();
}

void MvlGpibDriver::waitForAnyInput()
{
    if (loPriInputQ->NotEmpty() || hiPriInputQ->NotEmpty() || inputAvailable())
        return;
    protocolLock.BeginExclusiveAccess();
    if (!loPriInputQ->NotEmpty() && !inputAvailable())
        signalProtocol(MepeGETCH_BLOCKED, nullptr);
    protocolLock.EndExclusiveAccess();
    anyInputWait->Wait();
}

bool MvlGpibDriver::deadlocked()
{
    return mepe->snapshot().state == MepeDEADLOCKED;
}

bool MvlGpibDriver::waitForOutputNotFull()
{
    // Until the end of the deadlocked message its responses are dropped, so the
    // parser reads on and frees the input the controller is still sending.
    if (deadlocked())
        return false;
    if (outputQ->NotFull())
        return true;
    protocolLock.BeginExclusiveAccess();
    Mepe_Errors e = mepe->MEPESignal(MepeRF_BLOCKED);
    if (e != MepeNO_MEPE_ERROR) {
        logProtocolError("MEPE error after blocking for outputQ space\n");
        handleMEPError(e);
    }
    protocolLock.EndExclusiveAccess();
    // The flush mode of a deadlock found meanwhile (by the reader) empties the queue.
    while (!outputQ->NotFull())
        if (outputRoomWait->Wait() == 1)
            break;
    protocolLock.BeginExclusiveAccess();
    mepe->MEPERfNoLongerBlocked();
    protocolLock.EndExclusiveAccess();
    return !deadlocked();
}

void MvlGpibDriver::getMsgSrun(DriverMsgSrun& msg)
{
    for (;;) {
        waitForAnyInput();
        if (hiPriInputQ->NotEmpty()) {
            getHighPriorityEventSrun(msg, 0);
            return;
        }
        if (inputCursor.nextMessage(msg))
            return;
        logDebug("getMsgSrun: Anomalous condition!!!\n");
    }
}

void MvlGpibDriver::getHighPriorityEventSrun(DriverMsgSrun& msg, int block)
{
    if (!block && !hiPriInputQ->NotEmpty()) {
        msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
        return;
    }
    while (!hiPriInputQ->NotEmpty())
        if (hiPriWait->Wait() == 1) {
            msg = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
            return;
        }
    DriverMsgSrun* event = nullptr;
    unsigned char* data = nullptr;
    uint32_t length = 0;
    uint8_t flag = 0;
    if (hiPriInputQ->Get(&event, &data, &length, &flag) != 0) {
        GpibPerror("ERROR (hiPriInputQ->Get): ");
        SYS_ASSERT(!"hiPriInputQ->Get");
    }
    SYS_ASSERT((data == NULL) && (length == 0) && (flag == 0));
    SYS_ASSERT(event != nullptr && event->getType() != NoMsgSrun && event->getType() != CharMsgSrun);
    msg = *event;
    delete event;
}

void MvlGpibDriver::getBufSrun(char* buffer, int32_t size, int32_t& count,
                               const uint8_t* classTable, int classMask, int raw,
                               DriverMsgSrun& status)
{
    count = 0;
    status = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    while (count < size) {
        waitForAnyInput();
        if (hiPriInputQ->NotEmpty()) {
            getHighPriorityEventSrun(status, 0);
            return;
        }
        count += inputCursor.readBuffer(buffer + count, size - count, classTable, classMask, raw, status);
        if (status.getType() == EOIMsgSrun || inputCursor.stoppedOnClass())
            return;
    }
}

int MvlGpibDriver::putBackMsgSrun(const DriverMsgSrun& msg)
{
    inputCursor.putBack(msg);
    return 1;
}

void MvlGpibDriver::terminateFlushModeSrun()
{
    // One end at a time (going off line ends the flush its device clear began while
    // the command processor ends it for the queued event): the first to finish would
    // clear the flag the other's drain waits on.
    for (uint8_t idle = 0; !terminatingFlush.compare_exchange_strong(idle, 1); idle = 0)
        GpibSleep(10);
    // Output the writer has already taken counts as well: a writer waiting to talk
    // with a response in hand must see the flush event before it goes.
    // So does a response cut off in the middle, which the writer still has to end.
    if ((outputQ->NotEmpty() || writerHoldsOutput || responseOpen) && drainedWait->Wait() == 1) {
        terminatingFlush = 0;
        return;
    }
    if (outputQ->NotEmpty())
        logDebug("terminateFlushModeSrun: outputQ still not empty!!!\n");
    // Flush mode and its event change together under the protocol lock.
    protocolLock.BeginExclusiveAccess();
    terminatingFlush = 0;
    flushMode = 0;
    drainedEvent.UnSignalEvent();
    flushEvent.UnSignalEvent();
    protocolLock.EndExclusiveAccess();
    waitMaskBits = kInitialWaitMask;
}

void MvlGpibDriver::putBufSrun(const char* bytes, int32_t length)
{
    if (!waitForOutputNotFull())
        return;
    auto* msg = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    if (outputQ->Put(msg, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)),
                     static_cast<uint32_t>(length), 0) != 0) {
        GpibPerror("ERROR (outputQ->Put): ");
        SYS_ASSERT(!"outputQ->Put");
    }
}

void MvlGpibDriver::putBufCopySrun(const char* bytes, int32_t length)
{
    SYS_ASSERT(length >= 0 && "len >= 0");
    if (!waitForOutputNotFull())
        return;
    auto* copy = static_cast<unsigned char*>(GpibMalloc(static_cast<size_t>(length) + 1));
    SYS_ASSERT(copy != nullptr);
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    auto* msg = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    if (outputQ->Put(msg, copy, static_cast<uint32_t>(length), 1) != 0) {
        GpibPerror("ERROR (outputQ->Put): ");
        SYS_ASSERT(!"outputQ->Put");
    }
}

void MvlGpibDriver::sendMsgSrun(const DriverMsgSrun& data)
{
    SYS_ASSERT(data.getType() == FreeObjMsgSrun || data.getType() == ParserIsReadyMsgSrun ||
               data.getType() == RMTMsgSrun);
    if (!waitForOutputNotFull()) {
        // Dropped output is as good as sent: its owner may free the object now.
        if (data.getType() == FreeObjMsgSrun)
            answerFreeObject(data.getId());
        return;
    }
    if (outputQ->Put(new DriverMsgSrun(data), nullptr, 0, 0) != 0) {
        GpibPerror("ERROR (outputQ->Put): ");
        SYS_ASSERT(!"outputQ->Put");
    }
}

void MvlGpibDriver::signalMEPLSrun(MEPLSignalSrun signal)
{
    protocolLock.BeginExclusiveAccess();
    mepe->MEPESetInputAvail(inputCursor.holdsInput() || loPriInputQ->NotEmpty());
    if (signal == EOMParsedSignalSrun) {
        signalProtocol(MepeEOM_PARSED, nullptr);
        opcAbortEvent.UnSignalEvent();
    } else if (signal == ValidQuerySignalSrun) {
        signalProtocol(MepeVALID_QUERY, nullptr);
    } else {
        protocolLock.EndExclusiveAccess();
        logDebug("signalMEPLSrun: signal=%d\n", signal);
        SYS_ASSERT(!"signalMEPLSrun");
    }
    protocolLock.EndExclusiveAccess();
}

void MvlGpibDriver::setRegistersSrun(uint16_t statusByte, uint16_t enableMask)
{
    if (!onLine)
        return;
    statusLock.BeginExclusiveAccess();
    int srq = (statusByte & enableMask) != 0 ? kRequestServiceBit : 0;
    ibrsv(gpibDev, statusByte | srq);
    checkGpibStatus("ibrsv(gpibDev, (sbr | srq))");
    statusLock.EndExclusiveAccess();
}

void MvlGpibDriver::signalOPCSrun() { opcEvent.SignalEvent(); }

void MvlGpibDriver::waitOnOPCSrun()
{
    opcWait->Wait();
    opcEvent.UnSignalEvent();
    opcAbortEvent.UnSignalEvent();
}

// ---- kernel shell

namespace {

bool noDriver(MvlGpibDriver* d)
{
    if (d != nullptr)
        return false;
    GpibPrintf("You must specify a driver\n");
    return true;
}

}  // namespace

int DBGplaceGPIBonOrOffLine(MvlGpibDriver* d, int on)
{
    return noDriver(d) ? -1 : d->placeGPIBonOrOffLine(on);
}

int DBGisGPIBonLine(MvlGpibDriver* d) { return noDriver(d) ? 0 : d->isGPIBonLine(); }

int DBGsetGPIBprimaryAddress(MvlGpibDriver* d, int address)
{
    return noDriver(d) ? -1 : d->setGPIBprimaryAddress(static_cast<uint32_t>(address));
}

int DBGgetGPIBprimaryAddress(MvlGpibDriver* d)
{
    return noDriver(d) ? -1 : d->getGPIBprimaryAddress();
}

int DBGsetGpibDMA(MvlGpibDriver* d, int on) { return noDriver(d) ? -1 : d->setGpibDMA(on); }

int DBGgetGpibDMA(MvlGpibDriver* d) { return noDriver(d) ? 0 : d->getGpibDMA(); }

void plq(MvlGpibDriver* d)
{
    if (noDriver(d))
        return;
    GpibPrintf("GPIB Low Priority Input Queue - Number of messages: %d\n", d->lowPriorityCount());
}

SHELL_FUNC(DBGplaceGPIBonOrOffLine);
SHELL_FUNC(DBGisGPIBonLine);
SHELL_FUNC(DBGsetGPIBprimaryAddress);
SHELL_FUNC(DBGgetGPIBprimaryAddress);
SHELL_FUNC(DBGsetGpibDMA);
SHELL_FUNC(DBGgetGpibDMA);
SHELL_FUNC(plq);
SHELL_VAR(driver);
SHELL_VAR(GpibDebugRegister);
