// The display block's net manager ("aDsyNetMgr") and its side of the bridge to
// DsyMapperRtlDataList: a receiving list with the catalogue's identifiers and
// sizes, and the display executor run after each release.
#pragma once
#include <cstdint>

#include "executive/net_manager.h"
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

class DsyNetMgr : public NetManager {
public:
    DsyNetMgr() : NetManager("aDsyNetMgr") {}
    CppNetMgr* initNetMgr() override;
    void hookupNetMgr() override;
    void startupNetMgr() override {}
    void processChanges(const int32_t* ids, int32_t count) override;
};

// Never destroyed; the block's init constructs them again in place.
extern DsyCppNetMgr& TheDsyCppNetMgr;
extern NetMgrRtlDataList& TheDsyRtlDataList;
extern DsyNetMgr* TheDsyNetMgr;

// The block's phases on the bridge (init builds the receiving list and the
// working records).
DsyCppNetMgr* dsyCppNetMgrInit(void* processId);
void dsyCppNetMgrHookup();
// The received copy of an item (null outside the catalogue).
void* dsyReceivedRecord(int32_t identifier);

// Start-up script entries; each returns 0.
int dsyNetMgrInit();
int dsyNetMgrHookup();
int dsyNetMgrStartup();
