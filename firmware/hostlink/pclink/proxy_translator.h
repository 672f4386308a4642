// The translator between the host link's messages and the proxy: it owns the
// channels, takes requests apart in place and builds every reply and event.
// Replies are built in the request buffer by the reader task alone; events in the
// event buffer under the message lock, shared by the reader and "tmgr".
#pragma once
#include <atomic>
#include <cstdint>

#include "paramdb/dbms_error_db.h"
#include "paramdb/dbms_records.h"
#include "posixLib.h"
#include "proxy_comm.h"
#include "proxy_format.h"
#include "proxy_objects.h"

// Status words of the replies.
enum : uint32_t {
    PROXY_STATUS_OK = 0,
    PROXY_STATUS_NO_BATCH = 0x80004005u,     // commit without an open, non-empty batch
    PROXY_STATUS_BATCH_OPEN = 0x80070005u,   // refused while a batch is open
    PROXY_STATUS_MALFORMED = 0x80070057u,    // a request the format or the proxy cannot take
};

// The notify list's records: an element with all its attributes.
struct ProxyChangeNotifyData {
    uint32_t paramId;
    int32_t arrayElement;
    dbmsInOutAllDataType data;
};

// One request taken apart; pointers point into the request buffer until the next read.
struct ProxyRequestData {
    uint32_t kind;
    uint32_t incrementType;
    uint32_t paramId;
    int32_t arrayElement;
    const uint8_t* value;
    uint32_t valueSize;
    uint32_t valueTag;
    int32_t notifyCount;
    const uint8_t* notifyPairs;   // big-endian {u32 identifier, i32 element} each
    uint32_t requestWord;
    int32_t x, y;
    uint32_t pcTime;
    int32_t x1, y1, x2, y2;
    uint32_t opType;
};

// getProxyRequest's answers.
enum ProxyRequestStatus : int32_t {
    PROXY_REQUEST_OK = 0,
    PROXY_REQUEST_NONE = 1,        // the connection was replaced: nothing to answer
    PROXY_REQUEST_MALFORMED = 2,   // answer PROXY_STATUS_MALFORMED; kind filled when known
};

class ProxyTranslatorInterface {
public:
    explicit ProxyTranslatorInterface(ProxyCommInterface* comm) : channel(comm) {}
    virtual ~ProxyTranslatorInterface();
    ProxyTranslatorInterface(const ProxyTranslatorInterface&) = delete;
    ProxyTranslatorInterface& operator=(const ProxyTranslatorInterface&) = delete;

    virtual bool initTranslation() { return channel->initilazeCommunication(); }
    virtual ProxyRequestStatus getProxyRequest(ProxyRequestData& request) = 0;
    virtual void outputShortMessage(uint32_t kind) = 0;
    virtual void outputGetRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                        const dbmsInOutCurrValueDataType* value) = 0;
    virtual void outputGetObjectRequestResult(uint32_t status,
                                              const ProxyTouchableObjectData* object) = 0;
    virtual void outputGetAllRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                           const dbmsInOutAllDataType* record) = 0;
    virtual void outputRequestResult(uint32_t status) = 0;
    virtual void transactionComplete() { sessionId = -1; }
    // Sends xchg and xnot (sync when they would not fit) and frees the string and
    // block storage of the records.
    virtual void outputChangeNotifications(ProxyChangeNotifyData* records, int32_t count) = 0;
    virtual void outputError(uint32_t errorId, const dbmsErrorDbType* attributes) = 0;
    virtual void instrumentStartup() {}

    int32_t getSessionId() const { return sessionId.load(); }
    ProxyCommInterface* getChannel() const { return channel; }

protected:
    ProxyCommInterface* channel;
    // The PC user whose set is applied; -1 when none. Written by the reader and by
    // "tmgr" at completion, read by "tmgr" for error events.
    std::atomic<int32_t> sessionId{-1};
};

class CvxProxyTranslator : public ProxyTranslatorInterface {
public:
    // The channels connectSystem selects.
    CvxProxyTranslator();
    // The given channels (owned from here on).
    explicit CvxProxyTranslator(ProxyCommInterface* comm);
    ~CvxProxyTranslator() override;

    ProxyRequestStatus getProxyRequest(ProxyRequestData& request) override;
    void outputShortMessage(uint32_t kind) override;
    void outputGetRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                const dbmsInOutCurrValueDataType* value) override;
    void outputGetObjectRequestResult(uint32_t status,
                                      const ProxyTouchableObjectData* object) override;
    void outputGetAllRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                   const dbmsInOutAllDataType* record) override;
    void outputRequestResult(uint32_t status) override;
    void outputChangeNotifications(ProxyChangeNotifyData* records, int32_t count) override;
    void outputError(uint32_t errorId, const dbmsErrorDbType* attributes) override;

    // The message lock: a wait interrupted by a signal is repeated.
    void waitForMsgUnlock();
    void lockMsg() { waitForMsgUnlock(); }
    void unlockMsg();
    // 0 when taken now, 1 when another writer holds it.
    int32_t msgIsLocked();

    // A request body of the transport's limit fits behind the header.
    static constexpr uint32_t kRequestBufferBytes = PROXY_HEADER_BYTES + MAX_SOCKET_READ_BYTES;

private:
    ProxyRequestStatus takeApart(ProxyRequestData& request, uint32_t length);
    void sendReply(BufferData& b);
    void sendEvent(BufferData& b);

    alignas(8) uint8_t requestBuffer[kRequestBufferBytes];
    alignas(8) uint8_t eventBuffer[MAX_SOCKET_READ_BYTES];
    vx_sem_t msgLock;
};

// Frees what the store allocated for a string or block record of that parameter.
void proxyFreeRecordStorage(uint32_t paramId, dbmsInOutAllDataType* record);
