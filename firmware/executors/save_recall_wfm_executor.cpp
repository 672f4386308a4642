/*
 * Carries out a save or copy request for a waveform: it collects the source's points in a new set,
 * registers the set under a handle and queues that handle with the write signal for the database.
 * The mode goes back to OFF with the same batch, or by itself when there is nothing to write. The
 * set must outlive the batch, so it is deleted only after a second, empty batch has closed.
 */
#include "executors/save_recall_wfm_executor.h"

#include <algorithm>
#include <vector>

#include "mapper/cpp_net_mgr.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "mapper/util_map.h"
#include "paramdb/isdb_facade.h"
#include "platform/test_signal.h"
#include "shellSym.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

// Counts finished saves; a request with an unknown source does not raise it.
int32_t srWfmExecutorSaves = 0;

namespace {

constexpr int32_t kSaveWfmItem = 0x200000;
constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
constexpr uint32_t saveRecallWfm_writeWfmToIO = 0x00EB4070;
constexpr uint32_t saveRecallWfm_dataPtr = 0x00F38054;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t mathMgr_recordLength = 0x00BF8054;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t WFMsave = 0x00924004;
constexpr uint32_t WFMcopy = 0x00B0C004;
constexpr uint32_t WFMactivation = 0x00AD4004;
constexpr uint32_t WFMdelete = 0x00BB8004;
constexpr uint32_t TREVANISHTSquery = 0x00AD0004;
constexpr uint32_t WFMch1 = 0x00448004;
constexpr uint32_t WFMmath1 = 0x00484004;
// The order carries meaning: positions 0 to 3 are read as channels, 4 to 7 as maths and 8 to 11 as
// references, and position + 1 is the slot number.
constexpr uint32_t WFMref1 = 0x004A0004;
constexpr uint32_t kWfmSources[12] = {WFMch1,     0x0044C004, 0x00450004, 0x00454004, WFMmath1,   0x00488004,
                                      0x0048C004, 0x006AC004, WFMref1,    0x004A4004, 0x004A8004, 0x004AC004};
// More than a save of the least form needs; the acquisition can be longer.
constexpr int32_t kMaxSavedPoints = 1000000;

int32_t indexOf(uint32_t source)
{
    for (int32_t i = 0; i < 12; ++i)
        if (kWfmSources[i] == source)
            return i;
    return -1;
}

// The source's points as the block holds them: the acquired signal of a channel, a
// math's record (not computed here: zeros), a reference's file.
WfmFacade* sourceSet(uint32_t source, int32_t index)
{
    // Ownership passes to the caller, which registers the set under a handle.
    auto* set = new WfmFacade();
    RefWfmHeader header = srWfmPlaceholderHeader();
    std::vector<int16_t> points;
    if (index < 4) {
        // Held between 1 and 1000000 before it sizes the vector; a negative length would turn into
        // a huge size_t.
        header.recordLength = std::clamp(dbCheckPoint->getLong(horzCmdr_mainRLen, dbErrorAssert, 500), 1,
                                         kMaxSavedPoints);
        points.resize(static_cast<size_t>(header.recordLength));
        wfmGet(points.data(), header.recordLength, 0);
    } else if (index < 8) {
        header.recordLength = std::clamp(
            dbCheckPoint->getLongAt(mathMgr_recordLength, static_cast<uint32_t>(index - 4), dbErrorAssert, 500),
            1, kMaxSavedPoints);
        points.assign(static_cast<size_t>(header.recordLength), 0);
    } else {
        char path[64];
        // Reference files are numbered from 1: WFMref1 at position 8 gives 8 - 7 = 1.
        srWfmRefFilePath(index - 7, path, sizeof path);
        if (srWfmReadReferenceFile(path, nullptr, &header, &points) != 0)
            points.clear();
        // Taken from the points really read, so header and data agree; a failed read gives a set
        // of length 0, which is still saved.
        header.recordLength = static_cast<int32_t>(points.size());
    }
    set->setSrHeader(header);
    set->setSrSource(source);
    set->setSrSlot(index + 1);
    set->setSrPoints(std::move(points));
    return set;
}

void returnModeToOff()
{
    openImmediateQ();
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_mode, static_cast<int32_t>(OFF));
    closeImmediateQ();
}

void save(const Struct_SaveWfmData& request)
{
    const int32_t index = indexOf(request.sources[0]);
    if (index < 0) {
        returnModeToOff();
        return;
    }
    const int32_t handle = wfmHandleRegister(sourceSet(request.sources[0], index));
    openImmediateQ();
    // The handle goes into the batch ahead of the write signal that makes use of it.
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, index + 1, handle);
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_writeWfmToIO, static_cast<int32_t>(DBMStrue));
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_mode, static_cast<int32_t>(OFF));
    closeImmediateQ();
    // The write signal reads the set by its handle: it stays until "tmgr" has applied
    // the batch, which an empty batch after it waits for.
    openImmediateQ();
    closeImmediateQ();
    wfmHdrDelete(handle);
    ++srWfmExecutorSaves;
}

}  // namespace

void saveRecallWfmExecutor(const int32_t* ids, int32_t count)
{
    // Does nothing unless this delivery names the save item, so other deliveries do not repeat an
    // old request.
    if (pSaveWfmStruct == nullptr || std::find(ids, ids + count, kSaveWfmItem) == ids + count)
        return;
    // Copied, so that the mode and the source come from one request even if the record changes
    // while save waits on the queue.
    const Struct_SaveWfmData request = *static_cast<const Struct_SaveWfmData*>(pSaveWfmStruct);
    switch (request.mode) {
    case WFMsave:
    case WFMcopy:
        save(request);
        break;
    case WFMactivation:
    // These modes write nothing here, but the mode still has to return to OFF.
    case WFMdelete:
    case TREVANISHTSquery:
        returnModeToOff();
        break;
    default:   // idle, or waiting for a client (curve set, curve query)
        break;
    }
}

SHELL_VAR(srWfmExecutorSaves);
