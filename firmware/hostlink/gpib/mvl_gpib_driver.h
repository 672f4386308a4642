// The GPIB port's driver: the port as an IEEE 488 device (talker and listener)
// through the NI-488.2 device driver's board "gpib0". It owns the port's queues,
// protocol machine and on/off-line state, keeps the serial-poll byte current, and
// serves the command processor like the virtual channel's driver. The reader
// task "gpibReader" (GpibReadThread) waits for the port's device-mode conditions
// and receives program messages; the writer task "gpibWriter" (GpibWriteThread)
// sends responses while the port is addressed to talk. Whoever else needs the bus
// takes it from the reader with takeGpibSync and gives it back with
// returnGpibSync, so no two bus calls on the descriptor overlap except ibstop.
#pragma once
#include <atomic>
#include <cstdint>

#include "hostlink/drivers/driver_abstractions.h"
#include "hostlink/drivers/driver_input_cursor.h"
#include "hostlink/drivers/mepe.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "taskLib.h"

constexpr int kGpibPortTaskPriority = 133;
constexpr int kGpibPortTaskStackSize = 30000;
// An address above this means "not set".
constexpr uint32_t kGpibMaxPrimaryAddress = 30;

// Set only by a shutdown; while set both port tasks end.
extern std::atomic<uint8_t> GpibSystemShutdown;
// Bit 0: the driver's diagnostic log messages (kernel shell switch).
extern int32_t GpibDebugRegister;
// The port's record of received chunks (made by the GPIB system's init); may be null.
extern historyRecorder* gpibHistoryRecorder;

class MvlGpibDriver : public GenericDriverSrun {
public:
    // No shutdown event (null): no wait of the driver ever ends in a shutdown.
    MvlGpibDriver(void* arg, StatusHandlerSrun* statusHandler, DriverEvent* shutdownEvent = nullptr);
    // Frees what the constructor made; the port tasks must have ended.
    ~MvlGpibDriver() override;

    // Configuration: address and DMA take effect the next time on line.
    int setGPIBprimaryAddress(uint32_t address);   // 0, or -1 above 30
    int getGPIBprimaryAddress();                   // -1 before the first time on line
    int setGpibDMA(int on);
    int getGpibDMA();
    int isGPIBonLine();
    int placeGPIBonOrOffLine(int on);   // 0 or -1

    // Command-processor operations.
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

    // Bus transfer: one pass of each task (-1: the task ends).
    int GpibReadThread();
    int GpibWriteThread();
    int getData();   // 0 nothing queued, 1 input queued, -1 shutdown
    int doInterruptibleWrite(const unsigned char* bytes, long count, long* written);
    int waitToTalkAgain();
    // 0 reader idle or stopped in ibwait, 1 stopped in ibrd, 2 flush mode, 3 shutdown.
    int takeGpibSync();
    void returnGpibSync();

    // Prints the status and error of the calling task's last NI-488.2 call when
    // it set ERR (and logs them with the debug bit).
    void checkGpibStatus(const char* text);

    // Spawns "gpibWriter" and "gpibReader"; the reader's id, or -1.
    TASK_ID spawnTasks(TASK_ID* writer = nullptr);

    // For the shell and tests.
    int lowPriorityCount() { return loPriInputQ->numMsgs(); }
    int highPriorityCount() { return hiPriInputQ->numMsgs(); }
    int outputCount() { return outputQ->numMsgs(); }
    Mepe& protocol() { return *mepe; }
    int waitMask() const { return waitMaskBits.load(); }
    int inFlushMode() const { return flushMode.load(); }
    int endingFlushMode() const { return terminatingFlush.load(); }
    uint32_t chunkSizeNow() const { return chunkSize; }
    int descriptor() const { return gpibDev; }

private:
    void logDebug(const char* format, long a1 = 0, long a2 = 0, long a3 = 0, long a4 = 0,
                  long a5 = 0, long a6 = 0);
    void handleMEPError(Mepe_Errors error);
    void signalProtocol(int32_t signal, const char* errorLog);   // under the protocol lock
    void logProtocolError(const char* text);
    void handleDeviceClear();
    void acknowledgeDeviceClear(int status);
    void handOver(DriverEvent& where);   // the reader's side of takeGpibSync
    int handOverEnds();                  // -1 on shutdown
    void flushLoPriQ();
    int queueChunk(unsigned char* chunk, uint32_t count, bool end);
    void queueHighPriority(MsgTypeSrun kind);
    void answerFreeObject(int32_t id);
    void clearMessageAvailable();
    void setMessageAvailable();
    bool inputAvailable() const;
    void waitForAnyInput();
    // False when the output is to be dropped: a query deadlock was found in this
    // message, so nothing of its response is sent and the parser must not block.
    bool waitForOutputNotFull();
    bool deadlocked();
    int writePart(const unsigned char* bytes, long count, int which, bool& abnormal);
    int endCutResponse();
    int writerPass();
    bool shutdownSignalled();

    // Rewritten by going on line while the port tasks read it.
    std::atomic<int> gpibDev{-1};
    StatusHandlerSrun* statusHandler;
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
    DriverEvent flushEvent{0};
    DriverEvent drainedEvent{0};
    DriverEvent opcEvent{0};
    DriverEvent opcAbortEvent{0};
    DriverEvent readerWaitingEvent{0};
    DriverEvent readerReadingEvent{0};
    DriverEvent readerParkedEvent{0};
    DriverEvent syncReturnedEvent{0};

    DriverEventWait* writerWait;
    DriverEventWait* outputIdleWait;
    DriverEventWait* outputRoomWait;
    DriverEventWait* anyInputWait;
    DriverEventWait* hiPriWait;
    DriverEventWait* readerBusyWait;
    DriverEventWait* talkWait;
    DriverEventWait* parkedWait;
    DriverEventWait* returnedWait;
    DriverEventWait* drainedWait;
    DriverEventWait* opcWait;

    ExclusiveAccess syncLock;
    ExclusiveAccess statusLock;
    ExclusiveAccess protocolLock;

    // Single words shared by the tasks without a lock.
    std::atomic<uint8_t> terminatingFlush{0};
    std::atomic<uint8_t> writerHoldsOutput{0};   // the writer's pass has taken output
    std::atomic<uint8_t> responseOpen{0};   // response bytes talked, their terminator not yet
    std::atomic<uint8_t> readerStarted{0};
    std::atomic<uint8_t> syncRequested{0};
    std::atomic<uint8_t> flushMode{0};
    std::atomic<uint8_t> onLine{0};
    std::atomic<uint8_t> goingOffLine{0};
    std::atomic<uint8_t> dmaInUse{0};
    std::atomic<uint8_t> dmaRequested{0};
    std::atomic<uint32_t> addressInUse{100};
    std::atomic<uint32_t> addressRequested{100};
    std::atomic<int> waitMaskBits{0x8F};
    std::atomic<int> lastStatus{0};

    DriverInputCursor inputCursor{loPriInputQ, protocolLock};

    int chunkIndex = 0;
    uint32_t chunkSize = 256;
};

// The GPIB port's one driver (made by GpibInit); reachable from the shell.
extern MvlGpibDriver* driver;

// Kernel shell: without a driver they print "You must specify a driver" and
// return -1 (0 for the two queries of on line and DMA).
int DBGplaceGPIBonOrOffLine(MvlGpibDriver* d, int on);
int DBGisGPIBonLine(MvlGpibDriver* d);
int DBGsetGPIBprimaryAddress(MvlGpibDriver* d, int address);
int DBGgetGPIBprimaryAddress(MvlGpibDriver* d);
int DBGsetGpibDMA(MvlGpibDriver* d, int on);
int DBGgetGpibDMA(MvlGpibDriver* d);
void plq(MvlGpibDriver* d);

// The NI-488.2 status word's bits and an error code as text, on standard output.
void printNI488Status(int status);
void printNI488Error(int status, int error);
