/*
 * Turns raw host link messages into ProxyRequestData and the proxy's results back into messages.
 * getProxyRequest reads one message into requestBuffer and takeApart decodes it there. The result
 * methods build the answer in that same buffer, so a request's value and notifyPairs must be used
 * up before its reply is begun. Events are built in eventBuffer under the message lock and leave
 * on channel 1, replies on channel 0. sessionId joins the two paths: a well-formed set stores its
 * session and outputError puts it into the error event.
 */
#include "proxy_translator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_ids.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "sockLib.h"

ProxyTranslatorInterface::~ProxyTranslatorInterface() { delete channel; }

namespace {

ProxyCommInterface* channelsChosen()
{
    // Read once, when the translator is constructed, so connectSystem must be set before that. A
    // base port of 4711 gives 4711 for requests, 4712 for replies and 4713 for events.
    if (connectSystem == 1) {
        int port = sockHostLinkPort();
        return new SocketProxyComm(port, port + 1, port + 2);
    }
    return new IoProxyComm();
}

// Largest snot/dnot count whose list can fit in a request body.
constexpr uint32_t kMaxNotifyPairs = MAX_SOCKET_READ_BYTES / 8;

}  // namespace

// The record does not say what it holds; the type bits of paramId decide, so it must be the
// identifier the record was read with. The pointers are cleared, which makes a second call on the
// same record harmless.
void proxyFreeRecordStorage(uint32_t paramId, dbmsInOutAllDataType* record)
{
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalNString:
        std::free(record->stringData.value);
        record->stringData.value = nullptr;
        break;
    case evalBlock:
        // The data pointer lives inside the descriptor, so the data is freed first.
        if (record->blockData.value != nullptr)
            std::free(record->blockData.value->data);
        std::free(record->blockData.value);
        record->blockData.value = nullptr;
        break;
    default: break;
    }
}

CvxProxyTranslator::CvxProxyTranslator() : CvxProxyTranslator(channelsChosen()) {}

// The count of 1 means the lock starts free.
CvxProxyTranslator::CvxProxyTranslator(ProxyCommInterface* comm)
    : ProxyTranslatorInterface(comm), msgLock(vx_sem_open(1))
{
    SYS_ASSERT(msgLock != nullptr);
}

CvxProxyTranslator::~CvxProxyTranslator() { vx_sem_close(msgLock); }

void CvxProxyTranslator::waitForMsgUnlock()
{
    int r;
    do
        r = vx_sem_wait(msgLock);
    while (r != 0 && errno == EINTR);
    SYS_ASSERT(r == 0);
}

void CvxProxyTranslator::unlockMsg()
{
    int r = vx_sem_post(msgLock);
    SYS_ASSERT(r == 0);
}

// An answer of 0 leaves the caller holding the lock, so it must call unlockMsg afterwards.
int32_t CvxProxyTranslator::msgIsLocked()
{
    if (vx_sem_trywait(msgLock) == 0)
        return 0;
    SYS_ASSERT(errno == EAGAIN);
    return 1;
}

// ---- requests ----

ProxyRequestStatus CvxProxyTranslator::getProxyRequest(ProxyRequestData& request)
{
    // Fields the request kind does not carry read as zero or null, and nothing of the previous
    // request shows through.
    std::memset(&request, 0, sizeof request);
    int32_t length = channel->proxyRead(requestBuffer);
    // Both special answers have to be sorted out before length is cast to unsigned and used as a
    // byte count.
    if (length == PROXY_READ_RECONNECTED)
        return PROXY_REQUEST_NONE;
    if (length == PROXY_READ_REFUSED)
        return PROXY_REQUEST_MALFORMED;
    return takeApart(request, static_cast<uint32_t>(length));
}

// p walks the body and turns null at the first field that cannot be taken. The calls are chained
// without checks in between and rely on a null p being passed on, so the single test at the end
// covers them.
ProxyRequestStatus CvxProxyTranslator::takeApart(ProxyRequestData& r, uint32_t length)
{
    const uint8_t* p = requestBuffer + PROXY_HEADER_BYTES;
    const uint8_t* end = requestBuffer + length;
    r.kind = proxyGetBE32(requestBuffer);
    switch (r.kind) {
    case PROXY_MSG_PWRA:
        // The PC's time-zone bias that follows is not used.
        p = extractChunkFromBuf(p, end, &r.pcTime);
        break;
    case PROXY_MSG_GET:
    case PROXY_MSG_GALL:
        p = extractChunkFromBuf(p, end, &r.paramId);
        p = extractChunkFromBuf(p, end, &r.arrayElement);
        break;
    case PROXY_MSG_SET: {
        int32_t session = 0;
        p = extractChunkFromBuf(p, end, &session);
        p = extractChunkFromBuf(p, end, &r.incrementType);
        p = extractChunkFromBuf(p, end, &r.paramId);
        p = extractChunkFromBuf(p, end, &r.arrayElement);
        // The tag is peeked at before the extraction moves p past it; fewer than four bytes left
        // means there is no tag to read.
        if (p != nullptr && end - p >= 4)
            r.valueTag = proxyGetBE32(p);
        p = extractChunkFromBuf(p, end, &r.value, &r.valueSize);
        if (r.incrementType > 3)
            p = nullptr;
        if (p == nullptr)
            break;
        // Stored only once the whole set has parsed, so a malformed set leaves the session as it
        // was.
        sessionId = session;
        return PROXY_REQUEST_OK;
    }
    case PROXY_MSG_SNOT:
    case PROXY_MSG_DNOT: {
        // The array's tag and size are taken by hand because the pairs stay in place in the
        // buffer. Three pairs need a size of exactly 24. The limit on count is tested before the
        // product: 0x20000001 pairs times 8 would wrap to 8 in 32 bits and match a small size.
        uint32_t count = 0, tag = 0, size = 0;
        p = extractChunkFromBuf(p, end, &count);
        p = extractValueFromBuf(p, end, &tag);
        p = extractValueFromBuf(p, end, &size);
        if (p == nullptr || tag != UIPROXY_LONGARRAY_ID || count > kMaxNotifyPairs ||
            size != count * 8 || static_cast<uint64_t>(end - p) < size) {
            p = nullptr;
            break;
        }
        r.notifyCount = static_cast<int32_t>(count);
        r.notifyPairs = p;
        return PROXY_REQUEST_OK;
    }
    case PROXY_MSG_GOBJ:
    case PROXY_MSG_SOBJ:
        p = extractChunkFromBuf(p, end, &r.requestWord);
        p = extractChunkFromBuf(p, end, &r.x);
        p = extractChunkFromBuf(p, end, &r.y);
        break;
    case PROXY_MSG_ROBJ:
        p = extractChunkFromBuf(p, end, &r.requestWord);
        break;
    case PROXY_MSG_ASEL:
        p = extractChunkFromBuf(p, end, &r.requestWord);
        p = extractChunkFromBuf(p, end, &r.x1);
        p = extractChunkFromBuf(p, end, &r.y1);
        p = extractChunkFromBuf(p, end, &r.x2);
        p = extractChunkFromBuf(p, end, &r.y2);
        p = extractChunkFromBuf(p, end, &r.opType);
        break;
    // These kinds have no fields to take; a body they bring along is ignored.
    case PROXY_MSG_BATB:
    case PROXY_MSG_BATA:
    case PROXY_MSG_BATC:
    case PROXY_MSG_ALLN:
    case PROXY_MSG_DALL:
    case PROXY_MSG_GNLV:
    case PROXY_MSG_STDN:
        break;
    default:
        SYS_logMsg("CvxProxy: request of unknown kind %#lx refused\n", static_cast<_Vx_usr_arg_t>(r.kind));
        return PROXY_REQUEST_MALFORMED;
    }
    if (p == nullptr) {
        SYS_logMsg("CvxProxy: malformed request %#lx refused\n", static_cast<_Vx_usr_arg_t>(r.kind));
        return PROXY_REQUEST_MALFORMED;
    }
    return PROXY_REQUEST_OK;
}

// ---- replies and events ----

void CvxProxyTranslator::sendReply(BufferData& b)
{
    if (!proxyEndMessage(&b, requestBuffer)) {
        // Nothing that does not fit goes out: the PC gets a refusal instead.
        b = proxyBufferAt(requestBuffer, MAX_SOCKET_READ_BYTES);
        proxyBeginMessage(&b, PROXY_MSG_RET);
        addChunkToOutBuf(&b, static_cast<uint32_t>(PROXY_STATUS_MALFORMED));
        proxyEndMessage(&b, requestBuffer);
    }
    channel->proxyWrite(requestBuffer, b.size, 0);
}

// The caller must hold the message lock until this returns, since the write still reads
// eventBuffer. An event that overflowed is dropped without a word, where a reply would become a
// refusal.
void CvxProxyTranslator::sendEvent(BufferData& b)
{
    if (proxyEndMessage(&b, eventBuffer))
        channel->proxyWrite(eventBuffer, b.size, 1);
}

void CvxProxyTranslator::outputShortMessage(uint32_t kind)
{
    lockMsg();
    BufferData b = proxyBufferAt(eventBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, kind);
    sendEvent(b);
    unlockMsg();
}

void CvxProxyTranslator::outputRequestResult(uint32_t status)
{
    BufferData b = proxyBufferAt(requestBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_RET);
    addChunkToOutBuf(&b, status);
    sendReply(b);
}

void CvxProxyTranslator::outputGetRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                                const dbmsInOutCurrValueDataType* value)
{
    if (status != 0) {
        outputRequestResult(status);
        return;
    }
    BufferData b = proxyBufferAt(requestBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_RETV);
    addChunkToOutBuf(&b, uint32_t(0));
    addChunkToOutBuf(&b, paramId);
    addChunkToOutBuf(&b, static_cast<uint32_t>(elem));
    // On failure the half-built message is abandoned: outputRequestResult starts again at the head
    // of the same buffer.
    if (!addCurrentValueChunk(&b, paramId, value)) {
        outputRequestResult(PROXY_STATUS_MALFORMED);
        return;
    }
    sendReply(b);
}

void CvxProxyTranslator::outputGetAllRequestResult(uint32_t status, uint32_t paramId, int32_t elem,
                                                   const dbmsInOutAllDataType* record)
{
    if (status != 0) {
        outputRequestResult(status);
        return;
    }
    BufferData b = proxyBufferAt(requestBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_RETV);
    addChunkToOutBuf(&b, uint32_t(0));
    addChunkToOutBuf(&b, paramId);
    addChunkToOutBuf(&b, static_cast<uint32_t>(elem));
    // An aggregate has no record in the format: it is refused, never half written.
    if (!addAttributeRecord(&b, paramId, record)) {
        outputRequestResult(PROXY_STATUS_MALFORMED);
        return;
    }
    sendReply(b);
}

void CvxProxyTranslator::outputGetObjectRequestResult(uint32_t status,
                                                      const ProxyTouchableObjectData* object)
{
    // Status 0 without an object is answered as nothing under the pointer.
    if (status != 0 || object == nullptr) {
        outputRequestResult(status != 0 ? status : PROXY_OBJ_NONE);
        return;
    }
    BufferData b = proxyBufferAt(requestBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_RETV);
    addChunkToOutBuf(&b, uint32_t(0));
    addChunkToOutBuf(&b, object->updateRate);
    addChunkToOutBuf(&b, object->bLeft);
    addChunkToOutBuf(&b, object->bTop);
    addChunkToOutBuf(&b, object->bRight);
    addChunkToOutBuf(&b, object->bBottom);
    // A count above the array size sends no outline at all, so 11 becomes 0 and the loop cannot
    // run past polyX and polyY.
    const uint32_t n = object->pointCount <= PROXY_MAX_OUTLINE_POINTS ? object->pointCount : 0;
    addChunkToOutBuf(&b, n);
    for (uint32_t k = 0; k < n; ++k) {
        addChunkToOutBuf(&b, object->polyX[k]);
        addChunkToOutBuf(&b, object->polyY[k]);
    }
    addChunkToOutBuf(&b, object->direction);
    addChunkToOutBuf(&b, object->bAssignKnobs);
    addChunkToOutBuf(&b, object->indexMPK);
    addChunkToOutBuf(&b, object->setParamMPK1);
    addChunkToOutBuf(&b, object->getParamMPK1);
    addChunkToOutBuf(&b, object->setParamMPK2);
    addChunkToOutBuf(&b, object->getParamMPK2);
    sendReply(b);
}

void CvxProxyTranslator::outputChangeNotifications(ProxyChangeNotifyData* records, int32_t count)
{
    lockMsg();
    // xnot first, so that a notification too large for one message becomes sync
    // before anything of it is sent.
    BufferData b = proxyBufferAt(eventBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_XNOT);
    int32_t written = 0;
    for (int32_t k = 0; k < count; ++k) {
        ProxyChangeNotifyData& r = records[k];
        // Where this record begins, kept so that it can be taken back or have its length filled
        // in.
        uint8_t* start = b.pointer;
        uint32_t before = b.size;
        proxyBeginMessage(&b, PROXY_MSG_RETV);
        addChunkToOutBuf(&b, uint32_t(0));
        addChunkToOutBuf(&b, r.paramId);
        addChunkToOutBuf(&b, static_cast<uint32_t>(r.arrayElement));
        bool formatted = addAttributeRecord(&b, r.paramId, &r.data);
        // Done before either continue, so the storage of each record is released even when the
        // record is not sent. After an overflow the loop runs on just for this.
        proxyFreeRecordStorage(r.paramId, &r.data);
        if (b.overflow)
            continue;
        if (!formatted) {
            // No record for an aggregate: the element is left out.
            b.pointer = start;
            b.size = before;
            continue;
        }
        // Each record is a message nested in the xnot, with its length in the second header word.
        // A record starting at size 8 and ending at 68 gets 68 - 8 - 8 = 52.
        proxyPutBE32(start + 4, b.size - before - PROXY_HEADER_BYTES);
        ++written;
    }
    if (!proxyEndMessage(&b, eventBuffer)) {
        SYS_logMsg("CvxProxy: %ld changes do not fit one message, sync sent\n",
                   static_cast<_Vx_usr_arg_t>(count));
        BufferData s = proxyBufferAt(eventBuffer, MAX_SOCKET_READ_BYTES);
        proxyBeginMessage(&s, PROXY_MSG_SYNC);
        sendEvent(s);
        unlockMsg();
        return;
    }
    // Exactly one 8-byte header and one 12-byte chunk of tag, size and value.
    uint8_t head[20];
    BufferData x = proxyBufferAt(head, sizeof head);
    proxyBeginMessage(&x, PROXY_MSG_XCHG);
    // The number of records really in the xnot, which is below count when aggregates were left
    // out, and may be 0.
    addChunkToOutBuf(&x, static_cast<uint32_t>(written));
    proxyEndMessage(&x, head);
    // A PC that went away between the two loses both; the next one re-reads all.
    if (channel->proxyWrite(head, x.size, 1) == static_cast<int32_t>(x.size))
        channel->proxyWrite(eventBuffer, b.size, 1);
    unlockMsg();
}

void CvxProxyTranslator::outputError(uint32_t errorId, const dbmsErrorDbType* attributes)
{
    uint32_t confirmer = 0x014C0070;   // errorSys_confirmer
    int32_t confirmerElem = -1;
    switch (errorId) {
    case 3: confirmer = 0x00068070; break;   // calMgr_calibrate
    // Identifiers 5, 11, 17 and 23 share one parameter and differ in its element, 0 to 3; error 17
    // gives element 2.
    case 5: confirmer = 0x013D8070; confirmerElem = 0; break;   // signalPathMgr_probeCalDisposition
    case 11: confirmer = 0x013D8070; confirmerElem = 1; break;
    case 17: confirmer = 0x013D8070; confirmerElem = 2; break;
    case 23: confirmer = 0x013D8070; confirmerElem = 3; break;
    case 96: confirmer = 0x00830070; break;   // signalPathMgr_ac50
    default: break;
    }
    // Categories 5 and 6 carry no session. The others carry the session of the set being applied,
    // or -1 when there is none; it is read once here because the other task may change it
    // meanwhile.
    const int32_t session =
        attributes->category == 5 || attributes->category == 6 ? -1 : sessionId.load();
    lockMsg();
    BufferData b = proxyBufferAt(eventBuffer, MAX_SOCKET_READ_BYTES);
    proxyBeginMessage(&b, PROXY_MSG_EEVT);
    addChunkToOutBuf(&b, errorId);
    addChunkToOutBuf(&b, attributes->severity);
    addChunkToOutBuf(&b, attributes->category);
    addChunkToOutBuf(&b, session);
    addChunkToOutBuf(&b, confirmer);
    addChunkToOutBuf(&b, confirmerElem);
    sendEvent(b);
    unlockMsg();
}
