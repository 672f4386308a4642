/*
 * Construction asks TmgrPtr for an input queue and registers a notification function, passing the
 * proxy itself to both, so that the two free functions can find the object again. Change records
 * enter through recordChanges and leave through takeChanges, with changesLock guarding the buffer
 * between them. TmgrPtr and TmgrChangeNotifierPtr must exist before proxyInit runs.
 */
#include "hostlink/proxy_queue.h"

#include <cstdio>

#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/tmgr.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

HostLinkProxy* HostLinkProxyPtr = nullptr;

HostLinkProxy::HostLinkProxy() : transactionDone(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
    SYS_ASSERT(transactionDone != nullptr);
    SYS_ASSERT(TmgrPtr != nullptr && TmgrChangeNotifierPtr != nullptr);
    int32_t retVal = TmgrPtr->createInputQueue(DBMS_CLIENT_UI, TMGR_PROXY_QUEUE_SIZE,
                                               ProxyTransactionCompleteWrapper, this, &queue,
                                               &message, 1);
    SYS_ASSERT(0 == retVal);
    // The name carries the object's address; long holds a pointer on this target.
    char name[64];
    std::snprintf(name, sizeof name, "proxyChangeNotify%ld",
                  static_cast<long>(reinterpret_cast<intptr_t>(this)));
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_UI, this,
                                                            proxyChangeNotifyWrapper, name);
}

void HostLinkProxy::recordChanges(int32_t count, const CNotifyParamRecordType* records)
{
    std::lock_guard<std::mutex> hold(changesLock);
    // The count is stored even when the records are not: 80 changes leave 80 here and copy
    // nothing, which tells the reader that its buffer was not filled.
    numChanges = count;
    if (count > PROXY_MAX_CHANGES_SENT)
        return;   // one synchronisation message covers them
    for (int32_t k = 0; k < count; ++k)
        changes[k] = records[k];
}

int32_t HostLinkProxy::takeChanges(CNotifyParamRecordType* out)
{
    std::lock_guard<std::mutex> hold(changesLock);
    int32_t n = numChanges;
    for (int32_t k = 0; k < n && k < PROXY_MAX_CHANGES_SENT; ++k)
        out[k] = changes[k];
    numChanges = 0;
    return n;
}

int proxyInit()
{
    HostLinkProxyPtr = new HostLinkProxy();
    return 0;
}

void ProxyTransactionCompleteWrapper(void* argument)
{
    SYS_ASSERT(argument != nullptr);
    auto* proxy = static_cast<HostLinkProxy*>(argument);
    // Cleared before the semaphore is given: the woken proxy may refill the message at once, and a
    // later clear would drop its new requests.
    proxy->message->clearList(false);
    semGive(proxy->transactionDone);
}

int32_t proxyChangeNotifyWrapper(void* clientData, int32_t count, CNotifyParamRecordType* records)
{
    SYS_ASSERT(clientData != nullptr);
    static_cast<HostLinkProxy*>(clientData)->recordChanges(count, records);
    return 0;
}

SHELL_FUNC(proxyInit);
