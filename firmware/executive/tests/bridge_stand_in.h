// Test stand-ins for the environment task and a block's net-manager process: the
// test reads the bridge queue itself, so what the mapper side posts to a pid cell
// can be taken in the test's own task, or pulled batch by batch in a task that
// plays the net manager (fetch, every element, release, hand on).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "executive/src/rtl_signal_bridge.h"
#include "executive/signal_ids.h"
#include "mapper/cpp_net_mgr.h"
#include "msgQLib.h"
#include "platform/sys_assert.h"
#include "sdt.h"
#include "semLib.h"
#include "taskLib.h"

enum NetMgrSignalKind : int32_t {
    NETMGR_SIG_CHANGE_NOTIFY = sig::changeNotify,
    NETMGR_SIG_DATA_ELEMENT_SENT = sig::dataElementSent,
    NETMGR_SIG_END_OF_DATA = sig::endOfData,
};

struct NetMgrSignal {
    int32_t kind;
    int32_t identifier;   // data element only
    int32_t size;
    void* data;
};

namespace bridgetest {

// A pid cell with a pid of its own; messages for other receivers are dropped.
class BridgeReceiver {
public:
    BridgeReceiver()
    {
        creatRtlSignalingMsgQueue();
        static SDL_PId nextPid = 0x7f000000;
        cell = nextPid++;
    }
    void* pidCell() { return &cell; }
    SDL_PId pid() const { return cell; }

    // The next message for this cell within the ticks (NO_WAIT: only those waiting).
    bool receive(NetMgrSignal* out, int timeoutTicks)
    {
        if (!held.empty()) {
            *out = held.front();
            held.erase(held.begin());
            return true;
        }
        RtlSignalMessage m;
        for (;;) {
            const int n = msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&m), sizeof m, timeoutTicks);
            if (n < RTL_MSG_HEADER_BYTES)
                return false;
            if (m.receiver != cell)
                continue;
            *out = NetMgrSignal{static_cast<int32_t>(m.signalId), 0, 0, nullptr};
            if (out->kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
                out->identifier = static_cast<int32_t>(m.params[0]);
                out->size = static_cast<int32_t>(m.params[1]);
                out->data = xWordToPointer(m.params[2]);
                xReleaseWord(m.params[2]);
            }
            return true;
        }
    }
    // Keeps a signal taken too early; the next receive gives it first.
    void post(const NetMgrSignal& s) { held.push_back(s); }
    std::vector<NetMgrSignal> drain()
    {
        std::vector<NetMgrSignal> out;
        NetMgrSignal s;
        while (receive(&s, NO_WAIT))
            out.push_back(s);
        return out;
    }

private:
    SDL_PId cell;
    std::vector<NetMgrSignal> held;
};

// Plays a block's net manager in a task of its own: each change signal's batch is
// pulled, released and handed to processChanges (element 0 first).
class PullingNetMgr : public BridgeReceiver {
public:
    using Changes = std::function<void(const int32_t* ids, int32_t count)>;
    PullingNetMgr() = default;
    void setCppNetMgr(CppNetMgr* mgr) { cppNetMgr = mgr; }
    void setProcessChanges(Changes fn) { changes = std::move(fn); }

    TASK_ID spawn()
    {
        tid = taskSpawn("tPullNetMgr", 100, VX_FP_TASK, 80000, &body, reinterpret_cast<_Vx_usr_arg_t>(this));
        return tid;
    }
    TASK_ID taskId() const { return tid; }

private:
    static _Vx_usr_arg_t body(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        reinterpret_cast<PullingNetMgr*>(self)->run();
        return 0;
    }
    void run()
    {
        std::vector<int32_t> ids;
        NetMgrSignal s;
        int pending = 0;   // change signals that came during a batch: taken after it
        for (;;) {
            if (pending > 0)
                --pending;
            else if (!receive(&s, WAIT_FOREVER) || s.kind != NETMGR_SIG_CHANGE_NOTIFY)
                continue;
            cppNetMgrGetDataFromMapper(cppNetMgr);
            ids.clear();
            while (receive(&s, WAIT_FOREVER) && s.kind != NETMGR_SIG_END_OF_DATA) {
                if (s.kind == NETMGR_SIG_CHANGE_NOTIFY) {
                    ++pending;
                    continue;
                }
                SYS_ASSERT(s.kind == NETMGR_SIG_DATA_ELEMENT_SENT);
                ids.push_back(s.identifier);
                cppNetMgrHandleDataElementSent(cppNetMgr, s.identifier, s.size, s.data);
            }
            cppNetMgrAllDataReceived(cppNetMgr);
            if (changes)
                changes(ids.data(), static_cast<int32_t>(ids.size()));
        }
    }

    CppNetMgr* cppNetMgr = nullptr;
    Changes changes;
    TASK_ID tid = 0;
};

// The acquisition block's consumer-function passes without its executor process: one
// pass per batch in a task of its own, the caller waiting for it, so receiving and
// running never overlap.
class AcqPassTask {
public:
    AcqPassTask()
        : queue(msgQCreate(16, sizeof(Work), MSG_Q_FIFO)), passDone(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
    {
        SYS_ASSERT(queue != nullptr && passDone != nullptr);
    }
    TASK_ID spawn()
    {
        tid = taskSpawn("aAcqExecutor", 100, VX_FP_TASK, 80000, &body, reinterpret_cast<_Vx_usr_arg_t>(this));
        return tid;
    }
    TASK_ID taskId() const { return tid; }
    void processChanges(const int32_t* ids, int32_t count)
    {
        Work work{ids, count};
        SYS_ASSERT(msgQSend(queue, reinterpret_cast<const char*>(&work), sizeof work, WAIT_FOREVER, MSG_PRI_NORMAL) ==
                   OK);
        SYS_ASSERT(semTake(passDone, WAIT_FOREVER) == OK);
    }
    // True while a pass runs: a consumer function may release a waiter before the
    // pass has run the rest.
    bool inPass() const { return busy.load(); }

private:
    struct Work {
        const int32_t* ids;
        int32_t count;
    };
    static _Vx_usr_arg_t body(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        auto* me = reinterpret_cast<AcqPassTask*>(self);
        Work work;
        for (;;) {
            if (msgQReceive(me->queue, reinterpret_cast<char*>(&work), sizeof work, WAIT_FOREVER) !=
                static_cast<int>(sizeof work))
                continue;
            me->busy.store(true);
            acqProcessChanges();
            acqTransactionComplete(0);
            me->busy.store(false);
            semGive(me->passDone);
        }
        return 0;
    }
    MSG_Q_ID queue;
    SEM_ID passDone;
    std::atomic<bool> busy{false};
    TASK_ID tid = 0;
};

inline AcqPassTask* TheAcqPassTask = nullptr;
inline void acqPassProcessChanges(const int32_t* ids, int32_t count) { TheAcqPassTask->processChanges(ids, count); }

}  // namespace bridgetest
