// The virtual GPIB channel's driver: frames with a 16-byte big-endian header
// between the PC and the command processor, over an input stream, an output data
// stream and an output control stream. "gioReader" turns the PC's frames into
// input entries; "gioWriter" turns queued output into data frames, only while
// the PC's byte request is pending.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "hostlink/drivers/driver_abstractions.h"
#include "hostlink/drivers/driver_input_cursor.h"
#include "hostlink/drivers/mepe.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "taskLib.h"

enum _GPIBIO_MSG_TYPE : uint32_t {
    MSG_DATA = 1,
    MSG_TRIGGER = 2,
    MSG_DEVCLR = 3,
    MSG_SRE = 7,
    MSG_STB = 8,
    MSG_BRQ = 9,
};

enum _GPIBIO_MSG_FLAGS : uint32_t {
    GPIBIO_NO_END = 0,
    GPIBIO_END = 2,   // the payload's last byte carries END; only exactly 2
};

struct GpibIoFrame {
    uint32_t type;
    uint32_t flags;
    uint32_t value;
    uint32_t length;
};
constexpr size_t kGpibIoHeaderSize = 16;

// Input chunk sizes: long frames raise the index, a short one resets it.
extern const uint32_t GpibInBuffSettings[4];
// Non-zero: every received and sent string is logged (kernel shell switch).
extern int32_t GpibIoDrivEcho;
// The virtual channel's record of received chunks (made by its task); may be null.
extern historyRecorder* virtualGpibHistoryRecorder;

constexpr int kGioTaskPriority = 131;
constexpr int kGioTaskStackSize = 30000;

class GpibIoDriver : public GenericDriverSrun {
public:
    // Spawns "gioReader" and "gioWriter". The streams stay the creator's.
    GpibIoDriver(void* arg, StatusHandlerSrun* statusHandler, FILE* input, FILE* outputData,
                 FILE* outputControl, DriverEvent* shutdownEvent);
    // Stops both tasks first (stop), then frees what the driver made.
    ~GpibIoDriver() override;

    // Orderly stop: signals the shutdown event and returns once both tasks have
    // ended. A reader blocked on input ends with the next frame or end of input.
    void stop();

    void signalOPCSrun() override;
    void waitOnOPCSrun() override;
    void getMsgSrun(DriverMsgSrun& msg) override;
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int block) override;
    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                    int classMask, int raw, DriverMsgSrun& status) override;
    void terminateFlushModeSrun() override;
    int putBackMsgSrun(const DriverMsgSrun& msg) override;
    void putBufSrun(const char* bytes, int32_t length) override;
    void putBufCopySrun(const char* bytes, int32_t length) override;
    void sendMsgSrun(const DriverMsgSrun& msg) override;
    void signalMEPLSrun(MEPLSignalSrun signal) override;
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override;
    int isICONFmodeSrun() const override { return 0; }
    PMTStyleSrun pmtStyleSrun() const override { return NLOnlyPMTSrun; }

    // One pass of each task: -1 ends the reader.
    int GpibReadThread();
    int GpibWriteThread();

    int sendClientMessage(uint32_t type, uint32_t value, const void* bytes, uint32_t length,
                          uint32_t flags);
    // 0, or -1 at end of input (the PC closed its end).
    int receiveClientMessage(GpibIoFrame* frame);
    int receiveClientBuffer(void* bytes, uint32_t length);

    int lowPriorityCount() { return loPriInputQ->numMsgs(); }
    int outputCount() { return outputQ->numMsgs(); }
    Mepe& protocol() { return *mepe; }
    TASK_ID readerTask() const { return readerTid; }
    TASK_ID writerTask() const { return writerTid; }
    bool isShutDown() const { return shutDown != 0; }

private:
    // Task entries; the first word is the driver.
    static _Vx_usr_arg_t GpibReadFunc(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                      _Vx_usr_arg_t, _Vx_usr_arg_t);
    static _Vx_usr_arg_t GpibWriteFunc(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                       _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                       _Vx_usr_arg_t, _Vx_usr_arg_t);

    void error(const char* text, int line);
    void handleMEPError(Mepe_Errors error);
    void signalProtocol(int32_t signal);   // under the protocol lock
    void handleDeviceClear();
    void flushLoPriQ();
    void readData(const GpibIoFrame& frame);
    int queueChunk(unsigned char* chunk, uint32_t length, bool last, uint32_t frameFlags);
    void queueHighPriority(MsgTypeSrun kind, const char* where);
    void answerFreeObject(int32_t id, const char* text);
    bool inputAvailable() const;
    void waitForAnyInput();
    void waitForOutputNotFull();
    void writerPass();

    StatusHandlerSrun* statusHandler;
    FILE* input;
    FILE* outputData;
    FILE* outputControl;
    DriverEvent* shutdownEvent;
    Mepe* mepe;

    DriverEvent* loNotEmpty = nullptr;
    DriverEvent* loNotFull = nullptr;
    DriverEvent* hiNotEmpty = nullptr;
    DriverEvent* hiNotFull = nullptr;
    DriverEvent* outNotEmpty = nullptr;
    DriverEvent* outNotFull = nullptr;
    GpibDriverQueue* loPriInputQ;
    GpibDriverQueue* hiPriInputQ;
    GpibDriverQueue* outputQ;

    DriverEvent talkEvent{0};
    DriverEvent clearEvent{0};
    DriverEvent drainedEvent{0};
    DriverEvent opcEvent{0};
    DriverEvent opcAbortEvent{0};

    DriverEventWait* anyInputWait;
    DriverEventWait* hiPriWait;
    DriverEventWait* writerWait;
    DriverEventWait* outputRoomWait;
    DriverEventWait* talkWait;
    DriverEventWait* drainedWait;
    DriverEventWait* opcWait;

    // Single bytes shared by the tasks without a lock.
    std::atomic<uint8_t> discarding{0};
    std::atomic<uint8_t> terminatingFlush{0};
    std::atomic<uint8_t> writerHoldsOutput{0};   // the writer's pass has taken output
    std::atomic<uint8_t> terminatorAcknowledged{1};
    std::atomic<uint8_t> shutDown{0};

    ExclusiveAccess inputLock;   // guards the input cursor
    ExclusiveAccess protocolLock;

    DriverInputCursor inputCursor{loPriInputQ, protocolLock};

    int chunkIndex = 0;
    uint32_t chunkSize = 256;

    TASK_ID readerTid = -1;
    TASK_ID writerTid = -1;
    vx_sem_t tasksEnded;   // given once by each task as it ends
    int tasksRunning = 0;
};

// Kernel shell: the low-priority input queue's count.
void plqio(GpibIoDriver* driver);

// "1" at end of file, else 0 with the character pushed back.
int PipeIsEmpty(FILE* stream);
// Reads until end of file.
void PipeFlush(FILE* stream);
