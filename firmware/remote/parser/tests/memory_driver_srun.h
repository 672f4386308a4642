// Test support: a GenericDriverSrun over in-memory queues. Input is bytes (with
// END marks), injected high-priority messages and GET as ordinary input; output
// bytes and control messages are recorded in order. Its writer hands free
// requests back at once, when the test says (after some more input bytes, or on
// request), or from a kernel task of its own, a few ticks late.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "taskLib.h"
#include "vxsim.h"

namespace parsertest {

class MemoryDriverSrun : public GenericDriverSrun {
public:
    enum class Writer { AtOnce, WhenTold, Task };

    // One recorded output: bytes (type NoMsgSrun) or a control message.
    struct Output {
        MsgTypeSrun type;
        std::string bytes;
        bool copied;
        int32_t id;
    };

    explicit MemoryDriverSrun(Writer writer = Writer::AtOnce, int lateTicks = 2, void* handle = nullptr)
        : GenericDriverSrun(handle), writer(writer), lateTicks(lateTicks)
    {
        if (writer == Writer::Task)
            writerTask = taskSpawn("tMemWriter", 100, VX_FP_TASK, 64 * 1024, &writerEntry,
                                   reinterpret_cast<_Vx_usr_arg_t>(this));
    }

    ~MemoryDriverSrun() override
    {
        if (writerTask != 0) {
            {
                std::lock_guard<std::mutex> hold(lock);
                stopping = true;
            }
            changed.notify_all();
            vxsimTaskWait(writerTask, 5000);
        }
    }

    // ---- what the test does

    // Bytes as character messages; end: END after the last one (EOIMsgSrun).
    void input(const std::string& bytes, bool end = false)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (unsigned char c : bytes)
            ordinary.emplace_back(CharMsgSrun, NLOnlyPMTSrun, c);
        if (end)
            ordinary.emplace_back(EOIMsgSrun, NLOnlyPMTSrun);
        changed.notify_all();
    }
    // Any message as ordinary input (GET, EOF, EOM).
    void inputMsg(MsgTypeSrun type)
    {
        std::lock_guard<std::mutex> hold(lock);
        ordinary.emplace_back(type, NLOnlyPMTSrun);
        changed.notify_all();
    }
    // RST, DCL, INT, UNT, UNTIndef or DLK, read before any ordinary input.
    void inject(MsgTypeSrun type)
    {
        SYS_ASSERT(type >= RSTMsgSrun && type <= DLKMsgSrun);
        std::lock_guard<std::mutex> hold(lock);
        highPriority.emplace_back(type, NLOnlyPMTSrun);
        changed.notify_all();
    }
    // Writer WhenTold: hands back every held free request now, or once count more
    // input bytes have been read.
    void returnFreeRequests(int afterBytes = 0)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (afterBytes == 0)
            releaseHeld();
        else
            bytesUntilRelease = afterBytes;
    }
    // Writer Task: blocks until the writer has handed back every request sent.
    void waitUntilWritten()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return toWrite.empty() && writing == 0; });
    }

    std::vector<Output> output() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return recorded;
    }
    // Every output byte, in order.
    std::string bytes() const
    {
        std::string all;
        for (const Output& o : output())
            all += o.bytes;
        return all;
    }
    // Control messages in output order.
    std::vector<MsgTypeSrun> controls() const
    {
        std::vector<MsgTypeSrun> types;
        for (const Output& o : output())
            if (o.type != NoMsgSrun)
                types.push_back(o.type);
        return types;
    }
    int heldRequests() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(held.size());
    }
    int primitiveCalls() const { return calls; }
    uint16_t lastStatusByte = 0;
    uint16_t lastEnableMask = 0;
    std::vector<MEPLSignalSrun> signals;
    int flushEnds = 0;
    PMTStyleSrun style = NLOnlyPMTSrun;

    // ---- the primitives

    void getMsgSrun(DriverMsgSrun& msg) override
    {
        ++calls;
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return !highPriority.empty() || !ordinary.empty() || nothingComing(); });
        if (!highPriority.empty()) {
            msg = takeHighPriority();
        } else if (!ordinary.empty()) {
            msg = takeOrdinary();
        } else {
            msg = DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
        }
    }

    void getHighPriorityEventSrun(DriverMsgSrun& msg, int wait) override
    {
        ++calls;
        std::unique_lock<std::mutex> hold(lock);
        if (wait != 0)
            changed.wait(hold, [this] { return !highPriority.empty() || nothingComing(); });
        if (!highPriority.empty())
            msg = takeHighPriority();
        else if (wait != 0)   // nothing can come any more: as a driver shutting down
            msg = DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
        else
            msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    }

    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable, int mask,
                    int takeAll, DriverMsgSrun& status) override
    {
        ++calls;
        count = 0;
        status = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
        std::unique_lock<std::mutex> hold(lock);
        while (count < size) {
            changed.wait(hold, [this] { return !highPriority.empty() || !ordinary.empty() || nothingComing(); });
            if (!highPriority.empty()) {
                status = takeHighPriority();
                return;
            }
            if (ordinary.empty()) {
                status = DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
                return;
            }
            DriverMsgSrun next = takeOrdinary();
            if (next.getType() != CharMsgSrun) {
                status = next;
                return;
            }
            const int byte = next.getChar8Bit();
            if (takeAll == 0 && (classTable == nullptr || (classTable[byte] & mask) == 0)) {
                status = next;   // the byte that failed the filter
                return;
            }
            buffer[count++] = static_cast<char>(byte);
        }
    }

    void terminateFlushModeSrun() override
    {
        ++calls;
        ++flushEnds;
    }

    int putBackMsgSrun(const DriverMsgSrun& msg) override
    {
        ++calls;
        std::lock_guard<std::mutex> hold(lock);
        if (refusePushBack)
            return 0;
        ordinary.push_front(msg);
        return 1;
    }

    void putBufSrun(const char* bytes, int32_t length) override { record(bytes, length, false); }
    void putBufCopySrun(const char* bytes, int32_t length) override { record(bytes, length, true); }

    void sendMsgSrun(const DriverMsgSrun& msg) override
    {
        ++calls;
        const MsgTypeSrun type = msg.getType();
        SYS_ASSERT(type == FreeObjMsgSrun || type == ParserIsReadyMsgSrun || type == RMTMsgSrun);
        std::unique_lock<std::mutex> hold(lock);
        recorded.push_back(Output{type, std::string(), false, type == FreeObjMsgSrun ? msg.getId() : 0});
        if (type != FreeObjMsgSrun)
            return;
        // A bounded output queue, as the concrete drivers': the sender waits for room.
        if (writer == Writer::Task && outputCapacity > 0) {
            changed.wait(hold, [this] {
                return stopping || static_cast<int>(toWrite.size()) + writing < outputCapacity;
            });
            maxQueued = std::max(maxQueued, static_cast<int>(toWrite.size()) + writing + 1);
        }
        switch (writer) {
        case Writer::AtOnce:
            highPriority.push_back(freeRequest(msg.getId()));
            break;
        case Writer::WhenTold:
            held.push_back(msg.getId());
            break;
        case Writer::Task:
            toWrite.push_back(msg.getId());
            break;
        }
        changed.notify_all();
    }

    void signalMEPLSrun(MEPLSignalSrun signal) override
    {
        ++calls;
        signals.push_back(signal);
    }
    void setRegistersSrun(uint16_t stb, uint16_t sre) override
    {
        ++calls;
        lastStatusByte = stb;
        lastEnableMask = sre;
    }
    int isICONFmodeSrun() const override { return 0; }
    PMTStyleSrun pmtStyleSrun() const override { return style; }

    bool refusePushBack = false;
    // Writer Task: free requests the output holds at most (0: no bound), and the
    // most it held.
    int outputCapacity = 0;
    int maxQueued = 0;

private:
    static DriverMsgSrun freeRequest(int32_t id)
    {
        DriverMsgSrun msg;
        msg.setFreeObjMsg(id);
        return msg;
    }

    // Caller holds the lock. Nothing queued can arrive from the writer task.
    bool nothingComing() const { return toWrite.empty() && writing == 0; }

    DriverMsgSrun takeHighPriority()
    {
        DriverMsgSrun msg = highPriority.front();
        highPriority.pop_front();
        return msg;
    }

    DriverMsgSrun takeOrdinary()
    {
        DriverMsgSrun msg = ordinary.front();
        ordinary.pop_front();
        if (msg.getType() == CharMsgSrun && bytesUntilRelease > 0 && --bytesUntilRelease == 0)
            releaseHeld();
        return msg;
    }

    void releaseHeld()
    {
        for (int32_t id : held)
            highPriority.push_back(freeRequest(id));
        held.clear();
        changed.notify_all();
    }

    void record(const char* bytes, int32_t length, bool copy)
    {
        ++calls;
        std::lock_guard<std::mutex> hold(lock);
        if (!recorded.empty() && recorded.back().type == NoMsgSrun && recorded.back().copied == copy)
            recorded.back().bytes.append(bytes, static_cast<size_t>(length));
        else
            recorded.push_back(Output{NoMsgSrun, std::string(bytes, static_cast<size_t>(length)), copy, 0});
    }

    static _Vx_usr_arg_t writerEntry(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                     _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                     _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        reinterpret_cast<MemoryDriverSrun*>(self)->writeLoop();
        return 0;
    }

    // Takes each free request, "writes" the bytes before it for a few ticks, then
    // hands it back as high-priority input.
    void writeLoop()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [this] { return stopping || !toWrite.empty(); });
            if (stopping)
                return;
            const int32_t id = toWrite.front();
            toWrite.pop_front();
            ++writing;
            hold.unlock();
            taskDelay(lateTicks);
            hold.lock();
            --writing;
            highPriority.push_back(freeRequest(id));
            changed.notify_all();
        }
    }

    Writer writer;
    int lateTicks;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<DriverMsgSrun> ordinary;
    std::deque<DriverMsgSrun> highPriority;
    std::vector<int32_t> held;
    std::deque<int32_t> toWrite;
    int writing = 0;
    int bytesUntilRelease = 0;
    bool stopping = false;
    TASK_ID writerTask = 0;
    std::vector<Output> recorded;
    int calls = 0;
};

}  // namespace parsertest
