/*
 * Runs a remote channel with a reader and a writer task, while the command processor calls the
 * get, put and signal methods. The reader turns frames from the PC into queued input,
 * high-priority events and signals to the protocol machine; the writer gathers queued output and
 * sends it once the PC has asked for bytes. A device clear or protocol error sets discarding, and
 * output is dropped until terminateFlushModeSrun ends that state. Protocol signals and changes of
 * discarding are made under protocolLock. shutDown and shutdownEvent together end both tasks.
 */
#include "gpib_io_driver.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "remote/parser/status_handler_srun.h"

// Chunk sizes that readData steps through: up one place while frames are at least as long as the
// current size, back to the first otherwise.
const uint32_t GpibInBuffSettings[4] = {256, 4096, 65536, 262144};
int32_t GpibIoDrivEcho = 0;
historyRecorder* virtualGpibHistoryRecorder = nullptr;

namespace {

// Small response pieces are gathered here by the writer task, the only user.
char writerAccumIoBuffer[256];
// One less than the buffer, which leaves a place for the terminating zero.
constexpr uint32_t kAccumLimit = 255;
constexpr int kMessageAvailableBit = 4;

}  // namespace

// A macro, so that the line reported is the caller's.
#define GIO_ERROR(text) error(text, __LINE__)

void GpibIoDriver::error(const char* text, int line)
{
    GpibPrintf("GpibIoDriver Error: %s @ %s %d\n", text, __FILE__, line);
}

// The queues create the events that the waits register with, so the queues have to be built first.
// The place of shutdownEvent in a wait is the index its callers test: 2 in the waits on three
// events, 1 in those on two. tasksEnded starts at 0 and is posted once by each task as it ends.
GpibIoDriver::GpibIoDriver(void* arg, StatusHandlerSrun* statusHandler, FILE* input,
                           FILE* outputData, FILE* outputControl, DriverEvent* shutdownEvent)
    : GenericDriverSrun(arg),
      statusHandler(statusHandler),
      input(input),
      outputData(outputData),
      outputControl(outputControl),
      shutdownEvent(shutdownEvent),
      mepe(new Mepe(this, statusHandler)),
      loPriInputQ(new GpibDriverQueue(32, loNotEmpty, loNotFull, shutdownEvent,
                                      GpibQueueData::AlwaysOwned)),
      hiPriInputQ(new GpibDriverQueue(64, hiNotEmpty, hiNotFull, shutdownEvent)),
      outputQ(new GpibDriverQueue(32, outNotEmpty, outNotFull, shutdownEvent)),
      anyInputWait(new DriverEventWait(loNotEmpty, hiNotEmpty, shutdownEvent)),
      hiPriWait(new DriverEventWait(hiNotEmpty, shutdownEvent)),
      writerWait(new DriverEventWait(outNotEmpty, &clearEvent, shutdownEvent)),
      outputRoomWait(new DriverEventWait(outNotFull, shutdownEvent)),
      talkWait(new DriverEventWait(&talkEvent, &clearEvent, shutdownEvent)),
      drainedWait(new DriverEventWait(&drainedEvent, shutdownEvent)),
      opcWait(new DriverEventWait(&opcEvent, &opcAbortEvent, shutdownEvent)),
      tasksEnded(vx_sem_open(0u))
{
    SYS_ASSERT(mepe != nullptr);
    SYS_ASSERT(tasksEnded != nullptr);
    inputCursor.onTakeFailed = [this] { GIO_ERROR("MessageQueue->get() failed during loadFromQueue()"); };
    // The tasks start last, because they use the queues and waits at once. Only a task that was
    // really spawned is counted, or stop would wait for a post that never comes.
    readerTid = SYS_taskSpawn("gioReader", 0, kGioTaskStackSize, GpibReadFunc,
                              reinterpret_cast<_Vx_usr_arg_t>(this));
    if (readerTid != -1)
        tasksRunning++;
    writerTid = SYS_taskSpawn("gioWriter", 0, kGioTaskStackSize, GpibWriteFunc,
                              reinterpret_cast<_Vx_usr_arg_t>(this));
    if (writerTid != -1)
        tasksRunning++;
}

// May be called again: the count is then 0 and nothing is waited for. The reader does not wait on
// the event; when blocked in fread, it leaves once the input delivers a frame or ends.
void GpibIoDriver::stop()
{
    // The flag too: a task that is discarding never gets as far as the shutdown wait.
    shutDown = 1;
    shutdownEvent->SignalEvent();
    for (; tasksRunning > 0; tasksRunning--)
        vx_sem_wait(tasksEnded);
}

GpibIoDriver::~GpibIoDriver()
{
    // Both tasks must be gone before the waits, queues and protocol machine they use are deleted.
    stop();
    delete anyInputWait;
    delete hiPriWait;
    delete writerWait;
    delete outputRoomWait;
    delete talkWait;
    delete drainedWait;
    delete opcWait;
    delete loPriInputQ;
    delete hiPriInputQ;
    delete outputQ;
    delete mepe;
    vx_sem_close(tasksEnded);
}

_Vx_usr_arg_t GpibIoDriver::GpibReadFunc(_Vx_usr_arg_t arg, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                          _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                          _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                          _Vx_usr_arg_t)
{
    auto* driver = reinterpret_cast<GpibIoDriver*>(arg);
    felmoraSetPriority(0, kGioTaskPriority);
    while (driver->GpibReadThread() != -1) {
    }
    // The last use of the driver in this task: once both posts have arrived, the destructor goes
    // on to delete what the driver holds.
    vx_sem_post(driver->tasksEnded);
    return 0;
}

_Vx_usr_arg_t GpibIoDriver::GpibWriteFunc(_Vx_usr_arg_t arg, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                           _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                           _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                           _Vx_usr_arg_t)
{
    auto* driver = reinterpret_cast<GpibIoDriver*>(arg);
    felmoraSetPriority(0, kGioTaskPriority);
    while (!driver->shutDown)
        driver->GpibWriteThread();
    vx_sem_post(driver->tasksEnded);
    return 0;
}

// ---- frames

int GpibIoDriver::sendClientMessage(uint32_t type, uint32_t value, const void* bytes,
                                    uint32_t length, uint32_t flags)
{
    // Response data goes out only while a byte request is open and nothing is being discarded.
    // Control frames pass at any time.
    if (type == MSG_DATA && (discarding || !talkEvent.Signalled()))
        return -1;
    FILE* stream = type == MSG_DATA ? outputData : outputControl;
    // The header is four 32-bit words in network byte order: type, flags, value, length.
    // receiveClientMessage reads them in the same order.
    uint32_t header[4] = {htonl(type), htonl(flags), htonl(value), htonl(length)};
    // A PC that closed its end makes the write fail: the frame is lost, not the task.
    if (std::fwrite(header, sizeof header, 1, stream) != 1)
        return -1;
    if (length > 0 && std::fwrite(bytes, 1, length, stream) != length)
        return -1;
    // Without the flush a short frame could stay in the stream's buffer while the PC waits for it.
    if (std::fflush(stream) != 0)
        return -1;
    return 0;
}

int GpibIoDriver::receiveClientMessage(GpibIoFrame* frame)
{
    uint32_t header[4];
    if (std::fread(header, sizeof header, 1, input) != 1)
        return -1;
    frame->type = ntohl(header[0]);
    frame->flags = ntohl(header[1]);
    frame->value = ntohl(header[2]);
    frame->length = ntohl(header[3]);
    return 0;
}

int GpibIoDriver::receiveClientBuffer(void* bytes, uint32_t length)
{
    size_t n = std::fread(bytes, 1, length, input);
    return n == length ? 0 : -1;
}

// Tests by reading one character and putting it back, so reading an empty stream must give EOF
// rather than block. The EOF state is cleared, or it would stick to the stream for later reads.
int PipeIsEmpty(FILE* stream)
{
    int c = std::fgetc(stream);
    if (c == EOF) {
        std::clearerr(stream);
        return 1;
    }
    std::ungetc(c, stream);
    return 0;
}

void PipeFlush(FILE* stream)
{
    while (std::fgetc(stream) != EOF) {
    }
    std::clearerr(stream);
}

// ---- reader

void GpibIoDriver::signalProtocol(int32_t signal)
{
    // Callers hold protocolLock. handleMEPError runs under it as well and must not take it again:
    // the lock is not recursive, and the task would wait for itself.
    Mepe_Errors e = mepe->MEPESignal(signal);
    if (e != MepeNO_MEPE_ERROR)
        handleMEPError(e);
}

// Handles one frame per call; -1 ends the reader task. While discarding, no frame is read: the
// call signals clearEvent again, sleeps 10 ms and returns, so the next frames wait until flush
// mode is over.
int GpibIoDriver::GpibReadThread()
{
    if (shutDown)
        return -1;
    if (discarding) {
        // Checked again under the lock: an end of flush mode since must not get its
        // event back, or the writer takes it for a clear, and with no byte request
        // yet, its next response is refused and lost.
        protocolLock.BeginExclusiveAccess();
        if (discarding)
            clearEvent.SignalEvent();
        protocolLock.EndExclusiveAccess();
        GpibSleep(10);
        return 0;
    }
    GpibIoFrame frame;
    if (receiveClientMessage(&frame) != 0) {
        // The PC closed its end: nothing more will come, so the channel ends.
        shutDown = 1;
        shutdownEvent->SignalEvent();
        return -1;
    }
    // After a response terminator was sent, an empty output pipe means the PC has taken it. The
    // protocol machine hears of this before the new frame is handled, so the finished response
    // comes ahead of the new data.
    if (!terminatorAcknowledged && PipeIsEmpty(outputData)) {
        terminatorAcknowledged = 1;
        protocolLock.BeginExclusiveAccess();
        signalProtocol(MepeRMT_SENT);
        protocolLock.EndExclusiveAccess();
    }
    switch (frame.type) {
    case MSG_DATA:
        // New data closes the open byte request: output made from now on waits for the next
        // MSG_BRQ.
        talkEvent.UnSignalEvent();
        readData(frame);
        break;
    // The trigger goes through the low-priority queue, so it is read after the data that arrived
    // before it.
    case MSG_TRIGGER: {
        protocolLock.BeginExclusiveAccess();
        signalProtocol(MepeNEW_DATA);
        mepe->MEPEGetchNoLongerBlocked();
        if (loPriInputQ->Put(new DriverMsgSrun(GETMsgSrun, NLOnlyPMTSrun), nullptr, 0, 0) != 0)
            GIO_ERROR("MessageQueue->put() failed");
        protocolLock.EndExclusiveAccess();
        talkEvent.UnSignalEvent();
        break;
    }
    case MSG_DEVCLR:
        handleDeviceClear();
        talkEvent.UnSignalEvent();
        break;
    case MSG_BRQ:
        protocolLock.BeginExclusiveAccess();
        // Signalled before talkEvent: if the protocol machine reports an error, discarding is
        // already set when the writer wakes, and its output is dropped instead of sent.
        signalProtocol(MepeBRQ);
        protocolLock.EndExclusiveAccess();
        talkEvent.SignalEvent();
        break;
    default:
        if (frame.type > MSG_BRQ) {
            GpibPrintf("Invalid message in GpibReadThread()!!!!\n");
            GpibLogMsg("GpibReadThread: READER RCVD: type=%ld, flags=%ld, value=%ld, length=0x%x\n",
                       static_cast<long>(frame.type), static_cast<long>(frame.flags),
                       static_cast<long>(frame.value), static_cast<long>(frame.length));
        }
        break;
    }
    return shutDown ? -1 : 0;
}

// Splits a frame into zero-terminated chunks, each queued as its own entry. The size is chosen
// from the whole frame length, and index and size carry over to the next frame. A 5000-byte frame
// met at index 0 and size 256 moves to 4096 and queues 4096 bytes, then moves to 65536 and queues
// the other 904.
void GpibIoDriver::readData(const GpibIoFrame& frame)
{
    uint32_t left = frame.length;
    while (left > 0) {
        if (frame.length >= chunkSize)
            chunkIndex = chunkIndex < 3 ? chunkIndex + 1 : 3;
        else
            chunkIndex = 0;
        chunkSize = GpibInBuffSettings[chunkIndex];
        uint32_t n = left < chunkSize ? left : chunkSize;
        auto* chunk = static_cast<unsigned char*>(GpibMalloc(chunkSize + 1));
        if (chunk == nullptr) {
            // No room for the chunk: skip the rest of the frame, keep the stream in step.
            GIO_ERROR("no memory for an input chunk");
            char skip[256];
            while (left > 0) {
                uint32_t k = left < sizeof skip ? left : sizeof skip;
                if (receiveClientBuffer(skip, k) != 0)
                    return;
                left -= k;
            }
            return;
        }
        if (receiveClientBuffer(chunk, n) != 0) {
            GpibFree(chunk);
            return;   // end of input: the next header read ends the reader
        }
        chunk[n] = '\0';
        left -= n;
        if (GpibIoDrivEcho)
            GpibLogMsg("GpibReadThread: READER GOT STRING [size %ld]:\n\"%s\"\n",
                       static_cast<long>(n), reinterpret_cast<long>(chunk));
        // The zero byte is counted in, as the recorder needs it to tell strings apart. Chunks of
        // more than 10239 bytes are too long for it and are not recorded.
        if (virtualGpibHistoryRecorder != nullptr)
            virtualGpibHistoryRecorder->record(chunk, static_cast<int32_t>(n + 1));
        // queueChunk takes over the chunk and frees it itself on shutdown, so nothing is freed
        // here.
        if (queueChunk(chunk, n, left == 0, frame.flags) != 0)
            return;
    }
}

int GpibIoDriver::queueChunk(unsigned char* chunk, uint32_t length, bool last, uint32_t frameFlags)
{
    protocolLock.BeginExclusiveAccess();
    if (!loPriInputQ->NotFull()) {
        // The lock is released while waiting for room, because the command processor needs it for
        // its own protocol signals. Room that has appeared cannot vanish before the Put, since the
        // reader is the one task that fills this queue.
        signalProtocol(MepeIB_OVERFLOW);
        protocolLock.EndExclusiveAccess();
        while (!loPriInputQ->NotFull()) {
            if (shutDown) {
                GpibFree(chunk);
                return -1;
            }
            GpibSleep(10);
        }
        protocolLock.BeginExclusiveAccess();
    }
    mepe->MEPEClearIBOverflow();
    signalProtocol(MepeNEW_DATA);
    mepe->MEPEGetchNoLongerBlocked();
    // Only the last chunk of a frame sent with END ends the message. Both the message type and the
    // entry's flag carry this; the cursor goes by the flag.
    bool end = last && frameFlags == GPIBIO_END;
    auto* msg = new DriverMsgSrun(end ? EOIMsgSrun : NoMsgSrun, NLOnlyPMTSrun);
    int r = loPriInputQ->Put(msg, chunk, length, end ? 1 : 0);
    protocolLock.EndExclusiveAccess();
    if (r != 0) {
        GIO_ERROR("MessageQueue->put() failed");
        SYS_ASSERT(r == 0);
    }
    return 0;
}

// High-priority entries carry a message alone. getHighPriorityEventSrun asserts that there is no
// data, length or flag.
void GpibIoDriver::queueHighPriority(MsgTypeSrun kind, const char* where)
{
    if (hiPriInputQ->Put(new DriverMsgSrun(kind, NLOnlyPMTSrun), nullptr, 0, 0) != 0)
        GIO_ERROR(where);
}

// discarding is set before clearEvent, since a writer woken by the event looks at the flag to
// decide whether to send or drop. The queued input is flushed under the same lock, the DCL event
// follows for the command processor, and opcAbortEvent releases it from waitOnOPCSrun.
void GpibIoDriver::handleDeviceClear()
{
    protocolLock.BeginExclusiveAccess();
    discarding = 1;
    clearEvent.SignalEvent();
    signalProtocol(MepeDEVCLR);
    flushLoPriQ();
    protocolLock.EndExclusiveAccess();
    queueHighPriority(DCLMsgSrun, "MessageQueue->put() failed during handleDeviceClear()");
    opcAbortEvent.SignalEvent();
}

// Called through signalProtocol with protocolLock held. An error that is neither unterminated nor
// interrupted is reported as DLK.
void GpibIoDriver::handleMEPError(Mepe_Errors e)
{
    discarding = 1;
    clearEvent.SignalEvent();
    MsgTypeSrun kind = e == MepeUNTERMINATED  ? UNTMsgSrun
                       : e == MepeINTERRUPTED ? INTMsgSrun
                                              : DLKMsgSrun;
    queueHighPriority(kind, "MessageQueue->put() failed during handleMEPError()");
    opcAbortEvent.SignalEvent();
}

void GpibIoDriver::flushLoPriQ()
{
    int msgs, buffers;
    if (loPriInputQ->Flush(&msgs, &buffers) != 0)
        GIO_ERROR("FlushQueue error");
    // The entry being read and a message put back go too, or the rest of a cleared message would
    // be read as the start of the next one.
    inputCursor.freeBuffer();
    inputCursor.freeMessage();
    inputCursor.dropPutBack();
}

// ---- writer

void GpibIoDriver::answerFreeObject(int32_t id, const char* text)
{
    // Sends the id back on the input side. As output is handled in order, the answer tells the
    // command processor that the writer is done with what was queued before it, including buffers
    // lent through putBufSrun.
    auto* answer = new DriverMsgSrun;
    answer->setFreeObjMsg(id);
    if (hiPriInputQ->Put(answer, nullptr, 0, 0) != 0) {
        GpibPerror(text);
        SYS_ASSERT(!"hiPriInputQ->Put");
    }
}

int GpibIoDriver::GpibWriteThread()
{
    writerPass();
    // Cleared after the whole pass, when the entry taken has been sent or dropped;
    // terminateFlushModeSrun relies on this.
    writerHoldsOutput = 0;
    return 0;
}

void GpibIoDriver::writerPass()
{
    if (!outputQ->NotEmpty()) {
        statusHandler->clearBit(SBRegSrun, kMessageAvailableBit, this);
        // Under the lock, as the end of flush mode clears it: a drain signalled
        // after that end would let the next end go before the writer drops its output.
        protocolLock.BeginExclusiveAccess();
        bool terminating = terminatingFlush != 0;
        // The start of a pass with an empty queue is the point where the writer holds nothing, so
        // this is where the end of flush mode may be let go.
        if (terminating)
            drainedEvent.SignalEvent();
        protocolLock.EndExclusiveAccess();
        // clearEvent stays signalled while discarding, so writerWait would return at once; the
        // sleep keeps the writer from spinning.
        if (!terminating && discarding)
            GpibSleep(10);
    }

    uint32_t accumulated = 0;
    writerAccumIoBuffer[0] = '\0';
    GpibQueueEntry last{};
    MsgTypeSrun kind = NoMsgSrun;
    bool consumed = false;
    bool previousConsumed = false;
    // Joins small pieces into one frame until an entry cannot be taken in: a piece too long for
    // the space left, or a message other than a FreeObjMsgSrun that follows a copied piece.
    do {
        if (!outputQ->NotEmpty()) {
            statusHandler->clearBit(SBRegSrun, kMessageAvailableBit, this);
            int which = writerWait->Wait();
            if (which == 2) {
                shutDown = 1;
                return;
            }
            // Woken without output, normally by a clear: returning drops the bytes gathered so
            // far, which belong to the cleared response.
            if (!outputQ->NotEmpty()) {
                if (which == 1)
                    statusHandler->clearBit(SBRegSrun, kMessageAvailableBit,
                                            this);
                return;
            }
        }
        // Set before the take, so terminateFlushModeSrun cannot find the queue empty and the flag
        // still off while an entry is on its way to the writer.
        writerHoldsOutput = 1;
        if (outputQ->Get(&last.msg, &last.data, &last.length, &last.flag) != 0) {
            GIO_ERROR("MessageQueue->get() failed in GpibWriteThread()");
            SYS_ASSERT(!"outputQ->Get");
        }
        kind = last.msg ? last.msg->getType() : NoMsgSrun;
        if (kind == EOIMsgSrun) {
            GpibPrintf("GpibWriteThread: Unexpected EOIMsgSrun\n");
            SYS_ASSERT(kind != EOIMsgSrun);
        }
        consumed = false;
        if (last.data != nullptr) {
            if (GpibIoDrivEcho)
                GpibLogMsg("GpibWriteThread: WRITER GOT STRING [size %ld]\n",
                           static_cast<long>(last.length));
            // With 200 bytes gathered, a piece of 54 still fits and one of 55 does not. The total
            // never passes 254, so the subtraction cannot wrap.
            if (last.length < kAccumLimit - accumulated) {
                std::memcpy(writerAccumIoBuffer + accumulated, last.data, last.length);
                accumulated += last.length;
                writerAccumIoBuffer[accumulated] = '\0';
                last.length = 0;
                consumed = true;
            }
        } else {
            // The piece before it has been copied, so its buffer is no longer needed and the
            // answer can go at once. At the start of a pass the message ends the loop and is
            // answered in the switch below.
            consumed = kind == FreeObjMsgSrun && previousConsumed;
        }
        if (consumed) {
            if (last.flag == 1)
                GpibFree(last.data);
            if (kind == FreeObjMsgSrun)
                answerFreeObject(last.msg->getId(), "ERROR (hiPriInputQ->Put): ");
            delete last.msg;
            // Emptied so that the code after the loop neither sends nor frees this entry a second
            // time.
            last = GpibQueueEntry{};
        }
        previousConsumed = consumed;
    } while (consumed && kind != ParserIsReadyMsgSrun && kind != RMTMsgSrun);

    bool refused = false;
    bool lastHasData = last.data != nullptr && last.length > 0;
    if (accumulated > 0 || lastHasData) {
        // Message available is raised before the wait, so it is set while the response waits for
        // the PC's byte request. A clear or shutdown takes it down again.
        statusHandler->setBit(SBRegSrun, kMessageAvailableBit, this);
        if (talkWait->Wait() == 2)
            shutDown = 1;
        // Tested whatever the wait answered: talkEvent has the lower index and hides a clear
        // signalled at the same time.
        if (discarding || shutDown) {
            statusHandler->clearBit(SBRegSrun, kMessageAvailableBit, this);
        } else {
            // The gathered bytes came before the last entry, so they are sent first. Once a frame
            // is refused, the rest of the response, terminator included, is held back.
            if (accumulated > 0 &&
                sendClientMessage(MSG_DATA, 0, writerAccumIoBuffer, accumulated, GPIBIO_NO_END) != 0)
                refused = true;
            if (!refused && lastHasData &&
                sendClientMessage(MSG_DATA, 0, last.data, last.length, GPIBIO_NO_END) != 0)
                refused = true;
            if (discarding)
                statusHandler->clearBit(SBRegSrun, kMessageAvailableBit,
                                        this);
        }
    }

    // Done whether the data was sent or dropped. A buffer with flag 0 is only lent and stays with
    // its owner.
    if (last.flag == 1)
        GpibFree(last.data);

    switch (static_cast<int>(last.msg ? last.msg->getType() : NoMsgSrun)) {
    case NoMsgSrun:
    case 3:
    case ParserIsReadyMsgSrun:
        break;
    case FreeObjMsgSrun:
        answerFreeObject(last.msg->getId(),
                         "highPriorityQueue->Put(FreeObjMsgSrun) failed in GpibWriteThread()");
        break;
    case RMTMsgSrun:
        if (!refused && !discarding && !shutDown) {
            // With gathered bytes the byte request was already awaited above. A terminator alone,
            // for instance after a long piece sent in the previous pass, has to wait for it here.
            if (accumulated == 0 && talkWait->Wait() == 2)
                shutDown = 1;
            // Cleared before the frame leaves: the PC may answer before this task runs on.
            if (!discarding && !shutDown) {
                terminatorAcknowledged = 0;
                // A terminator that did not leave has nothing to be acknowledged, so the mark goes
                // back to 1.
                if (sendClientMessage(MSG_DATA, 0, "\n", 1, GPIBIO_END) != 0)
                    terminatorAcknowledged = 1;
            }
        }
        break;
    default:
        GpibLogMsg("GpibWriteThread: unknown type %d\n", static_cast<long>(last.msg->getType()));
        break;
    }
    delete last.msg;
}

// ---- command processor side

bool GpibIoDriver::inputAvailable() const
{
    // Counts a message put back as well, unlike the holdsInput test given to the protocol machine
    // in signalMEPLSrun.
    return inputCursor.anythingToRead();
}

void GpibIoDriver::waitForAnyInput()
{
    if (loPriInputQ->NotEmpty() || hiPriInputQ->NotEmpty() || inputAvailable())
        return;
    protocolLock.BeginExclusiveAccess();
    // Tested again under the lock, because the reader may have queued a chunk since the first
    // test; reporting a block then could raise a false protocol error. A true error queues a
    // high-priority event, which ends the wait below.
    if (!loPriInputQ->NotEmpty() && !inputAvailable())
        signalProtocol(MepeGETCH_BLOCKED);
    protocolLock.EndExclusiveAccess();
    if (anyInputWait->Wait() == 2)
        shutDown = 1;
}

// Returns with room in the queue or with shutDown set, so callers test shutDown afterwards. The
// lock is not held during the wait, as the reader needs it to signal the protocol machine. The
// blocked state is taken back on either outcome.
void GpibIoDriver::waitForOutputNotFull()
{
    if (outputQ->NotFull())
        return;
    protocolLock.BeginExclusiveAccess();
    signalProtocol(MepeRF_BLOCKED);
    protocolLock.EndExclusiveAccess();
    if (outputRoomWait->Wait() == 1)
        shutDown = 1;
    protocolLock.BeginExclusiveAccess();
    mepe->MEPERfNoLongerBlocked();
    protocolLock.EndExclusiveAccess();
}

// Shutdown comes first, then high-priority events, then ordinary input, so a device clear
// overtakes data still queued.
void GpibIoDriver::getMsgSrun(DriverMsgSrun& msg)
{
    waitForAnyInput();
    if (shutDown) {
        msg = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
        return;
    }
    if (hiPriInputQ->NotEmpty()) {
        getHighPriorityEventSrun(msg, 0);
        return;
    }
    inputLock.BeginExclusiveAccess();
    bool got = inputCursor.nextMessage(msg);
    inputLock.EndExclusiveAccess();
    SYS_ASSERT(got);
}

// With block 0 an empty queue gives NoMsgSrun at once; otherwise it waits until an event arrives,
// or answers EOFMsgSrun on shutdown.
void GpibIoDriver::getHighPriorityEventSrun(DriverMsgSrun& msg, int block)
{
    if (!block && !hiPriInputQ->NotEmpty()) {
        msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
        return;
    }
    while (!hiPriInputQ->NotEmpty()) {
        if (hiPriWait->Wait() == 1) {
            shutDown = 1;
            msg = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
            return;
        }
    }
    DriverMsgSrun* event = nullptr;
    unsigned char* data = nullptr;
    uint32_t length = 0;
    uint8_t flag = 0;
    if (hiPriInputQ->Get(&event, &data, &length, &flag) != 0) {
        GIO_ERROR("MessageQueue->get() failed during getHighPriorityEventSrun()");
        msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
        return;
    }
    SYS_ASSERT(event != nullptr && data == nullptr && length == 0 && flag == 0);
    SYS_ASSERT(event->getType() != NoMsgSrun && event->getType() != CharMsgSrun);
    msg = *event;
    delete event;
}

// Reads across entries until the buffer is full, a message ends, a byte falls outside the class,
// or an event or shutdown cuts in; count then still covers the bytes already stored. In raw mode
// with size 10, "ABCD" without END and then "EF\n" with END give 4 + 3 = 7 bytes and EOI. No
// terminating zero is added.
void GpibIoDriver::getBufSrun(char* buffer, int32_t size, int32_t& count,
                              const uint8_t* classTable, int classMask, int raw,
                              DriverMsgSrun& status)
{
    count = 0;
    status = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    while (count < size) {
        waitForAnyInput();
        if (shutDown) {
            status = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
            return;
        }
        if (hiPriInputQ->NotEmpty()) {
            getHighPriorityEventSrun(status, 0);
            return;
        }
        inputLock.BeginExclusiveAccess();
        count += inputCursor.readBuffer(buffer + count, size - count, classTable, classMask, raw, status);
        bool stopped = inputCursor.stoppedOnClass();
        inputLock.EndExclusiveAccess();
        if (status.getType() == EOIMsgSrun || stopped)
            return;
    }
}

int GpibIoDriver::putBackMsgSrun(const DriverMsgSrun& msg)
{
    inputLock.BeginExclusiveAccess();
    inputCursor.putBack(msg);
    inputLock.EndExclusiveAccess();
    return 1;
}

// Ends discarding in a fixed order: ask the writer to report itself empty, wait for that, throw
// away response bytes the PC has not read, and only then allow output again. Resetting discarding
// earlier would let an old response out.
void GpibIoDriver::terminateFlushModeSrun()
{
    terminatingFlush = 1;
    // Output the writer has already taken counts as well: a writer waiting for the
    // byte request with a response of the cleared message in hand must see the
    // clear before it goes, or that response answers the next query.
    if ((outputQ->NotEmpty() || (writerHoldsOutput && discarding)) && drainedWait->Wait() == 1) {
        shutDown = 1;
        return;
    }
    if (outputQ->NotEmpty())
        GpibPrintf("terminateFlushModeSrun: outputQ still not empty!!!\n");
    // The terminator, if one was under way, is thrown away with the pipe's contents, so its
    // reading must not be reported to the protocol machine at the next frame.
    terminatorAcknowledged = 1;
    PipeFlush(outputData);
    // Discarding and its event change together under the protocol lock.
    protocolLock.BeginExclusiveAccess();
    terminatingFlush = 0;
    discarding = 0;
    // Events stay signalled until taken back; left on, this one would let the next end of flush
    // mode pass without waiting for the writer.
    drainedEvent.UnSignalEvent();
    clearEvent.UnSignalEvent();
    protocolLock.EndExclusiveAccess();
}

// Queues the caller's own buffer with flag 0: it is neither copied nor freed here, and must stay
// valid until the writer has dealt with it. A FreeObjMsgSrun sent after it comes back when that is
// so.
void GpibIoDriver::putBufSrun(const char* bytes, int32_t length)
{
    if (shutDown)
        return;
    waitForOutputNotFull();
    if (shutDown)
        return;
    auto* msg = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    if (outputQ->Put(msg, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)),
                     static_cast<uint32_t>(length), 0) != 0)
        GIO_ERROR("MessageQueue->put() failed during putBufSrun()");
}

// Queues a private copy with flag 1, which the writer frees, so the caller may reuse its buffer at
// once.
void GpibIoDriver::putBufCopySrun(const char* bytes, int32_t length)
{
    if (shutDown)
        return;
    SYS_ASSERT(length >= 0);
    waitForOutputNotFull();
    if (shutDown)
        return;
    auto* copyBuff = static_cast<unsigned char*>(GpibMalloc(static_cast<size_t>(length) + 1));
    SYS_ASSERT(copyBuff != nullptr);
    std::memcpy(copyBuff, bytes, static_cast<size_t>(length));
    copyBuff[length] = '\0';
    auto* msg = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    if (outputQ->Put(msg, copyBuff, static_cast<uint32_t>(length), 1) != 0)
        GIO_ERROR("MessageQueue->put() failed during putBufCopySrun()");
}

// Accepts only the three message types that the writer handles without data.
void GpibIoDriver::sendMsgSrun(const DriverMsgSrun& msg)
{
    SYS_ASSERT(msg.getType() == FreeObjMsgSrun || msg.getType() == ParserIsReadyMsgSrun ||
               msg.getType() == RMTMsgSrun);
    if (shutDown)
        return;
    waitForOutputNotFull();
    if (shutDown)
        return;
    if (outputQ->Put(new DriverMsgSrun(msg), nullptr, 0, 0) != 0)
        GIO_ERROR("MessageQueue->put() failed during sendMsgSrun()");
}

void GpibIoDriver::signalMEPLSrun(MEPLSignalSrun signal)
{
    protocolLock.BeginExclusiveAccess();
    // The machine is told whether input is waiting under the same lock as the signal, so it judges
    // by a state the reader cannot change in between.
    mepe->MEPESetInputAvail(inputCursor.holdsInput() || loPriInputQ->NotEmpty());
    if (signal == EOMParsedSignalSrun) {
        signalProtocol(MepeEOM_PARSED);
        // An abort left over from an earlier clear would otherwise end the next waitOnOPCSrun at
        // once.
        opcAbortEvent.UnSignalEvent();
    } else if (signal == ValidQuerySignalSrun) {
        signalProtocol(MepeVALID_QUERY);
    } else {
        GpibPrintf("Invalid signal in signalMEPLSrun()");
        SYS_ASSERT(!"signal");
    }
    protocolLock.EndExclusiveAccess();
}

// The enable mask is sent first, so the PC has it when the status byte arrives. A failed send is
// printed and the other frame is still tried.
void GpibIoDriver::setRegistersSrun(uint16_t statusByte, uint16_t enableMask)
{
    if (sendClientMessage(MSG_SRE, enableMask, nullptr, 0, 0) != 0)
        GpibPrintf("setRegistersSrun: Error sending MSG_SRE\n");
    if (sendClientMessage(MSG_STB, statusByte, nullptr, 0, 0) != 0)
        GpibPrintf("setRegistersSrun: Error sending MSG_STB\n");
}

void GpibIoDriver::signalOPCSrun() { opcEvent.SignalEvent(); }

// Returns on completion, on an abort by a clear or protocol error, or on shutdown, without telling
// the caller which. Wait clears nothing, so both events are taken back here, or the next call
// would return immediately.
void GpibIoDriver::waitOnOPCSrun()
{
    if (opcWait->Wait() == 2)
        shutDown = 1;
    opcEvent.UnSignalEvent();
    opcAbortEvent.UnSignalEvent();
}

// Meant for the kernel shell, where the driver's address is typed by hand; a call without an
// argument is likely, hence the null test.
void plqio(GpibIoDriver* driver)
{
    if (driver == nullptr) {
        GpibPrintf("You must specify a driver\n");
        return;
    }
    GpibPrintf("GPIB Low Priority Input Queue - Number of messages: %d\n",
               driver->lowPriorityCount());
}

SHELL_FUNC(plqio);
SHELL_VAR(GpibIoDrivEcho);
