// The display block's net manager: one receiver per item of DsyMapperRtlDataList,
// each with a fixed-length record the transmitted bytes are copied into. Its
// process ("aDsyNetMgr", executors/display/) calls the three phase entries and,
// after each transmission, hands the changed identifiers to the display executor.
#pragma once
#include <cstdint>

#include "mapper/cpp_net_mgr.h"

class DsyCppNetMgr : public CppNetMgr {
public:
    ~DsyCppNetMgr() override;
    // Base init (keeps the process context), then no VTI executor.
    void initCppNetMgr(void* processId) override;
    using CppNetMgr::hookupCppNetMgr;
    // The block's hookup: bound to DsyMapperRtlDataList, TheDsyRtlDataList made
    // afresh, then every receiver in the order of the block's table.
    void hookupCppNetMgr();
    void startupCppNetMgr() override {}
    // In the fetch, with the mapper list locked: the copy into the receiver (or the
    // transaction identifier for identifier 0), and for the acquisition-mode record
    // the clearing of the mapper's change mask, so no bit a later run ORs in is lost.
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override;

    void* getDsyVtiExecutor() const { return dsyVtiExecutor; }
    void setDsyVtiExecutor(void* executor) { dsyVtiExecutor = executor; }

private:
    void* dsyVtiExecutor = nullptr;   // opaque; nothing in the firmware sets it
};

// Never destroyed; init constructs the manager again in place, hookup the list.
extern DsyCppNetMgr& TheDsyCppNetMgr;
extern NetMgrRtlDataList& TheDsyRtlDataList;

// ---- Phases, called by the display net-manager process ----
// Resets TheDsyCppNetMgr, stores the context and returns the manager.
DsyCppNetMgr* dsyCppNetMgrInit(void* processId);
void dsyCppNetMgrHookup();
// Does nothing of its own (recorded in the display's call log).
void dsyCppNetMgrStartup();
// Returns 0 and does nothing.
int initDsyCppNetMgr();

// The 64-bit transaction identifier of the last transmission the block received
// (0 until the first).
uint64_t getDsyTransactionId();
void* dsyGetDsyVtiExecutor();
void dsySetDsyVtiExecutor(void* executor);

// Sends the 4-byte value of parameter paramId (element -1) and an end of
// transmission on the fast up-data queue, under the queue's lock; returns the
// value. The first and last arguments are ignored.
int32_t dsyMapperUpDataPut(int32_t unused1, uint32_t paramId, const int32_t* value, int32_t unused2);

// The received record of an item (null when it has no receiver).
void* dsyReceivedRecord(int32_t identifier);

// ---- The received records the display's syncs read, set at hookup ----
struct DsyGlobalModesRecord;
struct DsyTrigLevelRecord;
struct DsyTraceRecord;
struct DsyAcqModeRecord;
struct DsyHistoModeRecord;
struct MaskTestModeRecord;
struct DsyTraceVLimitRecord;
struct DsyUserPaletteRecord;
struct DsyMaskDefineRecord;
struct DsyMaskBoundaryBlock;
struct DsyAutosetRecord;

extern DsyGlobalModesRecord* DsyModesRTLPtr;
extern DsyTrigLevelRecord* DsyTrigLevelRtlPtr;
extern DsyTraceRecord* DsyTraceDataRtlPtr;
extern DsyAcqModeRecord* DsyAcqModeRtlPtr;
extern DsyHistoModeRecord* DsyHistoModeRtlPtr;
extern MaskTestModeRecord* DsyMaskTestRtlPtr;
// Shared with the vertical-limit map layer's hookup (display/records/
// dsy_trace_vlimit_record.h): the hookup that runs last sets it; both records
// hold the same bytes once a transmission is done.
extern DsyUserPaletteRecord* DsyUserPaletteRTLPtr;
extern DsyMaskDefineRecord* DsyMaskDefineRtlPtr;
// The last of the 16 mask-bound records created.
extern DsyMaskBoundaryBlock* DsyMaskBndBlkRtlPtr;
extern DsyAutosetRecord* DsyAutosetStatRtlPtr;
