/*
 * Moves items from the mapper's list into the display's own received records, one per catalogue
 * identifier. Init rebuilds the manager and the receiving list and registers the records; hookup
 * then binds the mapper's list, and each sent element is copied into its record. The records
 * outlive a second init, so pointers from dsyReceivedRecord stay valid, though their contents
 * return to zero.
 */
#include "display/dsy_net_mgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "display/dsy_sync.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_items.h"
#include "mapper/block_mapper_lists.h"
#include "platform/sys_assert.h"

DsyCppNetMgr& TheDsyCppNetMgr = *new DsyCppNetMgr();
NetMgrRtlDataList& TheDsyRtlDataList = *new NetMgrRtlDataList();

namespace {

void* receivedRecords[DSY_ITEMS] = {};

// A zeroed receiving record per item of the catalogue, kept across inits: the
// records are never freed, and a second init only zeroes them again.
void addReceivers()
{
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        for (int32_t id = r.first; id < r.first + r.count; ++id) {
            void*& record = receivedRecords[dsyItemIndex(id)];
            if (record == nullptr)
                record = std::malloc(static_cast<size_t>(r.size));
            SYS_ASSERT(record != nullptr);
            std::memset(record, 0, static_cast<size_t>(r.size));
            TheDsyRtlDataList.addRtlData(*new NetMgrRtlData(id, record, r.size));
        }
}

}  // namespace

DsyCppNetMgr::~DsyCppNetMgr() = default;

void DsyCppNetMgr::hookupCppNetMgr()
{
    CppNetMgr::hookupCppNetMgr(&DsyMapperRtlDataList);
    setRtlDataList(&TheDsyRtlDataList);
}

void DsyCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    // The copy must precede the clearing: the received record keeps the change bits while the
    // mapper's mask restarts at 0. In the other order the changes would be lost.
    TheDsyRtlDataList.receiveData(identifier, size, data);
    if (identifier == DSY_ACQ_MODE_ITEM)
        static_cast<DsyAcqModeRecord*>(data)->changeMask = 0;   // data: the mapper's record
}

void* dsyReceivedRecord(int32_t identifier)
{
    // An identifier in the catalogue also yields null until the first init has allocated its
    // record.
    const int32_t index = dsyItemIndex(identifier);
    return index < 0 ? nullptr : receivedRecords[index];
}

DsyCppNetMgr* dsyCppNetMgrInit(void* processId)
{
    // Constructing in place keeps the address, so the global reference stays valid. The new
    // manager needs its list set again, and the new list must exist before addReceivers fills it.
    new (&TheDsyCppNetMgr) DsyCppNetMgr();
    TheDsyCppNetMgr.initCppNetMgr(processId);
    new (&TheDsyRtlDataList) NetMgrRtlDataList();
    TheDsyCppNetMgr.setRtlDataList(&TheDsyRtlDataList);
    addReceivers();
    return &TheDsyCppNetMgr;
}

void dsyCppNetMgrHookup() { TheDsyCppNetMgr.hookupCppNetMgr(); }
