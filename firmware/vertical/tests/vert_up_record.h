// Test support: the immediate up-data queue bound to a recorder instead of the
// transaction manager. Every value sent up is kept (a block parameter's datum as
// the block's bytes); a database handshake is answered at the end of its batch,
// as the database and the acquisition pass would, so acqWaitForDBComplete returns.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "mapper/acq_rtl_data.h"
#include "mapper/db_handshake.h"
#include "mapper/up_data_sender.h"
#include "paramdb/dbms_records.h"

namespace verttest {

constexpr uint32_t kVerticalLUT = 0x006F006C;

struct UpValue {
    int32_t id;
    int32_t elem;
    std::vector<uint8_t> bytes;

    float asFloat() const
    {
        float f = 0;
        if (bytes.size() == sizeof f)
            std::memcpy(&f, bytes.data(), sizeof f);
        return f;
    }
    int32_t asLong() const
    {
        int32_t v = 0;
        if (bytes.size() == sizeof v)
            std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    // Word i of a block, from its big-endian bytes.
    uint32_t word(size_t i) const
    {
        const uint8_t* b = &bytes[4 * i];
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    }
};

inline std::mutex upLock;
inline std::vector<UpValue> upValues;
inline int32_t pendingHandshake = 0;

// Needs the acquisition block's lists (acqCppNetMgrInit, acqModelSupportInit)
// and rtlHandshakeHookup for the handshake.
inline void installRecordingUpQueues()
{
    static bool made = false;
    if (made)
        return;
    for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
        UpMapperQueues[q] = new MapperUpDataSender();
    UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
        [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            UpValue v{id, elem, {}};
            if (static_cast<uint32_t>(id) == kVerticalLUT) {
                const auto* block = static_cast<const dbmsBlock*>(data);
                v.bytes.assign(block->data, block->data + block->length);
                std::free(block->data);   // the batch owns it, as the database's would
            } else {
                const auto* p = static_cast<const uint8_t*>(data);
                v.bytes.assign(p, p + size);
            }
            std::lock_guard<std::mutex> hold(upLock);
            if (static_cast<uint32_t>(id) == CALMGR_HANDSHAKE_ID)
                pendingHandshake = v.asLong();
            else
                upValues.push_back(std::move(v));
        });
    UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {
        int32_t handshake;
        {
            std::lock_guard<std::mutex> hold(upLock);
            handshake = pendingHandshake;
            pendingHandshake = 0;
        }
        if (handshake != 0) {
            TheAcqRtlDataList.receiveData(DB_HANDSHAKE_DATUM, sizeof handshake, &handshake);
            completeHandshake();
        }
    });
    made = true;
}

inline std::vector<UpValue> upTaken()
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<UpValue> all;
    all.swap(upValues);
    return all;
}

}  // namespace verttest
