#include "paramdb/tmgr_request_message.h"

#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

const TmgrRequestTypes kTypeNotSet = static_cast<TmgrRequestTypes>(-1);

}  // namespace

TmgrRequestMessage::TmgrRequestMessage()
    : requestType(kTypeNotSet), maxRequests(0), parmIdDataList(nullptr)
{
}

TmgrRequestMessage::TmgrRequestMessage(int32_t capacity)
    : requestType(kTypeNotSet), maxRequests(capacity)
{
    parmIdDataList = static_cast<ParamIdAndDataType*>(
        std::calloc(capacity > 0 ? static_cast<size_t>(capacity) : 1, sizeof(ParamIdAndDataType)));
    SYS_ASSERT(parmIdDataList != NULL);
}

TmgrRequestMessage::~TmgrRequestMessage() { std::free(parmIdDataList); }

int32_t TmgrRequestMessage::addRequest(uint32_t paramId, int32_t elem, uint32_t sizeOfData,
                                       void* dataPtr, DbmsSetCmdType setInfo)
{
    if (numRequests >= maxRequests)
        return 1;
    ParamIdAndDataType& e = parmIdDataList[numRequests];
    e.paramId = paramId;
    e.elem = elem;
    // Steps and list positions are 4-byte counts whatever the caller says.
    e.sizeOfData = setInfo != directSet ? 4 : sizeOfData;
    e.dataPtr = dataPtr;
    e.setInfo = setInfo;
    ++numRequests;
    return 0;
}

void TmgrRequestMessage::clearList(bool freeData)
{
    if (freeData) {
        for (int32_t i = 0; i < numRequests; ++i) {
            ParamIdAndDataType& e = parmIdDataList[i];
            if (DBMS_GET_ID_TYPE(e.paramId) == evalBlock && e.dataPtr != nullptr)
                std::free(static_cast<dbmsBlock*>(e.dataPtr)->data);
            std::free(e.dataPtr);
            e.dataPtr = nullptr;
        }
    }
    numRequests = 0;
}

void TmgrRequestMessage::getAllRequests(ParamIdAndDataType** out) const
{
    if (numRequests == 0) {
        SYS_logMsg("\n\ngetAllRequests: Zero messages to get\n\n");
        SYS_ASSERT(numRequests != 0);
    }
    auto* copy = static_cast<ParamIdAndDataType*>(
        std::malloc(static_cast<size_t>(numRequests) * sizeof(ParamIdAndDataType)));
    SYS_ASSERT(copy != NULL);
    std::memcpy(copy, parmIdDataList, static_cast<size_t>(numRequests) * sizeof(ParamIdAndDataType));
    *out = copy;
}

void tmgrReqMessClearList(TmgrRequestMessage* message, bool freeData)
{
    message->clearList(freeData);
}

int32_t tmgrReqMessAddRequest(TmgrRequestMessage* message, uint32_t paramId, int32_t elem,
                              uint32_t sizeOfData, void* dataPtr)
{
    return message->addRequest(paramId, elem, sizeOfData, dataPtr, directSet);
}

int32_t tmgrReqMessAddSetRequest(TmgrRequestMessage* message, uint32_t paramId, int32_t elem,
                                 uint32_t sizeOfData, void* dataPtr, DbmsSetCmdType setInfo)
{
    return message->addRequest(paramId, elem, sizeOfData, dataPtr, setInfo);
}

void tmgrReqMessSetRequestType(TmgrRequestMessage* message, TmgrRequestTypes type)
{
    message->setRequestType(type);
}

int32_t tmgrReqMessGetCurrentListSize(TmgrRequestMessage* message)
{
    return message->getCurrentListSize();
}
