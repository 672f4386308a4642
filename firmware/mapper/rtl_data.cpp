#include "mapper/rtl_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mapper/cpp_net_mgr.h"
#include "mapper/mapper_assert.h"
#include "platform/sys_log.h"

RtlData::RtlData(int32_t identifier, void* data, int32_t size)
    : id(identifier), dataPtr(data), dataSize(size)
{
}

RtlData::~RtlData() { SYS_ASSERT(false); }

MapperRtlData::MapperRtlData(int32_t identifier, void* data, int32_t size)
    : RtlData(identifier, data, size)
{
}

MapperRtlData::~MapperRtlData() = default;

MapperRtlDataWRtlHnsk::MapperRtlDataWRtlHnsk(int32_t identifier, void* data, int32_t size,
                                             uint32_t* changeWordArg)
    : MapperRtlData(identifier, data, size), changeWord(changeWordArg)
{
}

MapperRtlDataWRtlHnsk::~MapperRtlDataWRtlHnsk() = default;

void MapperRtlDataWRtlHnsk::clearDirty()
{
    MapperRtlData::clearDirty();
    *changeWord = 0;
}

NetMgrRtlData::NetMgrRtlData(int32_t identifier, void* destination, int32_t size, RtlDecodeFn decodeFn)
    : RtlData(identifier, destination, size), decodeFunction(decodeFn)
{
}

NetMgrRtlData::~NetMgrRtlData() = default;

void NetMgrRtlData::receiveData(int32_t, int32_t incomingSize, void* data)
{
    MAPPER_ASSERT(incomingSize == dataSize, "../src/netMgrRtlData.cpp, line 105");
    void* source = decode(incomingSize, data);
    // A receiver may take the mapper's own record as its destination: nothing to copy.
    if (source != dataPtr)
        std::memcpy(dataPtr, source, static_cast<size_t>(dataSize));
}

void* NetMgrRtlData::decode(int32_t sourceSize, void* source)
{
    MAPPER_ASSERT((NULL != dataPtr) && (NULL != source), "../src/netMgrRtlData.cpp, line 64");
    MAPPER_ASSERT(sourceSize == dataSize, "../src/netMgrRtlData.cpp, line 65");
    return source;
}

RtlDataList::RtlDataList() : RtlDataList(DEFAULT_CAPACITY) {}

RtlDataList::RtlDataList(int32_t capacityArg) : capacity(capacityArg)
{
    entries.reserve(static_cast<size_t>(capacity));
}

RtlDataList::~RtlDataList() { SYS_ASSERT(false); }

void RtlDataList::addRtlData(RtlData& item)
{
    if (count() == capacity) {
        SYS_logMsg("RtlDataList overflow, to many rtlData added.\n");
        MAPPER_ASSERT(0, "../src/rtlData.cpp, line 188");
    }
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.id >= item.getId(); });
    if (at != entries.end() && at->id == item.getId()) {
        SYS_logMsg("RtlDataList Duplicate RtlData ID\n");
        MAPPER_ASSERT(0, "../src/rtlData.cpp, line 206");
    }
    entries.insert(at, Entry{item.getId(), &item});
}

RtlData* RtlDataList::retriveRtlDataElement(int32_t identifier)
{
    for (const Entry& e : entries)
        if (e.id == identifier)
            return e.item;
    SYS_logMsg("RtlDataList: no datum 0x%lx\n", static_cast<_Vx_usr_arg_t>(identifier));
    SYS_ASSERT(0);
}

void* RtlDataList::openDataForRead(int32_t identifier)
{
    return retriveRtlDataElement(identifier)->getDataPtr();
}

void RtlDataList::lock()
{
    if (0 != vx_sem_wait(sem))
        MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 495");
}

void RtlDataList::unlock()
{
    if (0 != vx_sem_post(sem)) {
        SYS_logMsg("Semaphore error in RtlDataList::unlock");
        MAPPER_ASSERT(0, "../src/rtlData.cpp, line 112");
    }
}

bool RtlDataList::isLocked()
{
    if (0 == vx_sem_trywait(sem)) {
        unlock();   // it was free: give back what the test took
        return false;
    }
    if (errno != EAGAIN) {
        SYS_logMsg("Semaphore error in RtlDataList::isLocked(void)");
        MAPPER_ASSERT(0, "../src/rtlData.cpp, line 148");
    }
    return true;
}

MapperRtlDataList::MapperRtlDataList()
{
    sem = vx_sem_open(1);
    if (sem == nullptr)
        MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 463");
}

MapperRtlDataList::~MapperRtlDataList() = default;

MapperRtlData* MapperRtlDataList::findLocked(int32_t identifier)
{
    for (const Entry& e : entries)
        if (e.id == identifier)
            return e.item->castToMapperRtlData();
    SYS_logMsg("MapperRtlDataList: no datum 0x%lx\n", static_cast<_Vx_usr_arg_t>(identifier));
    MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 309");
}

MapperRtlData* MapperRtlDataList::openDataForWrite(int32_t identifier)
{
    // Only a mapping run, which holds the lock, may write items.
    if (!isLocked())
        MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 257");
    MapperRtlData* item = findLocked(identifier);
    item->setDirty();
    return item;
}

MapperRtlData* MapperRtlDataList::openDataForRead(int32_t identifier)
{
    if (!isLocked())
        MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 301");
    return findLocked(identifier);
}

void MapperRtlDataList::consumeChanges()
{
    // One signal per fetch, however many runs come before it.
    if (notifyCount == 0 && netMgr != nullptr)
        netMgr->changeNotify();
    ++notifyCount;
}

void MapperRtlDataList::getData()
{
    lock();   // held until allDataReceived: nothing changes while the block copies
    sendData(0, sizeof transactionId, &transactionId);
    for (const Entry& e : entries) {
        MapperRtlData* item = e.item->castToMapperRtlData();
        if (item->isDirty())
            sendData(e.id, item->getSize(), item->getDataPtr());
    }
    netMgr->endOfTransmission();
}

void MapperRtlDataList::sendData(int32_t identifier, int32_t size, void* data)
{
    netMgr->receiveData(identifier, size, data);
}

void MapperRtlDataList::allDataReceived()
{
    for (const Entry& e : entries) {
        MapperRtlData* item = e.item->castToMapperRtlData();
        if (item->isDirty())
            item->clearDirty();
    }
    notifyCount = 0;
    unlock();
}

NetMgrRtlDataList::NetMgrRtlDataList() = default;

NetMgrRtlDataList::NetMgrRtlDataList(int32_t capacityArg) : RtlDataList(capacityArg) {}

NetMgrRtlDataList::~NetMgrRtlDataList() = default;

int32_t NetMgrRtlDataList::findIndexUsingId(int32_t identifier) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == identifier)
            return static_cast<int32_t>(i);
    return -1;
}

void NetMgrRtlDataList::receiveData(int32_t identifier, int32_t size, void* data)
{
    if (identifier == 0) {
        std::memcpy(&transactionId, data, sizeof transactionId);
        return;
    }
    const int32_t index = findIndexUsingId(identifier);
    if (index < 0) {
        // The block keeps running: the element has nowhere to go.
        SYS_logMsg("NetMgrRtlDataList: no receiver for datum 0x%lx, skipped\n",
                   static_cast<_Vx_usr_arg_t>(identifier));
        return;
    }
    NetMgrRtlData* receiver = entries[static_cast<size_t>(index)].item->castToNetMgrRtlData();
    SYS_ASSERT(receiver != nullptr);
    receiver->receiveData(identifier, size, data);
}
