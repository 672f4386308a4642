// The display block's side of the bridge to DsyMapperRtlDataList: a receiving
// list with the catalogue's identifiers and sizes. Its net manager ("aDsyNetMgr")
// lives in executors/display/ and runs the display executor after each release.
#pragma once
#include <cstdint>

#include "mapper/cpp_net_mgr.h"

class DsyCppNetMgr : public CppNetMgr {
public:
    ~DsyCppNetMgr() override;
    using CppNetMgr::hookupCppNetMgr;
    // Binds DsyMapperRtlDataList and the receiving list again.
    void hookupCppNetMgr();
    // In the fetch, with the mapper list locked: the copy into the receiving list,
    // and for the acquisition-mode record the clearing of the mapper's change mask,
    // so that no bit a later run ORs in can be lost.
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override;
};

// Never destroyed; the block's init constructs them again in place.
extern DsyCppNetMgr& TheDsyCppNetMgr;
extern NetMgrRtlDataList& TheDsyRtlDataList;

// The block's phases on the bridge (init builds the receiving list and the
// working records).
DsyCppNetMgr* dsyCppNetMgrInit(void* processId);
void dsyCppNetMgrHookup();
// The received copy of an item (null outside the catalogue).
void* dsyReceivedRecord(int32_t identifier);
