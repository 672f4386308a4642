// The host-link proxy: the firmware's server for the PC (client 0x18000). Its
// reader task "CvxProxyReader" performs the power-up handshake and serves every
// request in arrival order: gets from the parameter database, sets and batches of
// sets as transactions, the notify list and the shutdown request. Its change and
// error call-backs run in "tmgr" and send events to the PC.
#pragma once
#include <cstdint>
#include <mutex>

#include "diagnostics/error_reporter.h"
#include "paramdb/change_notify_records.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "posixLib.h"
#include "proxy_translator.h"

// A fixed area handed out front to back and emptied at once.
class SequentialMemoryHeap {
public:
    explicit SequentialMemoryHeap(uint32_t capacity);
    ~SequentialMemoryHeap();
    SequentialMemoryHeap(const SequentialMemoryHeap&) = delete;
    SequentialMemoryHeap& operator=(const SequentialMemoryHeap&) = delete;

    // n bytes aligned to alignment (the store reads the values through typed
    // pointers), or null when they do not fit.
    void* getHeapSpace(uint32_t n, uint32_t alignment = 1);
    void freeAllHeapSpace() { used = 0; }
    uint32_t bytesUsed() const { return used; }

private:
    uint32_t capacity;
    uint32_t used = 0;
    uint8_t* area;
};

enum BatchModeStates : int32_t {
    batchOpen = 0x100,
    batchClosed = 0x101,
};

struct NotifyElement {
    uint32_t paramId;
    int32_t arrayElement;   // -1: all elements
};

enum : int32_t {
    NewElemLessThan = -1,
    NewElemGreaterThan = 1,
};
int32_t paramIdArrayElemCompare(const NotifyElement* entry, const NotifyElement* element);

constexpr int32_t PROXY_BATCH_HEAP_BYTES = 735;
constexpr int32_t PROXY_NOTIFY_LIST_SIZE = 50;
constexpr int32_t PROXY_MAX_CHANGES_SENT = 75;
// Room of a string value of a set: the count and 127 characters, as a counted string.
constexpr uint32_t PROXY_MAX_STRING_CHARS = 127;

class Proxy {
public:
    explicit Proxy(ProxyTranslatorInterface* translator);
    virtual ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    void init() {}
    void hookup();
    // The reader task's body: opens the channels, waits for pwra and the end of
    // the start-up script, then serves forever. Returns only when the channels
    // cannot be opened.
    void startup();
    // Reads requests until pwra (the others are logged and dropped), waits for the
    // start-up script and sends pwre. false when the channels are gone for good.
    void waitForPowerUp();
    // Reads and serves one request.
    void serveOneRequest();
    void dispatch(const ProxyRequestData& request);

    // Call-backs, in "tmgr".
    void transactionComplete();
    void processChangeNotification(Proxy* proxyObject, int32_t count, const CNotifyParamRecordType* records);
    void processError(Proxy* proxyObject, uint32_t errorId);

    // Notify list (reader task).
    uint32_t addListToNotifyList(int32_t count, const NotifyElement* pairs);
    uint32_t removeListFromNotifyList(int32_t count, const NotifyElement* pairs);
    uint32_t usNotificationList();
    uint32_t doNotUseNotificationList();
    uint32_t processGetNotifyListVals();
    bool elementInNotifyList(const NotifyElement* element, int32_t* position) const;
    int32_t getNotifyCount() const { return notifyCount; }
    NotifyElement notifyEntry(int32_t k) const { return notifyList[k]; }

    // One direct set, sent and waited for (the screen-object requests).
    void proxyDMISetParameter(uint32_t paramId, int32_t elem, uint32_t size, void* data);

    // Screen objects (reader task): gobj, robj, sobj, asel.
    uint32_t processGetObjectCommand(const ProxyRequestData& request, ProxyTouchableObjectData& data);
    uint32_t processReleaseObjectCommand(const ProxyRequestData& request);
    uint32_t processSetObjectCommand(const ProxyRequestData& request);
    uint32_t processAreaSelectCommand(const ProxyRequestData& request);

    bool batchingActive() const { return batchMode == batchOpen; }
    void setBatchMode(BatchModeStates mode) { batchMode = mode; }
    ProxyTranslatorInterface* getTranslator() const { return translator; }
    TmgrInputQueue* getQueue() const { return inputQueue; }
    TmgrRequestMessage* getRequestMessage() const { return requestMessage; }
    const SequentialMemoryHeap& getBatchHeap() const { return batchHeap; }

private:
    void processGetCommand(uint32_t paramId, int32_t elem);
    void processGetAllCommand(uint32_t paramId, int32_t elem);
    uint32_t processSetCommand(const ProxyRequestData& request);
    uint32_t processBatchCommit();
    void abortBatch();
    void notifyTransactionIsComplete();
    void waitForTransactionCompete();
    void addElementToNotifyList(const NotifyElement* element, int32_t position);
    void removeElementFromNotifyList(const NotifyElement* element, int32_t position);
    // Reads one element's attributes for a notification: false (logged) when the
    // store cannot, or the format has no record for it.
    bool readForNotification(uint32_t paramId, int32_t elem, ProxyChangeNotifyData* out);

    ProxyTranslatorInterface* translator;
    TmgrInputQueue* inputQueue = nullptr;
    TmgrRequestMessage* requestMessage = nullptr;
    SequentialMemoryHeap batchHeap{PROXY_BATCH_HEAP_BYTES};
    vx_sem_t transactionDone;
    BatchModeStates batchMode = batchClosed;

    bool filterOn = false;
    int32_t notifyCount = 0;
    NotifyElement notifyList[PROXY_NOTIFY_LIST_SIZE] = {};
    // "tmgr" searches the list while the reader edits it.
    mutable std::mutex notifyLock;

    // The records of a notification: "tmgr" fills the first, the reader the second.
    ProxyChangeNotifyData changeRecords[PROXY_MAX_CHANGES_SENT];
    ProxyChangeNotifyData listRecords[PROXY_NOTIFY_LIST_SIZE];
    // A single set's value, converted to host order, until its transaction is done.
    alignas(8) uint8_t setValue[sizeof(int32_t) + PROXY_MAX_STRING_CHARS + 1];
    dbmsBlock setBlock = {};
    // The one record every gobj fills.
    ProxyTouchableObjectData touchedObject = {};
    // The pairs of an snot or dnot in host order.
    NotifyElement requestPairs[MAX_SOCKET_READ_BYTES / 8];
};

class CvxProxy : public Proxy {
public:
    CvxProxy();
    // Over the given channels (owned from here on).
    explicit CvxProxy(ProxyCommInterface* comm);
};

extern CvxProxy* CvxProxyPtr;

// Start-up script entries.
int CvxProxyInit();
int CvxProxyHookup();
int CvxProxyStartup();
TASK_ID cvxProxyStartup(Proxy* proxy);

// For the screen-object requests: one direct set through the one proxy.
void cvxProxySetParameter(uint32_t paramId, int32_t elem, uint32_t size, void* data);

void ProxyTransactionCompleteWrapper(void* proxy);
int32_t proxyChangeNotifyWrapper(void* proxy, int32_t count, CNotifyParamRecordType* records);
void proxyErrorWrapper(void* proxy, uint32_t errorId, int32_t remoteErrorCode, int32_t severity,
                       int32_t category);

// Non-zero: sets and notifications are logged.
extern int32_t ProxyChangeNotifyDebug;
