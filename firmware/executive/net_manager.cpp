/*
 * Runs a manager's task around one message queue: the send_signal functions turn a process address
 * back into its object and queue a record, and run takes the records in turn. A change signal
 * makes handleChange start a fetch, whose elements and end marker come back through that same
 * queue, so it reads the queue itself until the marker. After that it releases the mapper's data
 * and passes the collected identifiers to processChanges.
 */
#include "executive/net_manager.h"

#include "executive/sdt_priority.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"

namespace {

constexpr int kProcessKernelPriority = 100;
constexpr int kProcessStackBytes = 80000;

_Vx_usr_arg_t netManagerBody(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    // The task is spawned at kernel priority 100 and moves itself to the net-manager priority
    // before taking its first signal.
    sdtSetNetMgrDefaultPriority();
    reinterpret_cast<NetManager*>(self)->run();
    return 0;
}

}  // namespace

NetManager::NetManager(const char* taskNameArg)
    : taskName(taskNameArg),
      queue(msgQCreate(QUEUE_MESSAGES, sizeof(NetMgrSignal), MSG_Q_FIFO))
{
    SYS_ASSERT(queue != nullptr);
}

NetManager::~NetManager() { msgQDelete(queue); }

TASK_ID NetManager::spawn()
{
    tid = taskSpawn(taskName, kProcessKernelPriority, VX_FP_TASK, kProcessStackBytes, &netManagerBody,
                    reinterpret_cast<_Vx_usr_arg_t>(this));
    return tid;
}

void NetManager::post(const NetMgrSignal& signal)
{
    // The record is copied into the queue, so a caller may pass a temporary, but only the address
    // in data travels: the block behind it must outlast the handling. A full queue blocks the
    // sender until a message is taken.
    STATUS status = msgQSend(queue, reinterpret_cast<const char*>(&signal), sizeof signal,
                             WAIT_FOREVER, MSG_PRI_NORMAL);
    SYS_ASSERT(status == OK);
}

bool NetManager::receive(NetMgrSignal* signal, int timeoutTicks)
{
    // msgQReceive gives a byte count or ERROR, so a timeout fails the size comparison and yields
    // false.
    return msgQReceive(queue, reinterpret_cast<char*>(signal), sizeof *signal, timeoutTicks) ==
           static_cast<int>(sizeof *signal);
}

void NetManager::handleChange()
{
    // The fetch only queues signals to this same process; take them one by one.
    cppNetMgrGetDataFromMapper(cppNetMgr);
    int32_t count = 0;
    NetMgrSignal signal;
    for (;;) {
        bool received = receive(&signal, WAIT_FOREVER);
        SYS_ASSERT(received);
        if (signal.kind == NETMGR_SIG_END_OF_DATA)
            break;
        SYS_ASSERT(signal.kind == NETMGR_SIG_DATA_ELEMENT_SENT);
        // With 200 identifiers the list is full: element 201 is logged and still handled below,
        // but processChanges does not see its identifier.
        if (count < MAX_CHANGED_IDS)
            changedIds[count++] = signal.identifier;
        else
            SYS_logMsg("%s: more than %d changed data, 0x%lx not passed on\n",
                       reinterpret_cast<_Vx_usr_arg_t>(taskName), MAX_CHANGED_IDS,
                       static_cast<_Vx_usr_arg_t>(signal.identifier));
        cppNetMgrHandleDataElementSent(cppNetMgr, signal.identifier, signal.size, signal.data);
    }
    cppNetMgrAllDataReceived(cppNetMgr);
    processChanges(changedIds, count);
}

void NetManager::run()
{
    NetMgrSignal signal;
    for (;;) {
        if (!receive(&signal, WAIT_FOREVER))
            continue;
        if (signal.kind == NETMGR_SIG_CHANGE_NOTIFY)
            handleChange();
        else
            SYS_logMsg("%s: signal %d outside a fetch ignored\n", reinterpret_cast<_Vx_usr_arg_t>(taskName),
                       signal.kind);
    }
}

void send_signal_changeNotify(void* pid)
{
    static_cast<NetManager*>(pid)->post(NetMgrSignal{NETMGR_SIG_CHANGE_NOTIFY, 0, 0, nullptr});
}

void send_signal_dataElementSent(void* pid, int32_t identifier, int32_t size, void* data)
{
    static_cast<NetManager*>(pid)->post(NetMgrSignal{NETMGR_SIG_DATA_ELEMENT_SENT, identifier, size, data});
}

void send_signal_endOfData(void* pid)
{
    static_cast<NetManager*>(pid)->post(NetMgrSignal{NETMGR_SIG_END_OF_DATA, 0, 0, nullptr});
}
