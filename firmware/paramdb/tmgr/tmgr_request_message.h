// A client's batch of set requests for the transaction manager: a list of fixed
// capacity that the client fills and the manager copies when it takes the batch.
#pragma once
#include <cstdint>

#include "paramdb/dbms_set_cmd_type.h"

// One set request. dataPtr points to the client's value (for a block parameter a
// dbmsBlock); the value stays the client's until the list is cleared with freeing.
struct ParamIdAndDataType {
    uint32_t paramId;
    int32_t elem;          // -1 for a scalar
    uint32_t sizeOfData;   // bytes at dataPtr; 4 for relative and list-index sets
    void* dataPtr;
    DbmsSetCmdType setInfo;
};

// Every client sends set requests; a message reads -1 until its type is set.
enum TmgrRequestTypes : int32_t {
    setReq = 0,
};

// Capacities the clients give their messages.
enum : uint32_t {
    TMGR_PROXY_QUEUE_SIZE = 25,            // host-link proxy
    TMGR_GPIB_QUEUE_SIZE = 500,            // GPIB system and each GPIB-like channel
    TMGR_RTL_QUEUE_SIZE = 50,              // the mapper's immediate up-data sender
    TMGR_ASYNC_UPDATA_QUEUE_SIZE = 1000,   // the mapper's slow and fast up-data senders
    TMGR_REPAIR_CONSOLE_QUEUE_SIZE = 15,
};

class TmgrRequestMessage {
public:
    TmgrRequestMessage();   // capacity 0, no entries
    explicit TmgrRequestMessage(int32_t capacity);
    ~TmgrRequestMessage();
    TmgrRequestMessage(const TmgrRequestMessage&) = delete;
    TmgrRequestMessage& operator=(const TmgrRequestMessage&) = delete;

    // 1 when the list is full (nothing added), else 0.
    int32_t addRequest(uint32_t paramId, int32_t elem, uint32_t sizeOfData, void* dataPtr,
                       DbmsSetCmdType setInfo);
    // freeData: frees each value (and a block's bytes) with free(). Keeps the
    // request type and the capacity.
    void clearList(bool freeData);
    // Hands out a malloc'ed copy of the entries (not of the values); the receiver
    // frees it with free(). An empty list is an assertion.
    void getAllRequests(ParamIdAndDataType** out) const;

    void setRequestType(TmgrRequestTypes type) { requestType = type; }
    TmgrRequestTypes getRequestType() const { return requestType; }
    int32_t getCurrentListSize() const { return numRequests; }
    int32_t getMaxRequests() const { return maxRequests; }
    const ParamIdAndDataType& entry(int32_t i) const { return parmIdDataList[i]; }

private:
    TmgrRequestTypes requestType;
    int32_t numRequests = 0;
    int32_t maxRequests;
    ParamIdAndDataType* parmIdDataList;
};

// C entry points for modules loaded beside the firmware.
extern "C" {
void tmgrReqMessClearList(TmgrRequestMessage* message, bool freeData);
int32_t tmgrReqMessAddRequest(TmgrRequestMessage* message, uint32_t paramId, int32_t elem,
                              uint32_t sizeOfData, void* dataPtr);
int32_t tmgrReqMessAddSetRequest(TmgrRequestMessage* message, uint32_t paramId, int32_t elem,
                                 uint32_t sizeOfData, void* dataPtr, DbmsSetCmdType setInfo);
void tmgrReqMessSetRequestType(TmgrRequestMessage* message, TmgrRequestTypes type);
int32_t tmgrReqMessGetCurrentListSize(TmgrRequestMessage* message);
}
