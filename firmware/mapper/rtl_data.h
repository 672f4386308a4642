// Real-time data items and the lists that hold them: the mapper side writes its
// items in "tmgr" under the list lock; the block side receives copies of the
// changed ones in its net manager's task. Items and lists live until power-off.
#pragma once
#include <cstdint>
#include <vector>

#include "posixLib.h"

class MapperRtlData;
class NetMgrRtlData;
class CppNetMgr;

class RtlData {
public:
    RtlData(int32_t identifier, void* data, int32_t size);
    virtual ~RtlData();   // never destroyed: asserts
    virtual MapperRtlData* castToMapperRtlData() { return nullptr; }
    virtual NetMgrRtlData* castToNetMgrRtlData() { return nullptr; }

    int32_t getId() const { return id; }
    void* getDataPtr() const { return dataPtr; }
    int32_t getSize() const { return dataSize; }

protected:
    int32_t id;
    void* dataPtr;
    int32_t dataSize;
};

class MapperRtlData : public RtlData {
public:
    MapperRtlData(int32_t identifier, void* data, int32_t size);
    ~MapperRtlData() override;
    MapperRtlData* castToMapperRtlData() override { return this; }
    virtual void clearDirty() { dirty = 0; }

    bool isDirty() const { return dirty != 0; }
    void setDirty() { dirty = 1; }

private:
    uint8_t dirty = 0;   // touched only under the list lock
};

// An item whose record holds a change word: the block sees a command or a change
// mask once, because the release after its fetch zeroes the word.
class MapperRtlDataWRtlHnsk : public MapperRtlData {
public:
    MapperRtlDataWRtlHnsk(int32_t identifier, void* data, int32_t size, uint32_t* changeWord);
    ~MapperRtlDataWRtlHnsk() override;
    void clearDirty() override;

private:
    uint32_t* changeWord;
};

typedef void* (*RtlDecodeFn)(int32_t size, void* source);

class NetMgrRtlData : public RtlData {
public:
    NetMgrRtlData(int32_t identifier, void* destination, int32_t size, RtlDecodeFn decodeFn = nullptr);
    ~NetMgrRtlData() override;
    NetMgrRtlData* castToNetMgrRtlData() override { return this; }
    virtual void receiveData(int32_t identifier, int32_t incomingSize, void* data);
    virtual void* decode(int32_t sourceSize, void* source);

protected:
    RtlDecodeFn decodeFunction;
};

class RtlDataList {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 200;

    RtlDataList();
    explicit RtlDataList(int32_t capacity);
    virtual ~RtlDataList();   // never destroyed: asserts

    void addRtlData(RtlData& item);
    RtlData* retriveRtlDataElement(int32_t identifier);
    void* openDataForRead(int32_t identifier);
    void lock();
    void unlock();
    void updateTransactionId(uint64_t id) { transactionId = id; }
    uint64_t getTransactionId() const { return transactionId; }

    int32_t count() const { return static_cast<int32_t>(entries.size()); }
    RtlData* itemAt(int32_t index) const { return entries[static_cast<size_t>(index)].item; }

protected:
    struct Entry {
        int32_t id;
        RtlData* item;
    };
    // True while somebody holds the lock; tested without waiting.
    bool isLocked();

    uint64_t transactionId = 0;
    int32_t capacity;
    std::vector<Entry> entries;
    vx_sem_t sem = nullptr;   // mapper lists only
};

class MapperRtlDataList : public RtlDataList {
public:
    MapperRtlDataList();
    ~MapperRtlDataList() override;

    void registerCppNetMgr(CppNetMgr* mgr) { netMgr = mgr; }
    CppNetMgr* getCppNetMgr() const { return netMgr; }
    MapperRtlData* openDataForWrite(int32_t identifier);
    MapperRtlData* openDataForRead(int32_t identifier);
    void consumeChanges();
    void getData();
    void sendData(int32_t identifier, int32_t size, void* data);
    void allDataReceived();

    int32_t getNotifyCount() const { return notifyCount; }

private:
    MapperRtlData* findLocked(int32_t identifier);

    CppNetMgr* netMgr = nullptr;
    int32_t notifyCount = 0;   // changed only under the lock
};

class NetMgrRtlDataList : public RtlDataList {
public:
    NetMgrRtlDataList();
    explicit NetMgrRtlDataList(int32_t capacity);
    ~NetMgrRtlDataList() override;
    virtual void receiveData(int32_t identifier, int32_t size, void* data);
    virtual void processChanges() {}
    int32_t findIndexUsingId(int32_t identifier) const;
};
