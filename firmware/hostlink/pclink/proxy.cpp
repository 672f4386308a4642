/*
 * Serves the PC's requests against the parameter store in one reader task, and sends parameter
 * changes and errors back to the PC. CvxProxyInit, CvxProxyHookup and CvxProxyStartup have to run
 * in that order; the spawned task then waits for the PC's power-up message before it enters its
 * request loop. Sets travel through requestMessage and the input queue, and the sender blocks on
 * transactionDone until transactionComplete posts it. Changes and errors come in through the
 * callback wrappers instead, so notifyLock guards the notify list that the change callback shares
 * with the reader.
 */
#include "proxy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "paramdb/tmgr.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "tickLib.h"

int32_t ProxyChangeNotifyDebug = 0;
CvxProxy* CvxProxyPtr = nullptr;

namespace {

// Ticks between two looks at the end of the start-up script.
constexpr int kReadyPollTicks = 125;

// Gates both directions: the power-up answer waits for it, and changes and errors that come
// earlier are dropped.
bool readyToRun() { return topScriptComplete() != 0; }

uint32_t be32(const uint8_t* p) { return proxyGetBE32(p); }

// Bytes of a directly set value of the type, 0 for a type the PC cannot set.
uint32_t valueBytes(uint32_t type)
{
    // A list type gives the width of one element, since a set names a single arrayElement:
    // evalDoubleList is 8 however long the list is.
    switch (type) {
    case evalShort: return 2;
    case evalLong: case evalFloat: case evalEnumList: case evalLongList: case evalFloatList: return 4;
    case evalLongLong: case evalDouble: case evalDoubleList: return 8;
    default: return 0;
    }
}

// A big-endian value of n bytes (2, 4 or 8) in host order at destination.
void toHostOrder(const uint8_t* value, uint32_t n, void* destination)
{
    // The value moves as an integer of its width, so the bits of a float or double arrive
    // unchanged. The bytes 01 02 give 0x0102, that is 258, on a host of either byte order.
    if (n == 2) {
        uint16_t v = uint16_t((value[0] << 8) | value[1]);
        std::memcpy(destination, &v, 2);
    } else if (n == 4) {
        uint32_t v = be32(value);
        std::memcpy(destination, &v, 4);
    } else {
        uint64_t v = (uint64_t(be32(value)) << 32) | be32(value + 4);
        std::memcpy(destination, &v, 8);
    }
}

}  // namespace

// ---- batch heap ----

SequentialMemoryHeap::SequentialMemoryHeap(uint32_t bytes)
    : capacity(bytes), area(static_cast<uint8_t*>(std::malloc(bytes)))
{
    SYS_ASSERT(capacity > 0 && area != nullptr);
}

SequentialMemoryHeap::~SequentialMemoryHeap() { std::free(area); }

// Hands out space front to back and never frees a single piece; freeAllHeapSpace drops the lot.
// With 5 bytes used, a request for 4 aligned to 4 starts at 8 and leaves 12 used.
void* SequentialMemoryHeap::getHeapSpace(uint32_t n, uint32_t alignment)
{
    // malloc's area is aligned for every type, so offsets decide the alignment.
    uint32_t start = (used + alignment - 1) / alignment * alignment;
    // The start is tested first, so the subtraction cannot wrap below zero. A refused request
    // leaves used as it was, and a smaller one may still fit.
    if (start > capacity || n > capacity - start)
        return nullptr;
    used = start + n;
    return area + start;
}

// ---- proxy ----

Proxy::Proxy(ProxyTranslatorInterface* t) : translator(t), transactionDone(vx_sem_open(0))
{
    SYS_ASSERT(translator != nullptr);
    // Opened with a count of 0, so the first wait blocks until a transaction has really completed.
    SYS_ASSERT(transactionDone != nullptr);
}

// The proxy lives until power-off.
Proxy::~Proxy() { SYS_ASSERT(0); }

void Proxy::hookup()
{
    // The transaction manager, change notifier and error reporter have to exist by now, as the
    // proxy registers with all three.
    SYS_ASSERT(TmgrPtr != nullptr && TmgrChangeNotifierPtr != nullptr && ErrorReporterPtr != nullptr);
    int32_t r = TmgrPtr->createInputQueue(DBMS_CLIENT_UI, TMGR_PROXY_QUEUE_SIZE,
                                          ProxyTransactionCompleteWrapper, this, &inputQueue,
                                          &requestMessage, 1);
    SYS_ASSERT(0 == r);
    requestMessage->setRequestType(setReq);
    requestMessage->clearList(false);
    // The name carries the object's address as a number.
    char name[64];
    std::snprintf(name, sizeof name, "proxyChangeNotify%ld",
                  static_cast<long>(reinterpret_cast<intptr_t>(this)));
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_UI, this,
                                                            proxyChangeNotifyWrapper, name);
    r = ErrorReporterPtr->registerAsExternalReceiver(DBMS_CLIENT_UI, proxyErrorWrapper, this);
    SYS_ASSERT(0 == r);
}

void Proxy::startup()
{
    // Ends the reader task when there is no channel; otherwise the loop below never returns.
    if (!translator->initTranslation()) {
        SYS_logMsg("CvxProxy: no channels to the PC, the host link is off\n");
        return;
    }
    waitForPowerUp();
    for (;;)
        serveOneRequest();
}

void Proxy::waitForPowerUp()
{
    for (;;) {
        ProxyRequestData request;
        ProxyRequestStatus s = translator->getProxyRequest(request);
        // Nothing usable arrived, so ask again without a log entry.
        if (s == PROXY_REQUEST_NONE)
            continue;
        if (s == PROXY_REQUEST_OK && request.kind == PROXY_MSG_PWRA)
            break;
        // Anything but a power-up request is logged and dropped without an answer, malformed
        // messages included.
        SYS_logMsg("\n\n\nProxy::startup:Error:got unexpected message.\n");
        SYS_logMsg("Proxy::startup: Expecting %#lx, got %#lx\n\n\n",
                   static_cast<_Vx_usr_arg_t>(PROXY_MSG_PWRA), static_cast<_Vx_usr_arg_t>(request.kind));
    }
    // The PC's request may come before the start-up script has ended. The answer is held back
    // until then, so the PC sends no gets or sets to a half-started instrument.
    while (!readyToRun())
        taskDelay(kReadyPollTicks);
    translator->instrumentStartup();
    translator->outputShortMessage(PROXY_MSG_PWRE);
}

void Proxy::serveOneRequest()
{
    ProxyRequestData request;
    ProxyRequestStatus s = translator->getProxyRequest(request);
    if (s == PROXY_REQUEST_NONE)
        return;
    // Still answered, so that a PC waiting for a result is not left hanging.
    if (s == PROXY_REQUEST_MALFORMED) {
        translator->outputRequestResult(PROXY_STATUS_MALFORMED);
        return;
    }
    dispatch(request);
}

void Proxy::dispatch(const ProxyRequestData& r)
{
    // While a batch is open, only sets and the three batch messages go through. Other requests are
    // refused and leave the batch as it is, except for a power-up request, which drops it and then
    // gets its normal answer from the switch.
    if (batchingActive()) {
        if (r.kind == PROXY_MSG_PWRA) {
            // A new PC starts afresh: the batch a vanished one left open goes.
            SYS_logMsg("CvxProxy: power-up request aborts the open batch\n");
            abortBatch();
        } else if (r.kind != PROXY_MSG_SET && r.kind != PROXY_MSG_BATA &&
                   r.kind != PROXY_MSG_BATB && r.kind != PROXY_MSG_BATC) {
            translator->outputRequestResult(PROXY_STATUS_BATCH_OPEN);
            return;
        }
    }
    switch (r.kind) {
    case PROXY_MSG_GET: processGetCommand(r.paramId, r.arrayElement); break;
    case PROXY_MSG_GALL: processGetAllCommand(r.paramId, r.arrayElement); break;
    case PROXY_MSG_SET: translator->outputRequestResult(processSetCommand(r)); break;
    // Opening a batch that is already open keeps the sets gathered so far.
    case PROXY_MSG_BATB:
        setBatchMode(batchOpen);
        translator->outputRequestResult(PROXY_STATUS_OK);
        break;
    case PROXY_MSG_BATA:
        // An abort with no batch open is harmless and also answers OK.
        if (batchingActive())
            abortBatch();
        translator->outputRequestResult(PROXY_STATUS_OK);
        break;
    case PROXY_MSG_BATC: translator->outputRequestResult(processBatchCommit()); break;
    case PROXY_MSG_SNOT:
    case PROXY_MSG_DNOT:
        // A pair takes 8 bytes, the id and then the element, both big-endian: pair 1 has its id at
        // offset 8 and its element at offset 12.
        for (int32_t k = 0; k < r.notifyCount; ++k) {
            requestPairs[k].paramId = be32(r.notifyPairs + 8 * k);
            requestPairs[k].arrayElement = static_cast<int32_t>(be32(r.notifyPairs + 8 * k + 4));
        }
        translator->outputRequestResult(r.kind == PROXY_MSG_SNOT
                                            ? addListToNotifyList(r.notifyCount, requestPairs)
                                            : removeListFromNotifyList(r.notifyCount, requestPairs));
        break;
    case PROXY_MSG_ALLN: translator->outputRequestResult(usNotificationList()); break;
    case PROXY_MSG_DALL: translator->outputRequestResult(doNotUseNotificationList()); break;
    // The values go out first, from inside the call, and the status follows them.
    case PROXY_MSG_GNLV: translator->outputRequestResult(processGetNotifyListVals()); break;
    case PROXY_MSG_GOBJ: {
        uint32_t s = processGetObjectCommand(r, touchedObject);
        // The object goes along only on status 0; after a failure touchedObject may hold nothing
        // of use.
        translator->outputGetObjectRequestResult(s, s == 0 ? &touchedObject : nullptr);
        break;
    }
    case PROXY_MSG_SOBJ: translator->outputRequestResult(processSetObjectCommand(r)); break;
    case PROXY_MSG_ROBJ: translator->outputRequestResult(processReleaseObjectCommand(r)); break;
    case PROXY_MSG_ASEL: translator->outputRequestResult(processAreaSelectCommand(r)); break;
    case PROXY_MSG_PWRA: translator->outputShortMessage(PROXY_MSG_PWRE); break;
    case PROXY_MSG_STDN:
        TmgrPtr->setExitRequestReceived();
        translator->outputRequestResult(PROXY_STATUS_OK);
        break;
    default: translator->outputRequestResult(PROXY_STATUS_MALFORMED); break;
    }
}

// ---- gets ----

void Proxy::processGetCommand(uint32_t paramId, int32_t elem)
{
    ChangeNotifyRegistry* registry = DbmsInterfaceLibPtr->uiRegistry;
    const bool known = registry->isParameterRegistered(paramId, elem);
    // Registered before the read, so that no change between the two is missed.
    if (!known)
        registry->registerParameter(paramId, elem);
    dbmsInOutCurrValueDataType value;
    std::memset(&value, 0, sizeof value);
    int32_t status = DbmsInterfaceLibPtr->dbmsGet(DBMS_CLIENT_UI, paramId, &value, elem);
    // Undone only if this call made the registration; one from an earlier get has to stay, or the
    // PC would lose its change notifications.
    if (status != 0 && !known)
        registry->unregisterParameter(paramId, elem);   // names nothing: keep the registry small
    translator->outputGetRequestResult(static_cast<uint32_t>(status), paramId, elem, &value);
    // After a successful read, strings and blocks have storage to give back, and only once the
    // answer is out. Their pointers are moved into the record form that proxyFreeRecordStorage
    // takes; other types go in as zeros.
    if (status == 0) {
        dbmsInOutAllDataType all;
        std::memset(&all, 0, sizeof all);
        if (DBMS_GET_ID_TYPE(paramId) == evalNString)
            all.stringData.value = value.stringValue;
        else if (DBMS_GET_ID_TYPE(paramId) == evalBlock)
            all.blockData.value = value.blockValue;
        proxyFreeRecordStorage(paramId, &all);
    }
}

void Proxy::processGetAllCommand(uint32_t paramId, int32_t elem)
{
    ChangeNotifyRegistry* registry = DbmsInterfaceLibPtr->uiRegistry;
    const bool known = registry->isParameterRegistered(paramId, elem);
    if (!known)
        registry->registerParameter(paramId, elem);
    // Borrows the first list record as scratch space. The snot and gnlv handlers use it too, which
    // works because the reader finishes one request before it takes the next.
    dbmsInOutAllDataType* record = &listRecords[0].data;
    std::memset(record, 0, sizeof *record);
    int32_t status = DbmsInterfaceLibPtr->dbmsGetAll(DBMS_CLIENT_UI, paramId, record, elem, 0);
    if (status != 0 && !known)
        registry->unregisterParameter(paramId, elem);
    translator->outputGetAllRequestResult(static_cast<uint32_t>(status), paramId, elem, record);
    if (status == 0)
        proxyFreeRecordStorage(paramId, record);
}

// ---- sets and batches ----

uint32_t Proxy::processSetCommand(const ProxyRequestData& r)
{
    const bool batch = batchingActive();
    const uint32_t type = DBMS_GET_ID_TYPE(r.paramId);
    // Tested before any heap space is taken, and it is what lets the assertion on addRequest
    // further down hold.
    if (requestMessage->getCurrentListSize() >= requestMessage->getMaxRequests()) {
        SYS_logMsg("CvxProxy: batch full, set of %#lx refused\n", static_cast<_Vx_usr_arg_t>(r.paramId));
        return PROXY_STATUS_MALFORMED;
    }
    void* data = nullptr;
    uint32_t size = 0;
    if (r.incrementType != directSet || (type != evalNString && type != evalBlock)) {
        // A click count for the relative sets, else the value in the type's width.
        size = r.incrementType != directSet ? 4 : valueBytes(type);
        // The size has to match exactly: a direct set of an evalShort with 4 bytes is refused,
        // while a relative set of the same parameter needs 4 for its click count. Types the PC
        // cannot set give 0 and end here too.
        if (size == 0 || r.valueSize != size) {
            SYS_logMsg("CvxProxy: value of %lu bytes for %#lx refused\n",
                       static_cast<_Vx_usr_arg_t>(r.valueSize), static_cast<_Vx_usr_arg_t>(r.paramId));
            return PROXY_STATUS_MALFORMED;
        }
        // The next single set overwrites setValue, so a batched value gets its own place in
        // batchHeap until the commit or abort. Passing size as the alignment puts an 8-byte value
        // on a multiple of 8.
        data = batch ? batchHeap.getHeapSpace(size, size) : setValue;
        if (data != nullptr)
            toHostOrder(r.value, size, data);
    } else if (type == evalNString) {
        size = sizeof(dbmsNString);
        data = batch ? batchHeap.getHeapSpace(size, alignof(dbmsNString)) : setValue;
        if (data != nullptr) {
            // The counted string of the store: at most 127 characters.
            uint32_t n = r.valueSize < PROXY_MAX_STRING_CHARS ? r.valueSize : PROXY_MAX_STRING_CHARS;
            auto* text = static_cast<dbmsNString*>(data);
            text->numChars = static_cast<int32_t>(n);
            std::memcpy(text->chars, r.value, n);
            text->chars[n] = '\0';
        }
    } else {
        size = sizeof(dbmsBlock);
        // A single set can point straight at the request's bytes, because this call does not
        // return before the transaction is done. A batched block has to be copied, as its request
        // is gone by the commit.
        if (!batch) {
            setBlock.length = static_cast<int32_t>(r.valueSize);
            setBlock.data = const_cast<uint8_t*>(r.value);
            data = &setBlock;
        } else {
            auto* block = static_cast<dbmsBlock*>(batchHeap.getHeapSpace(size, alignof(dbmsBlock)));
            // Two pieces are needed, the descriptor and its bytes. If the second does not fit,
            // data stays null and the set is refused; the descriptor's space comes back when the
            // batch ends.
            void* bytes = block != nullptr ? batchHeap.getHeapSpace(r.valueSize) : nullptr;
            if (bytes != nullptr) {
                std::memcpy(bytes, r.value, r.valueSize);
                block->length = static_cast<int32_t>(r.valueSize);
                block->data = static_cast<uint8_t*>(bytes);
                data = block;
            }
        }
    }
    // Only this set is refused: the batch stays open with its earlier sets, and the PC can still
    // commit or abort it.
    if (data == nullptr) {
        SYS_logMsg("CvxProxy: batch heap full, set of %#lx refused\n", static_cast<_Vx_usr_arg_t>(r.paramId));
        return PROXY_STATUS_MALFORMED;
    }

    int32_t locked = inputQueue->lockQueue(lockWait);
    SYS_ASSERT(0 == locked);
    if (ProxyChangeNotifyDebug != 0)
        SYS_logMsg("Proxy::processSetCommand paraId %#8lx arrayIndex %d size %d\n",
                   static_cast<_Vx_usr_arg_t>(r.paramId), static_cast<_Vx_usr_arg_t>(r.arrayElement),
                   static_cast<_Vx_usr_arg_t>(size));
    int32_t full = requestMessage->addRequest(r.paramId, r.arrayElement, size, data,
                                              static_cast<DbmsSetCmdType>(r.incrementType));
    SYS_ASSERT(0 == full);   // room was checked above
    // A batched set ends here, queued but not sent; processBatchCommit sends them all as one
    // transaction.
    if (batch) {
        inputQueue->unlockQueue();
        return PROXY_STATUS_OK;
    }
    requestMessage->setRequestType(setReq);
    inputQueue->sendTransRequest();
    waitForTransactionCompete();
    // A rejected value reaches the PC as error events and notifications.
    return PROXY_STATUS_OK;
}

uint32_t Proxy::processBatchCommit()
{
    uint32_t status = PROXY_STATUS_NO_BATCH;
    // An open but empty batch counts as no batch: nothing is sent and the status is
    // PROXY_STATUS_NO_BATCH.
    if (batchingActive() && requestMessage->getCurrentListSize() > 0) {
        int32_t locked = inputQueue->lockQueue(lockWait);
        SYS_ASSERT(0 == locked);
        requestMessage->setRequestType(setReq);
        inputQueue->sendTransRequest();
        waitForTransactionCompete();
        status = PROXY_STATUS_OK;
    } else {
        requestMessage->clearList(false);
    }
    // Must come after the wait, since the requests' data lies in this heap until the transaction
    // is over.
    batchHeap.freeAllHeapSpace();
    setBatchMode(batchClosed);
    return status;
}

void Proxy::abortBatch()
{
    // The list goes before the heap, so that no request is left pointing at freed space.
    requestMessage->clearList(false);
    batchHeap.freeAllHeapSpace();
    setBatchMode(batchClosed);
}

void Proxy::proxyDMISetParameter(uint32_t paramId, int32_t elem, uint32_t size, void* data)
{
    // Follows the same path as a single set from the PC and also blocks until the transaction is
    // done. It must not be called from the task that delivers the completion, which would then
    // wait for its own post.
    int32_t locked = inputQueue->lockQueue(lockWait);
    SYS_ASSERT(0 == locked);
    if (requestMessage->addRequest(paramId, elem, size, data, directSet) != 0) {
        inputQueue->unlockQueue();
        SYS_ASSERT(0);
        return;
    }
    requestMessage->setRequestType(setReq);
    inputQueue->sendTransRequest();
    waitForTransactionCompete();
}

void Proxy::notifyTransactionIsComplete() { vx_sem_post(transactionDone); }

void Proxy::waitForTransactionCompete()
{
    int r;
    // A signal can end the wait early with EINTR; going on then would reuse the request message
    // while its transaction still runs.
    do
        r = vx_sem_wait(transactionDone);
    while (r != 0 && errno == EINTR);
    SYS_ASSERT(r == 0);
}

void Proxy::transactionComplete()
{
    // The post comes last: it wakes the sender, which must find an empty list before it adds its
    // next request.
    requestMessage->clearList(false);
    translator->transactionComplete();
    notifyTransactionIsComplete();
}

// ---- notify list ----

int32_t paramIdArrayElemCompare(const NotifyElement* entry, const NotifyElement* element)
{
    // Orders by id, then by element, and says where element lies relative to entry, not the other
    // way round.
    if (element->paramId != entry->paramId)
        return element->paramId > entry->paramId ? NewElemGreaterThan : NewElemLessThan;
    // Compared as unsigned, so element -1 becomes 0xFFFFFFFF and sorts behind the other elements
    // of its id.
    uint32_t a = static_cast<uint32_t>(entry->arrayElement);
    uint32_t b = static_cast<uint32_t>(element->arrayElement);
    if (a == b)
        return 0;
    return b > a ? NewElemGreaterThan : NewElemLessThan;
}

bool Proxy::elementInNotifyList(const NotifyElement* element, int32_t* position) const
{
    // An empty list is handled apart, as high would start at -1 and the search would read an entry
    // that is not there.
    if (notifyCount == 0) {
        *position = 0;
        return false;
    }
    // Binary search that also yields the insertion point on a miss. With two entries and a new one
    // between them, middle 0 says greater and low becomes 1; middle 1 then says less with low
    // equal to middle, so the position is 1.
    int32_t low = 0, high = notifyCount - 1;
    for (;;) {
        int32_t middle = (low + high) / 2;
        int32_t c = paramIdArrayElemCompare(&notifyList[middle], element);
        if (c == 0) {
            *position = middle;
            return true;
        }
        if (c == NewElemLessThan) {
            if (low == middle) {
                *position = middle;
                return false;
            }
            high = middle - 1;
        } else {
            if (high == middle) {
                *position = middle + 1;
                return false;
            }
            low = middle + 1;
        }
    }
}

void Proxy::addElementToNotifyList(const NotifyElement* element, int32_t position)
{
    // Checks one neighbour, the entry before the position or the old first entry, to catch a
    // position that would break the order the search relies on.
    if (notifyCount > 0) {
        if (position > 0)
            SYS_ASSERT(NewElemGreaterThan == paramIdArrayElemCompare(&notifyList[position - 1], element));
        else
            SYS_ASSERT(NewElemLessThan == paramIdArrayElemCompare(&notifyList[position], element));
    }
    // Moves entries from the end backwards, so that none is overwritten before it has been copied.
    // The caller has made sure there is a free slot.
    for (int32_t k = notifyCount; k > position; --k)
        notifyList[k] = notifyList[k - 1];
    notifyList[position] = *element;
    ++notifyCount;
}

void Proxy::removeElementFromNotifyList(const NotifyElement* element, int32_t position)
{
    // The position has to come from a search under the same lock, or it may name another entry by
    // now.
    SYS_ASSERT(notifyCount > 0 && 0 == paramIdArrayElemCompare(&notifyList[position], element));
    for (int32_t k = position; k + 1 < notifyCount; ++k)
        notifyList[k] = notifyList[k + 1];
    --notifyCount;
}

uint32_t Proxy::addListToNotifyList(int32_t count, const NotifyElement* pairs)
{
    bool alreadyListed = false;
    for (int32_t k = 0; k < count; ++k) {
        // A pair the store cannot read would only fail every later gnlv.
        ProxyChangeNotifyData* probe = &listRecords[0];
        // Read before the lock is taken, so a slow store access does not hold up the change
        // callback. The record served only as a probe, and its storage is freed at once.
        if (!readForNotification(pairs[k].paramId, pairs[k].arrayElement, probe)) {
            SYS_logMsg("CvxProxy: snot of %#lx[%ld] names no element\n",
                       static_cast<_Vx_usr_arg_t>(pairs[k].paramId),
                       static_cast<_Vx_usr_arg_t>(pairs[k].arrayElement));
            return PROXY_STATUS_MALFORMED;
        }
        proxyFreeRecordStorage(probe->paramId, &probe->data);
        std::lock_guard<std::mutex> hold(notifyLock);
        int32_t position = 0;
        // A duplicate is skipped and the rest of the pairs go on; status 3 reports it at the end.
        if (elementInNotifyList(&pairs[k], &position)) {
            alreadyListed = true;
            continue;
        }
        // Only a new pair can meet a full list, as duplicates have gone on above. Pairs added
        // before it stay listed.
        if (notifyCount == PROXY_NOTIFY_LIST_SIZE)
            return 1;
        addElementToNotifyList(&pairs[k], position);
    }
    return alreadyListed ? 3 : 0;
}

uint32_t Proxy::removeListFromNotifyList(int32_t count, const NotifyElement* pairs)
{
    bool missing = false;
    // Held over the whole loop, so the change callback sees the list before or after the removal,
    // not in between. Pairs that are not listed give status 2, but the others still go.
    std::lock_guard<std::mutex> hold(notifyLock);
    for (int32_t k = 0; k < count; ++k) {
        int32_t position = 0;
        if (elementInNotifyList(&pairs[k], &position))
            removeElementFromNotifyList(&pairs[k], position);
        else
            missing = true;
    }
    return missing ? 2 : 0;
}

uint32_t Proxy::usNotificationList()
{
    // From now on only listed elements are reported; with the filter off, the list is kept but not
    // consulted.
    filterOn = true;
    return 0;
}

uint32_t Proxy::doNotUseNotificationList()
{
    filterOn = false;
    return 0;
}

bool Proxy::readForNotification(uint32_t paramId, int32_t elem, ProxyChangeNotifyData* out)
{
    out->paramId = paramId;
    out->arrayElement = elem;
    // Cleared first, so a failed or partial read leaves no pointers from the record's last use.
    std::memset(&out->data, 0, sizeof out->data);
    if (DBMS_GET_ID_TYPE(paramId) == evalAggregate)
        return false;   // the format has no record for it
    if (DbmsInterfaceLibPtr->dbmsGetAll(DBMS_CLIENT_UI, paramId, &out->data, elem, 0) != 0)
        return false;
    return true;
}

uint32_t Proxy::processGetNotifyListVals()
{
    int32_t n = 0;
    for (int32_t k = 0; k < notifyCount; ++k) {
        const NotifyElement e = notifyList[k];
        // A failed read does not advance n, so its slot is used again: of three entries with the
        // second unreadable, records 0 and 1 hold the first and third.
        if (readForNotification(e.paramId, e.arrayElement, &listRecords[n]))
            ++n;
        else
            SYS_logMsg("CvxProxy: listed element %#lx[%ld] cannot be read, left out\n",
                       static_cast<_Vx_usr_arg_t>(e.paramId), static_cast<_Vx_usr_arg_t>(e.arrayElement));
    }
    translator->outputChangeNotifications(listRecords, n);
    return 0;
}

void Proxy::processChangeNotification(Proxy* proxyObject, int32_t count,
                                      const CNotifyParamRecordType* records)
{
    SYS_ASSERT(proxyObject == this);
    if (ProxyChangeNotifyDebug != 0)
        SYS_logMsg("procChgNotif Enter numParams= %ld\n", static_cast<_Vx_usr_arg_t>(count));
    if (!readyToRun())
        return;
    // Too many changes, or the single set-up change id, become one short sync message in place of
    // the values. The test also keeps n within the limit for the loop below.
    if (count > PROXY_MAX_CHANGES_SENT ||
        (count == 1 && records[0].paramId == DBMS_SETUPMGR_STATE_CHANGE_ID)) {
        translator->outputShortMessage(PROXY_MSG_SYNC);
        return;
    }
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k) {
        NotifyElement e = {records[k].paramId, records[k].elem};
        if (filterOn) {
            // Held for the search alone and released before the store is read. The records go to
            // changeRecords, apart from the listRecords that a get may be filling.
            std::lock_guard<std::mutex> hold(notifyLock);
            int32_t position = 0;
            if (!elementInNotifyList(&e, &position))
                continue;
        }
        if (ProxyChangeNotifyDebug != 0)
            SYS_logMsg("Notify id %#8lx, idx = %2ld\n", static_cast<_Vx_usr_arg_t>(e.paramId),
                       static_cast<_Vx_usr_arg_t>(e.arrayElement));
        if (readForNotification(e.paramId, e.arrayElement, &changeRecords[n]))
            ++n;
        else if (DBMS_GET_ID_TYPE(e.paramId) != evalAggregate)   // no record, as expected
            SYS_logMsg("CvxProxy: changed element %#lx[%ld] cannot be read, left out\n",
                       static_cast<_Vx_usr_arg_t>(e.paramId), static_cast<_Vx_usr_arg_t>(e.arrayElement));
    }
    // Nothing is sent when the filter or failed reads have left no record.
    if (n > 0)
        translator->outputChangeNotifications(changeRecords, n);
}

void Proxy::processError(Proxy* proxyObject, uint32_t errorId)
{
    SYS_ASSERT(proxyObject == this);
    if (!readyToRun())
        return;
    // The error table asserts on an identifier it does not hold.
    if (errSysGetErrorMessage(errorId) == nullptr) {
        SYS_logMsg("CvxProxy: error %lu is not in the error table, not sent\n",
                   static_cast<_Vx_usr_arg_t>(errorId));
        return;
    }
    // The attributes are read anew for each error, and without them the error is logged and not
    // sent.
    dbmsErrorDbType attributes = {};
    if (DbmsInterfaceLibPtr->dbmsGetErrorDBAttributes(DBMS_CLIENT_UI, errorId, &attributes) != 0) {
        SYS_logMsg("CvxProxy: error %lu has no attributes, not sent\n", static_cast<_Vx_usr_arg_t>(errorId));
        return;
    }
    translator->outputError(errorId, &attributes);
}

// ---- the one proxy ----

CvxProxy::CvxProxy() : Proxy(new CvxProxyTranslator()) {}

// Takes the channel from the caller, where the constructor above leaves the choice to the
// translator; the two are otherwise alike.
CvxProxy::CvxProxy(ProxyCommInterface* comm) : Proxy(new CvxProxyTranslator(comm)) {}

int CvxProxyInit()
{
    // Allowed once only, since a second proxy would replace the one that callbacks and the reader
    // task still point to.
    SYS_ASSERT(CvxProxyPtr == nullptr);
    CvxProxyPtr = new CvxProxy();
    CvxProxyPtr->init();
    return 0;
}

int CvxProxyHookup()
{
    // Separate from CvxProxyInit, because the services that hookup registers with have to be there
    // first.
    SYS_ASSERT(CvxProxyPtr != nullptr);
    CvxProxyPtr->hookup();
    return 0;
}

namespace {

// A VxWorks task entry takes ten arguments; only the first, the proxy's address, is used.
_Vx_usr_arg_t startCvxTaskReader(_Vx_usr_arg_t proxy, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                 _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                 _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    felmoraSetPriority(0, 255 - SYS_TASK_PRIORITY);
    reinterpret_cast<Proxy*>(proxy)->startup();
    return 0;
}

}  // namespace

TASK_ID cvxProxyStartup(Proxy* proxy)
{
    // The address travels as an integer and is turned back into a Proxy pointer in the task. The
    // proxy has to outlive the task, which its destructor's assertion insists on.
    return SYS_taskSpawn("CvxProxyReader", VX_FP_TASK, 99200, &startCvxTaskReader,
                         reinterpret_cast<_Vx_usr_arg_t>(proxy));
}

int CvxProxyStartup()
{
    SYS_ASSERT(CvxProxyPtr != nullptr);
    // The channels are prepared before the spawn, so without them there is no reader task. That
    // still returns 0; only a failed spawn gives -1.
    if (!CvxProxyPtr->getTranslator()->getChannel()->prepareCommunication()) {
        // The board runs on without its PC.
        SYS_syncLogMsg("CvxProxy: no channels to the PC, the host link is off\n");
        return 0;
    }
    return cvxProxyStartup(CvxProxyPtr) == ERROR ? -1 : 0;
}

void cvxProxySetParameter(uint32_t paramId, int32_t elem, uint32_t size, void* data)
{
    // The way in for callers that hold no proxy pointer; it needs CvxProxyInit and CvxProxyHookup
    // to have run.
    SYS_ASSERT(CvxProxyPtr != nullptr);
    CvxProxyPtr->proxyDMISetParameter(paramId, elem, size, data);
}

void ProxyTransactionCompleteWrapper(void* proxy)
{
    SYS_ASSERT(proxy != nullptr);
    // hookup registered its own this, a Proxy pointer, so the cast back has to name Proxy and not
    // the derived class. The other two wrappers depend on the same.
    static_cast<Proxy*>(proxy)->transactionComplete();
}

int32_t proxyChangeNotifyWrapper(void* proxy, int32_t count, CNotifyParamRecordType* records)
{
    SYS_ASSERT(proxy != nullptr);
    static_cast<Proxy*>(proxy)->processChangeNotification(static_cast<Proxy*>(proxy), count, records);
    return 0;
}

void proxyErrorWrapper(void* proxy, uint32_t errorId, int32_t, int32_t, int32_t)
{
    // Only the error's id is used; the three numbers that come with it are ignored.
    SYS_ASSERT(proxy != nullptr);
    static_cast<Proxy*>(proxy)->processError(static_cast<Proxy*>(proxy), errorId);
}

SHELL_FUNC(CvxProxyInit);
SHELL_FUNC(CvxProxyHookup);
SHELL_FUNC(CvxProxyStartup);
SHELL_VAR(CvxProxyPtr);
SHELL_VAR(ProxyChangeNotifyDebug);
