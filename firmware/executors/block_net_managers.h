// The net managers of the acquisition ("aAcqNetMgr") and utility ("aUtilNetMgr")
// blocks, and the start-up entries that take each through init, hookup and
// startup. The acquisition net manager starts its executor at startup.
#pragma once
#include "executive/net_manager.h"
#include "executors/acq_executor.h"

class AcqNetMgr : public NetManager {
public:
    AcqNetMgr() : NetManager("aAcqNetMgr") {}
    CppNetMgr* initNetMgr() override;
    void hookupNetMgr() override;
    void startupNetMgr() override;
    void processChanges(const int32_t* ids, int32_t count) override;
    AcqExecutor& executor() { return acqExecutor; }

private:
    AcqExecutor acqExecutor;
};

// The utility block's executors (calibration, diagnostics, waveform save and
// recall) read their records themselves; the net manager hands each delivery's
// identifiers to the waveform save/recall executor.
class UtilNetMgr : public NetManager {
public:
    UtilNetMgr() : NetManager("aUtilNetMgr") {}
    CppNetMgr* initNetMgr() override;
    void hookupNetMgr() override;
    void startupNetMgr() override {}
    void processChanges(const int32_t* ids, int32_t count) override;
};

extern AcqNetMgr* TheAcqNetMgr;
extern UtilNetMgr* TheUtilNetMgr;

// Start-up script entries; each returns 0.
int acqNetMgrInit();
int acqNetMgrHookup();
int acqNetMgrStartup();
int utilNetMgrInit();
int utilNetMgrHookup();
int utilNetMgrStartup();
