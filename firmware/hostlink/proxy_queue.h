// The host-link proxy's side of the transaction manager: its input queue (client
// 0x18000, 25 entries, saving), the completion call-back that wakes the proxy task
// waiting for its batch, and its change-notification function. The link to the
// PC is not here yet: the notification only keeps what it was given, for the
// link to forward.
#pragma once
#include <cstdint>
#include <mutex>

#include "paramdb/change_notify_records.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "semLib.h"

// More changed parameters than this in one transaction are sent to the PC as one
// synchronisation message instead of one by one, so no more are kept.
constexpr int32_t PROXY_MAX_CHANGES_SENT = 75;

class HostLinkProxy {
public:
    // Creates the queue on TmgrPtr and registers the notification function.
    HostLinkProxy();
    HostLinkProxy(const HostLinkProxy&) = delete;
    HostLinkProxy& operator=(const HostLinkProxy&) = delete;

    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID transactionDone;   // given by the completion call-back

    // The notification runs in "tmgr"; the link's task reads the result.
    void recordChanges(int32_t count, const CNotifyParamRecordType* records);
    // Copies the pairs of the last notification into out (room for
    // PROXY_MAX_CHANGES_SENT) and returns how many changed; a count above
    // PROXY_MAX_CHANGES_SENT copies nothing. 0 when nothing arrived since the last call.
    int32_t takeChanges(CNotifyParamRecordType* out);

private:
    std::mutex changesLock;
    int32_t numChanges = 0;
    CNotifyParamRecordType changes[PROXY_MAX_CHANGES_SENT] = {};
};

extern HostLinkProxy* HostLinkProxyPtr;

// Init phase of the proxy, after TmgrInit. Returns 0.
int proxyInit();
// Completion call-back of the proxy's queue (argument: the proxy): clears the
// message without freeing, since the values live in the proxy's own buffers, and
// wakes the proxy.
void ProxyTransactionCompleteWrapper(void* argument);
// Notification function of client 0x18000 (client data: the proxy). Returns 0.
int32_t proxyChangeNotifyWrapper(void* clientData, int32_t count, CNotifyParamRecordType* records);
