/*
 * Receives the mapper's display items into fixed-length heap records and exposes some of them
 * through typed global pointers. Hookup walks one table, allocates and zeroes a record per
 * identifier and adds a receiver for it; each later transmission is copied into those records by
 * handleDataElementSent, and dsyReceivedRecord finds a record again by identifier. The typed
 * pointers defined here are null until hookup, so code that may run earlier has to test them. Init
 * constructs the manager again in place and therefore belongs before hookup, which binds the
 * lists.
 */
#include "display/dsy_net_mgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "display/dsy_draw.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_vlimit_record.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

// Both references stay bound to the same storage for good, so the placement new at init and hookup
// leaves addresses taken earlier valid.
DsyCppNetMgr& TheDsyCppNetMgr = *new DsyCppNetMgr();
NetMgrRtlDataList& TheDsyRtlDataList = *new NetMgrRtlDataList();

DsyGlobalModesRecord* DsyModesRTLPtr = nullptr;
DsyTrigLevelRecord* DsyTrigLevelRtlPtr = nullptr;
DsyTraceRecord* DsyTraceDataRtlPtr = nullptr;
DsyAcqModeRecord* DsyAcqModeRtlPtr = nullptr;
DsyHistoModeRecord* DsyHistoModeRtlPtr = nullptr;
MaskTestModeRecord* DsyMaskTestRtlPtr = nullptr;
DsyUserPaletteRecord* DsyUserPaletteRTLPtr = nullptr;
DsyMaskDefineRecord* DsyMaskDefineRtlPtr = nullptr;
DsyMaskBoundaryBlock* DsyMaskBndBlkRtlPtr = nullptr;
DsyAutosetRecord* DsyAutosetStatRtlPtr = nullptr;

namespace {

constexpr int32_t kReceiverCapacity = 200;

// The receivers in their order of creation (the list keeps them sorted by
// identifier); each takes the length the item catalogue gives.
struct ReceiverRange {
    int32_t first;
    int32_t count;
};
constexpr ReceiverRange kReceivers[] = {
    {DSY_GLOBAL_MODES_ITEM, 1},
    {DSY_TRIG_LEVEL_ITEM, 1},
    {DSY_TRACE_ITEM, 1},
    {DSY_ACQ_MODE_ITEM, 1},
    {DSY_HISTO_MODE_ITEM, 1},
    {DSY_ZOOM_GENERAL_ITEM, 1},
    {DSY_ZOOM_WAVEFORM_FIRST_ITEM, DSY_ZOOM_WAVEFORM_ITEMS},
    {DSY_ZOOM_MULTI_FIRST_ITEM, DSY_ZOOM_MULTI_ITEMS},
    {DSY_CURSOR_GENERAL_ITEM, 1},
    {DSY_CURSOR_POS_ITEM, 1},
    {DSY_SPECTRAL_GATE_ITEM, 1},
    {DSY_MASK_TEST_MODE_ITEM, 1},
    {DSY_TRACE_VLIMIT_ITEM, 1},
    {DSY_MEAS_ANNO_ITEM, 1},
    {DSY_USER_PALETTE_ITEM, 1},
    {DSY_MASK_DEFINE_ITEM, 1},
    {DSY_MASK_BND_BLK_FIRST_ITEM, DSY_MASK_BND_BLK_ITEMS},
    {DSY_AUTOSET_ITEM, 1},
};

// Evaluated at compile time. An end of a range that the catalogue gives no size yields -1, which
// can't equal DSY_ITEMS, so the build stops just as it does for a wrong total. A range of count 4
// is tested at first and first + 3.
constexpr int32_t receiverCount()
{
    int32_t n = 0;
    for (const ReceiverRange& r : kReceivers) {
        if (dsyItemSize(r.first) == 0 || dsyItemSize(r.first + r.count - 1) == 0)
            return -1;
        n += r.count;
    }
    return n;
}
static_assert(receiverCount() == DSY_ITEMS, "a receiver for every display item");

// The records, allocated at the first hookup and never freed; a later hookup
// (after a restart of the block in tests) zeroes them again.
void* records[DSY_ITEMS] = {};

// A repeated hookup gets the same address back, so pointers published before stay valid while
// their contents return to zero. The identifier must be in the catalogue, because its index is
// used without a test.
void* recordFor(int32_t identifier, int32_t size)
{
    void*& record = records[dsyItemIndex(identifier)];
    if (record == nullptr)
        record = std::malloc(static_cast<size_t>(size));
    SYS_ASSERT(record != nullptr);
    std::memset(record, 0, static_cast<size_t>(size));
    return record;
}

// Items with no typed pointer, such as the zoom and cursor ones, fall through the default case
// unchanged and are reached through dsyReceivedRecord.
void publish(int32_t identifier, void* record)
{
    switch (identifier) {
    case DSY_GLOBAL_MODES_ITEM: DsyModesRTLPtr = static_cast<DsyGlobalModesRecord*>(record); break;
    case DSY_TRIG_LEVEL_ITEM: DsyTrigLevelRtlPtr = static_cast<DsyTrigLevelRecord*>(record); break;
    case DSY_TRACE_ITEM: DsyTraceDataRtlPtr = static_cast<DsyTraceRecord*>(record); break;
    case DSY_ACQ_MODE_ITEM: DsyAcqModeRtlPtr = static_cast<DsyAcqModeRecord*>(record); break;
    case DSY_HISTO_MODE_ITEM: DsyHistoModeRtlPtr = static_cast<DsyHistoModeRecord*>(record); break;
    case DSY_MASK_TEST_MODE_ITEM: DsyMaskTestRtlPtr = static_cast<MaskTestModeRecord*>(record); break;
    case DSY_TRACE_VLIMIT_ITEM: DsyTraceVLimitDataRtlPtr = static_cast<DsyTraceVLimitRecord*>(record); break;
    case DSY_USER_PALETTE_ITEM: DsyUserPaletteRTLPtr = static_cast<DsyUserPaletteRecord*>(record); break;
    case DSY_MASK_DEFINE_ITEM: DsyMaskDefineRtlPtr = static_cast<DsyMaskDefineRecord*>(record); break;
    case DSY_AUTOSET_ITEM: DsyAutosetStatRtlPtr = static_cast<DsyAutosetRecord*>(record); break;
    default:
        if (identifier >= DSY_MASK_BND_BLK_FIRST_ITEM &&
            identifier < DSY_MASK_BND_BLK_FIRST_ITEM + DSY_MASK_BND_BLK_ITEMS)
            DsyMaskBndBlkRtlPtr = static_cast<DsyMaskBoundaryBlock*>(record);
        break;
    }
}

}  // namespace

DsyCppNetMgr::~DsyCppNetMgr() = default;

void DsyCppNetMgr::initCppNetMgr(void* processId)
{
    CppNetMgr::initCppNetMgr(processId);
    dsyVtiExecutor = nullptr;
}

void DsyCppNetMgr::hookupCppNetMgr()
{
    CppNetMgr::hookupCppNetMgr(&DsyMapperRtlDataList);
    // Starting from a new list keeps a repeated hookup from adding each identifier a second time.
    new (&TheDsyRtlDataList) NetMgrRtlDataList(kReceiverCapacity);
    setRtlDataList(&TheDsyRtlDataList);
    for (const ReceiverRange& r : kReceivers)
        for (int32_t id = r.first; id < r.first + r.count; ++id) {
            const int32_t size = dsyItemSize(id);
            // The receiver and the typed pointer share this one block, so a transmission shows
            // through the pointer without a further copy.
            void* record = recordFor(id, size);
            TheDsyRtlDataList.addRtlData(*new NetMgrRtlData(id, record, size));
            publish(id, record);
        }
}

void DsyCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    // The copy has to come before the mask is cleared; in the other order the display would
    // receive an acquisition-mode record with no change bits set.
    TheDsyRtlDataList.receiveData(identifier, size, data);
    if (identifier == DSY_ACQ_MODE_ITEM)
        static_cast<DsyAcqModeRecord*>(data)->changeMask = 0;   // data: the mapper's record
}

void* dsyReceivedRecord(int32_t identifier)
{
    const int32_t index = TheDsyRtlDataList.findIndexUsingId(identifier);
    return index < 0 ? nullptr : TheDsyRtlDataList.itemAt(index)->getDataPtr();
}

DsyCppNetMgr* dsyCppNetMgrInit(void* processId)
{
    new (&TheDsyCppNetMgr) DsyCppNetMgr();
    TheDsyCppNetMgr.initCppNetMgr(processId);
    return &TheDsyCppNetMgr;
}

void dsyCppNetMgrHookup() { TheDsyCppNetMgr.hookupCppNetMgr(); }

void dsyCppNetMgrStartup()
{
    dsyRecordCall("dsyCppNetMgrStartup");
    TheDsyCppNetMgr.startupCppNetMgr();
}

int initDsyCppNetMgr() { return 0; }

uint64_t getDsyTransactionId() { return TheDsyRtlDataList.getTransactionId(); }

void* dsyGetDsyVtiExecutor() { return TheDsyCppNetMgr.getDsyVtiExecutor(); }

void dsySetDsyVtiExecutor(void* executor) { TheDsyCppNetMgr.setDsyVtiExecutor(executor); }

// value must not be null: its four bytes are sent, and it is read once more for the result after
// the lock is released.
int32_t dsyMapperUpDataPut(int32_t, uint32_t paramId, const int32_t* value, int32_t)
{
    // The lock keeps another producer's values out of this transaction.
    upQueueLock(UPQ_FAST);
    mapperUpDataSenderSendData(UpMapperQueues[UPQ_FAST], static_cast<int32_t>(paramId), -1,
                               static_cast<int32_t>(sizeof *value), value);
    // Sent while the lock is still held, so the transaction is closed with just this one value in
    // it.
    mapperUpDataSenderSendEot(UpMapperQueues[UPQ_FAST]);
    upQueueUnlock(UPQ_FAST);
    return *value;
}

SHELL_VAR(DsyModesRTLPtr);
SHELL_VAR(DsyTrigLevelRtlPtr);
SHELL_VAR(DsyTraceDataRtlPtr);
SHELL_VAR(DsyAcqModeRtlPtr);
SHELL_VAR(DsyHistoModeRtlPtr);
SHELL_VAR(DsyMaskTestRtlPtr);
SHELL_VAR(DsyUserPaletteRTLPtr);
SHELL_VAR(DsyMaskDefineRtlPtr);
SHELL_VAR(DsyMaskBndBlkRtlPtr);
SHELL_VAR(DsyAutosetStatRtlPtr);
SHELL_FUNC(getDsyTransactionId);
SHELL_FUNC(dsyGetDsyVtiExecutor);
SHELL_FUNC(dsySetDsyVtiExecutor);
SHELL_FUNC(initDsyCppNetMgr);
SHELL_FUNC(dsyMapperUpDataPut);
