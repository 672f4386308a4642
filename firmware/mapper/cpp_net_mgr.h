// The bridge between a block's mapper list and its net-manager process: the
// mapper list's calls become signals to the process, and the process calls back
// through the C entries to fetch, receive and release. Objects live until power-off.
#pragma once
#include <cstdint>

#include "mapper/rtl_data.h"
#include "vxWorks.h"

class CppNetMgr {
public:
    CppNetMgr();
    virtual ~CppNetMgr();   // never destroyed: asserts
    virtual void initCppNetMgr(void* processId) { pid = processId; }
    virtual void hookupCppNetMgr(MapperRtlDataList* list) { setMapperRtlDataList(list); }
    virtual void startupCppNetMgr() {}
    virtual void handleDataElementSent(int32_t identifier, int32_t size, void* data) = 0;

    void setRtlDataList(NetMgrRtlDataList* list) { rtlDataList = list; }
    NetMgrRtlDataList* getRtlDataList() const { return rtlDataList; }
    void setMapperRtlDataList(MapperRtlDataList* list) { mapperRtlDataList = list; }
    MapperRtlDataList* getMapperRtlDataList() const { return mapperRtlDataList; }
    void* getProcessId() const { return pid; }

    void changeNotify();
    void receiveData(int32_t identifier, int32_t size, void* data);
    void endOfTransmission();
    void getData() { mapperRtlDataList->getData(); }
    void allDataReceived() { mapperRtlDataList->allDataReceived(); }

private:
    NetMgrRtlDataList* rtlDataList = nullptr;
    void* pid = nullptr;
    MapperRtlDataList* mapperRtlDataList = nullptr;
};

class AcqCppNetMgr : public CppNetMgr {
public:
    ~AcqCppNetMgr() override;
    void initCppNetMgr(void* processId) override;
    void startupCppNetMgr() override {}
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override;
    void setAcqExecutor(void* executor) { acqExecutor = executor; }
    void* getAcqExecutor() const { return acqExecutor; }

private:
    void* acqExecutor = nullptr;
};

class UtilCppNetMgr : public CppNetMgr {
public:
    ~UtilCppNetMgr() override;
    using CppNetMgr::hookupCppNetMgr;
    // Binds UtilMapperRtlDataList and the receiving list again.
    void hookupCppNetMgr();
    void startupCppNetMgr() override {}
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override;
};

extern AcqCppNetMgr& TheAcqCppNetMgr;
extern UtilCppNetMgr& TheUtilCppNetMgr;
extern NetMgrRtlDataList& TheUtilRtlDataList;

// The calibration and diagnostics records the utility block receives (0x400000,
// 0x400001), laid out as the mapper side writes them.
struct CalDiagDiagModeSetting {
    int32_t diagMode;
};
struct CalDiagSetting {
    int32_t calDiagRequest;
    int32_t calSubsystem;
    int32_t calChannel;
    char testKey[8];
    int32_t diagLevel;
    int32_t selSubsys;
    int32_t selArea;
    int32_t selTest;
    int32_t selLast;
    int32_t clearFailures;
    int32_t loop;
    int32_t halt;
    int32_t guardband;
    int32_t debug;
    int32_t rsi;
    int32_t puMode;
    int32_t puCount;
};
static_assert(sizeof(CalDiagSetting) == 72, "the mapper side's record size");

extern CalDiagDiagModeSetting* MappedCalDiagDiagModeSetting;
extern CalDiagSetting* MappedCalDiagSetting;
// Save/recall records, 0x200000-0x200003 and 0x300000-0x300003 (the last reference's).
extern void* pSaveWfmStruct;
extern void* psrWfmReadDoneStruct;
extern void* psrWfmWriteDoneStruct;
extern void* psrDeleteRef;
extern void* pRefUpdateStruct;

void setCalDiagDiagModeSettingToDefaultValues(CalDiagDiagModeSetting* setting);
void setCalDiagSettingToDefaultValues(CalDiagSetting* setting);
void rtlCalDiagInit();
void rtlSaveRecallWfmInit();
void printCalDiagValues();

// Entries of the net-manager processes.
void cppNetMgrGetDataFromMapper(CppNetMgr* mgr);
void cppNetMgrHandleDataElementSent(CppNetMgr* mgr, int32_t identifier, int32_t size, void* data);
void cppNetMgrAllDataReceived(CppNetMgr* mgr);
void sdtAssert(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
               _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0);
void sdtPrintDebug(const char* message, ...);
void sdtPrintDebugTmp(const char* message, ...);
void slotMgrDebug(const char* message, ...);
void slotMgrDebug1(const char* message, ...);
void slotMgrDebug6(const char* message, ...);
void slotMgrDebugMatch(const char* text);
void slotMgrDebugMatchPrint();

// The acquisition block's phases and the entries of its executors.
AcqCppNetMgr* acqCppNetMgrInit(void* processId);
// The rest of the block's init, once the mapper helper exists: a new trigger
// facade with its graph, then the trigger hardware at its power-on state.
void acqTriggerFacadeInit();
void acqCppNetMgrHookup();
void acqCppNetMgrStartup();
// Ends the tasks the start-up began (the calibration status monitor and the
// overload watcher) and waits for them, so a block can be brought up afresh (tests).
void acqCppNetMgrStopTasks();
void acqProcessChanges();
int acqAsyncChangesOnly();
int32_t acqTransactionComplete(int32_t result);
uint64_t getAcqTransactionId();
void acqSetCurrentAcqExecutor(void* executor);
void* acqGetCurrentAcqExecutor();

// The utility block's phases.
UtilCppNetMgr* utilCppNetMgrInit(void* processId);
void utilCppNetMgrHookup();
void utilCppNetMgrStartup();
